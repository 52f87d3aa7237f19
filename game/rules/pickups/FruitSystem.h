#pragma once
// The fruit rule: the level's fruit cells are collected when it is laid out, and once its timer is
// armed and runs out, the host (or the single device offline) announces one cell with a
// FruitSpawnEvent: the cell farthest from the character with the lowest player index. Each cell is
// announced at most once per level.

#include "game/world/GameComponent.h"

#include <cstdint>
#include <vector>

class FruitSystem : public GameSystem<FruitSystem> {
public:
    struct Cell {
        int32_t column = 0;
        int32_t row = 0;
        bool operator==(const Cell&) const = default;
    };

    explicit FruitSystem(Kesto::World* world) : GameSystem<FruitSystem>(world, "FruitSystem") {}

    bool userActivate() override;
    bool userDeactivate() override;

    // Per frame (dt in ms), offline or on the host, while the game is not over and the timer is
    // armed: the timer runs down and a fruit is announced when it falls below 0.
    void update(int64_t dt);
    // At the start of a level's layout: timer unarmed, no cell, no candidate, nothing announced.
    void reset();
    // A fruit cell of the level, in the order the level lists them; it becomes a candidate.
    void addSpawnCell(int32_t column, int32_t row);
    // Announces the farthest candidate (the candidates are refilled with the cells not announced
    // yet when empty). The index of the cell announced, or -1 when none is left or the online game
    // is not ready.
    int32_t spawnFruit();

    // Arms the timer (a negative value disarms it).
    void setFruitTimer(int64_t ms) { m_fruitTimer = ms; }
    int64_t getFruitTimer() const { return m_fruitTimer; }
    const std::vector<Cell>& getFruitCells() const { return m_fruitCells; }
    const std::vector<int32_t>& getCandidates() const { return m_candidates; }
    const std::vector<int32_t>& getUsed() const { return m_used; }

private:
    Kesto::EntityFilter* m_filter = nullptr;
    int64_t m_fruitTimer = -1;
    std::vector<Cell> m_fruitCells;
    std::vector<int32_t> m_candidates;
    std::vector<int32_t> m_used;
};
