#pragma once
// modscuola: a school's canteen menu as day pages side by side, the weekdays
// from a week before today to a week after, with each day's dishes by the
// menu file's four-week rotation and its note.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/page.h"
#include "platform/single_instance.h"
#include "platform/sub.h"
#include "platform/view.h"

namespace civora {

// The school menu module: its page, its scroll view of day pages and the menu rules.
class Modscuola : public platform::Module, public platform::SingleInstance<Modscuola> {
public:
    void process_globals();

    // Opens the page of the school whose menu file is `schoolId`; waits for that file.
    platform::Sub Start(std::string schoolId);
    // A day/month/year date text at local midnight, in ticks; throws Error when malformed.
    std::int64_t datetolong(const std::string& s);
    // The dishes of a day (one per line), "NON CARICATO" when no entry covers it.
    std::string menuscuola_recuperamenugiorno(const platform::Map& menu, std::int64_t day);
    // The note of the first entry that covers the day; empty when none does.
    std::string menuscuola_recuperamenunote(const platform::Map& menu, std::int64_t day);
    void home_resize(int width, int height);

    // --- globals ---
    platform::PagePtr home;
    platform::ScrollViewPtr scview;
    std::vector<platform::PanelPtr> panels;
    platform::LabelPtr lbltile;
    platform::LabelPtr lblvalue;
    platform::LabelPtr lblnote;
    std::int32_t iwidth = 0;
    std::int32_t iheight = 0;

private:
    friend class platform::SingleInstance<Modscuola>;
    Modscuola();
    void registerSubs();
    // Builds the day pages of the fifteen days around `now` and opens today's.
    void buildPages(const platform::Map& menu, std::int64_t now);
};

}  // namespace civora
