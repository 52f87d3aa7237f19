/*
 * Runs the main menu's popups and asks for a quick play once they are out of the way. Loading
 * creates the reminder popup and borrows the permission question; starting opens whichever is due.
 * The question is shared, so the menu treats it as its own only while it is the question's
 * handler, and the methods that run, paint or stop it check that first. Start, execute and a
 * finished click all lead to askQuickPlayWhenFree, which acts once per start.
 */
#include "game/meta/MainMenu.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/graphics/Graphic.h"
#include "game/meta/NewLeaguePopup.h"
#include "game/meta/NotificationPopup.h"
#include "game/meta/NotificationPrePermissionPopup.h"
#include "game/playerdata/NotificationsManager.h"

MainMenu::MainMenu() : MetaMenu("MainMenu") {}

MainMenu::~MainMenu() {
    // The handler is cleared before unload stops the question, so that stop runs without this
    // half-destroyed menu as its handler.
    if (m_prePermission && m_prePermission->getHandler() == this) m_prePermission->setHandler(nullptr);
    if (m_loaded) MainMenu::unload();
    // Unload has already done this for a loaded menu, and a second call finds null; it matters for
    // a menu that was started but is not loaded.
    releaseLeaguePopup();
}

void MainMenu::releaseLeaguePopup() {
    // The popup lives on after this menu: it must not call back into it.
    if (m_leaguePopup && m_leaguePopup == NewLeaguePopup::getShared() && m_leaguePopup->getListener() == this)
        m_leaguePopup->setListener(nullptr);
    m_leaguePopup = nullptr;
}

void MainMenu::load() {
    MetaMenu::load();
    // The guard keeps a repeated load from borrowing the question twice, as unload gives it back
    // once.
    if (m_loaded) return;
    m_loaded = true;
    if (!m_notificationPopup) m_notificationPopup = std::make_unique<NotificationPopup>(this);
    m_notificationPopup->load();
    if (NotificationsManager* notifications = NotificationsManager::getInstance())
        m_prePermission = dynamic_cast<NotificationPrePermissionPopup*>(notifications->acquirePrePermissionPopup());
}

void MainMenu::unload() {
    MetaMenu::unload();
    releaseLeaguePopup();
    if (!m_loaded) return;
    m_loaded = false;
    if (m_notificationPopup) {
        m_notificationPopup->stopNow();
        m_notificationPopup->unload();
    }
    if (m_prePermission) {
        m_prePermission->stopNow();
        if (m_prePermission->getHandler() == this) m_prePermission->setHandler(nullptr);
        // The pointer is dropped before the popup is handed back, so nothing here can reach it
        // after the release.
        m_prePermission = nullptr;
        if (NotificationsManager* notifications = NotificationsManager::getInstance()) notifications->releasePrePermissionPopup();
    }
}

void MainMenu::start() {
    MetaMenu::start();
    if (!m_leaguePopup) m_leaguePopup = NewLeaguePopup::acquire();
    m_quickPlayAsked = false;
    // The reminder closes itself at once unless the notifications manager allows it.
    if (m_notificationPopup) m_notificationPopup->start();
    NotificationsManager* notifications = NotificationsManager::getInstance();
    if (m_prePermission && notifications && notifications->shouldShowNotificationPopup()) {
        // Set before the start, because isPopupOpen and execute ignore a question whose handler is
        // not this menu.
        m_prePermission->setHandler(this);
        m_prePermission->start();
    }
    // With no popup open the quick play is asked for right here; otherwise execute retries in
    // later frames.
    askQuickPlayWhenFree();
}

void MainMenu::stop() {
    MetaMenu::stop();
    if (m_notificationPopup) m_notificationPopup->stop();
    if (m_prePermission && m_prePermission->getHandler() == this) {
        m_prePermission->stop();
        m_prePermission->setHandler(nullptr);
    }
}

void MainMenu::setErrorPopupTexts(const char* titleKey, const char* descriptionKey) {
    m_errorTitleKey = titleKey ? titleKey : "";
    m_errorDescriptionKey = descriptionKey ? descriptionKey : "";
}

bool MainMenu::isPopupOpen() {
    // A popup blocks the quick play until it is stopped, whereas paint goes by isFinished; the two
    // states need not change together.
    if (m_notificationPopup && !m_notificationPopup->isStopped()) return true;
    return m_prePermission && m_prePermission->getHandler() == this && !m_prePermission->isStopped();
}

void MainMenu::askQuickPlayWhenFree() {
    if (m_quickPlayAsked || isPopupOpen()) return;
    // Without this flag execute would write the action again in every active frame.
    m_quickPlayAsked = true;
    m_action = kActionQuickPlay;
}

int32_t MainMenu::execute(int64_t dt) {
    MetaMenu::execute(dt);
    if (m_notificationPopup) m_notificationPopup->execute(dt);
    if (m_prePermission && m_prePermission->getHandler() == this) m_prePermission->execute(dt);
    if (isActive()) askQuickPlayWhenFree();
    return -1;
}

void MainMenu::paint(Kesto::Graphic* graphic) {
    MetaMenu::paint(graphic);
    if (!graphic || !isVisible()) return;
    const bool reminder = m_notificationPopup && !m_notificationPopup->isFinished();
    const bool question = m_prePermission && m_prePermission->getHandler() == this && !m_prePermission->isFinished();
    if (!reminder && !question) return;
    // The menus paint from the centre of the screen; the popups' layouts place themselves on it.
    graphic->pushState();
    // Moves the origin from the centre to the corner: a 1920 x 1080 logical screen shifts by -960
    // and -540. The pushed state keeps the shift from reaching later painting.
    if (Kesto::DeviceMgr* device = Kesto::DeviceMgr::getSingleton())
        graphic->translate(-0.5f * static_cast<float>(device->getLogicalWidth()), -0.5f * static_cast<float>(device->getLogicalHeight()), 0.0f);
    if (reminder) m_notificationPopup->paint(graphic);
    if (question) m_prePermission->paint(graphic);
    graphic->popState();
}

void MainMenu::buttonClickFinished(Kesto::Button* button) {
    (void)button;
    // If the popup is still closing at this point nothing is asked, and execute picks it up once
    // the popup has stopped.
    askQuickPlayWhenFree();
}
