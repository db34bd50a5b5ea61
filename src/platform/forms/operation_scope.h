#pragma once
// The one way the window's thread waits inside an operation. A store that waits for a server,
// a move that waits for the end of a read, a paste or a copy that shows its progress, a
// question asked in the middle of a delete: each turns the event loop through an
// OperationScope, so that the windows stay alive while nothing can start a second operation in
// the middle of the first. Qt's modal sessions are the model: the scope decides what is
// delivered while it turns, by kind of event, whoever the receiver:
//
//   kind of event                                 while a scope turns
//   --------------------------------------------  -------------------------------------------
//   painting, resizing, moving, showing, layout,  delivered
//   focus, accessibility reads
//   anything for the scope's own box and what is  delivered (the box answers as a modal box)
//   in it (a progress box, a question)
//   Esc without modifiers (pressed)               gives the wait up
//   any other key                                 held; replayed in order once the operation
//                                                 is over, to whatever has the focus by then;
//                                                 dropped when the wait was given up or the
//                                                 operation ended in a failure box
//   clicks, the wheel, drags, touch, shortcuts,   dropped
//   input methods
//   a window asked to close                       refused for now; gives the wait up and calls
//                                                 the scope's close handler
//   the program's posted work and timers          held; run in their order once the outermost
//   (postToEventLoop, postLater)                  scope is gone
//   deferred deletes                              held; done once the outermost scope is gone
//   accessibility writes (a cell's or the         refused by the interfaces, which ask
//   editor's text, a pressed button)              waitTurning() (one_operation.h)
//
// Anything that still enters the dataset or the grid from inside stops the program loudly
// (one_operation.h). Scopes nest (a server's answer awaited during a paste): the inner one
// turns under the same rules, and held work waits for the outermost one.

#include <functional>
#include <memory>
#include <vector>

#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>

#include "platform/system/outside_wait.h"

class QDialog;
class QWidget;

namespace tf {

class KeyReplay;

class OperationScope final : public QObject {
public:
    // `onClose` is called when a window is asked to close while the scope turns (the close
    // itself is refused: whoever asked asks again once the operation is over); without one, the
    // handler that the application object set.
    explicit OperationScope(std::function<void()> onClose = {});
    ~OperationScope() override;
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

    // The scope's own box: it and what is in it take every event, as a modal box does.
    void setOwnWidget(QWidget* own);

    // Turns the event loop until end() is called, then returns how the wait ended.
    WaitEnd run();
    // Shows `box` as the scope's own and turns its loop until it is answered; ending the scope
    // rejects it. Returns the box's result.
    int exec(QDialog& box);
    // Delivers what has come meanwhile under the same rules, and returns: the step of a long
    // piece of work on the window's thread.
    void turn();
    // Ends the wait (the first call counts); from inside the loop, or before run().
    void end(WaitEnd how);
    bool ended() const { return ended_; }
    WaitEnd how() const { return how_; }

    // What a scope without a close handler of its own calls; set by the application object.
    static void setCloseHandler(std::function<void()> handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isOwn(QObject* watched) const;
    void enter();
    void leave();

    std::function<void()> onClose_;
    QPointer<QWidget> own_;
    OperationScope* outer_ = nullptr;
    QEventLoop* loop_ = nullptr;
    int turning_ = 0;
    bool ended_ = false;
    // Until something ends it, a loop can only have been ended by the program's end.
    WaitEnd how_ = WaitEnd::GivenUp;
    // A key held for replay, with the window it was typed into.
    struct HeldKey {
        QPointer<QObject> receiver;
        QPointer<QWidget> window;
        std::unique_ptr<QEvent> event;
    };
    friend class KeyReplay;
    std::vector<HeldKey> keys_;
};

// The program's own work for later on the window's thread (a queued call, a timer's): it runs
// after what is queued already, guarded, unless `context` is gone by then; while a scope is
// open it is held and runs once the outermost one is gone, in order with everything else held.
void postLater(QObject* context, std::function<void()> work);

}  // namespace tf
