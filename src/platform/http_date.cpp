/*
 * Parses the three HTTP date forms into milliseconds since 1970 UTC. Reader walks a string_view
 * with a cursor that advances only on a match. Each form function therefore builds its own Reader,
 * and a failed attempt leaves nothing behind for the next one. httpDateMs tries the preferred
 * form, then the dashed two-digit-year form, then the C library form. Only after a form matches
 * does it range-check the fields and convert the calendar date through std::chrono.
 */
#include "http_date.h"

#include <chrono>
#include <string_view>

namespace platform {

namespace {

// Day names are only matched; the weekday is never checked against the date.
const char* const shortDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const longDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads a text from left to right, each step taking exactly what it names.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool literal(std::string_view expected) {
        // substr clamps at the end, so a remainder shorter than expected simply fails, and the
        // cursor stays put on any mismatch.
        if (text_.substr(at_, expected.size()) != expected) return false;
        at_ += expected.size();
        return true;
    }
    // Exactly `count` digits.
    std::optional<int> digits(std::size_t count) {
        // at_ never passes the text's size, so this subtraction cannot wrap.
        if (text_.size() - at_ < count) return std::nullopt;
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = text_[at_ + i];
            if (c < '0' || c > '9') return std::nullopt;
            // "08" gives 0, then 0*10+8 = 8; at most four digits are read, well within int.
            value = value * 10 + (c - '0');
        }
        at_ += count;
        return value;
    }
    // The index of the name found here, among `names`.
    template <std::size_t N>
    std::optional<unsigned> oneOf(const char* const (&names)[N]) {
        // No name in any one list is a prefix of another in it, so order never decides a match;
        // "Monday, …" does match "Mon" in fixedForm, but then fails on ", ".
        for (unsigned i = 0; i < N; ++i)
            if (literal(names[i])) return i;
        return std::nullopt;
    }
    bool atEnd() const { return at_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

struct DateParts {
    int year = 0;
    // Unsigned because chrono::month takes an unsigned value.
    unsigned month = 0;  // 1 to 12
    int day = 0;
    int hour = 0, minute = 0, second = 0;
};

// "hh:mm:ss".
bool readTime(Reader& in, DateParts& date) {
    const auto h = in.digits(2);
    // Two digits give 00..99 here; httpDateMs rejects hours above 23 and similar.
    if (!h || !in.literal(":")) return false;
    const auto m = in.digits(2);
    if (!m || !in.literal(":")) return false;
    const auto s = in.digits(2);
    if (!s) return false;
    date.hour = *h, date.minute = *m, date.second = *s;
    return true;
}

bool readMonth(Reader& in, DateParts& date) {
    const auto m = in.oneOf(months);
    if (!m) return false;
    // Index 0 ("Jan") becomes month 1.
    date.month = *m + 1;
    return true;
}

// What follows the day's name and ", " in the two forms that end in GMT:
// "06 Nov 1994 08:49:37 GMT" or, with dashes and a two-digit year, "06-Nov-94 08:49:37 GMT".
std::optional<DateParts> dayMonthYearTimeGmt(Reader& in, std::string_view dash, std::size_t yearDigits) {
    DateParts date;
    const auto day = in.digits(2);
    if (!day || !in.literal(dash) || !readMonth(in, date) || !in.literal(dash)) return std::nullopt;
    const auto year = in.digits(yearDigits);
    // atEnd rejects trailing text; httpDateMs has already trimmed spaces and tabs from both ends.
    if (!year || !in.literal(" ") || !readTime(in, date) || !in.literal(" GMT") || !in.atEnd()) return std::nullopt;
    date.day = *day, date.year = *year;
    return date;
}

// "Sun, 06 Nov 1994 08:49:37 GMT", the preferred form.
std::optional<DateParts> fixedForm(std::string_view text) {
    Reader in(text);
    if (!in.oneOf(shortDays) || !in.literal(", ")) return std::nullopt;
    return dayMonthYearTimeGmt(in, " ", 4);
}

// "Sunday, 06-Nov-94 08:49:37 GMT", the obsolete form with a two-digit year.
std::optional<DateParts> rfc850Form(std::string_view text) {
    Reader in(text);
    if (!in.oneOf(longDays) || !in.literal(", ")) return std::nullopt;
    std::optional<DateParts> date = dayMonthYearTimeGmt(in, "-", 2);
    // 94 gives 1994, 70 gives 1970, 69 gives 2069.
    if (date) date->year += date->year < 70 ? 2000 : 1900;
    return date;
}

// "Sun Nov  6 08:49:37 1994", the C library's form, a one-digit day after a space.
std::optional<DateParts> asctimeForm(std::string_view text) {
    Reader in(text);
    DateParts date;
    if (!in.oneOf(shortDays) || !in.literal(" ") || !readMonth(in, date) || !in.literal(" ")) return std::nullopt;
    // A second space means a padded one-digit day ("Nov  6"); otherwise two digits are read, so
    // "Nov 16" and "Nov 06" both work.
    std::optional<int> day = in.literal(" ") ? in.digits(1) : in.digits(2);
    if (!day || !in.literal(" ") || !readTime(in, date) || !in.literal(" ")) return std::nullopt;
    const auto year = in.digits(4);
    if (!year || !in.atEnd()) return std::nullopt;
    date.day = *day, date.year = *year;
    return date;
}

}  // namespace

std::string_view trimHeaderValue(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    // A value of only spaces and tabs, or an empty one, yields an empty view.
    if (first == std::string_view::npos) return {};
    // For "  x " first is 2 and the last non-blank is 2, giving substr(2, 1) = "x".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<std::int64_t> httpDateMs(const std::string& text) {
    const std::string_view value = trimHeaderValue(text);
    std::optional<DateParts> date = fixedForm(value);
    if (!date) date = rfc850Form(value);
    if (!date) date = asctimeForm(value);
    // A second of 60 is accepted and simply adds 60 s to the minute.
    if (!date || date->hour > 23 || date->minute > 59 || date->second > 60) return std::nullopt;
    namespace chrono = std::chrono;
    const chrono::year_month_day day{chrono::year{date->year}, chrono::month{date->month},
                                     chrono::day{static_cast<unsigned>(date->day)}};
    // ok() rejects impossible dates such as 31 Feb or 29 Feb 1995, as well as day 0.
    if (!day.ok()) return std::nullopt;
    // sys_days counts days from 1970-01-01, so earlier dates come out negative.
    const auto midnight = chrono::duration_cast<chrono::milliseconds>(chrono::sys_days{day}.time_since_epoch());
    // The int64 first factor keeps the sum in 64 bits; 08:49:37 adds (28800 + 2940 + 37) * 1000 =
    // 31777000 ms.
    return midnight.count() + (std::int64_t{date->hour} * 3600 + date->minute * 60 + date->second) * 1000;
}

}  // namespace platform
