/*
 * Builds the options layout by name and keeps its widgets in step with the saved settings. The
 * constructor builds the layout, createElement fills the member slots as named elements turn up,
 * and then the widgets are styled and linked for the controller. A slot stays null when the layout
 * lacks its element, so the code after the build checks before use. Each start sets texts, ticks
 * and visibility afresh, and each frame can only take the notifications switch away, not bring it
 * back. Clicks go to the owner; nothing here changes a setting.
 */
#include "game/meta/OptionsMenuDrawable.h"

#include "engine/core/hash/HashedName.h"
#include "engine/services/LocalNotificationMgr.h"
#include "engine/text/TextMgr.h"
#include "engine/text/TextView.h"
#include "engine/ui/ButtonsNavigator.h"
#include "engine/ui/ButtonsScrollableMenu.h"
#include "engine/ui/DrawableMultiComponent.h"
#include "game/menus/MenuElementFactories.h"
#include "game/meta/MenuUtils.h"
#include "game/playerdata/SaveGame.h"
#include "game/widgets/CheckBoxButton.h"
#include "game/widgets/MyButton.h"
#include "game/widgets/MyTextLabel.h"

#include <string>

using namespace Kesto;
using MenuUtils::MyButton;
using MenuUtils::MyTextLabel;

namespace {

// Hashed at compile time; the constructor registers the same strings, so hash and name must be
// changed together.
constexpr uint32_t kLayoutHash = djb2Hash("MENU_Options_set");
constexpr uint32_t kAllEffects = 255;
constexpr uint32_t kSwitchSound = djb2Hash("boxTicked1");
constexpr uint32_t kBackSound = djb2Hash("onBackPressed");
// Right-aligned and vertically centred.
constexpr uint32_t kLabelFlags = AlignRight | AlignMiddleY;
// Passed as the horizontal text anchor, in the same place as the 50 and 70 given to layOutBoxed.
constexpr float kLinkOffset = 45.0f;

// Fitted text in a box of w x h around the button, anchored at (ax, 0).
void layOutBoxed(MyButton* button, float w, float h, float ax) {
    if (!button) return;
    button->setTextLayout(FitBox, 100, w, h, 0.0f, 0.0f);
    button->setTextAnchor(ax, 0.0f);
    button->setEffects(kAllEffects);
}

// Fitted text in the button's own bounds, moved right by the link offset; no click sound.
void layOutLink(MyButton* button) {
    if (!button) return;
    button->setTextLayoutInRect(FitBox, 100, button->getBoundingBox(), 0.0f, 0.0f);
    button->setTextAnchor(kLinkOffset, 0.0f);
    button->setEffects(kAllEffects);
    button->setSilent(true);
}

// Fitted into 400 x 100 units: the longer names do not run into the switch before them.
void layOutSwitchLabel(MyTextLabel* label) {
    if (!label) return;
    label->setTextLayout(FitBox, 100, 400.0f, 100.0f, 0.0f, 0.0f);
    label->setTextFlags(kLabelFlags);
}

// Visibility and enabling move together, so a hidden button does not stay enabled. Null is
// accepted for elements the layout lacks.
void showButton(Button* button, bool shown) {
    if (!button) return;
    button->setVisible(shown);
    button->setEnabled(shown);
}

// The box is changed only by toggling, so its state is compared first. A ticked box with music
// disabled is toggled once; a second call finds them equal and does nothing.
void showSwitch(CheckBoxButton* box, bool ticked) {
    if (box && box->isTicked() != ticked) box->toggle();
}

} // namespace

