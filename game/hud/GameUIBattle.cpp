/*
 * Binds the battle layout's elements by hashed name and drives them through a round. createElement
 * stores a pointer for each element it recognises, and the other methods test these pointers
 * before use, so an element that was not bound is passed over. start hands the player slots to the
 * cartridges before it starts the layout, then sets the round label and the pause button by the
 * kind of game. The pause button's flags live here and reach the widget through applyPauseButton,
 * so they hold even without a button.
 */
#include "game/hud/GameUIBattle.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/ImagesAssembly.h"
#include "game/characters/CharacterUtils.h"
#include "game/hud/PlayerCartridge.h"
#include "game/menus/MenuElementFactories.h"
#include "game/online/OnlineMgr.h"
#include "game/rules/PlayerSlots.h"
#include "game/world/EventDescriptor.h"
#include "game/world/EventPayloads.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"
#include "game/hud/HudEngine.h"
#include "game/world/GameEventHooks.h"
#include "game/world/MatchServices.h"

#include <algorithm>
#include <string>

using namespace Kesto;

namespace {

constexpr uint32_t kLayout = djb2Hash("BATTLE_UI_set");
constexpr uint32_t kPauseButton = djb2Hash("BT pause");
constexpr uint32_t kSnow = djb2Hash("snow");
constexpr uint32_t kRoundText = djb2Hash("round_text");
constexpr const char* kCartridgeNames[GameUIBattle::kCartridgeCount] = {"Player1", "Player2", "Player3", "Player4"};
constexpr const char* kFinalRoundKey = "FINAL ROUND";
constexpr int32_t kFitBox = 2;
constexpr uint32_t kRoundTextFlags = 12;

// The function-local static runs the registration once, however many of these screens are built.
// The list repeats the names hashed above, so a new name has to be added in both places.
void registerNames() {
    static const bool registered = [] {
        for (const char* name : {"BATTLE_UI_set", "BT pause", "snow", "round_text", "Player1", "Player2", "Player3", "Player4"})
            registerHashedName(djb2Hash(name), name);
        return true;
    }();
    (void)registered;
}

} // namespace

GameUIBattle::GameUIBattle() {
    registerNames();
    setDrawable(kLayout);
    for (int32_t i = 0; i < kCartridgeCount; ++i)
        if (m_cartridges[static_cast<size_t>(i)]) m_cartridges[static_cast<size_t>(i)]->setPosition(i);
}

void GameUIBattle::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (MenuUtils::createButtonIfNamed(this, elementNameHash, drawable, "BT pause", m_pause, MenuUtils::kLightFont, "",
                                       this, out, false))
        return;
    if (bindNamedComponent(elementNameHash, drawable, "snow", m_snow, out)) return;
    if (elementNameHash == kRoundText) {
        // A second label is left unbound, as storing it would lose the pointer to the first.
        if (m_round) return;
        m_round = MenuUtils::createTextLabel(drawable, MenuUtils::kLargeFont, nullptr);
        if (hasBounds()) m_round->setTextLayoutInRect(kFitBox, 150, getBounds(), 0.0f, 0.0f);
        else m_round->setTextLayout(kFitBox, 150, 450.0f, 60.0f, 0.0f, 0.0f);
        m_round->setTextFlags(kRoundTextFlags);
        out = m_round;
        return;
    }
    for (int32_t i = 0; i < kCartridgeCount; ++i) {
        PlayerCartridge*& cartridge = m_cartridges[static_cast<size_t>(i)];
        // A taken place is skipped, so a second "Player2" runs through the loop and leaves out
        // unwritten.
        if (elementNameHash != djb2Hash(kCartridgeNames[i]) || cartridge) continue;
        cartridge = new PlayerCartridge(drawable);
        cartridge->setPosition(i);
        out = cartridge;
        return;
    }
}

