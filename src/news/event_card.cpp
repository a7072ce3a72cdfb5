#include "news/event_card.h"

#include "platform/deployment.h"
#include "platform/error.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/view.h"
#include "shell/main.h"

namespace civora {

namespace {

constexpr double cardHeight = 220;

platform::Font dateFont() { return platform::Font::system(12); }

// The name of the event's place; empty without a place or a name.
std::string placeOf(const platform::Map& event) {
    const std::string name = event.get("place")["name"].toText();
    return name == "null" ? "" : name;
}

// The date lines: start date and time, then the end time on the same line for
// an event ending the same day, else the end on a line of its own. Throws
// Error for a date-time text too short to cut.
void appendEventDates(Main& main, platform::RichTextBuilder& text, const platform::Map& event) {
    const std::string start = event.get("start_time").toText();
    const std::string startDay = main.formatodata(start, true);
    text.openFont(dateFont());
    text.append(startDay + "  " + main.formatoora(start));
    text.popAll();
    if (!event.contains("end_time")) return;
    const std::string end = event.get("end_time").toText();
    const std::string endDay = main.formatodata(end, true);
    if (endDay == startDay) {
        text.append(" - ");
        text.openFont(dateFont());
        text.append(main.formatoora(end));
    } else {
        text.append("\n");
        text.openFont(dateFont());
        text.append(endDay + "  " + main.formatoora(end));
    }
    text.popAll();
}

}  // namespace

std::string eventsRequestUrl(const std::string& pageId, const std::string& token) {
    // The page id comes from remote files: encoded, it cannot leave its path segment.
    return platform::deployment().graphApiBase + "v2.9/" + platform::encodePathSegment(pageId) +
           "/events?fields=name,can_guests_invite,attending_count,interested_count,start_time,end_time,cover,"
           "place,event_times&limit=50&access_token=" +
           token;
}

platform::List eventsOf(const std::string& answer) {
    const platform::Value parsed = platform::parseJson(answer);
    if (!parsed.isMap()) throw platform::Error("Events answer is not a JSON object");
    const platform::Value data = parsed["data"];
    if (!data.isNull() && !data.isList()) throw platform::Error("Events answer: data is not a list");
    return data.isList() ? data.asList() : platform::List();
}

std::string lastDayOf(const platform::Map& event) {
    std::string day = event.get("end_time").toText();
    if (day == "null") day = event.get("start_time").toText();
    if (day.size() < 10) throw platform::Error("Event date too short: \"" + day + "\"");
    return day.substr(0, 10);
}

void appendEventText(Main& main, platform::RichTextBuilder& text, const platform::Map& event,
                     const platform::Font& nameFont) {
    text.openFont(nameFont);
    text.append(event.get("name").toText());
    text.popAll();
    text.append("\n" + placeOf(event));
    text.append("\n\n");
    appendEventDates(main, text, event);
}

void addEventCard(Main& main, customlistview& list, const platform::Map& event, const platform::RichText& text) {
    const double width = list.asview()->width();
    auto panel = platform::Panel::create();
    panel->setColor(0xFFFFFFFF);
    panel->setLayout(0, 0, width, cardHeight);
    list.add(panel, event.get("id"));

    auto cover = platform::ImageView::create();
    cover->setContentMode(platform::ImageView::ContentMode::Fit);
    panel->addView(cover, width / 3 * 2, 0, width / 3, cardHeight);

    auto label = platform::Label::create();
    label->setMultiline(true);
    label->setTextAlignment(platform::Align::Center);
    panel->addView(label, 0, 0, width / 3 * 2, cardHeight);
    label->setRichText(text);

    main.DownloadImage(event.get("cover")["source"].toText(), cover);
}

}  // namespace civora
