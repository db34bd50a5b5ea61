#include "one_operation.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace tf {
namespace {

// The window's thread is the only one that waits this way; other threads never turn one.
thread_local int turning = 0;
ReentryHandler handler = nullptr;

}  // namespace

WaitTurning::WaitTurning() {
    ++turning;
}

WaitTurning::~WaitTurning() {
    assert(turning > 0);
    --turning;
}

bool waitTurning() {
    return turning > 0;
}

void refuseReentry(const char* where) noexcept {
    if (turning == 0)
        return;
    if (handler) {
        handler(where);
        return;
    }
    std::fprintf(stderr,
                 "tableform: %s was entered while another operation waited; stopping before "
                 "anything is changed\n",
                 where);
    std::fflush(stderr);
    std::abort();
}

void setReentryHandler(ReentryHandler h) {
    handler = h;
}

}  // namespace tf
