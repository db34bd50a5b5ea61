// Copying 1,000,000 rows of 3 columns (a text, a whole number, a number with decimals) to the
// clipboard: Ctrl+A and Ctrl+C in the real main window on the offscreen platform, against a raw
// loop that reads the same values from the file with sqlite3, formats them into the same
// tab-separated text and HTML table and hands both to the clipboard. Only the clipboard's text
// and HTML are made; the window is on all rows before the figures start. With it, the copy's
// peak memory (sampled every millisecond while it runs) against the size of its text.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "grid_window.h"
#include "platform/db/dataset.h"
#include "platform/forms/event_loop_poster.h"
#include "platform/system/cell_table_text.h"
#include "ratio_reporter.h"
#include "raw_loop.h"

namespace {

constexpr int kRows = 1000000;

// The window goes before the application object does.
std::unique_ptr<bench::GridWindow> shown;

bench::GridWindow& window() {
    if (!shown)
        shown = std::make_unique<bench::GridWindow>(
            "tableform-bench-copy",
            "CREATE TABLE 資料表1 (ab TEXT(50), n INT, amount DOUBLE);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                std::to_string(kRows) +
                ") INSERT INTO 資料表1 SELECT 'name ' || i, i, i * 0.25 FROM n;");
    return *shown;
}

void BM_CopyInWindow(benchmark::State& state) {
    bench::GridWindow& w = window();
    // Every row held first: the read runs in the background after the first rows.
    QTest::keyClick(w.view(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(w.view(), Qt::Key_Home, Qt::ControlModifier);
    double peakOverText = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QApplication::clipboard()->clear();
        const std::size_t before = bench::residentBytes();
        std::atomic<bool> copying{true};
        std::atomic<std::size_t> peak{before};
        std::thread sampler([&] {
            while (copying.load()) {
                peak.store(std::max(peak.load(), bench::residentBytes()));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        state.ResumeTiming();
        QTest::keyClick(w.view(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w.view(), Qt::Key_C, Qt::ControlModifier);
        state.PauseTiming();
        copying.store(false);
        sampler.join();
        const auto text = QApplication::clipboard()->mimeData()->data("text/plain").size();
        if (text > 0)
            peakOverText = std::max(peakOverText, static_cast<double>(peak.load() - before) /
                                                      static_cast<double>(text));
        state.ResumeTiming();
    }
    state.counters["peak_over_text"] = peakOverText;
    if (QApplication::clipboard()->text().count(QLatin1Char('\n')) != kRows)
        state.SkipWithError("not every row was copied");
}

void BM_RawFormatLoop(benchmark::State& state) {
    const std::string file = (window().dir / "1234.mdb").string();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT ab, n, amount FROM 資料表1", -1, &s, nullptr);
        std::string text;
        std::string html(tf::cell_table::kHtmlStart);
        char number[32];
        while (sqlite3_step(s) == SQLITE_ROW) {
            html += "<tr>";
            const std::string_view ab(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                                      static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
            tf::cell_table::appendCell(text, ab);
            tf::cell_table::appendHtmlCell(html, ab);
            std::snprintf(number, sizeof number, "%lld",
                          static_cast<long long>(sqlite3_column_int64(s, 1)));
            text += '\t';
            tf::cell_table::appendCell(text, number);
            tf::cell_table::appendHtmlCell(html, number);
            std::snprintf(number, sizeof number, "%.15g", sqlite3_column_double(s, 2));
            text += '\t';
            tf::cell_table::appendCell(text, number);
            tf::cell_table::appendHtmlCell(html, number);
            text += '\n';
            html += "</tr>";
        }
        html += tf::cell_table::kHtmlEnd;
        sqlite3_finalize(s);
        sqlite3_close(db);
        auto* data = new QMimeData;
        data->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        data->setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
        QApplication::clipboard()->setMimeData(data);
    }
}

BENCHMARK(BM_CopyInWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawFormatLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    tf::setUiPoster(tf::postToEventLoop);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter({{"BM_CopyInWindow", "BM_RawFormatLoop",
                                    "copy of 1,000,000 rows x 3 / raw formatting loop", 1.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    shown.reset();
    tf::setUiPoster(nullptr);
    return 0;
}
