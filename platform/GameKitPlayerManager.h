#pragma once
// The player services of this platform, behind the players-data manager: the local account file,
// a cloud store of one folder per account id with one file per key, one leaderboard file per
// account, one achievements file per account, the achievement percentages reported this run, the
// store's change flags and the reachability setting. Requests are answered on the next update of
// the manager, never inside the call, and always on the main thread.

#include "platform/GameCenterAchievementsMgr.h"
#include "platform/LocalPlayerAccount.h"
#include "platform/PlayerServicesSettings.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Kesto {

class GameCenterPlayersDataMgr;

class GameKitPlayerManager {
public:
    static constexpr const char* kCloudFolder = "cloud";
    static constexpr const char* kLeaderboardFolder = "leaderboards";
    static constexpr const char* kAchievementFolder = "achievements";
    static constexpr const char* kWeeklyLeaderboard = "grp.WeeklyBattleArena";
    static constexpr const char* kAllTimeLeaderboard = "grp.AllTimeBattleArena";
    static constexpr int64_t kPending = -2;
    static constexpr int64_t kFailed = -1;

    // Change reasons of the cloud store.
    enum ChangeReason : int32_t { kServerChange = 0,
                                  kInitialSyncChange = 1,
                                  kQuotaViolationChange = 2,
                                  kAccountChange = 3 };

    explicit GameKitPlayerManager(GameCenterPlayersDataMgr& owner);

    // The documents folder holding the account, settings, store and leaderboards (the file
    // manager's documents folder when none is set). Set it before the first request.
    void setDocumentsFolder(const std::string& folder) { m_folder = folder; }
    const std::string& getDocumentsFolder();

    // Reads the settings once.
    void initObservers();
    const PlayerServicesSettings& getSettings();

    // Signs the local account in on the next update.
    void authenticateLocalPlayer();
    // Answers the requests made since the last update.
    void update();

    bool isOnline();
    // The system screens of newer versions (the access point) do not exist here.
    bool gameKit14IsAvailable() const { return false; }

    // The account read or made for this folder; null while none could be (a corrupt or unwritable
    // account file). Loads it on first use.
    const LocalPlayerAccount* getAccount();

    // The cloud store (see the players-data manager's readCloudData and writeCloudData). A value
    // stored under the key that cannot be read (not a regular file, over the data-file size cap,
    // not readable) is logged and answered like a store that cannot be reached: false with the
    // outputs untouched, never as a missing value. Writing under its key first renames it
    // "<key>.corrupt-<date>" in the store; when that fails, the write is refused.
    bool readData(const char* key, uint8_t** data, uint32_t* length);
    bool writeData(const char* key, const uint8_t* data, uint32_t length);
    // A key names a file: empty keys, keys with '/', '\', "..", a control character, or a leading
    // '.' are refused.
    static bool isValidCloudKey(const char* key);

    // A change reported by the store: sets that reason's flag; an account change also tells the
    // data listeners. Other reasons are ignored. Main thread.
    void handleChangesFromCloud(int32_t reason);
    bool takeFlag(ChangeReason reason);

    void leaderboardScoreSubmit(int64_t score, const char* leaderboardId);
    void leaderboardScoreRequestFetch(const char* leaderboardId);
    bool leaderboardScoreRequestIsFetched(const char* leaderboardId) const;
    int64_t leaderboardScoreRequestResultGetAndDestroy(const char* leaderboardId);
    void leaderboardScoreRequestsFetchCleanAll();
    // The stored score of the signed-in player (0 when signed out; -1 for an unknown leaderboard).
    int64_t readLocalScore(const char* leaderboardId);
    static bool isKnownLeaderboard(const std::string& leaderboardId);

    void reportAchievement(const char* identifier, float percent);
    const std::map<std::string, float>& getReportedAchievements() const { return m_achievements; }

    // Records the identifier at the percentage in the signed-in player's achievements file on the
    // next update. Then, on success at 100 percent or more the state is 1; on failure (nobody
    // signed in, an identifier that cannot be a line of the file, a file that cannot be written,
    // or a failure asked for by failNextAchievementReports) it is 0 again.
    void updateAchievement(const char* identifier, float percent, std::shared_ptr<std::atomic<uint32_t>> state);
    // On the next update: every entry of the table whose hash names an achievement completed in the
    // signed-in player's file gets 1, every other entry 0. Nothing changes while nobody is signed in.
    void loadAchievements(const AchievementCompletionTable& table);
    // The next count reports fail (a rejected report).
    void failNextAchievementReports(int32_t count) { m_achievementFailures = count; }
    // Reports and reloads not answered yet.
    size_t getPendingAchievementRequests() const { return m_achievementRequests.size(); }
    // The signed-in player's achievements file: identifier -> percent; empty when nobody is signed
    // in. Of a damaged file the readable lines are read, with one log line, and damaged is set;
    // the next report renames the file "<name>.corrupt-<date>" before it writes a new one (and
    // fails when it cannot). A file that cannot be read at all counts as damaged and reads empty.
    std::map<std::string, float> readAchievements(bool* damaged = nullptr);
    // Lines of "identifier=percent" (identifiers of printable characters without '='), each ended by
    // a line break: the readable lines go to achievements (an identifier named twice keeps its
    // higher percentage); true when every line was readable.
    static bool parseAchievements(const std::string& text, std::map<std::string, float>& achievements);
    static bool isValidAchievementIdentifier(const char* identifier);

private:
    enum class AccountState { NotLoaded,
                              Ready,
                              Unavailable };

    // Whether the local player has been authenticated with this account.
    bool isSignedIn();
    bool synchroniseStore(std::string& folder);
    std::string leaderboardPath();
    // Reads the account's scores. Of a damaged file the readable lines are read (a leaderboard
    // named twice keeps the better score), with one log line, and damaged is set; a submit then
    // renames the file "<name>.corrupt-<date>" before it writes a new one (and is refused when it
    // cannot). A file that cannot be read at all counts as damaged and reads empty.
    std::map<std::string, int64_t> readScores(bool* damaged = nullptr);

    GameCenterPlayersDataMgr& m_owner;
    std::string m_folder;
    PlayerServicesSettings m_settings;
    bool m_settingsRead = false;
    LocalPlayerAccount m_account;
    AccountState m_accountState = AccountState::NotLoaded;
    bool m_authenticationPending = false;
    std::map<std::string, int64_t> m_requests;
    std::set<std::string> m_unanswered;
    std::atomic<bool> m_flags[4] = {};
    std::map<std::string, float> m_achievements;

    struct AchievementRequest {
        bool load = false;
        std::string identifier;
        float percent = 0.0f;
        std::shared_ptr<std::atomic<uint32_t>> state;
        AchievementCompletionTable table;
    };
    void answerAchievementRequests();
    bool recordAchievement(const std::string& identifier, float percent);
    std::string achievementPath();

    std::vector<AchievementRequest> m_achievementRequests;
    int32_t m_achievementFailures = 0;
};

} // namespace Kesto
