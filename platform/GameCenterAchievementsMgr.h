#pragma once
// Achievement reports that are sent once. The game's achievement numbers map to the platform's
// identifiers; each identifier's djb2 hash has one completion state, 0 (neither reported nor
// completed) or 1 (reported or completed), so that an achievement already reported, or already
// completed in the player's record, is not reported again. A report the platform rejects puts its
// state back to 0, and the next unlock reports again. The derived manager supplies the
// identifiers and reloads the states whenever the signed-in player changes.
//
// Reports and reloads are answered by the players-data manager on a later update of the main
// thread; the states are atomic words shared with those answers, each held by the table and by
// the requests still waiting for an answer, so unregistering never leaves an answer without its word.

#include "engine/services/AchievementsMgr.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kesto {

// One completion entry: an identifier's hash and its state word.
struct AchievementCompletion {
    uint32_t hash = 0;
    std::shared_ptr<std::atomic<uint32_t>> state;
};
using AchievementCompletionTable = std::vector<AchievementCompletion>;

class GameCenterAchievementsMgr : public AchievementsMgr {
public:
    GameCenterAchievementsMgr();
    ~GameCenterAchievementsMgr() override;

    // The manager built last (null once it is gone).
    static GameCenterAchievementsMgr* getInstance() { return s_instance; } // process-wide by nature: the device player's services

    void init() override {}
    void close() override {}
    // Reports the identifier registered for the index; nothing for an index never registered.
    virtual void unlock(int32_t index);
    // True when at least one identifier is registered and every state is 1.
    virtual bool areAllUnlocked();
    void unlockAchievement(int32_t index) override { unlock(index); }
    bool areAllAchieved() override { return areAllUnlocked(); }
    // Reports the identifier at 100 percent once (see the players-data manager's updateAchievement).
    // An identifier without a completion entry is ignored, with one log line.
    virtual void report(const std::string& identifier);
    // Adds the pair; false (nothing changes) when the index is registered already. Identifiers
    // sharing one hash share one completion entry.
    virtual bool registerAchievement(int32_t index, const std::string& identifier);
    // Removes the index and its identifier's completion entry; false for an index never registered.
    virtual bool unregisterAchievement(int32_t index);

    // The identifier registered for the index, or null.
    const std::string* findIdentifier(int32_t index) const;
    // The state of the identifier's completion entry; -1 without one.
    int32_t getState(const std::string& identifier) const;
    size_t getRegisteredCount() const { return m_names.size(); }
    size_t getCompletionCount() const { return m_completion.size(); }
    const AchievementCompletionTable& getCompletionTable() const { return m_completion; }

protected:
    struct Name {
        int32_t index = 0;
        std::string identifier;
    };

    // The completion entry of the hash, or null.
    AchievementCompletion* findCompletion(uint32_t hash);
    const AchievementCompletion* findCompletion(uint32_t hash) const;

    // Sorted by index, one entry per index.
    std::vector<Name> m_names;
    // Sorted by hash (unsigned order), one entry per hash.
    AchievementCompletionTable m_completion;

private:
    static GameCenterAchievementsMgr* s_instance;
};

} // namespace Kesto
