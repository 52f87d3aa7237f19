/*
 * Builds the language screen from its layout and keeps each button's text in its own language
 * while the rest of the game uses another. Building the layout calls createElement, which fills
 * the button, title and list pointers; a name absent from the layout leaves its pointer null,
 * hence the checks throughout. Loading then switches the text manager through the languages to
 * make the button texts, and starting sets the title, the selection and the scroll position. The
 * button index, from 0, ties together the button array, the id table and the numbers in the
 * element names.
 */
#include "game/meta/LanguageMenuDrawable.h"

#include "engine/core/hash/HashedName.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "engine/ui/ButtonsNavigator.h"
#include "engine/ui/ButtonsScrollableMenu.h"
#include "game/menus/MenuElementFactories.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include <algorithm>
#include <cstdio>

using namespace Kesto;
using MenuUtils::MyButton;
using MenuUtils::MyTextLabel;

namespace {

constexpr uint32_t kLayoutHash = djb2Hash("MENU_Language_set");
constexpr uint32_t kAllEffects = 255;
constexpr uint32_t kBackSound = djb2Hash("onBackPressed");
constexpr const char* kNameKey = "STR_UI_OPTIONS_LANGUAGE";
constexpr const char* kTitleKey = "STR_UI_OPTIONS_TITLE_LANGUAGE";
constexpr float kTextOffset = 45.0f;
// The list starts scrolled by this share of its range.
constexpr float kStartScrollShare = 1.0f / 8.0f;

// The view's drawer taken again for the current language, with the key's text.
void remakeText(Button* button, const char* key) {
    TextView* view = button ? button->getTextView() : nullptr;
    if (!view) return;
    // A loaded view is unloaded before its key is set and loaded again after it, which takes the
    // fonts of the language current at that moment. A view not yet loaded only gets the key and
    // stays unloaded.
    const bool loaded = view->isLoaded();
    if (loaded) view->unload();
    button->setTextKey(key);
    if (loaded) view->load();
}

} // namespace

// The order is that of the buttons: position i belongs to the element numbered i + 1. Moving an
// entry gives a button another language's name and id together, since the texts and the clicks
// both read this table.
const std::array<int32_t, LanguageMenuDrawable::kButtonCount> LanguageMenuDrawable::kLanguageIds = {
    TextMgr::kEnglish,
    TextMgr::kFrench,
    TextMgr::kCanadianFrench,
    TextMgr::kItalian,
    TextMgr::kGerman,
    TextMgr::kSpanish,
    TextMgr::kDutch,
    TextMgr::kPortuguese,
    TextMgr::kSimplifiedChinese,
    TextMgr::kTraditionalChinese,
    TextMgr::kJapanese,
    TextMgr::kKorean,
    TextMgr::kRussian,
    TextMgr::kTurkish,
    TextMgr::kArabic,
};

// Example: kKorean is found at position 11, which is "BT Lang12". An id that is not in the table
// gives 0, the English button.
int32_t LanguageMenuDrawable::buttonOfLanguage(int32_t language) {
    const auto found = std::find(kLanguageIds.begin(), kLanguageIds.end(), language);
    return found != kLanguageIds.end() ? static_cast<int32_t>(found - kLanguageIds.begin()) : 0;
}

LanguageMenuDrawable::LanguageMenuDrawable(ButtonListener* owner) : MenuScreenDrawable(owner) {
    registerHashedName(kLayoutHash, "MENU_Language_set");
    registerHashedName(kBackSound, "onBackPressed");
    MenuUtils::registerFontNames();
    // The names are registered before this call, and the members it fills are styled after it. The
    // createElement it reaches is this class's own, as the base part is already constructed.
    buildLayout(kLayoutHash);
    if (m_title) m_title->setTextLayoutInRect(Block, 100, m_title->getBoundingBox(), 0.0f, 0.0f);
    if (m_back) {
        m_back->setTextLayout(FitBox, 100, 420.0f, 100.0f, 0.0f, 0.0f);
        m_back->setTextAnchor(50.0f, 0.0f);
        m_back->setEffects(kAllEffects);
        m_back->setSoundId(kBackSound);
    }
    for (MyButton* button : m_languages) {
        if (!button) continue;
        button->setTextLayoutInRect(FitBox, 100, button->getBoundingBox(), 0.0f, 0.0f);
        button->setTextAnchor(kTextOffset, 0.0f);
        button->setEffects(kAllEffects);
    }
    // The texts are made in their languages when the drawable loads, on the main thread.
    m_backTarget = m_languages[0];
    // Needs the back link target set just before; without it the back button would get no right
    // link.
    linkNavigation();
}

LanguageMenuDrawable::~LanguageMenuDrawable() {
    // The layout (with the list over the content) first, then the content with its buttons.
    delete takeShownElement();
    delete m_listContent;
}

