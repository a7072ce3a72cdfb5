// modscuola's menu rules for one day: validity windows in whole days, the
// four-week rotation, overlapping entries, line breaks and malformed files.

#include <gtest/gtest.h>

#include <string>

#include "menus/modscuola.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/error.h"
#include "platform/json.h"
#include "platform/log.h"

namespace {

// Milliseconds in one hour. at() scales it by fractional hours, so 23.99 hours is 86,364,000 ms
// after midnight, which is still short of the next day's 86,400,000.
constexpr std::int64_t hour = 3600 * 1000;

// Each test runs with the Europe/Rome time zone, because dateOf and the menu's whole-day windows
// depend on local midnight. The zone that was set before the test is put back afterwards.
class SchoolMenuDays : public ::testing::Test {
protected:
    void SetUp() override {
        // Stored first, so that TearDown can restore it even though SetUp changes it.
        saved = platform::clock::timeZone();
        platform::clock::setTimeZone("Europe/Rome");
    }
    void TearDown() override { platform::clock::setTimeZone(saved); }

    // A local date-time: day, month, year and hours after midnight.
    static std::int64_t at(int day, int month, int year, double hours = 10) {
        // The hours are converted to milliseconds and truncated to whole ones. For example, at(22,
        // 5, 2024, 9.5) is local midnight of 22/05 plus 34,200,000 ms.
        return platform::dates::dateOf(year, month, day) + static_cast<std::int64_t>(hours * hour);
    }
    // Each test builds its menu file as JSON text and reads it back as a map, the same form the
    // module is handed.
    static platform::Map file(const std::string& text) { return platform::parseJson(text).asMap(); }
    std::string dishes(const platform::Map& menu, std::int64_t day) {
        return module().menuscuola_recuperamenugiorno(menu, day);
    }
    std::string note(const platform::Map& menu, std::int64_t day) {
        return module().menuscuola_recuperamenunote(menu, day);
    }
    // Every call goes to one shared module instance, so all tests work against the same object.
    static civora::Modscuola& module() { return *civora::Modscuola::instance(); }

    std::string saved;
};

// Every week of the rotation: "week.day" as the dishes of each day.
std::string rotation() {
    // Builds a fragment that starts with a comma, so it can follow the "note" member inside an
    // entry. Day d of week w holds "w.d", so week_2 day_3 holds "2.3".
    std::string weeks;
    for (int w = 1; w <= 4; ++w) {
        // The leading comma separates this week from the member before it, which is "note" or the
        // previous week.
        weeks += ", \"week_" + std::to_string(w) + "\": {";
        for (int d = 1; d <= 5; ++d)
            weeks += std::string(d > 1 ? ", " : "") + "\"day_" + std::to_string(d) + "\": \"" + std::to_string(w) +
                     "." + std::to_string(d) + "\"";
        weeks += "}";
    }
    return weeks;
}

// The rotation starts on Monday 15/04/2024. Whole weeks since the start, taken modulo four, pick
// the week. For 10/05 that is 25 days, so 3 full weeks and week 4, and Friday is day 5, giving
// "4.5". For 13/05 it is 28 days, so 4 weeks, and 4 mod 4 selects week 1 again.
TEST_F(SchoolMenuDays, TheRotationRepeatsEveryFourWeeksFromItsStart) {
    const platform::Map menu = file(R"({"menu": [{"valid_from": "01/01/2024", "valid_to": "31/12/2024",
        "date_start": "15/04/2024", "note": "n")" + rotation() + "}]}");
    const struct {
        std::int64_t day;
        std::string dishes;
    } cases[] = {
        {at(15, 4, 2024), "1.1"},             // the start, a Monday
        {at(10, 5, 2024), "4.5"},             // Friday 25 days later: week 4
        {at(13, 5, 2024), "1.1"},             // Monday 28 days later: week 5 is week 1
        {at(20, 5, 2024), "2.1"},             // week 6 is week 2
        {at(3, 6, 2024), "4.1"},              // week 8 is week 4
        {at(10, 6, 2024, 23.5), "1.1"},       // Monday 56 days later: week 9 is week 1
        {at(12, 4, 2024), "NON CARICATO"},    // before the start: no week 0
    };
    // The formatted day names the failing case.
    for (const auto& c : cases) EXPECT_EQ(dishes(menu, c.day), c.dishes) << platform::dates::format(c.day, "dd/MM");
}

