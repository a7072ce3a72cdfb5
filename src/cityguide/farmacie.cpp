// The pharmacies on duty on main's page: the 24-hour shift that ends this
// morning, today's 24-hour shift and today's day shift, each a card whose
// value is the pharmacy's entity map (a tap, while imenu is 4, opens it).
// A missing record only leaves its card out; a file that cannot be downloaded
// is told once, after the indicator is hidden, so that an empty page never
// reads as "nobody on duty".

#include <exception>
#include <optional>
#include <string>

#include "cityguide/cinfocitta.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/deployment.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/richtext.h"
#include "shell/main.h"
#include "shell/progress_guard.h"
#include "shell/service_answer.h"

namespace civora {

namespace {

constexpr const char* kUntilThisMorning = "Farmacia di turno fino alle ore 8.30";
constexpr const char* kTodayAndTonight = "Farmacia di turno dalle 8.30 fino alle ore 8.30 del giorno successivo";
constexpr const char* kTodayDayShift = "Farmacia di turno dalle ore 8.30-12.30 - 15.30-19.30";

// The card: the shift, the name in large type, telephone and address.
platform::RichText cardText(const platform::Map& farmacia, const std::string& turno) {
    const std::string citta = farmacia.get("Citta").toText();
    platform::RichTextBuilder text;
    text.initialize();
    text.openFont(platform::Font::system(12));
    text.append(turno);
    text.popAll();
    text.append("\n");
    text.openFont(platform::Font::system(20));
    text.append(farmacia.get("Farmacia").toText() + " - " + citta);
    text.popAll();
    text.append("\n\n");
    text.openFont(platform::Font::system(12));
    text.append("Telefono: " + farmacia.get("Telefono").toText());
    text.popAll();
    text.append("\n");
    text.openFont(platform::Font::system(12));
    text.append("Indirizzo: " + farmacia.get("Indirizzo").toText() + ", " + citta);
    text.popAll();
    return text.result();
}

}  // namespace

// Waits for the pharmacies file, the shifts file, and the two shift-day lookups.
platform::Sub Main::Farmacie_FarmaciaAperta() {
    loadContentList();
    // The cards go to this page's list, whatever `clv` names when the answers arrive.
    const customlistviewPtr list = clv;
    home->setTitle("Farmacie di turno");
    const platform::HudPtr hud = hd;
    bool downloadFailed = false;  // either file: no pharmacy can be shown as on duty
    {
        const ProgressGuard progress(hud, "Caricamento dati in corso...");
        // A malformed file ends the load with the cards added so far.
        try {
            platform::List farmacie;  // stays empty when the pharmacies file cannot be had
            auto job = platform::HttpJob::create("", *this);
            job->download(platform::deployment().rawFile("farmacie/master/farmacie.json"));
            co_await job->done();
            const std::optional<std::string> farmacieBody = takeBody(*job);
            if (farmacieBody) farmacie = parseJsonArray(*farmacieBody, "Pharmacies file");
            else downloadFailed = true;

            job = platform::HttpJob::create("", *this);
            job->download(platform::deployment().rawFile("farmacie/master/turni.json"));
            co_await job->done();
            const std::optional<std::string> turniBody = takeBody(*job);
            if (turniBody) {
                const platform::List turni = parseJsonArray(*turniBody, "Shifts file");
                const std::int64_t now = platform::clock::now();
                const std::int64_t ieri = platform::dates::addPeriod(now, 0, 0, -1);
                const platform::Value giornoIeri = co_await Farmacie_RecuperaFarmacia(turni, ieri);
                if (!giornoIeri.isNull()) {
                    const platform::Value farmacia =
                        farmacie_recuperadatifarmacia(farmacie, giornoIeri["Turno1"].toText());
                    if (!farmacia.isNull()) farmacie_inseriscidati(list, farmacia.asMap(), kUntilThisMorning);
                }

                const platform::Value giornoOggi = co_await Farmacie_RecuperaFarmacia(turni, now);
                if (!giornoOggi.isNull()) {
                    const platform::Value farmacia =
                        farmacie_recuperadatifarmacia(farmacie, giornoOggi["Turno1"].toText());
                    if (!farmacia.isNull()) farmacie_inseriscidati(list, farmacia.asMap(), kTodayAndTonight);
                    if (giornoOggi["Turno2"] != platform::Value("")) {
                        const platform::Value diurna =
                            farmacie_recuperadatifarmacia(farmacie, giornoOggi["Turno2"].toText());
                        if (!diurna.isNull()) farmacie_inseriscidati(list, diurna.asMap(), kTodayDayShift);
                    }
                }
            } else {
                downloadFailed = true;
            }
        } catch (const std::exception& e) {
            platform::log(e.what());
        }
    }
    if (downloadFailed) toastNoConnection(*hud);
}

// Never waits; the result reaches the caller with this sub's completion, on a later turn.
platform::ValueSub Main::Farmacie_RecuperaFarmacia(platform::List turni, std::int64_t date) {
    const int giorno = platform::dates::dayOfMonth(date);
    const int mese = platform::dates::month(date);
    const int anno = platform::dates::year(date);
    for (const platform::Value& turno : turni.items()) {
        // Numbers only: a day written as the text "5" is no day.
        if (turno["Giorno"].equalsNumber(giorno) && turno["Mese"].equalsNumber(mese) &&
            turno["Anno"].equalsNumber(anno))
            co_return turno;
    }
    co_return platform::Value();
}

platform::Value Main::farmacie_recuperadatifarmacia(const platform::List& farmacie, const std::string& chiave) {
    for (const platform::Value& farmacia : farmacie.items()) {
        // The key is a text: a Chiave stored as a number never matches.
        if (farmacia["Chiave"] == platform::Value(chiave)) return farmacia;
    }
    return platform::Value();
}

// A pharmacy whose coordinates are not numbers gets no card (its map would
// point nowhere); the log names it and the other cards are still added.
void Main::farmacie_inseriscidati(const customlistviewPtr& list, const platform::Map& farmacia,
                                  const std::string& turno) {
    const std::string citta = farmacia.get("Citta").toText();
    double latitudine = 0;
    double longitudine = 0;
    try {
        latitudine = farmacia.get("Latitudine").toNumber();
        longitudine = farmacia.get("Longitudine").toNumber();
    } catch (const std::exception& e) {
        platform::log("Pharmacy " + farmacia.get("Farmacia").toText() + " left out: " + e.what());
        return;
    }
    const platform::RichText text = cardText(farmacia, turno);

    Cinfocitta entity;
    entity.Initialize(farmacia.get("Farmacia").toText() + " - " + citta);
    entity.aggiungitelefono("Telefono", farmacia.get("Telefono").toText(), "");
    entity.aggiungiindirizzo("Indirizzo", farmacia.get("Indirizzo").toText() + ", " + citta, "", latitudine,
                             longitudine);
    list->addtextitemcs(text, entity.entity);
}

}  // namespace civora
