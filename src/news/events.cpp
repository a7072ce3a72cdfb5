// Page events: the events of one social page as picture cards on `home`,
// a recurring event once per occurrence, sorted by start, ended ones left out.

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "news/event_card.h"
#include "news/sorttype.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/richtext.h"
#include "shell/main.h"
#include "shell/progress_guard.h"
#include "shell/service_answer.h"

namespace civora {

namespace {

sorttype recordOf(const platform::Map& event) {
    sorttype record;
    record.Initialize();
    record.KEY = event.get("start_time").toText();
    record.Value = event;
    return record;
}

// An occurrence's own start, end and id replace the event's; one it lacks is
// left out, so a missing end reads as an event without end time.
void takeOccurrence(platform::Map& copy, const platform::Map& occurrence) {
    for (const char* key : {"start_time", "end_time", "id"}) {
        if (occurrence.contains(key))
            copy.put(key, occurrence.get(key));
        else
            copy.remove(key);
    }
}

}  // namespace

// Waits for the events answer; the page stays as it was until it arrives.
platform::Sub Main::FBEventi_Scarica(std::string stitle, std::string id) {
    // The entry that started the load, which the cards' taps follow.
    const std::int32_t feature = imenu;
    const platform::HudPtr hud = hd;
    std::optional<ProgressGuard> progress;
    try {
        auto job = platform::HttpJob::create("", *this);
        job->download(eventsRequestUrl(id, tokenfb));
        // The request goes out on a later turn, so the header still reaches it.
        job->setHeader("User-Agent", eventsUserAgent);
        progress.emplace(hud, "Caricamento...");
        co_await job->done();
        const std::optional<std::string> body = takeAnswer(*job, *hud);
        if (body) {
            fbeventi_leggidati(stitle, *body);
            // The side menu may have chosen another entry while the answer was awaited.
            contentLists.bind(clv, feature);
        }
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
}

std::string Main::fbeventi_leggidati(const std::string& title, const std::string& text) {
    loadContentList();
    const customlistviewPtr list = clv;
    home->setTitle(title);
    // A malformed answer ends the fill: the error goes to the log and the
    // cards added so far stay.
    try {
        const platform::List events = eventsOf(text);
        if (events.size() == 0) {
            hd->toast("Nessun evento trovato", true);
            return "";
        }
        std::vector<sorttype> records;
        for (const platform::Value& entry : events.items()) {
            if (!entry.isMap()) throw platform::Error("Event is not an object: " + entry.toText());
            const platform::Map event = entry.asMap();
            if (!event.contains("event_times")) {
                records.push_back(recordOf(event));
                continue;
            }
            // Each occurrence copies the one before it, so every copy keeps the event's other keys.
            const platform::Value times = event.get("event_times");
            if (!times.isList()) throw platform::Error("Event times are not a list: " + times.toText());
            platform::Map current = event;
            for (const platform::Value& occurrence : times.asList().items()) {
                if (!occurrence.isMap())
                    throw platform::Error("Event occurrence is not an object: " + occurrence.toText());
                platform::Map copy = copymap(current);
                takeOccurrence(copy, occurrence.asMap());
                records.push_back(recordOf(copy));
                current = copy;
            }
        }
        sortByKey(records, true);

        for (const sorttype& record : records) {
            const platform::Map event = record.Value.asMap();
            // Listed until the midnight that ends its last day.
            if (platform::clock::now() >= datetolong(lastDayOf(event))) continue;
            platform::RichTextBuilder card;
            card.initialize();
            appendEventText(*this, card, event, platform::Font::bold(16));
            addEventCard(*this, *list, event, card.result());
        }
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
    return "";
}

}  // namespace civora
