/*
 * Keeps the records of the selected save slot in memory and carries them to and from their stored
 * copies. The names in m_names decide which slot's files are used, so they change before a load.
 * Loading lets stored progression replace what is in memory, while merging combines the two.
 * ProgressionRead carries along whether a copy was left in doubt, which keeps stored battle setups
 * from being written over.
 */
#include "game/playerdata/SaveGame.h"

#include "engine/audio/AudioMgr.h"
#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/services/LeaderBoardRecords.h"
#include "engine/text/TextMgr.h"

using Kesto::printText;

namespace {

constexpr int32_t kMusicCategory = 1;
constexpr int32_t kEffectsCategory = 2;

// The record kinds of the save files, registered with the default class set at start-up.
[[maybe_unused]] const bool s_classesRegistered = [] {
    Kesto::ClassesSet& set = Kesto::ClassesSet::staticDefault();
    set.registerClass(&SaveProgressionData::classDesc());
    set.registerClass(&SaveSettings::classDesc());
    set.registerClass(&NetworkableBattleGameSetupInfo::classDesc());
    set.registerClass(&BattleGameSetup::classDesc());
    set.registerClass(&SaveExtra::classDesc());
    return true;
}();

// Only slots 2 and 3 carry their number: slot 2 gives saveData2.xml, while slot 1, like a value
// outside the range, gives saveData.xml.
std::string slotName(const char* stem, int32_t slot) {
    return slot == 2 || slot == 3 ? std::string(stem) + std::to_string(slot) + ".xml" : std::string(stem) + ".xml";
}

// A setup's copies: the players-data copy first, the local file when that one is not read.
void readSetup(BattleGameSetup& setup, const std::string& name) {
    // The two copies are not merged: a readable players-data copy wins outright. An unusable one
    // is rejected before its fields are visited, so the local file is then read into an untouched
    // setup.
    if (SaveCopies::wasRead(SaveCopies::readPlayersData(name.c_str(), SaveCopies::rootReader(setup)))) return;
    SaveCopies::readLocal(name.c_str(), SaveCopies::rootReader(setup));
}

void writeSetup(BattleGameSetup& setup, const std::string& name) {
    // Set before the text is built, so that both copies carry it. A text too large for the buffer
    // leaves both copies as they were.
    setup.rules.version = NetworkableBattleGameSetupInfo::kVersion;
    std::string text;
    if (!SaveCopies::serialise(name.c_str(), SaveCopies::rootWriter(setup), text)) return;
    SaveCopies::writePlayersData(name.c_str(), text);
    SaveCopies::writeLocal(name.c_str(), text);
}

} // namespace

SaveGame::FileNames SaveGame::namesOfSlot(int32_t slot) {
    return FileNames{slotName("saveData", slot), slotName("saveSettings", slot), slotName("OnlineBattleSetup", slot),
                     slotName("QuickPlayBattleSetup", slot)};
}

SaveGame::SaveGame() : m_names(namesOfSlot(1)) {}

SaveGame::~SaveGame() {
    // The singleton is destroyed at program exit, when the manager may already be gone or
    // replaced; the stored pointer is used only while it equals the current manager.
    if (m_listenedTo && m_listenedTo == Kesto::PlayersDataMgr::getSingleton()) m_listenedTo->removeConnectionListener(this);
}

SaveGame& SaveGame::get() {
    static SaveGame saveGame;
    return saveGame;
}

void SaveGame::registerPlayersDataListener() {
    Kesto::PlayersDataMgr* players = Kesto::PlayersDataMgr::getSingleton();
    if (!players) return;
    players->addConnectionListener(this);
    m_listenedTo = players;
}

// The local file is read straight into m_progression, so values in memory give way to it. The
// players-data copy is then merged in from a scratch record, or read directly when the local file
// was not read.
SaveGame::ProgressionRead SaveGame::loadProgressionCopies() {
    const char* name = m_names.progression.c_str();
    ProgressionRead result;
    SaveCopies::Status local = SaveCopies::Status::Absent;
    SaveCopies::Status cloud = SaveCopies::Status::Absent;
    if (SaveProgressionData::readLocal(m_progression, name, &local)) {
        SaveProgressionData scratch;
        if (SaveProgressionData::readPlayersDataCopy(scratch, name, &cloud)) m_progression.mergeWith(scratch);
        result.read = true;
    } else {
        result.read = SaveProgressionData::readPlayersDataCopy(m_progression, name, &cloud);
    }
    // One doubtful copy is enough: a local file that was read and a damaged cloud copy give both
    // read and uncertain as true.
    result.uncertain = SaveCopies::isUncertain(local) || SaveCopies::isUncertain(cloud);
    if (result.read) m_progression.m_isLoaded = true;
    return result;
}

