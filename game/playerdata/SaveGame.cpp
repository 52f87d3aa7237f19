#include "game/playerdata/SaveGame.h"

#include "game/playerdata/BattleGameSetup.h"

#include <algorithm>

namespace {

bool allSet(const bool* flags, int32_t count) { return std::all_of(flags, flags + count, [](bool f) { return f; }); }

bool allSettingsUsed(const bool* durations, int32_t durationPresets, const bool* difficulties, const bool* ghosts) {
    const int32_t presets = std::clamp(durationPresets, 0, SaveProgressionData::kDurationFlags);
    return allSet(durations, presets) && allSet(difficulties, 3) && allSet(ghosts, 2);
}

// Sets the flag of a value inside the array; values outside it are not recorded.
template <size_t N>
void mark(bool (&flags)[N], int32_t value) {
    if (value >= 0 && static_cast<size_t>(value) < N) flags[value] = true;
}

} // namespace

bool SaveProgressionData::haveAllSoloSettingsBeenUsed(int32_t durationPresets) const {
    return allSettingsUsed(soloGameDurationSettingHasBeenUsed, durationPresets, soloDifficultySettingHasBeenUsed,
                           soloGhostSettingHasBeenUsed);
}

bool SaveProgressionData::haveAllMultiSettingsBeenUsed(int32_t durationPresets) const {
    return allSettingsUsed(multiGameDurationSettingHasBeenUsed, durationPresets, multiDifficultySettingHasBeenUsed,
                           multiGhostSettingHasBeenUsed);
}

void SaveGame::markBattleSetupUsed(const BattleGameSetup& setup, bool multi) {
    SaveProgressionData& p = getProgression();
    const NetworkableBattleGameSetupInfo& rules = setup.rules;
    mark(multi ? p.multiGameDurationSettingHasBeenUsed : p.soloGameDurationSettingHasBeenUsed, rules.gameDurationTimer);
    mark(multi ? p.multiGhostSettingHasBeenUsed : p.soloGhostSettingHasBeenUsed, rules.enableGhost ? 1 : 0);
    mark(multi ? p.multiDifficultySettingHasBeenUsed : p.soloDifficultySettingHasBeenUsed, rules.difficulty);
    mark(p.skinHasBeenUsed, rules.skinType);
    p.m_hasDeactivatedAtLeastOnePowerForARound = setup.getPowerUps().size() < BattleGameSetup::kPowerCount ||
                                                 setup.getPowerDowns().size() < BattleGameSetup::kPowerCount;
    saveProgression(true);
}

SaveGame& SaveGame::get() {
    static SaveGame saveGame;
    return saveGame;
}

void SaveGame::saveAll(bool stamp) {
    ++m_saves;
    m_lastStamp = stamp;
}

bool SaveGame::selectSlot(int32_t slot, bool load) {
    if (slot < 1 || slot > kSlotCount) return false;
    m_slot = slot;
    if (load) m_progressionLoaded = true;
    return true;
}

void SaveGame::saveProgression(bool stamp) {
    ++m_progressionSaves;
    m_lastStamp = stamp;
}

void SaveGame::resetProfiles() {
    for (SaveProgressionData& slot : m_slots) slot = SaveProgressionData();
    m_extra = SaveExtra();
    m_slot = 0;
    m_progressionLoaded = false;
    m_lastStamp = false;
}
