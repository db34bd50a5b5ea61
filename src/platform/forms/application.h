#pragma once
// TApplication: the one application object. It forms the title, holds the icon and the hidden
// application window, creates the main window, runs the message loop, and is the only place
// where a failure is shown to the user.

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/system/component.h"
#include "platform/system/exception.h"

class QObject;
class QWidget;

namespace tf {

class TForm;
class GuardedApplication;
class TerminationRequests;

// Show commands a launcher may pass.
enum ShowCommand : int {
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_MINIMIZE = 6,
    SW_SHOWMINNOACTIVE = 7,
    SW_SHOWDEFAULT = 10,
};

class TApplication : public TComponent {
public:
    // Makes the application object: the Qt application, the title from the executable's file
    // name, the icon, and the hidden application window. It takes over "handle an escaped
    // failure" for the whole program. The program takes no arguments: Qt gets only the
    // program's name, so no option on the command line changes the window or the platform
    // (the environment still does).
    explicit TApplication(const char* programName);
    ~TApplication() override;

    static TApplication* instance();

    const std::string& title() const { return title_; }
    QWidget* applicationWindow() const { return appWindow_.get(); }
    TForm* mainForm() const { return mainForm_; }

    // The step that initialize() runs in place of the thread's component-runtime start; it
    // answers whether the start succeeded.
    void setInitProc(std::function<bool()> proc) { initProc_ = std::move(proc); }
    void initialize();
    bool runtimeReady() const { return runtimeReady_; }

    // Creates a window of class T owned by this object. `reference` is set as soon as the
    // window exists, before its definition is read, and set back to null when building fails;
    // the partly built window then stays owned here until the end.
    template <class T>
    void createForm(T*& reference) {
        auto form = std::make_unique<T>(this);
        reference = form.get();
        try {
            loadForm(adoptForm(std::move(form)));
        } catch (...) {
            reference = nullptr;
            throw;
        }
    }

    // The message loop: shows the main window by the show command, runs until the main window
    // closes, then destroys the windows this object owns.
    void run();

    // The end of the session, a termination signal or the session manager: the same close as
    // the window manager's. Before the loop runs, the loop is not entered at all.
    void requestClose();

    // The show command the launcher passed; SW_SHOWDEFAULT unless set.
    int showCommand() const { return showCommand_; }
    void setShowCommand(int command) { showCommand_ = command; }

    // The error display: the message with the period rule, the title as caption, OK and the
    // stop icon; returns when the user has closed it.
    void showException(const Exception& failure);
    // Handle an escaped failure: releases a held mouse, then shows it, except an EAbort.
    void handleException(std::exception_ptr failure);

    // Replaces the message box, for tests: given caption, text and the box's flags.
    using MessageBoxHook = std::function<void(const std::string&, const std::string&, unsigned)>;
    void setMessageBoxHook(MessageBoxHook hook) { messageBoxHook_ = std::move(hook); }

    // Message box flags: one OK button with the stop icon.
    static constexpr unsigned kErrorBoxFlags = 0x10;

private:
    TForm* adoptForm(std::unique_ptr<TForm> form);
    void closeDuringWait();
    void loadForm(TForm* form);
    void messageBox(const std::string& text, const std::string& caption, unsigned flags);
    void destroyWindows();
    // Asked when the main window is about to close; false keeps it open.
    bool mayClose();

    // Qt keeps referring to the arguments it was given, so they live as long as it does.
    std::string programName_;
    int qtArgc_ = 1;
    char* qtArgv_[2] = {nullptr, nullptr};
    std::unique_ptr<GuardedApplication> qt_;
    std::unique_ptr<TerminationRequests> terminationRequests_;
    std::unique_ptr<QWidget> appWindow_;
    std::unique_ptr<QObject> closeWatcher_;
    std::string title_;
    TForm* mainForm_ = nullptr;
    std::function<bool()> initProc_;
    bool runtimeReady_ = false;
    bool closeRequested_ = false;
    bool forcedClose_ = false;  // the close under way comes from outside: it cannot be refused
    int showCommand_ = SW_SHOWDEFAULT;
    MessageBoxHook messageBoxHook_;
};

}  // namespace tf
