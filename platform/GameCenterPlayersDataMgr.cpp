/*
 * Stands between the game and the platform player services: most calls go straight to the bridge
 * object, while this class keeps the local player's record and the small player window. A sign-in
 * answer arrives in authenticatedPlayer or disableGameCenter, which fill the record and then
 * notify. The update call runs the bridge and afterwards draws the window while it is shown.
 * Opening the window disables game input and dismissing it enables input again, so the two must
 * stay paired.
 */
#include "platform/GameCenterPlayersDataMgr.h"

#include "engine/core/device/DeviceMgr.h"
#include "engine/core/log/Log.h"
#include "engine/graphics/ImGuiBridge.h"
#include "engine/input/InputMgr.h"
#include "platform/GameKitPlayerManager.h"

#include <sys/utsname.h>

#include "imgui.h"
#include "imgui_internal.h"

namespace Kesto {

GameCenterPlayersDataMgr* GameCenterPlayersDataMgr::s_instance = nullptr;

// The bridge receives a reference to this object before the constructor body runs, so during the
// bridge's own construction the name and s_instance are not yet set.
GameCenterPlayersDataMgr::GameCenterPlayersDataMgr() : m_bridge(std::make_unique<GameKitPlayerManager>(*this)) {
    m_localPlayer.name = "NO NAME";
    s_instance = this;
}

GameCenterPlayersDataMgr::~GameCenterPlayersDataMgr() {
    // Destroying the manager with the window open would otherwise leave the game's input disabled.
    if (m_playerUiShown) dismissPlayerUi();
    if (s_instance == this) s_instance = nullptr;
}

void GameCenterPlayersDataMgr::init() { m_bridge->initObservers(); }

void GameCenterPlayersDataMgr::setDocumentsFolder(const std::string& folder) { m_bridge->setDocumentsFolder(folder); }

int32_t GameCenterPlayersDataMgr::update(int64_t) {
    m_bridge->update();
    if (m_playerUiShown) drawPlayerUi();
    return -1;
}

bool GameCenterPlayersDataMgr::readCloudData(const char* key, uint8_t** data, uint32_t* length) {
    return m_bridge->readData(key, data, length);
}

bool GameCenterPlayersDataMgr::writeCloudData(const char* key, const uint8_t* data, uint32_t length) {
    return m_bridge->writeData(key, data, length);
}

void GameCenterPlayersDataMgr::reportAchievement(const char* achievementName, float percentage) {
    m_bridge->reportAchievement(achievementName, percentage);
}

void GameCenterPlayersDataMgr::updateAchievement(const char* identifier,
                                                 const std::shared_ptr<std::atomic<uint32_t>>& state, float percent) {
    uint32_t expected = 0;
    // The exchange from 0 to 1 claims the report in one atomic step. Of two calls with the same
    // word at 0, the first sets it to 1 and goes on, and the second finds 1 and returns, so one
    // request is sent. The word is set before the answer is known, and the bridge receives it
    // along with the request.
    if (!state || !state->compare_exchange_strong(expected, 1u)) return;
    m_bridge->updateAchievement(identifier, percent, state);
}

void GameCenterPlayersDataMgr::loadAchievements(const AchievementCompletionTable& table) {
    m_bridge->loadAchievements(table);
}

bool GameCenterPlayersDataMgr::takeCloudServerChange() { return m_bridge->takeFlag(GameKitPlayerManager::kServerChange); }
bool GameCenterPlayersDataMgr::takeCloudInitialSyncChange() {
    return m_bridge->takeFlag(GameKitPlayerManager::kInitialSyncChange);
}
bool GameCenterPlayersDataMgr::takeCloudQuotaViolation() {
    return m_bridge->takeFlag(GameKitPlayerManager::kQuotaViolationChange);
}
bool GameCenterPlayersDataMgr::takeCloudAccountChange() { return m_bridge->takeFlag(GameKitPlayerManager::kAccountChange); }

void GameCenterPlayersDataMgr::authenticate() { m_bridge->authenticateLocalPlayer(); }

bool GameCenterPlayersDataMgr::isOnline() { return m_bridge->isOnline(); }

void GameCenterPlayersDataMgr::submitLeaderboardScore(int64_t score, const char* leaderboardId) {
    m_bridge->leaderboardScoreSubmit(score, leaderboardId);
}

void GameCenterPlayersDataMgr::requestLeaderboardScores(const char* leaderboardId) {
    m_bridge->leaderboardScoreRequestFetch(leaderboardId);
}

bool GameCenterPlayersDataMgr::areLeaderboardScoresFetched(const char* leaderboardId) {
    return m_bridge->leaderboardScoreRequestIsFetched(leaderboardId);
}

int64_t GameCenterPlayersDataMgr::takeLeaderboardScoresResult(const char* leaderboardId) {
    return m_bridge->leaderboardScoreRequestResultGetAndDestroy(leaderboardId);
}

void GameCenterPlayersDataMgr::clearLeaderboardRequests() { m_bridge->leaderboardScoreRequestsFetchCleanAll(); }

Vector2 GameCenterPlayersDataMgr::getPresentingViewSize() {
    DeviceMgr* device = DeviceMgr::getSingleton();
    // Without a device manager the size is 0 by 0, so callers must not divide by it unchecked.
    if (!device) return Vector2(0.0f, 0.0f);
    return Vector2(float(device->getPhysicalWidth()), float(device->getPhysicalHeight()));
}

std::string GameCenterPlayersDataMgr::deviceModelName() {
    utsname system{};
    if (::uname(&system) != 0) return "Computer";
    // System name and machine type are joined, for example "Linux x86_64"; if uname fails, the
    // result is "Computer".
    return std::string(system.sysname) + " " + system.machine;
}

void GameCenterPlayersDataMgr::authenticatedPlayer(const LocalPlayerAccount& account) {
    m_authenticationAnswered = true;
    m_localPlayer.deviceModel = deviceModelName();
    // The name is stored in cleaned form, and both the log line and the listeners use that form,
    // not the raw alias.
    m_localPlayer.name = LocalPlayerAccount::cleanAlias(account.alias);
    m_localPlayer.playerId = account.playerId;
    m_localPlayer.connected = true;
    printText("%s [alias %s] is %d: %s.\n", m_localPlayer.name.c_str(), m_localPlayer.name.c_str(), 1,
              m_localPlayer.name.c_str());
    // Listeners get a pointer to the member itself, so every field must be filled before this
    // call.
    notifyPlayerConnected(&m_localPlayer);
}

void GameCenterPlayersDataMgr::disableGameCenter() {
    // Being signed out is an answer too: the flag is set on both paths, and the connected field
    // tells them apart.
    m_authenticationAnswered = true;
    printText("No user authenticated, disabling GameCenter!\n");
    m_localPlayer.name = "Player";
    // The id of an earlier player is cleared so that it cannot be taken for the signed-out one;
    // listeners are notified here as well.
    m_localPlayer.playerId.clear();
    m_localPlayer.connected = false;
    notifyPlayerConnected(&m_localPlayer);
}

void GameCenterPlayersDataMgr::showPlayerUi(int32_t) {
    if (!canShowPlayerUi()) return;
    m_playerUiShown = true;
    // Scores are read once on opening and the window draws these copies, so a score that changes
    // meanwhile appears at the next opening.
    m_shownScores[0] = m_bridge->readLocalScore(GameKitPlayerManager::kWeeklyLeaderboard);
    m_shownScores[1] = m_bridge->readLocalScore(GameKitPlayerManager::kAllTimeLeaderboard);
    if (InputMgr* input = InputMgr::getSingleton()) {
        input->disableInput();
        // Besides disabling input, the state gathered so far is reset, so that a key or touch held
        // at this moment does not linger.
        input->reset();
    }
}

void GameCenterPlayersDataMgr::dismissPlayerUi() {
    // Input is enabled only when the window was really shown; a stray call must not enable input
    // that something else disabled.
    if (!m_playerUiShown) return;
    m_playerUiShown = false;
    if (InputMgr* input = InputMgr::getSingleton()) input->enableInput();
}

void GameCenterPlayersDataMgr::drawPlayerUi() {
    ImGuiContext* context = ImGui::GetCurrentContext();
    // ImGui windows may be built only between NewFrame and the end of the frame. When update runs
    // outside that span, this draw is skipped and the window stays marked as shown.
    if (!ImGuiBridge::isInitialised() || !context || !context->WithinFrameScope) return;
    bool open = true;
    ImGui::SetNextWindowSize(ImVec2(420.0f, 360.0f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Players", &open)) {
        ImGui::Text("%s%s", m_localPlayer.name.c_str(), m_localPlayer.connected ? "" : " (signed out)");
        ImGui::Separator();
        ImGui::TextUnformatted("Achievements");
        const auto& achievements = m_bridge->getReportedAchievements();
        if (achievements.empty()) ImGui::TextUnformatted("  none reported yet");
        // The percentage is printed without decimals: 50 gives "50%", and from 100 on
        // "(completed)" follows.
        for (const auto& [name, percent] : achievements)
            ImGui::Text("  %s  %.0f%%%s", name.c_str(), double(percent), percent >= 100.0f ? "  (completed)" : "");
        ImGui::Separator();
        ImGui::TextUnformatted("Leaderboards");
        ImGui::Text("  %s  %lld", GameKitPlayerManager::kWeeklyLeaderboard, static_cast<long long>(m_shownScores[0]));
        ImGui::Text("  %s  %lld", GameKitPlayerManager::kAllTimeLeaderboard, static_cast<long long>(m_shownScores[1]));
        if (ImGui::Button("Close")) open = false;
    }
    // ImGui requires End for each Begin, even when Begin returned false for a collapsed window, so
    // it stands outside the if.
    ImGui::End();
    // The title bar's close mark and the Close button both clear open, and the dismissal waits
    // until the window has been ended.
    if (!open) dismissPlayerUi();
}

} // namespace Kesto
