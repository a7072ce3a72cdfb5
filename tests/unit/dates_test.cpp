// The clock and the date utilities, in Orvenzo's time zone.

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/error.h"
#include "platform/runtime.h"

namespace clk = platform::clock;
namespace dates = platform::dates;

namespace {

// Every case runs in Europe/Rome with Italian names and the default date format.
class Dates : public testing::Test {
protected:
    // The zone, language and date format are global, so SetUp fixes the zone and language and
    // saves the format for TearDown.
    void SetUp() override {
        clk::setTimeZone("Europe/Rome");
        dates::setLanguage("it");
        savedFormat_ = dates::dateFormat();
    }
    // Undoes what cases change: the pinned clock, the zone, the language and the saved date
    // format.
    void TearDown() override {
        clk::unpin();
        clk::setTimeZone("");
        dates::setLanguage("it");
        dates::setDateFormat(savedFormat_);
    }

private:
    std::string savedFormat_;
};

// One hour in ticks, which are milliseconds.
constexpr std::int64_t hourTicks = 3600000;

}  // namespace

TEST_F(Dates, LocalMidnightAndDateParts) {
    std::int64_t monday = dates::dateOf(2018, 3, 5);
    EXPECT_EQ(monday, 1520204400000);  // 2018-03-04T23:00Z, midnight in Rome
    // dayOfWeek counts Sunday as 1 through Saturday as 7.
    EXPECT_EQ(dates::dayOfWeek(monday), 2);
    EXPECT_EQ(dates::dayOfWeek(dates::dateOf(2018, 3, 4)), 1);   // Sunday
    EXPECT_EQ(dates::dayOfWeek(dates::dateOf(2018, 3, 10)), 7);  // Saturday
    EXPECT_EQ(dates::dayOfMonth(monday), 5);
    EXPECT_EQ(dates::month(monday), 3);
    EXPECT_EQ(dates::year(monday), 2018);
    // 90 minutes after local midnight reads as 1:30.
    EXPECT_EQ(dates::hour(monday + 90 * 60000), 1);
    EXPECT_EQ(dates::minute(monday + 90 * 60000), 30);
    // A day that does not exist in the month is an error, not rolled over.
    EXPECT_THROW(dates::dateOf(2018, 2, 30), platform::Error);
}

TEST_F(Dates, NamesComeInTheDeviceLanguage) {
    std::int64_t monday = dates::dateOf(2018, 3, 5);
    // Names follow the language set in SetUp, lowercase in Italian.
    EXPECT_EQ(dates::format(monday, "EEEE"), "lunedì");
    EXPECT_EQ(dates::format(monday, "MMMM"), "marzo");
    EXPECT_EQ(dates::format(monday, "EEEE d MMMM yyyy"), "lunedì 5 marzo 2018");
    EXPECT_EQ(dates::format(dates::dateOf(2018, 8, 25), "EEEE"), "sabato");
    dates::setLanguage("en");
    EXPECT_EQ(dates::format(monday, "EEEE d MMMM"), "Monday 5 March");
}

