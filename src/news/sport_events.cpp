// Sports associations' events: the events of every association of the
// configuration file, merged into one list of cards sorted by start, each
// card headed by its association's name.

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "news/event_card.h"
#include "news/sorttype.h"
#include "platform/clock.h"
#include "platform/deployment.h"
#include "platform/error.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/richtext.h"
#include "shell/main.h"
#include "shell/progress_guard.h"
#include "shell/service_answer.h"

namespace civora {

// Waits for the associations file, then for each association's events in turn.
platform::Sub Main::FBEventi_Sport() {
    loadContentList();
    const customlistviewPtr list = clv;
    home->setTitle("Eventi - Associazioni sportive Orvenzo");
    const platform::HudPtr hud = hd;

    auto job = platform::HttpJob::create("", *this);
    job->download(platform::deployment().rawFile("config/master/sport.json"));
    const ProgressGuard progress(hud, "Caricamento dati...");
    co_await job->done();
    const std::optional<std::string> body = takeAnswerHidingProgress(*job, *hud);
    if (!body) co_return;

    // Malformed data ends the collection: the error goes to the log and the
    // events collected so far are shown.
    std::vector<sorttype> records;
    try {
        const platform::List associations = parseJsonArray(*body, "Sports associations file");
        // Indexed, with the association copied: nothing of the loop refers into the list across a wait.
        for (std::size_t i = 0; i < associations.size(); ++i) {
            const platform::Value association = associations.get(i);
            // One request after the other, with the same job.
            job->download(eventsRequestUrl(association["URL"].toText(), tokenfb));
            job->setHeader("User-Agent", eventsUserAgent);
            co_await job->done();
            const std::optional<std::string> answer = takeAnswerHidingProgress(*job, *hud);
            // No card at all, not even for the associations already read.
            if (!answer) co_return;
            const platform::List events = eventsOf(*answer);
            for (const platform::Value& event : events.items()) {
                if (!event.isMap()) throw platform::Error("Event is not an object: " + event.toText());
                sorttype record;
                record.Initialize();
                record.KEY = event["start_time"].toText();
                record.Title = association["Nome"].toText();
                record.Value = event;
                records.push_back(std::move(record));
            }
        }
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
    sortByKey(records, true);

    // A date too short to cut ends the fill; the cards added so far stay.
    try {
        for (const sorttype& record : records) {
            const platform::Map event = record.Value.asMap();
            // Listed until the midnight that ends its last day.
            if (datetolongfb(lastDayOf(event)) < platform::clock::now()) continue;
            platform::RichTextBuilder card;
            card.initialize();
            card.openFont(platform::Font::bold(18));
            card.append(record.Title + "\n\n");
            card.popAll();
            appendEventText(*this, card, event, platform::Font::system(16));
            addEventCard(*this, *list, event, card.result());
        }
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
}

}  // namespace civora
