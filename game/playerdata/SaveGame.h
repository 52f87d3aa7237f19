#pragma once
// The player's saved state and the one place that decides where it is stored and when it is read,
// merged and written: the progression, the settings, the extra data, the quick-play and online
// battle setups, and the leagues' and skins' storage. Every record but the settings exists twice,
// as a local file of the persistent container "Save" and as a players-data (cloud) copy under the
// same name; the copies are merged field by field where the record has merge rules. The three save
// slots differ by their file names only; "saveExtra.xml" is shared by all of them.
//
// Main thread only.

#include "game/playerdata/BattleGameSetup.h"
#include "game/playerdata/LeagueMgr.h"
#include "game/playerdata/SaveCopies.h"
#include "game/playerdata/SaveExtra.h"
#include "game/playerdata/SaveProgressionData.h"
#include "game/playerdata/SaveSettings.h"
#include "game/playerdata/SkinMgr.h"

#include "engine/services/PlayersDataMgr.h"

#include <cstdint>
#include <functional>
#include <string>

class SaveGame : public Kesto::PlayersConnectionListener {
public:
    static constexpr int32_t kSlotCount = 3;
    static constexpr int32_t kCurrentVersion = 9;

    // The names of one slot's files.
    struct FileNames {
        std::string progression;
        std::string settings;
        std::string onlineSetup;
        std::string quickPlaySetup;
    };
    // Slot 1: the plain names; slots 2 and 3: the digit before ".xml".
    static FileNames namesOfSlot(int32_t slot);

    SaveGame();
    ~SaveGame() override;

    static SaveGame& get(); // process-wide by nature: the one save of the device's player

    // Tells the players-data manager (when there is one) to report the local player here.
    void registerPlayersDataListener();

    // Reads the current slot's progression: the local file, with the players-data copy merged into
    // it; without a local file, the players-data copy alone. The loaded flag is set when either
    // was read. True when either was read.
    bool loadProgression();
    // The records in memory back to a fresh slot's values; nothing is written.
    void resetAll();
    // Switches to slot 1 to 3 and loads it; with applySettings the slot's sound switches become the
    // audio volumes. A language the slot chose is applied either way. Another slot is refused
    // (false, logged) and nothing changes.
    bool selectSlot(int32_t slot, bool applySettings);

    void saveProgressionData(bool stamp);
    // The settings to their local file only; with stamp, the progression follows, stamped.
    void saveSettings(bool stamp);
    // Progression, settings, leagues and skins.
    void saveAll(bool stamp);
    // The leagues merged with their stored copies and written; false when a copy was not written.
    bool saveLeagues() { return m_leagueMgr.saveMerged(); }
    void saveSkins() { m_skinMgr.saveMerged(); }
    void saveQuickPlayBattleSetup();
    void saveOnlineBattleSetup();
    // The extra record to both copies of "saveExtra.xml" (players-data copy first).
    void saveExtra(SaveExtra& extra);
    void saveExtra() { saveExtra(m_extra); }
    // Erases the current slot: its settings, progression (stored with version -1), leagues, skins
    // and the extra data go back to their defaults and are written. The notifications switch stays.
    // False (logged) when the settings or the local progression could not be written; when not even
    // the settings could, nothing was changed, in memory or on disk.
    bool eraseSlot();
    // Records the settings of a finished game in the progression and saves it, stamped.
    void markBattleSetupUsed(const BattleGameSetup& setup, bool multi);
    bool hasLastSlotBeforeCrash() const { return m_extra.m_lastSaveSlotUsedBeforeACrash > 0; }

    // The local player signed in, out or changed: its id's hash and connected flag go to onPlayerChanged.
    void onPlayerConnected(Kesto::Player* player) override;
    // A new player's progression is loaded (or merged, when one is loaded), a reconnecting one's
    // merged again; see the file's notes.
    void onPlayerChanged(uint32_t playerHash, bool connected);

    SaveProgressionData& getProgression() { return m_progression; }
    SaveSettings& getSettings() { return m_settings; }
    SaveExtra& getExtra() { return m_extra; }
    BattleGameSetup& getQuickPlayBattleSetup() { return m_quickPlayBattleSetup; }
    BattleGameSetup& getOnlineBattleSetup() { return m_onlineBattleSetup; }
    LeagueMgr& getLeagueMgr() { return m_leagueMgr; }
    SkinMgr& getSkinMgr() { return m_skinMgr; }
    const FileNames& getFileNames() const { return m_names; }
    // The slot selected last; 0 before any.
    int32_t getCurrentSlot() const { return m_slot; }
    bool isProgressionLoaded() const { return m_progression.m_isLoaded; }
    uint32_t getPlayerHash() const { return m_playerHash; }
    bool wasPlayerDataRead() const { return m_playerDataRead; }

    // Called between locking and unlocking the texts when a slot's language is applied: the menus
    // take the new language.
    void setTextRefresher(std::function<void()> refresher) { m_textRefresher = std::move(refresher); }

    // Back to a device that never saved: every record at its defaults, slot 1's names, no slot
    // selected and no player.
    void resetProfiles();

private:
    // How reading the progression's two copies went.
    struct ProgressionRead {
        bool read = false;
        // A copy exists that could not be read, or could not be reached: what it holds is unknown.
        bool uncertain = false;
    };
    ProgressionRead loadProgressionCopies();
    // Both copies read into one default scratch record, each one read merged into the live record.
    ProgressionRead mergeStoredProgression();
    void loadSlot();
    // Setups: read (players-data copy first) once the tutorial was tried, else written new, but only
    // when the progression's copies were read or known to be absent.
    void readBattleSetups();
    void writeNewBattleSetups(const ProgressionRead& progression);
    void applySettings(bool applySoundSwitches);

    BattleGameSetup m_onlineBattleSetup;
    BattleGameSetup m_quickPlayBattleSetup;
    SaveProgressionData m_progression;
    SaveSettings m_settings;
    LeagueMgr m_leagueMgr;
    SkinMgr m_skinMgr;
    SaveExtra m_extra;
    uint32_t m_playerHash = 0;
    bool m_playerDataRead = false;

    FileNames m_names;
    int32_t m_slot = 0;
    Kesto::PlayersDataMgr* m_listenedTo = nullptr;
    std::function<void()> m_textRefresher;
};
