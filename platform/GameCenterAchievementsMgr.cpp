/*
 * Maps achievement numbers to identifiers and identifiers to completion states, and passes reports
 * to the players-data manager. Both tables are vectors kept sorted and searched by lower_bound: an
 * unlock goes from index to identifier, then from the identifier's hash to its state word. An
 * achievement must be registered before it can be unlocked or reported. This class only reads the
 * state words after creating them at 0; changing them is left to the players-data manager.
 */
#include "platform/GameCenterAchievementsMgr.h"

#include "engine/core/hash/HashedName.h"
#include "engine/core/log/Log.h"
#include "platform/GameCenterPlayersDataMgr.h"

#include <algorithm>

namespace Kesto {

GameCenterAchievementsMgr* GameCenterAchievementsMgr::s_instance = nullptr;

GameCenterAchievementsMgr::GameCenterAchievementsMgr() { s_instance = this; }

GameCenterAchievementsMgr::~GameCenterAchievementsMgr() {
    // A manager built later may have taken the slot already, and its pointer must survive this
    // one's end.
    if (s_instance == this) s_instance = nullptr;
}

namespace {

uint32_t hashOf(const std::string& identifier) {
    const uint32_t hash = djb2Hash(identifier.c_str());
    registerHashedName(hash, identifier.c_str());
    return hash;
}

} // namespace

AchievementCompletion* GameCenterAchievementsMgr::findCompletion(uint32_t hash) {
    // The pointer returned leads into the vector and holds only until the next registration or
    // removal.
    auto at = std::lower_bound(m_completion.begin(), m_completion.end(), hash,
                               [](const AchievementCompletion& c, uint32_t h) { return c.hash < h; });
    return at != m_completion.end() && at->hash == hash ? &*at : nullptr;
}

const AchievementCompletion* GameCenterAchievementsMgr::findCompletion(uint32_t hash) const {
    return const_cast<GameCenterAchievementsMgr*>(this)->findCompletion(hash);
}

const std::string* GameCenterAchievementsMgr::findIdentifier(int32_t index) const {
    auto at = std::lower_bound(m_names.begin(), m_names.end(), index,
                               [](const Name& n, int32_t i) { return n.index < i; });
    return at != m_names.end() && at->index == index ? &at->identifier : nullptr;
}

int32_t GameCenterAchievementsMgr::getState(const std::string& identifier) const {
    const AchievementCompletion* entry = findCompletion(djb2Hash(identifier.c_str()));
    return entry ? static_cast<int32_t>(entry->state->load()) : -1;
}

void GameCenterAchievementsMgr::unlock(int32_t index) {
    if (const std::string* identifier = findIdentifier(index)) report(*identifier);
}

bool GameCenterAchievementsMgr::areAllUnlocked() {
    // all_of is true for an empty range, so without this test an empty table would count as fully
    // unlocked.
    if (m_completion.empty()) return false;
    return std::all_of(m_completion.begin(), m_completion.end(),
                       [](const AchievementCompletion& c) { return c.state->load() != 0; });
}

void GameCenterAchievementsMgr::report(const std::string& identifier) {
    AchievementCompletion* entry = findCompletion(hashOf(identifier));
    if (!entry) {
        printText("[achievements] %s is not a registered achievement; the report is ignored\n", identifier.c_str());
        return;
    }
    // The state word is handed over unchanged. Without a players-data manager nothing is sent and
    // the state stays as it is, so a later report can still go out.
    if (GameCenterPlayersDataMgr* players = GameCenterPlayersDataMgr::getInstance())
        players->updateAchievement(identifier.c_str(), entry->state, 100.0f);
}

bool GameCenterAchievementsMgr::registerAchievement(int32_t index, const std::string& identifier) {
    auto at = std::lower_bound(m_names.begin(), m_names.end(), index,
                               [](const Name& n, int32_t i) { return n.index < i; });
    if (at != m_names.end() && at->index == index) return false;
    // Inserting at the lower bound keeps the order the searches rely on: with indices 1 and 5
    // present, 3 goes before 5.
    m_names.insert(at, Name{index, identifier});
    const uint32_t hash = hashOf(identifier);
    auto slot = std::lower_bound(m_completion.begin(), m_completion.end(), hash,
                                 [](const AchievementCompletion& c, uint32_t h) { return c.hash < h; });
    // An entry already there keeps its state, so an identifier whose hash is known and completed
    // starts out completed.
    if (slot == m_completion.end() || slot->hash != hash)
        m_completion.insert(slot, AchievementCompletion{hash, std::make_shared<std::atomic<uint32_t>>(0u)});
    return true;
}

bool GameCenterAchievementsMgr::unregisterAchievement(int32_t index) {
    auto at = std::lower_bound(m_names.begin(), m_names.end(), index,
                               [](const Name& n, int32_t i) { return n.index < i; });
    if (at == m_names.end() || at->index != index) return false;
    // The hash is taken first, because the identifier is destroyed when its name entry is erased
    // below.
    const uint32_t hash = djb2Hash(at->identifier.c_str());
    m_completion.erase(std::remove_if(m_completion.begin(), m_completion.end(),
                                      [hash](const AchievementCompletion& c) { return c.hash == hash; }),
                       m_completion.end());
    m_names.erase(at);
    return true;
}

} // namespace Kesto