OptionsMenuDrawable::OptionsMenuDrawable(ButtonListener* owner) : MenuScreenDrawable(owner) {
    registerHashedName(kLayoutHash, "MENU_Options_set");
    registerHashedName(kSwitchSound, "boxTicked1");
    registerHashedName(kBackSound, "onBackPressed");
    MenuUtils::registerFontNames();
    MenuUtils::registerNames();
    // Built here and not in the base constructor: during that one, a virtual call would not reach
    // this class's createElement, and the slots' null initialisers would not have run yet.
    // Everything below relies on the slots this call fills.
    buildLayout(kLayoutHash);
    if (m_back) {
        layOutBoxed(m_back, 420.0f, 100.0f, 50.0f);
        m_back->setSoundId(kBackSound);
    }
    // The braced list copies the pointers, so these loops must come after the build; before it
    // they would see only nulls.
    for (MyButton* button : {m_language, m_whatsNew, m_tutorial, m_credits}) layOutBoxed(button, 400.0f, 100.0f, 70.0f);
    for (MyButton* button : {m_privacy, m_support, m_terms}) layOutLink(button);
    if (m_delete) {
        m_delete->setTextLayoutInRect(FitBox, 1000, m_delete->getBoundingBox(), 0.0f, 0.0f);
        m_delete->setEffects(kAllEffects);
    }
    if (m_title) m_title->setTextLayoutInRect(Block, 100, m_title->getBoundingBox(), 0.0f, 0.0f);
    for (MyTextLabel* label : {m_musicLabel, m_soundsLabel, m_notificationsLabel}) layOutSwitchLabel(label);
    for (MyTextLabel* label : {m_privacyLabel, m_termsLabel})
        if (label) label->setTextLayout(Block, 70, 1500.0f, 50.0f, 0.0f, 0.0f);
    for (CheckBoxButton* box : {m_music, m_sounds, m_notifications})
        if (box) box->setSoundId(kSwitchSound);
    // Links are made between existing buttons only, so this too has to follow the build.
    linkNavigation();
}

OptionsMenuDrawable::~OptionsMenuDrawable() {
    // The layout (with the list over the content) first, then the content with its buttons.
    delete takeShownElement();
    // Null when the layout had no list, which delete accepts.
    delete m_listContent;
}

// Returns true when the name matched and out was set; otherwise out and slot are untouched and the
// caller tries the next name. The name is registered either way.
bool OptionsMenuDrawable::createSwitchIfNamed(uint32_t elementNameHash, const char* name, CheckBoxButton*& slot,
                                              GameElement*& out) {
    const uint32_t hash = djb2Hash(name);
    registerHashedName(hash, name);
    if (hash != elementNameHash) return false;
    // A name met a second time does not make a second switch: the new element wraps the first one,
    // so a single object holds the tick and the slot keeps pointing to it.
    if (slot) {
        out = new DrawableMultiComponent(slot);
    } else {
        slot = new CheckBoxButton(getOwner(), MenuUtils::kOptionOnHash, MenuUtils::kOptionOffHash, true);
        out = slot;
    }
    addButton(slot, true);
    return true;
}

// Called for one element at a time. The list is tried first, then switches, buttons and labels,
// and the first match ends the search; a name found nowhere leaves out as it came.
void OptionsMenuDrawable::createElement(Drawable* drawable, uint32_t elementNameHash, GameElement*& out) {
    using namespace MenuUtils;
    ButtonListener* owner = getOwner();
    if (createButtonListIfNamed(this, elementNameHash, drawable, "options_buttons", m_list, m_listContent, out))
        return;
    if (createSwitchIfNamed(elementNameHash, "ToggleMusic", m_music, out) ||
        createSwitchIfNamed(elementNameHash, "ToggleSFX", m_sounds, out) ||
        createSwitchIfNamed(elementNameHash, "ToggleNotifications", m_notifications, out))
        return;
    // slot is a reference to the member pointer, so a match in the loop below fills m_back,
    // m_language and so on directly. A new button needs a row here and, if it has a text key, one
    // in start.
    struct Named {
        const char* name;
        MyButton*& slot;
        const char* key;
    };
    const Named buttons[] = {
        {"BT Back", m_back, nullptr},
        {"BT Language", m_language, "STR_UI_OPTIONS_LANGUAGE"},
        {"BT Whatsnew", m_whatsNew, "STR_WHATSNEW_TITLE"},
        {"BT Tutorial", m_tutorial, "STR_LEARN_TITLE"},
        {"BT Credits", m_credits, "STR_UI_OPTIONS_CREDITS"},
        {"BT Privacy", m_privacy, "STR_UI_OPTIONS_PRIVACY"},
        {"BT Support", m_support, "STR_UI_OPTIONS_SUPPORT"},
        {"BT Terms", m_terms, "STR_UI_OPTIONS_TERMS"},
        {"BT Delete", m_delete, "STR_UI_SAVE_SLOTS_DELETE_CURRENT"},
    };
    for (const Named& b : buttons)
        if (createButtonIfNamed(this, elementNameHash, drawable, b.name, b.slot, kLightFont, b.key, owner, out, true))
            return;
    struct Label {
        const char* name;
        MyTextLabel*& slot;
        uint32_t font;
        const char* key;
    };
    // The last two labels have no key, because start gives them a composed line instead.
    const Label labels[] = {
        {"OptionsLabel", m_title, kTitleFont, "STR_UI_OPTIONS_TITLE"},
        {"MusicLabel", m_musicLabel, kLightFont, "STR_UI_OPTIONS_MUSIC"},
        {"SoundsLabel", m_soundsLabel, kLightFont, "STR_UI_OPTIONS_SOUNDS"},
        {"NotificationsLabel", m_notificationsLabel, kLightFont, "STR_UI_OPTIONS_NOTIFICATIONS"},
        {"LBL Privacy", m_privacyLabel, kLargeFont, nullptr},
        {"LBL Terms", m_termsLabel, kLargeFont, nullptr},
    };
    for (const Label& l : labels)
        if (createTextLabelIfNamed(this, elementNameHash, nullptr, l.name, l.slot, l.font, l.key, out)) return;
}

