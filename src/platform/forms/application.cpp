#include "application.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include <cassert>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QStyle>
#include <QWidget>

#include "event_loop_poster.h"
#include "form.h"
#include "message_box.h"
#include "operation_scope.h"
#include "platform/system/application_title.h"
#include "platform/system/busy_wait.h"
#include "platform/system/codepage.h"
#include "platform/system/error_text.h"
#include "platform/system/escape.h"
#include "platform/system/outside_wait.h"
#include "qt_text.h"
#include "resources.h"
#include "termination_requests.h"
#include "window_wait.h"

namespace tf {

// The guard around every event the program handles: a failure that reaches it is handed to
// the application object, and the event counts as handled.
class GuardedApplication final : public QApplication {
public:
    GuardedApplication(int& argc, char** argv, TApplication& owner)
        : QApplication(argc, argv), owner_(owner) {}

    // The session manager ends the session with a quit request: the same close as the window
    // manager's, so the exit steps run.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Quit) {
            owner_.requestClose();
            return true;
        }
        return QApplication::event(event);
    }

    // The last resort: every place where Qt calls the program runs inside the guard, so a
    // failure that gets here is a missing guard. A test build stops on it loudly.
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
#ifndef NDEBUG
            std::fputs(
                "a failure reached the application-wide catch: an entry point from Qt "
                "lacks its guard\n",
                stderr);
            std::abort();
#endif
            owner_.handleException(std::current_exception());
            return true;
        }
    }

private:
    TApplication& owner_;
};

namespace {

TApplication* g_instance = nullptr;

std::string executablePath() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Closing the main window ends the loop, once `mayClose` agrees; the window stays until it is
// destroyed at exit.
class CloseWatcher final : public QObject {
public:
    explicit CloseWatcher(std::function<bool()> mayClose) : mayClose_(std::move(mayClose)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            event->ignore();
            if (mayClose_())
                QCoreApplication::exit(0);
            return true;
        }
        return false;
    }

private:
    std::function<bool()> mayClose_;
};

}  // namespace

