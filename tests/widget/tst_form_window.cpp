// The main window built from its own definition: place and size, controls, first focus, tab
// order and keys, scroll bars, and what assistive technology sees.

#include <memory>

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "data/ado_query.h"
#include "platform/db/datasource.h"
#include "platform/forms/button.h"
#include "platform/forms/edit.h"
#include "platform/forms/label.h"
#include "platform/grid/dbgrid.h"
#include "platform/grid/grid_view.h"
#include "tst_form_support.h"
#include "ui/unit1.h"

using namespace tf;
using namespace tf::test;

namespace {

// The main window as the program builds it, with the demo database in the working directory.
struct MainWindow {
    // The directory is a member, so it is ready before the body builds the form and reads the
    // definition, which opens the query. Without the database the form is still built, and the
    // failure ends up in `failures`.
    explicit MainWindow(bool withDatabase = true) : dir(withDatabase) {
        form = std::make_unique<TForm1>(nullptr);
        form->readDefinition();
    }
    // The order of these members matters: the recorder is in place before the form can report
    // anything, and destruction runs backwards, so the form goes first, then its directory, then
    // the recorder.
    FailureRecorder failures;
    WorkingDirectory dir;
    std::unique_ptr<TForm1> form;
};

// A control's stored rectangle after scaling to the window font's text height.
QRect scaled(QRect design, int textHeight) {
    // The same as rounding v * textHeight / 13, with both sides doubled to stay in whole numbers:
    // v = 172 at height 20 gives (6880 + 13) / 26 = 265.
    auto s = [&](int v) { return (v * textHeight * 2 + 13) / 26; };  // rounds halves up; v >= 0
    // QRect's second point is the last pixel inside, hence the - 1 on both scaled far edges. Edges
    // are scaled rather than sizes, so controls that touch in the design still touch afterwards.
    return QRect(
        QPoint(s(design.left()), s(design.top())),
        QPoint(s(design.left() + design.width()) - 1, s(design.top() + design.height()) - 1));
}

// A scroll area shows or hides its bars in queued calls, which may queue further ones when the
// viewport shrinks; a few rounds of posted events let every one of them run.
void settleScrollBars() {
    for (int round = 0; round < 4; ++round)
        QCoreApplication::sendPostedEvents();
}

}  // namespace

// Each test builds a MainWindow of its own, and a test with data rows builds one per row, so
// focus, typed text and the current record do not carry over.
class FormWindowTest : public QObject {
    Q_OBJECT

private slots:
    void windowPlaceSizeAndCaption();
    void controls_data();
    void controls();
    void controlsShowTheirTextsAndStartEmpty();
    void labelsShowTheirWholeCaption_data();
    void labelsShowTheirWholeCaption();
    void gridShowsTheQueryAfterCompletion();
    void gridTitlesFollowTheWindowFont();
    void gridHasOneEmptyColumnWhenTheQueryFails();
    void firstFocusIsEdit1();
    void focusKeys_data();
    void focusKeys();
    void pressKeys_data();
    void pressKeys();
    void scrollBars_data();
    void scrollBars();
    void controlsStayPutWhenScrolled();
    void accessibility_data();
    void accessibility();
    void destroyingTheWindowUnlinksTheGrid();
};

