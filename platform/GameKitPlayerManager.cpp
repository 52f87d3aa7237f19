/*
 * Serves the player's sign-in, cloud values, leaderboard scores and achievements out of files
 * under the documents folder, named by the id in the local account. Cloud reads and writes, score
 * submits and readLocalScore work at once, while sign-in, score fetches and achievement requests
 * are only noted and get their answer in update(), in that order. getAccount() loads or makes the
 * account on first use and everything stored per player depends on it; scores and achievements
 * also need the owner's player to be connected, the cloud store does not. Score and achievement
 * files are rewritten whole from what was read, so a damaged one is renamed aside before a new one
 * takes its name.
 */
#include "platform/GameKitPlayerManager.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "engine/files/FileMgr.h"
#include "engine/reflection/ReflectionFiles.h"
#include "platform/ContentFiles.h"
#include "platform/GameCenterPlayersDataMgr.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace Kesto {

namespace {

// The key as a log can show it: control characters as '?', at most 80 bytes.
std::string printable(const char* key) {
    // A null key gives an empty text. Bytes from 0x80 up pass unchanged, so the cut at 80 bytes
    // can fall inside a multi-byte character.
    std::string shown;
    for (const char* p = key; p && *p && shown.size() < 80; ++p)
        shown.push_back(static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f ? '?' : *p);
    return shown;
}

// A damaged file or an unreadable cloud value is renamed in its folder to "<name>.corrupt-<date>"
// (with "-2", "-3"... when that name is taken), so that what it holds is kept when a new file
// takes its name. The new name, or empty when it could not be renamed.
std::string setAside(const std::string& path) {
    // The date is local time, or "undated" when it cannot be converted. Ten names are tried at
    // most: the plain one, then "-2" to "-10".
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char date[32] = "undated";
    if (localtime_r(&now, &local)) std::strftime(date, sizeof date, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".corrupt-" + date;
    for (int attempt = 1; attempt <= 10; ++attempt) {
        const std::string aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        std::error_code error;
        // The rename would replace an existing file, so a name is used only when nothing is there.
        // symlink_status does not follow links, so a dangling link counts as taken too, and so
        // does a name whose state cannot be found out.
        if (std::filesystem::symlink_status(aside, error).type() != std::filesystem::file_type::not_found) continue;
        if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
        // Only a taken name leads to the next attempt; a rename that fails ends the search, and
        // the caller gets the empty answer.
        break;
    }
    return std::string();
}

// Whether something is stored at path that cannot be read (not a regular file, over the size cap,
// not readable); the cause in why.
bool isUnreadable(const std::string& path, std::string& why) {
    size_t size = 0;
    why.clear();
    // The file is opened just to learn whether it can be, and closed again. A failed open with an
    // empty cause does not count as unreadable, so a write under a new key goes ahead.
    const int fd = ReflectionFiles::openDataFile(path, &size, &why);
    if (fd >= 0) ::close(fd);
    return fd < 0 && !why.empty();
}

bool parseScore(const std::string& text, int64_t& value) {
    // Only plain digits pass, so a sign, a space or an empty text is refused and value stays as it
    // was. Nineteen digits are the length of the largest int64_t.
    if (text.empty() || text.size() > 19) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // A 19-digit number can still exceed the range; strtoll then gives the largest value, so
    // 9999999999999999999 reads as 9223372036854775807.
    value = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

} // namespace

// Only the reference is kept, so the owner must outlive this object. No file is touched here;
// settings and account are read on first use.
GameKitPlayerManager::GameKitPlayerManager(GameCenterPlayersDataMgr& owner) : m_owner(owner) {}

const std::string& GameKitPlayerManager::getDocumentsFolder() {
    // While the folder is empty the file manager is asked again on each call; once a folder is
    // known it stays until setDocumentsFolder replaces it.
    if (m_folder.empty()) m_folder = FileMgr::getDocumentsPath();
    return m_folder;
}

void GameKitPlayerManager::initObservers() { getSettings(); }

const PlayerServicesSettings& GameKitPlayerManager::getSettings() {
    // The flag is set before the attempt, so there is one attempt only: with no documents folder
    // at that moment the default settings stay, even if a folder is set later.
    if (!m_settingsRead) {
        m_settingsRead = true;
        if (!getDocumentsFolder().empty()) m_settings = PlayerServicesSettings::load(getDocumentsFolder());
    }
    return m_settings;
}

// The answer is the stored setting; no network is asked.
bool GameKitPlayerManager::isOnline() { return getSettings().online; }

// One attempt is made and its outcome is kept. The state becomes Unavailable before loading, and
// only a loaded or newly saved account turns it to Ready, so a failure is not tried again by later
// calls. The pointer leads to the member, so it is valid as long as this object.
const LocalPlayerAccount* GameKitPlayerManager::getAccount() {
    if (m_accountState == AccountState::NotLoaded) {
        const std::string& folder = getDocumentsFolder();
        std::string why;
        m_accountState = AccountState::Unavailable;
        // Without a folder the load is skipped and treated as Corrupt, which keeps the Missing
        // case from making an account with nowhere to save it.
        switch (folder.empty() ? LocalPlayerAccount::LoadResult::Corrupt
                               : LocalPlayerAccount::load(folder, m_account, &why)) {
        case LocalPlayerAccount::LoadResult::Loaded:
            m_accountState = AccountState::Ready;
            break;
        case LocalPlayerAccount::LoadResult::Missing:
            // A new account is made only when no file exists. It must be saved before it counts as
            // Ready: an id that was not stored would be lost at the next start, together with the
            // files named after it.
            m_account = LocalPlayerAccount::makeNew();
            if (m_account.save(folder)) {
                m_accountState = AccountState::Ready;
                printText("Made the local player account %s\n", m_account.playerId.c_str());
            } else {
                printText("Cannot write the player account file in %s; the game runs signed out\n", folder.c_str());
            }
            break;
        case LocalPlayerAccount::LoadResult::Corrupt:
            if (folder.empty()) printText("No documents folder for the player account; the game runs signed out\n");
            else
                printText(
                    "The player account file %s/%s is unusable (%s); it is left as it is and the game runs "
                    "signed out\n",
                    folder.c_str(), LocalPlayerAccount::kFileName, why.c_str());
            break;
        }
    }
    return m_accountState == AccountState::Ready ? &m_account : nullptr;
}

// Both conditions are needed: the owner's player must be connected and the account usable, since
// the file paths come from its id. The call may itself load the account.
bool GameKitPlayerManager::isSignedIn() {
    const Player* player = m_owner.getLocalPlayer();
    return player && player->connected && getAccount();
}

// Several calls before the next update end in one sign-in.
void GameKitPlayerManager::authenticateLocalPlayer() { m_authenticationPending = true; }

// The sign-in comes first so that the requests below already see its outcome. A score fetched
// while signed out asks for a sign-in, and the next update can then do both.
void GameKitPlayerManager::update() {
    if (m_authenticationPending) {
        m_authenticationPending = false;
        // The owner is told the outcome either way: an account that is unavailable, or one not
        // marked authenticated, disables the service.
        if (const LocalPlayerAccount* account = getAccount(); account && account->authenticated)
            m_owner.authenticatedPlayer(*account);
        else
            m_owner.disableGameCenter();
    }
    if (!m_unanswered.empty()) {
        // The ids are moved out and the set is emptied explicitly, because a moved-from set has no
        // guaranteed content. Their entries stay in m_requests, where the answers are written.
        const std::set<std::string> answering = std::move(m_unanswered);
        m_unanswered.clear();
        // The sign-in state and the score file are read once for the whole batch, not once per
        // leaderboard.
        const bool signedIn = isSignedIn();
        const std::map<std::string, int64_t> scores = signedIn ? readScores() : std::map<std::string, int64_t>();
        for (const std::string& id : answering) {
            auto request = m_requests.find(id);
            if (request == m_requests.end()) continue; // cleared meanwhile
            if (!signedIn || !isKnownLeaderboard(id)) {
                request->second = kFailed;
                continue;
            }
            auto score = scores.find(id);
            // A known leaderboard without a stored score is answered with 0, not as a failure, so
            // -1 is left for a signed-out player or an unknown id.
            request->second = score == scores.end() ? 0 : score->second;
        }
    }
    if (!m_achievementRequests.empty()) answerAchievementRequests();
}

// The key is appended to the store's folder as a file name, so a separator or ".." could lead out
// of it. For example "save.1" passes, while ".save", "a..b" and "a/b" are refused. Bytes from 0x80
// up are accepted.
bool GameKitPlayerManager::isValidCloudKey(const char* key) {
    if (!key || !*key || key[0] == '.') return false;
    if (std::strstr(key, "..")) return false;
    for (const char* p = key; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
    }
    return true;
}

// Gives the account's store folder, making it when it does not exist. A sign-in is not required,
// only a usable account. When false is returned, folder may already be filled and must not be
// used.
bool GameKitPlayerManager::synchroniseStore(std::string& folder) {
    const LocalPlayerAccount* account = getAccount();
    if (!account) return false;
    folder = getDocumentsFolder() + "/" + kCloudFolder + "/" + account->playerId;
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) ContentFiles::makeDirectories(folder);
    // This check decides the result, including that of the folder creation above, whose own answer
    // is not looked at. Write and search rights are needed because values are created and renamed
    // inside the folder.
    if (!std::filesystem::is_directory(folder, error) || ::access(folder.c_str(), R_OK | W_OK | X_OK) != 0) {
        printText("The cloud store %s cannot be used\n", folder.c_str());
        return false;
    }
    return true;
}

// A missing value also returns false, but with length 0 and data null; a refused key, an
// unreachable store or an unreadable value leaves the outputs alone. A caller that must tell these
// apart has to preset the outputs to something else.
bool GameKitPlayerManager::readData(const char* key, uint8_t** data, uint32_t* length) {
    if (!data || !length) return false;
    if (!isValidCloudKey(key)) {
        printText("Refused the cloud key \"%s\"\n", printable(key).c_str());
        return false;
    }
    std::string folder;
    if (!synchroniseStore(folder)) return false;
    std::string bytes;
    std::string why;
    if (!ReflectionFiles::readWhole(folder + "/" + key, bytes, &why)) {
        if (why.empty()) {
            *length = 0; // nothing stored under the key
            *data = nullptr;
            return false;
        }
        // A value is there but cannot be given: it must not pass for a missing one, which a save
        // would then write over. The outputs stay as they were, as when the store cannot be reached.
        printText("Cannot read the cloud value %s: %s\n", key, why.c_str());
        return false;
    }
    *length = 0;
    *data = nullptr;
    // The buffer comes from malloc, is not kept here and is the caller's to release with free. At
    // least one byte is asked for because malloc(0) may return null; a stored empty value thus
    // gives true, a non-null pointer and length 0.
    auto* copy = static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (!copy) return false;
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    *data = copy;
    *length = static_cast<uint32_t>(bytes.size());
    return true;
}

bool GameKitPlayerManager::writeData(const char* key, const uint8_t* data, uint32_t length) {
    // An empty value is refused, so writing zero bytes neither clears nor replaces what the key
    // holds.
    if (length == 0 || !data) return false;
    if (!isValidCloudKey(key)) {
        printText("Refused the cloud key \"%s\"\n", printable(key).c_str());
        return false;
    }
    std::string folder;
    if (!synchroniseStore(folder)) return false;
    const std::string path = folder + "/" + key;
    // A value that cannot be read is kept aside before the new one takes its key.
    if (std::string why; isUnreadable(path, why)) {
        const std::string aside = setAside(path);
        if (aside.empty()) {
            printText("Cannot write the cloud value %s: the unreadable value there cannot be set aside; it is kept\n", key);
            return false;
        }
        printText("The unreadable cloud value %s is kept as %s\n", key, aside.c_str());
    }
    // If this fails after a value was set aside, nothing is left under the key itself; the old
    // content is then found only under its ".corrupt-" name.
    if (!ContentFiles::writeAtomically(path, reinterpret_cast<const char*>(data), length)) {
        printText("Cannot write the cloud value %s: %s\n", key, std::strerror(errno));
        return false;
    }
    return true;
}

void GameKitPlayerManager::handleChangesFromCloud(int32_t reason) {
    // The reason is the index into the four flags, so only 0 to 3 may go on.
    if (reason < kServerChange || reason > kAccountChange) return;
    // The flag is raised before the listeners are told, so one that takes it during the
    // notification finds it set.
    m_flags[reason].store(true);
    if (reason == kAccountChange) m_owner.notifyPlayerChanged();
}

bool GameKitPlayerManager::takeFlag(ChangeReason reason) {
    if (reason < kServerChange || reason > kAccountChange) return false;
    // Reading and clearing are one step, so a change is taken once. Two reports of the same reason
    // before a take count as one.
    return m_flags[reason].exchange(false);
}

// This list also decides which lines of a score file are readable: a leaderboard added elsewhere
// but not here would have its lines counted as damaged.
bool GameKitPlayerManager::isKnownLeaderboard(const std::string& leaderboardId) {
    return leaderboardId == kWeeklyLeaderboard || leaderboardId == kAllTimeLeaderboard;
}

std::string GameKitPlayerManager::leaderboardPath() {
    const LocalPlayerAccount* account = getAccount();
    if (!account) return std::string();
    return getDocumentsFolder() + "/" + kLeaderboardFolder + "/" + account->playerId + ".txt";
}

// Only the account is needed to find the file, so the callers check isSignedIn() themselves before
// they use the scores.
std::map<std::string, int64_t> GameKitPlayerManager::readScores(bool* damaged) {
    std::map<std::string, int64_t> scores;
    if (damaged) *damaged = false;
    const std::string path = leaderboardPath();
    if (path.empty()) return scores;
    std::string text;
    std::string why;
    if (!ReflectionFiles::readWhole(path, text, &why)) {
        // An empty cause means there is no file yet, which is an ordinary empty result and not
        // damage.
        if (!why.empty()) {
            printText("The leaderboard file %s cannot be read (%s); no score of it is seen\n", path.c_str(), why.c_str());
            if (damaged) *damaged = true;
        }
        return scores;
    }
    int32_t damagedLines = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line break is still read; start then passes the end of the text
        // and the loop stops.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        const size_t equals = line.find('=');
        int64_t value = 0;
        // The missing "=" must be tested first, since the substr calls rely on a real position.
        // "grp.WeeklyBattleArena=1200" gives 1200; the same line with "-5" or "12x" is counted as
        // damaged.
        if (equals == std::string::npos || !isKnownLeaderboard(line.substr(0, equals)) ||
            !parseScore(line.substr(equals + 1), value)) {
            ++damagedLines;
            continue;
        }
        // A leaderboard named twice keeps the better score.
        auto [kept, added] = scores.emplace(line.substr(0, equals), value);
        // emplace leaves an existing entry alone, so the two values are compared here: 300
        // followed by 500 gives 500. The repeated line counts as damage, and the next submit that
        // writes sets the file aside.
        if (!added) {
            ++damagedLines;
            kept->second = std::max(kept->second, value);
        }
    }
    if (damagedLines > 0) {
        printText("The leaderboard file %s has %d damaged line(s); the scores of the others are kept\n", path.c_str(),
                  damagedLines);
        if (damaged) *damaged = true;
    }
    return scores;
}

