#pragma once
// The window's thread waiting for the outside world (a server's answer) without freezing the
// windows: the event loop turns, so they paint, resize and answer the screen reader, while
// the person's input is held back, as the data may change with the answer. Esc or closing a
// window gives the wait up. Keys typed meanwhile follow once the wait is over, unless a box
// came up in between (a failure: what they were meant for did not happen).

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "platform/system/outside_wait.h"

class QEvent;
class QSocketNotifier;

namespace tf {

class WindowWait final : public QObject {
public:
    // `onClose` is called when a window is asked to close during the wait (the close itself
    // is held back: the caller asks again once the wait is over).
    WindowWait(const DescriptorWait& what, std::chrono::milliseconds timeout,
               std::function<void()> onClose);
    ~WindowWait() override;
    WindowWait(const WindowWait&) = delete;
    WindowWait& operator=(const WindowWait&) = delete;

    WaitEnd run();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void end(WaitEnd how);
    void replayHeldKeys();

    QEventLoop loop_;
    std::unique_ptr<QSocketNotifier> readable_;
    std::unique_ptr<QSocketNotifier> writable_;
    QTimer deadline_;
    std::function<void()> onClose_;
    // Until something ends it, the loop can only have been ended by the program's end.
    WaitEnd how_ = WaitEnd::GivenUp;
    bool ended_ = false;
    using HeldKeys = std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>>;
    static void replayFrom(std::shared_ptr<HeldKeys> keys, std::size_t next);
    HeldKeys heldKeys_;
};

// The outside waiter (outside_wait.h) for the window's thread: a plain wait for the first
// moment, in which most answers come, then a WindowWait.
WaitEnd waitKeepingWindows(const DescriptorWait& what, std::chrono::milliseconds timeout,
                           const std::function<void()>& onClose);

}  // namespace tf
