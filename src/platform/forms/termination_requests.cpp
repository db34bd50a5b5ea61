/*
 * Turns a signal into an ordinary call on the event loop. The handler writes one byte to a pipe,
 * the notifier sees the read end become readable, and drain() empties it and calls the callback.
 * The write end is global because a signal handler is given no object, so one listener can exist
 * at a time.
 */
#include "termination_requests.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <cerrno>

#include <QSocketNotifier>

#include "guard.h"

namespace tf {
namespace {

constexpr std::array kSignals{SIGTERM, SIGHUP};

// The pipe's write end, for the signal handler; -1 while nobody listens.
volatile sig_atomic_t g_writeEnd = -1;
std::array<struct sigaction, kSignals.size()> g_previous{};

void onSignal(int) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request; losing this one changes nothing.
    [[maybe_unused]] ssize_t n = ::write(g_writeEnd, &byte, 1);
    errno = saved;
}

}  // namespace

TerminationRequests::TerminationRequests(std::function<void()> onRequest)
    : onRequest_(std::move(onRequest)) {
    assert(g_writeEnd == -1 && "one listener per process");
    int fds[2];
    // Non-blocking, so that the handler cannot hang on a full pipe and the loop in drain() ends
    // once the pipe is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;  // without a pipe the signals keep their default effect
    readEnd_ = fds[0];
    g_writeEnd = fds[1];
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this,
                     [this] { guarded([this] { drain(); }); });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

TerminationRequests::~TerminationRequests() {
    if (readEnd_ < 0)
        return;
    // The handlers go back before the pipe closes, so that a late signal does not write to a
    // closed descriptor.
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    notifier_.reset();
    const int writeEnd = g_writeEnd;
    g_writeEnd = -1;
    ::close(writeEnd);
    ::close(readEnd_);
}

void TerminationRequests::drain() {
    char buffer[64];
    bool requested = false;
    // Signals that pile up before the loop gets here become one call.
    while (::read(readEnd_, buffer, sizeof buffer) > 0)
        requested = true;
    if (requested && onRequest_)
        onRequest_();
}

}  // namespace tf