// Reads the file during the call, without the request queue, so an accepted submit shows here at
// once.
int64_t GameKitPlayerManager::readLocalScore(const char* leaderboardId) {
    if (!leaderboardId || !isKnownLeaderboard(leaderboardId)) return kFailed;
    if (!isSignedIn()) return 0;
    const std::map<std::string, int64_t> scores = readScores();
    auto found = scores.find(leaderboardId);
    return found == scores.end() ? 0 : found->second;
}

void GameKitPlayerManager::leaderboardScoreSubmit(int64_t score, const char* leaderboardId) {
    if (!leaderboardId || !isKnownLeaderboard(leaderboardId)) {
        printText("Error submitting the leaderboard score: unknown leaderboard %s\n",
                  printable(leaderboardId).c_str());
        return;
    }
    if (!isSignedIn()) {
        printText("Error submitting the leaderboard score: %s\n", "no player is signed in");
        return;
    }
    if (score < 0) {
        printText("Error submitting the leaderboard score: %s\n", "negative score");
        return;
    }
    bool damaged = false;
    std::map<std::string, int64_t> scores = readScores(&damaged);
    // A leaderboard without a score starts at 0. With 500 stored, 300 returns below before
    // anything is touched, even a damaged file, while 500 or 700 goes on to the write. The map is
    // written back whole, so the other leaderboard's score is kept.
    int64_t& kept = scores[leaderboardId];
    // A leaderboard keeps the player's best score.
    if (score < kept) return;
    kept = score;
    std::string text;
    for (const auto& [id, value] : scores) text += id + "=" + std::to_string(value) + "\n";
    const std::string path = leaderboardPath();
    // The damaged file is kept aside: what its damaged lines held is not lost to the new file.
    if (damaged) {
        const std::string aside = setAside(path);
        if (aside.empty()) {
            printText("Error submitting the leaderboard score: the damaged file %s cannot be set aside\n", path.c_str());
            return;
        }
        printText("The damaged leaderboard file is kept as %s\n", aside.c_str());
    }
    if (!ContentFiles::makeDirectories(getDocumentsFolder() + "/" + kLeaderboardFolder) ||
        !ContentFiles::writeAtomically(path, text.data(), text.size()))
        printText("Error submitting the leaderboard score: cannot write %s\n", path.c_str());
}

