// Ranges of cells in the grid, worked as a person works them on the real main window: selecting
// with Shift and the moving keys, Shift+click, a drag and Ctrl+A; what is drawn and what
// assistive technology is told; and copying the cells out as spreadsheets read them.
#include <map>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include "platform/db/dataset.h"
#include "platform/forms/event_loop_poster.h"
#include "platform/grid/dbgrid.h"
#include "platform/grid/grid_view.h"
#include "platform/system/cell_table_text.h"
#include "support/memory_dataset.h"
#include "tst_form_support.h"

using namespace tf;
using namespace tf::test;

namespace {

struct Window : GridWindow {
    explicit Window(const char* schema = kThreeRows) : GridWindow(schema) {}
    GridView* view() { return grid().view(); }
    TDataSet& ds() { return query(); }
    // The selected cells as the view's selection model holds them (what assistive technology
    // reads): "row:column" in order, or "-" for none.
    QString selected() {
        QModelIndexList cells = view()->selectionModel()->selectedIndexes();
        std::sort(cells.begin(), cells.end());
        QStringList out;
        for (const QModelIndex& c : cells)
            out << QString("%1:%2").arg(c.row()).arg(c.column());
        return out.isEmpty() ? "-" : out.join(' ');
    }
    QString current() {
        const QModelIndex c = view()->currentIndex();
        return QString("%1:%2").arg(c.row()).arg(c.column());
    }
    QPoint centre(int row, int column) {
        return view()->visualRect(view()->model()->index(row, column)).center();
    }
    QString clipboardText() { return QApplication::clipboard()->text(); }
};

}  // namespace

class GridRangeTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QApplication::clipboard()->clear(); }

    // The current cell lands where the same keys without Shift take it; the selection spans
    // from where the first Shift key began to there.
    void keysSelect_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("state");
        QTest::newRow("shift right, down") << "S-Right S-Down"
                                           << "1:2"
                                           << "0:1 0:2 1:1 1:2"
                                           << "browse";
        QTest::newRow("back over the anchor") << "Down S-Up S-Up"
                                              << "0:1"
                                              << "0:1 1:1"
                                              << "browse";
        QTest::newRow("a plain move ends it") << "S-Down Right"
                                              << "1:2"
                                              << "-"
                                              << "browse";
        QTest::newRow("shift ctrl end") << "S-C-End"
                                        << "2:1"
                                        << "0:1 1:1 2:1"
                                        << "browse";
        QTest::newRow("shift ctrl home from the end") << "C-End S-C-Home"
                                                      << "0:1"
                                                      << "0:1 1:1 2:1"
                                                      << "browse";
        QTest::newRow("shift end: to the last column") << "S-End"
                                                       << "0:3"
                                                       << "0:1 0:2 0:3"
                                                       << "browse";
        QTest::newRow("shift pgdn") << "S-PgDn"
                                    << "2:1"
                                    << "0:1 1:1 2:1"
                                    << "browse";
        QTest::newRow("shift down past the end appends, as down does") << "C-End S-Down"
                                                                       << "3:1"
                                                                       << "2:1 3:1"
                                                                       << "insert";
        QTest::newRow("ctrl a: everything, the current cell stays")
            << "Down C-A"
            << "1:1"
            << "0:0 0:1 0:2 0:3 1:0 1:1 1:2 1:3 2:0 2:1 2:2 2:3"
            << "browse";
        QTest::newRow("tab ends it") << "S-Down Tab"
                                     << "1:2"
                                     << "-"
                                     << "browse";
    }
    void keysSelect() {
        QFETCH(QString, keys);
        QFETCH(QString, current);
        QFETCH(QString, selected);
        QFETCH(QString, state);
        Window w;
        // The id column is read-only; the walk starts on ab.
        w.keys("Right");
        w.keys(keys);
        QCOMPARE(w.current(), current);
        QCOMPARE(w.selected(), selected);
        QCOMPARE(stateName(w.ds().state()), state);
    }

    // A Shift move off a changed record stores it, as the move alone does.
    void shiftMoveStoresTheRecordItLeaves() {
        Window w;
        w.keys("Right x S-Down");
        QCOMPARE(w.file("ab"), QString("x,a2,a3"));
        QCOMPARE(w.selected(), QString("0:1 1:1"));
    }

    // What is drawn and heard: the selected cells and the current one among them, and the
    // selection's size in what the current cell says.
    void selectionIsDrawnAndTold() {
        Window w;
        w.keys("Right S-Down S-Right");
        const QModelIndex current = w.view()->currentIndex();
        QCOMPARE(current.data(Qt::AccessibleDescriptionRole).toString(),
                 QString("2 rows by 2 columns selected"));
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w.view());
        QVERIFY(table && table->tableInterface());
        QCOMPARE(table->tableInterface()->selectedCellCount(), 4);
        QAccessibleTableCellInterface* cell =
            table->tableInterface()->cellAt(0, 1)->tableCellInterface();
        QVERIFY(cell && cell->isSelected());
        QVERIFY(!table->tableInterface()->cellAt(2, 1)->tableCellInterface()->isSelected());
        // Drawn: a selected cell that is not the current one looks selected.
        const QImage before = w.view()
                                  ->viewport()
                                  ->grab(w.view()->visualRect(w.view()->model()->index(0, 1)))
                                  .toImage();
        w.keys("Left");
        QCOMPARE(w.selected(), QString("-"));
        const QImage after = w.view()
                                 ->viewport()
                                 ->grab(w.view()->visualRect(w.view()->model()->index(0, 1)))
                                 .toImage();
        QVERIFY(before != after);
    }

    void shiftClickAndDrag() {
        Window w;
        QWidget* cells = w.view()->viewport();
        QTest::mouseClick(cells, Qt::LeftButton, {}, w.centre(0, 1));
        QTest::mouseClick(cells, Qt::LeftButton, Qt::ShiftModifier, w.centre(2, 2));
        QCOMPARE(w.current(), QString("2:2"));
        QCOMPARE(w.selected(), QString("0:1 0:2 1:1 1:2 2:1 2:2"));
        // A plain click ends it.
        QTest::mouseClick(cells, Qt::LeftButton, {}, w.centre(1, 3));
        QCOMPARE(w.selected(), QString("-"));
        QCOMPARE(w.current(), QString("1:3"));
        // A drag from a cell selects to where the pointer is; the current cell stays.
        QTest::mousePress(cells, Qt::LeftButton, {}, w.centre(0, 1));
        QMouseEvent move(QEvent::MouseMove, w.centre(1, 2), cells->mapToGlobal(w.centre(1, 2)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(cells, &move);
        QTest::mouseRelease(cells, Qt::LeftButton, {}, w.centre(1, 2));
        QCOMPARE(w.current(), QString("0:1"));
        QCOMPARE(w.selected(), QString("0:1 0:2 1:1 1:2"));
    }

    // Copy: every value as its cell shows it in the locale, null and empty alike as an empty
    // cell, special characters quoted; the text reads back through the paste path's parser to
    // the same cells, and the HTML holds the same table.
    void copyGivesWhatSpreadsheetsRead_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("C.UTF-8") << "C.UTF-8"
                                 << "1\t\t1.5\t12/17/2026 22:30:00\n"
                                    "2\t\t\t\n"
                                    "3\t\"tab\there\"\t-2\t\n"
                                    "4\t\"two\nlines\"\t\t\n"
                                    "5\t\"say \"\"hi\"\"\"\t\t\n"
                                    "6\t資料 ü\t\t\n";
        QTest::newRow("de_DE.UTF-8") << "de_DE.UTF-8"
                                     << "1\t\t1,5\t17.12.2026 22:30:00\n"
                                        "2\t\t\t\n"
                                        "3\t\"tab\there\"\t-2\t\n"
                                        "4\t\"two\nlines\"\t\t\n"
                                        "5\t\"say \"\"hi\"\"\"\t\t\n"
                                        "6\t資料 ü\t\t\n";
    }
    void copyGivesWhatSpreadsheetsRead() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        fieldtest::LocaleSwitch switched(locale.toStdString());
        if (!switched.ok())
            QSKIP("locale not installed");
        Window w(
            "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, t TEXT, x DOUBLE, d DATETIME);"
            "INSERT INTO 資料表1 VALUES (1, '', 1.5, '2026-12-17 22:30:00'),"
            " (2, NULL, NULL, NULL), (3, 'tab\there', -2, NULL),"
            " (4, 'two' || char(10) || 'lines', NULL, NULL),"
            " (5, 'say \"hi\"', NULL, NULL), (6, '資料 ü', NULL, NULL);");
        w.keys("C-A C-C");
        QCOMPARE(w.clipboardText(), text);
        const auto rows = cell_table::parseTabSeparated(w.clipboardText().toStdString());
        QCOMPARE(rows.size(), std::size_t(6));
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 4; ++c)
                QCOMPARE(QString::fromStdString(rows[r][c]),
                         QString::fromStdString(w.ds().field(c).displayTextAt(r)));
        const QString html = QApplication::clipboard()->mimeData()->html();
        QVERIFY2(html.contains("<tr><td>3</td><td>tab\there</td><td>-2</td><td></td></tr>"),
                 qPrintable(html));
        QVERIFY(html.contains("<td>two<br>lines</td>"));
        QVERIFY(html.contains("<td>say &quot;hi&quot;</td>"));
    }

    // Without a selection the current cell is copied; a rectangle copies in screen order.
    void copyCurrentCellOrRectangle() {
        Window w;
        w.keys("Right Right C-C");
        QCOMPARE(w.clipboardText(), QString("c1\n"));
        w.keys("S-Down S-Left C-C");
        QCOMPARE(w.clipboardText(), QString("a1\tc1\na2\tc2\n"));
        // Columns dragged to another place copy in the order they stand.
        w.view()->horizontalHeader()->moveSection(2, 1);
        w.keys("Home S-Right S-Right C-C");
        QCOMPARE(w.clipboardText(), QString("2\tc2\ta2\n"));
    }

    // With the cell editor open, Ctrl+C and Ctrl+A are the editor's own.
    void editorKeepsItsCopyKeys() {
        Window w;
        w.keys("Right F2 C-A C-C");
        auto* editor = qobject_cast<QLineEdit*>(w.view()->cellEditor());
        QVERIFY(editor);
        QCOMPARE(editor->selectedText(), QString("a1"));
        QCOMPARE(w.clipboardText(), QString("a1"));
        QCOMPARE(w.selected(), QString("-"));
    }

    // A row of cells goes into the current record as typing would: pending, stored on leaving.
    void pasteOneRowIntoTheCurrentRecord() {
        Window w;
        QApplication::clipboard()->setText("x1\ty1\t7\n");
        w.keys("Down Right C-V");
        QCOMPARE(stateName(w.ds().state()), QString("edit"));
        QCOMPARE(w.view()->model()->index(1, 2).data().toString(), QString("y1"));
        QCOMPARE(w.view()->currentIndex().data(Qt::AccessibleDescriptionRole).toString(),
                 QString("editing; 1 row pasted"));
        QCOMPARE(w.file("cf"), QString("c1,c2,c3"));
        w.keys("Down");
        QVERIFY(w.failures.messages.empty());
        QCOMPARE(w.file("ab") + " " + w.file("cf") + " " + w.file("n"),
                 QString("a1,x1,a3 c1,y1,c3 1,7,3"));
        // An empty cell: an empty text in a text field, null in a number field.
        QApplication::clipboard()->setText("\t\t\n");
        w.keys("Up C-V Up");
        QCOMPARE(w.file("ab") + " " + w.file("n"), QString("a1,,a3 1,-,3"));
    }

    // A paste that cannot go in is refused whole with one box: the record keeps what it had.
    void pasteRefused_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("message");
        QTest::newRow("a value the field refuses")
            << "Right"
            << "b1\tc\tabc"
            << "Pasted row 1, column n: 'abc' is not a valid integer value for field 'n'";
        QTest::newRow("out of range") << "End"
                                      << "99999999999"
                                      << "Pasted row 1, column n: '99999999999' is not a valid "
                                         "integer value for field 'n'";
        QTest::newRow("a read-only column") << "Home"
                                            << "5\tb1"
                                            << "Field 'id' cannot be modified";
        QTest::newRow("wider than the columns left")
            << "Right Right"
            << "a\tb\tc"
            << "The pasted rows have 3 cells; from column cf on "
               "the grid has 2";
    }
    void pasteRefused() {
        QFETCH(QString, keys);
        QFETCH(QString, clipboard);
        QFETCH(QString, message);
        Window w;
        QApplication::clipboard()->setText(clipboard);
        w.keys(keys);
        w.keys("C-V");
        QCOMPARE(w.failures.messages.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(w.failures.messages.front()), message);
        QCOMPARE(stateName(w.ds().state()), QString("browse"));
        QCOMPARE(w.view()->model()->index(0, 1).data().toString(), QString("a1"));
        w.keys("Down");
        QCOMPARE(w.file("ab") + " " + w.file("n"), QString("a1,a2,a3 1,2,3"));
    }

    // A table that cannot be changed says why, once, and nothing changes.
    void pasteIntoReadOnlyTable() {
        Window w(
            "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT, cf TEXT);"
            "INSERT INTO t (ab, cf) VALUES ('a1', 'c1');"
            "CREATE VIEW 資料表1 AS SELECT * FROM t;");
        QApplication::clipboard()->setText("x\ty\n");
        w.keys("Right C-V");
        QCOMPARE(w.failures.messages.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(w.failures.messages.front())
                     .startsWith("ADOQuery1: Cannot modify a read-only dataset"),
                 w.failures.messages.front().c_str());
        QCOMPARE(stateName(w.ds().state()), QString("browse"));
        QCOMPARE(w.view()->model()->index(0, 1).data().toString(), QString("a1"));
    }

    // Several rows become new records in one store, where an untouched new record stands.
    void pasteSeveralRowsAsNewRecords() {
        Window w;
        QApplication::clipboard()->setText("x1\ty1\t7\r\nx2\t\t\r\n");
        w.keys("C-End Down Right C-V");
        QVERIFY(w.failures.messages.empty());
        QCOMPARE(stateName(w.ds().state()), QString("browse"));
        QCOMPARE(w.file("ab") + " " + w.file("cf") + " " + w.file("n"),
                 QString("a1,a2,a3,x1,x2 c1,c2,c3,y1, 1,2,3,7,-"));
        QCOMPARE(w.view()->model()->rowCount(), 5);
        QCOMPARE(w.current(), QString("4:1"));
        QCOMPARE(w.view()->currentIndex().data(Qt::AccessibleDescriptionRole).toString(),
                 QString("2 rows pasted"));
        // What was pasted copies back out as it went in (null and empty alike).
        w.keys("S-Up S-End C-C");
        QCOMPARE(w.clipboardText(), QString("x1\ty1\t7\nx2\t\t\n"));
    }

    // Ctrl+A while rows are still being read selects every row: the rest of the read is waited
    // for, and Ctrl+C copies all of them.
    void selectAllWaitsForTheRead() {
        Window w(
            "CREATE TABLE t (id INTEGER PRIMARY KEY, ab TEXT);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200)"
            " INSERT INTO t SELECT i, 'a' || i FROM n;"
            // The rows after the first ones held are slow to compute: the read goes on.
            "CREATE VIEW 資料表1 AS SELECT id, ab, CASE WHEN id > 1024 THEN"
            " (WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < 100000)"
            " SELECT count(*) FROM c) END AS spin FROM t;");
        QVERIFY(w.ds().reading());
        w.keys("C-A C-C");
        QVERIFY(!w.ds().reading());
        const QStringList lines = w.clipboardText().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1200);
        QCOMPARE(lines.first(), QString("1\ta1\t"));
        QCOMPARE(lines.last(), QString("1200\ta1200\t100001"));
    }

    // Several rows pasted on a stored record go into the records from it down, as a
    // spreadsheet's paste does, and those past the last row are added; what the record held
    // unstored is stored first, as leaving it would.
    void pasteSeveralRowsOverRecords() {
        Window w;
        w.keys("Down End 9 Enter Home Right");
        QCOMPARE(stateName(w.ds().state()), QString("edit"));
        QApplication::clipboard()->setText("x1\ty1\nx2\ty2\nx3\ty3\n");
        w.keys("C-V");
        QVERIFY(w.failures.messages.empty());
        QCOMPARE(stateName(w.ds().state()), QString("browse"));
        QCOMPARE(w.file("ab") + " " + w.file("cf") + " " + w.file("n"),
                 QString("a1,x1,x2,x3 c1,y1,y2,y3 1,9,3,-"));
        QCOMPARE(w.view()->model()->rowCount(), 4);
        QCOMPARE(w.view()->model()->index(2, 1).data().toString(), QString("x2"));
        QCOMPARE(w.current(), QString("3:1"));
        QCOMPARE(w.view()->currentIndex().data(Qt::AccessibleDescriptionRole).toString(),
                 QString("3 rows pasted"));
    }

    // One refusal stops the whole paste before or during the store: nothing of it is stored,
    // the grid shows the rows it showed, and the box names the pasted row.
    void pasteOfSeveralRowsIsAllOrNothing_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("message");
        QTest::newRow("a value the field refuses")
            << "x1\t\t1\nx2\t\tabc\nx3\t\t3\n"
            << "Pasted row 2, column n: 'abc' is not a valid integer value for field 'n'";
        QTest::newRow("the database refuses a row")
            << "x1\tu1\nx2\tc2\nx3\tu3\n"
            << "Pasted row 2: UNIQUE constraint failed: 資料表1.cf";
    }
    void pasteOfSeveralRowsIsAllOrNothing() {
        QFETCH(QString, clipboard);
        QFETCH(QString, message);
        Window w(
            "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(5), cf TEXT(50) UNIQUE,"
            " n INT);"
            "INSERT INTO 資料表1 (ab, cf, n) VALUES ('a1', 'c1', 1), ('a2', 'c2', 2),"
            " ('a3', 'c3', 3);");
        QApplication::clipboard()->setText(clipboard);
        w.keys("C-End Down Right C-V");
        QCOMPARE(w.failures.messages.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(w.failures.messages.front()), message);
        QCOMPARE(w.file("ab"), QString("a1,a2,a3"));
        // The grid as it was: the new record still new and current, the stored rows untouched.
        QCOMPARE(w.view()->model()->rowCount(), 4);
        QCOMPARE(stateName(w.ds().state()), QString("insert"));
        QCOMPARE(w.current(), QString("3:1"));
        QCOMPARE(w.view()->model()->index(2, 1).data().toString(), QString("a3"));
        QCOMPARE(w.clipboardText(), clipboard);
        // The same rows, mended, go in where they were meant to, as new records: none of the
        // stored ones is overwritten.
        QApplication::clipboard()->setText("x1\tu1\t1\nx2\tu2\t2\n");
        w.keys("C-V");
        QCOMPARE(w.file("ab"), QString("a1,a2,a3,x1,x2"));
    }

    // A copy larger than the memory the program may use is refused with one box before it takes
    // that memory, and the clipboard keeps what it held.
    void aCopyPastTheMemoryBoundIsRefused() {
        Window w;
        QApplication::clipboard()->setText("kept");
        (*w.form->DBGrid1).setCopyBudget(1);
        w.keys("C-A C-C");
        QCOMPARE(
            w.failures.messages,
            std::vector<std::string>{"The selection is too large to copy: 0 of its 3 rows fit "
                                     "into the memory the program may use; select fewer rows"});
        QCOMPARE(w.clipboardText(), QString("kept"));
        (*w.form->DBGrid1).setCopyBudget(0);
        w.keys("C-C");
        QCOMPARE(w.clipboardText().split('\n', Qt::SkipEmptyParts).size(), 3);
    }

    // A larger copy past the bound says how many of its rows would fit.
    void aLargerCopyPastTheMemoryBoundSaysHowManyRowsFit() {
        Window w(
            "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(50));"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
            " INSERT INTO 資料表1 SELECT i, 'row ' || i FROM n;");
        QApplication::clipboard()->setText("kept");
        (*w.form->DBGrid1).setCopyBudget(100000);
        w.keys("C-A C-C");
        QCOMPARE(w.failures.messages.size(), std::size_t(1));
        const QString message = QString::fromStdString(w.failures.messages.front());
        const QRegularExpression said(
            "^The selection is too large to copy: (\\d+) of its 2000 rows fit into the memory "
            "the program may use; select fewer rows$");
        const QRegularExpressionMatch fit = said.match(message);
        QVERIFY2(fit.hasMatch(), qPrintable(message));
        QVERIFY(fit.captured(1).toInt() > 64 && fit.captured(1).toInt() < 2000);
        QCOMPARE(w.clipboardText(), QString("kept"));
    }

    // A paste that shows its progress while rows of the read are still on their way: they wait
    // for the paste, and a paste cancelled or refused leaves the rows, the new record it was
    // meant for and the current record as they were; the rows that arrived meanwhile are all
    // there, in their order, after it. A million rows, so that the read is still going on when
    // the paste begins, in a release build too.
    void aStoppedPasteDuringTheReadLeavesTheRowsAsTheyWere_data() {
        QTest::addColumn<QString>("refused");
        QTest::newRow("cancelled") << "";
        QTest::newRow("refused") << "Pasted row 2, column n: 'x' is not a valid integer value "
                                    "for field 'n'";
    }
    void aStoppedPasteDuringTheReadLeavesTheRowsAsTheyWere() {
        QFETCH(QString, refused);
        // The rows read meanwhile reach the window through its event loop, as in the program.
        setUiPoster(postToEventLoop);
        const auto unset = qScopeGuard([] { setUiPoster(nullptr); });
        Window w(
            "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(50), cf TEXT(50), n INT);"
            "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 1000000)"
            " INSERT INTO 資料表1 SELECT i, 'a' || i, 'c' || i, i FROM k;");
        QVERIFY(w.ds().reading());
        (*w.form->DBGrid1).setPasteProgressDelay(std::chrono::milliseconds(0));
        QString text;
        for (int i = 0; i < 600; ++i)
            text += QString("r%1\t\t%2\n").arg(i).arg(i == 1 && !refused.isEmpty() ? "x" : "1");
        QApplication::clipboard()->setText(text);
        w.keys("Down Right Ins");
        QCOMPARE(stateName(w.ds().state()), QString("insert"));
        if (refused.isEmpty()) {
            QTimer::singleShot(0, [&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* progress = qobject_cast<QProgressDialog*>(top);
                        progress && progress->isVisible())
                        progress->cancel();
            });
        }
        w.keys("C-V");
        const std::string message = refused.isEmpty() ? "Operation aborted" : refused.toStdString();
        QCOMPARE(w.failures.messages, std::vector<std::string>{message});
        QCOMPARE(stateName(w.ds().state()), QString("insert"));
        QCOMPARE(w.ds().recNo(), std::size_t(1));
        QTRY_VERIFY_WITH_TIMEOUT(!w.ds().reading(), 60000);
        QAbstractItemModel* model = w.view()->model();
        QCOMPARE(model->rowCount(), 1000001);
        QCOMPARE(model->index(0, 0).data().toString(), QString("1"));
        QCOMPARE(model->index(1, 1).data().toString(), QString());  // the new record
        QCOMPARE(model->index(2, 0).data().toString(), QString("2"));
        QCOMPARE(model->index(1000000, 0).data().toString(), QString("1000000"));
        QCOMPARE(test::queryText("1234.mdb", "SELECT count(*) FROM 資料表1"),
                 std::string("1000000"));
    }

    // A long paste shows its progress; Cancel there stops it, and nothing of it is stored.
    void longPasteShowsProgressAndCancelStoresNothing() {
        Window w;
        (*w.form->DBGrid1).setPasteProgressDelay(std::chrono::milliseconds(0));
        QString text;
        for (int i = 0; i < 600; ++i)
            text += QString("r%1\t\t%1\n").arg(i);
        QApplication::clipboard()->setText(text);
        w.keys("C-End Down Right");
        bool shown = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(top);
                    progress && progress->isVisible()) {
                    shown = progress->maximum() == 600;
                    progress->cancel();
                }
        });
        w.keys("C-V");
        QVERIFY(shown);
        // The stop arrives as the abort, unwrapped, which the application object drops without
        // a box.
        QCOMPARE(w.failures.messages, std::vector<std::string>{"Operation aborted"});
        QCOMPARE(w.file("ab"), QString("a1,a2,a3"));
        // The new record the paste was meant for is still there, new and current.
        QCOMPARE(w.view()->model()->rowCount(), 4);
        QCOMPARE(stateName(w.ds().state()), QString("insert"));
        // Left alone, the same paste goes through.
        w.keys("C-V");
        QCOMPARE(w.view()->model()->rowCount(), 603);
        QCOMPARE(w.view()->currentIndex().data(Qt::AccessibleDescriptionRole).toString(),
                 QString("600 rows pasted"));
    }
};

QTEST_MAIN(GridRangeTest)
#include "tst_grid_range.moc"
