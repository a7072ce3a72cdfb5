/*
 * Implements the calendar helpers on Qt dates in the clock's time zone, with two pieces of plain
 * process state: the global pattern and the language of names. One pattern walker splits a pattern
 * into letter runs and literal text. It drives both format(), which appends each field, and
 * parseDate(), which consumes the same fields from the text in order and then builds the instant
 * in the clock's zone. A letter with no case throws in both directions.
 */
#include "dates.h"

#include <QDateTime>
#include <QLocale>

#include <functional>

#include "clock_qt.h"
#include "error.h"

namespace platform::dates {

namespace {

// The global pattern; ScopedDateFormat saves and restores it, and parseDate copies it once so its
// error names the pattern it used.
std::string globalFormat = "MM/dd/yyyy";
std::string currentLanguage = "it";

QDateTime local(std::int64_t ticks) { return QDateTime::fromMSecsSinceEpoch(ticks, clock::qtZone()); }

QLocale namesLocale() { return QLocale(QString::fromStdString(currentLanguage)); }

// Pads the magnitude with zeros and puts the sign in front, so padded(-5, 3) gives "-005"; a wider
// number is never cut, so padded(2024, 2) gives "2024".
std::string padded(int n, int width) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return n < 0 ? "-" + digits : digits;
}

// Walks a date pattern: runs of one letter are fields, text in single quotes
// and every other character are literal ('' is a quote).
void walkPattern(const std::string& pattern, const std::function<void(char, int)>& field,
                 const std::function<void(const std::string&)>& literal) {
    std::size_t i = 0, n = pattern.size();
    while (i < n) {
        char c = pattern[i];
        // A quoted run ends at the next lone quote, and a doubled quote inside it adds one quote,
        // so 'o''clock' gives the literal o'clock; an unclosed run takes the rest of the pattern.
        if (c == '\'') {
            if (i + 1 < n && pattern[i + 1] == '\'') {
                literal("'");
                i += 2;
                continue;
            }
            std::size_t end = i + 1;
            std::string text;
            while (end < n) {
                if (pattern[end] == '\'') {
                    if (end + 1 < n && pattern[end + 1] == '\'') {
                        text += '\'';
                        end += 2;
                        continue;
                    }
                    break;
                }
                text += pattern[end++];
            }
            literal(text);
            i = end + 1;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            std::size_t end = i;
            while (end < n && pattern[end] == c) ++end;
            field(c, static_cast<int>(end - i));
            i = end;
        } else {
            literal(std::string(1, c));
            ++i;
        }
    }
}

[[noreturn]] void unknownLetter(char c, const std::string& pattern) {
    throw Error(std::string("Unknown date pattern letter '") + c + "' in \"" + pattern + "\"");
}

}  // namespace

std::int64_t dateOf(int year, int month, int day) {
    QDate date(year, month, day);
    if (!date.isValid())
        throw Error("Invalid date: " + std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day));
    // Midnight is taken in the clock's zone, so the same date gives different ticks after
    // setTimeZone.
    return QDateTime(date, QTime(0, 0), clock::qtZone()).toMSecsSinceEpoch();
}

std::int64_t addPeriod(std::int64_t ticks, int years, int months, int days) {
    // Years, then months, then days are added to the local date-time, and the order matters at
    // month ends: from 31 January, one month gives the last day of February before any days are
    // added.
    return local(ticks).addYears(years).addMonths(months).addDays(days).toMSecsSinceEpoch();
}

int daysBetween(std::int64_t a, std::int64_t b) {
    // Only the local calendar dates are compared, so 23:59 to 00:01 the next day counts as 1.
    return static_cast<int>(local(a).date().daysTo(local(b).date()));
}

// Qt numbers Monday 1 to Sunday 7; % 7 + 1 maps Sunday 7 to 1 and Monday 1 to 2.
int dayOfWeek(std::int64_t ticks) { return local(ticks).date().dayOfWeek() % 7 + 1; }
int dayOfMonth(std::int64_t ticks) { return local(ticks).date().day(); }
int month(std::int64_t ticks) { return local(ticks).date().month(); }
int year(std::int64_t ticks) { return local(ticks).date().year(); }
int hour(std::int64_t ticks) { return local(ticks).time().hour(); }
int minute(std::int64_t ticks) { return local(ticks).time().minute(); }

std::string format(std::int64_t ticks, const std::string& pattern) {
    QDateTime dt = local(ticks);
    QDate date = dt.date();
    QTime time = dt.time();
    QLocale names = namesLocale();
    std::string out;
    walkPattern(
        pattern,
        [&](char c, int count) {
            switch (c) {
            // yy gives the last two digits, so 2024 becomes "24"; any other count pads the full
            // year, so y gives "2024".
            case 'y': out += count == 2 ? padded(date.year() % 100, 2) : padded(date.year(), count); break;
            case 'M':
            case 'L':
                if (count >= 3) {
                    // Three letters give the short name and four or more the long one; L asks for
                    // the standalone form, which some languages inflect differently.
                    auto form = count == 3 ? QLocale::ShortFormat : QLocale::LongFormat;
                    out += (c == 'M' ? names.monthName(date.month(), form)
                                     : names.standaloneMonthName(date.month(), form))
                               .toStdString();
                } else {
                    out += padded(date.month(), count);
                }
                break;
            case 'd': out += padded(date.day(), count); break;
            case 'E':
                // dayName takes Qt's Monday-first number directly, unlike dayOfWeek() above.
                out += names.dayName(date.dayOfWeek(), count >= 4 ? QLocale::LongFormat : QLocale::ShortFormat)
                           .toStdString();
                break;
            case 'H': out += padded(time.hour(), count); break;
            // On the 12-hour clock, hours 0 and 12 show as 12 and hour 13 shows as 1.
            case 'h': out += padded(time.hour() % 12 == 0 ? 12 : time.hour() % 12, count); break;
            case 'm': out += padded(time.minute(), count); break;
            case 's': out += padded(time.second(), count); break;
            // S is the milliseconds padded to the count, not a fraction: SSS on 5 ms gives "005",
            // and S gives "5".
            case 'S': out += padded(time.msec(), count); break;
            case 'a': out += (time.hour() < 12 ? names.amText() : names.pmText()).toStdString(); break;
            default: unknownLetter(c, pattern);
            }
        },
        [&](const std::string& text) { out += text; });
    return out;
}

