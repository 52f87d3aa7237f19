// The settings of the games played, as the progression records them for the achievements.
#include "game/playerdata/BattleGameSetup.h"
#include "game/playerdata/SaveGame.h"

#include <gtest/gtest.h>

namespace {

// The save is one shared object, so profiles are reset both before and after each test: before, so
// that flags from other tests don't count, and after, so that none are left behind.
class SettingsUsed : public testing::Test {
protected:
    void SetUp() override { SaveGame::get().resetProfiles(); }
    void TearDown() override { SaveGame::get().resetProfiles(); }
    static SaveProgressionData& progression() { return SaveGame::get().getProgression(); }
};

TEST_F(SettingsUsed, AGameMarksItsDurationGhostsDifficultyAndSkinSoloOrMulti) {
    BattleGameSetup setup;
    setup.rules.gameDurationTimer = 2;
    setup.rules.enableGhost = false;
    setup.rules.difficulty = 0;
    setup.rules.skinType = 4;
    // The save count is compared with its value just before the call, so the test doesn't depend
    // on where the counter stands after a reset.
    const int saves = SaveGame::get().getProgressionSaveCount();
    SaveGame::get().markBattleSetupUsed(setup, false);
    EXPECT_TRUE(progression().soloGameDurationSettingHasBeenUsed[2]);
    EXPECT_TRUE(progression().soloGhostSettingHasBeenUsed[0]);
    EXPECT_TRUE(progression().soloDifficultySettingHasBeenUsed[0]);
    EXPECT_TRUE(progression().skinHasBeenUsed[4]);
    EXPECT_FALSE(progression().multiGameDurationSettingHasBeenUsed[2]);
    EXPECT_EQ(SaveGame::get().getProgressionSaveCount(), saves + 1);
    EXPECT_TRUE(SaveGame::get().wasLastSaveStamped());
}

TEST_F(SettingsUsed, AnIndexOutsideTheArraysIsNotRecorded) {
    BattleGameSetup setup;
    // One setting is too high and the other is negative, so both ends of the range check are
    // exercised. Both loops then expect every flag still unset.
    setup.rules.gameDurationTimer = SaveProgressionData::kDurationFlags;
    setup.rules.difficulty = -1;
    SaveGame::get().markBattleSetupUsed(setup, true);
    for (bool used : progression().multiGameDurationSettingHasBeenUsed) EXPECT_FALSE(used);
    for (bool used : progression().multiDifficultySettingHasBeenUsed) EXPECT_FALSE(used);
}

TEST_F(SettingsUsed, AllPowersOnClearsTheDeactivatedPowerFlag) {
    BattleGameSetup setup;
    setup.togglePowerDown(1);
    SaveGame::get().markBattleSetupUsed(setup, false);
    EXPECT_TRUE(progression().m_hasDeactivatedAtLeastOnePowerForARound);
    // The second toggle of the same power switches it back on. The next recorded game therefore
    // has all powers on and clears the flag that the previous one set.
    setup.togglePowerDown(1);
    SaveGame::get().markBattleSetupUsed(setup, false);
    EXPECT_FALSE(progression().m_hasDeactivatedAtLeastOnePowerForARound);
}

TEST_F(SettingsUsed, EveryPresetDifficultyAndGhostSwitchMakesAllUsed) {
    BattleGameSetup setup;
    for (int32_t difficulty = 0; difficulty < 3; ++difficulty)
        for (bool ghosts : {false, true}) {
            // The remainder gives durations 0, 1, 0 for difficulties 0, 1, 2, so six games cover
            // every difficulty and both ghost settings but only two durations. Flags add up across
            // games; no single game has to combine all the settings.
            setup.rules.gameDurationTimer = difficulty % 2;
            setup.rules.difficulty = difficulty;
            setup.rules.enableGhost = ghosts;
            SaveGame::get().markBattleSetupUsed(setup, false);
        }
    EXPECT_TRUE(progression().haveAllSoloSettingsBeenUsed(2));
    EXPECT_FALSE(progression().haveAllSoloSettingsBeenUsed(3)); // the third preset was never played
    setup.rules.gameDurationTimer = 2;
    SaveGame::get().markBattleSetupUsed(setup, false);
    EXPECT_TRUE(progression().haveAllSoloSettingsBeenUsed(3));
    // Every game above was recorded as solo, so the multi flags must still be incomplete.
    EXPECT_FALSE(progression().haveAllMultiSettingsBeenUsed(3));
}

} // namespace