// Unlike in loadProgressionCopies(), both copies pass through scratch, so what m_progression
// already holds takes part in the merge instead of being replaced.
SaveGame::ProgressionRead SaveGame::mergeStoredProgression() {
    const char* name = m_names.progression.c_str();
    ProgressionRead result;
    SaveCopies::Status local = SaveCopies::Status::Absent;
    SaveCopies::Status cloud = SaveCopies::Status::Absent;
    SaveProgressionData scratch;
    if (SaveProgressionData::readLocal(scratch, name, &local)) {
        m_progression.mergeWith(scratch);
        result.read = true;
    }
    if (SaveProgressionData::readPlayersDataCopy(scratch, name, &cloud)) {
        m_progression.mergeWith(scratch);
        result.read = true;
    }
    result.uncertain = SaveCopies::isUncertain(local) || SaveCopies::isUncertain(cloud);
    if (result.read) m_progression.m_isLoaded = true;
    return result;
}

bool SaveGame::loadProgression() { return loadProgressionCopies().read; }

void SaveGame::resetAll() {
    m_settings.resetOptions();
    m_progression.resetStoredFields();
    m_leagueMgr.reset();
    m_skinMgr.reset();
    m_extra = SaveExtra();
}

void SaveGame::readBattleSetups() {
    readSetup(m_onlineBattleSetup, m_names.onlineSetup);
    readSetup(m_quickPlayBattleSetup, m_names.quickPlaySetup);
}

void SaveGame::writeNewBattleSetups(const ProgressionRead& progression) {
    if (progression.uncertain) {
        // The unread copy may say the tutorial was tried: the player's setups may be stored.
        printText("[save] %s could not be read for sure; the battle setups are not written over\n",
                  m_names.progression.c_str());
        return;
    }
    writeSetup(m_quickPlayBattleSetup, m_names.quickPlaySetup);
    writeSetup(m_onlineBattleSetup, m_names.onlineSetup);
}

void SaveGame::loadSlot() {
    SaveSettings::readLocal(m_settings, m_names.settings.c_str());
    // The progression has to be loaded before the setups are handled, as its tutorial flag decides
    // whether the stored setups are read or the ones in memory are written.
    const ProgressionRead progression = loadProgressionCopies();
    m_leagueMgr.load();
    m_skinMgr.load();
    m_extra.loadAndMerge(SaveExtra::kFileName);
    if (m_progression.m_hasTriedOutTutorial) {
        readBattleSetups();
    } else {
        writeNewBattleSetups(progression);
    }
}

bool SaveGame::selectSlot(int32_t slot, bool applySoundSwitches) {
    if (slot < 1 || slot > kSlotCount) {
        printText("[save] save slot %d does not exist; slot %d stays selected\n", slot, m_slot);
        return false;
    }
    // The slot was checked before anything changes, so a refused number leaves the records alone.
    // Resetting comes before loading because a record whose copies are not read would otherwise
    // carry the former slot's values into the new one. The names and the managers' slot numbers
    // must be set before loadSlot() reads through them.
    resetAll();
    m_names = namesOfSlot(slot);
    m_slot = slot;
    m_leagueMgr.setSaveSlot(slot);
    m_skinMgr.setSaveSlot(slot);
    loadSlot();
    applySettings(applySoundSwitches);
    return true;
}

void SaveGame::applySettings(bool applySoundSwitches) {
    if (applySoundSwitches) {
        if (Kesto::AudioMgr* audio = Kesto::AudioMgr::getSingleton()) {
            audio->setCategoryVolume(kMusicCategory, m_settings.m_isMusicDisabled ? 0.0f : 1.0f);
            audio->setCategoryVolume(kEffectsCategory, m_settings.m_isSFXDisabled ? 0.0f : 1.0f);
        }
    }
    const int32_t language = m_settings.m_language;
    // A negative value asks for no change; values from 0 to kLanguageCount - 1 are set as the
    // language.
    if (language < 0) return;
    if (language >= Kesto::TextMgr::kLanguageCount) {
        printText("[save] %s: language %d is not one of the game's; the current language stays\n",
                  m_names.settings.c_str(), language);
        return;
    }
    Kesto::TextMgr* texts = Kesto::TextMgr::getSingleton();
    if (!texts) return;
    texts->lockTexts();
    texts->setLanguage(language);
    if (m_textRefresher) m_textRefresher();
    texts->unlockTexts();
}

void SaveGame::saveProgressionData(bool stamp) { m_progression.save(stamp, m_names.progression.c_str()); }

void SaveGame::saveSettings(bool stamp) {
    m_settings.m_version = SaveSettings::kCurrentVersion;
    SaveSettings::writeLocal(m_settings, m_names.settings.c_str());
    if (stamp) saveProgressionData(true);
}

void SaveGame::saveAll(bool stamp) {
    saveProgressionData(stamp);
    saveSettings(stamp);
    m_leagueMgr.saveMerged();
    m_skinMgr.saveMerged();
}

