// The demo town's dates and weekdays: a weekday placeholder counts from the
// next day of that name, so every weekday the demo names agrees with its date.

#include <algorithm>
#include <chrono>
#include <iterator>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "support/devserver_process.h"
#include "support/temp_dir.h"
#include "unit/devserver_client.h"

namespace {

using namespace devservertest;
using testsupport::DevserverProcess;

// A day of a week that runs across the end of a year, Thursday to Wednesday.
constexpr const char* kWeekAcrossTheYear[] = {"2029-12-27", "2029-12-28", "2029-12-29", "2029-12-30",
                                              "2029-12-31", "2030-01-01", "2030-01-02"};

TEST(DevserverWeekdays, AWeekdayPlaceholderCountsFromTheNextDayOfThatName) {
    testsupport::TempDir folder;
    const fs::path data = fs::path(folder.path()) / "data";
    writeFile(data / "deployment.json", readFile(kDemo / "deployment.json"));
    writeFile(data / "repos" / "Civora" / "prova" / "giorni.txt",
              "{{saturday|EEEE d MMMM yyyy}}|{{saturday-1|EEEE d/MM}}|{{saturday+1|EEEE d/MM}}|"
              "{{monday|EEEE d/MM/yyyy}}|{{sundays}}|{{sabato}}");
    const std::string thisWeekend = "sabato 29 dicembre 2029|venerdì 28/12|domenica 30/12|";
    const std::string nextWeekend = "sabato 5 gennaio 2030|venerdì 4/01|domenica 6/01|";
    const std::string unknown = "|{{sundays}}|{{sabato}}";
    const std::string expected[] = {
        thisWeekend + "lunedì 31/12/2029" + unknown,  // Thursday
        thisWeekend + "lunedì 31/12/2029" + unknown,  // Friday: the Friday before is today
        nextWeekend + "lunedì 31/12/2029" + unknown,  // Saturday: the next one is a week on
        nextWeekend + "lunedì 31/12/2029" + unknown,  // Sunday
        nextWeekend + "lunedì 7/01/2030" + unknown,   // Monday: the next Monday is a week on
        nextWeekend + "lunedì 7/01/2030" + unknown,   // Tuesday, in the new year
        nextWeekend + "lunedì 7/01/2030" + unknown,   // Wednesday
    };
    for (std::size_t i = 0; i < std::size(kWeekAcrossTheYear); ++i) {
        SCOPED_TRACE(kWeekAcrossTheYear[i]);
        DevserverProcess server(data.string(), kWeekAcrossTheYear[i]);
        auto client = clientOf(server);
        const auto res = client.Get("/raw/Civora/prova/master/giorni.txt");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        EXPECT_EQ(res->body, expected[i]);
    }
}

// The date of a day and month that lies nearest to today, in today's year or next to it.
std::chrono::sys_days nearestDate(std::chrono::sys_days today, unsigned month, unsigned day) {
    const int year = static_cast<int>(std::chrono::year_month_day(today).year());
    const auto on = [&](int y) { return std::chrono::sys_days{std::chrono::year{y} / std::chrono::month{month} / std::chrono::day{day}};
    };
    const auto distance = [&](std::chrono::sys_days d) { return std::chrono::abs(d - today); };
    std::chrono::sys_days nearest = on(year);
    for (const int y : {year - 1, year + 1})
        if (distance(on(y)) < distance(nearest)) nearest = on(y);
    return nearest;
}

// Every weekday that the demo's home page and news name before a date is that
// date's weekday, whatever day the server counts from.
TEST(DevserverWeekdays, TheDemoNamesEachDateByItsOwnWeekday) {
    const char* weekdays[] = {"domenica", "lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato"};
    const char* months[] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                            "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};
    const std::regex named("(domenica|lunedì|martedì|mercoledì|giovedì|venerdì|sabato) (\\d{1,2}) "
                           "(gennaio|febbraio|marzo|aprile|maggio|giugno|luglio|agosto|settembre|ottobre|novembre|"
                           "dicembre)");
    for (const char* pinned : kWeekAcrossTheYear) {
        SCOPED_TRACE(pinned);
        DevserverProcess server(kDemo.string(), pinned);
        auto client = clientOf(server);
        const std::chrono::sys_days today{std::chrono::year{std::stoi(std::string(pinned, 4))} /
                                          static_cast<int>(std::stoi(pinned + 5)) /
                                          static_cast<int>(std::stoi(pinned + 8))};
        int saturdays = 0;
        for (const char* path : {"/news/orvenzo/newsorvenzo", "/raw/Civora/config/master/home_ios.html"}) {
            const auto res = client.Get(path);
            ASSERT_TRUE(res);
            ASSERT_EQ(res->status, 200);
            const std::string text = lowerAscii(res->body);
            for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it) {
                const std::smatch& m = *it;
                const auto month = static_cast<unsigned>(std::find(std::begin(months), std::end(months), m[3].str()) -
                                                         std::begin(months) + 1);
                const std::chrono::sys_days date =
                    nearestDate(today, month, static_cast<unsigned>(std::stoi(m[2].str())));
                EXPECT_EQ(m[1].str(), weekdays[std::chrono::weekday(date).c_encoding()]) << m[0].str();
                saturdays += m[1].str() == "sabato";
            }
        }
        // The bulky-waste day is always a Saturday with its date.
        EXPECT_GE(saturdays, 2);
    }
}

}  // namespace
