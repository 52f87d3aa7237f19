#pragma once
// A league badge: a material and a rank inside it, ordered by material, then rank. It is compared
// to decide promotions and achievements, stepped on each promotion, carried in the players' records
// (saved leagues, peers' player records) and shown as a localized label such as "SILVER II".
//
// Materials run from NONE to LEGENDARY; BRONZE to DIAMOND have ranks 1 to 3, LEGENDARY counts from
// 1 upwards without bound and NONE has rank 0. A ranking that comes from outside (a file, the cloud
// copy, a peer) is brought into that range by checked(), which logs what it changed.

#include "engine/reflection/Reflective.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct LeagueRanking : Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

    enum Material : int32_t { NONE = 0,
                              BRONZE = 1,
                              SILVER = 2,
                              GOLD = 3,
                              CRYSTAL = 4,
                              DIAMOND = 5,
                              LEGENDARY = 6 };
    // Ranks 1 to 3 for BRONZE to DIAMOND; LEGENDARY counts upwards without bound.
    static constexpr uint32_t kRanksPerMaterial = 3;
    // The rank numerals of the labels: "I" to "X".
    static constexpr size_t kRankNumeralCount = 10;

    LeagueRanking() = default;
    LeagueRanking(int32_t material, uint32_t rank) : m_material(material), m_rank(rank) {}

    // The ranking brought into the badges: a material below NONE becomes NONE 0, one above
    // LEGENDARY becomes LEGENDARY; BRONZE to DIAMOND keep a rank of 1 to 3, LEGENDARY one of at
    // least 1, NONE rank 0. A change is logged with what names the ranking's origin.
    static LeagueRanking checked(int32_t material, uint32_t rank, const char* origin);
    // The player value of a peer's player record: the material in the low 32 bits, the rank in the
    // high 32 bits; checked.
    static LeagueRanking fromPlayerValue(uint64_t value, const char* origin);
    // Whether the ranking is one of the badges (checked() leaves it as it is).
    bool isValid() const;

    // This ranking strictly lower / lower or equal / strictly higher / higher or equal than other.
    bool isBelow(const LeagueRanking& other) const { return compare(other) < 0; }
    bool isAtMost(const LeagueRanking& other) const { return compare(other) <= 0; }
    bool isAbove(const LeagueRanking& other) const { return compare(other) > 0; }
    bool isAtLeast(const LeagueRanking& other) const { return compare(other) >= 0; }
    // Material or rank differ.
    bool differs(const LeagueRanking& other) const { return !(*this == other); }

    // NONE -> BRONZE 1; rank 3 of BRONZE to DIAMOND -> the next material's rank 1; LEGENDARY n ->
    // LEGENDARY n + 1; otherwise the next rank. Outside the badges it steps from the checked ranking.
    LeagueRanking next() const;

    // The localized material name, a blank and the rank: a numeral for BRONZE to DIAMOND, the
    // number for LEGENDARY, nothing for NONE ("SILVER II", "LEGENDARY 12", "NONE ").
    std::string getDisplayText() const;
    // The text key of a material's name; null for a material outside NONE to LEGENDARY.
    static const char* getMaterialKey(int32_t material);
    // The numeral of a rank from 1 to 10; null for any other rank.
    static const char* getRankNumeral(uint32_t rank);

    // "m_material", then "m_rank"; a ranking read is checked.
    void reflect(Kesto::ReflectiveFunctor& f);

    bool operator==(const LeagueRanking& o) const { return m_material == o.m_material && m_rank == o.m_rank; }
    bool operator!=(const LeagueRanking& o) const { return !(*this == o); }
    bool operator<(const LeagueRanking& o) const { return isBelow(o); }

    int32_t m_material = NONE;
    uint32_t m_rank = 0;

private:
    // Material first (signed), then rank (unsigned): negative, zero or positive.
    int compare(const LeagueRanking& other) const {
        if (m_material != other.m_material) return m_material < other.m_material ? -1 : 1;
        if (m_rank != other.m_rank) return m_rank < other.m_rank ? -1 : 1;
        return 0;
    }
};