void GameUIBattle::getPlayArea(float& top, float& bottom) const {
    // Set first, so that the early return and a layout without covering elements both give the
    // whole height.
    top = 0.0f;
    bottom = 1.0f;
    auto* view = dynamic_cast<View*>(getShownElement());
    auto* layout = view ? dynamic_cast<ImagesAssembly*>(view->getDrawable()) : nullptr;
    DeviceMgr* device = DeviceMgr::getSingleton();
    const float height = device ? device->getLogicalSize().y : 0.0f;
    // The negated comparison turns away NaN along with zero, which would be divided by below.
    if (!layout || !(height > 0.0f)) return;
    for (int32_t i = 0; i < layout->getElementCount(); ++i) {
        const ImagesAssembly::AssemblyElement& element = *layout->getElement(i);
        const uint32_t name = djb2Hash(element.name.c_str());
        bool covers = name == kRoundText || name == kPauseButton;
        for (const char* cartridge : kCartridgeNames) covers = covers || name == djb2Hash(cartridge);
        Drawable* drawable = element.getDrawable();
        if (!covers || !drawable) continue;
        const AARectangle box = drawable->getBounds();
        if (box.isEmpty()) continue;
        const float y = element.resolveY(), scale = element.resolveScaleY();
        // A negative scale swaps the edges, hence min and max: a box from -20 to 40 at scale -1
        // and y 100 gives 60 to 120.
        const float y0 = std::min(box.minY * scale, box.maxY * scale) + y, y1 = std::max(box.minY * scale, box.maxY * scale) + y;
        // Comparing the sum with the height tests the centre against the middle without halving.
        // At height 800, edges 60 and 120 raise top to 0.15, while edges 700 and 780 lower bottom
        // to 0.875.
        if (y0 + y1 < height) top = std::max(top, y1 / height);
        else bottom = std::min(bottom, y0 / height);
    }
    top = std::clamp(top, 0.0f, 1.0f);
    // Needs top clamped first; overlapping elements then give an empty area, never a negative one.
    bottom = std::clamp(bottom, top, 1.0f);
}

PlayerCartridge* GameUIBattle::getCartridge(int32_t position) const {
    return position >= 0 && position < kCartridgeCount ? m_cartridges[static_cast<size_t>(position)] : nullptr;
}

void GameUIBattle::assignCartridges() {
    PlayerSlots& slots = PlayerSlots::get();
    int32_t next = 0;
    std::array<int32_t, kCartridgeCount> assigned;
    assigned.fill(PlayerCartridge::kNoPlayer);
    // Packs the present slots without gaps: with slots 0, 2 and 3 present, cartridges 0 to 2 take
    // them and cartridge 3 keeps kNoPlayer.
    for (int32_t slot = 0; slot < PlayerSlots::kSlotCount && next < kCartridgeCount; ++slot)
        if (slots[slot].connectionState != PlayerSlot::kAbsent) assigned[static_cast<size_t>(next++)] = slot;
    for (int32_t i = 0; i < kCartridgeCount; ++i) {
        PlayerCartridge* cartridge = m_cartridges[static_cast<size_t>(i)];
        if (!cartridge) continue;
        cartridge->setSlot(assigned[static_cast<size_t>(i)]);
        cartridge->refreshName();
    }
}

void GameUIBattle::start() {
    assignCartridges();
    DynamicDrawableMenu::start();
    refreshNavigation();
    if (m_snow && !isSnowEffectOn()) m_snow->stopNow();
    if (MatchServices::get().getGameKind() == MatchServices::kGameKindBattleArena) {
        hidePauseButton();
        if (m_round) m_round->setTextKey(kFinalRoundKey);
        return;
    }
    // Pushes the flags as they stand, so on a new screen the button stays hidden until
    // showPauseButton is called.
    applyPauseButton();
    if (m_round) m_round->setTextString("Round " + std::to_string(PlayerSlots::get().roundCounter));
}

int32_t GameUIBattle::execute(int64_t dt) {
    DynamicDrawableMenu::execute(dt);
    for (PlayerCartridge* cartridge : m_cartridges)
        if (cartridge) cartridge->update();
    return 0;
}

void GameUIBattle::paint(Graphic* graphic) {
    if (HudEngine* engine = HudEngine::getInstance()) {
        // Looks at the lowest bit alone: states 1 and 3 hide the screen, 2 does not. Without an
        // engine it is painted.
        if ((engine->getUIState() & 1u) != 0 || engine->isGameOver()) return;
    }
    DynamicDrawableMenu::paint(graphic);
}

void GameUIBattle::refreshNavigation() { setNavigationActive(false); }

void GameUIBattle::buttonClickFinished(Button* button) {
    // Without the null test, a null button would match a pause button that was never bound.
    if (button && button == m_pause) postPause();
}

void GameUIBattle::postPause() {
    HudEngine* engine = HudEngine::getInstance();
    const int64_t now = engine ? engine->getGameTime() : 0;
    const int16_t local = engine ? engine->getOnlineMgr().getLocalPlayerIndex() : 0;
    const PauseEvent event = PauseEvent::make(static_cast<uint16_t>(local), now, 1, -1);
    GameEventHooks::get().postEvent(BaseEvent<PauseEvent>::getTypeId(), &event, PauseEvent::kPostedSize);
}

void GameUIBattle::showPauseButton() {
    m_pauseVisible = m_pauseEnabled = true;
    applyPauseButton();
}

void GameUIBattle::hidePauseButton() {
    m_pauseVisible = m_pauseEnabled = false;
    applyPauseButton();
}

void GameUIBattle::applyPauseButton() {
    if (!m_pause) return;
    m_pause->setVisible(m_pauseVisible);
    m_pause->setEnabled(m_pauseEnabled);
}
