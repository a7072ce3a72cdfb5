#pragma once
// The texts an entity's opening calendar shows: the line of its item (today's
// opening periods, else the next day that has a record) and the weekly
// timetable a tap shows. Weekday records count 1 Monday to 7 Sunday.

#include <string>

#include "platform/value.h"

namespace civora {

// "Lunedì" .. "Domenica" for 1 .. 7; empty for any other number.
std::string dayName(int weekDay);

// The calendar item's line for the records of `weekDays` (a list, or null for
// none) on the runtime's day of the week `dayOfWeek` (1 Sunday .. 7
// Saturday). Throws Error when `weekDays` or a record's schedules are neither
// a list nor missing.
std::string calendarLine(const platform::Value& weekDays, int dayOfWeek);

// Every record's day name and periods, one per line, in list order.
std::string weeklyTimetable(const platform::Value& weekDays);

}  // namespace civora
