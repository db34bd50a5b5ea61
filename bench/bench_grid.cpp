// The grid at a thousand and at a million rows, in the real main window on the offscreen
// platform: painting the viewport, PgDn, Ctrl+End to the last record, and one character typed
// into a cell then Down (the whole store, as the grid drives it, reaching the file). Each should
// cost the same at both sizes; the ratio of the two is the figure.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "data/ado_query.h"
#include "platform/grid/dbgrid.h"
#include "platform/grid/grid_view.h"
#include "ui/unit1.h"

namespace {

namespace fs = std::filesystem;

// The window on a 資料表1 of `rows` rows, in a folder of its own, made once per size.
struct Table {
    explicit Table(int rows) {
        dir = fs::temp_directory_path() / ("tableform-bench-grid-" + std::to_string(rows));
        fs::create_directories(dir);
        const std::string file = (dir / "1234.mdb").string();
        if (!fs::exists(file)) {
            sqlite3* db = nullptr;
            sqlite3_open(file.c_str(), &db);
            const std::string sql =
                "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY AUTOINCREMENT, ab TEXT(50),"
                " cf TEXT(50), amount DOUBLE, created DATETIME);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                std::to_string(rows) +
                ") INSERT INTO 資料表1 (ab, cf, amount, created) SELECT 'ab ' || i, 'cf ' || i,"
                " i * 0.5, '2024-01-01 10:00:00' FROM n;";
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        const fs::path previous = fs::current_path();
        fs::current_path(dir);
        form = std::make_unique<tf::TForm1>(nullptr);
        form->readDefinition();
        fs::current_path(previous);
        form->window()->show();
        if (!QTest::qWaitForWindowExposed(form->window()))
            std::fprintf(stderr, "the window did not show\n");
        view()->setFocus();
    }
    tf::GridView* view() const { return form->DBGrid1->view(); }

    fs::path dir;
    std::unique_ptr<tf::TForm1> form;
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

BENCHMARK(BM_PaintViewport)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageDown)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToTheLastRecord)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeOneCharacterAndMoveDown)
    ->Arg(1'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tables.clear();
    return 0;
}
