#pragma once
// Date utilities over ticks (ms since 1970 UTC), in the clock's time zone.
// Weekday and month names follow the device language (Italian by default).

#include <cstdint>
#include <string>

namespace platform::dates {

// Local midnight of a calendar day; throws Error for a date that cannot be formed.
std::int64_t dateOf(int year, int month, int day);
// Adds years, months and days by the calendar (a day over a summer-time change is still one day).
std::int64_t addPeriod(std::int64_t ticks, int years, int months, int days);
// Calendar days from a to b (negative when b is earlier).
int daysBetween(std::int64_t a, std::int64_t b);

int dayOfWeek(std::int64_t ticks);  // 1 Sunday .. 7 Saturday
int dayOfMonth(std::int64_t ticks);
int month(std::int64_t ticks);
int year(std::int64_t ticks);
int hour(std::int64_t ticks);
int minute(std::int64_t ticks);

// Formats with a pattern ("EEEE", "MMMM", "yyyy-MM-dd", "HH:mm", "dd/MM/yyyy").
std::string format(std::int64_t ticks, const std::string& pattern);

// The global date format: process state that the date helpers save and restore.
std::string dateFormat();
void setDateFormat(const std::string& pattern);
std::string formatDate(std::int64_t ticks);        // with the global format
std::int64_t parseDate(const std::string& text);   // with the global format; throws Error

// Sets the global date format for its lifetime and puts the previous one back.
class ScopedDateFormat {
public:
    explicit ScopedDateFormat(const std::string& pattern);
    ~ScopedDateFormat();
    ScopedDateFormat(const ScopedDateFormat&) = delete;
    ScopedDateFormat& operator=(const ScopedDateFormat&) = delete;

private:
    std::string saved_;
};

// Language of weekday and month names ("it" unless the deployment says otherwise).
void setLanguage(const std::string& language);
std::string language();

}  // namespace platform::dates