Button* OptionsMenuDrawable::getDefaultButton() { return m_back; }

Button* OptionsMenuDrawable::getBackButton() { return m_back; }

// Without a notifications manager nothing counts as denied, and the saved answer alone decides.
// With one, a denial wins: denied and answered gives false, not denied and answered gives true,
// not answered gives false.
bool OptionsMenuDrawable::mayOfferNotifications() {
    LocalNotificationMgr* notifications = LocalNotificationMgr::getSingleton();
    const bool denied = notifications && notifications->isDenied();
    return !denied && SaveGame::get().getSettings().m_hasSeenCustomNotificationPrompt;
}

void OptionsMenuDrawable::showNotifications(bool shown) {
    showButton(m_notifications, shown);
    if (m_notificationsLabel) m_notificationsLabel->setVisible(shown);
}

// Run at each showing, so settings changed elsewhere since the last one, such as by the game's own
// notifications question, appear here.
void OptionsMenuDrawable::start() {
    DynamicDrawableMenu::start();
    struct Keyed {
        Button* button;
        const char* key;
    };
    // The keys repeat those in createElement and must be kept equal to them, or a text would
    // change between build and start. Labels fit in this table because they convert to Button. The
    // back button is left out, as it has no key.
    const Keyed keyed[] = {
        {m_language, "STR_UI_OPTIONS_LANGUAGE"},
        {m_whatsNew, "STR_WHATSNEW_TITLE"},
        {m_tutorial, "STR_LEARN_TITLE"},
        {m_credits, "STR_UI_OPTIONS_CREDITS"},
        {m_privacy, "STR_UI_OPTIONS_PRIVACY"},
        {m_support, "STR_UI_OPTIONS_SUPPORT"},
        {m_terms, "STR_UI_OPTIONS_TERMS"},
        {m_delete, "STR_UI_SAVE_SLOTS_DELETE_CURRENT"},
        {m_title, "STR_UI_OPTIONS_TITLE"},
        {m_musicLabel, "STR_UI_OPTIONS_MUSIC"},
        {m_soundsLabel, "STR_UI_OPTIONS_SOUNDS"},
        {m_notificationsLabel, "STR_UI_OPTIONS_NOTIFICATIONS"},
    };
    for (const Keyed& k : keyed)
        if (k.button) k.button->setTextKey(k.key);
    // These lines join a translated text with a link, so they are set as finished strings and not
    // as keys.
    if (m_privacyLabel) m_privacyLabel->setTextString(MenuUtils::getLinkLine("STR_UI_OPTIONS_PRIVACY", MenuUtils::getPrivacyLink()));
    if (m_termsLabel) m_termsLabel->setTextString(MenuUtils::getLinkLine("STR_UI_OPTIONS_TERMS", MenuUtils::getTermsLink()));
    for (MyTextLabel* label : {m_privacyLabel, m_termsLabel})
        if (label) label->setVisible(false);
    for (MyButton* button : {m_privacy, m_support, m_terms}) showButton(button, true);
    const SaveSettings& settings = SaveGame::get().getSettings();
    // The settings store "disabled" and the boxes show "on", hence the negations: m_isSFXDisabled
    // false gives a ticked sound box.
    showSwitch(m_music, !settings.m_isMusicDisabled);
    showSwitch(m_sounds, !settings.m_isSFXDisabled);
    showSwitch(m_notifications, !settings.m_isNotificationsDisabled);
    setButtonsEnabled(true);
    // Must follow setButtonsEnabled(true), which would otherwise enable the notifications switch
    // again after it had been hidden.
    showNotifications(mayOfferNotifications());
    // Comes last, when every button has its final visibility and enabled state for this start.
    refreshNavigation();
}

