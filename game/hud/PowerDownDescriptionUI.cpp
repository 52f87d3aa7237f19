/*
 * Drives the card from a single entry point: showDescription checks its arguments, restarts the
 * layout, then hands the icon states and the title key to whichever elements createElement has
 * bound. The same values are kept in fields. m_shown records whether the card was started, and
 * answers for the layout while no element is shown.
 */
#include "game/hud/PowerDownDescriptionUI.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "game/hud/HudEngine.h"
#include "game/menus/MenuElementFactories.h"
#include "game/rules/PlayerSlots.h"
#include "game/rules/powers/PowerTextKeys.h"
#include "game/widgets/MyTextLabel.h"
#include "game/world/MatchServices.h"

using namespace Kesto;

namespace {

constexpr uint32_t kLayout = djb2Hash("POWERDOWN_UI_set");
constexpr uint32_t kVictimIcon = djb2Hash("Gulper_Icon");
constexpr uint32_t kVictimIcons = djb2Hash("BattleGulperIcon_bun");
constexpr uint32_t kPowerDownIcon = djb2Hash("powerdown_icon");
constexpr uint32_t kPowerDownIcons = djb2Hash("PowerdownIcons_bun");
constexpr uint32_t kTitle = djb2Hash("powerdown_title");
constexpr int32_t kFitBox = 2;

// A comparison by order: a kind numbered at or above the arena's counts as arena.
bool isNonArenaGame() { return MatchServices::get().getGameKind() < MatchServices::kGameKindBattleArena; }

} // namespace

PowerDownDescriptionUI::PowerDownDescriptionUI() {
    registerHashedName(kLayout, "POWERDOWN_UI_set");
    registerHashedName(kVictimIcons, "BattleGulperIcon_bun");
    registerHashedName(kPowerDownIcons, "PowerdownIcons_bun");
    setDrawable(kLayout);
}

void PowerDownDescriptionUI::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    registerHashedName(kVictimIcon, "Gulper_Icon");
    registerHashedName(kPowerDownIcon, "powerdown_icon");
    registerHashedName(kTitle, "powerdown_title");
    if (bindElementByHash(elementNameHash, kVictimIcon, m_victimIcon, kVictimIcons, out)) return;
    if (bindElementByHash(elementNameHash, kPowerDownIcon, m_powerDownIcon, kPowerDownIcons, out)) return;
    if (elementNameHash != kTitle) return;
    // One label per card; a second element with the title's hash leaves out untouched.
    if (!m_title) {
        m_title = MenuUtils::createTextLabel(drawable, MenuUtils::kTitleFont, "Power down full name");
        if (hasBounds()) m_title->setTextLayoutInRect(kFitBox, 70, getBounds(), 0.0f, 0.0f);
        out = m_title;
    }
}

void PowerDownDescriptionUI::showDescription(int32_t playerIndex, bool isBot, int32_t powerDownType) {
    // The key lookup doubles as the check of the type: a null key refuses the card before anything
    // has changed.
    const char* key = powerDownTextKey(powerDownType);
    if (!PlayerSlots::isSlot(playerIndex) || !key) {
        printText("[hud] power-down card for slot %d and type %d refused: out of range\n", playerIndex, powerDownType);
        return;
    }
    start();
    // A bot in slot 2 gets state 2 + 21 = 23 outside the arena and plain 2 inside it.
    m_iconState = playerIndex + (isBot && isNonArenaGame() ? kBotIconOffset : 0);
    m_powerDownType = powerDownType;
    m_titleKey = key;
    if (m_victimIcon) m_victimIcon->setState(m_iconState);
    // Type -1 has no icon state, so the icon keeps the one it had.
    if (m_powerDownIcon && powerDownType >= 0) m_powerDownIcon->setState(powerDownType);
    if (m_title) m_title->setTextKey(key);
}

void PowerDownDescriptionUI::start() {
    DynamicDrawableMenu::start();
    m_shown = true;
}

void PowerDownDescriptionUI::stop() {
    m_shown = false;
    DynamicDrawableMenu::stop();
}

void PowerDownDescriptionUI::stopNow() {
    m_shown = false;
    DynamicDrawableMenu::stopNow();
}

// Without a shown element the flag decides alone, so the card counts as stopped as soon as stop()
// is called.
bool PowerDownDescriptionUI::isStopped() { return getShownElement() ? DynamicDrawableMenu::isStopped() : !m_shown; }

bool PowerDownDescriptionUI::isFinished() { return getShownElement() ? DynamicDrawableMenu::isFinished() : !m_shown; }

void PowerDownDescriptionUI::paint(Graphic* graphic) {
    const HudEngine* engine = HudEngine::getInstance();
    // Bit 0 of the UI state hides the card; without an engine it is still painted.
    if (engine && ((engine->getUIState() & 1u) != 0 || engine->isGameOver())) return;
    if (isFinished()) return;
    DynamicDrawableMenu::paint(graphic);
}
