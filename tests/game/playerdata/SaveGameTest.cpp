/*
 * Exercises the save game against in-memory local and cloud stores. A test places records as text
 * in either store, drives the save through slot selection, loading, saving, erasing or a player
 * change, and then reads the stores and the live records back. Progression, leagues and the extra
 * record are merged from both copies, settings stay local, and the battle setups are read from the
 * cloud first. Tables of cases cover the slot names, the merges, a new slot's setups and the
 * language.
 */
#include "game/playerdata/SaveGame.h"

#include "support/MemorySaveStores.h"
#include "support/SaveRecordText.h"
#include "support/RecordingAudio.h"

#include "engine/text/TextMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using KestoTest::recordOf;
using KestoTest::textOf;

using KestoTest::MemorySaveStores;

// The opponents eaten serve as a marker: merging keeps the larger number, so the result tells
// which copy won.
SaveProgressionData progressionWith(int32_t opponentsEaten) {
    SaveProgressionData p;
    p.m_numberOpponentsEaten = opponentsEaten;
    return p;
}

// The refused names are static state of SaveCopies and outlive a SaveGame. They are cleared on
// both sides of a test so that a name refused in one does not affect the next.
class SaveGameFiles : public testing::Test {
protected:
    void SetUp() override { SaveCopies::clearRefusedNames(); }
    void TearDown() override { SaveCopies::clearRefusedNames(); }

    void putLocal(const std::string& name, SaveProgressionData p) { stores.local.files[name] = textOf(p); }
    void putCloud(const std::string& name, SaveProgressionData p) { stores.cloud.values[name] = textOf(p); }
    SaveProgressionData localProgression(const std::string& name) { return recordOf<SaveProgressionData>(stores.local.files[name]); }
    SaveProgressionData cloudProgression(const std::string& name) { return recordOf<SaveProgressionData>(stores.cloud.values[name]); }

    // Declared before save, so the stores exist when the save game is built and are still there
    // while it is destroyed.
    MemorySaveStores stores;
    SaveGame save;
};

// A slot and the file names expected for it. The first slot's names carry no digit; the others
// carry 2 or 3 before the extension.
struct SlotCase {
    const char* name;
    int32_t slot;
    SaveGame::FileNames names;
    const char* leagues;
};

class SaveSlotNames : public SaveGameFiles, public testing::WithParamInterface<SlotCase> {};

TEST_P(SaveSlotNames, DifferByTheDigitOnlyAndShareTheExtraFile) {
    // Goes to slot 3 first, so the names checked below must come from the second call. Otherwise
    // slot 1 could pass on names that were merely there from the start.
    ASSERT_TRUE(save.selectSlot(3, false));
    ASSERT_TRUE(save.selectSlot(GetParam().slot, false));
    const SaveGame::FileNames& names = save.getFileNames();
    EXPECT_EQ(names.progression, GetParam().names.progression);
    EXPECT_EQ(names.settings, GetParam().names.settings);
    EXPECT_EQ(names.quickPlaySetup, GetParam().names.quickPlaySetup);
    EXPECT_EQ(names.onlineSetup, GetParam().names.onlineSetup);
    EXPECT_EQ(save.getLeagueMgr().getFileName(), GetParam().leagues);
    // The extra record goes to the same file name whichever slot is selected.
    save.saveExtra();
    EXPECT_TRUE(stores.local.has("saveExtra.xml"));
}

INSTANTIATE_TEST_SUITE_P(
    Slots, SaveSlotNames,
    testing::Values(
        SlotCase{"One", 1, {"saveData.xml", "saveSettings.xml", "OnlineBattleSetup.xml", "QuickPlayBattleSetup.xml"}, "LeagueMgr.xml"},
        SlotCase{"Two", 2, {"saveData2.xml", "saveSettings2.xml", "OnlineBattleSetup2.xml", "QuickPlayBattleSetup2.xml"}, "LeagueMgr2.xml"},
        SlotCase{"Three", 3, {"saveData3.xml", "saveSettings3.xml", "OnlineBattleSetup3.xml", "QuickPlayBattleSetup3.xml"}, "LeagueMgr3.xml"}),
    [](const testing::TestParamInfo<SlotCase>& info) { return std::string(info.param.name); });

