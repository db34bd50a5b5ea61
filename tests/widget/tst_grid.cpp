// The grid worked as a person works it: real key presses and clicks on the real main window,
// on a file of our own, with what each one does to the record, the cell editor and the file.
#include <memory>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "data/ado_query.h"
#include "platform/db/datasource.h"
#include "platform/forms/edit.h"
#include "platform/forms/message_box.h"
#include "platform/forms/operation_scope.h"
#include "platform/grid/dbgrid.h"
#include "platform/grid/grid_options.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/indicator_header.h"
#include "platform/system/escape.h"
#include "tst_form_support.h"
#include "ui/unit1.h"

using namespace tf;
using namespace tf::test;

namespace {

// The main window on its own 資料表1, shown, with the focus in the grid on the first cell.
struct Window : GridWindow {
    explicit Window(const char* schema = kThreeRows) : GridWindow(schema) {}
    QString file(const std::string& column = "ab") { return OwnTableWindow::file(column); }
    QString editorText() {
        auto* editor = qobject_cast<QLineEdit*>(grid().view()->cellEditor());
        if (!editor)
            return "<closed>";
        return editor->isVisible() ? editor->text() : QString("<hidden>");
    }
};

// Shows each escaped failure in a real modal box, as the program does, and answers it with
// Return once it is up.
struct EscapeBoxShower {
    explicit EscapeBoxShower(QWidget* owner) {
        previous = setEscapedFailureHandler([this, owner](std::exception_ptr e) {
            QString text;
            try {
                std::rethrow_exception(e);
            } catch (const Exception& f) {
                text = QString::fromStdString(f.message());
            }
            QTimer::singleShot(0, [] {
                if (QWidget* box = QApplication::activeModalWidget())
                    QTest::keyClick(box, Qt::Key_Return);
            });
            shown.push_back(text);
            showMessageBox(owner, QMessageBox::Critical, "tableform", text, QMessageBox::Ok,
                           "tableform");
        });
    }
    ~EscapeBoxShower() { setEscapedFailureHandler(std::move(previous)); }
    EscapeBoxShower(const EscapeBoxShower&) = delete;
    EscapeBoxShower& operator=(const EscapeBoxShower&) = delete;
    QStringList shown;
    EscapedFailureHandler previous;
};

}  // namespace

class GridTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void keys_data();
    void keys();
    void editorTakesOnlyWhatTheFieldTakes_data();
    void editorTakesOnlyWhatTheFieldTakes();
    void editorMenuAsksAsTheKeysDo_data();
    void editorMenuAsksAsTheKeysDo();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void theRealQuestionBox_data();
    void theRealQuestionBox();
    void leavingTheGrid_data();
    void leavingTheGrid();
    void insertCommandSurvivesFocusAmongTheControls();
    void refusedCellTextBlocksTheButtonsClick();
    void updateStoresAChangedCellOfAnotherColumnWithIt_data();
    void updateStoresAChangedCellOfAnotherColumnWithIt();
    void clicksMoveThenOpenTheEditor();
    void closedDatasetIgnoresKeys();
    void closingAndOpeningDropsTheEditor();
    void alwaysShowEditorKeepsItOpen();
    void failureAtEachEntryPoint_data();
    void failureAtEachEntryPoint();
    void glyphsAndOptions();
    void currentCellHighlightedOnlyWithTheFocus();
    void keysWalkColumnsInTheOrderShown_data();
    void keysWalkColumnsInTheOrderShown();
    void assistiveTechnologyReadsAndEditsCells();
    void assistiveTextInTheEditorIsTyping_data();
    void assistiveTextInTheEditorIsTyping();
    void assistiveWritesAreRefusedWhileAnOperationWaits();
    void aRefusedClickLeavesTheNextOneAlone();
    void anEmptyTableTakesTyping_data();
    void anEmptyTableTakesTyping();
    void focusStaysInTheGridAfterADelete_data();
    void focusStaysInTheGridAfterADelete();
    void theViewHearsRowByRow_data();
    void theViewHearsRowByRow();
    void aStoreKeepsTheEditorOpen();
    void aStoreInPlaceShowsTheStoredValue_data();
    void aStoreInPlaceShowsTheStoredValue();
    void editorAndCellSayWhereAndWhy_data();
    void editorAndCellSayWhereAndWhy();
    void theEditorsTextIsReadWhole_data();
    void theEditorsTextIsReadWhole();
    void aLongTextIsEditedWhole();
    void aRefusedRowTakesEscPresses_data();
    void aRefusedRowTakesEscPresses();
};

// Qt's complaints about editors and focus are faults of the grid's, not noise.
void GridTest::init() {
    QTest::failOnWarning(
        QRegularExpression("editor|focus", QRegularExpression::CaseInsensitiveOption));
}

// Key presses from the first cell of the first record. The file column is ab in key order.
void GridTest::keys_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("file");

    const QString stored = "a1,a2,a3";
    QTest::newRow("Down moves") << "Down"
                                << "browse" << 1 << 0 << 3 << "<closed>" << stored;
    QTest::newRow("Down past the last appends") << "C-End Down"
                                                << "insert" << 3 << 0 << 4 << "<closed>" << stored;
    QTest::newRow("Down again does nothing") << "C-End Down Down"
                                             << "insert" << 3 << 0 << 4 << "<closed>" << stored;
    QTest::newRow("Up drops the untouched new record")
        << "C-End Down Up"
        << "browse" << 2 << 0 << 3 << "<closed>" << stored;
    QTest::newRow("Insert at the current record")
        << "Down Ins"
        << "insert" << 1 << 0 << 4 << "<closed>" << stored;
    QTest::newRow("Esc drops the new record") << "Down Ins Esc"
                                              << "browse" << 1 << 0 << 3 << "<closed>" << stored;
    QTest::newRow("typing begins an edit") << "Right x"
                                           << "edit" << 0 << 1 << 3 << "x" << stored;
    QTest::newRow("Esc restores the cell, a second Esc drops the changes")
        << "Right x Esc"
        << "edit" << 0 << 1 << 3 << "<closed>" << stored;
    QTest::newRow("second Esc") << "Right x Esc Esc"
                                << "browse" << 0 << 1 << 3 << "<closed>" << stored;
    QTest::newRow("Enter writes the field, stores nothing")
        << "Right x Enter"
        << "edit" << 0 << 1 << 3 << "<closed>" << stored;
    // An open editor goes along to the next cell.
    QTest::newRow("moving stores the change") << "Right x Down"
                                              << "browse" << 1 << 1 << 3 << "a2"
                                              << "x,a2,a3";
    QTest::newRow("F2 opens the editor on the field's text")
        << "Right F2"
        << "browse" << 0 << 1 << 3 << "a1" << stored;
    QTest::newRow("Tab skips the read-only key") << "Tab"
                                                 << "browse" << 0 << 1 << 3 << "<closed>" << stored;
    QTest::newRow("Tab past the row's end goes on in the next")
        << "C-Right Tab"
        << "browse" << 1 << 1 << 3 << "<closed>" << stored;
    QTest::newRow("BackTab before the first goes back a row")
        << "Down Tab BackTab"
        << "browse" << 0 << 3 << 3 << "<closed>" << stored;
    QTest::newRow("Tab at the very end appends") << "C-End C-Right Tab"
                                                 << "insert" << 3 << 1 << 4 << "<closed>" << stored;
    QTest::newRow("a change then Tab at the end stores it and appends")
        << "C-End C-Right 9 Tab"
        << "insert" << 3 << 1 << 4 << "" << stored;
    QTest::newRow("Home and End are columns") << "End"
                                              << "browse" << 0 << 3 << 3 << "<closed>" << stored;
    QTest::newRow("Ctrl+End and Ctrl+Home are records")
        << "C-End C-Home"
        << "browse" << 0 << 0 << 3 << "<closed>" << stored;
    QTest::newRow("PgDn moves by the rows in view, not past the end")
        << "PgDn"
        << "browse" << 2 << 0 << 3 << "<closed>" << stored;
    QTest::newRow("Delete without an editor does nothing")
        << "Del"
        << "browse" << 0 << 0 << 3 << "<closed>" << stored;
    QTest::newRow("Enter closes an open editor") << "Right F2 Enter"
                                                 << "browse" << 0 << 1 << 3 << "<closed>" << stored;
    // With the editor open, the record operations keep it, and the focus, in the grid.
    QTest::newRow("Insert with a change in the editor") << "Right x Ins"
                                                        << "insert" << 0 << 1 << 4 << ""
                                                        << "x,a2,a3";
    QTest::newRow("Ctrl+End with a change in the editor") << "Right x C-End"
                                                          << "browse" << 2 << 1 << 3 << "a3"
                                                          << "x,a2,a3";
}

