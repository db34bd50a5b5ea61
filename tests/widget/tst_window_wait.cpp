// The window's thread waiting for an answer from outside (a socket here, a server's in the
// program): the windows paint meanwhile, keys typed wait for the answer and are dropped after
// a wait given up, Esc and closing give it up, and posted work waits until it is over.
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "platform/forms/event_loop_poster.h"
#include "platform/forms/window_wait.h"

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
    DescriptorWait readable() const { return {ends[0], true, false}; }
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

}  // namespace

class TestWindowWait : public QObject {
    Q_OBJECT

private slots:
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

QTEST_MAIN(TestWindowWait)
#include "tst_window_wait.moc"
