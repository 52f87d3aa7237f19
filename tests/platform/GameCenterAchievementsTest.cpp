// Achievement reports sent once, over the signed-in account's achievements file.
#include "platform/GameCenterAchievementsMgr.h"
#include "platform/GameCenterPlayersDataMgr.h"
#include "platform/GameKitPlayerManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Kesto::GameCenterAchievementsMgr;
using Kesto::GameCenterPlayersDataMgr;
using Kesto::GameKitPlayerManager;

// Two identifiers with one djb2 hash: 33 * 'A' + 'a' == 33 * 'B' + '@'.
constexpr const char* kTwinA = "grp.twin.Aa";
// 33 * 65 + 97 and 33 * 66 + 64 both give 2242; as the text before the last two characters is the
// same, the whole hashes are equal too.
constexpr const char* kTwinB = "grp.twin.B@";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Achievements : public testing::Test {
protected:
    // The folder is set before init(), and the sign-in only takes effect with the next update(),
    // so the connection is asserted after all four calls.
    void SetUp() override {
        char pattern[] = "/tmp/gulper-achievements-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        players = std::make_unique<GameCenterPlayersDataMgr>();
        players->setDocumentsFolder(dir.string());
        players->init();
        players->authenticate();
        players->update(16);
        ASSERT_TRUE(players->getLocalPlayer()->connected);
        achievements.registerAchievement(0, "grp.first");
        achievements.registerAchievement(1, "grp.second");
    }
    // The manager goes before its folder and before achievements, whose completion table it fills
    // on later updates; member order alone would destroy achievements first. The error code keeps
    // a failed removal from throwing.
    void TearDown() override {
        players.reset();
        std::error_code error;
        fs::remove_all(dir, error);
    }
    GameKitPlayerManager& bridge() { return players->getBridge(); }
    // Reports waiting for their answer.
    size_t waiting() { return bridge().getPendingAchievementRequests(); }
    fs::path achievementsFile() const {
        return dir / GameKitPlayerManager::kAchievementFolder / (players->getLocalPlayer()->playerId + ".txt");
    }
    void writeAchievements(const std::string& text) {
        fs::create_directories(achievementsFile().parent_path());
        std::ofstream(achievementsFile(), std::ios::binary) << text;
    }

    fs::path dir;
    std::unique_ptr<GameCenterPlayersDataMgr> players;
    GameCenterAchievementsMgr achievements;
};

TEST_F(Achievements, TwoUnlocksBeforeTheAnswerSendOneReport) {
    // The state turns 1 as soon as the report is sent, before any answer; the second unlock sees
    // it and stays silent. The file is written with the answer, in update().
    achievements.unlock(0);
    achievements.unlock(0);
    EXPECT_EQ(waiting(), 1u);
    EXPECT_EQ(achievements.getState("grp.first"), 1);
    players->update(16);
    EXPECT_EQ(readFile(achievementsFile()), "grp.first=100\n");
    achievements.unlock(0);
    EXPECT_EQ(waiting(), 0u);
}

TEST_F(Achievements, AFailedReportIsSentAgainAtTheNextUnlock) {
    bridge().failNextAchievementReports(1);
    achievements.unlock(1);
    // Counted before update(), which answers the report and empties the queue. The failure sets
    // the state back to 0, and that is what lets the next unlock send again: 1 + 1 = 2 reports.
    size_t sent = waiting();
    players->update(16);
    EXPECT_EQ(achievements.getState("grp.second"), 0);
    EXPECT_FALSE(fs::exists(achievementsFile()));
    achievements.unlock(1);
    sent += waiting();
    players->update(16);
    EXPECT_EQ(sent, 2u);
    EXPECT_EQ(achievements.getState("grp.second"), 1);
    EXPECT_EQ(readFile(achievementsFile()), "grp.second=100\n");
}

