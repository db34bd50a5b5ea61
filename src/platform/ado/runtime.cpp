#include "runtime.h"

#include <sqlite3.h>

namespace tf::ado {

bool startRuntime() noexcept {
    return sqlite3_initialize() == SQLITE_OK;
}
void stopRuntime() noexcept {
    sqlite3_shutdown();
}

}  // namespace tf::ado
