// Local notifications through the whole program: the documents folder of a player who tried the
// lessons without finishing them and allowed notifications before plays the road from the main
// menu (a quick-play battle with the focus lost and regained); the focus loss leaves the "Learn" reminder in the folder's store, and the main menu
// after the battle asks the question before the permission (a shot of it is kept). The next run,
// once the reminder is due by the test clock (two days later, or four when the achievements'
// reminder drew the first place), delivers it once.

#include "tests/support/PlayedRoad.h"

#include "game/meta/MainMenu.h"
#include "game/meta/NotificationPrePermissionPopup.h"
#include "platform/NotificationStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

Kesto::NotificationStore readStore(const std::string& folder) {
    Kesto::NotificationStore store(folder + "/" + Kesto::NotificationStore::kFileName);
    store.load();
    return store;
}

bool holds(const std::vector<Kesto::NotificationStore::Entry>& entries, const std::string& id) {
    for (const Kesto::NotificationStore::Entry& e : entries)
        if (e.identifier == id) return true;
    return false;
}

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(NotificationRoad, TheUnfinishedLessonIsRemindedTwoDaysLaterOnceAndTheQuestionShowsAfterTheBattle) {
    const std::string folder = KestoTest::binaryRoot() + "/test-data/road-notifications";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // A player who tried the first lesson without finishing the lessons (leaving them from their
    // pause menu would count them as done), and who allowed the notifications before.
    std::ofstream(folder + "/saveData.xml", std::ios::binary)
        << std::string("<data m_version=\"9\" m_hasSeenLogosOnce=\"true\" m_hasTriedOutTutorial=\"true\"/>") << '\0';
    std::ofstream(folder + "/" + Kesto::NotificationStore::kFileName) << R"({"authorization":"authorized"})";

    const std::string shot = KestoTest::binaryRoot() + "/test-data/road-notifications-question.png";
    fs::remove(shot);
    bool questionOpen = false, shotWritten = false;
    int64_t questionFrames = 0;
    KestoTest::PlayedRoad first;
    first.mainMenuFramesAfterBattle = 90;
    first.extra = [&](MetaStateMgr& meta, uint64_t) {
        if (meta.getCurrentState() != MetaStateMgr::MAIN_MENU_SCREEN || shotWritten) return;
        MainMenu* menu = meta.getMainMenu();
        NotificationPrePermissionPopup* question = menu ? menu->getPrePermissionPopup() : nullptr;
        if (!question || question->isStopped()) return;
        questionOpen = true;
        // Once the menu's way in is over, the frame shows the question.
        if (++questionFrames == 60) shotWritten = Kesto::VKGraphicContext::get()->saveScreenshot(shot.c_str());
    };
    const KestoTest::PlayedRoad::Result one = first.play(KestoTest::headlessOptions(folder));
    EXPECT_EQ(one.status, 0);
    ASSERT_EQ(one.ends.size(), 1u) << one.log.substr(one.log.size() > 8000 ? one.log.size() - 8000 : 0);
    EXPECT_TRUE(one.pausedByFocus) << "the focus was lost in the battle";
    EXPECT_TRUE(questionOpen) << "the question shows on the main menu after the battle";
    EXPECT_TRUE(shotWritten);
    EXPECT_TRUE(fs::exists(shot));

    Kesto::NotificationStore store = readStore(folder);
    ASSERT_TRUE(holds(store.pending, "Learn")) << one.log.substr(one.log.size() > 8000 ? one.log.size() - 8000 : 0);
    EXPECT_FALSE(holds(store.delivered, "Learn"));
    int64_t learnAt = 0;
    for (const auto& e : store.pending)
        if (e.identifier == "Learn" || e.identifier == "Achievement") {
            EXPECT_EQ(e.title, "");
            EXPECT_FALSE(e.body.empty());
            EXPECT_GE(e.time, KestoTest::PlayedRoad::kStartUs / 1000000 + 172800) << e.identifier;
            if (e.identifier == "Learn") learnAt = e.time;
        }
    EXPECT_EQ(count(one.log, "Notification Learn:"), 0u) << "not due in the first run";

    // The reminders come two days apart in a random order: "Learn" two or four days after the
    // focus loss. The next run starts a minute after it is due.
    const int64_t firstStart = KestoTest::PlayedRoad::kStartUs / 1000000;
    EXPECT_TRUE(learnAt - firstStart < 172800 + 3600 || (learnAt - firstStart >= 345600 && learnAt - firstStart < 345600 + 3600))
        << learnAt - firstStart;
    KestoTest::PlayedRoad second;
    second.startUs = (learnAt + 60) * 1000000LL;
    second.frameLimit = 200; // the due reminders are delivered at the first frame
    const KestoTest::PlayedRoad::Result two = second.play(KestoTest::headlessOptions(folder));
    EXPECT_EQ(two.status, 0);
    EXPECT_EQ(count(two.log, "Notification Learn:"), 1u) << two.log.substr(0, 4000);
    store = readStore(folder);
    EXPECT_TRUE(holds(store.delivered, "Learn"));
    EXPECT_FALSE(holds(store.pending, "Learn"));
}

} // namespace
