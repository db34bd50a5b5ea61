#pragma once
// The application object's "handle an escaped failure", reachable from layers that know nothing
// of windows: the query's opening hands its failure here at start-up.

#include <exception>
#include <functional>

namespace tf {

using EscapedFailureHandler = std::function<void(std::exception_ptr)>;

// Installs the handler; returns the one it replaces. The application object installs its own.
EscapedFailureHandler setEscapedFailureHandler(EscapedFailureHandler handler);

// Hands `failure` to the installed handler; with none installed, the failure is rethrown.
void handleEscapedFailure(std::exception_ptr failure);

}  // namespace tf