void GridTest::keys() {
    QFETCH(QString, keys);
    QFETCH(QString, state);
    QFETCH(int, record);
    QFETCH(int, column);
    QFETCH(int, records);
    QFETCH(QString, editor);
    QFETCH(QString, file);

    Window w;
    w.keys(keys);
    QVERIFY2(w.focus() == w.grid().view() || w.grid().view()->isAncestorOf(w.focus()),
             "the keyboard focus left the grid");
    QCOMPARE(w.failures.messages, std::vector<std::string>{});
    QCOMPARE(stateName(w.query().state()), state);
    QCOMPARE(static_cast<int>(w.query().recNo()), record);
    QCOMPARE(w.grid().view()->currentIndex().column(), column);
    QCOMPARE(static_cast<int>(w.query().recordCount()), records);
    QCOMPARE(w.editorText(), editor);
    QCOMPARE(w.file(), file);
}

void GridTest::editorTakesOnlyWhatTheFieldTakes_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("state");

    QTest::newRow("a text no longer than its size") << "Right abcdefg"
                                                    << "abcde"
                                                    << "edit";
    QTest::newRow("digits only in a number") << "End 1x2"
                                             << "12"
                                             << "edit";
    QTest::newRow("the read-only key takes nothing") << "F2 7"
                                                     << "1"
                                                     << "browse";
}

void GridTest::editorTakesOnlyWhatTheFieldTakes() {
    QFETCH(QString, keys);
    QFETCH(QString, editor);
    QFETCH(QString, state);
    Window w;
    w.keys(keys);
    QCOMPARE(w.editorText(), editor);
    QCOMPARE(stateName(w.query().state()), state);
}

// The editor's own menu (right click): its entries that change the text obey the rules the
// keys obey.
void GridTest::editorMenuAsksAsTheKeysDo_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("state");
    QTest::newRow("paste digits into a number") << "End F2"
                                                << "42"
                                                << "edit-paste"
                                                << "42"
                                                << "edit";
    // Asked first, as a typed letter is: the record is in edit, the text unchanged.
    QTest::newRow("paste a letter into a number") << "End F2"
                                                  << "4x"
                                                  << "edit-paste"
                                                  << "1"
                                                  << "edit";
    QTest::newRow("paste into the read-only key") << "F2"
                                                  << "7"
                                                  << "edit-paste"
                                                  << "1"
                                                  << "browse";
    QTest::newRow("cut from the read-only key") << "F2"
                                                << ""
                                                << "edit-cut"
                                                << "1"
                                                << "browse";
    QTest::newRow("delete in a text") << "Right F2"
                                      << ""
                                      << "edit-delete"
                                      << ""
                                      << "edit";
}

void GridTest::editorMenuAsksAsTheKeysDo() {
    QFETCH(QString, keys);
    QFETCH(QString, clipboard);
    QFETCH(QString, entry);
    QFETCH(QString, editor);
    QFETCH(QString, state);
    Window w;
    w.keys(keys);
    QApplication::clipboard()->setText(clipboard);
    QWidget* cell = w.grid().view()->cellEditor();
    QVERIFY(cell);
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* action = menu ? menu->findChild<QAction*>(entry) : nullptr;
        if (action && action->isEnabled()) {
            action->trigger();
            chosen = true;
        }
        if (menu)
            menu->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, cell->rect().center(),
                            cell->mapToGlobal(cell->rect().center()));
    QApplication::sendEvent(cell, &click);
    QVERIFY(chosen);
    QCOMPARE(w.editorText(), editor);
    QCOMPARE(stateName(w.query().state()), state);
    QVERIFY(w.failures.messages.empty());
}

void GridTest::deleteAsksFirst_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("editor");
    QTest::newRow("OK deletes") << "C-Del" << false << true << 1 << "a2,a3"
                                << "<closed>";
    QTest::newRow("Cancel keeps") << "C-Del" << false << false << 1 << "a1,a2,a3"
                                  << "<closed>";
    QTest::newRow("nothing to delete, nothing asked") << "C-Del" << true << true << 0 << "NULL"
                                                      << "<closed>";
    QTest::newRow("the open editor goes on with the next record")
        << "Right F2 C-Del" << false << true << 1 << "a2,a3"
        << "a2";
}

void GridTest::deleteAsksFirst() {
    QFETCH(QString, keys);
    QFETCH(bool, empty);
    QFETCH(bool, answer);
    QFETCH(int, asked);
    QFETCH(QString, file);
    QFETCH(QString, editor);
    Window w(empty ? "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(5))" : kThreeRows);
    int questions = 0;
    w.grid().setDeleteQuestion([&] {
        ++questions;
        return answer;
    });
    w.keys(keys);
    QCOMPARE(questions, asked);
    QCOMPARE(w.file(), file);
    QCOMPARE(w.editorText(), editor);
    QVERIFY(w.focus() == w.grid().view() || w.grid().view()->isAncestorOf(w.focus()));
    QVERIFY(w.failures.messages.empty());
}

// The box itself: its caption, icon, text and buttons; Esc answers "Cancel". The box taking the
// focus is not the focus leaving the grid: the record and the editor stay as they were, and the
// focus comes back to them.
void GridTest::theRealQuestionBox_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("records");
    QTest::newRow("a record in browse") << ""
                                        << "browse"
                                        << "<closed>" << 3;
    QTest::newRow("a changed cell") << "Right zz"
                                    << "edit"
                                    << "zz" << 3;
    QTest::newRow("an untouched new record") << "C-End Down"
                                             << "insert"
                                             << "<closed>" << 4;
}

