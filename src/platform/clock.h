#pragma once
// "Now" for the whole program. Tests and the drive tool pin it to a date
// and time zone; a pinned clock still advances with real time from the pin.

#include <cstdint>
#include <string>

namespace platform::clock {

constexpr std::int64_t ticksPerSecond = 1000;
constexpr std::int64_t ticksPerDay = 86400000;

std::int64_t now();  // ms since 1970 UTC
// Pins "now" to a local date-time "YYYY-MM-DDTHH:MM" in the current zone; throws Error when malformed.
void pin(const std::string& localDateTime);
void pinTicks(std::int64_t ticks);
void unpin();
// IANA zone name ("Europe/Rome"); empty gives the system zone. Throws Error for an unknown zone.
void setTimeZone(const std::string& zone);
std::string timeZone();

}  // namespace platform::clock