TEST_F(Achievements, AfterAReloadThatMarksOneCompleteItsUnlockSendsNothing) {
    // Only 100 counts as complete: with 40 the state of grp.first stays 0 and its unlock still
    // sends a report.
    writeAchievements("grp.second=100\ngrp.first=40\n");
    players->loadAchievements(achievements.getCompletionTable());
    EXPECT_EQ(achievements.getState("grp.second"), 0); // answered on a later update
    players->update(16);
    EXPECT_EQ(achievements.getState("grp.second"), 1);
    EXPECT_EQ(achievements.getState("grp.first"), 0); // reported, but not completed
    achievements.unlock(1);
    EXPECT_EQ(waiting(), 0u);
    achievements.unlock(0);
    EXPECT_EQ(waiting(), 1u);
}

TEST_F(Achievements, AReloadForAnotherPlayerForgetsTheCompletionsItsRecordLacks) {
    achievements.unlock(0);
    players->update(16);
    ASSERT_EQ(achievements.getState("grp.first"), 1);
    // Without its file the player has an empty record, as a different player might; a load that
    // succeeds replaces the states, so the 1 set earlier goes back to 0.
    fs::remove(achievementsFile());
    players->loadAchievements(achievements.getCompletionTable());
    players->update(16);
    EXPECT_EQ(achievements.getState("grp.first"), 0);
}

TEST_F(Achievements, NobodySignedInFailsTheReportAndKeepsTheStatesAtAReload) {
    achievements.unlock(1);
    players->update(16);
    players->disableGameCenter();
    testing::internal::CaptureStdout();
    achievements.unlock(0);
    players->update(16);
    EXPECT_EQ(achievements.getState("grp.first"), 0);
    // A load that fails, unlike one that finds an empty record, leaves the states alone:
    // grp.second keeps its 1. The 0 of grp.first comes from its failed report, not from this load.
    players->loadAchievements(achievements.getCompletionTable());
    players->update(16);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Error in reporting achievement grp.first: no player is signed in"), std::string::npos);
    EXPECT_NE(log.find("Error in loading achievements"), std::string::npos);
    EXPECT_EQ(achievements.getState("grp.second"), 1);
}

TEST_F(Achievements, AllUnlockedNeedsAtLeastOneAchievementAndEveryState) {
    GameCenterAchievementsMgr empty;
    // An empty set would pass a plain loop over its states, so it has to be ruled out separately.
    EXPECT_FALSE(empty.areAllUnlocked());
    EXPECT_FALSE(empty.areAllAchieved());
    achievements.unlock(0);
    EXPECT_FALSE(achievements.areAllUnlocked());
    achievements.unlock(1);
    EXPECT_TRUE(achievements.areAllUnlocked());
}

TEST_F(Achievements, UnregisteringAnIndexNeverRegisteredChangesNothing) {
    EXPECT_FALSE(achievements.unregisterAchievement(7));
    EXPECT_EQ(achievements.getRegisteredCount(), 2u);
    EXPECT_EQ(achievements.getCompletionCount(), 2u);
    EXPECT_TRUE(achievements.unregisterAchievement(0));
    EXPECT_EQ(achievements.getRegisteredCount(), 1u);
    // A state of -1 means that there is no entry, where 0 is an entry not yet completed.
    EXPECT_EQ(achievements.getState("grp.first"), -1);
}

TEST_F(Achievements, RegisteringAnIndexTwiceKeepsTheFirstIdentifier) {
    EXPECT_FALSE(achievements.registerAchievement(0, "grp.other"));
    ASSERT_NE(achievements.findIdentifier(0), nullptr);
    EXPECT_EQ(*achievements.findIdentifier(0), "grp.first");
    EXPECT_EQ(achievements.getCompletionCount(), 2u);
}

