// The entity page's build through the whole application: caricaentity of an
// entity with 100 telephones and 50 calendars (one lay_item load per item),
// against the same number of plain text rows added to a list in the same run.
// Goal: the page within 4 times the text rows' time (entity_over_text <= 4).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "cityguide/infocitta_entity.h"
#include "platform/module.h"
#include "platform/page.h"
#include "platform/runtime.h"
#include "shell/main.h"
#include "support/app_harness.h"
#include "support/test_server.h"

namespace {

constexpr int contactCount = 100;
constexpr int calendarCount = 50;

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

platform::Map bigEntity() {
    platform::Map entity;
    entity.put("Name", "Municipio");
    platform::List contacts;
    for (int i = 0; i < contactCount; ++i) {
        platform::Map contact;
        contact.put("Title", "Telefono " + std::to_string(i));
        contact.put("Value", "0363 99" + std::to_string(1000 + i));
        contact.put("Note", "Ufficio " + std::to_string(i));
        contact.put("Type", i % 2);
        contacts.add(contact);
    }
    entity.put("Contacts", contacts);
    platform::List calendars;
    for (int i = 0; i < calendarCount; ++i) {
        platform::List weekDays;
        for (int day = 1; day <= 6; ++day) {
            platform::Map schedule;
            schedule.put("StartTime", "09:00");
            schedule.put("EndTime", "12:30");
            platform::Map weekDay;
            weekDay.put("WeekDay", day);
            weekDay.put("Schedules", platform::List{schedule, schedule});
            weekDays.add(weekDay);
        }
        platform::Map calendar;
        calendar.put("Title", "Orario " + std::to_string(i));
        calendar.put("WeekDays", weekDays);
        calendars.add(calendar);
    }
    entity.put("Calendar", calendars);
    return entity;
}

// Iteration time: caricaentity, page shown and every item added. Counter: that
// time over the time of as many text rows added to a list on a page of its own.
void BM_EntityPageOf150Items(benchmark::State& state) {
    testsupport::TestServer server;
    testsupport::answerStartFiles(server);
    const auto app = testsupport::startCivora(server);
    const platform::Map entity = bigEntity();
    // The baseline's list: layclv loaded by a module of its own, on a page of its own.
    auto owner = std::make_shared<platform::Module>("bench");
    civora::customlistviewPtr textList;
    owner->global("clv", [&textList](platform::ObjectPtr o) {
        textList = std::dynamic_pointer_cast<civora::customlistview>(o);
    });

    double entitySeconds = 0, textSeconds = 0;
    for (auto _ : state) {
        const auto pageStart = Clock::now();
        civora::InfocittaEntity::instance()->caricaentity(entity);
        const auto pageEnd = Clock::now();
        if (civora::InfocittaEntity::instance()->clv->getsize() != contactCount + calendarCount)
            state.SkipWithError("the page lacks items");
        state.SetIterationTime(seconds(pageStart, pageEnd));
        entitySeconds += seconds(pageStart, pageEnd);

        const auto page = platform::Page::create(owner.get(), "");
        page->rootPanel()->loadLayout("layclv", *owner);
        civora::Main::instance()->navcontrol->showPage(page);
        const auto textStart = Clock::now();
        for (int i = 0; i < contactCount + calendarCount; ++i) textList->addtextitem("Telefono " + std::to_string(i), i);
        textSeconds += seconds(textStart, Clock::now());

        civora::Main::instance()->navcontrol->removeCurrentPage();
        civora::Main::instance()->navcontrol->removeCurrentPage();
        app->waitIdle();
    }
    state.counters["entity_over_text"] = entitySeconds / textSeconds;
}
BENCHMARK(BM_EntityPageOf150Items)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
