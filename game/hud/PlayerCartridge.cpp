/*
 * Shows one player's state in the HUD: an icon, a name and gauges for power-up, power-down and
 * carried dots. Each update goes through three steps: readFacts() collects the player's state from
 * the game, computeLook() turns it into icon state and fills without touching any widget, and
 * applyLook() hands the result to the elements the layout provided. The name is refreshed by a
 * separate call, and painting shifts the cartridge according to the number of players. Without an
 * assigned player, update, name refresh and paint do nothing.
 */
#include "game/hud/PlayerCartridge.h"

#include "engine/core/hash/HashedName.h"
#include "engine/ecs/Entity.h"
#include "engine/graphics/Graphic.h"
#include "engine/sprites/Drawable.h"
#include "game/characters/CharacterComponents.h"
#include "game/characters/CharacterLinks.h"
#include "game/characters/CharacterUtils.h"
#include "game/characters/ghosts/GhostSystem.h"
#include "game/characters/gulper/GulperCpt.h"
#include "game/characters/gulper/GulperSystem.h"
#include "game/fonts/GameFonts.h"
#include "game/hud/PlayerGauge.h"
#include "game/menus/MenuElementFactories.h"
#include "game/online/ComMgr.h"
#include "game/online/OnlineMgr.h"
#include "game/rules/BattleMode.h"
#include "game/rules/PlayerSlots.h"
#include "game/widgets/MyTextLabel.h"
#include "game/hud/HudEngine.h"
#include "game/characters/DeadSystem.h"
#include "game/world/MatchServices.h"

#include <algorithm>
#include <string>

using namespace Kesto;

namespace {

constexpr uint32_t kNameLabel = djb2Hash("PlayerName_Label");
constexpr uint32_t kIcon = djb2Hash("Gulper_Icon");
constexpr uint32_t kIconBundle = djb2Hash("BattleGulperIcon_bun");
constexpr uint32_t kEnergizedElement = djb2Hash("Energized_Gauge");
constexpr uint32_t kPowerDownElement = djb2Hash("Powerdown_Gauge");
constexpr uint32_t kDotsElement = djb2Hash("Gulpgum_Gauge");
// The carried-dot gauge's id; its layouts call the gauge's element "Gulpgum_Gauge", which it
// binds as well.
constexpr uint32_t kDotsId = djb2Hash("Gulpgums_Gauge");
constexpr int32_t kFitBox = 2;
constexpr uint32_t kNameTextFlags = 12;

void registerNames() {
    // The function-local static runs the registration once, however many cartridges are built.
    static const bool registered = [] {
        for (const char* name : {"PlayerName_Label", "Gulper_Icon", "BattleGulperIcon_bun", "Energized_Gauge",
                                 "Powerdown_Gauge", "Gulpgum_Gauge", "Gulpgums_Gauge"})
            registerHashedName(djb2Hash(name), name);
        return true;
    }();
    (void)registered;
}

// A living entity: present and without DeadCpt.
Entity* living(Entity* entity) { return entity && !DeadSystem::isDead(entity) ? entity : nullptr; }

} // namespace

// A null layout is accepted and leaves the cartridge without a drawable from here.
PlayerCartridge::PlayerCartridge(Drawable* layout) {
    registerNames();
    if (layout) setDrawableObject(layout);
}

