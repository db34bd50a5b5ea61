#include "window_wait.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QWidget>

#include "event_loop_poster.h"

namespace tf {
namespace {

// Shorter than a person notices as a freeze; most answers come within it.
constexpr std::chrono::milliseconds kMoment{100};

bool isInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

WindowWait::WindowWait(const DescriptorWait& what, std::chrono::milliseconds timeout,
                       std::function<void()> onClose)
    : onClose_(std::move(onClose)) {
    if (what.read) {
        readable_ = std::make_unique<QSocketNotifier>(what.descriptor, QSocketNotifier::Read);
        connect(readable_.get(), &QSocketNotifier::activated, this,
                [this] { end(WaitEnd::Ready); });
    }
    if (what.write) {
        writable_ = std::make_unique<QSocketNotifier>(what.descriptor, QSocketNotifier::Write);
        connect(writable_.get(), &QSocketNotifier::activated, this,
                [this] { end(WaitEnd::Ready); });
    }
    deadline_.setSingleShot(true);
    deadline_.setInterval(timeout);
    connect(&deadline_, &QTimer::timeout, this, [this] { end(WaitEnd::TimedOut); });
}

WindowWait::~WindowWait() = default;

WaitEnd WindowWait::run() {
    const PostedTasksHeld tasksHeld;
    qApp->installEventFilter(this);
    deadline_.start();
    loop_.exec();
    qApp->removeEventFilter(this);
    replayHeldKeys();
    return how_;
}

void WindowWait::end(WaitEnd how) {
    if (ended_)
        return;
    ended_ = true;
    how_ = how;
    loop_.quit();
}

bool WindowWait::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            if (type == QEvent::KeyPress)
                end(WaitEnd::GivenUp);
        } else {
            heldKeys_.emplace_back(watched, event->clone());
        }
        return true;
    }
    if (type == QEvent::Close && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
        event->ignore();
        if (onClose_)
            onClose_();
        end(WaitEnd::GivenUp);
        return true;
    }
    return isInput(type);
}

void WindowWait::replayHeldKeys() {
    if (heldKeys_.empty() || how_ != WaitEnd::Ready)
        return;
    replayFrom(std::make_shared<HeldKeys>(std::move(heldKeys_)), 0);
}

// One key at a time, each after the event loop turned, to whatever has the focus by then, as
// typing does: the first key may open an editor that takes the next ones. After the statement's
// call has returned: by then a failure has put its box up, and the keys typed for what failed
// (or from the one whose key brought a box up) are dropped.
void WindowWait::replayFrom(std::shared_ptr<HeldKeys> keys, std::size_t next) {
    QTimer::singleShot(0, qApp, [keys, next] {
        if (QApplication::activeModalWidget())
            return;
        auto& [receiver, event] = (*keys)[next];
        QObject* target = QApplication::focusWidget();
        if (!target)
            target = receiver;
        if (target)
            QCoreApplication::sendEvent(target, event.get());
        if (next + 1 < keys->size())
            replayFrom(keys, next + 1);
    });
}

WaitEnd waitKeepingWindows(const DescriptorWait& what, std::chrono::milliseconds timeout,
                           const std::function<void()>& onClose) {
    const WaitEnd first = pollDescriptor(what, std::min(timeout, kMoment));
    if (first != WaitEnd::TimedOut || timeout <= kMoment)
        return first;
    WindowWait wait(what, timeout - kMoment, onClose);
    return wait.run();
}

}  // namespace tf
