/*
 * Keeps a single end date in a function-local static, which is created the first time it is used.
 */
#include "game/playerdata/LeagueCalendar.h"

namespace {
Kesto::Date& currentEnd() {
    static Kesto::Date date;
    return date;
}
} // namespace

const Kesto::Date& LeagueCalendar::getCurrentLeagueEndDate() { return currentEnd(); }
void LeagueCalendar::setCurrentLeagueEndDate(const Kesto::Date& date) { currentEnd() = date; }