// Both ends of the window count as whole days at any hour. 22/05 is 9 days after the Monday start,
// which is week 2 and Wednesday (day 3), so "2.3". Outside the window the dishes are "NON
// CARICATO" and the note is empty.
TEST_F(SchoolMenuDays, TheWindowHoldsWholeDaysFromValidFromToValidToAtAnyHour) {
    const platform::Map menu = file(R"({"menu": [{"valid_from": "13/05/2024", "valid_to": "22/05/2024",
        "date_start": "13/05/2024", "note": "Primavera")" + rotation() + "}]}");
    const struct {
        std::int64_t day;
        std::string dishes, note;
    } cases[] = {
        {at(22, 5, 2024, 0), "2.3", "Primavera"},
        {at(22, 5, 2024, 9.5), "2.3", "Primavera"},
        {at(22, 5, 2024, 23.99), "2.3", "Primavera"},
        {at(13, 5, 2024, 0), "1.1", "Primavera"},
        {at(13, 5, 2024, 23.99), "1.1", "Primavera"},
        {at(23, 5, 2024, 0), "NON CARICATO", ""},
        {at(10, 5, 2024, 23.99), "NON CARICATO", ""},
    };
    for (const auto& c : cases) {
        const std::string when = platform::dates::format(c.day, "dd/MM HH:mm");
        EXPECT_EQ(dishes(menu, c.day), c.dishes) << when;
        EXPECT_EQ(note(menu, c.day), c.note) << when;
    }
}

// The first entry only covers May and only has Monday and Tuesday of week 1. A day that its week_1
// lacks gives the text "null" and does not fall through to the second entry. For week 2, where the
// first entry has no week at all, the dishes come from the second entry while the note still comes
// from the first. On 03/06, outside the first window, both come from the second entry: 21 days
// after the start is week 4, day 1.
TEST_F(SchoolMenuDays, OverlappingEntriesTheFirstGivesTheNoteAndTheDishesOfItsWeeks) {
    const platform::Map menu = file(R"({"menu": [
        {"valid_from": "01/05/2024", "valid_to": "31/05/2024", "date_start": "13/05/2024", "note": "Prima",
         "week_1": {"day_1": "Pasta|Pollo|Mela", "day_2": "Riso"}},
        {"valid_from": "01/01/2024", "valid_to": "31/12/2024", "date_start": "13/05/2024", "note": "Seconda")" +
                                       rotation() + "}]}");
    const struct {
        std::int64_t day;
        std::string dishes, note;
    } cases[] = {
        {at(13, 5, 2024), "Pasta\nPollo\nMela", "Prima"},  // "|" separates the dishes
        {at(14, 5, 2024), "Riso", "Prima"},
        {at(15, 5, 2024), "null", "Prima"},  // the week holds no Wednesday
        {at(20, 5, 2024), "2.1", "Prima"},   // the first has no week 2
        {at(3, 6, 2024), "4.1", "Seconda"},
    };
    for (const auto& c : cases) {
        const std::string when = platform::dates::format(c.day, "dd/MM");
        EXPECT_EQ(dishes(menu, c.day), c.dishes) << when;
        EXPECT_EQ(note(menu, c.day), c.note) << when;
    }
}

// A file with no "menu" member shows "NON CARICATO" and logs nothing. A "menu" that is not a list,
// dates that are not two-digit day/month plus a year, or a week that is not a map give empty texts
// and a log line. In the last case the broken first entry is logged but skipped, so the dishes
// come from the second entry, and its missing note reads "null".
TEST_F(SchoolMenuDays, MalformedFilesAreLoggedAndShowTheEmptyText) {
    const struct {
        std::string file, dishes, note;
        bool logged;
    } cases[] = {
        {R"({"name": "Senza menu"})", "NON CARICATO", "", false},
        {R"({"menu": "oggi pasta"})", "", "", true},
        {R"({"menu": [{"valid_from": "1/5/2024", "valid_to": "31/05/2024", "date_start": "13/05/2024"}]})", "", "",
         true},
        {R"({"menu": [{"valid_from": "01/05/2024", "valid_to": "31/05/2024", "date_start": "13/05"}]})", "", "", true},
        {R"({"menu": [{"valid_from": "01/05/2024", "valid_to": "31/05/2024", "date_start": "13/05/2024",
            "week_1": "pasta"}, {"valid_from": "01/05/2024", "valid_to": "31/05/2024", "date_start": "13/05/2024",
            "week_1": {"day_1": "Riso"}}]})",
         "Riso", "null", true},
    };
    for (const auto& c : cases) {
        // Log lines are counted before each case, so only lines written during that case are
        // compared.
        const auto before = platform::logLines().size();
        EXPECT_EQ(dishes(file(c.file), at(13, 5, 2024)), c.dishes) << c.file;
        EXPECT_EQ(note(file(c.file), at(13, 5, 2024)), c.note) << c.file;
        // The comparison only asks whether something was logged. It does not check what or how
        // much.
        EXPECT_EQ(platform::logLines().size() > before, c.logged) << c.file;
    }
}

// Dates are read day first. "-" is accepted as the separator as well as "/", and a single-digit
// day or month throws platform::Error.
TEST_F(SchoolMenuDays, DatesAreDayMonthYearAtLocalMidnight) {
    EXPECT_EQ(module().datetolong("05/03/2018"), platform::dates::dateOf(2018, 3, 5));
    EXPECT_EQ(module().datetolong("31-12-2024"), platform::dates::dateOf(2024, 12, 31));
    EXPECT_THROW(module().datetolong("5/3/2018"), platform::Error);
}

}  // namespace
