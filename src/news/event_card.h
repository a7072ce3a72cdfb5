#pragma once
// What the page events and the sports events share: the events request of a
// social page, reading its answer, the date lines of a card and the card
// itself in main's content list.

#include <string>

#include "platform/richtext.h"
#include "platform/value.h"
#include "shell/customlistview.h"

namespace civora {

class Main;

// The graph service asks every client to name itself.
inline constexpr const char* eventsUserAgent = "CIVORA";

// The events request of a social page: the fields a card needs, at most 50
// events, the access token in the query (where the service requires it).
std::string eventsRequestUrl(const std::string& pageId, const std::string& token);

// The `data` list of an events answer (empty when missing); throws Error when
// the answer is not a JSON object or `data` is not a list.
platform::List eventsOf(const std::string& answer);

// The date of an event's last day (its end, else its start), for the test of
// whether it has ended; throws Error for a date text too short to cut.
std::string lastDayOf(const platform::Map& event);

// Appends the card's text after its heading, if any: the event's name in `nameFont`,
// its place, then its date lines (start date and time; the end time on the
// same line for an event ending the same day, else the end on a line of its
// own). Throws Error for a date-time text too short to cut.
void appendEventText(Main& main, platform::RichTextBuilder& text, const platform::Map& event,
                     const platform::Font& nameFont);

// Adds an event card to the list: a white panel of the list's width, 220 dip
// high, the text centred on its left two thirds and the cover on the right
// third; the cover is downloaded after the card is shown.
void addEventCard(Main& main, customlistview& list, const platform::Map& event, const platform::RichText& text);

}  // namespace civora