// The refusal comes before any change: slot 2, its file names and the unsaved value 4 are still in
// place after each attempt. The values tried are the neighbours of the valid range, 0 and 4, and a
// negative one.
TEST_F(SaveGameFiles, ASlotOutsideOneToThreeIsRefusedWithNothingReset) {
    ASSERT_TRUE(save.selectSlot(2, false));
    save.getProgression().m_numberOpponentsEaten = 4;
    for (int32_t slot : {0, 4, -1}) {
        EXPECT_FALSE(save.selectSlot(slot, true)) << slot;
        EXPECT_EQ(save.getCurrentSlot(), 2);
        EXPECT_EQ(save.getFileNames().progression, "saveData2.xml");
        EXPECT_EQ(save.getProgression().m_numberOpponentsEaten, 4);
    }
}

struct LoadCase {
    const char* name;
    int32_t local;  // opponents eaten in the local file; -1: no file
    int32_t cloud;  // in the cloud copy; -1: none
    int32_t result; // in the live record after the load
    bool loaded;
};

class ProgressionLoad : public SaveGameFiles, public testing::WithParamInterface<LoadCase> {};

// Only the local record has the terms accepted. The flag must therefore survive a merge with a
// cloud copy that lacks it, and stay false when the cloud copy is alone.
TEST_P(ProgressionLoad, ReadsTheLocalFileAndMergesTheCloudCopyIn) {
    const LoadCase& c = GetParam();
    if (c.local >= 0) {
        SaveProgressionData local = progressionWith(c.local);
        local.m_hasAcceptedTerms = true;
        putLocal("saveData.xml", local);
    }
    if (c.cloud >= 0) putCloud("saveData.xml", progressionWith(c.cloud));
    EXPECT_EQ(save.loadProgression(), c.loaded);
    EXPECT_EQ(save.getProgression().m_numberOpponentsEaten, c.result);
    EXPECT_EQ(save.isProgressionLoaded(), c.loaded);
    EXPECT_EQ(save.getProgression().m_hasAcceptedTerms, c.local >= 0);
}