void GridTest::theRealQuestionBox() {
    QFETCH(QString, keys);
    QFETCH(QString, state);
    QFETCH(QString, editor);
    QFETCH(int, records);
    Window w;
    w.keys(keys);
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultButton;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    w.keys("C-Del");
    QCOMPARE(caption, QString("Confirm"));
    QCOMPARE(text, QString("Delete record?"));
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(defaultButton, QString("OK"));
    QCOMPARE(w.file(), QString("a1,a2,a3"));
    QCOMPARE(stateName(w.query().state()), state);
    QCOMPARE(static_cast<int>(w.query().recordCount()), records);
    QCOMPARE(w.editorText(), editor);
    // Where the focus goes back when the window is active again (the test platform does not
    // reactivate it by itself).
    QWidget* back = w.grid().view()->window()->focusWidget();
    QVERIFY(back == w.grid().view() || w.grid().view()->isAncestorOf(back));
}

// Focus leaving for Edit1: an untouched new record goes; a changed cell is written and the
// record stays as it is, stored or not.
// Out of the grid by a click on Edit1, or by the keyboard's way out to the controls after and
// before it in the tab order: the same leaving either way.
void GridTest::leavingTheGrid_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("out");  // a key, or "click" on Edit1
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("ab");
    QTest::addColumn<QString>("file");
    const struct {
        const char* out;
        const char* to;
    } ways[] = {{"click", "Edit1"}, {"C-Tab", "Button2"}, {"C-BackTab", "Button1"}};
    for (const auto& way : ways) {
        const QString tag = QStringLiteral(", ") + way.out;
        QTest::newRow(qPrintable("untouched new record" + tag))
            << "Ins" << way.out << way.to << "browse" << 3 << "a1"
            << "a1,a2,a3";
        QTest::newRow(qPrintable("new record with a cell changed" + tag))
            << "Ins Right new" << way.out << way.to << "insert" << 4 << "new"
            << "a1,a2,a3";
        QTest::newRow(qPrintable("edited cell" + tag))
            << "Right x" << way.out << way.to << "edit" << 3 << "x"
            << "a1,a2,a3";
    }
}

void GridTest::leavingTheGrid() {
    QFETCH(QString, keys);
    QFETCH(QString, out);
    QFETCH(QString, to);
    QFETCH(QString, state);
    QFETCH(int, records);
    QFETCH(QString, ab);
    QFETCH(QString, file);
    Window w;
    w.keys(keys);
    if (out == "click")
        QTest::mouseClick(childNamed(*w.form, "Edit1"), Qt::LeftButton);
    else
        w.keys(out);
    QTRY_VERIFY(childNamed(*w.form, qPrintable(to))->hasFocus());
    QCOMPARE(stateName(w.query().state()), state);
    QCOMPARE(static_cast<int>(w.query().recordCount()), records);
    QCOMPARE(QString::fromStdString(w.query().fieldByName("ab").displayText()), ab);
    QCOMPARE(w.file(), file);
    QCOMPARE(w.editorText(), QString("<closed>"));
}

// After "insert" the new record waits while the focus moves among the boxes and buttons; the
// grid taking the focus and losing it drops it.
void GridTest::insertCommandSurvivesFocusAmongTheControls() {
    Window w;
    childNamed(*w.form, "Edit1")->setFocus();
    QTRY_VERIFY(childNamed(*w.form, "Edit1")->hasFocus());
    w.button("Button2")->click();
    QCOMPARE(stateName(w.query().state()), QString("insert"));
    for (const char* name : {"Edit2", "Button1", "Edit1"}) {
        childNamed(*w.form, name)->setFocus();
        QTRY_VERIFY(childNamed(*w.form, name)->hasFocus());
    }
    QCOMPARE(stateName(w.query().state()), QString("insert"));
    w.grid().view()->setFocus();
    QTRY_VERIFY(w.grid().view()->hasFocus());
    QCOMPARE(stateName(w.query().state()), QString("insert"));
    childNamed(*w.form, "Edit1")->setFocus();
    QTRY_VERIFY(childNamed(*w.form, "Edit1")->hasFocus());
    QCOMPARE(stateName(w.query().state()), QString("browse"));
    QCOMPARE(static_cast<int>(w.query().recordCount()), 3);
}

// A cell text the field refuses: leaving fails, the grid keeps the focus, the failure is shown
// once, and the button that was pressed does not click.
void GridTest::refusedCellTextBlocksTheButtonsClick() {
    Window w;
    w.keys("End 99999999999");
    QCOMPARE(w.editorText(), QString("99999999999"));
    w.form->Edit1->setText("pressed");
    QTest::mouseClick(w.button("Button1"), Qt::LeftButton);
    QCOMPARE(w.failures.messages.size(), std::size_t(1));
    QVERIFY(w.grid().view()->isAncestorOf(w.focus()) || w.focus() == w.grid().view());
    QVERIFY(!w.button("Button1")->hasFocus());
    QCOMPARE(w.file(), QString("a1,a2,a3"));
    QCOMPARE(stateName(w.query().state()), QString("edit"));
    // The keyboard's way out fails the same way, and keeps the text to mend.
    w.keys("C-Tab");
    QCOMPARE(w.failures.messages.size(), std::size_t(2));
    QVERIFY(w.grid().view()->isAncestorOf(w.focus()));
    QCOMPARE(w.editorText(), QString("99999999999"));
}

void GridTest::updateStoresAChangedCellOfAnotherColumnWithIt_data() {
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("clicked: the focus leaves the grid first") << true;
    // As assistive technology presses it: the focus stays in the grid, and the typed text stays
    // in the editor while the command assigns the other fields, until the store asks for it.
    QTest::newRow("pressed, the focus left in the grid") << false;
}

void GridTest::updateStoresAChangedCellOfAnotherColumnWithIt() {
    QFETCH(bool, byMouse);
    Window w;
    w.keys("End 7");
    w.form->Edit1->setText("box");
    w.form->Edit2->setText("too");
    if (byMouse)
        QTest::mouseClick(w.button("Button1"), Qt::LeftButton);
    else
        w.button("Button1")->click();
    QCOMPARE(w.failures.messages, std::vector<std::string>{});
    QCOMPARE(w.file("ab || '/' || cf || '/' || n"), QString("box/too/7,a2/c2/2,a3/c3/3"));
    QCOMPARE(stateName(w.query().state()), QString("browse"));
}