int32_t OptionsMenuDrawable::executeDrawable(int64_t dt) {
    LocalNotificationMgr* notifications = LocalNotificationMgr::getSingleton();
    // Checked before the layout runs, so the switch is gone in the same frame. It only hides: if
    // the denial is lifted, the switch returns at the next start.
    if (notifications && notifications->isDenied()) showNotifications(false);
    return MenuScreenDrawable::executeDrawable(dt);
}

// Clears the old links first, so a repeated call replaces them instead of adding to them.
void OptionsMenuDrawable::linkNavigation() {
    ButtonsNavigator* nav = getNavigator();
    nav->clearLinks();
    struct Link {
        Button* from;
        int32_t direction;
        Button* to;
    };
    Button* back = m_back;
    // Each row is one-way, so a return path needs its own row and may differ. Down from m_music
    // runs through m_credits, m_tutorial, m_privacy and m_notifications to m_delete; up from there
    // it takes the right column: m_notifications, m_support, m_terms, m_whatsNew, m_sounds,
    // m_language. Left from the left column leads to the back button, whose only link goes to
    // m_language, whichever row the player came from.
    const Link links[] = {
        {back, NavRight, m_language},
        {m_language, NavLeft, back},
        {m_language, NavDown, m_music},
        {m_music, NavLeft, back},
        {m_music, NavRight, m_sounds},
        {m_music, NavUp, m_language},
        {m_music, NavDown, m_credits},
        {m_sounds, NavLeft, m_music},
        {m_sounds, NavUp, m_language},
        {m_sounds, NavDown, m_whatsNew},
        {m_credits, NavLeft, back},
        {m_credits, NavRight, m_whatsNew},
        {m_credits, NavUp, m_music},
        {m_credits, NavDown, m_tutorial},
        {m_whatsNew, NavLeft, m_credits},
        {m_whatsNew, NavUp, m_sounds},
        {m_whatsNew, NavDown, m_terms},
        {m_tutorial, NavLeft, back},
        {m_tutorial, NavRight, m_terms},
        {m_tutorial, NavUp, m_credits},
        {m_tutorial, NavDown, m_privacy},
        {m_terms, NavLeft, m_tutorial},
        {m_terms, NavUp, m_whatsNew},
        {m_terms, NavDown, m_support},
        {m_privacy, NavLeft, back},
        {m_privacy, NavRight, m_support},
        {m_privacy, NavUp, m_tutorial},
        {m_privacy, NavDown, m_notifications},
        {m_support, NavLeft, m_privacy},
        {m_support, NavUp, m_terms},
        {m_support, NavDown, m_notifications},
        {m_notifications, NavLeft, back},
        {m_notifications, NavUp, m_support},
        {m_notifications, NavDown, m_delete},
        {m_delete, NavLeft, back},
        {m_delete, NavUp, m_notifications},
    };
    // A row with a missing button at either end is dropped, and no other link is made in its
    // place.
    for (const Link& link : links)
        if (link.from && link.to) nav->addLink(link.from, link.direction, link.to);
}