std::string dateFormat() { return globalFormat; }
void setDateFormat(const std::string& pattern) { globalFormat = pattern; }
std::string formatDate(std::int64_t ticks) { return format(ticks, globalFormat); }

std::int64_t parseDate(const std::string& text) {
    const std::string pattern = globalFormat;
    auto unparseable = [&]() -> Error {
        return Error("Unparseable date: \"" + text + "\" (format \"" + pattern + "\")");
    };
    // A field missing from the pattern keeps its default here, so a pattern of only HH:mm parses
    // to that time on 1 January 1970 in the clock's zone.
    int y = 1970, mo = 1, d = 1, h = 0, mi = 0, s = 0, ms = 0;
    bool pm = false, hasAmPm = false;
    std::size_t pos = 0;
    QLocale names = namesLocale();

    // Reads at least one and at most maxDigits digits; a shorter run is accepted, so with
    // MM/dd/yyyy the text "3/7/2024" parses, and any digits past the cap are left for the next
    // step.
    auto readNumber = [&](int maxDigits) {
        std::size_t start = pos;
        while (pos < text.size() && pos - start < static_cast<std::size_t>(maxDigits) && text[pos] >= '0' &&
               text[pos] <= '9')
            ++pos;
        if (pos == start) throw unparseable();
        return std::stoi(text.substr(start, pos - start));
    };
    // Takes the first name, in calendar order, that begins the rest of the text, ignoring case;
    // pos moves by the name's UTF-8 length so it stays an index into text.
    auto readName = [&](const std::function<QString(int, QLocale::FormatType)>& nameOf, int count, int last) {
        QString rest = QString::fromStdString(text.substr(pos));
        auto form = count >= 4 ? QLocale::LongFormat : QLocale::ShortFormat;
        for (int i = 1; i <= last; ++i) {
            QString name = nameOf(i, form);
            if (!name.isEmpty() && rest.startsWith(name, Qt::CaseInsensitive)) {
                pos += name.toStdString().size();
                return i;
            }
        }
        throw unparseable();
    };

    walkPattern(
        pattern,
        [&](char c, int count) {
            switch (c) {
            case 'y':
                // yy reads two digits and places them in 2000 to 2099, so "24" is 2024; any other
                // count reads up to four digits as they stand.
                y = readNumber(count == 2 ? 2 : 4);
                if (count == 2) y += 2000;
                break;
            case 'M':
            case 'L':
                mo = count >= 3 ? readName([&](int i, QLocale::FormatType f) { return names.monthName(i, f); }, count, 12)
                                : readNumber(2);
                break;
            case 'd': d = readNumber(2); break;
            // The weekday must be a valid name, but it is not compared with the date that is
            // parsed.
            case 'E': readName([&](int i, QLocale::FormatType f) { return names.dayName(i, f); }, count, 7); break;
            case 'H': h = readNumber(2); break;
            // h reads 12 as 0, so with an a field "12 AM" is hour 0 and "12 PM" becomes hour 12
            // once 12 is added below.
            case 'h': h = readNumber(2) % 12; break;
            case 'm': mi = readNumber(2); break;
            case 's': s = readNumber(2); break;
            case 'S': ms = readNumber(3); break;
            case 'a': {
                QString rest = QString::fromStdString(text.substr(pos));
                hasAmPm = true;
                if (rest.startsWith(names.amText(), Qt::CaseInsensitive)) {
                    pos += names.amText().toStdString().size();
                } else if (rest.startsWith(names.pmText(), Qt::CaseInsensitive)) {
                    pos += names.pmText().toStdString().size();
                    pm = true;
                } else {
                    throw unparseable();
                }
                break;
            }
            default: unknownLetter(c, pattern);
            }
        },
        [&](const std::string& literal) {
            // Literal text must match byte for byte, case included.
            if (text.compare(pos, literal.size(), literal) != 0) throw unparseable();
            pos += literal.size();
        });
    // Leftover text is refused, so "03/07/2024x" does not parse.
    if (pos != text.size()) throw unparseable();
    // The PM shift comes after the walk because the a field may stand before or after the hour in
    // the pattern.
    if (hasAmPm && pm) h += 12;
    QDate date(y, mo, d);
    QTime time(h, mi, s, ms);
    // Out-of-range fields such as month 13 or 25:00 are caught here, not while reading; 29
    // February passes only in a leap year.
    if (!date.isValid() || !time.isValid()) throw unparseable();
    return QDateTime(date, time, clock::qtZone()).toMSecsSinceEpoch();
}

// The previous pattern is saved before the new one is set, so nested scopes restore in reverse
// order as they unwind.
ScopedDateFormat::ScopedDateFormat(const std::string& pattern) : saved_(globalFormat) { globalFormat = pattern; }
ScopedDateFormat::~ScopedDateFormat() { globalFormat = saved_; }

// An empty language resets the names to Italian instead of leaving an empty code.
void setLanguage(const std::string& language) { currentLanguage = language.empty() ? "it" : language; }
std::string language() { return currentLanguage; }

}  // namespace platform::dates