void FormWindowTest::windowPlaceSizeAndCaption() {
    MainWindow w;
    QVERIFY(w.failures.messages.empty());
    // Reading the definition must not show the window by itself; showing it is left to the caller.
    QVERIFY(!w.form->window()->isVisible());
    // The frame is known only once the window is on the screen, and windowHandle() is null until
    // the native window exists, so the checks below cannot move above this line.
    QVERIFY(showAndActivate(*w.form));
    QWidget* window = w.form->window();
    QCOMPARE(window->windowTitle(), QStringLiteral("Form1"));
    // The outer rectangle is the stored one; the client is what the frame leaves of it.
    QCOMPARE(window->frameGeometry(), QRect(227, 130, 544, 375));
    QMargins frame = window->windowHandle()->frameMargins();
    // With an empty frame the client and the outer size would be equal, and the next check could
    // not tell them apart. The test therefore needs a platform that puts a frame on windows.
    QVERIFY(!frame.isNull());
    QCOMPARE(window->size(),
             QSize(544 - frame.left() - frame.right(), 375 - frame.top() - frame.bottom()));
    // The form's own width and height are those of the outer rectangle, not of the client area:
    // they stay 544 and 375 whatever the frame takes.
    QCOMPARE(w.form->width(), 544);
    QCOMPARE(w.form->height(), 375);
    Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QCOMPARE(window->windowState(), Qt::WindowNoState);
}

void FormWindowTest::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("design");
    QTest::newRow("Label1") << "Label1" << QRect(160, 48, 12, 13);
    QTest::newRow("Label2") << "Label2" << QRect(304, 48, 9, 13);
    QTest::newRow("Edit1") << "Edit1" << QRect(104, 88, 121, 21);
    QTest::newRow("Edit2") << "Edit2" << QRect(264, 88, 121, 21);
    QTest::newRow("Button1") << "Button1" << QRect(152, 248, 75, 25);
    QTest::newRow("DBGrid1") << "DBGrid1" << QRect(48, 120, 409, 120);
    QTest::newRow("Button2") << "Button2" << QRect(280, 248, 75, 25);
}

void FormWindowTest::controls() {
    QFETCH(QString, name);
    QFETCH(QRect, design);
    MainWindow w;
    QWidget* widget = childNamed(*w.form, qPrintable(name));
    QVERIFY(widget);
    // The controls belong to the client area inside the scroll area, so the geometry compared
    // below is relative to that area and not to the window.
    QCOMPARE(widget->parentWidget(), w.form->clientArea());
    QRect expected = scaled(design, w.form->measuredTextHeight());
    // An edit box takes the text height plus 8, which gives the designed 21 at height 13. At
    // height 20 it is 28, where scaling its edges would have given 33.
    if (qobject_cast<QLineEdit*>(widget))
        expected.setHeight(w.form->measuredTextHeight() + 8);  // the height follows the font
    QCOMPARE(widget->geometry(), expected);
    // No control may end up with a font of its own; a change of the window's font would then pass
    // it by.
    QCOMPARE(widget->font(), w.form->window()->font());
}

void FormWindowTest::labelsShowTheirWholeCaption_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::newRow("Label1") << "Label1"
                            << "ab" << 12;
    QTest::newRow("Label2") << "Label2"
                            << "cf" << 9;
}

// The labels do not size themselves: the caption, drawn without any limit in the label's font
// and colours, must fit the stored width, and the label must show exactly that picture.
void FormWindowTest::labelsShowTheirWholeCaption() {
    // The widths in the data are those of the stored rectangles, so they can be compared with real
    // pixels only while nothing is scaled.
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, width);
    MainWindow w;
    // At 96 dpi the window's font measures as designed, so nothing is scaled.
    QCOMPARE(w.form->measuredTextHeight(), 13);
    QWidget* label = childNamed(*w.form, qPrintable(name));
    QCOMPARE(label->size(), QSize(width, 13));

    const QColor paper = label->palette().color(QPalette::Window);
    // The canvas is 16 pixels wider than the label, so that ink running past the label's edge is
    // seen and counted instead of being clipped away.
    QImage free(width + 16, 13, QImage::Format_RGB32);
    free.fill(paper);
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the pixels are read.
        QPainter painter(&free);
        painter.setFont(label->font());
        painter.setPen(label->palette().color(QPalette::WindowText));
        painter.drawText(free.rect(), Qt::AlignLeft | Qt::AlignTop, caption);
    }
    // The rightmost column that differs from the background, counted from 0; -1 means that nothing
    // was drawn. For a width of 12, a result of 11 still fits, while 12 means that 13 pixels are
    // needed.
    int inkRight = -1;
    for (int y = 0; y < free.height(); ++y)
        for (int x = 0; x < free.width(); ++x)
            if (free.pixel(x, y) != paper.rgb())
                inkRight = std::max(inkRight, x);
    // Without this check a caption that draws nothing would pass the width test, since -1 is less
    // than any width.
    QVERIFY2(inkRight >= 0, "the caption draws nothing");
    QVERIFY2(inkRight < width, qPrintable(QStringLiteral("the caption needs %1 pixels, the label "
                                                         "has %2")
                                              .arg(inkRight + 1)
                                              .arg(width)));

    // Both pictures are brought to the same pixel format, so that the comparison is about the
    // pixels and not about how they are stored.
    QImage shown = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(width, 13));
    // The canvas is cut back to the label's width; the check above has shown that no ink is lost
    // by that.
    QCOMPARE(shown, free.copy(0, 0, width, 13));
}

