/*
 * Fills {{...}} placeholders in text, and formats and parses dates. fillPlaceholders finds each {{
 * and its }} and hands the inside to expand, keeping the placeholder verbatim when expand declines
 * it. expand resolves server, or a base day from countedFrom plus an optional signed day offset
 * and a format after the bar. formatDate renders that day with Italian month and weekday names,
 * and localToday and parseIsoDate supply the day that dates count from.
 */
#include "placeholders.h"

#include <array>
#include <charconv>
#include <ctime>
#include <optional>

namespace devserver {

namespace chr = std::chrono;

namespace {

constexpr std::array<const char*, 12> kMonths = {
    "gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno",
    "luglio", "agosto", "settembre", "ottobre", "novembre", "dicembre"};

// Indexed by chrono's weekday encoding: 0 Sunday .. 6 Saturday.
constexpr std::array<const char*, 7> kWeekdays = {
    "domenica", "lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato"};

std::string padded(unsigned value, int width) {
    std::string digits = std::to_string(value);
    // Pads on the left only; a value longer than width is kept whole, so 12345 with width 4 stays
    // 12345.
    while (static_cast<int>(digits.size()) < width)
        digits.insert(digits.begin(), '0');
    return digits;
}

bool startsWith(std::string_view text, size_t pos, std::string_view token) {
    return text.substr(pos, token.size()) == token;
}

// The names a placeholder may count from besides "today", in chrono's
// weekday encoding.
constexpr std::array<std::string_view, 7> kDayNames = {
    "sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};

// The day a placeholder counts from, taken off the front of `inside`: today,
// or the first day of the named weekday after today.
std::optional<chr::sys_days> countedFrom(std::string_view& inside, chr::sys_days today) {
    // today is tried before the weekday names; the matched prefix is removed, leaving a remainder
    // such as +3|d/MM in inside for the caller.
    if (inside.starts_with("today")) {
        inside.remove_prefix(5);
        return today;
    }
    for (unsigned encoding = 0; encoding < kDayNames.size(); ++encoding) {
        if (!inside.starts_with(kDayNames[encoding]))
            continue;
        inside.remove_prefix(kDayNames[encoding].size());
        // Weekday subtraction is modulo 7 and never negative: from a Friday, monday gives 1 - 5 =
        // 3 days ahead. The same weekday gives 0, which becomes 7, so a named day always lies
        // after today.
        const chr::days ahead = chr::weekday(encoding) - chr::weekday(today);
        return today + (ahead == chr::days(0) ? chr::days(7) : ahead);
    }
    return std::nullopt;
}

// The value of one placeholder's inside ("today+3|d/MM"), or nothing when it
// is not a placeholder of ours.
std::optional<std::string> expand(std::string_view inside, const PlaceholderValues& values) {
    if (inside == "server")
        return values.server;
    std::string_view rest = inside;
    const std::optional<chr::sys_days> from = countedFrom(rest, values.today);
    if (!from)
        return std::nullopt;
    std::string_view format = "yyyy-MM-dd";
    // Everything after the first bar is the format; without a bar the default yyyy-MM-dd applies.
    if (const size_t bar = rest.find('|'); bar != std::string_view::npos) {
        format = rest.substr(bar + 1);
        rest = rest.substr(0, bar);
    }
    int offset = 0;
    if (!rest.empty()) {
        if (rest[0] != '+' && rest[0] != '-')
            return std::nullopt;
        const char* first = rest.data() + 1;
        const char* last = rest.data() + rest.size();
        const auto [end, error] = std::from_chars(first, last, offset);
        // The sign must be followed by digits and nothing else: today+ alone or today+3x is not
        // ours and stays as written.
        if (error != std::errc() || end != last || first == last)
            return std::nullopt;
        if (rest[0] == '-')
            offset = -offset;
    }
    // Example: with today being day 5 of a month, {{today+1|d}} gives 6.
    return formatDate(*from + chr::days(offset), format);
}

}  // namespace

std::string formatDate(chr::sys_days day, std::string_view format) {
    const chr::year_month_day date(day);
    const unsigned year = static_cast<unsigned>(static_cast<int>(date.year()));
    const unsigned month = static_cast<unsigned>(date.month());
    const unsigned dayOfMonth = static_cast<unsigned>(date.day());
    std::string out;
    size_t pos = 0;
    while (pos < format.size()) {
        // Longer tokens are tried first, so MMMM wins over MM and M, and yyyy over yy; any other
        // character, such as a slash or a space, is copied. Day 5 of month 3 gives 5/03 with d/MM
        // and marzo with MMMM.
        if (startsWith(format, pos, "yyyy")) { out += padded(year, 4); pos += 4; }
        else if (startsWith(format, pos, "yy")) { out += padded(year % 100, 2); pos += 2; }
        else if (startsWith(format, pos, "MMMM")) { out += kMonths[month - 1]; pos += 4; }
        else if (startsWith(format, pos, "MM")) { out += padded(month, 2); pos += 2; }
        else if (startsWith(format, pos, "M")) { out += std::to_string(month); pos += 1; }
        else if (startsWith(format, pos, "EEEE")) { out += kWeekdays[chr::weekday(day).c_encoding()]; pos += 4; }
        else if (startsWith(format, pos, "dd")) { out += padded(dayOfMonth, 2); pos += 2; }
        else if (startsWith(format, pos, "d")) { out += std::to_string(dayOfMonth); pos += 1; }
        else { out += format[pos]; pos += 1; }
    }
    return out;
}

std::string fillPlaceholders(std::string_view text, const PlaceholderValues& values) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (true) {
        const size_t open = text.find("{{", pos);
        if (open == std::string_view::npos)
            break;
        const size_t close = text.find("}}", open + 2);
        // A {{ with no closing }} ends the scan, and the rest of the text, that {{ included, is
        // appended unchanged below.
        if (close == std::string_view::npos)
            break;
        out.append(text.substr(pos, open - pos));
        if (const auto value = expand(text.substr(open + 2, close - open - 2), values))
            out += *value;
        else
            out.append(text.substr(open, close + 2 - open));
        // Scanning resumes after the }}, so a placeholder's inside is never searched again, even
        // when it was kept verbatim.
        pos = close + 2;
    }
    out.append(text.substr(pos));
    return out;
}

chr::sys_days localToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0; the day is the calendar day in the process's
    // local time zone.
    return chr::sys_days(chr::year(local.tm_year + 1900) / (local.tm_mon + 1) / local.tm_mday);
}

bool parseIsoDate(std::string_view text, chr::sys_days& day) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    int year = 0;
    unsigned month = 0;
    unsigned dayOfMonth = 0;
    const auto number = [&](size_t from, size_t length, auto& value) {
        const char* first = text.data() + from;
        const auto [end, error] = std::from_chars(first, first + length, value);
        return error == std::errc() && end == first + length;
    };
    // Each field must be digits over its full width; a one-digit month already fails the length
    // and dash checks, and a letter within a field fails here.
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, dayOfMonth))
        return false;
    const chr::year_month_day date{chr::year{year}, chr::month{month}, chr::day{dayOfMonth}};
    // ok rejects impossible days such as month 13 or day 30 of month 2, and day is written only on
    // success.
    if (!date.ok())
        return false;
    day = chr::sys_days(date);
    return true;
}

}  // namespace devserver
