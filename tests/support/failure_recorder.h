#pragma once
// Records every failure handed to "handle an escaped failure" while it lives, instead of
// showing it.

#include <exception>
#include <string>
#include <vector>

#include "platform/system/escape.h"
#include "platform/system/exception.h"

namespace tf::test {

class FailureRecorder {
public:
    FailureRecorder() {
        previous_ = setEscapedFailureHandler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const Exception& failure) {
                messages.push_back(failure.message());
            } catch (...) {
                messages.push_back("<not an Exception>");
            }
        });
    }
    ~FailureRecorder() { setEscapedFailureHandler(std::move(previous_)); }
    FailureRecorder(const FailureRecorder&) = delete;
    FailureRecorder& operator=(const FailureRecorder&) = delete;

    std::vector<std::string> messages;

private:
    EscapedFailureHandler previous_;
};

}  // namespace tf::test
