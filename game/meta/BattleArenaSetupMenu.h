#pragma once
// The battle-arena setup screen as the matchmaking sees it: the roulette that starts rolling, the
// create-match text shown once the search begins, the search time against its limit, the start
// request, the rules' reveal and the launch and quit requests. Until its cards and roulette come
// it holds what its parts will set; the search time grows with the menu's frames once the search
// is shown.

#include "game/meta/MetaMenu.h"

#include <cstdint>

class BattleArenaSetupMenu : public MetaMenu {
public:
    static constexpr int64_t kSearchLimitMs = 5000;

    BattleArenaSetupMenu() : MetaMenu("BattleArenaSetupMenu") {}

    // Starting shows the roulette anew: not rolling, no search.
    void start() override;
    int32_t execute(int64_t dt) override;

    bool hasRouletteStarted() const { return m_rouletteRolling; }
    void setRouletteRolling(bool rolling) { m_rouletteRolling = rolling; }
    // The search has begun (the create-match text is up); its time counts from 0 again.
    void showCreateMatch();
    bool hasShownCreateMatch() const { return m_createMatchShown; }
    int64_t getSearchTimeMs() const { return m_searchTimeMs; }
    int64_t getSearchLimitMs() const { return m_searchLimitMs; }
    // The match was found: the setup may start it.
    void requestStart() { m_startRequested = true; }
    // The host's start arrived: the roulette reveals the rules.
    void startRevelation() { ++m_revelations; }
    int32_t getRevelations() const { return m_revelations; }

private:
    bool m_rouletteRolling = false;
    bool m_createMatchShown = false;
    int64_t m_searchTimeMs = 0;
    int64_t m_searchLimitMs = kSearchLimitMs;
    int32_t m_revelations = 0;
};
