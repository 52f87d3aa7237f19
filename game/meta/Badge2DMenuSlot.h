#pragma once
// A flat league badge: one state of the bundle "badges_bun" per ranking (BRONZE 1 is state 0,
// DIAMOND 3 state 14, every LEGENDARY rank state 15). A ranking of material NONE stops the badge,
// which then paints nothing. Used where a small picture of the ranking is enough.

#include "engine/core/hash/HashedName.h"
#include "engine/ui/DynamicDrawableView.h"
#include "game/playerdata/LeagueRanking.h"

class Badge2DMenuSlot : public Kesto::DynamicDrawableView {
public:
    static constexpr uint32_t kLayout = Kesto::djb2Hash("badges_bun");

    Badge2DMenuSlot();

    void setBadge(const LeagueRanking& ranking);
    const LeagueRanking& getBadge() const { return m_ranking; }

    // Forwarded to the badge's view; a stop is at once.
    void start() override;
    void stop() override;
    void paint(Kesto::Graphic* graphic) override;

private:
    LeagueRanking m_ranking;
};
