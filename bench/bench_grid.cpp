// The grid at a thousand and at a million rows, in the real main window on the offscreen
// platform: painting the viewport, PgDn, Ctrl+End to the last record, and one character typed
// into a cell then Down (the whole store, as the grid drives it, reaching the file). Each should
// cost the same at both sizes; the ratio of the two is the figure. Then keys while ten million
// rows are read in the background: each one handled and painted, the rows that arrived before
// it taken first, as the event loop orders them; the 99th percentile is the figure. With it, the
// memory the window holds once all rows are in, against their raw value bytes. Last, how long
// the window goes without a turn of its event loop while Ctrl+End waits for the end of the read.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "data/ado_query.h"
#include "grid_window.h"
#include "platform/forms/event_loop_poster.h"
#include "platform/forms/window_wait.h"
#include "platform/grid/dbgrid.h"
#include "platform/grid/grid_view.h"
#include "raw_loop.h"
#include "ui/unit1.h"

namespace {

namespace fs = std::filesystem;

// The window on a 資料表1 of `rows` rows, in a folder of its own, made once per size.
struct Table : bench::GridWindow {
    explicit Table(int rows)
        : GridWindow("tableform-bench-grid-" + std::to_string(rows),
                     "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY AUTOINCREMENT, ab TEXT(50),"
                     " cf TEXT(50), amount DOUBLE, created DATETIME);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                         std::to_string(rows) +
                         ") INSERT INTO 資料表1 (ab, cf, amount, created) SELECT 'ab ' || i, "
                         "'cf ' || i, i * 0.5, '2024-01-01 10:00:00' FROM n;") {}
};

// The windows go before the application object does.
std::map<int, std::unique_ptr<Table>> tables;

Table& table(int rows) {
    auto& t = tables[rows];
    if (!t)
        t = std::make_unique<Table>(rows);
    return *t;
}

void BM_PaintViewport(benchmark::State& state) {
    Table& t = table(static_cast<int>(state.range(0)));
    for (auto _ : state)
        t.view()->viewport()->repaint();
}

void BM_PageDown(benchmark::State& state) {
    Table& t = table(static_cast<int>(state.range(0)));
    t.form->ADOQuery1->first();
    for (auto _ : state) {
        if (t.form->ADOQuery1->recNo() + 100 > t.form->ADOQuery1->recordCount()) {
            state.PauseTiming();
            t.form->ADOQuery1->first();
            state.ResumeTiming();
        }
        QTest::keyClick(t.view(), Qt::Key_PageDown);
        t.view()->viewport()->repaint();
    }
}

void BM_ToTheLastRecord(benchmark::State& state) {
    Table& t = table(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        t.form->ADOQuery1->first();
        t.view()->viewport()->repaint();
        state.ResumeTiming();
        QTest::keyClick(t.view(), Qt::Key_End, Qt::ControlModifier);
        t.view()->viewport()->repaint();
    }
}

void BM_TypeOneCharacterAndMoveDown(benchmark::State& state) {
    Table& t = table(static_cast<int>(state.range(0)));
    tf::TADOQuery& query = *t.form->ADOQuery1;
    query.first();
    QTest::keyClick(t.view(), Qt::Key_Home);
    QTest::keyClick(t.view(), Qt::Key_Right);  // the ab column
    char typed = 'a';
    for (auto _ : state) {
        if (query.recNo() + 2 >= query.recordCount()) {
            state.PauseTiming();
            query.first();
            state.ResumeTiming();
        }
        typed = typed == 'z' ? 'a' : static_cast<char>(typed + 1);
        QTest::keyClick(t.view(), typed);
        QTest::keyClick(t.view(), Qt::Key_Down);
        t.view()->viewport()->repaint();
    }
    if (query.state() != tf::TDataSetState::dsBrowse)
        state.SkipWithError("a store did not happen");
}

// Down and Up in turn from the first record while the rest of ten million rows arrives; each
// key is posted behind whatever the reader posted before it, as a real key would queue.
void BM_KeyDuringTheRead(benchmark::State& state) {
    std::vector<double> latencies;
    std::size_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tables.erase(static_cast<int>(state.range(0)));  // opened anew: the read starts again
        const std::size_t before = bench::residentBytes();
        Table& t = table(static_cast<int>(state.range(0)));
        tf::TADOQuery& query = *t.form->ADOQuery1;
        state.ResumeTiming();
        bool down = true;
        while (query.reading()) {
            const auto begun = std::chrono::steady_clock::now();
            const Qt::Key key = down ? Qt::Key_Down : Qt::Key_Up;
            QCoreApplication::postEvent(t.view(),
                                        new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            QCoreApplication::postEvent(t.view(),
                                        new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
            QCoreApplication::sendPostedEvents();
            t.view()->viewport()->repaint();
            latencies.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun)
                    .count());
            down = !down;
            QCoreApplication::processEvents();
        }
        if (query.recordCount() != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("the read did not end with every row");
        t.view()->viewport()->repaint();
        held = bench::residentBytes() - before;
    }
    const Table& t = table(static_cast<int>(state.range(0)));
    const double raw =
        static_cast<double>(bench::rawLoop((t.dir / "1234.mdb").string(), "select * from 資料表1"));
    state.counters["memory_ratio"] = static_cast<double>(held) / raw;
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty())
        return;
    state.counters["keys"] = static_cast<double>(latencies.size());
    state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
    state.counters["max_ms"] = latencies.back();
}

// Ctrl+End just after ten million rows began to be read: the wait for the last of them keeps
// the window alive. A timer every 20 ms repaints the viewport and notes how long it was since
// its last turn; the longest gap and the 99th percentile are the figures (goal: 100 ms).
void BM_WindowDuringTheReadsEnd(benchmark::State& state) {
    // As the application object sets it: waits turn the window's event loop.
    tf::setOutsideWaiter([](const tf::DescriptorWait& what, std::chrono::milliseconds timeout) {
        return tf::waitKeepingWindows(what, timeout, {});
    });
    std::vector<double> gaps;
    for (auto _ : state) {
        state.PauseTiming();
        tables.erase(static_cast<int>(state.range(0)));  // opened anew: the read starts again
        Table& t = table(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        auto last = std::chrono::steady_clock::now();
        QTimer tick;
        tick.setInterval(std::chrono::milliseconds(20));
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const auto now = std::chrono::steady_clock::now();
            gaps.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            t.view()->viewport()->repaint();
        });
        tick.start();
        QTest::keyClick(t.view(), Qt::Key_End, Qt::ControlModifier);
        tick.stop();
        if (t.form->ADOQuery1->reading() ||
            t.form->ADOQuery1->recNo() + 1 != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("Ctrl+End did not reach the last row");
    }
    tf::setOutsideWaiter(nullptr);
    std::sort(gaps.begin(), gaps.end());
    if (gaps.empty())
        return;
    state.counters["ticks"] = static_cast<double>(gaps.size());
    state.counters["p99_gap_ms"] = gaps[gaps.size() * 99 / 100];
    state.counters["max_gap_ms"] = gaps.back();
}

BENCHMARK(BM_PaintViewport)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageDown)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToTheLastRecord)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeOneCharacterAndMoveDown)
    ->Arg(1'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyDuringTheRead)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WindowDuringTheReadsEnd)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // Rows read in the background join in the event loop, as in the program.
    tf::setUiPoster(tf::postToEventLoop);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tables.clear();
    tf::setUiPoster(nullptr);
    return 0;
}
