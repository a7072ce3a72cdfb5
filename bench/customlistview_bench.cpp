// The list view's costs: filling it with rich-text rows (against a
// QListWidget given the same texts in the same run), the offset-to-index
// lookup on long lists, and the heap each text row takes.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QListWidget>
#include <QString>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/richtext.h"
#include "shell/customlistview.h"
#include "support/list_probe.h"

namespace {

constexpr int rowCount = 2000;

// Two-line rows like the news list's: a bold title and a date line.
std::vector<platform::RichText> twoLineRows() {
    std::vector<platform::RichText> rows;
    rows.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        platform::RichTextBuilder builder;
        builder.initialize();
        builder.openFont(platform::Font::bold(16));
        builder.append("Avviso n. " + std::to_string(i) + ": lavori in via Roma e chiusura del parcheggio\n");
        builder.pop();
        builder.openColor(0xFF808080);
        builder.append("12/03/2024 - Ufficio tecnico comunale");
        builder.popAll();
        rows.push_back(builder.result());
    }
    return rows;
}

listprobe::ListSettings phoneList() {
    listprobe::ListSettings settings;
    settings.width = 375;
    settings.height = 667;
    return settings;
}

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Iteration time is the list's fill alone; the QListWidget fill of the same
// texts (with its item layout forced) is timed beside it for the ratio.
void BM_AppendRichTextRows(benchmark::State& state) {
    const auto rows = twoLineRows();
    auto owner = std::make_shared<platform::Module>("bench");
    double listSeconds = 0;
    double widgetSeconds = 0;
    for (auto _ : state) {
        auto probe = listprobe::makeList(*owner, "clv", phoneList());
        const auto listStart = Clock::now();
        for (int i = 0; i < rowCount; ++i) probe.list->addtextitemcs(rows[i], i);
        const auto listEnd = Clock::now();

        QListWidget widget;
        widget.resize(375, 667);
        widget.setWordWrap(true);
        const auto widgetStart = Clock::now();
        for (const auto& row : rows) widget.addItem(QString::fromStdString(row.plainText()));
        widget.doItemsLayout();
        const auto widgetEnd = Clock::now();

        state.SetIterationTime(seconds(listStart, listEnd));
        listSeconds += seconds(listStart, listEnd);
        widgetSeconds += seconds(widgetStart, widgetEnd);
    }
    const double filled = static_cast<double>(state.iterations()) * rowCount;
    state.counters["us_per_row"] = listSeconds / filled * 1e6;
    state.counters["qlistwidget_us_per_row"] = widgetSeconds / filled * 1e6;
    state.counters["ratio_to_qlistwidget"] = listSeconds / widgetSeconds;
}
BENCHMARK(BM_AppendRichTextRows)->UseManualTime()->Unit(benchmark::kMillisecond);

// The lookup reads only the offsets kept in the records, so the records alone are built.
void BM_FindIndexFromOffset(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto list = std::make_shared<civora::customlistview>();
    int offset = 1;
    for (int i = 0; i < count; ++i) {
        civora::clvitem item;
        item.Size = 40 + (i * 37) % 90;
        item.Offset = offset;
        offset += item.Size + 1;
        list->items.push_back(item);
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<int> anyOffset(0, offset);
    std::vector<int> queries(1024);
    for (auto& q : queries) q = anyOffset(random);
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list->findindexfromoffset(queries[next]));
        next = (next + 1) % queries.size();
    }
}
BENCHMARK(BM_FindIndexFromOffset)->Arg(1000)->Arg(100000);

std::size_t heapInUse() { return mallinfo2().uordblks; }

// Heap growth while 2,000 text rows are appended, after one warm-up list has
// loaded the fonts and the runtime's one-time state.
void BM_HeapPerTextRow(benchmark::State& state) {
    const auto rows = twoLineRows();
    auto owner = std::make_shared<platform::Module>("bench");
    {
        auto warmUp = listprobe::makeList(*owner, "clv", phoneList());
        for (int i = 0; i < 50; ++i) warmUp.list->addtextitemcs(rows[i], i);
    }
    double listBytes = 0;
    double widgetBytes = 0;
    for (auto _ : state) {
        auto probe = listprobe::makeList(*owner, "clv", phoneList());
        const auto before = heapInUse();
        for (int i = 0; i < rowCount; ++i) probe.list->addtextitemcs(rows[i], i);
        listBytes = static_cast<double>(heapInUse()) - static_cast<double>(before);

        QListWidget widget;
        widget.resize(375, 667);
        widget.setWordWrap(true);
        const auto widgetBefore = heapInUse();
        for (const auto& row : rows) widget.addItem(QString::fromStdString(row.plainText()));
        widget.doItemsLayout();
        widgetBytes = static_cast<double>(heapInUse()) - static_cast<double>(widgetBefore);
    }
    state.counters["bytes_per_row"] = listBytes / rowCount;
    state.counters["qlistwidget_bytes_per_row"] = widgetBytes / rowCount;
}
BENCHMARK(BM_HeapPerTextRow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
