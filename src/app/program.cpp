#include "program.h"

#include <clocale>

#include "data_runtime.h"
#include "entry.h"
#include "platform/forms/application.h"
#include "platform/system/codepage.h"

namespace tf::app {

int runProgram(const char* programName) {
    std::setlocale(LC_ALL, "");
    codepage::initFromLocale();
    // Declared first, so it ends last: the runtime stops after the application object is gone.
    DataRuntime runtime;
    {
        // The program takes no arguments; only its name goes on.
        TApplication application(programName);
        application.setInitProc([&runtime] { return runtime.start(); });
        entryFunction(application);
    }
    return 0;
}

}  // namespace tf::app
