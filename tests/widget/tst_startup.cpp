// The start-up order, the exit, and how failures reach the user, run in-process with the real
// main window against real database files. Boxes are recorded instead of shown.
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include "app/data_runtime.h"
#include "app/entry.h"
#include "data/ado_query.h"
#include "demo_database.h"
#include "platform/ado/row_source.h"
#include "platform/ado/snapshot_budget.h"
#include "platform/forms/application.h"
#include "platform/forms/form.h"
#include "platform/forms/guard.h"
#include "platform/grid/dbgrid.h"
#include "platform/grid/grid_view.h"
#include "platform/system/exception.h"
#include "support/temp_dir.h"
#include "ui/unit1.h"

using namespace tf;

namespace {

struct Box {
    std::string caption;
    std::string text;
    unsigned flags;
    bool windowVisible;  // was any window of the program on screen while the box was up
};

bool anyWindowVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return true;
    return false;
}

// A window class that has no definition.
class TNoDefinition : public TForm {
public:
    using TForm::TForm;
    const char* className() const override { return "TNoDefinition"; }
};

// Counts the close events a window receives.
class CloseCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close)
            ++count;
        return false;
    }
};

// Counts the windows shown while it watches the application.
class ShowCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            ++count;
        return false;
    }
};

// Receives posted events and fails while handling them, as a handler of the program can.
// An entry point from Qt, guarded as every one of the program's is.
class FailingObject : public QObject {
public:
    std::function<void()> failure;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            guarded([&] { failure(); });
        return QObject::event(e);
    }
};

}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

private:
    std::vector<Box> boxes;
    TApplication& app() { return *TApplication::instance(); }

    // Runs the real entry; `whileRunning` runs once the loop is up, then the main window closes.
    int runProgram(const std::function<void()>& whileRunning = {}) {
        QTimer::singleShot(0, [&] {
            if (whileRunning)
                whileRunning();
            if (Form1)
                Form1->window()->close();
        });
        return app::entryFunction(app());
    }

