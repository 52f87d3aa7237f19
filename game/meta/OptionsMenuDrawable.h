#pragma once
// The options screen's layout ("MENU_Options_set"): the title, the back button and, in a vertically
// scrolling list ("options_buttons"), the language, what's-new, tutorial and credits buttons, the
// three web-link buttons, the music, sound-effect and notification switches with their labels and
// the button that deletes the current save slot. Every button reports to the owner.
//
// The notifications switch and its label are shown only while the system has not denied
// notifications and the player has answered the game's own question about them.

#include "game/menus/MenuScreenDrawable.h"

#include <cstdint>

class CheckBoxButton;

namespace Kesto {
class ButtonsScrollableMenu;
} // namespace Kesto

class OptionsMenuDrawable : public MenuScreenDrawable {
public:
    explicit OptionsMenuDrawable(Kesto::ButtonListener* owner);
    // The list's content goes after the layout that holds the list.
    ~OptionsMenuDrawable() override;

    void createElement(Kesto::Drawable* drawable, uint32_t elementNameHash, Kesto::GameElement*& out) override;
    Kesto::Button* getDefaultButton() override;
    Kesto::Button* getBackButton() override;

    // The layout started, the texts set, the link labels hidden and the link buttons shown, the
    // notifications switch shown as above, the switches showing the saved settings; then every
    // button enabled.
    void start() override;
    // Runs the layout; the notifications switch and its label are hidden in every frame in which
    // the system reports notifications denied.
    int32_t executeDrawable(int64_t dt) override;

    // Shows or hides the notifications switch and its label together.
    void showNotifications(bool shown);
    // Whether the system lets the game offer notifications (not denied) and the player has seen
    // the game's own question.
    static bool mayOfferNotifications();
    // The focus links of the list, read as two columns.
    void linkNavigation();

    MenuUtils::MyButton* getBack() const { return m_back; }
    MenuUtils::MyButton* getLanguage() const { return m_language; }
    MenuUtils::MyButton* getWhatsNew() const { return m_whatsNew; }
    MenuUtils::MyButton* getTutorial() const { return m_tutorial; }
    MenuUtils::MyButton* getCredits() const { return m_credits; }
    MenuUtils::MyButton* getPrivacy() const { return m_privacy; }
    MenuUtils::MyButton* getSupport() const { return m_support; }
    MenuUtils::MyButton* getTerms() const { return m_terms; }
    MenuUtils::MyButton* getDelete() const { return m_delete; }
    CheckBoxButton* getMusicSwitch() const { return m_music; }
    CheckBoxButton* getSoundSwitch() const { return m_sounds; }
    CheckBoxButton* getNotificationsSwitch() const { return m_notifications; }
    MenuUtils::MyTextLabel* getTitle() const { return m_title; }
    MenuUtils::MyTextLabel* getMusicLabel() const { return m_musicLabel; }
    MenuUtils::MyTextLabel* getSoundsLabel() const { return m_soundsLabel; }
    MenuUtils::MyTextLabel* getNotificationsLabel() const { return m_notificationsLabel; }
    MenuUtils::MyTextLabel* getPrivacyLabel() const { return m_privacyLabel; }
    MenuUtils::MyTextLabel* getTermsLabel() const { return m_termsLabel; }
    Kesto::ButtonsScrollableMenu* getList() const { return m_list; }

private:
    bool createSwitchIfNamed(uint32_t elementNameHash, const char* name, CheckBoxButton*& slot,
                             Kesto::GameElement*& out);

    MenuUtils::MyButton* m_back = nullptr;
    MenuUtils::MyButton* m_language = nullptr;
    MenuUtils::MyButton* m_whatsNew = nullptr;
    MenuUtils::MyButton* m_tutorial = nullptr;
    MenuUtils::MyButton* m_credits = nullptr;
    MenuUtils::MyButton* m_privacy = nullptr;
    MenuUtils::MyButton* m_support = nullptr;
    MenuUtils::MyButton* m_terms = nullptr;
    MenuUtils::MyButton* m_delete = nullptr;
    CheckBoxButton* m_music = nullptr;
    CheckBoxButton* m_sounds = nullptr;
    CheckBoxButton* m_notifications = nullptr;
    MenuUtils::MyTextLabel* m_title = nullptr;
    MenuUtils::MyTextLabel* m_musicLabel = nullptr;
    MenuUtils::MyTextLabel* m_soundsLabel = nullptr;
    MenuUtils::MyTextLabel* m_notificationsLabel = nullptr;
    MenuUtils::MyTextLabel* m_privacyLabel = nullptr;
    MenuUtils::MyTextLabel* m_termsLabel = nullptr;
    Kesto::ButtonsScrollableMenu* m_list = nullptr; // owned by the layout
    Kesto::GameElement* m_listContent = nullptr;    // owned
};
