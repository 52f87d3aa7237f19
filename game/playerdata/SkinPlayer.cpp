/*
 * Converts dates to and from 15-digit stamps and keeps the gift records that hold such stamps.
 * Both directions check the same field ranges, and a bad value comes out as 0 or the unset date,
 * not as an error. A gift in progress counts up to a cap, while addOrMerge folds a repeated gift
 * into the past record of its id.
 */
#include "game/playerdata/SkinPlayer.h"

#include <algorithm>

using Kesto::Date;
using Kesto::reflectField;

KESTO_DEFINE_CLASS_DESC(SkinPlayer, "SkinPlayer", nullptr)
KESTO_DEFINE_CLASS_DESC(SkinPlayerInProgress, "SkinPlayerInProgress", &SkinPlayer::classDesc())
KESTO_DEFINE_CLASS_DESC(SkinsPast, "SkinsPast", nullptr)

namespace {

// A date that a stamp may hold: month 1 to 12, day 1 to 31, hour 0 to 23, minutes and seconds
// 0 to 59, a year of four digits at most.
bool isStampDate(const Date& d) {
    return d.year >= 0 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 && d.hour >= 0 &&
           d.hour <= 23 && d.minutes >= 0 && d.minutes <= 59 && d.seconds >= 0 && d.seconds <= 59;
}

} // namespace

uint64_t encodeTimestamp(const Date& d) {
    // Checking first keeps an oversized field from carrying into its neighbour's digits.
    // 2024-03-05 14:07:09 becomes 220240305140709.
    if (!isStampDate(d)) return 0;
    return 200000000000000ull + uint64_t(d.year) * 10000000000ull + uint64_t(d.month) * 100000000ull +
           uint64_t(d.day) * 1000000ull + uint64_t(d.hour) * 10000ull + uint64_t(d.minutes) * 100ull + uint64_t(d.seconds);
}

Date decodeTimestamp(uint64_t stamp) {
    // Just 15-digit numbers pass, so the 0 that encodeTimestamp gives for a bad date decodes to
    // the unset date.
    if (stamp < 100000000000000ull || stamp >= 1000000000000000ull) return Date();
    const uint64_t lead = stamp / 100000000000000ull;
    uint64_t rest = stamp % 100000000000000ull;
    Date d;
    if (lead == 2) {
        // Fields are peeled off from the right, each division dropping the digits just read, so
        // the order must mirror the digit layout.
        d.seconds = int32_t(rest % 100), rest /= 100;
        d.minutes = int32_t(rest % 100), rest /= 100;
        d.hour = int32_t(rest % 100), rest /= 100;
        d.day = int32_t(rest % 100), rest /= 100;
        d.month = int32_t(rest % 100), rest /= 100;
        d.year = int32_t(rest);
    } else if (lead == 1) {
        // ss mm hh DD MM YYYY
        d.year = int32_t(rest % 10000), rest /= 10000;
        // 109071405032024 has given year 2024 and goes on to month 3, day 5, hour 14, minutes 7,
        // seconds 9.
        d.month = int32_t(rest % 100), rest /= 100;
        d.day = int32_t(rest % 100), rest /= 100;
        d.hour = int32_t(rest % 100), rest /= 100;
        d.minutes = int32_t(rest % 100), rest /= 100;
        d.seconds = int32_t(rest);
    } else {
        return Date();
    }
    return isStampDate(d) ? d : Date();
}

void SkinPlayer::reflect(Kesto::ReflectiveFunctor& f) {
    reflectField(f, m_timestampStartUTC, "m_timestampStartUTC");
    reflectField(f, m_timestampClaimedUTC, "m_timestampClaimedUTC");
    reflectField(f, m_id, "m_id");
    reflectField(f, m_equippedOnce, "m_equippedOnce");
}

void SkinPlayerInProgress::addGamePlayed() {
    if (m_progression < kGamesToUnlock) ++m_progression;
}

void SkinPlayerInProgress::reflect(Kesto::ReflectiveFunctor& f) {
    reflectField(f, m_timestampStartUTC, "m_timestampStartUTC");
    reflectField(f, m_progression, "m_progression");
    reflectField(f, m_timestampClaimedUTC, "m_timestampClaimedUTC");
    reflectField(f, m_id, "m_id");
    reflectField(f, m_equippedOnce, "m_equippedOnce");
    // addGamePlayed merely stops counting at the cap, so a stored value above it has to be lowered
    // here.
    if (f.isReading()) m_progression = std::min(m_progression, kGamesToUnlock);
}

void SkinsPast::addOrMerge(const SkinPlayer& record) {
    if (SkinPlayer* held = find(record.m_id.value)) {
        // An unclaimed record has stamp 0, so it cannot erase a claim.
        held->m_timestampClaimedUTC = std::max(held->m_timestampClaimedUTC, record.m_timestampClaimedUTC);
        held->m_equippedOnce = held->m_equippedOnce || record.m_equippedOnce;
        return;
    }
    // Appending may move the list's storage, so a pointer from find must not be kept across this
    // call.
    m_list.push_back(record);
}

SkinPlayer* SkinsPast::find(uint32_t id) {
    for (SkinPlayer& record : m_list)
        if (record.m_id.value == id) return &record;
    return nullptr;
}

const SkinPlayer* SkinsPast::find(uint32_t id) const { return const_cast<SkinsPast*>(this)->find(id); }

void SkinsPast::reflect(Kesto::ReflectiveFunctor& f) {
    if (!f.isReading()) {
        Kesto::reflectVectorField(f, m_list, "SkinsPast");
        return;
    }
    // Reading into a temporary lets incomplete records be filtered out. Repeated ids stay separate
    // here, and find returns the first.
    std::vector<SkinPlayer> read;
    Kesto::reflectVectorField(f, read, "SkinsPast");
    m_list.clear();
    for (const SkinPlayer& record : read)
        if (record.m_id.value != 0 && record.m_timestampStartUTC != 0) m_list.push_back(record);
}
