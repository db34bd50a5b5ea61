#include "application.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QMessageBox>
#include <QStyle>
#include <QWidget>

#include "form.h"
#include "platform/system/codepage.h"
#include "platform/system/escape.h"
#include "platform/system/text.h"
#include "resources.h"

namespace tf {

// The guard around every event the program handles: a failure that reaches it is handed to
// the application object, and the event counts as handled.
class GuardedApplication final : public QApplication {
public:
    GuardedApplication(int& argc, char** argv, TApplication& owner)
        : QApplication(argc, argv), owner_(owner) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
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

QString toQString(const std::string& ansi) {
    return QString::fromStdU16String(codepage::utf16FromAnsi(ansi));
}

// Closing the main window ends the loop; the window stays until it is destroyed at exit.
class CloseWatcher final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close) {
            event->ignore();
            QCoreApplication::exit(0);
            return true;
        }
        return false;
    }
};

}  // namespace

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr) {
    qt_ = std::make_unique<GuardedApplication>(argc, argv, *this);
    // The loop ends when the main window closes, never because an error box was the last
    // window on screen.
    QApplication::setQuitOnLastWindowClosed(false);
    title_ = applicationTitleFromPath(executablePath());
    if (auto icon = findResource(QStringLiteral("MAINICON")))
        QApplication::setWindowIcon(QIcon(*icon));
    else
        QApplication::setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_DesktopIcon));
    appWindow_ = std::make_unique<QWidget>();
    appWindow_->setWindowTitle(toQString(title_));
    appWindow_->resize(0, 0);
    g_instance = this;
    setEscapedFailureHandler([this](std::exception_ptr e) { handleException(std::move(e)); });
}

TApplication::~TApplication() {
    // Windows first, while Qt is still there; then the application window; Qt last.
    destroyWindows();
    setEscapedFailureHandler(nullptr);
    g_instance = nullptr;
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
    if (!mainForm_)
        mainForm_ = form;
}

void TApplication::run() {
    if (!mainForm_)
        return;
    QWidget* window = mainForm_->window();
    closeWatcher_ = std::make_unique<CloseWatcher>();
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
    QMessageBox box(QMessageBox::Critical, toQString(caption), toQString(text), QMessageBox::Ok,
                    appWindow_.get());
    // Every other window of the program takes no input while the box is up.
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace tf
