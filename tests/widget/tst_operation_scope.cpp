// The window's thread waiting inside an operation: for an answer from outside (a socket here,
// a server's or the end of a read in the program), for a question's answer, or in steps of a
// long piece of work. The windows paint meanwhile, keys typed wait for the answer and are
// dropped after a wait given up, Esc and closing give it up, and nothing else runs: posted
// work, the program's timers and deferred deletes wait until it is over, clicks and
// accessibility writes are refused, and entering an operation from inside is caught.
#include <sys/socket.h>
#include <unistd.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "platform/forms/button_widget.h"
#include "platform/forms/event_loop_poster.h"
#include "platform/forms/message_box.h"
#include "platform/forms/operation_scope.h"
#include "platform/forms/window_wait.h"
#include "platform/system/one_operation.h"

Q_DECLARE_METATYPE(tf::WaitEnd)

using namespace tf;
using namespace std::chrono_literals;

namespace {

class CountedEdit final : public QLineEdit {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        QLineEdit::paintEvent(event);
    }
};

// Two connected sockets: the wait is for the first, the answer is written to the second.
struct Answerer {
    int ends[2] = {-1, -1};
    Answerer() { QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0); }
    ~Answerer() {
        ::close(ends[0]);
        ::close(ends[1]);
    }
    DescriptorWait readable() const {
        DescriptorWait what;
        what.descriptor = ends[0];
        what.read = true;
        return what;
    }
    void answer() const { QVERIFY(::write(ends[1], "x", 1) == 1); }
};

// A shown editor with the focus, as the grid's would be.
struct Shown {
    CountedEdit edit;
    Shown() {
        edit.show();
        edit.activateWindow();
        edit.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
    }
};

// What tried to enter an operation from inside a wait.
std::vector<std::string> g_reentries;
void noteReentry(const char* where) {
    g_reentries.emplace_back(where);
}

}  // namespace

class TestWindowWait : public QObject {
    Q_OBJECT

private slots:
    void nothingEntersAnOperationThatWaits_data();
    void nothingEntersAnOperationThatWaits();
    void windowsPaintAndKeysWaitForTheAnswer();
    void escOrAnyWaitGivenUpDropsTheKeys_data();
    void escOrAnyWaitGivenUpDropsTheKeys();
    void postedWorkWaitsUntilTheWaitIsOver();
    void keysFollowTheFocusTheyMove();
};

void TestWindowWait::windowsPaintAndKeysWaitForTheAnswer() {
    Shown shown;
    Answerer answerer;
    int paintsBefore = 0;
    int paintsDuring = -1;
    QTimer::singleShot(150ms, [&] {
        paintsBefore = shown.edit.paints;
        shown.edit.resize(shown.edit.width() + 40, shown.edit.height() + 10);
        QTest::keyClicks(&shown.edit, "ab");
    });
    QTimer::singleShot(350ms, [&] {
        paintsDuring = shown.edit.paints;
        answerer.answer();
    });
    bool closed = false;
    QCOMPARE(waitKeepingWindows(answerer.readable(), 5s, [&] { closed = true; }), WaitEnd::Ready);
    QVERIFY2(paintsDuring > paintsBefore, "the resize was not painted during the wait");
    QCOMPARE(shown.edit.text(), QString());  // not before the answer
    QTRY_COMPARE(shown.edit.text(), QString("ab"));
    QVERIFY(!closed);
}

void TestWindowWait::escOrAnyWaitGivenUpDropsTheKeys_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<WaitEnd>("end");
    QTest::addColumn<bool>("closeCalled");
    QTest::newRow("Esc") << "esc" << WaitEnd::GivenUp << false;
    QTest::newRow("a window closed") << "close" << WaitEnd::GivenUp << true;
    QTest::newRow("no answer in time") << "" << WaitEnd::TimedOut << false;
}

void TestWindowWait::escOrAnyWaitGivenUpDropsTheKeys() {
    QFETCH(QString, how);
    QFETCH(WaitEnd, end);
    QFETCH(bool, closeCalled);
    Shown shown;
    Answerer answerer;
    QTimer::singleShot(150ms, [&] {
        QTest::keyClicks(&shown.edit, "ab");
        if (how == "esc")
            QTest::keyClick(&shown.edit, Qt::Key_Escape);
        else if (how == "close")
            shown.edit.close();
    });
    bool closed = false;
    QCOMPARE(waitKeepingWindows(answerer.readable(), 600ms, [&] { closed = true; }), end);
    QCOMPARE(closed, closeCalled);
    QVERIFY(shown.edit.isVisible());  // a close during the wait is held back
    QTest::qWait(100);
    QCOMPARE(shown.edit.text(), QString());
}

void TestWindowWait::postedWorkWaitsUntilTheWaitIsOver() {
    Shown shown;
    Answerer answerer;
    std::vector<int> order;
    bool ranDuring = false;
    QTimer::singleShot(150ms, [&] {
        postToEventLoop([&] { order.push_back(1); });
        postToEventLoop([&] { order.push_back(2); });
    });
    QTimer::singleShot(300ms, [&] {
        ranDuring = !order.empty();
        answerer.answer();
    });
    QCOMPARE(waitKeepingWindows(answerer.readable(), 5s, {}), WaitEnd::Ready);
    QVERIFY(!ranDuring);
    QVERIFY(order.empty());  // after the call that waited, not inside it
    QTRY_COMPARE(order, (std::vector<int>{1, 2}));
}