void FormWindowTest::controlsShowTheirTextsAndStartEmpty() {
    MainWindow w;
    QCOMPARE(w.form->Label1->caption(), std::string("ab"));
    QCOMPARE(w.form->Label2->caption(), std::string("cf"));
    QCOMPARE(w.form->Button1->caption(), std::string("update"));
    QCOMPARE(w.form->Button2->caption(), std::string("insert"));
    QCOMPARE(w.form->Edit1->text(), std::string());
    QCOMPARE(w.form->Edit2->text(), std::string());
    // No length limit: a text far beyond Qt's default limit stays whole.
    std::string longText(40000, 'x');
    // QLineEdit cuts a text at 32767 characters by default, which would lose 7233 of these 40000.
    w.form->Edit1->setText(longText);
    QCOMPARE(w.form->Edit1->text().size(), longText.size());
    // QFont::family() returns the name that was asked for, not the font the system found for it,
    // so this holds on a machine that lacks the font.
    QCOMPARE(w.form->window()->font().family(), QFont(QStringLiteral("MS Sans Serif")).family());
    // A negative font height gives the size in pixels directly: the stored -11 becomes 11.
    QCOMPARE(w.form->window()->font().pixelSize(), 11);
    QCOMPARE(w.form->DBGrid1->view()->horizontalHeader()->font(), w.form->window()->font());
    // Labels paint their rectangle in the window's colour.
    auto* label = childNamed(*w.form, "Label1");
    // Without automatic filling the palette colour compared next would not be painted behind the
    // text.
    QVERIFY(label->autoFillBackground());
    QCOMPARE(label->palette().color(QPalette::Window),
             QApplication::palette().color(QPalette::Button));
}

void FormWindowTest::gridShowsTheQueryAfterCompletion() {
    MainWindow w;
    TADOQuery* query = w.form->ADOQuery1;
    // An open query is the precondition for the rest: a closed one leaves the grid with a single
    // empty column, and the index checks would then look at cells that do not exist.
    QVERIFY(query->active());
    QCOMPARE(w.form->DBGrid1->dataSource(), w.form->DataSource1);
    QCOMPARE(w.form->DataSource1->dataSet(), static_cast<TDataSet*>(query));
    QAbstractItemModel* model = w.form->DBGrid1->view()->model();
    QVERIFY(model);
    // The counts are compared with the query itself, so the test does not depend on how many rows
    // the demo database has, as long as there are the six that row 5 below needs.
    QCOMPARE(model->columnCount(), static_cast<int>(query->fieldCount()));
    QCOMPARE(model->rowCount(), static_cast<int>(query->recordCount()));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("ab"));
    // Row 0 can be compared with the query's current field because the first record is current
    // after opening, as the currentIndex check below confirms.
    QCOMPARE(model->index(0, 1).data().toString(),
             QString::fromStdString(query->field(1).displayText()));
    // Another record's text, not the current one's.
    QCOMPARE(model->index(3, 2).data().toString(), QString::fromUtf8("紅色"));
    QCOMPARE(w.form->DBGrid1->view()->currentIndex().row(), 0);
    // The link is tested in both directions: first the query moves and the grid's current row
    // follows, then the grid's current cell changes and the query follows.
    query->moveBy(2);
    QCOMPARE(w.form->DBGrid1->view()->currentIndex().row(), 2);
    // Choosing a cell of another row makes that record current.
    w.form->DBGrid1->view()->setCurrentIndex(model->index(5, 1));
    // Record numbers count from 0 here, like the rows of the model, so row 5 is record 5.
    QCOMPARE(query->recNo(), std::size_t(5));
}

