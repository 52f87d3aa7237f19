#pragma once
// The main menu. Until its cards and buttons come, it asks for a quick play (action 2) as soon as no
// popup of its own is open: the reminder popup (open only while the notifications manager allows
// it) and the question before the notification permission, lent by the notifications manager while
// the menu is loaded and shown at the start when the question is due, with this menu as its
// handler. The shared league popup is taken at the first start (on the main thread, where its
// texts load) and let go of as the menu unloads. Actions: 1 party, 2 quick play, 3 battle arena, 4 options, 5 league, 6 league history,
// 7 customization, 8 weekly gift, 9 save slots.

#include "engine/ui/ButtonListener.h"
#include "game/meta/MetaMenu.h"

#include <memory>
#include <string>

class NewLeaguePopup;
class NotificationPopup;
class NotificationPrePermissionPopup;

class MainMenu : public MetaMenu, public Kesto::ButtonListener {
public:
    static constexpr int32_t kActionQuickPlay = 2;

    MainMenu();
    ~MainMenu() override;

    void load() override;
    void unload() override;
    void start() override;
    void stop() override;
    int32_t execute(int64_t dt) override;
    void paint(Kesto::Graphic* graphic) override;
    // An answer of the permission question, or OK of the reminder.
    void buttonClickFinished(Kesto::Button* button) override;

    NotificationPopup* getNotificationPopup() const { return m_notificationPopup.get(); }
    // The lent question while the menu is loaded, else null.
    NotificationPrePermissionPopup* getPrePermissionPopup() const { return m_prePermission; }
    // The shared league popup while the menu holds it, else null.
    NewLeaguePopup* getLeaguePopup() const { return m_leaguePopup; }
    // One of the menu's popups is open.
    bool isPopupOpen();

    // The error popup a screen that sends the player back here asks for: its texts (the last ones
    // given win), the focus taken from the menu's buttons and the popup opened at the next start.
    // The menu's own popup is not built yet: the texts and the request are only kept.
    void setErrorPopupTexts(const char* titleKey, const char* descriptionKey);
    void clearNavigatorFocus() { ++m_focusClears; }
    void requestErrorPopupAtStart() { m_errorPopupAtStart = true; }
    bool isErrorPopupRequested() const { return m_errorPopupAtStart; }
    const std::string& getErrorTitleKey() const { return m_errorTitleKey; }
    const std::string& getErrorDescriptionKey() const { return m_errorDescriptionKey; }
    int32_t getNavigatorFocusClears() const { return m_focusClears; }

private:
    void askQuickPlayWhenFree();
    void releaseLeaguePopup();

    std::unique_ptr<NotificationPopup> m_notificationPopup;
    NotificationPrePermissionPopup* m_prePermission = nullptr;
    NewLeaguePopup* m_leaguePopup = nullptr;
    bool m_loaded = false;
    bool m_quickPlayAsked = false;
    bool m_errorPopupAtStart = false;
    int32_t m_focusClears = 0;
    std::string m_errorTitleKey;
    std::string m_errorDescriptionKey;
};