void GameKitPlayerManager::leaderboardScoreRequestFetch(const char* leaderboardId) {
    const std::string id = leaderboardId ? leaderboardId : "";
    // An entry stays until its result is taken or all are cleared, so an already answered request
    // also stops a new one. To fetch again, take the result first.
    if (m_requests.count(id)) {
        printText("A request for %s leaderboard is pending, no need to recreate one\n", id.c_str());
        return;
    }
    // A null id is filed as an empty one, which is no known leaderboard, so it is answered with -1
    // on the next update.
    m_requests[id] = kPending;
    m_unanswered.insert(id);
    if (!isSignedIn()) authenticateLocalPlayer();
}

bool GameKitPlayerManager::leaderboardScoreRequestIsFetched(const char* leaderboardId) const {
    auto found = m_requests.find(leaderboardId ? leaderboardId : "");
    // A failed request counts as fetched, so a caller that waits for this does not wait forever;
    // the failure shows in the value it takes.
    return found != m_requests.end() && found->second != kPending;
}

// Gives -1 both when the request failed and when there is none. Taken before its answer, a request
// gives -2 and is dropped, so check that it is fetched first.
int64_t GameKitPlayerManager::leaderboardScoreRequestResultGetAndDestroy(const char* leaderboardId) {
    auto found = m_requests.find(leaderboardId ? leaderboardId : "");
    if (found == m_requests.end()) return kFailed;
    const int64_t value = found->second;
    // This must come before the next line: found->first lives in the m_requests entry and is gone
    // once that is erased.
    m_unanswered.erase(found->first);
    m_requests.erase(found);
    return value;
}