void GridTest::clicksMoveThenOpenTheEditor() {
    Window w;
    w.keys("Right x");  // a change pending in the first record
    QWidget* cells = w.grid().view()->viewport();
    const QRect target = w.grid().view()->visualRect(w.grid().view()->model()->index(2, 2));
    QTest::mouseClick(cells, Qt::LeftButton, {}, target.center());
    QCOMPARE(static_cast<int>(w.query().recNo()), 2);
    QCOMPARE(w.grid().view()->currentIndex().column(), 2);
    QCOMPARE(w.file(), QString("x,a2,a3"));  // settled on the way
    QCOMPARE(w.editorText(), QString("<closed>"));
    QTest::mouseClick(cells, Qt::LeftButton, {}, target.center());
    QCOMPARE(w.editorText(), QString("c3"));
}

// The option a Korean locale turns on: the editor is open on whatever cell is current.
void GridTest::alwaysShowEditorKeepsItOpen() {
    Window w;
    w.grid().setOptions(w.grid().options() | dgAlwaysShowEditor);
    w.keys("Down");
    QCOMPARE(w.editorText(), QString("2"));
    w.keys("Right");  // the selection goes, the caret stands at the end
    QCOMPARE(w.editorText(), QString("2"));
    w.keys("Right");  // at the edge: the next column
    QCOMPARE(w.editorText(), QString("a2"));
    QAbstractItemView* view = w.grid().view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(2, 2)).center());
    QCOMPARE(w.editorText(), QString("c3"));  // one click opens it
    w.keys("x Up");
    QCOMPARE(w.file("cf"), QString("c1,c2,x"));
    QCOMPARE(w.editorText(), QString("c2"));
}

// Closing drops the view's editors without closing them; the grid hears of it, and the
// dataset opened again starts with the editor closed and every key working.
void GridTest::closingAndOpeningDropsTheEditor() {
    Window w;
    w.keys("Right x");
    QCOMPARE(w.editorText(), QString("x"));
    w.query().close();
    w.query().open();
    QCOMPARE(w.editorText(), QString("<closed>"));
    w.grid().view()->setFocus();  // the dropped editor held it
    w.keys("Right y Down");
    QCOMPARE(w.failures.messages, std::vector<std::string>{});
    QCOMPARE(w.file(), QString("y,a2,a3"));
    QCOMPARE(w.editorText(), QString("a2"));
}

void GridTest::closedDatasetIgnoresKeys() {
    Window w(nullptr);
    QCOMPARE(w.opening.size(), std::size_t(1));
    w.keys("Down Ins x C-Del Esc");
    QVERIFY(w.failures.messages.empty());
    QCOMPARE(stateName(w.query().state()), QString("closed"));
    // The way out stays open: an empty grid is no trap.
    w.keys("C-BackTab");
    QTRY_VERIFY(w.button("Button1")->hasFocus());
}

void GridTest::glyphsAndOptions() {
    // Three different pictures, each with some pixels set and some transparent.
    QSet<QByteArray> pictures;
    for (TDataSetState s :
         {TDataSetState::dsBrowse, TDataSetState::dsEdit, TDataSetState::dsInsert}) {
        QImage glyph = indicatorGlyph(s).toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!glyph.isNull());
        int set = 0;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x)
                set += glyph.pixel(x, y) != 0xffffffff;
        QVERIFY(set > 0 && set < glyph.width() * glyph.height());
        pictures.insert(
            QByteArray(reinterpret_cast<const char*>(glyph.constBits()), glyph.sizeInBytes()));
    }
    QCOMPARE(pictures.size(), 3);
    QVERIFY(indicatorGlyph(TDataSetState::dsInactive).isNull());

    for (const char* name : {"ko_KR.UTF-8", "ko", "ko_KR.EUC-KR"})
        QVERIFY2(isKoreanLocale(name), name);
    for (const char* name : {"C.UTF-8", "kok_IN", "en_US.UTF-8", ""})
        QVERIFY2(!isKoreanLocale(name), name);
    QVERIFY(defaultGridOptions(true) & dgAlwaysShowEditor);
    QVERIFY(!(defaultGridOptions(false) & dgAlwaysShowEditor));
    QVERIFY(defaultGridOptions(false) & dgCancelOnExit);
}

// The colour the user sees in a corner of the current cell, away from its text, told as the
// palette role it comes nearest to (the style may shade a highlight slightly).
static QString currentCellLooks(TDBGrid& grid) {
    GridView* view = grid.view();
    const QRect cell = view->visualRect(view->currentIndex());
    const QColor seen =
        view->viewport()->grab().toImage().pixelColor(cell.right() - 2, cell.bottom() - 2);
    const auto distance = [&](QPalette::ColorRole role) {
        const QColor c = view->palette().color(QPalette::Active, role);
        return std::abs(c.red() - seen.red()) + std::abs(c.green() - seen.green()) +
               std::abs(c.blue() - seen.blue());
    };
    if (distance(QPalette::Highlight) < 24)
        return "highlight";
    if (distance(QPalette::Base) < 24)
        return "base";
    return seen.name();
}

void GridTest::currentCellHighlightedOnlyWithTheFocus() {
    Window w;
    w.keys("Right");  // the text column: its text sits at the left, the corner stays clear
    QCOMPARE(currentCellLooks(w.grid()), QString("highlight"));
    w.form->Edit1->widget()->setFocus();
    QTRY_VERIFY(!w.grid().view()->hasFocus());
    QCOMPARE(currentCellLooks(w.grid()), QString("base"));
    w.grid().view()->setFocus();
    QTRY_VERIFY(w.grid().view()->hasFocus());
    QCOMPARE(currentCellLooks(w.grid()), QString("highlight"));
}

// The user dragged the title of ab to the front: ab, id, cf, n on screen.
void GridTest::keysWalkColumnsInTheOrderShown_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("column");
    QTest::newRow("Left from id") << "Left"
                                  << "ab";
    QTest::newRow("Right") << "Right"
                           << "cf";
    QTest::newRow("End") << "End"
                         << "n";
    QTest::newRow("Home") << "Right Home"
                          << "ab";
    QTest::newRow("Ctrl+Left") << "Right C-Left"
                               << "ab";
    QTest::newRow("Tab past the end wraps to the front") << "End Tab"
                                                         << "ab";
    QTest::newRow("Shift+Tab from the front") << "Left BackTab"
                                              << "n";
}

void GridTest::keysWalkColumnsInTheOrderShown() {
    QFETCH(QString, keys);
    QFETCH(QString, column);
    Window w;
    QHeaderView* titles = w.grid().view()->horizontalHeader();
    const int y = titles->height() / 2;
    const QPoint from(titles->sectionViewportPosition(1) + titles->sectionSize(1) / 2, y);
    const QPoint to(titles->sectionViewportPosition(0) + 2, y);
    QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, from);
    for (int x = from.x(); x >= to.x(); x -= 4)
        QTest::mouseMove(titles->viewport(), {x, y});
    QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(titles->visualIndex(1), 0);
    QCOMPARE(w.grid().view()->currentIndex().column(), 0);  // a title is no cell to go to
    w.keys(keys);
    const int shown = w.grid().view()->currentIndex().column();
    QCOMPARE(QString::fromStdString(w.query().field(static_cast<std::size_t>(shown)).fieldName()),
             column);
}

