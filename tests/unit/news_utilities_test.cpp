// The utility subs of main that news, newsletters, acts and events share:
// whole numbers, service dates, deep copies, and the sort record.

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "news/sorttype.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/error.h"
#include "platform/log.h"
#include "shell/main.h"

namespace {

using civora::Main;

// Every test runs with the Rome zone, Italian names for weekdays and months, and an empty log, so
// log counts start at zero.
class NewsUtilities : public ::testing::Test {
protected:
    void SetUp() override {
        platform::clock::setTimeZone("Europe/Rome");
        platform::dates::setLanguage("it");
        platform::clearLog();
    }
    Main& main() { return *Main::instance(); }
};

// Ticks of a wall-clock midnight in Rome, given its offset from UTC in hours.
std::int64_t romeMidnight(int y, unsigned m, unsigned d, int utcOffsetHours) {
    namespace chr = std::chrono;
    const chr::sys_days date{chr::year{y} / chr::month{m} / chr::day{d}};
    // UTC midnight of the date, moved back by the offset. romeMidnight(2018, 3, 6, 1) is therefore
    // 23:00 UTC on 05/03.
    return chr::duration_cast<chr::milliseconds>(date.time_since_epoch()).count() -
           std::int64_t{utcOffsetHours} * 3600 * 1000;
}

// Fractions are dropped toward zero, values outside int clamp to its limits, and NaN gives 0.
TEST_F(NewsUtilities, CintTruncatesTowardZeroAndClampsToInt) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double in;
        int out;
    } cases[] = {
        {3.9, 3},
        {-3.9, -3},
        {-0.5, 0},
        {2017.0, 2017},
        {0.0, 0},
        {1e12, std::numeric_limits<int>::max()},
        {-1e12, std::numeric_limits<int>::min()},
        {nan, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(main().cint(c.in), c.out) << c.in;
}

// The result is the local midnight that ends the given day, which is the start of the next day.
// Time and offset in the text are ignored. On 28/10/2018 summer time ends, so the following
// midnight is back at +1.
TEST_F(NewsUtilities, DateToLongGivesTheMidnightEndingTheDay) {
    const struct {
        std::string in;
        std::int64_t out;
    } cases[] = {
        {"2018-03-05", romeMidnight(2018, 3, 6, 1)},
        {"2018-03-05T23:59:00+0100", romeMidnight(2018, 3, 6, 1)},
        {"2018-12-31", romeMidnight(2019, 1, 1, 1)},
        {"2018-02-28T10:00:00+0100", romeMidnight(2018, 3, 1, 1)},
        // The day summer time starts has 23 hours: still one calendar day.
        {"2018-03-25", romeMidnight(2018, 3, 26, 2)},
        {"2018-10-28T12:00:00+0100", romeMidnight(2018, 10, 29, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(main().datetolong(c.in), c.out) << c.in;
        EXPECT_EQ(main().datetolongfb(c.in), c.out) << c.in;
    }
}

// Every part must be two or four plain digits, so single digits, letters, spaces and signs all
// throw, in both functions. formatoora needs a time with two-digit minutes.
TEST_F(NewsUtilities, DateToLongAndFormatoOraRaiseOnMalformedTexts) {
    for (const std::string bad : {"", "2018", "2018-03", "abcd-03-05", "2018-xx-05", "2018-3-15T10:00:00",
                                  "2018-03-5T10:00", "2018-1a-05", "2017-3-15 speciale.html", "2018-03- 5",
                                  "2018-+3-05"}) {
        EXPECT_THROW(main().datetolong(bad), platform::Error) << bad;
        EXPECT_THROW(main().datetolongfb(bad), platform::Error) << bad;
    }
    EXPECT_THROW(main().formatoora("2018-03-05"), platform::Error);
    EXPECT_THROW(main().formatoora("2018-03-05T20:3"), platform::Error);
}

// Anything after the date, such as a time with offset or ".html", is ignored. The short form is
// dd/MM/yyyy. The long form is weekday, day without a leading zero, month name and year, in
// Italian. No case logs anything.
TEST_F(NewsUtilities, FormatoDataShortAndLongForms) {
    const struct {
        std::string in;
        std::string shortForm;
        std::string longForm;
    } cases[] = {
        {"2018-03-05T20:30:00+0100", "05/03/2018", "lunedì 5 marzo 2018"},
        {"2018-03-05", "05/03/2018", "lunedì 5 marzo 2018"},
        {"2018-12-31", "31/12/2018", "lunedì 31 dicembre 2018"},
        {"2019-01-10.html", "10/01/2019", "giovedì 10 gennaio 2019"},
        {"2018-07-01", "01/07/2018", "domenica 1 luglio 2018"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(main().formatodata(c.in, false), c.shortForm) << c.in;
        EXPECT_EQ(main().formatodata(c.in, true), c.longForm) << c.in;
    }
    EXPECT_TRUE(platform::logLines().empty());
}

// Each malformed date returns "" and logs exactly one non-empty line, in both forms. This includes
// "2018-13-45", where the digits are well formed but the month and day are out of range. The log
// is cleared for every try so that each is counted alone.
TEST_F(NewsUtilities, FormatoDataOfAMalformedDateIsEmptyAndLogsOneLine) {
    for (const std::string bad : {"", "2018", "2018-03-0", "abcd-03-05", "2018-xx-05", "2018-03-yy", "null",
                                  "2018-13-45", "2018-3-15T10:00:00", "2018-03-5T10:00", "2018-1a-05",
                                  "2017-3-15 speciale.html", "2018-03- 5", "2018-+3-05"}) {
        for (const bool longForm : {false, true}) {
            platform::clearLog();
            EXPECT_EQ(main().formatodata(bad, longForm), "") << bad << " long=" << longForm;
            const auto lines = platform::logLines();
            ASSERT_EQ(lines.size(), 1u) << bad << " long=" << longForm;
            EXPECT_FALSE(lines[0].empty());
        }
    }
}

// The hours and minutes are cut straight from the text after "T". The offset does not change them.
TEST_F(NewsUtilities, FormatoOraCutsHoursAndMinutes) {
    EXPECT_EQ(main().formatoora("2018-03-05T20:30:00+0100"), "20:30");
    EXPECT_EQ(main().formatoora("2018-03-05T07:05"), "07:05");
}

// The copy has the same keys and keeps integer, double, boolean and null values as they were.
// Changing the copy's top level, its nested maps, and its list and the map inside it leaves both
// event and the separate place map unchanged.
TEST_F(NewsUtilities, CopyMapIsDeepAndKeepsTypes) {
    platform::Map place;
    place.put("name", "Sala civica");
    place.put("location", platform::Map());
    place.get("location").asMap().put("latitude", 45.5);
    platform::Map event;
    event.put("id", "123");
    event.put("start_time", "2018-03-05T20:30:00+0100");
    event.put("attending", 12);
    event.put("ratio", 2.0);
    event.put("free", true);
    event.put("cover", nullptr);
    event.put("place", place);
    event.put("times", platform::List{platform::Value("2018-03-05"), platform::Value(platform::Map())});

    platform::Map copy = main().copymap(event);
    EXPECT_EQ(copy.keys(), event.keys());
    EXPECT_EQ(copy.get("attending").type(), platform::Value::Type::Int);
    EXPECT_EQ(copy.get("ratio").type(), platform::Value::Type::Double);
    EXPECT_EQ(copy.get("free").type(), platform::Value::Type::Bool);
    EXPECT_TRUE(copy.get("cover").isNull());
    EXPECT_EQ(copy.get("place")["location"]["latitude"].toNumber(), 45.5);

    copy.put("start_time", "2018-03-12T20:30:00+0100");
    copy.get("place").asMap().put("name", "Teatro");
    copy.get("place")["location"].asMap().put("latitude", 0.0);
    copy.get("times").asList().add("2018-03-12");
    copy.get("times").asList().get(1).asMap().put("k", 1);

    EXPECT_EQ(event.get("start_time").toText(), "2018-03-05T20:30:00+0100");
    EXPECT_EQ(place.get("name").toText(), "Sala civica");
    EXPECT_EQ(place.get("location")["latitude"].toNumber(), 45.5);
    EXPECT_EQ(event.get("times").asList().size(), 2u);
    EXPECT_EQ(event.get("times").asList().get(1).asMap().size(), 0u);
}

// Each record's Value is its own key. Checking them again after sorting shows that the payload
// moves with its key.
std::vector<std::string> sortedKeys(std::vector<std::string> keys, bool ascending) {
    std::vector<civora::sorttype> records;
    for (auto& key : keys) {
        civora::sorttype record;
        record.Initialize();
        record.KEY = key;
        record.Value = key;  // the payload follows its key
        records.push_back(record);
    }
    civora::sortByKey(records, ascending);
    std::vector<std::string> out;
    for (const auto& record : records) {
        EXPECT_EQ(record.Value.toText(), record.KEY);
        out.push_back(record.KEY);
    }
    return out;
}

// Keys compare byte by byte. Upper case sorts before lower case. "-" sorts before ".", which sorts
// before "b". The UTF-8 bytes of "à" sort after any ASCII letter. Numbers sort as text, so "10"
// and "100" come before "9". Empty lists stay empty in both directions.
TEST_F(NewsUtilities, SortRecordsCompareKeysAsCaseSensitiveText) {
    using Keys = std::vector<std::string>;
    const struct {
        Keys in;
        bool ascending;
        Keys out;
    } cases[] = {
        {{"2018-03-05.html", "2019-01-10.html", "2018-11-20.html"}, false,
         {"2019-01-10.html", "2018-11-20.html", "2018-03-05.html"}},
        {{"2018-03-05.html", "2019-01-10.html", "2018-11-20.html"}, true,
         {"2018-03-05.html", "2018-11-20.html", "2019-01-10.html"}},
        // Same date: the rest of the name decides.
        {{"2018-03-05.html", "2018-03-05-bis.html", "2018-03-05b.html"}, false,
         {"2018-03-05b.html", "2018-03-05.html", "2018-03-05-bis.html"}},
        {{"a", "B", "b", "A"}, true, {"A", "B", "a", "b"}},
        {{"città", "citta", "cittz"}, true, {"citta", "cittz", "città"}},
        {{"10", "9", "100"}, true, {"10", "100", "9"}},
        {{}, true, {}},
        {{}, false, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(sortedKeys(c.in, c.ascending), c.out);
}

// A new record is not initialized. Initialize clears KEY and Title, even after they were set, and
// makes Value an object.
TEST_F(NewsUtilities, NewSortRecordIsEmptyWithAPlaceholderValue) {
    civora::sorttype record;
    EXPECT_FALSE(record.IsInitialized);
    record.KEY = "old";
    record.Initialize();
    EXPECT_TRUE(record.IsInitialized);
    EXPECT_EQ(record.KEY, "");
    EXPECT_EQ(record.Title, "");
    EXPECT_TRUE(record.Value.isObject());
}

}  // namespace
