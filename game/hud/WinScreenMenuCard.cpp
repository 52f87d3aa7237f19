/*
 * Builds one player's card from its drawable and fills it from the shared results. createElement
 * makes a wrapper for the gems, one gem layout per element of the bundle, and the name label; fill
 * later picks the layout for the match's gem count and puts it into the wrapper. The gem layouts
 * belong to the card and not to the wrapper, so the card loads and unloads them itself and empties
 * the wrapper before they are destroyed.
 */
#include "game/hud/WinScreenMenuCard.h"

#include "engine/core/hash/HashedName.h"
#include "engine/sprites/Drawable.h"
#include "engine/sprites/DrawableBundle.h"
#include "game/hud/WinScreenMenuInsetJems.h"
#include "game/hud/WinScreenResults.h"
#include "game/menus/MenuElementFactories.h"
#include "game/widgets/MyTextLabel.h"

using namespace Kesto;

namespace {

constexpr uint32_t kInsets = djb2Hash("insets jems");
constexpr uint32_t kPlayerName = djb2Hash("text playername");
constexpr uint32_t kNameFont = djb2Hash("SMART_OS_FONT_LITE");
constexpr uint32_t kBounce = djb2Hash("bounce");
constexpr uint32_t kIdle = djb2Hash("idle");
constexpr int32_t kFitBox = 2;
constexpr uint32_t kCentred = 12;

} // namespace

WinScreenMenuCard::WinScreenMenuCard(Drawable* drawable, int32_t index, const WinScreenResults* results)
    : m_index(index), m_results(results) {
    setDrawableObject(drawable);
}

void WinScreenMenuCard::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    if (elementNameHash == kInsets) {
        registerHashedName(kInsets, "insets jems");
        // A second element of this name leaves out untouched; building again would append a second
        // set of layouts and break the link between position and gem count.
        if (m_insets) return;
        if (auto* bundle = dynamic_cast<DrawableBundle*>(drawable)) {
            for (int32_t i = 0; i < bundle->getElementCount(); ++i) {
                // Element i is the layout for i + 1 gems, which is why getGems subtracts 1: five
                // gems are found at position 4.
                m_gemLayouts.push_back(
                    std::make_unique<WinScreenMenuInsetJems>(bundle->getElementDrawable(i), i + 1, m_index));
            }
        }
        // The card keeps the gem layouts; the wrapper shows one at a time.
        m_insets = new GameElementWrapper(nullptr);
        out = m_insets;
        return;
    }
    if (elementNameHash == kPlayerName) {
        registerHashedName(kPlayerName, "text playername");
        if (m_name) return;
        m_name = MenuUtils::createTextLabel(drawable, kNameFont, nullptr);
        // Without bounds from the layout the label falls back to a fixed 300 by 100 box.
        if (hasBounds()) m_name->setTextLayoutInRect(kFitBox, 64, getBounds(), 0.0f, 0.0f);
        else m_name->setTextLayout(kFitBox, 64, 300.0f, 100.0f, 0.0f, 0.0f);
        m_name->setTextFlags(kCentred);
        out = m_name;
    }
}

WinScreenMenuCard::~WinScreenMenuCard() {
    // The gem layouts are members and are destroyed right after this body, so the wrapper must let
    // go of the one it shows first.
    if (m_insets) m_insets->setElement(nullptr, 0);
}

void WinScreenMenuCard::load() {
    DynamicDrawableView::load();
    for (auto& gems : m_gemLayouts) gems->load();
}

void WinScreenMenuCard::unload() {
    for (auto& gems : m_gemLayouts) gems->unload();
    DynamicDrawableView::unload();
}

WinScreenMenuInsetJems* WinScreenMenuCard::getGems(int32_t gemCount) const {
    const auto i = static_cast<size_t>(gemCount - 1);
    // A count of 0 would wrap to a huge index, so gemCount is tested as well. A count above the
    // bundle's size gives null, and fill then shows no gems.
    return gemCount >= 1 && i < m_gemLayouts.size() ? m_gemLayouts[i].get() : nullptr;
}

WinScreenMenuInsetJems* WinScreenMenuCard::getShownGems() const {
    return m_insets ? dynamic_cast<WinScreenMenuInsetJems*>(m_insets->getElement()) : nullptr;
}

void WinScreenMenuCard::fill() {
    if (!m_results) return;
    const int32_t slot = m_index;
    if (m_insets) {
        WinScreenMenuInsetJems* gems = getGems(m_results->gemCount());
        m_insets->setElement(gems, 0);
        // The layout is kept between rounds, so its gem states are set again at every fill.
        if (gems) gems->setGemStates(m_results->roundWins[static_cast<size_t>(slot)], m_results->winner == slot);
    }
    if (m_name) m_name->setTextString(m_results->names[static_cast<size_t>(slot)]);
}

int32_t WinScreenMenuCard::execute(int64_t dt) {
    DynamicDrawableView::execute(dt);
    const bool winner = m_results && m_results->winner == m_index;
    // Both state lookups matter: a layout without "bounce" gives a negative index, which must not
    // count as a match with the current state. Without results no card is the winner, so it goes
    // to "idle" too.
    if (!winner && getState() == getStateIndex(kBounce) && getStateIndex(kBounce) >= 0) setStateByName(kIdle);
    return -1;
}
