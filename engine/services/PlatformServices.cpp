/*
 * Keeps the process-wide pointer of each of three service managers, the listener lists of
 * PlayersDataMgr, and the start-up registration of the record classes. A manager's base
 * constructor sets its pointer and its base destructor clears it. Notifications walk the lists in
 * registration order on the caller's thread, and the lists hold plain pointers that they do not
 * own.
 */
#include <algorithm>

#include "engine/services/AchievementsMgr.h"
#include "engine/services/LeaderBoardRecords.h"
#include "engine/services/LocalNotificationMgr.h"
#include "engine/services/PlayersDataMgr.h"

namespace Kesto {

// Each manager publishes itself when built and withdraws when destroyed (unless replaced).
template <class Mgr>
static void withdraw(Mgr*& singleton, Mgr* self) {
    // With A built and then B, destroying A leaves the pointer on B. Destroying B then gives null,
    // not A, since no earlier manager is remembered.
    if (singleton == self) singleton = nullptr;
}

LocalNotificationMgr* LocalNotificationMgr::s_singleton = nullptr;
LocalNotificationMgr::LocalNotificationMgr() { s_singleton = this; }
LocalNotificationMgr::~LocalNotificationMgr() { withdraw(s_singleton, this); }

AchievementsMgr* AchievementsMgr::s_singleton = nullptr;
AchievementsMgr::AchievementsMgr() { s_singleton = this; }
AchievementsMgr::~AchievementsMgr() { withdraw(s_singleton, this); }

PlayersDataMgr* PlayersDataMgr::s_singleton = nullptr;
PlayersDataMgr::PlayersDataMgr() { s_singleton = this; }
PlayersDataMgr::~PlayersDataMgr() { withdraw(s_singleton, this); }

// Listeners are called by index so that one may register another while being told.
void PlayersDataMgr::notifyPlayerChanged() {
    // The size is read again on each pass, so a listener added during a call is told in this same
    // round, and growth of the vector cannot invalidate an iterator.
    for (size_t i = 0; i < m_dataListeners.size(); ++i) m_dataListeners[i]->onPlayerChanged();
}

void PlayersDataMgr::notifyDataReady(const char* containerName) {
    for (size_t i = 0; i < m_dataListeners.size(); ++i) m_dataListeners[i]->onDataReady(containerName);
}

void PlayersDataMgr::notifyPlayerConnected(Player* player) {
    for (size_t i = 0; i < m_connectionListeners.size(); ++i) m_connectionListeners[i]->onPlayerConnected(player);
    // Comes after the loop, so listeners run before the requests are cleared. The call is virtual
    // and the base version does nothing.
    clearLeaderboardRequests();
}

template <class T>
static void addOnce(std::vector<T*>& list, T* item) {
    // Null is ignored and a second registration of the same pointer has no effect, so a listener
    // is told once per event.
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
static void removeItem(std::vector<T*>& list, T* item) {
    // The remaining entries keep their order; removing an item that is not in the list changes
    // nothing.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

void PlayersDataMgr::addDataListener(PlayersDataListener* listener) { addOnce(m_dataListeners, listener); }
void PlayersDataMgr::removeDataListener(PlayersDataListener* listener) { removeItem(m_dataListeners, listener); }
void PlayersDataMgr::addConnectionListener(PlayersConnectionListener* listener) {
    addOnce(m_connectionListeners, listener);
}
void PlayersDataMgr::removeConnectionListener(PlayersConnectionListener* listener) {
    removeItem(m_connectionListeners, listener);
}

KESTO_DEFINE_CLASS_DESC(Player, "Kesto::Player", nullptr)
KESTO_DEFINE_CLASS_DESC(LeaderBoardScore, "Kesto::LeaderBoardScore", nullptr)
KESTO_DEFINE_CLASS_DESC(LocalLeaderBoard, "Kesto::LocalLeaderBoard", nullptr)
KESTO_DEFINE_CLASS_DESC(LocalScoresData, "Kesto::LocalScoresData", nullptr)

void registerLeaderBoardRecords(ClassesSet& set) {
    set.registerClass(&Player::classDesc());
    set.registerClass(&LeaderBoardScore::classDesc());
    set.registerClass(&LocalLeaderBoard::classDesc());
    set.registerClass(&LocalScoresData::classDesc());
}

namespace {

// The constant exists for its initialiser, which runs the registration during static
// initialisation; its value is not read.
[[maybe_unused]] const bool s_recordsRegistered = [] {
    registerLeaderBoardRecords(ClassesSet::staticDefault());
    return true;
}();

} // namespace

} // namespace Kesto