void GameKitPlayerManager::leaderboardScoreRequestsFetchCleanAll() {
    m_requests.clear();
    m_unanswered.clear();
}

void GameKitPlayerManager::reportAchievement(const char* identifier, float percent) {
    if (!identifier || !*identifier) return;
    // The percentages of this run are kept in memory only. A new identifier starts at 0 and a
    // value only rises, so a late lower report changes nothing, and neither does a NaN.
    float& kept = m_achievements[identifier];
    if (percent > kept) kept = percent;
}

// An identifier becomes the left part of an "identifier=percent" line, so "=" or a line break in
// it would break the file's format. At most 256 bytes are allowed.
bool GameKitPlayerManager::isValidAchievementIdentifier(const char* identifier) {
    if (!identifier || !*identifier || std::strlen(identifier) > 256) return false;
    for (const char* p = identifier; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7f || c == '=') return false;
    }
    return true;
}

bool GameKitPlayerManager::parseAchievements(const std::string& text, std::map<std::string, float>& achievements) {
    achievements.clear();
    bool whole = true;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The lines read before the cut one stay in achievements although the answer is false.
        if (end == std::string::npos) return false; // every line ends: a cut line is damaged
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t equals = line.find('=');
        // Without "=" both parts become empty, so the line fails the test below. A blank line is
        // therefore damage here, unlike in the score file.
        const std::string identifier = line.substr(0, equals == std::string::npos ? 0 : equals);
        const std::string number = equals == std::string::npos ? std::string() : line.substr(equals + 1);
        char* after = nullptr;
        const float percent = number.empty() ? 0.0f : std::strtof(number.c_str(), &after);
        // Digits and dots are the only characters allowed, which keeps out signs, exponents, "inf"
        // and "nan"; the test of what follows the number refuses "1.2.3" and a lone ".". So "a=50"
        // and "a=99.5" are read, while "a=-1" and "a=100.5" are damaged.
        if (equals == std::string::npos || !isValidAchievementIdentifier(identifier.c_str()) || number.empty() ||
            number.size() > 16 || number.find_first_not_of("0123456789.") != std::string::npos || !after || *after ||
            !std::isfinite(percent) || percent > 100.0f) {
            whole = false;
            continue;
        }
        // An identifier named twice keeps the higher percentage.
        auto [kept, added] = achievements.emplace(identifier, percent);
        if (!added) {
            whole = false;
            kept->second = std::max(kept->second, percent);
        }
    }
    return whole;
}

