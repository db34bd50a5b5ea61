// tableform: one window on one table of the local database file 1234.mdb.
#include <clocale>

#include "app/data_runtime.h"
#include "app/entry.h"
#include "platform/forms/application.h"
#include "platform/system/codepage.h"

int main(int, char** argv) {
    std::setlocale(LC_ALL, "");
    tf::codepage::initFromLocale();
    // Declared first, so it ends last: the runtime stops after the application object is gone.
    tf::app::DataRuntime runtime;
    {
        // The program takes no arguments; only its name goes on.
        tf::TApplication application(argv[0]);
        application.setInitProc([&runtime] { return runtime.start(); });
        tf::app::entryFunction(application);
    }
    return 0;
}