// A store the file refuses, set off through each way Qt calls into the program: exactly one
// failure is shown, the record stays pending where it was, and the window goes on working.
void GridTest::failureAtEachEntryPoint_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("a key in the cell editor") << "editor key";
    QTest::newRow("a key in the grid") << "grid key";
    QTest::newRow("Tab in the grid") << "tab";
    QTest::newRow("a click on another row") << "click";
    QTest::newRow("a cell chosen from outside") << "select";
    QTest::newRow("a button's click") << "button";
    QTest::newRow("Enter on a button") << "button key";
}

void GridTest::failureAtEachEntryPoint() {
    QFETCH(QString, how);
    Window w(
        "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(5), cf TEXT(50) UNIQUE);"
        "INSERT INTO 資料表1 (ab, cf) VALUES ('a1', 'c1'), ('a2', 'c2'), ('a3', 'c3');");
    w.keys("End c2");  // the first record's cf would clash with the second's
    QAbstractItemView* view = w.grid().view();
    if (how == "editor key") {
        w.keys("Down");
    } else if (how == "grid key") {
        w.keys("Enter Down");
    } else if (how == "tab") {
        w.keys("Enter Tab");
    } else if (how == "click") {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(2, 1)).center());
    } else if (how == "select") {
        view->setCurrentIndex(view->model()->index(2, 1));
    } else if (how == "button key") {
        QWidget* button = w.button("Button2");
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        QVERIFY(w.failures.messages.empty());  // leaving the grid writes the cell, stores nothing
        QTest::keyClick(button, Qt::Key_Return);
    } else {
        QTest::mouseClick(w.button("Button2"), Qt::LeftButton);
    }
    QCOMPARE(w.failures.messages, std::vector<std::string>{"UNIQUE constraint failed: 資料表1.cf"});
    QCOMPARE(stateName(w.query().state()), QString("edit"));
    QCOMPARE(static_cast<int>(w.query().recNo()), 0);
    QCOMPARE(view->currentIndex().row(), 0);
    QCOMPARE(w.file("cf"), QString("c1,c2,c3"));
    // Still usable: the change dropped, the grid moves on.
    view->setFocus();
    QTRY_VERIFY(view->hasFocus() || view->isAncestorOf(w.focus()));
    w.keys("Esc Esc Down");
    QCOMPARE(stateName(w.query().state()), QString("browse"));
    QCOMPARE(static_cast<int>(w.query().recNo()), 1);
    QCOMPARE(w.failures.messages.size(), std::size_t(1));
}

// What a screen reader meets: a table with its titles and cell texts, the record's state in
// its indicator cell, and cells that take a text the way typing gives it.
void GridTest::assistiveTechnologyReadsAndEditsCells() {
    Window w;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w.grid().view());
    QVERIFY(table && table->tableInterface());
    QAccessibleTableInterface* cells = table->tableInterface();
    QCOMPARE(cells->rowCount(), 3);
    QCOMPARE(cells->columnCount(), 4);
    QCOMPARE(cells->columnDescription(1), QString("ab"));
    QCOMPARE(cells->cellAt(1, 2)->text(QAccessible::Name), QString("c2"));
    QCOMPARE(cells->rowDescription(0), QString("browsing"));
    QVERIFY(cells->cellAt(0, 0)->state().focused);  // the current cell, as the reader learns it
    QVERIFY(!cells->cellAt(1, 0)->state().focused);

    cells->cellAt(1, 1)->setText(QAccessible::Value, "said");
    QCOMPARE(static_cast<int>(w.query().recNo()), 1);
    QCOMPARE(stateName(w.query().state()), QString("edit"));
    QCOMPARE(cells->rowDescription(1), QString("editing"));
    QCOMPARE(cells->cellAt(1, 2)->text(QAccessible::Description), QString("editing"));
    QCOMPARE(cells->cellAt(0, 1)->text(QAccessible::Description), QString());
    QCOMPARE(cells->cellAt(1, 1)->text(QAccessible::Name), QString("said"));
    QCOMPARE(w.file(), QString("a1,a2,a3"));  // written, not stored
    w.keys("Down");
    QCOMPARE(w.file(), QString("a1,said,a3"));
    QVERIFY(cells->cellAt(2, 1)->state().focused);
    // A read-only cell takes nothing.
    cells->cellAt(0, 0)->setText(QAccessible::Value, "99");
    QCOMPARE(stateName(w.query().state()), QString("browse"));
    QCOMPARE(w.file("id"), QString("1,2,3"));
    QVERIFY(w.failures.messages.empty());
}

// A text that assistive technology gives the open cell editor goes the way of typing: the field
// checks every character and the editor its size, what is taken reaches the record and is
// stored when the record is left, and what is refused changes nothing and says why.
void GridTest::assistiveTextInTheEditorIsTyping_data() {
    QTest::addColumn<QString>("keys");  // to the cell, opening its editor
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("file");
    QTest::newRow("taken") << "Right F2"
                           << "said"
                           << "said"
                           << "ab"
                           << "a1,said,a3";
    QTest::newRow("a character the field refuses") << "Right Right Right F2"
                                                   << "4x"
                                                   << "2"
                                                   << "n"
                                                   << "1,2,3";
    QTest::newRow("longer than the column") << "Right F2"
                                            << "toolong"
                                            << "a2"
                                            << "ab"
                                            << "a1,a2,a3";
}
void GridTest::assistiveTextInTheEditorIsTyping() {
    QFETCH(QString, keys);
    QFETCH(QString, given);
    QFETCH(QString, editor);
    QFETCH(QString, column);
    QFETCH(QString, file);
    Window w;
    w.keys("Down " + keys);
    QWidget* open = w.grid().view()->cellEditor();
    QVERIFY(open);
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(open);
    QVERIFY(text && text->editableTextInterface());
    text->editableTextInterface()->replaceText(0, text->textInterface()->characterCount(), given);
    QCOMPARE(w.editorText(), editor);
    w.keys("Down");
    QCOMPARE(w.file(column.toStdString()), file);
    QVERIFY(w.failures.messages.empty());
}

// While an operation waits, assistive technology changes neither a cell nor the open editor: the
// editor offers no editable text, a cell's text is dropped, and the records stay as they were
// (a cell's text would move to its row and begin an edit: a second operation inside the first).
void GridTest::assistiveWritesAreRefusedWhileAnOperationWaits() {
    Window w;
    w.keys("Down Right F2");
    QAccessibleTableInterface* cells =
        QAccessible::queryAccessibleInterface(w.grid().view())->tableInterface();
    QAccessibleInterface* editor =
        QAccessible::queryAccessibleInterface(w.grid().view()->cellEditor());
    bool editorOffered = true;
    {
        OperationScope scope;
        QTimer::singleShot(0, [&] {
            cells->cellAt(2, 1)->setText(QAccessible::Value, "during");
            editorOffered = editor->editableTextInterface() != nullptr;
            scope.end(WaitEnd::Ready);
        });
        scope.run();
    }
    QVERIFY(!editorOffered);
    QCOMPARE(static_cast<int>(w.query().recNo()), 1);
    QCOMPARE(w.editorText(), QString("a2"));
    QCOMPARE(cells->cellAt(2, 1)->text(QAccessible::Name), QString("a3"));
    QVERIFY(editor->editableTextInterface());  // offered again once the wait is over
    w.keys("Esc Down");
    QCOMPARE(w.file(), QString("a1,a2,a3"));
}

