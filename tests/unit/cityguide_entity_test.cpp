// The city guide's pure logic: the calendar line and weekly timetable of an
// entity's opening calendar, the entity builder, and the addresses opened
// outside for a call, an e-mail and a map.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cityguide/cinfocitta.h"
#include "cityguide/entity_calendar.h"
#include "cityguide/outside_links.h"
#include "platform/error.h"
#include "platform/json.h"

namespace {

using platform::Value;

// The runtime's days of the week (1 Sunday .. 7 Saturday).
constexpr int kSunday = 1;
// kWednesday is 4 in the runtime's numbering, while a record's WeekDay counts from Monday as 1:
// today 4 matches WeekDay 3.
constexpr int kWednesday = 4;
constexpr int kSaturday = 7;

// Records for WeekDay 1 to 5 only, so the data's days 6 and 7 have none.
const char* const kWeekdays = R"([
  {"WeekDay": 1, "Schedules": [{"StartTime": "09:00", "EndTime": "12:00"}]},
  {"WeekDay": 2, "Schedules": [{"StartTime": "09:00", "EndTime": "12:30"}]},
  {"WeekDay": 3, "Schedules": [{"StartTime": "10:00", "EndTime": "12:00"}]},
  {"WeekDay": 4, "Schedules": [{"StartTime": "09:00", "EndTime": "13:00"}]},
  {"WeekDay": 5, "Schedules": [{"StartTime": "08:00", "EndTime": "11:00"}]}])";

TEST(CalendarLine, TodaysPeriodsElseTheNextDayWithARecordElseNoValue) {
    // Periods are joined by four spaces and a named day by two; the look-ahead wraps through seven
    // steps, so on a Saturday, Sunday (WeekDay 7) is missing and Monday (WeekDay 1) is named,
    // while a week with only today's empty record reaches it again at the seventh step.
    const struct {
        const char* name;
        int today;
        std::string weekDays;
        std::string line;
    } cases[] = {
        {"two periods today", kWednesday,
         R"([{"WeekDay": 3, "Schedules": [{"StartTime": "08:30", "EndTime": "12:30"},
                                          {"StartTime": "14:00", "EndTime": "17:00"}]}])",
         "08:30 - 12:30    14:00 - 17:00"},
        {"Monday and Friday only, on a Wednesday", kWednesday,
         R"([{"WeekDay": 1, "Schedules": [{"StartTime": "09:00", "EndTime": "12:00"}]},
             {"WeekDay": 5, "Schedules": [{"StartTime": "15:00", "EndTime": "18:00"},
                                          {"StartTime": "20:00", "EndTime": "22:00"}]}])",
         "Venerdì  15:00 - 18:00    20:00 - 22:00"},
        {"weekdays only, on a Saturday: Sunday is passed over", kSaturday, kWeekdays, "Lunedì  09:00 - 12:00"},
        {"weekdays, on a Wednesday", kWednesday, kWeekdays, "10:00 - 12:00"},
        {"only an empty Sunday, on a Saturday", kSaturday, R"([{"WeekDay": 7, "Schedules": []}])", "Domenica  "},
        {"only an empty Wednesday, on a Wednesday: the seventh step is today", kWednesday,
         R"([{"WeekDay": 3, "Schedules": []}])", "Mercoledì  "},
        {"an empty today does not stop the look-ahead", kWednesday,
         R"([{"WeekDay": 3}, {"WeekDay": 4, "Schedules": [{"StartTime": "9", "EndTime": "10"}]}])",
         "Giovedì  9 - 10"},
        {"Sunday is day 7", kSunday, R"([{"WeekDay": 7, "Schedules": [{"StartTime": "10:00", "EndTime": "11:00"}]}])",
         "10:00 - 11:00"},
        {"two records of today join like two periods", kWednesday,
         R"([{"WeekDay": 3, "Schedules": [{"StartTime": "08:00", "EndTime": "09:00"}]},
             {"WeekDay": 3, "Schedules": [{"StartTime": "17:00", "EndTime": "18:00"}]}])",
         "08:00 - 09:00    17:00 - 18:00"},
        {"the first record of the next day is named", kWednesday,
         R"([{"WeekDay": 4, "Schedules": [{"StartTime": "a", "EndTime": "b"}]},
             {"WeekDay": 4, "Schedules": [{"StartTime": "c", "EndTime": "d"}]}])",
         "Giovedì  a - b"},
        {"a WeekDay written 3.0 is Wednesday", kWednesday,
         R"([{"WeekDay": 3.0, "Schedules": [{"StartTime": "7", "EndTime": "8"}]}])", "7 - 8"},
        {"a WeekDay written as text is no day", kWednesday,
         R"([{"WeekDay": "3", "Schedules": [{"StartTime": "7", "EndTime": "8"}]}])", "NESSUN VALORE TROVATO"},
        {"times shown as stored", kWednesday,
         R"([{"WeekDay": 3, "Schedules": [{"StartTime": 8.5, "EndTime": 12}, {"EndTime": "13"}]}])",
         "8.5 - 12    null - 13"},
        {"no records", kWednesday, "[]", "NESSUN VALORE TROVATO"},
        {"no WeekDays", kSaturday, "null", "NESSUN VALORE TROVATO"},
    };
    // Each case parses its JSON, and the case name is printed on a mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(civora::calendarLine(platform::parseJson(c.weekDays), c.today), c.line) << c.name;
}

TEST(CalendarLine, WeekDaysOrSchedulesThatAreNotListsAreAnError) {
    // A number as WeekDays throws, unlike null, which gives the no-value line.
    EXPECT_THROW(civora::calendarLine(Value(5), kWednesday), platform::Error);
    EXPECT_THROW(civora::calendarLine(platform::parseJson(R"([{"WeekDay": 3, "Schedules": "9-12"}])"), kWednesday),
                 platform::Error);
}