void FormWindowTest::gridTitlesFollowTheWindowFont() {
    MainWindow w;
    TFont font = w.form->font();
    // Negative again, so the titles must come out 15 pixels high.
    font.height = -15;
    font.style = {"fsBold"};
    // The font is changed after the window was built. The grid's titles must follow a later change
    // and not merely copy the font they found at the start.
    w.form->setFont(font);
    QFont titles = w.form->DBGrid1->view()->horizontalHeader()->font();
    QCOMPARE(titles.pixelSize(), 15);
    QVERIFY(titles.bold());
    QCOMPARE(w.form->DBGrid1->titleFont(), font);
}

void FormWindowTest::gridHasOneEmptyColumnWhenTheQueryFails() {
    // No database file, so opening the query fails. That must give exactly one message and still
    // leave a complete form.
    MainWindow w(false);
    QCOMPARE(w.failures.messages.size(), std::size_t(1));
    QVERIFY(!w.form->ADOQuery1->active());
    QAbstractItemModel* model = w.form->DBGrid1->view()->model();
    QVERIFY(model);
    // The grid keeps one column with an empty title rather than none, and has no rows.
    QCOMPARE(model->columnCount(), 1);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString());
}

void FormWindowTest::firstFocusIsEdit1() {
    MainWindow w;
    // Until the window is active the application has no focus widget, so the comparison needs this
    // wait.
    QVERIFY(showAndActivate(*w.form));
    QCOMPARE(QApplication::focusWidget(), w.form->Edit1->widget());
}

// The rows describe the ring Edit1, Edit2, Button1, DBGrid1, Button2 and back to Edit1. The grid
// keeps Tab and Shift+Tab for itself, so the ring is entered there but not left by these keys, and
// Button2 is reached backwards from Edit1. Tab together with Ctrl or Alt moves nothing.
void FormWindowTest::focusKeys_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("to");
    const int none = Qt::NoModifier;
    QTest::newRow("Tab Edit1") << "Edit1" << int(Qt::Key_Tab) << none << "Edit2";
    QTest::newRow("Tab Edit2") << "Edit2" << int(Qt::Key_Tab) << none << "Button1";
    QTest::newRow("Tab Button1") << "Button1" << int(Qt::Key_Tab) << none << "DBGrid1";
    QTest::newRow("Tab stays in the grid") << "DBGrid1" << int(Qt::Key_Tab) << none << "DBGrid1";
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still set; a
    // plain Key_Tab with Shift would not be what a keyboard sends.
    QTest::newRow("Shift+Tab stays in the grid")
        << "DBGrid1" << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "DBGrid1";
    QTest::newRow("Tab Button2 wraps") << "Button2" << int(Qt::Key_Tab) << none << "Edit1";
    QTest::newRow("Shift+Tab Edit1 wraps")
        << "Edit1" << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "Button2";
    QTest::newRow("Shift+Tab Button2")
        << "Button2" << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "DBGrid1";
    QTest::newRow("Shift+Tab Edit2")
        << "Edit2" << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "Edit1";
    QTest::newRow("Ctrl+Tab Edit1")
        << "Edit1" << int(Qt::Key_Tab) << int(Qt::ControlModifier) << "Edit1";
    QTest::newRow("Alt+Tab Edit1")
        << "Edit1" << int(Qt::Key_Tab) << int(Qt::AltModifier) << "Edit1";
    QTest::newRow("Ctrl+Tab Button1")
        << "Button1" << int(Qt::Key_Tab) << int(Qt::ControlModifier) << "Button1";
    // On a button, Right and Down act like Tab, and Left and Up like Shift+Tab, along the same
    // ring. An edit box keeps the arrow keys, as the last two rows show.
    QTest::newRow("Right Button1") << "Button1" << int(Qt::Key_Right) << none << "DBGrid1";
    QTest::newRow("Down Button1") << "Button1" << int(Qt::Key_Down) << none << "DBGrid1";
    QTest::newRow("Left Button1") << "Button1" << int(Qt::Key_Left) << none << "Edit2";
    QTest::newRow("Up Button1") << "Button1" << int(Qt::Key_Up) << none << "Edit2";
    QTest::newRow("Right Button2 wraps") << "Button2" << int(Qt::Key_Right) << none << "Edit1";
    QTest::newRow("Left Button2") << "Button2" << int(Qt::Key_Left) << none << "DBGrid1";
    QTest::newRow("Right stays in Edit1") << "Edit1" << int(Qt::Key_Right) << none << "Edit1";
    QTest::newRow("Down stays in Edit2") << "Edit2" << int(Qt::Key_Down) << none << "Edit2";
}

