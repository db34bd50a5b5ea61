#pragma once
// The guard around code that Qt calls: a failure never crosses Qt's own frames. It goes to the
// application object's "handle an escaped failure" instead, and the event counts as handled.

#include <exception>
#include <utility>

#include "platform/system/escape.h"

namespace tf {

template <class F>
void guarded(F&& f) noexcept {
    try {
        std::forward<F>(f)();
    } catch (...) {
        handleEscapedFailure(std::current_exception());
    }
}

}  // namespace tf