TEST_F(Achievements, IdentifiersWithOneHashShareOneEntry) {
    ASSERT_TRUE(achievements.registerAchievement(5, kTwinA));
    ASSERT_TRUE(achievements.registerAchievement(6, kTwinB));
    // Entries are keyed by hash: two from SetUp plus one shared by the twins make three, though
    // four indices are registered. Unlocking one therefore completes both, and removing index 6
    // takes the entry from index 5 as well.
    EXPECT_EQ(achievements.getCompletionCount(), 3u);
    achievements.unlock(5);
    EXPECT_EQ(achievements.getState(kTwinB), 1);
    achievements.unlock(6);
    EXPECT_EQ(waiting(), 1u);
    EXPECT_TRUE(achievements.unregisterAchievement(6));
    EXPECT_EQ(achievements.getState(kTwinA), -1);
    EXPECT_EQ(achievements.getCompletionCount(), 2u);
}

TEST_F(Achievements, AnAnswerAfterItsEntryWasUnregisteredIsHarmless) {
    achievements.unlock(0);
    EXPECT_TRUE(achievements.unregisterAchievement(0));
    // The answer finds its entry gone and must cope with that; the report itself was accepted, so
    // the file still gets its line.
    players->update(16);
    EXPECT_EQ(readFile(achievementsFile()), "grp.first=100\n");
}

TEST_F(Achievements, AnIdentifierWithoutAnEntryIsIgnoredWithOneLogLine) {
    testing::internal::CaptureStdout();
    achievements.report("grp.unknown");
    achievements.unlock(42);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(waiting(), 0u);
    EXPECT_NE(log.find("grp.unknown is not a registered achievement"), std::string::npos);
    // First and last line break at the same place mean at most one line: report() logs the unknown
    // identifier, and unlock() of an unregistered index says nothing.
    EXPECT_EQ(log.find('\n'), log.rfind('\n'));
}

struct DamagedCase {
    const char* name;
    const char* text; // "grp.second" complete, then a damaged line
};

class DamagedAchievementsFile : public Achievements, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedAchievementsFile, KeepsTheReadableLinesAndIsSetAsideBeforeTheNextReport) {
    writeAchievements(GetParam().text);
    testing::internal::CaptureStdout();
    players->loadAchievements(achievements.getCompletionTable());
    players->update(16);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(achievements.getState("grp.second"), 1);
    EXPECT_EQ(achievements.getState("grp.first"), 0);
    EXPECT_NE(log.find("is damaged; the achievements of its readable lines are kept"), std::string::npos) << log;
    EXPECT_EQ(log.find('\n'), log.rfind('\n')) << log;
    achievements.unlock(0);
    testing::internal::CaptureStdout();
    players->update(16);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(achievements.getState("grp.first"), 1);
    // The new file holds the completion kept from the readable lines plus the new one; nothing of
    // the damaged line is carried over.
    EXPECT_EQ(readFile(achievementsFile()), "grp.first=100\ngrp.second=100\n");
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(achievementsFile().parent_path()))
        if (entry.path() != achievementsFile()) aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u); // the damaged file, and no temporary
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // what follows the prefix is left open.
    EXPECT_EQ(aside[0].filename().string().rfind(achievementsFile().filename().string() + ".corrupt-", 0), 0u);
    EXPECT_EQ(readFile(aside[0]), GetParam().text);
}

// The cut case is damaged although grp.first=10 reads as a number: without its line break it may
// be the start of 100. A repeated key counts as damage too, with grp.second still complete. The
// names become part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Achievements, DamagedAchievementsFile,
                         testing::Values(DamagedCase{"CutMidLine", "grp.second=100\ngrp.first=10"},
                                         DamagedCase{"RandomBytes", "grp.second=100\n\x8f\x01\xfe=\x7f\n"},
                                         DamagedCase{"NoEquals", "grp.first\ngrp.second=100\n"},
                                         DamagedCase{"NotANumber", "grp.second=100\ngrp.first=full\n"},
                                         DamagedCase{"OverAHundred", "grp.first=250\ngrp.second=100\n"},
                                         DamagedCase{"Repeated", "grp.second=40\ngrp.second=100\n"}),
                         [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

} // namespace
