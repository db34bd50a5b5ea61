/*
 * Waits on a descriptor in two stages. A short blocking poll comes first, and its result stands
 * unless it timed out with time left. After that an operation scope runs, and notifiers and a
 * deadline timer each end it with their own result, which run() hands back.
 */
#include "window_wait.h"

#include <algorithm>
#include <list>
#include <memory>

#include <QSocketNotifier>
#include <QTimer>

#include "operation_scope.h"
#include "progress_box.h"
#include "qt_text.h"

namespace tf {
namespace {

// Shorter than a person notices as a freeze; most answers come within it.
constexpr std::chrono::milliseconds kMoment{100};

}  // namespace

WaitEnd waitKeepingWindows(const DescriptorWait& what, std::chrono::milliseconds timeout,
                           const std::function<void()>& onClose) {
    const WaitEnd first = pollDescriptor(what, std::min(timeout, kMoment));
    if (first != WaitEnd::TimedOut || timeout <= kMoment)
        return first;
    OperationScope scope(onClose);
    // A list, because a notifier can be neither copied nor moved.
    std::list<QSocketNotifier> notifiers;
    const auto endWhen = [&](int descriptor, QSocketNotifier::Type type, WaitEnd how) {
        QSocketNotifier& n = notifiers.emplace_back(descriptor, type);
        QObject::connect(&n, &QSocketNotifier::activated, &scope,
                         [&scope, how] { scope.end(how); });
    };
    if (what.read)
        endWhen(what.descriptor, QSocketNotifier::Read, WaitEnd::Ready);
    if (what.write)
        endWhen(what.descriptor, QSocketNotifier::Write, WaitEnd::Ready);
    if (what.stop >= 0)
        endWhen(what.stop, QSocketNotifier::Read, WaitEnd::GivenUp);
    QTimer deadline;
    deadline.setSingleShot(true);
    // The poll has used up the first moment: of 5000 ms, 4900 remain.
    deadline.setInterval(timeout - kMoment);
    QObject::connect(&deadline, &QTimer::timeout, &scope,
                     [&scope] { scope.end(WaitEnd::TimedOut); });
    deadline.start();
    // Declared after the scope it refers to and before the timer that uses it, so that destruction
    // runs timer, box, scope.
    std::unique_ptr<ProgressBox> progress;
    QTimer tick;
    if (what.rowsSoFar) {
        // The number of rows is not known beforehand, hence a total of 0. The box's own delay of
        // one second starts here, so earlier ticks show nothing.
        progress = std::make_unique<ProgressBox>(scope, 0);
        QObject::connect(&tick, &QTimer::timeout, &scope, [&] {
            progress->show(
                QStringLiteral("Reading the rows: %1 so far").arg(countText(what.rowsSoFar())));
        });
        tick.start(std::chrono::milliseconds(250));
    }
    return scope.run();
}

}  // namespace tf
