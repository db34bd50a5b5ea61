#pragma once
// The entry function: initialise the application object, create the main window, run the loop.
// Every failure of these steps is shown here; the answer is always 0.

namespace tf {
class TApplication;
}

namespace tf::app {

int entryFunction(TApplication& application) noexcept;

}  // namespace tf::app