std::string GameKitPlayerManager::achievementPath() {
    const LocalPlayerAccount* account = getAccount();
    if (!account) return std::string();
    return getDocumentsFolder() + "/" + kAchievementFolder + "/" + account->playerId + ".txt";
}

// Signed out, the answer is empty and not damaged, the same as for a player without a file yet;
// only a cause from the read marks damage.
std::map<std::string, float> GameKitPlayerManager::readAchievements(bool* damaged) {
    std::map<std::string, float> achievements;
    if (damaged) *damaged = false;
    if (!isSignedIn()) return achievements;
    const std::string path = achievementPath();
    std::string text;
    std::string why;
    if (path.empty() || !ReflectionFiles::readWhole(path, text, &why)) {
        if (!why.empty()) {
            printText("The achievements file %s cannot be read (%s); it reads as nothing reported\n", path.c_str(),
                      why.c_str());
            if (damaged) *damaged = true;
        }
        return achievements;
    }
    if (!parseAchievements(text, achievements)) {
        printText("The achievements file %s is damaged; the achievements of its readable lines are kept\n",
                  path.c_str());
        if (damaged) *damaged = true;
    }
    return achievements;
}

// Reads the file, raises one entry and writes all of them back, so the other achievements survive.
// The caller limits percent to 0 to 100, because a line above 100 would be refused at the next
// read.
bool GameKitPlayerManager::recordAchievement(const std::string& identifier, float percent) {
    bool damaged = false;
    std::map<std::string, float> achievements = readAchievements(&damaged);
    float& kept = achievements[identifier];
    if (percent > kept) kept = percent;
    std::string text;
    for (const auto& [id, value] : achievements) {
        char number[32];
        // "%g" leaves out trailing zeros and keeps six significant digits: 50 is written as "50"
        // and 33.33333 as "33.3333".
        std::snprintf(number, sizeof number, "%g", static_cast<double>(value));
        text += id + "=" + number + "\n";
    }
    const std::string path = achievementPath();
    if (path.empty()) return false;
    // The damaged file is kept aside: what its damaged lines held is not lost to the new file.
    if (damaged) {
        const std::string aside = setAside(path);
        // Giving up here leaves the damaged file in place under its own name, and the report is
        // answered as failed.
        if (aside.empty()) return false;
        printText("The damaged achievements file is kept as %s\n", aside.c_str());
    }
    return ContentFiles::makeDirectories(getDocumentsFolder() + "/" + kAchievementFolder) &&
           ContentFiles::writeAtomically(path, text.data(), text.size());
}

