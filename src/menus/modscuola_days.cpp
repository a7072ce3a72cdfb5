// The menu file's rules for one day: which entry's window holds it, its
// rotation week, and the dishes and note it shows.

#include <cmath>
#include <exception>
#include <string>

#include "menus/modscuola.h"
#include "platform/dates.h"
#include "platform/error.h"
#include "platform/log.h"

namespace civora {

namespace {

// Characters begin..end (end exclusive) of a menu date text.
std::string cut(const std::string& s, std::size_t begin, std::size_t end) {
    if (end > s.size())
        throw platform::Error("Menu date too short: \"" + s + "\" (needs " + std::to_string(end) + " characters)");
    return s.substr(begin, end - begin);
}

// The entries of the menu file: none without `menu`, an error when it is not a list.
platform::List entriesOf(const platform::Map& menu) {
    const platform::Value entries = menu.get("menu");
    if (!entries.isNull() && !entries.isList()) throw platform::Error("School menu: menu is not a list");
    return entries.asList();
}

// An entry's validity window in whole days: from the midnight of `valid_from`
// to the end of the day named by `valid_to`, whatever the time of `day`.
struct Window {
    std::int64_t from = 0;
    std::int64_t to = 0;
    std::int64_t start = 0;  // the first day of rotation week 1
    bool holds(std::int64_t day) const {
        namespace dates = platform::dates;
        const std::int64_t midnight = dates::dateOf(dates::year(day), dates::month(day), dates::dayOfMonth(day));
        return midnight >= from && midnight <= to;
    }
};

Window windowOf(Modscuola& module, const platform::Value& entry) {
    return {module.datetolong(entry["valid_from"].toText()), module.datetolong(entry["valid_to"].toText()),
            module.datetolong(entry["date_start"].toText())};
}

// The rotation week of a day: 1 to 4 from `start` on, repeating; 0 or less before it.
int rotationWeek(std::int64_t start, std::int64_t day) {
    const int days = platform::dates::daysBetween(start, day);
    int week = static_cast<int>(std::trunc(days / 7.0 + 1));
    if (week > 4) {
        week -= 4 * (week / 4);
        if (week == 0) week = 4;
    }
    return week;
}

}  // namespace

std::int64_t Modscuola::datetolong(const std::string& s) {
    const auto number = [&s](std::size_t begin, std::size_t end) {
        return static_cast<int>(platform::Value(cut(s, begin, end)).toInt());
    };
    return platform::dates::dateOf(number(6, 10), number(3, 5), number(0, 2));
}

std::string Modscuola::menuscuola_recuperamenugiorno(const platform::Map& menu, std::int64_t day) {
    try {
        const platform::List entries = entriesOf(menu);
        for (const platform::Value& entry : entries.items()) {
            const Window window = windowOf(*this, entry);
            if (!window.holds(day)) continue;
            const std::string weekKey = "week_" + std::to_string(rotationWeek(window.start, day));
            const int weekday = platform::dates::dayOfWeek(day) - 1;  // Monday 1 .. Friday 5
            // A malformed week is logged and the next entry is tried.
            try {
                if (!entry.asMap().contains(weekKey)) continue;
                const platform::Value week = entry[weekKey];
                if (!week.isMap()) throw platform::Error("School menu: " + weekKey + " is not an object");
                std::string dishes = week["day_" + std::to_string(weekday)].toText();
                for (char& c : dishes)
                    if (c == '|') c = '\n';
                return dishes;
            } catch (const std::exception& e) {
                platform::log(e.what());
            }
        }
        return "NON CARICATO";
    } catch (const std::exception& e) {
        platform::log(e.what());
        return "";
    }
}

std::string Modscuola::menuscuola_recuperamenunote(const platform::Map& menu, std::int64_t day) {
    try {
        const platform::List entries = entriesOf(menu);
        for (const platform::Value& entry : entries.items())
            if (windowOf(*this, entry).holds(day)) return entry["note"].toText();
        return "";
    } catch (const std::exception& e) {
        platform::log(e.what());
        return "";
    }
}

}  // namespace civora
