// The notification popups of the main menus over test layouts: the reminder opens only while the
// notifications manager allows it and shows the first reminder that applies, OK takes the
// permission back; the question before the permission opens only when due, its answers set the
// settings, make the request or switch notifications off, save the settings without a time stamp
// and tell the handler; the keyboard gives "BT Yes" the focus, linked to "BT No" to the right. The
// main menu borrows the question while loaded and waits for its answer before its quick play.

#include "tests/game/menus/MenuFrameSupport.h"

#include "engine/text/TextView.h"
#include "game/meta/MainMenu.h"
#include "game/meta/NotificationPopup.h"
#include "game/meta/NotificationPrePermissionPopup.h"
#include "game/playerdata/NotificationServices.h"
#include "game/playerdata/NotificationsManager.h"
#include "game/playerdata/SaveGame.h"
#include "game/sound/LevelSFXMgr.h"
#include "engine/sprites/DrawableRepository.h"

#include "tests/engine/sprites/SpriteTestFiles.h"
#include "tests/game/widgets/WidgetsSupport.h"
#include "tests/support/MemorySaveStores.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Kesto;
using namespace MenuFrameTest;

namespace {

constexpr int32_t kKeys = InputDevice::kKeyboard;
constexpr int64_t kStep = 16;

// nextState counts from zero, so 3 is "finished" after start 0, idle 1 and stop 2. The stop state
// lasts up to 200, which takes 13 frames of 16 (208) to pass, so a popup that is stopped is not
// yet finished.
constexpr const char* kClosingStates = R"(<states><ELEMENT value="start"/><ELEMENT value="idle"/>
    <ELEMENT value="stop" durationMax="200" nextState="3"/><ELEMENT value="finished"/></states>)";

// Notes the buttons in the order they were reported, by pointer. A click that is reported twice
// shows up as a second entry, which is how the tests prove that a closing popup stays quiet.
class Owner : public ButtonListener {
public:
    void buttonClickFinished(Button* button) override { clicks.push_back(button); }
    std::vector<Button*> clicks;
};

// The notification answers the popups ask for: the achievements, and the question made by the
// meta state's maker.
class PopupServices : public NotificationServices {
public:
    // Installed for the lifetime of the object and withdrawn in the destructor, so no dangling
    // pointer stays behind. The fixture declares it before the notifications manager, which is
    // therefore destroyed first, while these services are still installed.
    PopupServices() { install(this); }
    ~PopupServices() override { install(nullptr); }
    bool areAllAchievementsCompleted() override { return allAchievements; }
    // Hands out a new popup without keeping a pointer to it; releasing it is left to whoever asked
    // for it.
    GameElement* createPrePermissionPopup() override { return new NotificationPrePermissionPopup(); }
    bool allAchievements = false;
};

