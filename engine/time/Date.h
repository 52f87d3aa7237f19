#pragma once
// Calendar date of six signed fields; -1 in a field means "not set". Shared by the save game, the
// leagues and the network clock, and read and written through reflection under the name "Date".

#include <compare>
#include <cstdint>

#include "engine/reflection/Reflective.h"

namespace Kesto {

struct Date : Reflective {
    KESTO_REFLECTIVE_CLASS();

    int32_t year = -1;
    int32_t month = -1; // 1-12
    int32_t day = -1;   // 1-31
    int32_t hour = -1;
    int32_t minutes = -1;
    int32_t seconds = -1;

    constexpr Date() = default;
    constexpr Date(int32_t y, int32_t mo, int32_t d, int32_t h = 0, int32_t mi = 0, int32_t s = 0)
        : year(y), month(mo), day(d), hour(h), minutes(mi), seconds(s) {}

    // Month 1-12, day 1-31, hour 0-24, minutes and seconds 0-60, all inclusive; any year.
    constexpr bool isValid() const {
        return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour <= 24 && minutes >= 0 &&
               minutes <= 60 && seconds >= 0 && seconds <= 60;
    }

    // Equal when all six fields are; ordered over year, month, day, hour, minutes, seconds.
    constexpr std::strong_ordering operator<=>(const Date& o) const {
        const int32_t a[6] = {year, month, day, hour, minutes, seconds};
        const int32_t b[6] = {o.year, o.month, o.day, o.hour, o.minutes, o.seconds};
        for (int i = 0; i < 6; ++i)
            if (a[i] != b[i]) return a[i] <=> b[i];
        return std::strong_ordering::equal;
    }
    constexpr bool operator==(const Date& o) const { return (*this <=> o) == 0; }

    // Visits the six fields as 32-bit integers in their order.
    void reflect(ReflectiveFunctor& f) {
        reflectField(f, year, "year");
        reflectField(f, month, "month");
        reflectField(f, day, "day");
        reflectField(f, hour, "hour");
        reflectField(f, minutes, "minutes");
        reflectField(f, seconds, "seconds");
    }

    // Enters the "Date" description into a class set (the default set gets it at start-up).
    static void registerClass(ClassesSet& set);
};

} // namespace Kesto