TEST_F(Dates, PatternsWithNumbersAndQuotedText) {
    // The instant is 14:07:09 local time on 5 March 2018.
    std::int64_t t = dates::dateOf(2018, 3, 5) + 14 * hourTicks + 7 * 60000 + 9000;
    struct Case {
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {
        {"yyyy-MM-dd", "2018-03-05"},
        {"dd/MM/yyyy", "05/03/2018"},
        {"HH:mm", "14:07"},
        {"h:mm:ss", "2:07:09"},
        {"d/M/yy", "5/3/18"},
        {"'ore' HH 'e' mm", "ore 14 e 07"},
        {"dd''MM", "05'03"},
    };
    // Quoted text is copied as written, and a doubled quote gives one apostrophe.
    for (const auto& c : cases) EXPECT_EQ(dates::format(t, c.pattern), c.text) << c.pattern;
    // An unknown pattern letter throws rather than being copied.
    EXPECT_THROW(dates::format(t, "yyyy-QQ"), platform::Error);
}

TEST_F(Dates, PeriodsAreAddedByTheCalendar) {
    // Summer time starts on 2018-03-25: one day later is still 10:00, 23 hours on.
    std::int64_t before = dates::dateOf(2018, 3, 24) + 10 * hourTicks;
    std::int64_t after = dates::addPeriod(before, 0, 0, 1);
    // The clocks move forward that night, so one calendar day is only 23 hours.
    EXPECT_EQ(after - before, 23 * hourTicks);
    EXPECT_EQ(dates::hour(after), 10);
    EXPECT_EQ(dates::daysBetween(before, after), 1);

    // 31 January plus one month clamps to the last day of February.
    EXPECT_EQ(dates::format(dates::addPeriod(dates::dateOf(2018, 1, 31), 0, 1, 0), "yyyy-MM-dd"), "2018-02-28");
    // +1 year, -2 months and -7 days from 2018-03-05: 2019-03-05, then 2019-01-05, then
    // 2018-12-29.
    EXPECT_EQ(dates::format(dates::addPeriod(dates::dateOf(2018, 3, 5), 1, -2, -7), "yyyy-MM-dd"), "2018-12-29");
    EXPECT_EQ(dates::format(dates::addPeriod(dates::dateOf(2018, 3, 5), 0, 0, -7), "yyyy-MM-dd"), "2018-02-26");
}

TEST_F(Dates, DaysBetweenCountsCalendarDays) {
    std::int64_t start = dates::dateOf(2018, 3, 5);
    // 23 hours after midnight is still the same calendar day.
    EXPECT_EQ(dates::daysBetween(start, start + 23 * hourTicks), 0);
    EXPECT_EQ(dates::daysBetween(start, dates::dateOf(2018, 3, 19) + 10 * hourTicks), 14);
    // An hour before midnight falls on the previous day, so the count is negative.
    EXPECT_EQ(dates::daysBetween(start, start - hourTicks), -1);
    EXPECT_EQ(dates::daysBetween(dates::dateOf(2018, 1, 1), dates::dateOf(2019, 1, 1)), 365);
}

TEST_F(Dates, TheGlobalDateFormatIsSavedAndRestored) {
    std::int64_t t = dates::dateOf(2018, 3, 5);
    dates::setDateFormat("yyyy-MM-dd");
    EXPECT_EQ(dates::formatDate(t), "2018-03-05");
    EXPECT_EQ(dates::parseDate("2018-03-05"), t);
    {
        // The scoped format applies only inside this block and restores the previous one when it
        // ends.
        dates::ScopedDateFormat italian("dd/MM/yyyy");
        EXPECT_EQ(dates::formatDate(t), "05/03/2018");
        EXPECT_EQ(dates::parseDate("05/03/2018"), t);
    }
    EXPECT_EQ(dates::dateFormat(), "yyyy-MM-dd");
    // Parsing is strict: missing parts, impossible days, the scoped format after it ended,
    // trailing text and empty input all fail.
    for (const char* bad : {"2018-3", "2018-02-30", "05/03/2018", "2018-03-05x", ""})
        EXPECT_THROW(dates::parseDate(bad), platform::Error) << bad;
}

TEST_F(Dates, APinnedClockKeepsRunningFromThePin) {
    // The pin is read in local time, and the clock keeps running from it.
    clk::pin("2018-03-05T10:30");
    std::int64_t pinned = dates::dateOf(2018, 3, 5) + 10 * hourTicks + 30 * 60000;
    std::int64_t first = clk::now();
    EXPECT_GE(first, pinned);
    EXPECT_EQ(dates::hour(first), 10);
    // Letting about 30 ms of events pass moves the pinned clock forward by at least that.
    platform::Runtime::processEvents(30);
    EXPECT_GE(clk::now() - pinned, 30);
    EXPECT_LT(clk::now() - pinned, 60000);

    clk::unpin();
    // After unpinning, the clock is back on real time.
    EXPECT_GT(clk::now(), dates::dateOf(2020, 1, 1));
}

TEST_F(Dates, BadPinsAndZonesAreErrors) {
    // Rejected pins include a month of 13, a space instead of "T", hour 25 and text that is no
    // date.
    for (const char* bad : {"2018-13-01T00:00", "2018-03-05 10:30", "2018-03-05T25:00", "ieri"})
        EXPECT_THROW(clk::pin(bad), platform::Error) << bad;
    EXPECT_THROW(clk::setTimeZone("Nowhere/City"), platform::Error);
    // A failed zone change leaves the zone set in SetUp.
    EXPECT_EQ(clk::timeZone(), "Europe/Rome");
}
