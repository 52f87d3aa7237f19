#pragma once
// Calendar date of six signed fields; -1 in a field means "not set". Shared by the save game, the
// leagues and the network clock, and read and written through reflection under the name "Date".

#include <cstdint>

namespace Kesto {

struct Date {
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
    constexpr auto operator<=>(const Date&) const = default;

    // Visits the six fields as 32-bit integers in their order.
    template <class Functor>
    void reflect(Functor& f) {
        f.reflect(&year, "year", nullptr);
        f.reflect(&month, "month", nullptr);
        f.reflect(&day, "day", nullptr);
        f.reflect(&hour, "hour", nullptr);
        f.reflect(&minutes, "minutes", nullptr);
        f.reflect(&seconds, "seconds", nullptr);
    }
};

} // namespace Kesto
