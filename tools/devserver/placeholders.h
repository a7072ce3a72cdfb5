#pragma once
// Placeholders in the demo files, filled at each request so that the demo
// never goes stale and its addresses point back at the running server.
//
//   {{server}}                 http://127.0.0.1:PORT
//   {{today}} {{today+3}}      a date relative to today, as yyyy-MM-dd
//   {{today-2|d/MM/yyyy}}      the same with a format: yyyy yy MM M dd d,
//                              MMMM and EEEE (Italian month and weekday
//                              names); other characters are copied
//   {{saturday}} {{saturday-1|EEEE d MMMM}}
//                              counted from the first Saturday after today
//                              (a week on when today is one), so a text that
//                              names the weekday stays true; any weekday
//                              from monday to sunday
// A placeholder that is none of these is left as it stands.

#include <chrono>
#include <string>
#include <string_view>

namespace devserver {

// What the placeholders of one answer are filled with.
struct PlaceholderValues {
    std::string server;                 // e.g. "http://127.0.0.1:8080"
    std::chrono::sys_days today;
};

std::string fillPlaceholders(std::string_view text, const PlaceholderValues& values);

// A date written with the format language above.
std::string formatDate(std::chrono::sys_days day, std::string_view format);

// Today in the machine's local time zone.
std::chrono::sys_days localToday();

// Reads "yyyy-MM-dd"; false when the text is not such a date.
bool parseIsoDate(std::string_view text, std::chrono::sys_days& day);

}  // namespace devserver
