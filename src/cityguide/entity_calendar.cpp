#include "cityguide/entity_calendar.h"

#include <array>

#include "platform/error.h"

namespace civora {
namespace {

constexpr std::array<const char*, 7> kDayNames = {"Lunedì", "Martedì", "Mercoledì", "Giovedì",
                                                  "Venerdì", "Sabato", "Domenica"};
constexpr const char* kNoValue = "NESSUN VALORE TROVATO";
constexpr const char* kPeriodGap = "    ";

// The records of a list value; a missing list has none, anything else is malformed.
const std::vector<platform::Value>& recordsOf(const platform::Value& list, const char* what) {
    static const std::vector<platform::Value> none;
    if (list.isNull()) return none;
    if (!list.isList()) throw platform::Error(std::string(what) + " is not a list: " + list.toText());
    return list.asList().items();
}

// "start - end" for each schedule of one weekday record, separated by four spaces.
std::string periodsOf(const platform::Value& weekDay) {
    std::string text;
    bool first = true;
    for (const platform::Value& schedule : recordsOf(weekDay["Schedules"], "Schedules")) {
        if (!first) text += kPeriodGap;
        first = false;
        text += schedule["StartTime"].toText() + " - " + schedule["EndTime"].toText();
    }
    return text;
}

bool isDay(const platform::Value& weekDay, int day) { return weekDay["WeekDay"].equalsNumber(day); }

}  // namespace

std::string dayName(int weekDay) {
    if (weekDay < 1 || weekDay > 7) return "";
    return kDayNames[static_cast<std::size_t>(weekDay - 1)];
}

std::string calendarLine(const platform::Value& weekDays, int dayOfWeek) {
    const auto& records = recordsOf(weekDays, "WeekDays");
    // The runtime's week starts on Sunday, the calendar's on Monday.
    int day = dayOfWeek - 1;
    if (day == 0) day = 7;

    // Today's periods; two records of the same day join like two periods.
    std::string line;
    for (const platform::Value& record : records) {
        if (!isDay(record, day)) continue;
        const std::string periods = periodsOf(record);
        if (periods.empty()) continue;
        if (!line.empty()) line += kPeriodGap;
        line += periods;
    }
    if (!line.empty()) return line;

    // Else the next day with a record, named; the seventh step is today again.
    for (int step = 0; step < 7; ++step) {
        day = day % 7 + 1;
        for (const platform::Value& record : records)
            if (isDay(record, day)) return dayName(day) + "  " + periodsOf(record);
    }
    return kNoValue;
}

std::string weeklyTimetable(const platform::Value& weekDays) {
    std::string text;
    for (const platform::Value& record : recordsOf(weekDays, "WeekDays")) {
        for (int day = 1; day <= 7; ++day)
            if (isDay(record, day)) text += dayName(day) + "\n";
        for (const platform::Value& schedule : recordsOf(record["Schedules"], "Schedules"))
            text += schedule["StartTime"].toText() + " - " + schedule["EndTime"].toText() + "\n";
    }
    return text;
}

}  // namespace civora
