#include "runtime.h"

#include <sqlite3.h>

namespace tf::ado {

bool startRuntime() noexcept {
    // The engine counts every allocation under a lock of its own unless told not to; nothing
    // here reads the counts.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return sqlite3_initialize() == SQLITE_OK;
}
void stopRuntime() noexcept {
    sqlite3_shutdown();
}

}  // namespace tf::ado