// Puts the process-wide saves aside, gives the popups their layouts and services, and undoes this
// in the reverse sense at the end. Members are built before SetUp runs, so the fakes exist by the
// time the repository and the sounds are created.
class NotificationPopups : public SpriteTest::ResourceRoot {
protected:
    void SetUp() override {
        SpriteTest::ResourceRoot::SetUp();
        // The element names are a contract with the popups, which look up their parts by them:
        // renaming "BT OK" or "content" here would make the getters return null. Both assemblies
        // share the same closing states, so both close in the same number of frames.
        write("gfx/sprites.xml",
              std::string(R"(<DrawableRep><drawables>
            <ELEMENT name="face" __type__="Kesto::SubImage" clipWidth="30" clipHeight="30" anchorX="15" anchorY="15"/>
            <ELEMENT name="Notif_Popup" __type__="Kesto::ImagesAssembly"><elements>)") +
                  boxedElement("content", -500, -100, 500, 100) + boxedElement("BT OK", -100, -40, 100, 40) + "</elements>" +
                  kClosingStates + R"(</ELEMENT>
            <ELEMENT name="Ask_Popup" __type__="Kesto::ImagesAssembly"><elements>)" +
                  boxedElement("title", -300, -60, 300, 60) + boxedElement("text", -300, -60, 300, 60) +
                  boxedElement("BT Yes", -100, -40, 100, 40) + boxedElement("BT No", -100, -40, 100, 40) + "</elements>" +
                  kClosingStates + R"(</ELEMENT>
        </drawables></DrawableRep>)");
        // Comes after the write above, since the repository is pointed at that file.
        m_repository = std::make_unique<DrawableRepository>("gfx", "sprites.xml", DrawableRepository::kModeXml);
        m_sounds = std::make_unique<LevelSFXMgr>();
        m_sounds->load();
        SaveGame& save = SaveGame::get();
        // The saves are one object for the whole process. Copies are taken before the first change
        // so that TearDown can give later tests the values they would have had.
        m_savedProgression = save.getProgression();
        m_savedSettings = save.getSettings();
        // Together with the default settings below, these values make the question due, so a test
        // that leaves the saves alone can open it. The unfinished tutorial makes the learning
        // reminder the first that applies.
        save.getProgression().m_isLoaded = true;
        save.getProgression().m_hasCompletedTutorial = false;
        save.getProgression().m_hadOneMeaningfulGame = true;
        save.getSettings() = SaveSettings();
        const char* root = std::getenv("GULPER_BINARY_ROOT");
        const std::filesystem::path folder = std::filesystem::path(root ? root : "/tmp") / "test-data" / "notify-popups";
        // The folder has a fixed name, so notifications stored by an earlier run would otherwise
        // still be found.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        notifications.setStoreFolder(folder.string());
    }
    void TearDown() override {
        // Goes first, while the repository and the sounds that the popup may have been loaded with
        // still exist.
        notifications.discardPrePermissionPopup();
        SaveGame::get().getProgression() = m_savedProgression;
        SaveGame::get().getSettings() = m_savedSettings;
        m_sounds->unload();
        m_sounds.reset();
        m_repository.reset();
        SpriteTest::ResourceRoot::TearDown();
    }
    // Runs one frame: a key in the list is fully down, any other is up because the map is cleared
    // first. The input is updated before the popup executes, so the popup sees this frame's keys.
    // Each pair is a device and a code.
    void frame(GameElement& popup, std::initializer_list<std::pair<int32_t, int32_t>> down = {}, int64_t dt = kStep) {
        m_ui.input.next.clear();
        for (const auto& key : down) m_ui.input.next[key] = 1.0f;
        m_ui.input.update(dt);
        popup.execute(dt);
    }
    // A missing button, text view or text gives an empty string, so a broken layout fails the
    // comparison instead of crashing the test.
    static std::string text(Button* button) {
        const char* t = button && button->getTextView() ? button->getTextView()->getText() : nullptr;
        return t ? t : "";
    }

    // Supplies no translations: a text reads as a question mark and its key, so "?STR_GO" proves
    // which key was asked for.
    KeyTexts texts;
    WidgetsTest::NotingAudio audio;
    WidgetsTest::CountingHaptics haptics;
    UiTest::Screen m_ui;
    KestoTest::MemoryPersistentMgr store;
    std::unique_ptr<DrawableRepository> m_repository;
    std::unique_ptr<LevelSFXMgr> m_sounds;
    PopupServices services;
    NotificationsManager notifications;
    Owner owner;
    SaveProgressionData m_savedProgression;
    SaveSettings m_savedSettings;
};

TEST_F(NotificationPopups, TheReminderClosesOnEveryStartUntilAllowed) {
    NotificationPopup popup(&owner);
    popup.load();
    ASSERT_NE(popup.getOkButton(), nullptr);
    ASSERT_NE(popup.getContent(), nullptr);
    notifications.init(false); // as at launch
    // Three starts show that the refusal is not used up by the first one, and the frame after each
    // shows that the popup does not reopen by itself. Closing this way is not a click, so the
    // owner hears nothing.
    for (int start = 0; start < 3; ++start) {
        popup.start();
        EXPECT_TRUE(popup.isStopped()) << start;
        frame(popup);
        EXPECT_TRUE(popup.isStopped()) << start;
    }
    EXPECT_TRUE(owner.clicks.empty());
}

