// The pizzerias list: one card per pizzeria with its kind, name, street,
// today's opening slots (or that it is closed today) and today's offer; a
// card's value is the pizzeria item its menu page reads.

#include <exception>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/deployment.h"
#include "platform/error.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/richtext.h"
#include "shell/main.h"
#include "shell/progress_guard.h"
#include "shell/service_answer.h"

namespace civora {
namespace {

using platform::Font;

// Opening slots are numbered 1 to 3 in the pizzerias file.
constexpr int kSlots = 3;

// One line of a card: a line feed, then the text centred in `font`.
void centredLine(platform::RichTextBuilder& card, const Font& font, const std::string& text) {
    card.append("\n");
    card.openFont(font);
    card.openAlignment("ALIGN_CENTER");
    card.append(text);
    card.popAll();
}

}  // namespace

std::string Main::getstringdayfb(int day) {
    static const char* const keys[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    if (day < 1 || day > 7) return "";
    return keys[day - 1];
}

// Waits for the pizzerias file's job.
platform::Sub Main::Fornolista_CaricaPizzerieLista() {
    loadContentList();
    const customlistviewPtr list = clv;
    home->setTitle("Fornolista");
    const platform::HudPtr hud = hd;

    auto job = platform::HttpJob::create("", *this);
    const ProgressGuard progress(hud, "Caricamento dati in corso...");
    job->download(platform::deployment().rawFile("fornolista/master/menu.json"));
    co_await job->done();
    const std::optional<std::string> body = takeAnswer(*job, *hud);
    if (!body) co_return;
    // A malformed file ends the fill: the error goes to the log and the cards
    // added so far stay.
    try {
        const platform::List pizzerias = parseJsonArray(*body, "Pizzerias file");
        platform::RichTextBuilder card;
        for (std::size_t i = 0; i < pizzerias.size(); ++i) {
            const platform::Value item = pizzerias.get(i);
            if (!item.isMap()) throw platform::Error("Pizzeria " + std::to_string(i) + " is not an object");
            bool openToday = false;
            card.initialize();
            card.openFont(Font::bold(10));
            card.openAlignment("ALIGN_LEFT");
            card.append("   " + item["Type"].toText());
            card.append("\n");
            card.popAll();
            card.openFont(Font::bold(16));
            card.openAlignment("ALIGN_CENTER");
            card.append(item["Title"].toText());
            card.popAll();

            const platform::Map location = item["location"].asMap();
            if (location.contains("street")) {
                card.append("\n");
                card.openAlignment("ALIGN_CENTER");
                card.append(location.get("street").toText());
                card.popAll();
            }
            if (item.asMap().contains("hours")) {
                card.append("\n");
                centredLine(card, Font::bold(12), "Orario di apertura");
                const platform::Map hours = item["hours"].asMap();
                const std::string day = getstringdayfb(platform::dates::dayOfWeek(platform::clock::now()));
                for (int n = 1; n <= kSlots; ++n) {
                    const std::string slot = day + "_" + std::to_string(n);
                    if (!hours.contains(slot + "_open") || !hours.contains(slot + "_close")) continue;
                    centredLine(card, Font::system(12),
                                "Dalle " + hours.get(slot + "_open").toText() + " alle " +
                                    hours.get(slot + "_close").toText());
                    openToday = true;
                }
                if (!openToday) centredLine(card, Font::system(12), "OGGI CHIUSO");
            }
            const platform::Map offer = item["offer"].asMap();
            const std::string day = getstringdayfb(platform::dates::dayOfWeek(platform::clock::now()));
            if (offer.contains(day)) {
                card.append("\n");
                centredLine(card, Font::bold(12), "Offerte del Giorno");
                centredLine(card, Font::system(12), offer.get(day).toText());
            }
            list->addtextitemcs(card.result(), item);
        }
    } catch (const std::exception& e) {
        platform::log(e.what());
    }
}

}  // namespace civora
