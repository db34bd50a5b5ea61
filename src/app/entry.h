#pragma once
// The entry function: initialise the application object, create the main window, run the loop.
// Every failure of these steps is shown here; the answer is always 0.

#include <functional>

namespace tf {
class TApplication;
}

namespace tf::app {

// The program's entry: creates Form1.
int entryFunction(TApplication& application) noexcept;

// The same order with another way of creating the windows, for tests.
int runEntry(TApplication& application,
             const std::function<void(TApplication&)>& createForms) noexcept;

}  // namespace tf::app
