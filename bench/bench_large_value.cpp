// A row holding a 50 MB text against one holding 50 characters, in the real main window on the
// offscreen platform: painting the row, and moving across it (Home, then Right to its last
// column, each key handled and painted, and the current cell read as assistive technology reads
// it). Each should cost the same for both values; the ratio of the two is the figure.
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include "data/ado_query.h"
#include "grid_window.h"
#include "ratio_reporter.h"

namespace {

// The window on a 資料表1 whose first row's t holds `length` characters, made once per length.
struct Table : bench::GridWindow {
    explicit Table(long length)
        : GridWindow("tableform-bench-value-" + std::to_string(length),
                     "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(50), t TEXT, n INT);"
                     "INSERT INTO 資料表1 VALUES (1, 'ab 1', replace(hex(zeroblob(" +
                         std::to_string(length) +
                         ")), '00', 'x'), 1), (2, 'ab 2', 'short', 2), (3, 'ab 3', 'short', 3);") {
        form->ADOQuery1->first();
        if (form->ADOQuery1->fieldByName("t").displayText().size() != static_cast<size_t>(length))
            std::fprintf(stderr, "the first row does not hold the value\n");
    }
    QRect firstRow() const {
        const QRect first = view()->visualRect(view()->model()->index(0, 0));
        return QRect(0, first.top(), view()->viewport()->width(), first.height());
    }
};

// The windows go before the application object does.
std::map<long, std::unique_ptr<Table>> tables;

Table& table(long length) {
    auto& t = tables[length];
    if (!t)
        t = std::make_unique<Table>(length);
    return *t;
}

void BM_PaintTheRow(benchmark::State& state) {
    Table& t = table(state.range(0));
    const QRect row = t.firstRow();
    for (auto _ : state)
        t.view()->viewport()->repaint(row);
}

void BM_AcrossTheRow(benchmark::State& state) {
    Table& t = table(state.range(0));
    QAccessibleInterface* cells = QAccessible::queryAccessibleInterface(t.view());
    const int columns = t.view()->model()->columnCount();
    std::size_t heard = 0;
    for (auto _ : state) {
        for (int column = 0; column < columns; ++column) {
            QTest::keyClick(t.view(), column == 0 ? Qt::Key_Home : Qt::Key_Right);
            t.view()->viewport()->repaint();
            const QModelIndex current = t.view()->currentIndex();
            heard += cells->tableInterface()
                         ->cellAt(current.row(), current.column())
                         ->text(QAccessible::Name)
                         .size();
        }
    }
    if (t.form->ADOQuery1->recNo() != 0 || heard == 0)
        state.SkipWithError("the moves left the first row");
}

BENCHMARK(BM_PaintTheRow)->Arg(50)->Arg(50'000'000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AcrossTheRow)->Arg(50)->Arg(50'000'000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter({{"BM_PaintTheRow/50000000/", "BM_PaintTheRow/50/",
                                    "painting the row, 50 MB / 50 chars", 1.5},
                                   {"BM_AcrossTheRow/50000000/", "BM_AcrossTheRow/50/",
                                    "across the row, 50 MB / 50 chars", 1.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    tables.clear();
    return 0;
}