void GameKitPlayerManager::updateAchievement(const char* identifier, float percent,
                                             std::shared_ptr<std::atomic<uint32_t>> state) {
    // Nothing is checked yet: a null identifier is queued as an empty one and fails on the update.
    // The shared pointer keeps the state alive until then.
    AchievementRequest request;
    request.identifier = identifier ? identifier : "";
    request.percent = percent;
    request.state = std::move(state);
    m_achievementRequests.push_back(std::move(request));
}

// The request holds its own table, so the caller's may go away before the update.
void GameKitPlayerManager::loadAchievements(const AchievementCompletionTable& table) {
    AchievementRequest request;
    request.load = true;
    request.table = table;
    m_achievementRequests.push_back(std::move(request));
}

void GameKitPlayerManager::answerAchievementRequests() {
    // The list is taken over whole and answered in the order of the calls. A load queued after a
    // report therefore sees it, since the report has already written the file that the load reads.
    std::vector<AchievementRequest> answering = std::move(m_achievementRequests);
    m_achievementRequests.clear();
    for (AchievementRequest& request : answering) {
        const bool signedIn = isSignedIn();
        if (request.load) {
            if (!signedIn) {
                printText("Error in loading achievements: %s\n", "no player is signed in");
                continue;
            }
            std::vector<uint32_t> completed;
            // The table knows achievements by hash only, so the completed identifiers are hashed
            // with djb2Hash for the comparison. An entry at 99.9 is not completed.
            for (const auto& [id, percent] : readAchievements())
                if (percent >= 100.0f) completed.push_back(djb2Hash(id.c_str()));
            size_t done = 0;
            for (const AchievementCompletion& entry : request.table) {
                // The file decides in both directions: a state that was 1 goes back to 0 when its
                // hash is not among the completed ones.
                const bool complete = std::find(completed.begin(), completed.end(), entry.hash) != completed.end();
                if (entry.state) entry.state->store(complete ? 1u : 0u);
                done += complete ? 1 : 0;
            }
            logMessage("[players] achievements of %s: %zu of %zu completed\n", m_account.playerId.c_str(), done,
                       request.table.size());
            continue;
        }
        // The first cause found ends the chain, so the file is written only when all the earlier
        // tests pass. A failure asked for is used up only by a report that has a signed-in player
        // and a valid identifier: with a count of 1, the first such report fails and the next goes
        // on. A percentage of 150 is recorded as 100.
        const char* why = nullptr;
        if (!signedIn) why = "no player is signed in";
        else if (!isValidAchievementIdentifier(request.identifier.c_str())) why = "not an achievement identifier";
        else if (m_achievementFailures > 0) --m_achievementFailures, why = "the report was rejected";
        else if (!std::isfinite(request.percent) || request.percent < 0.0f) why = "not a percentage";
        else if (!recordAchievement(request.identifier, std::min(request.percent, 100.0f)))
            why = "the achievements file cannot be written";
        if (why) {
            printText("Error in reporting achievement %s: %s\n", printable(request.identifier.c_str()).c_str(), why);
            // The state must go back to 0, or the owner would take the achievement as already
            // reported and never send it again.
            if (request.state) request.state->store(0u);
            continue;
        }
        // The percentages of this run are raised only once the file is written, so a failed report
        // does not appear among them.
        reportAchievement(request.identifier.c_str(), request.percent);
        if (request.state && request.percent >= 100.0f) request.state->store(1u);
    }
}

} // namespace Kesto