// A cell text the field refuses, then a press on "update": the error box takes the release, so
// the button never sees it. Once the text is mended, the next click is a click like any other.
void GridTest::aRefusedClickLeavesTheNextOneAlone() {
    Window w;
    w.keys("End 1-2");
    QCOMPARE(w.editorText(), QString("1-2"));
    w.form->Edit1->setText("box");
    QTest::mousePress(w.button("Button1"), Qt::LeftButton);
    QCOMPARE(w.failures.messages.size(), std::size_t(1));
    QVERIFY(w.grid().view()->isAncestorOf(w.focus()));
    w.keys("Esc 12");
    QCOMPARE(w.editorText(), QString("12"));
    QTest::mouseClick(w.button("Button1"), Qt::LeftButton);
    QCOMPARE(w.failures.messages.size(), std::size_t(1));
    QCOMPARE(stateName(w.query().state()), QString("browse"));
    QCOMPARE(w.file("ab || '/' || n"), QString("box/12,a2/2,a3/3"));
}

// No record at all: the first change the cell takes begins a new record, as the edit operation
// inserts one when there is nothing to edit.
void GridTest::anEmptyTableTakesTyping_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("said");  // the table's description: why a key did nothing
    QTest::newRow("a character") << "Right x"
                                 << "insert" << 1 << "x"
                                 << "NULL"
                                 << "";
    QTest::newRow("a character, then Up stores it") << "Right xy Up"
                                                    << "browse" << 1 << "xy"
                                                    << "xy"
                                                    << "";
    QTest::newRow("F2") << "Right F2"
                        << "insert" << 1 << ""
                        << "NULL"
                        << "";
    QTest::newRow("Backspace") << "Right BS"
                               << "insert" << 1 << ""
                               << "NULL"
                               << "";
    QTest::newRow("an untouched new record goes with Esc") << "Right F2 Esc"
                                                           << "browse" << 0 << "<closed>"
                                                           << "NULL"
                                                           << "";
    QTest::newRow("a character the number refuses") << "End x"
                                                    << "browse" << 0 << "<closed>"
                                                    << "NULL"
                                                    << "\"x\" is not allowed in n";
    QTest::newRow("the read-only key takes nothing") << "7"
                                                     << "browse" << 0 << "<closed>"
                                                     << "NULL"
                                                     << "id is read-only";
}

void GridTest::anEmptyTableTakesTyping() {
    QFETCH(QString, keys);
    QFETCH(QString, state);
    QFETCH(int, records);
    QFETCH(QString, editor);
    QFETCH(QString, file);
    QFETCH(QString, said);
    Window w("CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(5), cf TEXT(50), n INT)");
    w.keys(keys);
    QCOMPARE(w.failures.messages, std::vector<std::string>{});
    QCOMPARE(w.grid().view()->accessibleDescription(), said);
    QCOMPARE(stateName(w.query().state()), state);
    QCOMPARE(static_cast<int>(w.query().recordCount()), records);
    QCOMPARE(w.editorText(), editor);
    QCOMPARE(w.file(), file);
    QVERIFY(w.focus() == w.grid().view() || w.grid().view()->isAncestorOf(w.focus()));
}

// The real question box answered with Enter or Space: whatever the delete did to the editor,
// the keyboard focus comes back to the grid, not to the window's first text box.
void GridTest::focusStaysInTheGridAfterADelete_data() {
    QTest::addColumn<bool>("onlyOne");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("file");
    QTest::newRow("the last record, Enter") << false << "C-End" << int(Qt::Key_Return) << "a1,a2";
    QTest::newRow("the last record, editor open, Space")
        << false << "C-End Right F2" << int(Qt::Key_Space) << "a1,a2";
    QTest::newRow("the only record, editor open, Enter")
        << true << "Right F2" << int(Qt::Key_Return) << "NULL";
    QTest::newRow("the only record, a changed cell, Space")
        << true << "Right x" << int(Qt::Key_Space) << "NULL";
}

void GridTest::focusStaysInTheGridAfterADelete() {
    QFETCH(bool, onlyOne);
    QFETCH(QString, keys);
    QFETCH(int, answer);
    QFETCH(QString, file);
    // As with a screen reader attached: the widgets report to assistive technology.
    QAccessible::setActive(true);
    Window w(onlyOne ? "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(5));"
                       "INSERT INTO 資料表1 (ab) VALUES ('a1');"
                     : kThreeRows);
    w.keys(keys);
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QWidget* button = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(button, static_cast<Qt::Key>(answer));
        answered = true;
    });
    w.keys("C-Del");
    QVERIFY(answered);
    QCOMPARE(w.file(), file);
    QWidget* window = w.grid().view()->window();
    window->activateWindow();
    QTRY_VERIFY(window->isActiveWindow());
    QTRY_VERIFY(w.focus() != nullptr);
    QVERIFY2(w.focus() == w.grid().view() || w.grid().view()->isAncestorOf(w.focus()),
             qPrintable(w.focus()->objectName()));
    QCOMPARE(w.failures.messages, std::vector<std::string>{});
}

// What the view is told: only the rows that changed, came or went; never a reset.
void GridTest::theViewHearsRowByRow_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");
    QTest::addColumn<bool>("firstRowChanged");
    QTest::newRow("a store by moving") << "Right x Down" << 0 << 0 << true;
    QTest::newRow("append, then drop it") << "C-End Down Up" << 1 << 1 << false;
    QTest::newRow("insert, fill, store") << "Ins Right new Down" << 1 << 0 << true;
    QTest::newRow("a second Esc drops the change") << "Right x Esc Esc" << 0 << 0 << true;
    QTest::newRow("delete") << "C-Del" << 0 << 1 << false;
}

