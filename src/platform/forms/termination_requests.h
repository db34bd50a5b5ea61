#pragma once
// Requests from outside to end the program: SIGTERM and SIGHUP, which a desktop or a service
// manager sends at logoff, shutdown or when the terminal goes away. A signal handler may do
// almost nothing, so it only writes to a pipe; the loop reads the pipe and calls `onRequest`.

#include <functional>
#include <memory>

#include <QObject>

class QSocketNotifier;

namespace tf {

class TerminationRequests final : public QObject {
public:
    // Takes over SIGTERM and SIGHUP until destroyed; the previous handlers come back then.
    explicit TerminationRequests(std::function<void()> onRequest);
    ~TerminationRequests() override;
    TerminationRequests(const TerminationRequests&) = delete;
    TerminationRequests& operator=(const TerminationRequests&) = delete;

private:
    void drain();

    std::function<void()> onRequest_;
    int readEnd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tf
