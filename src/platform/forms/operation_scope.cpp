#include "operation_scope.h"

#include <cassert>
#include <deque>
#include <optional>
#include <utility>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include "guard.h"
#include "platform/system/one_operation.h"

namespace tf {
namespace {

// Touched on the window's thread only.
OperationScope* g_innermost = nullptr;
std::function<void()>& closeHandler() {
    static std::function<void()> handler;
    return handler;
}

bool isInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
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

bool isKey(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease;
}

// The top-level widget that a key event for `watched` was meant for.
QWidget* windowOf(QObject* watched) {
    if (watched->isWidgetType())
        return static_cast<QWidget*>(watched)->window();
    if (auto* window = qobject_cast<QWindow*>(watched)) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() == window)
                return top;
        }
    }
    return QApplication::activeWindow();
}

// Work held while a scope is open, and deletes deferred meanwhile: done in order once the
// outermost scope is gone, after the event loop turned (the operation that opened the scope
// has returned by then).
struct Held {
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> work;
    std::vector<QPointer<QObject>> deletes;
};
Held& held() {
    static Held one;
    return one;
}

// Held until the outermost scope is gone, then run unless `context` is gone by then.
void holdWork(QObject* context, std::function<void()> work) {
    assert(g_innermost);
    held().work.emplace_back(context, std::move(work));
}

}  // namespace

// Keys typed during scopes whose operations ended well, replayed one per turn of the event
// loop to whatever has the focus by then in the window they were typed into, as typing does:
// the first key may open an editor that takes the next ones. Keys typed while the replay goes
// on join its end, so that nothing overtakes a key typed earlier.
class KeyReplay final : public QObject {
public:
    static KeyReplay& instance() {
        static auto* one = new KeyReplay;  // lives as long as the application's objects
        return *one;
    }

    void append(std::vector<OperationScope::HeldKey> keys) {
        if (keys.empty())
            return;
        const bool idle = queue_.empty();
        for (OperationScope::HeldKey& key : keys)
            queue_.push_back(std::move(key));
        if (idle) {
            qApp->installEventFilter(this);
            next();
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (replaying_ || queue_.empty() || !isKey(event->type()))
            return false;
        if (g_innermost)
            return false;  // the scope holds it
        if (QApplication::activeModalWidget())
            return false;  // a box: its keys are its own
        queue_.push_back({watched, windowOf(watched), std::unique_ptr<QEvent>(event->clone())});
        return true;
    }

private:
    KeyReplay() = default;

    void next() {
        QMetaObject::invokeMethod(
            this, [this] { step(); }, Qt::QueuedConnection);
    }

    void step() {
        if (g_innermost) {
            // A replayed key began an operation that waits: go on after it.
            postLater(this, [this] { step(); });
            return;
        }
        // A failure's box came up: what the keys were typed for did not happen.
        if (QApplication::activeModalWidget())
            queue_.clear();
        if (!queue_.empty()) {
            OperationScope::HeldKey key = std::move(queue_.front());
            queue_.pop_front();
            QObject* target = key.window ? key.window->focusWidget() : nullptr;
            if (!target)
                target = QApplication::focusWidget();
            if (!target)
                target = key.receiver;
            if (target) {
                replaying_ = true;
                QCoreApplication::sendEvent(target, key.event.get());
                replaying_ = false;
            }
        }
        if (queue_.empty())
            qApp->removeEventFilter(this);
        else
            next();
    }

    std::deque<OperationScope::HeldKey> queue_;
    bool replaying_ = false;
};

OperationScope::OperationScope(std::function<void()> onClose)
    : onClose_(onClose ? std::move(onClose) : closeHandler()), outer_(g_innermost) {
    assert(QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread());
    g_innermost = this;
}

OperationScope::~OperationScope() {
    assert(g_innermost == this && turning_ == 0);
    g_innermost = outer_;
    // Given up or timed out: what the keys were typed for did not happen.
    if (ended_ && how_ != WaitEnd::Ready)
        keys_.clear();
    if (outer_) {
        for (HeldKey& key : keys_)
            outer_->keys_.push_back(std::move(key));
        return;
    }
    // Queued again rather than run here: the scope ends inside the operation's call, and the
    // held work must come after it, as it would have without the wait; the keys after that.
    Held all = std::exchange(held(), {});
    for (auto& [context, work] : all.work) {
        if (context)
            postLater(context, std::move(work));
    }
    for (QPointer<QObject>& object : all.deletes) {
        if (object)
            object->deleteLater();
    }
    KeyReplay::instance().append(std::move(keys_));
}

void OperationScope::setCloseHandler(std::function<void()> handler) {
    closeHandler() = std::move(handler);
}

void OperationScope::setOwnWidget(QWidget* own) {
    own_ = own;
}

void OperationScope::enter() {
    assert(g_innermost == this);
    if (turning_++ == 0)
        qApp->installEventFilter(this);
}

void OperationScope::leave() {
    if (--turning_ == 0)
        qApp->removeEventFilter(this);
}

WaitEnd OperationScope::run() {
    if (ended_)
        return how_;
    QEventLoop loop;
    loop_ = &loop;
    enter();
    {
        const WaitTurning turning;
        loop.exec();
    }
    leave();
    loop_ = nullptr;
    return how_;
}

int OperationScope::exec(QDialog& box) {
    setOwnWidget(&box);
    if (ended_)
        return QDialog::Rejected;
    enter();
    int result = QDialog::Rejected;
    {
        const WaitTurning turning;
        result = box.exec();
    }
    leave();
    return result;
}

void OperationScope::turn() {
    enter();
    {
        const WaitTurning turning;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    leave();
}

void OperationScope::end(WaitEnd how) {
    if (ended_)
        return;
    ended_ = true;
    how_ = how;
    if (loop_)
        loop_->quit();
    if (auto* box = qobject_cast<QDialog*>(own_.data()); box && box->isVisible())
        box->reject();
}

bool OperationScope::isOwn(QObject* watched) const {
    if (!own_)
        return false;
    if (watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        return widget == own_ || own_->isAncestorOf(widget);
    }
    if (auto* window = qobject_cast<QWindow*>(watched))
        return window == own_->windowHandle();
    return false;
}

bool OperationScope::eventFilter(QObject* watched, QEvent* event) {
    // Only the innermost scope decides; an outer one's filter sees what the inner one let by.
    if (g_innermost != this || turning_ == 0)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::DeferredDelete) {
        held().deletes.emplace_back(watched);
        return true;
    }
    if (isOwn(watched))
        return false;
    if (isKey(type)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            if (type == QEvent::KeyPress)
                end(WaitEnd::GivenUp);
        } else {
            keys_.push_back({watched, windowOf(watched), std::unique_ptr<QEvent>(event->clone())});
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

void postLater(QObject* context, std::function<void()> work) {
    QMetaObject::invokeMethod(
        context,
        [context = QPointer<QObject>(context), work = std::move(work)]() mutable {
            if (g_innermost)
                holdWork(context, std::move(work));
            else
                guarded(work);
        },
        Qt::QueuedConnection);
}

}  // namespace tf
