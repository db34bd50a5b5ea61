/*
 * Keeps one failure handler for the whole process in a function-local static, so it is ready on
 * first use even while other statics are being initialised.
 */
#include "escape.h"

#include <utility>

namespace tf {
namespace {
EscapedFailureHandler& installed() {
    static EscapedFailureHandler handler;
    return handler;
}
}  // namespace

EscapedFailureHandler setEscapedFailureHandler(EscapedFailureHandler handler) {
    return std::exchange(installed(), std::move(handler));
}

void handleEscapedFailure(std::exception_ptr failure) {
    if (!installed())
        std::rethrow_exception(failure);
    installed()(std::move(failure));
}

}  // namespace tf
