#pragma once
// The main window, shown on the offscreen platform with the focus in its grid, on a 1234.mdb
// that SQL makes in a folder of its own under the temporary folder. The file is made only when
// the folder does not hold it yet, so that a second run measures the same file without the wait.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <QTest>

#include <sqlite3.h>

#include "platform/grid/dbgrid.h"
#include "platform/grid/grid_view.h"
#include "ui/unit1.h"

namespace bench {

struct GridWindow {
    GridWindow(const std::string& folder, const std::string& sql) {
        namespace fs = std::filesystem;
        dir = fs::temp_directory_path() / folder;
        fs::create_directories(dir);
        const std::string file = (dir / "1234.mdb").string();
        if (!fs::exists(file)) {
            sqlite3* db = nullptr;
            sqlite3_open(file.c_str(), &db);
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

    std::filesystem::path dir;
    std::unique_ptr<tf::TForm1> form;
};

}  // namespace bench