private slots:
    void init() {
        boxes.clear();
        app().setMessageBoxHook(
            [this](const std::string& caption, const std::string& text, unsigned flags) {
                boxes.push_back({caption, text, flags, anyWindowVisible()});
            });
        app().setShowCommand(SW_SHOWDEFAULT);
    }

    void startsOnTheDemoDatabaseAndEndsWithZero() {
        test::TempDir dir(true);
        demo::createDemoDatabase("1234.mdb");
        bool shown = false;
        std::size_t rows = 0;
        int rc = runProgram([&] {
            shown = Form1 && Form1->window()->isVisible();
            rows = Form1->ADOQuery1->recordCount();
        });
        QCOMPARE(rc, 0);
        QVERIFY(boxes.empty());
        QVERIFY(shown);
        QCOMPARE(rows, std::size_t{12});
        QVERIFY(app().runtimeReady());
        // The loop's exit step destroyed the window, and nothing refers to it any more.
        QVERIFY(!anyWindowVisible());
        QCOMPARE(app().mainForm(), nullptr);
        QCOMPARE(Form1, nullptr);
    }

    void missingFileShowsOneBoxBeforeTheWindow() {
        test::TempDir dir(true);
        bool shownAfter = false;
        bool queryClosed = false;
        int rc = runProgram([&] {
            shownAfter = Form1->window()->isVisible();
            queryClosed = !Form1->ADOQuery1->active();
        });
        QCOMPARE(rc, 0);
        QCOMPARE(boxes.size(), std::size_t{1});
        // Names the file and ends in a word, so the error display adds its period.
        QCOMPARE(boxes[0].text, std::string("\"1234.mdb\": unable to open database file: No "
                                            "such file or directory."));
        QCOMPARE(boxes[0].caption, app().title());
        QCOMPARE(boxes[0].flags, TApplication::kErrorBoxFlags);
        QVERIFY(!boxes[0].windowVisible);
        QVERIFY(shownAfter);
        QVERIFY(queryClosed);
        QVERIFY(!std::filesystem::exists("1234.mdb"));
    }

    void failureOutsideTheOpeningEndsTheProgram_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing definition") << 0 << "Resource TNoDefinition not found.";
        QTest::newRow("abort at start-up is shown") << 1 << "stopped.";
        QTest::newRow("not an Exception") << 2 << "";
    }

    void failureOutsideTheOpeningEndsTheProgram() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        test::TempDir dir(true);
        demo::createDemoDatabase("1234.mdb");
        TNoDefinition* reference = nullptr;
        bool loopRan = false;
        QTimer::singleShot(0, [&] { loopRan = true; });
        int rc = app::runEntry(app(), [&](TApplication& a) {
            switch (kind) {
                case 0:
                    a.createForm(reference);
                    break;
                case 1:
                    throw EAbort("stopped");
                default:
                    throw std::runtime_error("not for the user");
            }
        });
        QCOMPARE(rc, 0);
        QCOMPARE(boxes.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(boxes[0].text), text);
        QVERIFY(!boxes[0].windowVisible);
        QCOMPARE(reference, nullptr);
        QCOMPARE(app().mainForm(), nullptr);
        QVERIFY(!anyWindowVisible());
        QCoreApplication::processEvents();
        QVERIFY(!anyWindowVisible());
        QVERIFY(loopRan);  // only now, by processEvents: the program's loop never ran
    }

    void failuresDuringUseAreShownAndTheLoopGoesOn() {
        test::TempDir dir(true);
        demo::createDemoDatabase("1234.mdb");
        FailingObject target;
        int handled = 0;
        int rc = runProgram([&] {
            // A sent event stays the sender's; one on the stack is enough.
            QEvent event(QEvent::User);
            target.failure = [] { throw EAbort("quiet"); };
            QCoreApplication::sendEvent(&target, &event);
            target.failure = [] { throw EDatabaseError("ADOQuery1: Field 'cf' not found"); };
            QCoreApplication::sendEvent(&target, &event);
            target.failure = [] { throw std::logic_error("internal"); };
            QCoreApplication::sendEvent(&target, &event);
            target.failure = [&] { ++handled; };
            QCoreApplication::sendEvent(&target, &event);
        });
        QCOMPARE(rc, 0);
        QCOMPARE(handled, 1);
        QCOMPARE(boxes.size(), std::size_t{2});
        QCOMPARE(boxes[0].text, std::string("ADOQuery1: Field 'cf' not found."));
        QCOMPARE(boxes[0].caption, app().title());
        QVERIFY(boxes[0].windowVisible);
        QCOMPARE(boxes[1].caption, std::string("Application Error"));
    }

    void escapedFailureReleasesTheMouse() {
        QWidget w;
        w.show();
        w.grabMouse();
        QCOMPARE(QWidget::mouseGrabber(), &w);
        app().handleException(std::make_exception_ptr(Exception("x")));
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
        QCOMPARE(boxes.size(), std::size_t{1});
    }

    void showCommandDecidesTheFirstState_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("state");
        QTest::newRow("default") << int(SW_SHOWDEFAULT) << int(Qt::WindowNoState);
        QTest::newRow("maximized") << int(SW_SHOWMAXIMIZED) << int(Qt::WindowMaximized);
        QTest::newRow("minimized without activation")
            << int(SW_SHOWMINNOACTIVE) << int(Qt::WindowMinimized);
        QTest::newRow("minimized stays normal") << int(SW_SHOWMINIMIZED) << int(Qt::WindowNoState);
        QTest::newRow("minimize stays normal") << int(SW_MINIMIZE) << int(Qt::WindowNoState);
        QTest::newRow("normal") << 1 << int(Qt::WindowNoState);
    }

    void showCommandDecidesTheFirstState() {
        QFETCH(int, command);
        QFETCH(int, state);
        test::TempDir dir(true);
        demo::createDemoDatabase("1234.mdb");
        app().setShowCommand(command);
        Qt::WindowStates seen;
        runProgram([&] { seen = Form1->window()->windowState(); });
        QCOMPARE(int(seen & (Qt::WindowMaximized | Qt::WindowMinimized)), state);
    }

    // The one real box: the stop icon, OK only, the title as caption, owned by the hidden
    // application window, every other window locked while it is up, and the text shown as it
    // is, markup and line breaks included.
    void errorDisplayIsAModalStopBox_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Chinese") << QString::fromUtf8("資料表1") << QString::fromUtf8("資料表1.");
        QTest::newRow("tags") << "no such table: <b>x</b>"
                              << "no such table: <b>x</b>.";
        QTest::newRow("entity and line break") << "a &amp; b<br>c"
                                               << "a &amp; b<br>c.";
        QTest::newRow("link") << "<a href=\"x\">here</a>"
                              << "<a href=\"x\">here</a>.";
        // libpq's lines (tests/unit/server_message_test.cpp) stay lines in the box.
        QTest::newRow("libpq's lines")
            << "connection to server at \"db\" (10.0.0.1), port 5432 failed: Connection refused\n"
               "Is the server running on that host and accepting TCP/IP connections?"
            << "connection to server at \"db\" (10.0.0.1), port 5432 failed: Connection refused\n"
               "Is the server running on that host and accepting TCP/IP connections?.";
    }

    void errorDisplayIsAModalStopBox() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        app().setMessageBoxHook(nullptr);
        QString seenText;
        QString seenLabel;
        Qt::TextFormat seenFormat = Qt::AutoText;
        QString seenTitle;
        QString seenIconName;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons seenButtons;
        Qt::WindowModality seenModality = Qt::NonModal;
        QWidget* seenParent = nullptr;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seenText = box->text();
            // What the user reads: the label inside the box, as it draws its text.
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                seenFormat = label->textFormat();
                seenLabel = label->text();
            }
            seenTitle = box->windowTitle();
            seenIconName = box->windowIconText();
            seenIcon = box->icon();
            seenButtons = box->standardButtons();
            seenModality = box->windowModality();
            seenParent = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        });
        app().showException(Exception(message.toStdString()));
        QCOMPARE(seenText, shown);
        QCOMPARE(seenLabel, shown);
        QCOMPARE(seenFormat, Qt::PlainText);
        QCOMPARE(seenTitle.toStdString(), app().title());
        QCOMPARE(seenIconName.toStdString(), app().title());
        QCOMPARE(seenIcon, QMessageBox::Critical);
        QCOMPARE(seenButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(seenModality, Qt::ApplicationModal);
        QCOMPARE(seenParent, app().applicationWindow());
    }

    // A termination signal and the session manager's quit end the program the way the window
    // manager's close does: the main window gets its close, the loop ends, the exit steps
    // destroy the window, and the answer is 0.
    void requestsFromOutsideCloseTheMainWindow_data() {
        QTest::addColumn<int>("request");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("session manager") << 0;
    }

    void requestsFromOutsideCloseTheMainWindow() {
        QFETCH(int, request);
        test::TempDir dir(true);
        demo::createDemoDatabase("1234.mdb");
        CloseCounter closes;
        bool stillRunning = false;
        QTimer::singleShot(0, [&] {
            Form1->window()->installEventFilter(&closes);
            if (request)
                ::raise(request);
            else {
                // As the session manager's end of the session arrives.
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(qApp, &quit);
            }
            // Closing only ends the loop: the window stays up until the exit steps.
            stillRunning = Form1 && Form1->window()->isVisible();
        });
        int rc = app::entryFunction(app());
        QCOMPARE(rc, 0);
        QVERIFY(stillRunning);
        QCOMPARE(closes.count, 1);
        QVERIFY(boxes.empty());
        QCOMPARE(Form1, nullptr);
        QVERIFY(!anyWindowVisible());
    }

    // Closing stores what the person typed, as leaving the record does: text still in the
    // cell editor included. When the store fails, a close the person asked for shows why and
    // keeps the window (Esc then drops the change, and the next close ends the program); a
    // close from outside tries the store and ends the program either way.
    void closingStoresWhatThePersonTyped_data() {
        QTest::addColumn<int>("request");  // a signal; 0 for the window manager's close
        QTest::addColumn<bool>("changedMeanwhile");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("boxesShown");
        for (auto [name, request] : {std::pair{"window manager", 0}, {"SIGTERM", SIGTERM}}) {
            QTest::newRow(name) << request << false << "typed" << 0;
            QTest::newRow(qPrintable(QString(name) + ", changed meanwhile"))
                << request << true << "theirs" << (request ? 0 : 1);
        }
    }

    void closingStoresWhatThePersonTyped() {
        QFETCH(int, request);
        QFETCH(bool, changedMeanwhile);
        QFETCH(QString, stored);
        QFETCH(int, boxesShown);
        test::TempDir dir(true);
        demo::createDemoDatabase("1234.mdb");
        const auto firstAb = [] {
            return QString::fromStdString(
                test::queryText("1234.mdb", "SELECT ab FROM 資料表1 ORDER BY id LIMIT 1"));
        };
        bool keptPending = false;
        // The second step goes with this test: a close that ends the loop leaves it pending.
        QTimer secondStep;
        secondStep.setSingleShot(true);
        QTimer::singleShot(0, [&] {
            QWidget* grid = Form1->DBGrid1->view();
            QTest::keyClick(grid, Qt::Key_Right);
            QTest::keyClicks(grid, "typed");  // in the cell editor, not written yet
            if (changedMeanwhile)
                test::execSql("1234.mdb", "UPDATE 資料表1 SET ab = 'theirs' WHERE id = 1");
            if (request) {
                ::raise(request);  // heard once control is back in the loop
                return;
            }
            Form1->window()->close();
            QObject::connect(&secondStep, &QTimer::timeout, [&] {
                if (!Form1)
                    return;
                keptPending = Form1->ADOQuery1->state() == TDataSetState::dsEdit &&
                              Form1->ADOQuery1->fieldByName("ab").displayText() == "typed";
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                            : Form1->DBGrid1->view(),
                                Qt::Key_Escape);
                Form1->ADOQuery1->cancel();
                Form1->window()->close();
            });
            secondStep.start(0);
        });
        const int rc = app::entryFunction(app());
        QCOMPARE(rc, 0);
        QCOMPARE(firstAb(), stored);
        QCOMPARE(static_cast<int>(boxes.size()), boxesShown);
        QCOMPARE(keptPending, boxesShown > 0);
        if (boxesShown)
            QVERIFY(boxes[0].text.find("changed or deleted by another program") !=
                    std::string::npos);
        QCOMPARE(Form1, nullptr);
    }

    // A table larger than the memory set aside for it: the window shows the rows read up to
    // there, one box says how many and why, and the last of them takes an edit.
    void aTableOverTheMemoryBudgetShowsWhatFits() {
        test::TempDir dir(true);
        test::execSql("1234.mdb",
                      "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT);"
                      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                      "WHERE x < 200000) INSERT INTO 資料表1 SELECT x, 'r' || x FROM c;");
        ado::setSnapshotBudget(4 << 20);
        // The rows after the first are spilled to a file in the folder TMPDIR names.
        const QByteArray tmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", QByteArray::fromStdString(dir.path().string()));
        std::size_t first = 0;
        std::size_t shown = 0;
        int gridRows = 0;
        const int rc = runProgram([&] {
            first = Form1->ADOQuery1->recordCount();
            // The rest comes through the event loop, and the box with its end.
            QTRY_VERIFY_WITH_TIMEOUT(!boxes.empty(), 60000);
            QVERIFY(!Form1->ADOQuery1->reading());
            shown = Form1->ADOQuery1->recordCount();
            gridRows = Form1->DBGrid1->view()->model()->rowCount();
            Form1->ADOQuery1->last();
            Form1->ADOQuery1->edit();
            Form1->ADOQuery1->fieldByName("ab").setText("last shown");
            Form1->ADOQuery1->post();
        });
        ado::setSnapshotBudget(0);
        if (tmpdir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", tmpdir);
        QCOMPARE(rc, 0);
        QCOMPARE(first, ado::kFirstRows);
        QVERIFY(shown > first && shown < 200000);
        QCOMPARE(gridRows, static_cast<int>(shown));
        QCOMPARE(boxes.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(boxes[0].text),
                 QString("Only the first %1 rows are shown: the whole result would take more "
                         "than the 4 MB of disk space set aside for it in %2.")
                     .arg(shown)
                     .arg(QString::fromStdString(dir.path().string())));
        QCOMPARE(QString::fromStdString(test::queryText(
                     "1234.mdb", "SELECT ab FROM 資料表1 WHERE id = " + std::to_string(shown))),
                 QString("last shown"));
    }

    // A request while the start-up box is up ends the box, and the loop never starts.
    void requestAtStartUpEndsBeforeTheLoop() {
        test::TempDir dir(true);
        app().setMessageBoxHook([](const std::string&, const std::string&, unsigned) {
            ::raise(SIGTERM);
            QCoreApplication::processEvents();
        });
        ShowCounter shows;
        qApp->installEventFilter(&shows);
        int rc = app::entryFunction(app());
        qApp->removeEventFilter(&shows);
        QCOMPARE(rc, 0);
        QCOMPARE(Form1, nullptr);
        QCOMPARE(shows.count, 0);
    }
};

int main(int argc, char** argv) {
    // As the program does: the runtime ends after the application object.
    app::DataRuntime runtime;
    TApplication application(argv[0]);
    application.setInitProc([&runtime] { return runtime.start(); });
    TestStartup test;
    // The test sends itself termination signals; Qt Test would take them for a crash.
    std::vector<char*> args(argv, argv + argc);
    char noCrashHandler[] = "-nocrashhandler";
    args.push_back(noCrashHandler);
    return QTest::qExec(&test, static_cast<int>(args.size()), args.data());
}

#include "tst_startup.moc"