// Two merged cases with the numbers swapped show that the larger value wins and not the copy read
// last: 5 with 12 and 12 with 5 both give 12. With neither copy the load returns false and the
// record stays at 0.
INSTANTIATE_TEST_SUITE_P(Copies, ProgressionLoad,
                         testing::Values(LoadCase{"OnlyLocal", 5, -1, 5, true}, LoadCase{"OnlyCloud", -1, 12, 12, true},
                                         LoadCase{"BothMerged", 5, 12, 12, true}, LoadCase{"BothLocalLarger", 12, 5, 12, true},
                                         LoadCase{"Neither", -1, -1, 0, false}),
                         [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// A save merges the stored copies in first, which would bring the streak of 6 back over a live 0.
// The reset flag makes the 0 win for one save, reaches both copies, and is then cleared.
TEST_F(SaveGameFiles, AResetStreakIsSavedAsZeroOnceThenMergedAgain) {
    SaveProgressionData stored = progressionWith(0);
    stored.m_numberWinStreakQuickplay = 6;
    putLocal("saveData.xml", stored);
    putCloud("saveData.xml", stored);
    save.getProgression().m_quickplayStreakReset = true;
    save.saveProgressionData(false);
    EXPECT_EQ(save.getProgression().m_numberWinStreakQuickplay, 0);
    EXPECT_EQ(localProgression("saveData.xml").m_numberWinStreakQuickplay, 0);
    EXPECT_EQ(cloudProgression("saveData.xml").m_numberWinStreakQuickplay, 0);
    EXPECT_FALSE(save.getProgression().m_quickplayStreakReset);
    // Puts the old streak back in the cloud only. With the flag now off, the ordinary merge
    // applies again and the larger 6 returns.
    putCloud("saveData.xml", stored);
    save.saveProgressionData(false);
    EXPECT_EQ(save.getProgression().m_numberWinStreakQuickplay, 6);
}

// The unsaved play time joins the total only on a stamped save. The first save leaves 100 in the
// file; marking a setup as used stamps the next one, which writes 100 + 1500 = 1600 and empties
// the unsaved part.
TEST_F(SaveGameFiles, AStampedSaveDatesTheRecordAndAddsThePlayTime) {
    save.getProgression().m_unsavedTimePlayedInMilliSeconds = 1500;
    save.getProgression().m_timePlayedInMilliSeconds = 100;
    save.saveProgressionData(false);
    EXPECT_EQ(localProgression("saveData.xml").m_timePlayedInMilliSeconds, 100u);
    save.markBattleSetupUsed(BattleGameSetup(), true);
    EXPECT_EQ(localProgression("saveData.xml").m_timePlayedInMilliSeconds, 1600u);
    EXPECT_EQ(save.getProgression().m_unsavedTimePlayedInMilliSeconds, 0u);
    // A default BattleGameSetup marks entry 3 of the durations, and the mark is written by the
    // same save.
    EXPECT_TRUE(localProgression("saveData.xml").multiGameDurationSettingHasBeenUsed[3]);
}

// Erasing overwrites the copies instead of deleting them: version -1 marks the progression as
// erased on both sides. The settings return to their defaults apart from the notifications switch,
// which is why the music switch is set as well, to show the difference.
TEST_F(SaveGameFiles, EraseWritesVersionMinusOneToBothCopiesAndKeepsTheNotificationsSwitch) {
    ASSERT_TRUE(save.selectSlot(2, false));
    save.getSettings().m_isNotificationsDisabled = true;
    save.getSettings().m_isMusicDisabled = true;
    save.getProgression().m_numberOpponentsEaten = 9;
    save.getLeagueMgr().addVictory();
    save.saveAll(false);
    // Confirms that the victory really reached the file, so that the 0 found after the erase is a
    // reset and not a value that was never stored.
    EXPECT_EQ(recordOf<LeagueMgr>(stores.local.files["LeagueMgr2.xml"]).getCurrentLeague().m_totalVictories, 1u);
    save.eraseSlot();
    EXPECT_EQ(localProgression("saveData2.xml").m_version, -1);
    EXPECT_EQ(cloudProgression("saveData2.xml").m_version, -1);
    EXPECT_EQ(localProgression("saveData2.xml").m_numberOpponentsEaten, 0);
    const SaveSettings settings = recordOf<SaveSettings>(stores.local.files["saveSettings2.xml"]);
    EXPECT_TRUE(settings.m_isNotificationsDisabled);
    EXPECT_FALSE(settings.m_isMusicDisabled);
    EXPECT_FALSE(save.isProgressionLoaded());
    // The leagues are back to a fresh slot's, in both copies.
    EXPECT_EQ(recordOf<LeagueMgr>(stores.local.files["LeagueMgr2.xml"]).getCurrentLeague().m_totalVictories, 0u);
    EXPECT_EQ(recordOf<LeagueMgr>(stores.cloud.values["LeagueMgr2.xml"]).getCurrentLeague().m_totalVictories, 0u);
    // Selecting the slot again reads the erased record back, and its version -1 makes it count as
    // outdated.
    ASSERT_TRUE(save.selectSlot(2, false));
    EXPECT_TRUE(save.getProgression().isOutdated());
}

// With the cloud offline the erase reaches the local file alone. The cloud copy keeps its 9, the
// next save merges it in, and the progress is back, which is what the logged line announces.
TEST_F(SaveGameFiles, AnEraseTheCloudCannotTakeIsLoggedAsComingBack) {
    save.getProgression().m_numberOpponentsEaten = 9;
    save.saveProgressionData(false);
    stores.cloud.offline = true;
    testing::internal::CaptureStdout();
    save.eraseSlot();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("saveData.xml: the cloud copy could not be erased; its progress may come back"), std::string::npos) << out;
    stores.cloud.offline = false;
    save.saveProgressionData(false);
    EXPECT_EQ(save.getProgression().m_numberOpponentsEaten, 9);
}

// Without a stamp only the settings file is written. With one, the progression is saved too and
// reaches the cloud. The settings themselves do not go to the cloud, not even through saveAll.
TEST_F(SaveGameFiles, SettingsStayLocalAndTakeTheProgressionAlongOnlyWithAStamp) {
    save.saveSettings(false);
    EXPECT_TRUE(stores.local.has("saveSettings.xml"));
    EXPECT_FALSE(stores.local.has("saveData.xml"));
    save.saveSettings(true);
    EXPECT_TRUE(stores.local.has("saveData.xml"));
    EXPECT_TRUE(stores.cloud.values.count("saveData.xml"));
    save.saveAll(true);
    EXPECT_FALSE(stores.cloud.values.count("saveSettings.xml"));
}

// The local record keeps its default crash slot and the cloud has 2. The merge takes the 2, and
// hasLastSlotBeforeCrash then reports it.
TEST_F(SaveGameFiles, ACloudCrashSlotRaisesTheLocalOne) {
    SaveExtra local;
    SaveExtra cloud;
    cloud.m_lastSaveSlotUsedBeforeACrash = 2;
    stores.local.files["saveExtra.xml"] = textOf(local);
    stores.cloud.values["saveExtra.xml"] = textOf(cloud);
    EXPECT_TRUE(save.getExtra().loadAndMerge());
    EXPECT_EQ(save.getExtra().m_lastSaveSlotUsedBeforeACrash, 2);
    EXPECT_TRUE(save.hasLastSlotBeforeCrash());
}

// prepare fills or breaks the stores before the slot is selected; written tells whether the battle
// setups must then be on disk.
struct SetupsCase {
    const char* name;
    std::function<void(MemorySaveStores&)> prepare;
    bool written;
};

class NewSlotSetups : public SaveGameFiles, public testing::WithParamInterface<SetupsCase> {};

// Default setups may be written only when the progression is known to be new. If a copy exists but
// cannot be read, or the cloud cannot be asked, the player may have setups already, and writing
// defaults would replace them.
TEST_P(NewSlotSetups, AreWrittenOnlyWhenTheProgressionIsReallyNew) {
    GetParam().prepare(stores);
    // A value that must not survive: the file written for a new slot holds version 9, so the setup
    // is reset before it is stored.
    save.getQuickPlayBattleSetup().rules.version = 3;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(save.selectSlot(1, false));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(stores.local.has("QuickPlayBattleSetup.xml"), GetParam().written);
    EXPECT_EQ(stores.local.has("OnlineBattleSetup.xml"), GetParam().written);
    EXPECT_EQ(stores.cloud.values.count("QuickPlayBattleSetup.xml") > 0, GetParam().written);
    if (GetParam().written) {
        EXPECT_EQ(recordOf<BattleGameSetup>(stores.local.files["QuickPlayBattleSetup.xml"]).rules.version, 9);
    }
}

// The first two cases are truly new slots: no copy at all, or a readable record whose tutorial was
// never tried. The other three are failed reads and must leave both setup files unwritten.
INSTANTIATE_TEST_SUITE_P(
    Reads, NewSlotSetups,
    testing::Values(SetupsCase{"NoCopyAtAll", [](MemorySaveStores&) {}, true},
                    SetupsCase{"ReadWithoutTheTutorial",
                               [](MemorySaveStores& s) {
                                   SaveProgressionData fresh;
                                   s.cloud.values["saveData.xml"] = textOf(fresh);
                               },
                               true},
                    SetupsCase{"ALocalFileThatCannotBeParsed",
                               [](MemorySaveStores& s) { s.local.files["saveData.xml"] = "<data m_hasTriedOutTutorial="; }, false},
                    SetupsCase{"ALocalFileThatCannotBeRead", [](MemorySaveStores& s) { s.local.unreadable.insert("saveData.xml"); }, false},
                    SetupsCase{"TheCloudOffline", [](MemorySaveStores& s) { s.cloud.offline = true; }, false}),
    [](const testing::TestParamInfo<SetupsCase>& info) { return std::string(info.param.name); });

// Once the tutorial was tried, the setups are loaded instead of written. The online setup exists
// in both stores and takes the cloud's difficulty 2; the quick play one has no cloud copy and
// falls back to the local 0.
TEST_F(SaveGameFiles, ATriedTutorialReadsTheSetupsCloudFirst) {
    SaveProgressionData tried;
    tried.m_hasTriedOutTutorial = true;
    putLocal("saveData.xml", tried);
    BattleGameSetup cloud, local;
    cloud.rules.difficulty = 2;
    local.rules.difficulty = 0;
    stores.cloud.values["OnlineBattleSetup.xml"] = textOf(cloud);
    stores.local.files["OnlineBattleSetup.xml"] = textOf(local);
    stores.local.files["QuickPlayBattleSetup.xml"] = textOf(local);
    ASSERT_TRUE(save.selectSlot(1, false));
    EXPECT_EQ(save.getOnlineBattleSetup().rules.difficulty, 2);
    EXPECT_EQ(save.getQuickPlayBattleSetup().rules.difficulty, 0);
    // Reading from the cloud does not write the local file.
    EXPECT_EQ(stores.local.saves.count("OnlineBattleSetup.xml"), 0u);
}

// Follows one player through connecting, leaving and coming back. The return merges the stored
// progression and leagues in again, but the battle setups changed in the meantime are neither
// reloaded nor written.
TEST_F(SaveGameFiles, AReconnectingPlayerIsMergedAgainWithTheSetupsUntouched) {
    save.onPlayerChanged(77, true); // a new player, nothing stored: setups written
    EXPECT_EQ(stores.cloud.writes["QuickPlayBattleSetup.xml"], 1);
    EXPECT_EQ(stores.cloud.writes["OnlineBattleSetup.xml"], 1);
    // Disconnecting clears the mark that the player's data was read, which lets the same player be
    // read again on return.
    save.onPlayerChanged(77, false);
    EXPECT_FALSE(save.wasPlayerDataRead());
    putCloud("saveData.xml", progressionWith(12));
    LeagueMgr leagues;
    leagues.addVictory();
    stores.cloud.values["LeagueMgr.xml"] = textOf(leagues);
    // A change made while disconnected. It must still be there after the reconnection, and the
    // write count must stay at 1.
    save.getQuickPlayBattleSetup().rules.difficulty = 0;
    save.onPlayerChanged(77, true);
    EXPECT_EQ(save.getProgression().m_numberOpponentsEaten, 12);
    EXPECT_TRUE(save.wasPlayerDataRead());
    EXPECT_EQ(save.getQuickPlayBattleSetup().rules.difficulty, 0);
    EXPECT_EQ(stores.cloud.writes["QuickPlayBattleSetup.xml"], 1);
    EXPECT_EQ(save.getLeagueMgr().getCurrentLeague().m_totalVictories, 1u); // the stored leagues merged in
}

// The hash is taken from the id of the connected player and goes back to 0 when the player has
// left and the id is empty.
TEST_F(SaveGameFiles, ThePlayerRecordGivesItsIdsHash) {
    Kesto::Player player;
    player.playerId = "G:42";
    player.connected = true;
    save.onPlayerConnected(&player);
    EXPECT_EQ(save.getPlayerHash(), Kesto::djb2Hash("G:42"));
    player.playerId.clear();
    player.connected = false;
    save.onPlayerConnected(&player);
    EXPECT_EQ(save.getPlayerHash(), 0u);
}

// The second argument of selectSlot decides whether the sound switches reach the audio manager.
// The first selection loads the muted settings and leaves the music volume at 1; the second
// applies them and sets it to 0.
TEST_F(SaveGameFiles, SelectingASlotAppliesItsSoundSwitchesWhenAsked) {
    KestoTest::RecordingAudioMgr audio;
    SaveSettings muted;
    muted.m_isMusicDisabled = true;
    stores.local.files["saveSettings2.xml"] = textOf(muted);
    ASSERT_TRUE(save.selectSlot(2, false));
    EXPECT_FLOAT_EQ(audio.getCategoryVolume(1), 1.0f);
    ASSERT_TRUE(save.selectSlot(2, true));
    EXPECT_FLOAT_EQ(audio.getCategoryVolume(1), 0.0f);
    EXPECT_FLOAT_EQ(audio.getCategoryVolume(2), 1.0f);
    // Slot 1 has no settings file, so it gets the defaults. They turn the music on again, which
    // shows that nothing carries over from slot 2, and they have the snow effect disabled.
    ASSERT_TRUE(save.selectSlot(1, true));
    EXPECT_FLOAT_EQ(audio.getCategoryVolume(1), 1.0f);
    EXPECT_TRUE(save.getSettings().m_isSnowEffectDisabled);
}

// A text manager that records the language changes and whether they came under the lock.
class LockedTexts : public Kesto::TextMgr {
public:
    void init() override {}
    uint32_t* copyWideString(const char*) override { return nullptr; }
    uint32_t* getWideString(const char*) override { return nullptr; }
    void lockTexts() override { locked = true; }
    void unlockTexts() override { locked = false; }
    // Notes the lock state at the moment of the change, since looking afterwards would find the
    // lock already released. The base call keeps the language lookups working.
    void setLanguage(int32_t id) override {
        Kesto::TextMgr::setLanguage(id);
        changedUnderLock = locked;
    }
    bool locked = false;
    bool changedUnderLock = false;
};

// The language stored in the settings, the one expected in use after the selection, and how often
// the menus' texts must be refreshed.
struct LanguageCase {
    const char* name;
    int32_t stored;
    int32_t current; // the language at position 0 afterwards
    int refreshes;
};

class SlotLanguage : public SaveGameFiles, public testing::WithParamInterface<LanguageCase> {};

TEST_P(SlotLanguage, IsAppliedUnderTheTextLockWithTheMenusRefreshed) {
    LockedTexts texts;
    texts.setLanguageAt(0, Kesto::TextMgr::kEnglish);
    int refreshes = 0;
    // The refresher runs while the texts are still locked, so it must not wait for the unlock
    // itself.
    save.setTextRefresher([&] {
        EXPECT_TRUE(texts.locked);
        ++refreshes;
    });
    SaveSettings settings;
    settings.m_language = GetParam().stored;
    stores.local.files["saveSettings.xml"] = textOf(settings);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(save.selectSlot(1, false));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(texts.getLanguageAt(0), GetParam().current);
    EXPECT_EQ(refreshes, GetParam().refreshes);
    EXPECT_FALSE(texts.locked);
    // The lock is checked only when a refresh was expected and seen; in the other cases the
    // recorded value could come from elsewhere or stay at its default.
    if (refreshes) {
        EXPECT_TRUE(texts.changedUnderLock);
    }
}

// -1 means that no language was chosen and 15 is not one the game offers. Both leave English in
// place without a refresh.
INSTANTIATE_TEST_SUITE_P(Languages, SlotLanguage,
                         testing::Values(LanguageCase{"Chosen", Kesto::TextMgr::kGerman, Kesto::TextMgr::kGerman, 1},
                                         LanguageCase{"TheDevices", -1, Kesto::TextMgr::kEnglish, 0},
                                         LanguageCase{"NotOneOfTheGames", 15, Kesto::TextMgr::kEnglish, 0}),
                         [](const testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

// A failing local store does not stop the save: the error is logged and the cloud still receives
// its copy.
TEST_F(SaveGameFiles, AWriteFailureIsLoggedAndTheSaveReturns) {
    stores.local.failAllSaves = true;
    testing::internal::CaptureStdout();
    save.saveAll(true);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("saveData.xml: the persistent store failed to write it"), std::string::npos) << out;
    EXPECT_TRUE(stores.cloud.values.count("saveData.xml"));
}

// The text alone is as large as the buffer, so the tags around it push the record over the limit.
// The call must return false, name the file in the log and leave the output empty, because a cut
// record could not be parsed later.
TEST(SaveCopiesSize, ARecordBeyondTheMemoryFileIsAnErrorNotACutFile) {
    std::string text;
    std::string big(SaveCopies::kBufferSize, 'x');
    testing::internal::CaptureStdout();
    EXPECT_FALSE(SaveCopies::serialise(
        "huge.xml", [&](Kesto::WriteXml& w) {
            w.beginObject(nullptr, nullptr, SaveCopies::kRootKey, nullptr);
            Kesto::reflectField(w, big, "text");
            w.endObject(SaveCopies::kRootKey);
        },
        text));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("huge.xml"), std::string::npos);
    EXPECT_TRUE(text.empty());
}

} // namespace