// Elements are created on their first match; a second name label or gauge of the same kind is
// ignored, so the stored pointer keeps naming the first one.
void PlayerCartridge::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (elementNameHash == kNameLabel) {
        if (m_name) return;
        m_name = MenuUtils::createTextLabel(drawable, GameFonts::SMART_OS_FONT.value, nullptr);
        // The text is fitted to the cartridge's bounds when it has them, else to a fixed box of
        // 400 by 100.
        if (hasBounds()) m_name->setTextLayoutInRect(kFitBox, 100, getBounds(), 0.0f, 0.0f);
        else m_name->setTextLayout(kFitBox, 100, 400.0f, 100.0f, 0.0f, 0.0f);
        m_name->setTextFlags(kNameTextFlags);
        out = m_name;
        return;
    }
    if (bindElementByHash(elementNameHash, kIcon, m_icon, kIconBundle, out)) return;
    PlayerGauge** slot = nullptr;
    uint32_t id = elementNameHash, alternative = 0;
    if (elementNameHash == kEnergizedElement) {
        slot = &m_energized;
    } else if (elementNameHash == kPowerDownElement) {
        slot = &m_powerDown;
    } else if (elementNameHash == kDotsElement) {
        slot = &m_dots;
        // The dots gauge is the one whose id differs from its element's name, so it gets both
        // hashes; the other two use the element's hash and no alternative.
        id = kDotsId;
        alternative = kDotsElement;
    }
    if (!slot || *slot) return;
    *slot = new PlayerGauge(drawable, id, alternative);
    out = *slot;
}

// Phase 0 is full, phase 1 drains as progress grows (progress 0.25 leaves 0.75), and any other
// phase is empty. The clamp covers progress outside 0 to 1.
float PlayerCartridge::powerFill(int32_t phase, float progress) {
    switch (phase) {
    case 0: return 1.0f;
    case 1: return std::clamp(1.0f - progress, 0.0f, 1.0f);
    default: return 0.0f;
    }
}

float PlayerCartridge::dotsFill(float carried, int32_t maxDots) {
    // The negated comparison also sends NaN to 0, and the first test avoids dividing by zero. For
    // example, 30 of 120 dots gives 0.25, and 150 of 120 is capped at 1.
    if (maxDots <= 0 || !(carried > 0.0f)) return 0.0f;
    return std::min(carried / static_cast<float>(maxDots), 1.0f);
}

// With three players, position 1 moves by 170; with two, by 420. Any other count or position gives
// 0, so the cartridge stays where its layout puts it.
float PlayerCartridge::shiftFor(int32_t playerCount, int32_t position) {
    static constexpr float kThree[3] = {160.0f, 170.0f, 190.0f};
    static constexpr float kTwo[2] = {370.0f, 420.0f};
    if (playerCount == 3 && position >= 0 && position < 3) return kThree[position];
    if (playerCount == 2 && position >= 0 && position < 2) return kTwo[position];
    return 0.0f;
}

// Works from the facts alone, so the same facts give the same look. Icon states are the slot
// number plus an offset for the condition, which keeps a separate picture for each player.
PlayerCartridge::Look PlayerCartridge::computeLook(const Facts& facts) {
    Look look;
    const int32_t s = facts.slot;
    // Without a living character the slot number is not used: the icon shows the common "out"
    // state and no gauge is made visible or given a fill here.
    if (!facts.hasCharacter) {
        look.iconState = facts.disconnectedOutsideArena ? kIconOut + kDisconnectedOffset : kIconOut;
        return look;
    }
    if (!facts.isGulper) {
        look.iconState = s + (facts.someonePowered ? kScaredGhostOffset : kGhostOffset);
    } else if (facts.powerUpType != -1) {
        look.iconState = s + kPoweredOffset;
        look.energizedVisible = true;
        look.setEnergizedFill = true;
        look.energizedFill = powerFill(facts.powerPhase, facts.phaseProgress);
    } else if (facts.powerDownType != -1) {
        look.iconState = s + kPowerDownOffset;
        look.powerDownVisible = true;
        look.setPowerDownFill = true;
        look.powerDownFill = powerFill(facts.powerPhase, facts.phaseProgress);
    } else {
        look.iconState = s + (facts.someonePowered ? kScaredOffset : 0);
    }
    if (facts.hasDots) {
        look.setDotsFill = true;
        look.dotsFill = dotsFill(facts.carriedDots, facts.maxDots);
    }
    // Added on top of whichever state was chosen, so a disconnected player's icon still tells its
    // condition.
    if (facts.disconnectedOutsideArena) look.iconState += kDisconnectedOffset;
    return look;
}

