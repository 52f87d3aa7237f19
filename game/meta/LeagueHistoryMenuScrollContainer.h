#pragma once
// The cards of the league history side by side: the content of the history's scrolling list. The
// cards are not owned. Its range begins half a card (and 190 units) left of the origin, where the
// first card stands, and is as wide as the cards together, with a gap per card when there are
// several.

#include "engine/app/GameElementAggregate.h"

#include <cstdint>

class LeagueHistoryMenuScrollContainer : public Kesto::GameElementAggregate {
public:
    static constexpr float kLeftMargin = 190.0f;

    explicit LeagueHistoryMenuScrollContainer(uint16_t gap);
    ~LeagueHistoryMenuScrollContainer() override;

    uint16_t getGap() const { return m_gap; }
    // The cards are loaded, started and run by the history screen: here only painted.
    void load() override {}
    void unload() override {}
    void start() override;
    void stop() override;
    void stopNow() override { stop(); }
    bool isStopped() override { return !isActive(); }
    int32_t execute(int64_t dt) override;
    Kesto::AARectangle getBoundingBox() override;

private:
    uint16_t m_gap;
};