TEST_F(NotificationPopups, AllowedItShowsTheFirstReminderThatAppliesAndOkTakesThePermissionBack) {
    struct Case {
        bool tutorialDone, achievementsDone;
        const char* shown; // null: closes at once
    };
    // The rows follow the priority: an unfinished tutorial wins, then missing achievements. With
    // both done there is nothing to remind of, and the popup closes although it is allowed.
    const Case cases[] = {{false, false, "?STR_PUSHNOTIF_NOSEE_LEARN"},
                          {true, false, "?STR_PUSHNOTIF_NOSEE_ACHIEVEMENT"},
                          {true, true, nullptr}};
    // The input needs one update to notice the keyboard before a popup starts, otherwise the OK
    // button would not have the focus right after start().
    m_ui.input.connected[kKeys] = true;
    m_ui.input.update(kStep);
    for (const Case& c : cases) {
        SaveGame::get().getProgression().m_hasCompletedTutorial = c.tutorialDone;
        services.allAchievements = c.achievementsDone;
        NotificationPopup popup(&owner);
        popup.load();
        // Given anew for each case, because the OK click in the previous one took it back.
        notifications.setPopupAllowed(true);
        popup.start();
        if (!c.shown) {
            EXPECT_TRUE(popup.isStopped());
            continue;
        }
        ASSERT_FALSE(popup.isStopped()) << c.shown;
        EXPECT_EQ(text(popup.getContent()), c.shown);
        EXPECT_EQ(text(popup.getOkButton()), "?STR_GO");
        EXPECT_EQ(popup.getNavigator()->getFocus(), popup.getOkButton()) << "the keyboard is connected";
        popup.buttonClickFinished(popup.getOkButton());
        EXPECT_FALSE(notifications.isPopupAllowed());
        EXPECT_TRUE(popup.isStopped());
        ASSERT_FALSE(owner.clicks.empty());
        EXPECT_EQ(owner.clicks.back(), popup.getOkButton());
        popup.start();
        EXPECT_TRUE(popup.isStopped()) << "not allowed any more";
    }
}

TEST_F(NotificationPopups, TheQuestionOpensOnlyWhenDue) {
    struct Case {
        bool loaded, meaningful, answered, opens;
    };
    // The first row meets the three conditions; each further row breaks exactly one of them, so a
    // failure points at the condition that is not checked.
    const Case cases[] = {{true, true, false, true}, {false, true, false, false}, {true, false, false, false}, {true, true, true, false}};
    for (const Case& c : cases) {
        SaveGame& save = SaveGame::get();
        save.getProgression().m_isLoaded = c.loaded;
        save.getProgression().m_hadOneMeaningfulGame = c.meaningful;
        save.getSettings().m_hasSeenCustomNotificationPrompt = c.answered;
        NotificationPrePermissionPopup popup;
        popup.load();
        popup.start();
        EXPECT_EQ(!popup.isStopped(), c.opens) << c.loaded << c.meaningful << c.answered;
        // The manager must still agree after the popup has opened: showing the question does not
        // count as answering it.
        EXPECT_EQ(notifications.shouldShowNotificationPopup(), c.opens);
    }
}

TEST_F(NotificationPopups, YesAsksOnceSwitchesOnAndSavesTheSettingsWithoutAStamp) {
    // Starts switched off, so that the change made by Yes can be seen.
    SaveGame::get().getSettings().m_isNotificationsDisabled = true;
    NotificationPrePermissionPopup popup;
    popup.load();
    popup.setHandler(&owner);
    popup.start();
    ASSERT_FALSE(popup.isStopped());
    EXPECT_EQ(text(popup.getYesButton()), "?STR_UI_QUITSCREEN_CONFIRMATION_YES");
    EXPECT_EQ(text(popup.getNoButton()), "?STR_UI_QUITSCREEN_CONFIRMATION_NO");
    EXPECT_EQ(popup.getTitle()->getTextView()->getText(), std::string("?STR_PUSHNOTIF_CUSTOMPOPUP_TITLE"));
    EXPECT_EQ(popup.getText()->getTextView()->getLayoutMode(), 6);
    popup.buttonClickFinished(popup.getYesButton());
    popup.buttonClickFinished(popup.getYesButton()); // closing: not heard again
    const SaveSettings& settings = SaveGame::get().getSettings();
    EXPECT_TRUE(notifications.isAuthorizationRequestPending()) << "one request";
    EXPECT_TRUE(settings.m_hasSeenSystemNotificationPrompt);
    EXPECT_TRUE(settings.m_hasSeenCustomNotificationPrompt);
    EXPECT_FALSE(settings.m_isNotificationsDisabled);
    EXPECT_EQ(owner.clicks, std::vector<Button*>{popup.getYesButton()});
    EXPECT_TRUE(popup.isStopped());
    // A save of the progression as well would add a second entry under its own name, so one entry
    // whose name contains "Settings" rules it out.
    ASSERT_EQ(store.saves.size(), 1u) << "the settings alone: no stamped progression";
    EXPECT_NE(store.saves.begin()->first.find("Settings"), std::string::npos) << store.saves.begin()->first;
    notifications.update();
    EXPECT_TRUE(notifications.isAuthorized()) << "granted on the next frame";
    // Twenty frames of 16 make 320, enough for the stop state of 200; the bound keeps a popup that
    // hangs from looping for ever.
    for (int i = 0; i < 20 && !popup.isFinished(); ++i) frame(popup);
    EXPECT_TRUE(popup.isFinished());
}

