#pragma once
// The data-access runtime's process-wide start and stop. The program starts it before any
// component exists and stops it, once, after every component is gone.

namespace tf::ado {

// True when the runtime is ready; a failure is not reported any other way.
bool startRuntime() noexcept;
void stopRuntime() noexcept;

}  // namespace tf::ado