void GridTest::theViewHearsRowByRow() {
    QFETCH(QString, keys);
    QFETCH(int, inserted);
    QFETCH(int, removed);
    QFETCH(bool, firstRowChanged);
    Window w;
    w.grid().setDeleteQuestion([] { return true; });
    QAbstractItemModel* model = w.grid().view()->model();
    QSignalSpy resets(model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy insertions(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    w.keys(keys);
    QCOMPARE(w.failures.messages, std::vector<std::string>{});
    QCOMPARE(resets.count(), 0);
    QCOMPARE(insertions.count(), inserted);
    QCOMPARE(removals.count(), removed);
    bool first = false;
    for (const QList<QVariant>& change : changes)
        first = first || change.at(0).toModelIndex().row() == 0;
    QCOMPARE(first, firstRowChanged);
    QCOMPARE(model->rowCount(), static_cast<int>(w.query().recordCount()));
}

// A store that leaves the current cell where it is: the open editor stays the same editor and
// shows what was stored.
void GridTest::aStoreKeepsTheEditorOpen() {
    Window w;
    w.keys("Right x Enter F2");
    QPointer<QWidget> editor = w.grid().view()->cellEditor();
    QVERIFY(editor);
    QCOMPARE(stateName(w.query().state()), QString("edit"));
    w.query().post();
    QCOMPARE(w.file(), QString("x,a2,a3"));
    QCOMPARE(w.grid().view()->cellEditor(), editor.data());
    QCOMPARE(w.editorText(), QString("x"));
    QVERIFY(w.grid().view()->isAncestorOf(w.focus()));
}

// What a screen reader says of where the person is, after keys from the first cell: the open
// editor's name (column title, row from 1) and description (the record's state, then why the
// last change was refused), or the current cell's description once the editor is closed.
void GridTest::editorAndCellSayWhereAndWhy_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("editor");  // its name, or <closed>
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("view");  // 資料表1 is a view: the grid is read-only
    QTest::newRow("browsing") << "Right F2"
                              << "ab, row 1"
                              << "" << false;
    QTest::newRow("editing") << "Down Right x"
                             << "ab, row 2"
                             << "editing" << false;
    QTest::newRow("a new record") << "Down Ins Right x"
                                  << "ab, row 2"
                                  << "new record" << false;
    QTest::newRow("written, editor closed") << "Right x Enter"
                                            << "<closed>"
                                            << "editing" << false;
    QTest::newRow("dropped") << "Right x Enter Esc"
                             << "<closed>"
                             << "" << false;
    QTest::newRow("stored by moving on") << "Right x Down Up"
                                         << "ab, row 1"
                                         << "" << false;
    QTest::newRow("read-only column") << "5"
                                      << "id, row 1"
                                      << "id is read-only" << false;
    QTest::newRow("refused character") << "End q"
                                       << "n, row 1"
                                       << "editing; \"q\" is not allowed in n" << false;
    QTest::newRow("the next character is taken") << "End q 5"
                                                 << "n, row 1"
                                                 << "editing" << false;
    QTest::newRow("refused, editor closed") << "End q Enter"
                                            << "<closed>"
                                            << "editing; \"q\" is not allowed in n" << false;
    QTest::newRow("refused, then dropped") << "End q Enter Esc"
                                           << "<closed>"
                                           << "" << false;
    QTest::newRow("refused, another cell") << "End q Enter Left"
                                           << "<closed>"
                                           << "editing" << false;
    QTest::newRow("read-only table") << "Right x"
                                     << "ab, row 1"
                                     << "the table is read-only" << true;
}

void GridTest::editorAndCellSayWhereAndWhy() {
    QFETCH(QString, keys);
    QFETCH(QString, editor);
    QFETCH(QString, description);
    QFETCH(bool, view);
    const std::string schema = std::string(kThreeRows) +
                               "ALTER TABLE 資料表1 RENAME TO t;"
                               "CREATE VIEW 資料表1 AS SELECT * FROM t;";
    Window w(view ? schema.c_str() : kThreeRows);
    w.keys(keys);
    if (QWidget* open = w.grid().view()->cellEditor()) {
        QCOMPARE(open->accessibleName(), editor);
        QCOMPARE(open->accessibleDescription(), description);
        QVERIFY(open->hasFocus());
        return;
    }
    QCOMPARE(QString("<closed>"), editor);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w.grid().view());
    const QModelIndex current = w.grid().view()->currentIndex();
    QAccessibleInterface* cell = table->tableInterface()->cellAt(current.row(), current.column());
    QCOMPARE(cell->text(QAccessible::Description), description);
}

// The open editor's text as a reader reads it, after keys from the first cell: all of it, with
// the caret and selection where they are, and one run of attributes over the whole text (a
// reader that speaks a line run by run must not lose its last character).
void GridTest::theEditorsTextIsReadWhole_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selectedTo");  // selected from 0 to here; 0 for none
    QTest::newRow("opened: all selected") << "Right F2"
                                          << "a1" << 2 << 2;
    QTest::newRow("typed") << "Right alpha"
                           << "alpha" << 5 << 0;
    QTest::newRow("a number with a minus") << "End 1-2"
                                           << "1-2" << 3 << 0;
    QTest::newRow("one character") << "End 7"
                                   << "7" << 1 << 0;
    QTest::newRow("caret moved back") << "Right alpha Left Left"
                                      << "alpha" << 3 << 0;
}

void GridTest::theEditorsTextIsReadWhole() {
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, selectedTo);
    Window w;
    w.keys(keys);
    QWidget* open = w.grid().view()->cellEditor();
    QVERIFY(open);
    QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(open);
    QVERIFY(editor && editor->textInterface());
    QAccessibleTextInterface* t = editor->textInterface();
    QCOMPARE(editor->role(), QAccessible::EditableText);
    QVERIFY(editor->state().editable);
    QCOMPARE(editor->text(QAccessible::Value), text);
    QCOMPARE(t->characterCount(), text.size());
    QCOMPARE(t->text(0, t->characterCount()), text);
    QCOMPARE(t->cursorPosition(), caret);
    QCOMPARE(t->selectionCount(), selectedTo > 0 ? 1 : 0);
    int from = -1;
    int to = -1;
    t->selection(0, &from, &to);
    QCOMPARE(std::make_pair(from, to),
             selectedTo > 0 ? std::make_pair(0, selectedTo) : std::make_pair(-1, -1));
    for (int offset = 0; offset < text.size(); ++offset) {
        t->attributes(offset, &from, &to);
        QCOMPARE(std::make_pair(from, to), std::make_pair(0, static_cast<int>(text.size())));
    }
}

// A text column without a size holds texts longer than a line editor's usual limit; the cell
// editor shows all of it, and one Backspace at its end takes one character off, nothing more.
// A store that leaves the current record where it is: the editor shows the value as the file
// holds it afterwards, counts as unchanged, and the next move goes on from there.
void GridTest::aStoreInPlaceShowsTheStoredValue_data() {
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("shown");  // in the editor after the store
    QTest::addColumn<QString>("stored");

    const QString numbers =
        "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(5), r REAL);"
        "INSERT INTO 資料表1 (ab, r) VALUES ('a1', 1), ('a2', 2), ('a3', 3);";
    const QString texts = QString(kThreeRows);
    const QString upperCasing = texts +
                                "CREATE TRIGGER shout AFTER UPDATE OF ab ON 資料表1 BEGIN"
                                " UPDATE 資料表1 SET ab = upper(new.ab) WHERE id = new.id; END;";
    const struct {
        const char* key;
        const char* name;
    } stays[] = {{"Up", "Up on the first row"},
                 {"C-Home", "Ctrl+Home on the first row"},
                 {"C-Up", "Ctrl+Up on the top row"}};
    for (const auto& stay : stays) {
        QTest::addRow("%s: a number normalised by its field", stay.name)
            << numbers << QString("End 1.50 ") + stay.key << "r"
            << "1.5"
            << "1.5,2.0,3.0";
        QTest::addRow("%s: a text changed by a trigger", stay.name)
            << upperCasing << QString("Right xy ") + stay.key << "ab"
            << "XY"
            << "XY,a2,a3";
        QTest::addRow("%s: a plain value", stay.name)
            << texts << QString("Right xy ") + stay.key << "ab"
            << "xy"
            << "xy,a2,a3";
    }
}