void SaveGame::saveQuickPlayBattleSetup() { writeSetup(m_quickPlayBattleSetup, m_names.quickPlaySetup); }

void SaveGame::saveOnlineBattleSetup() { writeSetup(m_onlineBattleSetup, m_names.onlineSetup); }

void SaveGame::saveExtra(SaveExtra& extra) {
    SaveExtra::writePlayersDataCopy(extra, SaveExtra::kFileName);
    SaveExtra::writeLocal(extra, SaveExtra::kFileName);
}

bool SaveGame::eraseSlot() {
    // The settings go first: when even they cannot be written (a folder that takes no files),
    // nothing of the slot is touched, on disk or in memory.
    SaveSettings erased = m_settings;
    erased.m_version = SaveSettings::kCurrentVersion;
    erased.resetOptions();
    if (!SaveSettings::writeLocal(erased, m_names.settings.c_str())) {
        printText("[save] %s: the slot could not be erased; it stays as it was\n", m_names.settings.c_str());
        return false;
    }
    m_settings = erased;

    const char* name = m_names.progression.c_str();
    m_progression.resetStoredFields();
    m_progression.m_version = -1;
    const bool cloudErased = SaveProgressionData::writePlayersDataCopy(m_progression, name);
    const bool localErased = SaveProgressionData::writeLocal(m_progression, name);
    m_progression.m_quickplayStreakReset = false;
    // Merges only raise values: a copy left as it was brings its progress back at the next merge.
    if (!cloudErased || !localErased) {
        printText("[save] %s: the %s copy could not be erased; its progress may come back at the next merge\n", name,
                  !cloudErased ? "cloud" : "local");
    }

    m_leagueMgr.resetAndSave();
    m_skinMgr.resetAndSave();
    m_extra = SaveExtra();
    saveExtra(m_extra);
    // The answer rests on the local progression file alone. With only the cloud write failed it is
    // still true, and even when it is false the league, skin and shared records have been through
    // their reset.
    return localErased;
}

void SaveGame::markBattleSetupUsed(const BattleGameSetup& setup, bool multi) {
    m_progression.recordSettingsUsed(setup, multi);
    saveProgressionData(true);
}

void SaveGame::onPlayerConnected(Kesto::Player* player) {
    // A null player counts as an empty id, hashed like any other, and as not connected.
    const std::string id = player ? player->playerId : std::string();
    const uint32_t hash = Kesto::djb2Hash(id.c_str());
    Kesto::registerHashedName(hash, id.c_str());
    onPlayerChanged(hash, player && player->connected);
}

void SaveGame::onPlayerChanged(uint32_t playerHash, bool connected) {
    if (playerHash == m_playerHash) {
        // m_playerDataRead records whether stored progression was read, not just the connection.
        // If the same player connects and no copy is read, it stays false and the next connected
        // notice merges again.
        if (connected == m_playerDataRead) return;
        if (!connected) {
            m_playerDataRead = false;
            return;
        }
        m_playerDataRead = mergeStoredProgression().read;
        m_leagueMgr.mergeStoredCopies();
        m_skinMgr.mergeStoredCopies();
        return;
    }
    m_playerHash = playerHash;
    ProgressionRead progression;
    // Progression already loaded is merged with the stored copies and so kept; with nothing loaded
    // yet, the copies are taken as they are.
    if (m_progression.m_isLoaded) {
        progression = mergeStoredProgression();
        m_leagueMgr.mergeStoredCopies();
        m_skinMgr.mergeStoredCopies();
    } else {
        progression = loadProgressionCopies();
        m_leagueMgr.load();
        m_skinMgr.load();
    }
    m_playerDataRead = progression.read;
    if (m_progression.m_hasTriedOutTutorial) {
        readSetup(m_quickPlayBattleSetup, m_names.quickPlaySetup);
        readSetup(m_onlineBattleSetup, m_names.onlineSetup);
    } else if (connected) {
        // The setups in memory are stored for a player who has not tried the tutorial, but only on
        // a connected notice; a disconnected one writes nothing.
        writeNewBattleSetups(progression);
    }
}

void SaveGame::resetProfiles() {
    m_onlineBattleSetup = BattleGameSetup();
    m_quickPlayBattleSetup = BattleGameSetup();
    m_progression = SaveProgressionData();
    m_settings = SaveSettings();
    m_leagueMgr = LeagueMgr();
    m_skinMgr = SkinMgr();
    m_skinMgr.setSaveSlot(1);
    m_extra = SaveExtra();
    m_playerHash = 0;
    m_playerDataRead = false;
    m_names = namesOfSlot(1);
    // selectSlot() does not accept 0, so no slot counts as selected, though the names already
    // point at the files of slot 1. The listener registration and the text refresher are left in
    // place.
    m_slot = 0;
}
