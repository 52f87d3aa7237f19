#pragma once
// The player's progress ("saveData.xml" or its slot variant): first-time flags, the statistics the
// achievements count, the weekly win counters and which game settings have been played. The player
// may play on several devices, so every save first reads both stored copies and merges them in:
// counters keep the larger value, flags stay set once set, and the weekly counters follow the
// later week. The stored form (keys and their order) is written down in reflect alone.

#include "game/playerdata/SaveCopies.h"

#include "engine/reflection/Reflective.h"
#include "engine/time/Date.h"

#include <array>
#include <cstdint>

class BattleGameSetup;

class SaveProgressionData : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    static constexpr int32_t kCurrentVersion = 9;
    static constexpr int32_t kGameDurationFlags = 12;
    static constexpr int32_t kGhostFlags = 2;
    static constexpr int32_t kDifficultyFlags = 3;
    static constexpr int32_t kSkinFlags = 5;

    // The stored fields, in the order and under the keys of the file.
    void reflect(Kesto::ReflectiveFunctor& f);

    // Merges a stored copy into this record (counters: the larger; flags: OR; weekly counters: the
    // later week's). The run-time fields stay as they are.
    void mergeWith(const SaveProgressionData& other);
    // With stamp: the time stamp becomes the device's local date and the unsaved play time moves
    // into the total. Then both stored copies under name are read and merged in, and this record is
    // written to both copies (players-data copy first). The quick-play streak reset flag is cleared.
    void save(bool stamp, const char* name);
    // Reads both stored copies and merges each one read in; true when either was read.
    bool reloadAndMerge(const char* name);

    bool isOutdated() const { return m_version < kCurrentVersion; }
    void setCurrentVersion() { m_version = kCurrentVersion; }
    bool hasSeenLogosOnce() const { return m_hasSeenLogosOnce; }
    // Every game duration below presetCount (the battle configuration's durations, at most 12),
    // every difficulty and both ghost switches were played, in multi-player or solo games.
    bool haveAllMultiSettingsBeenUsed(int32_t presetCount) const;
    bool haveAllSoloSettingsBeenUsed(int32_t presetCount) const;
    // Records the settings of a finished game (see SaveGame::markBattleSetupUsed); values outside
    // the flag arrays are not recorded.
    void recordSettingsUsed(const BattleGameSetup& setup, bool multi);

    // Every stored field back to its default (version kCurrentVersion) and the loaded flag clear;
    // the unsaved play time and the streak reset flags keep their values.
    void resetStoredFields();

    // The copies (see SaveCopies); the reads leave the record as it was unless they succeed.
    static bool readLocal(SaveProgressionData& record, const char* name, SaveCopies::Status* status = nullptr);
    static bool readPlayersDataCopy(SaveProgressionData& record, const char* name, SaveCopies::Status* status = nullptr);
    static bool writeLocal(SaveProgressionData& record, const char* name);
    static bool writePlayersDataCopy(SaveProgressionData& record, const char* name);

    // --- Stored ---
    int32_t m_version = kCurrentVersion;
    Kesto::Date m_timeStamp;
    uint64_t m_timePlayedInMilliSeconds = 0;
    bool m_hasSeenLogosOnce = false;
    bool m_hasSeenWeeklyGiftMenuOnce = false;
    bool m_hasAcceptedTerms = false;
    bool m_hasTriedOutTutorial = false;
    bool m_hasCompletedTutorial = false;
    bool m_hasRedRules = false;
    bool m_hasTriedQuickplay = false;
    bool m_hasTriedOnline = false;
    bool m_hasTriedLeague = false;
    bool m_hadOneMeaningfulGame = false;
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
    std::array<bool, kGameDurationFlags> multiGameDurationSettingHasBeenUsed{};
    std::array<bool, kGhostFlags> multiGhostSettingHasBeenUsed{};
    std::array<bool, kDifficultyFlags> multiDifficultySettingHasBeenUsed{};
    std::array<bool, kGameDurationFlags> soloGameDurationSettingHasBeenUsed{};
    std::array<bool, kDifficultyFlags> soloDifficultySettingHasBeenUsed{};
    std::array<bool, kGhostFlags> soloGhostSettingHasBeenUsed{};
    std::array<bool, kSkinFlags> skinHasBeenUsed{};
    bool m_hasDeactivatedAtLeastOnePowerForARound = false;

    // --- Run time, never stored ---
    // Play time of running games not yet added to the total.
    uint64_t m_unsavedTimePlayedInMilliSeconds = 0;
    // A stored copy has been read.
    bool m_isLoaded = false;
    // Set when the achievements reset a streak: the merge keeps this record's streak meanwhile.
    bool m_quickplayStreakReset = false;
    bool m_arenaStreakReset = false;
};
