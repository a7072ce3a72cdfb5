// The utility subs of main that the news, newsletter, acts and events
// features share: numbers, service dates, deep copies and picture downloads.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "platform/dates.h"
#include "platform/error.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/serializer.h"
#include "shell/main.h"

namespace civora {
namespace {

// Characters begin..end (end exclusive) of a service date text; a text too
// short for them is an error, as for every cut of a date.
std::string cut(const std::string& s, std::size_t begin, std::size_t end) {
    if (end > s.size())
        throw platform::Error("Date text too short: \"" + s + "\" (needs " + std::to_string(end) + " characters)");
    return s.substr(begin, end - begin);
}

// Year, month and day of a year-month-day text, as the characters stand.
struct DayParts {
    std::string year, month, day;
};

DayParts dayParts(const std::string& s) {
    return {cut(s, 0, 4), cut(s, 5, 7), cut(s, 8, 10)};
}

// A date part is a number only when every character of it is a digit: "3-"
// or "5T" is a date written another way, not the month 3 or the day 5.
int partNumber(const std::string& part, const std::string& s) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const bool digits = !part.empty() && std::all_of(part.begin(), part.end(), isDigit);
    if (!digits) throw platform::Error("Date part \"" + part + "\" of \"" + s + "\" is not a number");
    return std::stoi(part);
}

// Local midnight that begins the day of a year-month-day text.
std::int64_t midnightOf(const std::string& s, const DayParts& parts) {
    return platform::dates::dateOf(partNumber(parts.year, s), partNumber(parts.month, s), partNumber(parts.day, s));
}

// Whether a text is an http or https address (scheme in any case).
bool isWebAddress(const std::string& url) {
    const auto startsWith = [&url](const std::string& scheme) {
        if (url.size() < scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

}  // namespace

int Main::cint(double d) {
    if (std::isnan(d)) return 0;
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    if (d <= lowest) return std::numeric_limits<int>::min();
    if (d >= highest) return std::numeric_limits<int>::max();
    return static_cast<int>(std::trunc(d));
}

platform::Map Main::copymap(const platform::Map& m) {
    platform::Serializer serializer;
    return serializer.fromBytes(serializer.toBytes(platform::Value(m))).asMap();
}

std::int64_t Main::datetolong(const std::string& s) {
    const std::int64_t midnight = midnightOf(s, dayParts(s));
    // The midnight that ends the day: callers show an event until then.
    return platform::dates::addPeriod(midnight, 0, 0, 1);
}

std::int64_t Main::datetolongfb(const std::string& s) { return datetolong(s); }

std::string Main::formatodata(const std::string& s, bool longForm) {
    try {
        const DayParts parts = dayParts(s);
        const std::int64_t midnight = midnightOf(s, parts);
        const std::string longText = platform::dates::format(midnight, "EEEE") + " " +
                                     std::to_string(platform::dates::dayOfMonth(midnight)) + " " +
                                     platform::dates::format(midnight, "MMMM") + " " +
                                     std::to_string(platform::dates::year(midnight));
        if (longForm) return longText;
        return parts.day + "/" + parts.month + "/" + parts.year;
    } catch (const std::exception& e) {
        platform::log(e.what());
        return "";
    }
}

std::string Main::formatoora(const std::string& s) { return cut(s, 11, 16); }

// Waits for the picture's job; a failed download or a body that is not a
// picture leaves the view as it was. Addresses come from remote answers: only
// web ones are asked for, so none reads a local file.
platform::Sub Main::DownloadImage(std::string url, platform::ImageViewPtr view) {
    if (!isWebAddress(url)) co_return;
    auto job = platform::HttpJob::create("", *this);
    job->download(url);
    co_await job->done();
    if (job->success()) {
        try {
            view->setBitmap(job->getBitmap());
        } catch (const platform::Error& e) {
            platform::log(e.what());
        }
    }
    job->release();
}

}  // namespace civora