bool PlayerCartridge::readFacts(Facts& facts) const {
    facts.slot = m_slot;
    // Outside the arena, a slot held by a bot is what counts as disconnected. The slot range is
    // checked before the slot is indexed.
    facts.disconnectedOutsideArena = PlayerSlots::isSlot(m_slot) && PlayerSlots::get()[m_slot].kind == PlayerSlot::kBot &&
                                     isNonArenaGame();
    const CharacterLinks& links = runningCharacterLinks();
    Entity* character = links.gulpers ? living(links.gulpers->findGulperOfPlayer(m_slot)) : nullptr;
    // Ghosts are searched when no living gulper belongs to the player, so a dead gulper does not
    // hide a living ghost.
    if (!character && links.ghosts) character = living(links.ghosts->findGhostOfPlayer(m_slot));
    facts.hasCharacter = character != nullptr;
    // The remaining facts keep their defaults. update() can ignore the result because hasCharacter
    // carries the same answer.
    if (!character) return false;
    facts.someonePowered = links.gulpers && links.gulpers->findPoweredUpGulper() != nullptr;
    if (const GulperCpt* gulper = character->getComponent<GulperCpt>()) {
        facts.isGulper = true;
        facts.powerUpType = gulper->powerUpType;
        facts.powerDownType = gulper->powerDownType;
        facts.powerPhase = gulper->powerPhase;
        facts.phaseProgress = gulper->getPowerPhaseProgress();
    }
    if (const CharacterCpt* carrier = character->getComponent<CharacterCpt>()) {
        facts.hasDots = true;
        facts.carriedDots = carrier->carriedDots;
        facts.maxDots = BattleMode::get().getMaxDots();
    }
    return true;
}

void PlayerCartridge::update() {
    if (m_slot == kNoPlayer) return;
    Facts facts;
    readFacts(facts);
    applyLook(computeLook(facts));
}

void PlayerCartridge::applyLook(const Look& look) {
    if (m_energized) {
        m_energized->setGaugeVisible(look.energizedVisible);
        // Visibility is set on each update, but the fill just when the look supplies one, so a
        // hidden gauge keeps its last fill.
        if (look.setEnergizedFill) m_energized->setFill(look.energizedFill);
    }
    if (m_powerDown) {
        m_powerDown->setGaugeVisible(look.powerDownVisible);
        if (look.setPowerDownFill) m_powerDown->setFill(look.powerDownFill);
    }
    if (m_dots && look.setDotsFill) m_dots->setFill(look.dotsFill);
    // A state beyond the bundle's stops the icon (the bundle's own rule).
    if (m_icon) m_icon->setState(look.iconState);
}

void PlayerCartridge::refreshName() {
    if (m_slot == kNoPlayer || !m_name) return;
    HudEngine* engine = HudEngine::getInstance();
    // The local player of an online game takes the name from the transport, and an empty text if
    // there is none. Other slots, and offline games, use the name stored in the player slot.
    if (engine && MatchServices::get().isOnlineGame() && m_slot == engine->getOnlineMgr().getLocalPlayerIndex()) {
        ComMgr* transport = engine->getOnlineMgr().getComMgr();
        m_name->setTextString(transport ? transport->getLocalName() : std::string());
        return;
    }
    if (PlayerSlots::isSlot(m_slot)) m_name->setTextString(PlayerSlots::get()[m_slot].name);
}

void PlayerCartridge::paint(Graphic* graphic) {
    if (m_slot == kNoPlayer || !graphic) return;
    graphic->pushState();
    // The count is read on each paint, so the shift follows players joining or leaving. The push
    // and pop around it confine the shift to this cartridge.
    const float shift = shiftFor(PlayerSlots::get().countPlayers(), m_position);
    if (shift != 0.0f) graphic->translate(shift, 0.0f, 0.0f);
    DynamicDrawableView::paint(graphic);
    graphic->popState();
}