TApplication::TApplication(const char* programName)
    : TComponent(nullptr), programName_(programName ? programName : "") {
    qtArgv_[0] = programName_.data();
    // A form scales itself to the screen's resolution when it is built; Qt must not scale it a
    // second time, so Qt reports the screen's real resolution instead of scaling.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qt_ = std::make_unique<GuardedApplication>(qtArgc_, qtArgv_, *this);
    // The loop ends when the main window closes, never because an error box was the last
    // window on screen.
    QApplication::setQuitOnLastWindowClosed(false);
    title_ = applicationTitleFromPath(executablePath());
    // Taskbars and window lists group and name the program's windows by the class name.
    QCoreApplication::setApplicationName(qtText(title_));
    if (auto icon = findResource(QStringLiteral("MAINICON")))
        QApplication::setWindowIcon(QIcon(*icon));
    else
        QApplication::setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_DesktopIcon));
    appWindow_ = std::make_unique<QWidget>();
    appWindow_->setWindowTitle(qtText(title_));
    appWindow_->setWindowIconText(qtText(title_));
    appWindow_->resize(0, 0);
    g_instance = this;
    setEscapedFailureHandler([this](std::exception_ptr e) { handleException(std::move(e)); });
    terminationRequests_ = std::make_unique<TerminationRequests>([this] { requestClose(); });
    // Work from background threads (rows read meanwhile) runs in the event loop, guarded.
    setUiPoster(postToEventLoop);
    setUiTimer(postToEventLoopAfter);
    // A store that waits (for a lock, for the server) shows the busy cursor meanwhile.
    BusyWait::setIndicator([](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    // A wait (for a server, for the end of a read) keeps the windows painting; closing gives it
    // up, as in every wait of an operation.
    OperationScope::setCloseHandler([this] { closeDuringWait(); });
    setOutsideWaiter([](const DescriptorWait& what, std::chrono::milliseconds timeout) {
        return waitKeepingWindows(what, timeout, {});
    });
}

TApplication::~TApplication() {
    // Windows first, while Qt is still there; then the application window; Qt last.
    destroyWindows();
    setEscapedFailureHandler(nullptr);
    setUiPoster(nullptr);
    setUiTimer(nullptr);
    BusyWait::setIndicator(nullptr);
    setOutsideWaiter(nullptr);
    OperationScope::setCloseHandler(nullptr);
    g_instance = nullptr;
    terminationRequests_.reset();
    closeWatcher_.reset();
    appWindow_.reset();
    qt_.reset();
}

TApplication* TApplication::instance() {
    return g_instance;
}

void TApplication::initialize() {
    if (initProc_)
        runtimeReady_ = initProc_();
}

TForm* TApplication::adoptForm(std::unique_ptr<TForm> form) {
    return adopt(std::move(form));
}

void TApplication::loadForm(TForm* form) {
    form->readDefinition();
    if (!mainForm_) {
        mainForm_ = form;
        // What a taskbar shows for the program's button.
        form->window()->setWindowIconText(qtText(title_));
    }
}

void TApplication::run() {
    if (!mainForm_)
        return;
    if (closeRequested_) {
        // Asked to end before it began: the loop ends at once, with its exit step.
        destroyWindows();
        return;
    }
    QWidget* window = mainForm_->window();
    closeWatcher_ = std::make_unique<CloseWatcher>([this] { return mayClose(); });
    window->installEventFilter(closeWatcher_.get());
    switch (showCommand_) {
        case SW_SHOWMAXIMIZED:
            window->showMaximized();
            break;
        case SW_SHOWMINNOACTIVE:
            window->showMinimized();
            break;
        default:
            window->show();
            break;
    }
    QApplication::exec();
    destroyWindows();
}

void TApplication::requestClose() {
    if (closeWatcher_ && mainForm_) {
        forcedClose_ = true;
        mainForm_->window()->close();
        forcedClose_ = false;
        return;
    }
    // Not running yet: a box that is up at start-up ends, and the loop will not start.
    closeRequested_ = true;
    QCoreApplication::exit(0);
}

// A close during a wait has given the wait up, and the operation ends with what became of it.
// Once it is over the close is asked again: at once for a close from outside, which cannot wait
// for anyone; for the person's, unless the operation ended in a box (a store the server
// cancelled), which they read first and then close again.
void TApplication::closeDuringWait() {
    const bool forced = forcedClose_;
    postLater(qt_.get(), [this, forced] {
        if (forced)
            requestClose();
        else if (mainForm_ && !QApplication::activeModalWidget())
            mainForm_->window()->close();
    });
}

// What the person changed is stored first, as leaving it would store it. When that fails, a
// close the person asked for shows why and keeps the window, so the value can be mended or
// dropped; a close from outside (the session ends, a signal) cannot wait for anyone: the
// failure goes to the error output and the program ends.
bool TApplication::mayClose() {
    try {
        if (mainForm_)
            mainForm_->closeQuery();
        return true;
    } catch (...) {
        if (!forcedClose_) {
            handleException(std::current_exception());
            return false;
        }
        try {
            throw;
        } catch (const Exception& e) {
            std::fprintf(stderr, "%s: not stored: %s\n", title_.c_str(),
                         withClosingPeriod(e.message()).c_str());
        } catch (...) {
            std::fprintf(stderr, "%s: not stored\n", title_.c_str());
        }
        return true;
    }
}

void TApplication::destroyWindows() {
    mainForm_ = nullptr;
    destroyComponents();
}

void TApplication::showException(const Exception& failure) {
    messageBox(withClosingPeriod(failure.message()), title_, kErrorBoxFlags);
}

void TApplication::handleException(std::exception_ptr failure) {
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    try {
        std::rethrow_exception(failure);
    } catch (const EAbort&) {
        // Ends an operation without a word.
    } catch (const Exception& e) {
        showException(e);
    } catch (const std::exception& e) {
        messageBox(e.what(), "Application Error", kErrorBoxFlags);
    } catch (...) {
        messageBox(std::string(), "Application Error", kErrorBoxFlags);
    }
}

void TApplication::messageBox(const std::string& text, const std::string& caption, unsigned flags) {
    if (messageBoxHook_) {
        messageBoxHook_(caption, text, flags);
        return;
    }
    // The only box of the program: OK with the stop icon.
    assert(flags == kErrorBoxFlags);
    showMessageBox(appWindow_.get(), QMessageBox::Critical, qtText(caption), qtText(text),
                   QMessageBox::Ok, qtText(title_));
}

}  // namespace tf
