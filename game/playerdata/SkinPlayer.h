#pragma once
// The weekly gift's records: one gift (its part's element id, when it was drawn and claimed, and
// whether the player has worn it), the current gift with the won league games counted for it, and
// the list of past gifts. Time stamps are dates written as the number 2YYYYMMDDhhmmss.

#include "engine/core/hash/HashedName.h"
#include "engine/reflection/Reflective.h"
#include "engine/time/Date.h"

#include <cstdint>
#include <vector>

// The stamp of a date: 2 x 10^14 + year x 10^10 + month x 10^8 + day x 10^6 + hour x 10^4 +
// minutes x 100 + seconds, so stamps compare like dates; 0 for a date that is not one.
uint64_t encodeTimestamp(const Kesto::Date& date);
// The date of a stamp: 15 digits led by 2 as above; 15 digits led by 1, the older form whose 14
// digits hold seconds, minutes, hour, day, month (two digits each) and a four-digit year. Any other
// number, and fields out of range (month 1 to 12, day 1 to 31, hour 0 to 23, minutes and seconds 0
// to 59), give the unset date.
Kesto::Date decodeTimestamp(uint64_t stamp);

class SkinPlayer : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    // The past list's form: start, claim, id, worn.
    void reflect(Kesto::ReflectiveFunctor& f);
    bool isClaimed() const { return m_timestampClaimedUTC != 0; }
    bool operator==(const SkinPlayer& o) const {
        return m_id.value == o.m_id.value && m_timestampStartUTC == o.m_timestampStartUTC &&
               m_timestampClaimedUTC == o.m_timestampClaimedUTC && m_equippedOnce == o.m_equippedOnce;
    }

    Kesto::HashedName m_id; // the gifted part's element id; 0: none
    uint64_t m_timestampStartUTC = 0;
    uint64_t m_timestampClaimedUTC = 0; // 0: not claimed
    bool m_equippedOnce = false;
};

class SkinPlayerInProgress : public SkinPlayer {
    KESTO_REFLECTIVE_CLASS();

public:
    static constexpr uint32_t kGamesToUnlock = 7;

    // One more won league game, up to 7.
    void addGamePlayed();
    // The current gift's form: start, progression, claim, id, worn. A progression above 7 reads as 7.
    void reflect(Kesto::ReflectiveFunctor& f);
    bool operator==(const SkinPlayerInProgress& o) const {
        return SkinPlayer::operator==(o) && m_progression == o.m_progression;
    }

    uint32_t m_progression = 0; // won league games for it, 0 to 7
};

class SkinsPast : public Kesto::Reflective {
    KESTO_REFLECTIVE_CLASS();

public:
    // A record of the same id raises that record's claim stamp to the larger one and ORs its worn
    // flag (its start stays); another id is appended.
    void addOrMerge(const SkinPlayer& record);
    // The first record of the id, or null.
    SkinPlayer* find(uint32_t id);
    const SkinPlayer* find(uint32_t id) const;
    // Every record as the array "SkinsPast"; reading keeps the records with an id and a start stamp.
    void reflect(Kesto::ReflectiveFunctor& f);

    std::vector<SkinPlayer> m_list;
};
