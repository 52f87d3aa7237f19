/*
 * Puts a title, a load percentage and a changing tip over a loading screen. Setting the layout in
 * the constructor lets createElement fill the three label pointers; a label that was not made
 * stays null and the methods that write to it skip it. Tips are drawn from a pool of remaining
 * indices, which is refilled as soon as it runs empty. A start picks a tip if none is marked as
 * chosen, updateTips replaces it as time passes, and a stop clears the mark.
 */
#include "game/meta/LoadingOverlayDrawable.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/math/Random.h"
#include "engine/text/TextMgr.h"
#include "game/menus/MenuElementFactories.h"
#include "game/widgets/MyTextLabel.h"

#include <cstdio>

using MenuUtils::MyTextLabel;

namespace {

constexpr uint32_t kLayout = Kesto::djb2Hash("MENU_loading_overlay_set");
constexpr uint32_t kCentred = 4 | 8;
constexpr int32_t kBlock = 0, kWrappedShrunk = 6;

void layOut(MyTextLabel* label, int32_t mode, int32_t size, float width, float height) {
    if (!label) return;
    label->setTextLayout(mode, size, width, height, 0.0f, 0.0f);
    label->setTextFlags(kCentred);
}

} // namespace

const std::array<std::string, LoadingOverlayDrawable::kTipCount>& LoadingOverlayDrawable::getTipKeys() {
    static const std::array<std::string, kTipCount> keys = [] {
        std::array<std::string, kTipCount> made;
        for (int32_t i = 0; i < kTipCount; ++i) {
            char key[32];
            // Keys count from 1 and indices from 0: index 0 makes "LOADING_TIPS_001", index 21
            // "LOADING_TIPS_022".
            std::snprintf(key, sizeof key, "LOADING_TIPS_%03d", i + 1);
            made[static_cast<size_t>(i)] = key;
        }
        return made;
    }();
    return keys;
}

LoadingOverlayDrawable::LoadingOverlayDrawable() {
    // This must come before the layOut calls, which do nothing for a label that is still null.
    setDrawable(kLayout);
    layOut(m_title, kBlock, 120, 500.0f, 100.0f);
    layOut(m_percentage, kBlock, 120, 500.0f, 100.0f);
    layOut(m_tip, kWrappedShrunk, 70, 1600.0f, 200.0f);
    refillTips();
}

void LoadingOverlayDrawable::createElement(Kesto::Drawable* drawable, uint32_t elementNameHash,
                                           Kesto::GameElement*& out) {
    (void)drawable;
    // The labels are text alone, drawn where the layout places their elements.
    MenuUtils::createTextLabelIfNamed(nullptr, elementNameHash, nullptr, "Loading_text", m_title,
                                      MenuUtils::kLightFont, nullptr, out);
    MenuUtils::createTextLabelIfNamed(nullptr, elementNameHash, nullptr, "Loading_percentage", m_percentage,
                                      MenuUtils::kLightFont, nullptr, out);
    MenuUtils::createTextLabelIfNamed(nullptr, elementNameHash, nullptr, "Tips_text", m_tip, MenuUtils::kLightFont,
                                      nullptr, out);
}

void LoadingOverlayDrawable::refillTips() {
    m_tipOrder.clear();
    for (int32_t i = 0; i < kTipCount; ++i) m_tipOrder.push_back(i);
}

void LoadingOverlayDrawable::chooseTip() {
    const auto n = static_cast<int32_t>(m_tipOrder.size());
    // The constructor fills the pool and the refill below follows the last draw, so n is at least
    // 1 and the modulo does not divide by zero.
    const int32_t i = Kesto::randomInt() % n;
    m_tipKey = getTipKeys()[static_cast<size_t>(m_tipOrder[static_cast<size_t>(i)])];
    Kesto::TextMgr* texts = Kesto::TextMgr::getSingleton();
    if (texts) texts->lockTexts();
    if (m_tip) m_tip->setTextKey(m_tipKey.c_str());
    if (texts) texts->unlockTexts();
    // Erased by position, so the key has to be read above, before the later indices move down.
    m_tipOrder.erase(m_tipOrder.begin() + i);
    if (m_tipOrder.empty()) refillTips();
    m_tipChosen = true;
    m_tipClock = 0;
}

void LoadingOverlayDrawable::start() {
    DynamicDrawableView::start();
    setPercentage(0);
    // setPercentage has just made the label visible, so hiding it must come second.
    hidePercentage();
    if (!m_tipChosen) chooseTip();
}

void LoadingOverlayDrawable::stop() {
    m_tipChosen = false;
    if (Kesto::GameElement* shown = getShownElement()) shown->stopNow();
    DynamicDrawableView::stopNow();
}

void LoadingOverlayDrawable::setPercentage(uint32_t thousandths) {
    if (!m_percentage) return;
    char text[32];
    // One decimal from an integer: 425 gives "42.5%" and 1000 gives "100.0%".
    std::snprintf(text, sizeof text, "%.1f%%", static_cast<double>(static_cast<float>(thousandths) / 10.0f));
    m_percentage->setText(text);
    m_percentage->setVisible(true);
}

void LoadingOverlayDrawable::hidePercentage() {
    if (m_percentage) m_percentage->setVisible(false);
}

void LoadingOverlayDrawable::setTitleKey(const char* key) {
    m_titleKey = key ? key : "";
    Kesto::TextMgr* texts = Kesto::TextMgr::getSingleton();
    std::string text;
    if (texts) {
        texts->lockTexts();
        // The text is copied into a local string while the lock is held, so it can be used after
        // the unlock. An empty key, or no text manager, blanks the title.
        if (!m_titleKey.empty()) text = texts->getStringAt(0, m_titleKey.c_str());
        texts->unlockTexts();
    }
    if (m_title) m_title->setText(text.c_str());
}

void LoadingOverlayDrawable::updateTips(uint32_t ms) {
    m_tipClock += ms;
    // chooseTip sets the clock back to 0 and drops any surplus: 9990 ms plus a 16 ms frame changes
    // the tip and loses the extra 6 ms.
    if (m_tipClock >= m_tipInterval) chooseTip();
}