TEST_F(NotificationPopups, NoSwitchesNotificationsOffAndTheNextBackgroundSchedulesNothing) {
    // The system has already agreed here. The empty list at the end therefore comes from the
    // player's No and not from a missing authorization.
    notifications.requestAuthorization();
    notifications.update();
    ASSERT_TRUE(notifications.isAuthorized());
    NotificationPrePermissionPopup popup;
    popup.load();
    popup.setHandler(&owner);
    popup.start();
    popup.buttonClickFinished(popup.getNoButton());
    const SaveSettings& settings = SaveGame::get().getSettings();
    EXPECT_TRUE(settings.m_isNotificationsDisabled);
    EXPECT_FALSE(settings.m_hasSeenSystemNotificationPrompt) << "no system request";
    EXPECT_TRUE(settings.m_hasSeenCustomNotificationPrompt);
    EXPECT_EQ(owner.clicks, std::vector<Button*>{popup.getNoButton()});
    notifications.onEnterBackground();
    EXPECT_TRUE(notifications.getStore().pending.empty());
}

TEST_F(NotificationPopups, TheKeyboardFocusesYesLinkedToNoInDirection2) {
    NotificationPrePermissionPopup popup;
    popup.load();
    popup.start();
    EXPECT_EQ(popup.getNavigator()->getFocus(), nullptr) << "nothing connected";
    m_ui.input.connected[kKeys] = true;
    frame(popup);
    EXPECT_EQ(popup.getNavigator()->getFocus(), popup.getYesButton()) << "connected while open";
    frame(popup, {{kKeys, 74}}); // right
    EXPECT_EQ(popup.getNavigator()->getFocus(), popup.getNoButton());
    // A frame with no key down releases the right key before the next press.
    frame(popup);
    frame(popup, {{kKeys, 72}}); // left
    EXPECT_EQ(popup.getNavigator()->getFocus(), popup.getYesButton());
    m_ui.input.connected.erase(kKeys);
    frame(popup);
    EXPECT_EQ(popup.getNavigator()->getFocus(), nullptr);
    popup.stopNow();
    m_ui.input.connected[kKeys] = true;
    // The frame lets the input notice the keyboard while the popup is closed. start() must then
    // set the focus by itself, as no frame follows before the check.
    frame(popup);
    popup.start();
    EXPECT_EQ(popup.getNavigator()->getFocus(), popup.getYesButton()) << "connected at the start";
}

TEST_F(NotificationPopups, TheMainMenuBorrowsTheQuestionAndWaitsForItsAnswer) {
    auto menu = std::make_unique<MainMenu>();
    menu->load();
    ASSERT_NE(menu->getPrePermissionPopup(), nullptr);
    // The manager counts who uses the question: loading the menu makes it 1, unloading brings it
    // back to 0.
    EXPECT_EQ(notifications.getPrePermissionUses(), 1);
    menu->start();
    EXPECT_TRUE(menu->isPopupOpen());
    EXPECT_EQ(menu->m_action, 0) << "no quick play while the question is open";
    // The answer reaches the menu within this call, so the quick play follows without another
    // frame.
    menu->getPrePermissionPopup()->buttonClickFinished(menu->getPrePermissionPopup()->getYesButton());
    EXPECT_EQ(menu->m_action, MainMenu::kActionQuickPlay);
    menu->stop();
    menu->start();
    // Yes has marked the question as seen in the settings. It is no longer due at the second
    // start, and the menu goes straight to its quick play.
    EXPECT_EQ(menu->m_action, MainMenu::kActionQuickPlay) << "answered: not asked again";
    menu->stop();
    menu->unload();
    EXPECT_EQ(notifications.getPrePermissionUses(), 0);
}

} // namespace
