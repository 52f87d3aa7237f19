#pragma once
// A league badge: a material and a rank inside it, ordered by material, then rank.

#include <cstdint>

struct LeagueRanking {
    enum Material : int32_t { NONE = 0, BRONZE = 1, SILVER = 2, GOLD = 3, CRYSTAL = 4, DIAMOND = 5, LEGENDARY = 6 };
    // Ranks 1 to 3 for BRONZE to DIAMOND; LEGENDARY counts upwards without bound.
    static constexpr uint32_t kRanksPerMaterial = 3;

    LeagueRanking() = default;
    LeagueRanking(int32_t material, uint32_t rank) : m_material(material), m_rank(rank) {}

    // A higher material, or the same material and a rank at least as high.
    bool isAtLeast(const LeagueRanking& other) const {
        return m_material > other.m_material || (m_material == other.m_material && m_rank >= other.m_rank);
    }
    // NONE -> BRONZE 1; rank 3 of BRONZE to DIAMOND -> the next material's rank 1; LEGENDARY n ->
    // LEGENDARY n + 1; otherwise the next rank.
    LeagueRanking next() const;

    bool operator==(const LeagueRanking& o) const { return m_material == o.m_material && m_rank == o.m_rank; }

    int32_t m_material = NONE;
    uint32_t m_rank = 0;
};
