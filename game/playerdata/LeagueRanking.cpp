/*
 * Brings material and rank pairs into the range of real badges, steps them to the next badge and
 * builds their localized labels. Values from a peer's packed number or a saved record pass through
 * checked() as they arrive. Since the two fields are public and can be set freely, stepping and
 * display test isValid() first and work on a repaired copy when it fails, leaving the object
 * itself unchanged.
 */
#include "game/playerdata/LeagueRanking.h"

#include "engine/core/log/Log.h"
#include "engine/core/strings/TextHelpers.h"
#include "engine/text/TextMgr.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

using Kesto::reflectField;

KESTO_DEFINE_CLASS_DESC(LeagueRanking, "LeagueRanking", nullptr)

namespace {

// The material names' text keys, sorted by material. Constant: a look-up never changes it, so
// screens built on the loading job read it as freely as the main thread.
constexpr std::array<std::pair<int32_t, const char*>, 7> kMaterialKeys{{
    {LeagueRanking::NONE, "STR_BADGE_MATERIAL_NONE"},
    {LeagueRanking::BRONZE, "STR_BADGE_MATERIAL_BRONZE"},
    {LeagueRanking::SILVER, "STR_BADGE_MATERIAL_SILVER"},
    {LeagueRanking::GOLD, "STR_BADGE_MATERIAL_GOLD"},
    {LeagueRanking::CRYSTAL, "STR_BADGE_MATERIAL_CRYSTAL"},
    {LeagueRanking::DIAMOND, "STR_BADGE_MATERIAL_DIAMOND"},
    {LeagueRanking::LEGENDARY, "STR_BADGE_MATERIAL_LEGENDARY"},
}};

constexpr std::array<const char*, LeagueRanking::kRankNumeralCount> kRankNumerals{"I", "II", "III", "IV", "V",
                                                                                  "VI", "VII", "VIII", "IX", "X"};

// Without a text manager the key itself stands in for the text. The key must not be null, as
// std::string cannot be built from a null pointer.
std::string localText(const char* key) {
    Kesto::TextMgr* text = Kesto::TextMgr::getSingleton();
    return text ? text->getStringValue(key) : std::string(key);
}

} // namespace

// The material is settled first because the allowed ranks depend on it. For example, (2, 9)
// becomes SILVER 3, (9, 40) becomes LEGENDARY 40 and (-1, 5) becomes NONE 0.
LeagueRanking LeagueRanking::checked(int32_t material, uint32_t rank, const char* origin) {
    LeagueRanking r(material, rank);
    if (material < NONE) {
        r = LeagueRanking(NONE, 0);
    } else if (material > LEGENDARY) {
        r.m_material = LEGENDARY;
    }
    if (r.m_material == NONE) {
        r.m_rank = 0;
    } else if (r.m_material == LEGENDARY) {
        r.m_rank = std::max(r.m_rank, 1u);
    } else {
        r.m_rank = std::clamp(r.m_rank, 1u, kRanksPerMaterial);
    }
    // Compared with the arguments, so a ranking that was already a badge passes without a log
    // line.
    if (r.m_material != material || r.m_rank != rank) {
        Kesto::printText("[league] %s: the ranking (material %d, rank %u) is not a badge; it is taken as material %d, rank %u\n",
                         origin ? origin : "a ranking", material, rank, r.m_material, r.m_rank);
    }
    return r;
}

LeagueRanking LeagueRanking::fromPlayerValue(uint64_t value, const char* origin) {
    // The low half goes through uint32_t to int32_t so that a negative material keeps its sign:
    // 0xFFFFFFFF gives -1, which checked() turns into NONE. The value 0x0000000200000003 gives
    // GOLD 2.
    return checked(static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFFFFFFu)), static_cast<uint32_t>(value >> 32), origin);
}

// These ranges mirror those in checked(), so a change to one needs the same change in the other.
bool LeagueRanking::isValid() const {
    if (m_material == NONE) return m_rank == 0;
    if (m_material == LEGENDARY) return m_rank >= 1;
    return m_material > NONE && m_material < LEGENDARY && m_rank >= 1 && m_rank <= kRanksPerMaterial;
}

LeagueRanking LeagueRanking::next() const {
    const LeagueRanking from = isValid() ? *this : checked(m_material, m_rank, "the ranking to step from");
    if (from.m_material == NONE) return LeagueRanking(BRONZE, 1);
    if (from.m_material == LEGENDARY) {
        // The count stops at its largest value rather than wrapping to 0.
        return LeagueRanking(LEGENDARY, from.m_rank == std::numeric_limits<uint32_t>::max() ? from.m_rank : from.m_rank + 1);
    }
    // Adding 1 relies on the materials having consecutive values: BRONZE 3 gives SILVER 1, and
    // DIAMOND 3 gives LEGENDARY 1.
    if (from.m_rank >= kRanksPerMaterial) return LeagueRanking(from.m_material + 1, 1);
    return LeagueRanking(from.m_material, from.m_rank + 1);
}

const char* LeagueRanking::getMaterialKey(int32_t material) {
    // The binary search needs the table sorted by material. It finds the first entry not below the
    // material, so the equality test is what rejects -1, which lands on the NONE entry; 7 lands on
    // the end.
    const auto at = std::lower_bound(kMaterialKeys.begin(), kMaterialKeys.end(), material,
                                     [](const std::pair<int32_t, const char*>& entry, int32_t m) { return entry.first < m; });
    return at != kMaterialKeys.end() && at->first == material ? at->second : nullptr;
}

const char* LeagueRanking::getRankNumeral(uint32_t rank) {
    // Rank 0 has to be refused before the subtraction, where it would wrap to a huge index.
    return rank >= 1 && rank <= kRankNumerals.size() ? kRankNumerals[rank - 1] : nullptr;
}

std::string LeagueRanking::getDisplayText() const {
    const LeagueRanking shown = isValid() ? *this : checked(m_material, m_rank, "the ranking to show");
    std::string rankText;
    if (shown.m_material == LEGENDARY) {
        Kesto::formatString(rankText, "%lu", static_cast<unsigned long>(shown.m_rank));
    } else if (shown.m_material != NONE) {
        const char* numeral = getRankNumeral(shown.m_rank);
        rankText = numeral ? numeral : "";
    }
    const char* key = getMaterialKey(shown.m_material);
    return localText(key ? key : "STR_BADGE_MATERIAL_NONE") + " " + rankText;
}

void LeagueRanking::reflect(Kesto::ReflectiveFunctor& f) {
    reflectField(f, m_material, "m_material");
    reflectField(f, m_rank, "m_rank");
    // Checked only after both fields are read, since the valid ranks depend on the material.
    if (f.isReading()) *this = checked(m_material, m_rank, "a saved league");
}