// Keys typed during the wait go, once it is over, to whatever has the focus by then, one after
// the other, as typing does: the first key may open an editor that takes the next ones (the
// grid does so: a key typed on a cell opens its editor holding that key alone).
void TestWindowWait::keysFollowTheFocusTheyMove() {
    struct Opener final : QLineEdit {
        QLineEdit* editor = nullptr;
        void keyPressEvent(QKeyEvent* event) override {
            editor->setText(event->text());
            editor->setFocus();
        }
    };
    QWidget window;
    Opener cell;
    QLineEdit editor;
    cell.editor = &editor;
    cell.setParent(&window);
    editor.setParent(&window);
    editor.move(0, 40);
    window.show();
    window.activateWindow();
    cell.setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(cell.hasFocus());
    Answerer answerer;
    QTimer::singleShot(150ms, [&] { QTest::keyClicks(&cell, "abc"); });
    QTimer::singleShot(300ms, [&] { answerer.answer(); });
    QCOMPARE(waitKeepingWindows(answerer.readable(), 5s, {}), WaitEnd::Ready);
    QTRY_COMPARE(editor.text(), QString("abc"));
}

void TestWindowWait::nothingEntersAnOperationThatWaits_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a server's answer") << "server";
    QTest::newRow("the end of a read (with its progress)") << "read";
    QTest::newRow("a paste's or a copy's steps") << "steps";
    QTest::newRow("a question in the middle of a delete") << "question";
}

// Every kind of event, each tried during each kind of wait: only painting goes on; the key
// follows afterwards, the posted work, the program's timers and the deferred delete run
// afterwards in their order; the click, the button's press through the accessibility bus and
// entering an operation from inside never take effect.
void TestWindowWait::nothingEntersAnOperationThatWaits() {
    QFETCH(QString, kind);
    QWidget window;
    CountedEdit edit;
    ButtonWidget button;
    edit.setParent(&window);
    button.setParent(&window);
    button.move(0, 40);
    int clicks = 0;
    connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    window.activateWindow();
    edit.setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(edit.hasFocus());
    auto* doomed = new QObject;
    const QPointer<QObject> watched(doomed);
    std::vector<int> order;
    g_reentries.clear();
    setReentryHandler(&noteReentry);
    struct Restore {
        ~Restore() { setReentryHandler(nullptr); }
    } restore;

    struct During {
        int paints = -1;
        bool ran = false;
        bool deleted = false;
        QStringList actions{"unread"};
    } during;
    Answerer answerer;
    bool done = false;
    std::function<void()> finish;
    const auto tryEverything = [&] {
        const int paintsBefore = edit.paints;
        edit.update();
        QTest::keyClicks(&edit, "k");
        // As the window system delivers it: through the window, which a widget's own route
        // would skip.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          button.mapTo(&window, button.rect().center()));
        QAccessibleInterface* pressable = QAccessible::queryAccessibleInterface(&button);
        during.actions = pressable->actionInterface()->actionNames();
        pressable->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        postToEventLoop([&] { order.push_back(1); });
        postLater(&window, [&] { order.push_back(2); });
        postToEventLoop([&] { order.push_back(3); });
        doomed->deleteLater();
        refuseReentry("a test's operation");
        QTimer::singleShot(100ms, [&, paintsBefore] {
            during.paints = edit.paints - paintsBefore;
            during.ran = !order.empty();
            during.deleted = watched.isNull();
            finish();
        });
    };
    if (kind == "server" || kind == "read") {
        finish = [&] { answerer.answer(); };
        DescriptorWait what = answerer.readable();
        if (kind == "read")
            what.rowsSoFar = [] { return std::size_t(1024); };
        QTimer::singleShot(150ms, tryEverything);
        QCOMPARE(waitKeepingWindows(what, 5s, {}), WaitEnd::Ready);
    } else if (kind == "steps") {
        finish = [&] { done = true; };
        OperationScope scope;
        QTimer::singleShot(0, tryEverything);
        while (!done) {
            scope.turn();
            QTest::qSleep(5);  // the work of a step, which runs without the loop
        }
        QVERIFY(!scope.ended());
    } else {
        finish = [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Ok)->click();
        };
        QTimer::singleShot(150ms, tryEverything);
        QCOMPARE(askMidOperation(&window, QMessageBox::Question, "Confirm", "Delete record?",
                                 QMessageBox::Ok | QMessageBox::Cancel, "t"),
                 QMessageBox::Ok);
    }
    QVERIFY2(during.paints > 0, "the window did not paint during the wait");
    QVERIFY(!during.ran);
    QVERIFY(!during.deleted);
    QVERIFY(during.actions.isEmpty());
    QCOMPARE(g_reentries, std::vector<std::string>{"a test's operation"});
    QCOMPARE(edit.text(), QString());
    QVERIFY(order.empty());  // after the call that waited, not inside it
    QTRY_COMPARE(order, (std::vector<int>{1, 2, 3}));
    QTRY_VERIFY(watched.isNull());
    QTRY_COMPARE(edit.text(), QString("k"));
    QCOMPARE(clicks, 0);
    QCOMPARE(window.focusWidget(), &edit);  // the click took no focus either
    // Afterwards the button takes presses again, and the check lets operations in.
    QVERIFY(!QAccessible::queryAccessibleInterface(&button)
                 ->actionInterface()
                 ->actionNames()
                 .isEmpty());
    refuseReentry("after the wait");
    QCOMPARE(g_reentries.size(), std::size_t(1));
}

QTEST_MAIN(TestWindowWait)
#include "tst_operation_scope.moc"