void GridTest::aStoreInPlaceShowsTheStoredValue() {
    QFETCH(QString, schema);
    QFETCH(QString, keys);
    QFETCH(QString, column);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    const QByteArray sql = schema.toUtf8();
    Window w(sql.constData());
    w.keys(keys);
    QCOMPARE(w.failures.messages, std::vector<std::string>{});
    QCOMPARE(w.file(column.toStdString()), stored);
    QCOMPARE(stateName(w.query().state()), QString("browse"));
    QCOMPARE(static_cast<int>(w.query().recNo()), 0);
    QCOMPARE(w.editorText(), shown);
    // The editor is unchanged again: the next move goes on, and takes the editor along.
    w.keys("Down");
    QCOMPARE(w.failures.messages, std::vector<std::string>{});
    QCOMPARE(stateName(w.query().state()), QString("browse"));
    QCOMPARE(static_cast<int>(w.query().recNo()), 1);
    QCOMPARE(w.editorText(), column == "r" ? QString("2") : QString("a2"));
    QCOMPARE(w.file(column.toStdString()), stored);
    // Esc on an unchanged editor closes it and drops nothing.
    w.keys("Esc");
    QCOMPARE(w.editorText(), QString("<closed>"));
    QCOMPARE(w.failures.messages, std::vector<std::string>{});
}

void GridTest::aLongTextIsEditedWhole() {
    Window w(
        "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, t TEXT);"
        "INSERT INTO 資料表1 VALUES (1, 'short'), "
        "(2, replace(hex(zeroblob(70003)), '00', 'x'));");
    w.keys("Down Right F2");
    QCOMPARE(w.editorText().size(), 70003);
    w.keys("End BS Up");
    QCOMPARE(stateName(w.query().state()), QString("browse"));
    QCOMPARE(w.file("length(t)"), QString("5,70002"));
}

// A store refused because another program changed or deleted the row meanwhile (README, "When
// another program changed the row"): the person's values stay, and Esc in the grid drops them.
// One press with the cell editor closed or open on the text that was refused; two when the
// editor holds text typed since the refusal: the first drops that text, as Esc does in any
// cell, the second the record's values. Then the row shows as the file holds it (or leaves the
// grid), and the next change is stored.
void GridTest::aRefusedRowTakesEscPresses_data() {
    QTest::addColumn<QString>("before");   // keys on the first record's ab before the change
    QTest::addColumn<QString>("refused");  // what stores it and is refused; then keys
    QTest::addColumn<bool>("deleted");     // the other program deletes the row, not changes it
    QTest::addColumn<QString>("editor");   // the editor after that
    QTest::addColumn<int>("presses");      // Esc presses until the row shows as it is now
    QTest::newRow("editor closed") << "Right x Enter"
                                   << "Down" << false << "<closed>" << 1;
    QTest::newRow("editor open") << "Right x"
                                 << "Down" << false << "x" << 1;
    QTest::newRow("editor open, typed since") << "Right x"
                                              << "Down y" << false << "y" << 2;
    QTest::newRow("the real box, editor closed") << "Right x Enter"
                                                 << "Down" << false << "<closed>" << 1;
    QTest::newRow("the real box, editor open") << "Right x"
                                               << "Down" << false << "x" << 1;
    QTest::newRow("closing the window, editor open") << "Right x"
                                                     << "<close>" << false << "x" << 1;
    QTest::newRow("deleted, editor closed") << "Right x Enter"
                                            << "Down" << true << "<closed>" << 1;
    QTest::newRow("deleted, editor open") << "Right x"
                                          << "Down" << true << "x" << 1;
    QTest::newRow("deleted, editor open, typed since") << "Right x"
                                                       << "Down y" << true << "y" << 2;
}

void GridTest::aRefusedRowTakesEscPresses() {
    QFETCH(QString, before);
    QFETCH(QString, refused);
    QFETCH(bool, deleted);
    QFETCH(QString, editor);
    QFETCH(int, presses);
    Window w;
    w.keys(before);
    test::execSql("1234.mdb", deleted ? "DELETE FROM 資料表1 WHERE id = 1"
                                      : "UPDATE 資料表1 SET ab = 'their' WHERE id = 1");
    const bool realBox = QString(QTest::currentDataTag()).startsWith("the real box");
    std::unique_ptr<EscapeBoxShower> shower;
    if (realBox)
        shower = std::make_unique<EscapeBoxShower>(w.form->window());
    const QString refusal =
        "The row was changed or deleted by another program after it was read; nothing was stored";
    if (refused == "<close>") {
        try {
            w.form->closeQuery();
            QFAIL("the close stored the row");
        } catch (const Exception& e) {
            QCOMPARE(QString::fromStdString(e.message()), refusal);
        }
    } else {
        const QStringList keys = refused.split(' ');
        w.keys(keys.first());
        if (realBox) {
            QCOMPARE(shower->shown, QStringList{refusal});
            // The box took the window's activation; the person comes back to the window.
            w.form->window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w.form->window()));
        } else {
            QCOMPARE(w.failures.messages, std::vector<std::string>{refusal.toStdString()});
        }
        w.keys(keys.mid(1).join(' '));
    }
    QVERIFY(w.focus() == w.grid().view() || w.grid().view()->isAncestorOf(w.focus()));
    QCOMPARE(stateName(w.query().state()), QString("edit"));
    QCOMPARE(w.editorText(), editor);
    QCOMPARE(QString::fromStdString(w.query().fieldByName("ab").displayText()), QString("x"));
    for (int press = 1; press < presses; ++press) {
        w.keys("Esc");
        QCOMPARE(w.editorText(), QString("<closed>"));
        QCOMPARE(stateName(w.query().state()), QString("edit"));  // the values are still there
        QCOMPARE(QString::fromStdString(w.query().fieldByName("ab").displayText()), QString("x"));
    }
    w.keys("Esc");
    QCOMPARE(stateName(w.query().state()), QString("browse"));
    QCOMPARE(w.editorText(), QString("<closed>"));
    if (deleted) {
        QCOMPARE(static_cast<int>(w.query().recordCount()), 2);
        QCOMPARE(QString::fromStdString(w.query().fieldByName("ab").displayText()), QString("a2"));
        w.keys("Right z Down");
        QCOMPARE(w.file("ab || '/' || cf"), QString("a2/z,a3/c3"));
    } else {
        QCOMPARE(QString::fromStdString(w.query().fieldByName("ab").displayText()),
                 QString("their"));
        w.keys("Right z Down");  // its cf, stored beside their ab
        QCOMPARE(w.file("ab || '/' || cf"), QString("their/z,a2/c2,a3/c3"));
    }
}

QTEST_MAIN(GridTest)
#include "tst_grid.moc"