void FormWindowTest::focusKeys() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, to);
    MainWindow w;
    QVERIFY(showAndActivate(*w.form));
    QWidget* start = childNamed(*w.form, qPrintable(from));
    start->setFocus(Qt::OtherFocusReason);
    // Makes sure that the control really took the focus. Otherwise a row that expects the focus to
    // stay could pass or fail for the wrong reason.
    QCOMPARE(QApplication::focusWidget(), start);
    // The key goes to the widget that has the focus, as it would from a keyboard. The enum values
    // travel through the table as int and are turned back here.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QApplication::focusWidget()->objectName(), to);
}

void FormWindowTest::pressKeys_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("button1Clicks");
    QTest::addColumn<int>("button2Clicks");
    QTest::newRow("Enter on Button1") << "Button1" << int(Qt::Key_Enter) << 1 << 0;
    QTest::newRow("Return on Button1") << "Button1" << int(Qt::Key_Return) << 1 << 0;
    QTest::newRow("Space on Button1") << "Button1" << int(Qt::Key_Space) << 1 << 0;
    QTest::newRow("Space on Button2") << "Button2" << int(Qt::Key_Space) << 0 << 1;
    QTest::newRow("Escape on Button1") << "Button1" << int(Qt::Key_Escape) << 0 << 0;
    // Return in an edit box must not press a button: the form has no default button, and Escape in
    // the next row finds no cancel button either.
    QTest::newRow("Return in Edit1") << "Edit1" << int(Qt::Key_Return) << 0 << 0;
    QTest::newRow("Escape in Edit2") << "Edit2" << int(Qt::Key_Escape) << 0 << 0;
    QTest::newRow("Return in the grid") << "DBGrid1" << int(Qt::Key_Return) << 0 << 0;
}

void FormWindowTest::pressKeys() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, button1Clicks);
    QFETCH(int, button2Clicks);
    MainWindow w;
    // Both buttons are counted in each row, so a key that presses the wrong button, or presses one
    // twice, is noticed as well.
    int clicks1 = 0;
    int clicks2 = 0;
    TComponent* sender1 = nullptr;
    w.form->Button1->setOnClick([&](TComponent* sender) {
        ++clicks1;
        sender1 = sender;
    });
    w.form->Button2->setOnClick([&](TComponent*) { ++clicks2; });
    QVERIFY(showAndActivate(*w.form));
    childNamed(*w.form, qPrintable(focus))->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(clicks1, button1Clicks);
    QCOMPARE(clicks2, button2Clicks);
    // The sender is still null when no click was expected, so it is compared only after a click.
    if (clicks1)
        QCOMPARE(sender1, static_cast<TComponent*>(w.form->Button1));
}

