#pragma once
// The player's saved state: three save slots, the progression of the selected one and the record
// of the slot in use when the game last ended. Kept in memory until the save files come: saving
// counts the saves (and remembers whether the last one was stamped).

#include <cstdint>

class BattleGameSetup;

// What the player has seen and tried, and the version of the game that last wrote it.
struct SaveProgressionData {
    static constexpr int32_t kCurrentVersion = 9;

    // A progression written by an older version shows what is new first.
    bool isOutdated() const { return m_version < kCurrentVersion; }

    int32_t m_version = kCurrentVersion;
    bool m_hasSeenLogosOnce = false;
    bool m_hasSeenWeeklyGiftMenuOnce = false;
    bool m_hasAcceptedTerms = false;
    bool m_hasTriedOutTutorial = false;
    bool m_hasRedRules = false;
    bool m_hasTriedQuickplay = false;
    bool m_hasTriedOnline = false;
    bool m_hasTriedLeague = false;

    // Statistics and streaks of the achievements.
    int32_t m_numberWinUsingGlitch = 0;
    int32_t m_numberWinWithoutWormhole = 0;
    int32_t m_numberKillingBumps = 0;
    int32_t m_numberWinWithoutColliding = 0;
    int32_t m_numberRedGhostEaten = 0;
    int32_t m_numberOpponentsEaten = 0;
    int32_t m_numberPowerPelletEaten = 0;
    int32_t m_numberWinStreakQuickplay = 0;
    int32_t m_currentWeeklyStreak = 0;
    int32_t m_numberWinsThisWeek = 0;
    int32_t m_lastWeeklyWinWeekID = -1;
    int32_t m_lastWeeklyWinYear = -1;
    int32_t m_lastWeeklyWinSerieWeekID = -1;
    int32_t m_lastWeeklyWinSerieYear = -1;
    int32_t m_numberGulpdotsEaten = 0;
    int32_t m_currentArenaWinStreak = 0;
    int32_t m_weeklyChallengesClaimed = 0;

    // The settings games were played with (markBattleSetupUsed), per game-duration preset, ghost
    // switch (0 off, 1 on), difficulty and skin type.
    static constexpr int32_t kDurationFlags = 12;
    bool multiGameDurationSettingHasBeenUsed[kDurationFlags] = {};
    bool multiGhostSettingHasBeenUsed[2] = {};
    bool multiDifficultySettingHasBeenUsed[3] = {};
    bool soloGameDurationSettingHasBeenUsed[kDurationFlags] = {};
    bool soloDifficultySettingHasBeenUsed[3] = {};
    bool soloGhostSettingHasBeenUsed[2] = {};
    bool skinHasBeenUsed[5] = {};
    bool m_hasDeactivatedAtLeastOnePowerForARound = false;

    // Not saved: set when the achievements reset the quick-play or the arena streak to 0, so that a
    // merge keeps this record's streak.
    bool m_quickplayStreakReset = false;
    bool m_arenaStreakReset = false;

    // Every game-duration preset below durationPresets (at most kDurationFlags), every difficulty
    // and both ghost switches were played solo / with several players.
    bool haveAllSoloSettingsBeenUsed(int32_t durationPresets) const;
    bool haveAllMultiSettingsBeenUsed(int32_t durationPresets) const;
};

// Kept apart from the slots ("saveExtra.xml").
struct SaveExtra {
    // The slot in use when the game last ended without leaving the slot (0: none).
    int32_t m_lastSaveSlotUsedBeforeACrash = 0;
};

class SaveGame {
public:
    static constexpr int32_t kSlotCount = 3;

    static SaveGame& get(); // process-wide by nature: the one save of the device's player

    // Saves the progression, the settings, the leagues and the skins.
    void saveAll(bool stamp);
    // Makes the slot (1 to 3; others are refused) the current one; with load, its progression is
    // read (a slot never written reads as a fresh profile).
    bool selectSlot(int32_t slot, bool load);
    int32_t getCurrentSlot() const { return m_slot; }
    bool isProgressionLoaded() const { return m_progressionLoaded; }
    SaveProgressionData& getProgression() { return m_slots[m_slot > 0 ? m_slot - 1 : 0]; }
    void saveProgression(bool stamp);
    void saveProgressionData(bool stamp) { saveProgression(stamp); }
    // Records the settings of a game played with the setup (multi: with several players), then
    // saves the progression with a stamp.
    void markBattleSetupUsed(const BattleGameSetup& setup, bool multi);
    SaveExtra& getExtra() { return m_extra; }
    void saveExtra() { ++m_extraSaves; }

    int getSaveCount() const { return m_saves; }
    int getProgressionSaveCount() const { return m_progressionSaves; }
    int getExtraSaveCount() const { return m_extraSaves; }
    bool wasLastSaveStamped() const { return m_lastStamp; }
    // Back to a device that never saved (fresh slots, nothing selected, counts kept).
    void resetProfiles();

private:
    SaveProgressionData m_slots[kSlotCount];
    SaveExtra m_extra;
    int32_t m_slot = 0;
    bool m_progressionLoaded = false;
    bool m_lastStamp = false;
    int m_saves = 0;
    int m_progressionSaves = 0;
    int m_extraSaves = 0;
};