// Each helper tests one name and, on a match, creates the element, stores it in the member and in
// out, and ends the search. A name that matches none leaves out as it was. The language buttons
// get a null text key here because their texts are made at load.
void LanguageMenuDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    using namespace MenuUtils;
    if (createButtonListIfNamed(this, elementNameHash, drawable, "language_buttons", m_list, m_listContent, out)) return;
    if (createTextLabelIfNamed(this, elementNameHash, nullptr, "LanguageLabel", m_title, kTitleFont, kTitleKey, out))
        return;
    if (createButtonIfNamed(this, elementNameHash, drawable, "BT Back", m_back, kLightFont, nullptr, getOwner(), out, true))
        return;
    for (int32_t i = 0; i < kButtonCount; ++i) {
        // Room for the longest name: "BT Lang15" takes 9 characters and the terminator. The
        // two-digit format gives "BT Lang01" for index 0.
        char name[16];
        std::snprintf(name, sizeof(name), "BT Lang%02d", i + 1);
        MyButton*& slot = m_languages[static_cast<size_t>(i)];
        if (createButtonIfNamed(this, elementNameHash, drawable, name, slot, kLightFont, nullptr, getOwner(), out, true))
            return;
    }
}

Button* LanguageMenuDrawable::getBackButton() { return m_back; }

MyButton* LanguageMenuDrawable::getLanguageButton(int32_t index) const {
    return index >= 0 && index < kButtonCount ? m_languages[static_cast<size_t>(index)] : nullptr;
}

int32_t LanguageMenuDrawable::indexOf(const Button* button) const {
    if (!button) return -1;
    for (int32_t i = 0; i < kButtonCount; ++i)
        if (m_languages[static_cast<size_t>(i)] == button) return i;
    return -1;
}

void LanguageMenuDrawable::layOutLanguageTexts() {
    TextMgr* texts = TextMgr::getSingleton();
    if (!texts) return;
    // The lock is held over the whole loop because the text manager's language is changed for each
    // button; other users of the texts must not see these passing languages. The language read at
    // the start is put back before the unlock.
    texts->lockTexts();
    const int32_t current = texts->getLanguageAt(0);
    for (int32_t i = 0; i < kButtonCount; ++i) {
        texts->setLanguage(kLanguageIds[static_cast<size_t>(i)]);
        remakeText(m_languages[static_cast<size_t>(i)], kNameKey);
    }
    texts->setLanguage(current);
    texts->unlockTexts();
}

void LanguageMenuDrawable::load() {
    MenuScreenDrawable::load();
    // Must follow the base load: remakeText reloads only views that are already loaded, so run
    // earlier it would set the keys without taking each language's fonts.
    layOutLanguageTexts();
}

void LanguageMenuDrawable::select(int32_t index) {
    // The old button is reset first, so selecting the same index again ends with state 1. An index
    // out of range leaves no button selected.
    if (m_selected) m_selected->setState(0);
    m_selected = getLanguageButton(index);
    if (m_selected) m_selected->setState(1);
}

void LanguageMenuDrawable::start() {
    MenuScreenDrawable::start();
    // The title follows the current language, with its fonts.
    remakeText(m_title, kTitleKey);
    if (TextView* view = m_title ? m_title->getTextView() : nullptr) view->setFont(MenuUtils::kTitleFont);
    // The states are cleared on all buttons and the selection dropped before select runs, so
    // exactly the current language's button is marked, whatever an earlier run left behind.
    for (MyButton* button : m_languages)
        if (button) button->setState(0);
    m_selected = nullptr;
    const TextMgr* texts = TextMgr::getSingleton();
    // No language yet (or one the game does not have) counts as English.
    select(buttonOfLanguage(texts ? texts->getLanguageAt(0) : TextMgr::kEnglish));
    m_backTarget = m_languages[0];
    if (m_list) m_list->scrollAxesTo(ScrollableMenu::kAxisVertical, m_list->getAxisRange(ScrollableMenu::kAxisVertical) * kStartScrollShare);
}

void LanguageMenuDrawable::linkNavigation() {
    ButtonsNavigator* nav = getNavigator();
    // The old links are dropped first, so the function can be called again whenever the back link
    // target changes.
    nav->clearLinks();
    const auto at = [this](int32_t n) { return getLanguageButton(n - 1); }; // buttons by number, 1 to 15
    for (int32_t n = 1; n <= kButtonCount; ++n) {
        MyButton* button = at(n);
        if (!button) continue;
        if (n > 2 && at(n - 2)) nav->addLink(button, NavUp, at(n - 2));
        // Down goes two numbers on, to the same column. Number 13 leads to 15; number 14 would
        // lead to 16, which does not exist, so it is sent to 15 as well; 15 itself gets 0, meaning
        // no link down.
        const int32_t below = n + 2 <= kButtonCount ? n + 2 : (n < kButtonCount ? kButtonCount : 0);
        if (below > 0 && at(below)) nav->addLink(button, NavDown, at(below));
        if (n % 2 == 1) {
            if (n < kButtonCount && at(n + 1)) nav->addLink(button, NavRight, at(n + 1));
            // Each odd-numbered button leads left to the back button, whereas the way back leads
            // to a single one, the target linked after the loop.
            if (m_back) nav->addLink(button, NavLeft, m_back);
        } else if (at(n - 1)) {
            nav->addLink(button, NavLeft, at(n - 1));
        }
    }
    if (m_back && m_backTarget) nav->addLink(m_back, NavRight, m_backTarget);
}