void FormWindowTest::scrollBars_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::newRow("roomy") << QSize(700, 500) << false << false;
    // The controls reach to 48 + 409 = 457 and 248 + 25 = 273, so this is the smallest client that
    // needs no bars. The figures assume a text height of 13; at another height the controls'
    // extent changes.
    QTest::newRow("exactly the controls") << QSize(457, 273) << false << false;
    // The other dimension is generous here and in the next row. The bar that appears takes room
    // from the viewport, and with a height of exactly 273 the horizontal bar would bring the
    // vertical one along.
    QTest::newRow("one pixel narrower") << QSize(456, 400) << true << false;
    QTest::newRow("one pixel lower") << QSize(600, 272) << false << true;
    QTest::newRow("small") << QSize(300, 200) << true << true;
}

void FormWindowTest::scrollBars() {
    QFETCH(QSize, client);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    MainWindow w;
    QVERIFY(showAndActivate(*w.form));
    QScrollArea* area = w.form->scrollArea();
    // resize() sets the size without the frame, so the scroll area, which fills the window, should
    // get exactly this size.
    w.form->window()->resize(client);
    // The window system may apply the new size later, so the test waits for it before the bars are
    // settled and checked.
    QTRY_COMPARE(area->size(), client);
    settleScrollBars();
    QCOMPARE(area->horizontalScrollBar()->isVisible(), horizontal);
    QCOMPARE(area->verticalScrollBar()->isVisible(), vertical);
    // Resizing never moves or stretches a control.
    QCOMPARE(childNamed(*w.form, "DBGrid1")->geometry(),
             scaled(QRect(48, 120, 409, 120), w.form->measuredTextHeight()));
}

void FormWindowTest::controlsStayPutWhenScrolled() {
    MainWindow w;
    QVERIFY(showAndActivate(*w.form));
    QScrollArea* area = w.form->scrollArea();
    // Smaller than the controls' extent in both directions, so there is something to scroll each
    // way.
    w.form->window()->resize(200, 150);
    QTRY_COMPARE(area->size(), QSize(200, 150));
    settleScrollBars();
    QVERIFY(area->horizontalScrollBar()->isVisible());
    // Taken after the resize and before the scrolling, so that a difference later can come only
    // from the scrolling.
    QRect before = childNamed(*w.form, "Button2")->geometry();
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    // The client area moves under the viewport; the controls keep their place on it.
    QCOMPARE(childNamed(*w.form, "Button2")->geometry(), before);
    // Scrolling to the end shifts the client area left and up by the bars' values, which is why
    // both coordinates are negative.
    QCOMPARE(w.form->clientArea()->pos(), QPoint(-area->horizontalScrollBar()->maximum(),
                                                 -area->verticalScrollBar()->maximum()));
    // With a maximum of 0 nothing would have moved, and the two checks above would have passed
    // without proving anything.
    QVERIFY(area->horizontalScrollBar()->maximum() > 0);
}

// An empty labelledBy means that the control must have no label relation at all. The edit boxes
// have no caption, so the name expected for each is the caption of its label.
void FormWindowTest::accessibility_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QString>("labelledBy");
    QTest::newRow("Label1") << "Label1" << int(QAccessible::StaticText) << "ab"
                            << "";
    QTest::newRow("Label2") << "Label2" << int(QAccessible::StaticText) << "cf"
                            << "";
    QTest::newRow("Edit1") << "Edit1" << int(QAccessible::EditableText) << "ab"
                           << "Label1";
    QTest::newRow("Edit2") << "Edit2" << int(QAccessible::EditableText) << "cf"
                           << "Label2";
    QTest::newRow("Button1") << "Button1" << int(QAccessible::Button) << "update"
                             << "";
    QTest::newRow("Button2") << "Button2" << int(QAccessible::Button) << "insert"
                             << "";
    // Named by the table it shows, in whatever code page the program runs.
    QTest::newRow("DBGrid1") << "DBGrid1" << int(QAccessible::Table) << "資料表1"
                             << "";
}

