#pragma once
// The current league period as the rest of the game sees it: the end date of the league being
// played. The league manager sets it when it reads its leagues; until then it is the unset date.

#include "engine/time/Date.h"

class LeagueCalendar {
public:
    static const Kesto::Date& getCurrentLeagueEndDate();
    static void setCurrentLeagueEndDate(const Kesto::Date& date);
};