TEST(WeeklyTimetable, EachRecordsDayNameThenOnePeriodPerLine) {
    const struct {
        const char* name;
        std::string weekDays;
        std::string text;
    } cases[] = {
        {"Monday with two periods, Tuesday with one",
         R"([{"WeekDay": 1, "Schedules": [{"StartTime": "08:30", "EndTime": "12:30"},
                                          {"StartTime": "14:00", "EndTime": "17:00"}]},
             {"WeekDay": 2, "Schedules": [{"StartTime": "09:00", "EndTime": "12:00"}]}])",
         "Lunedì\n08:30 - 12:30\n14:00 - 17:00\nMartedì\n09:00 - 12:00\n"},
        {"records in list order, a day without periods keeps its name",
         R"([{"WeekDay": 7, "Schedules": []}, {"WeekDay": 3, "Schedules": [{"StartTime": "1", "EndTime": "2"}]}])",
         "Domenica\nMercoledì\n1 - 2\n"},
        {"a day outside 1-7 gives its periods without a name",
         R"([{"WeekDay": 9, "Schedules": [{"StartTime": "1", "EndTime": "2"}]}, {"WeekDay": "1", "Schedules": []}])",
         "1 - 2\n"},
        {"no WeekDays", "null", ""},
    };
    // Records keep list order; a day with no periods still writes its name, and a day outside 1 to
    // 7 or given as text writes no name.
    for (const auto& c : cases) EXPECT_EQ(civora::weeklyTimetable(platform::parseJson(c.weekDays)), c.text) << c.name;
}

TEST(Cinfocitta, BuildsNameTelephonesAndAddressesInCallOrder) {
    civora::Cinfocitta builder;
    // The entity is invalid until Initialize creates it.
    EXPECT_FALSE(builder.entity.isValid()) << "no entity before Initialize";
    builder.Initialize("Farmacia Centrale - Orvenzo");
    builder.aggiungitelefono("Telefono", "0363 1", "");
    builder.aggiungitelefono("Telefono 2", "0363 2", "sera");
    // The last two arguments are stored as the latitude and longitude.
    builder.aggiungiindirizzo("Indirizzo", "Via Roma 1, Orvenzo", "", 10.5, 20.25);

    const platform::Map entity = builder.entity;
    // Keys come back in the order they were added.
    EXPECT_EQ(entity.keys(), (std::vector<std::string>{"Name", "Contacts", "Addresses"}));
    EXPECT_EQ(entity.get("Name"), Value("Farmacia Centrale - Orvenzo"));
    const platform::List contacts = entity.get("Contacts").asList();
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts.get(0).asMap().keys(), (std::vector<std::string>{"Title", "Value", "Note", "Type"}));
    EXPECT_EQ(contacts.get(0)["Value"], Value("0363 1"));
    EXPECT_EQ(contacts.get(1)["Title"], Value("Telefono 2"));
    EXPECT_EQ(contacts.get(1)["Note"], Value("sera"));
    // Both telephone contacts get Type 0.
    for (const Value& contact : contacts.items()) EXPECT_TRUE(contact["Type"].equalsNumber(0));

    const platform::List addresses = entity.get("Addresses").asList();
    ASSERT_EQ(addresses.size(), 1u);
    EXPECT_EQ(addresses.get(0).asMap().keys(),
              (std::vector<std::string>{"Title", "Value", "Note", "Latitude", "Longitude"}));
    // The coordinates are stored as doubles, not text.
    EXPECT_EQ(addresses.get(0)["Latitude"].type(), Value::Type::Double);
    EXPECT_EQ(addresses.get(0)["Latitude"].rawDouble(), 10.5);
    EXPECT_EQ(addresses.get(0)["Longitude"].rawDouble(), 20.25);

    builder.Initialize("Altra");
    // Initialize replaces the entity with a new one holding only the name.
    EXPECT_EQ(builder.entity.keys(), (std::vector<std::string>{"Name"})) << "Initialize starts a new entity";
    // The copy taken earlier keeps its two contacts after the builder starts over.
    EXPECT_EQ(entity.get("Contacts").asList().size(), 2u) << "the entity built before is left as it was";
}

TEST(OutsideLinks, EveryValueIsPercentEncodedAsOneValue) {
    // Space, '#' and '&' become %20, %23 and %26, while '+' is kept.
    EXPECT_EQ(civora::telUrl("+39 0363 12#34&5"), "tel:+39%200363%2012%2334%265");
    EXPECT_EQ(civora::telUrl("0363/1?x=1"), "tel:0363%2F1%3Fx%3D1");
    EXPECT_EQ(civora::mailtoUrl("uff icio&x#y@comune.orvenzo.it"), "mailto:uff%20icio%26x%23y@comune.orvenzo.it");
    // '@' and '+' stay, and '?' and '=' are encoded, so the value cannot add a query to the
    // address.
    EXPECT_EQ(civora::mailtoUrl("a+b@x.it?cc=c@y.it"), "mailto:a+b@x.it%3Fcc%3Dc@y.it");
    // The host is used as given and the two values are joined by a plain comma.
    EXPECT_EQ(civora::mapsUrl("maps.example:80", "45.3714", "9.8127"), "http://maps.example:80/?q=45.3714,9.8127");
    // A comma inside a value becomes %2C, so the joining comma stays the only one.
    EXPECT_EQ(civora::mapsUrl("h", "45 &#x", "-9,5"), "http://h/?q=45%20%26%23x,-9%2C5");
    // A non-ASCII character is encoded byte by byte in UTF-8.
    EXPECT_EQ(civora::telUrl("è"), "tel:%C3%A8");
}

}  // namespace