namespace {
// Searches the tree depth first from `from`. The target is compared before the depth is checked,
// so it is found down to nine levels below the start, while deeper branches are given up and the
// recursion stays bounded.
bool reachable(QAccessibleInterface* from, QAccessibleInterface* target, int depth = 0) {
    if (from == target)
        return true;
    if (depth > 8)
        return false;
    // child() may return null for a child that has no interface; such a child is skipped and the
    // search goes on with the next one.
    for (int i = 0; i < from->childCount(); ++i)
        if (QAccessibleInterface* child = from->child(i);
            child && reachable(child, target, depth + 1))
            return true;
    return false;
}
}  // namespace

void FormWindowTest::accessibility() {
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, accessibleName);
    QFETCH(QString, labelledBy);
    MainWindow w;
    QVERIFY(showAndActivate(*w.form));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(w.form->window());
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Form1"));
    // Qt keeps one interface for each object and hands out the same pointer again, which is what
    // lets reachable() and the relation checks compare pointers.
    QAccessibleInterface* control =
        QAccessible::queryAccessibleInterface(childNamed(*w.form, qPrintable(name)));
    QVERIFY(control);
    QCOMPARE(int(control->role()), role);
    QCOMPARE(control->text(QAccessible::Name), accessibleName);
    // A control can have the right role and name and still be lost to a screen reader that walks
    // down from the window, so the path is checked too.
    QVERIFY(reachable(window, control));
    // The label and its box know each other, both ways, and no other label claims the box.
    const auto labels = control->relations(QAccessible::Label);
    if (labelledBy.isEmpty()) {
        QVERIFY(labels.isEmpty());
    } else {
        QAccessibleInterface* label =
            QAccessible::queryAccessibleInterface(childNamed(*w.form, qPrintable(labelledBy)));
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first, label);
        // The same link seen from the label's side: exactly one object is labelled by it, and that
        // is this box.
        const auto labelled = label->relations(QAccessible::Labelled);
        QCOMPARE(labelled.size(), 1);
        QCOMPARE(labelled.first().first, control);
    }
    // The box starts empty, so its value is exactly what is typed here.
    if (control->role() == QAccessible::EditableText) {
        // What the user typed is what a screen reader reads back.
        QTest::keyClicks(childNamed(*w.form, qPrintable(name)), QStringLiteral("xy"));
        QCOMPARE(control->text(QAccessible::Value), QStringLiteral("xy"));
    }
    if (control->role() == QAccessible::Button) {
        // A button must also offer the press action, so that assistive technology can press it
        // without a mouse or keyboard.
        QVERIFY(control->actionInterface());
        QVERIFY(control->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
    }
}

void FormWindowTest::destroyingTheWindowUnlinksTheGrid() {
    // The data source goes before the grid; the grid must not reach it afterwards.
    auto w = std::make_unique<MainWindow>();
    // The form owns the grid; this pointer is good only until the reset at the end.
    TDBGrid* grid = w->form->DBGrid1;
    // Destroying the component must clear both pointers to it, the form's own field and the grid's
    // link, as the next two checks ask.
    w->form->destroyComponent(w->form->DataSource1);
    QCOMPARE(w->form->DataSource1, nullptr);
    QCOMPARE(grid->dataSource(), nullptr);
    // The grid falls back to the one column it also has when the query cannot be opened, rather
    // than keeping the columns of the lost source.
    QCOMPARE(grid->view()->model()->columnCount(), 1);
    // Destroyed here rather than at the end of the scope, to make the rest of the teardown, with
    // the data source already gone, a visible step of the test.
    w.reset();
}

// One QApplication is made here and shared by all the tests, so a change to application-wide state
// would outlast the MainWindow of the test that made it.
QTEST_MAIN(FormWindowTest)
#include "tst_form_window.moc"
