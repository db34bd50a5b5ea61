// What a screen reader is told of what just happened to the records: the pieces of one
// operation put together (stored, added, dropped, deleted, the end of a read), and the grid
// telling it as a notification whatever holds the focus; an empty cell read as "blank".

#include <QAccessible>
#include <QElapsedTimer>
#include <QLocale>
#include <QScopeGuard>
#include <QTest>

#include "platform/forms/edit.h"
#include "platform/forms/event_loop_poster.h"
#include "platform/grid/record_news.h"
#include "platform/grid/spoken_notice.h"
#include "platform/system/ui_thread.h"
#include "tst_form_support.h"

using namespace tf;
using namespace tf::test;

namespace {

// The last news the grid told a reader; empty while it has told none. (Only a platform with a
// reader attached carries the notification itself: the end-to-end tests hear it there.)
QString lastTold(GridWindow& w) {
    for (const QWidget* child : w.form->window()->findChildren<QWidget*>()) {
        if (dynamic_cast<const SpokenNotice*>(child))
            return child->accessibleName();
    }
    return {};
}

TDataSetState stateNamed(const QString& name) {
    if (name == "edit")
        return TDataSetState::dsEdit;
    if (name == "insert")
        return TDataSetState::dsInsert;
    return TDataSetState::dsBrowse;
}

}  // namespace

class GridNewsTest : public QObject {
    Q_OBJECT

private slots:
    void piecesOfOneOperation_data();
    void piecesOfOneOperation();
    void endOfALongReadIsToldOnce();
    void loadingWordsUseTheLocalesDigits();
    void theGridTellsWhatHappened_data();
    void theGridTellsWhatHappened();
    void theUpdateButtonsStoreCarriesTheRow();
    void aFailedStoreThenEscIsADrop();
    void anEmptyCellIsReadAsBlank();
    void aLongReadSaysSoUntilItsEndIsTold();
    void aLongReadJoinsTheGridAFewTimesASecond();
};

// Steps, separated by ';': "written" (the controls' input went in with changes pending),
// "written unchanged", "changed N", "inserted N", "removed N" (rows told), "key" (a person's
// next action, the record unchanged) or "key modified" (with changes pending). Row words are
// "values of row N".
void GridNewsTest::piecesOfOneOperation_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("focusInGrid");
    QTest::addColumn<QString>("told");
    QTest::newRow("edit stored in place") << "edit"
                                          << "written; changed 2"
                                          << "browse" << true << "row 3 stored";
    QTest::newRow("edit stored from a button")
        << "edit"
        << "written; changed 2"
        << "browse" << false << "row 3 stored: values of row 2";
    QTest::newRow("edit stored, moved by its key") << "edit"
                                                   << "written; removed 2; inserted 5"
                                                   << "browse" << true << "row 6 stored";
    QTest::newRow("edit settled unchanged") << "edit"
                                            << "written unchanged; changed 2"
                                            << "browse" << true << "";
    QTest::newRow("edit dropped") << "edit"
                                  << "key modified; changed 2"
                                  << "browse" << true << "changes dropped, row 3: values of row 2";
    // A refused key begins an edit that changes nothing; Esc ends it without news.
    QTest::newRow("unchanged edit ended") << "edit"
                                          << "key; changed 2"
                                          << "browse" << true << "";
    QTest::newRow("a failed store, then Esc")
        << "edit"
        << "written; key modified; changed 2"
        << "browse" << true << "changes dropped, row 3: values of row 2";
    QTest::newRow("edit stored, the database removed it")
        << "edit"
        << "written; removed 2"
        << "browse" << true << "stored; the database removed the row";
    QTest::newRow("edit deleted") << "edit"
                                  << "removed 2"
                                  << "browse" << true << "row 3 deleted";
    QTest::newRow("new record added") << "insert"
                                      << "written; changed 3"
                                      << "browse" << true << "row 4 added";
    QTest::newRow("new record stored unchanged") << "insert"
                                                 << "written unchanged; changed 3"
                                                 << "browse" << true << "row 4 added";
    QTest::newRow("new record dropped by Esc") << "insert"
                                               << "removed 3"
                                               << "browse" << true << "new record dropped";
    QTest::newRow("untouched new record left") << "insert"
                                               << "written unchanged; removed 3"
                                               << "browse" << true << "new record dropped";
    QTest::newRow("deleted while browsing") << "browse"
                                            << "removed 1"
                                            << "browse" << true << "row 2 deleted";
    QTest::newRow("an edit begins") << "browse"
                                    << "written unchanged"
                                    << "edit" << true << "";
    QTest::newRow("a new record begins after a store") << "browse"
                                                       << "inserted 4"
                                                       << "insert" << true << "";
    QTest::newRow("rows stored as one while browsing") << "browse"
                                                       << "changed 1; inserted 3"
                                                       << "browse" << true << "";
}

void GridNewsTest::piecesOfOneOperation() {
    QFETCH(QString, from);
    QFETCH(QString, steps);
    QFETCH(QString, to);
    QFETCH(bool, focusInGrid);
    QFETCH(QString, told);
    RecordNews news([](int row) { return QString("values of row %1").arg(row); });
    news.reset(stateNamed(from), false, 10);
    for (const QString& step : steps.split(';', Qt::SkipEmptyParts)) {
        const QStringList words = step.split(' ', Qt::SkipEmptyParts);
        if (words.at(0) == "written") {
            news.inputWritten(stateNamed(from), words.size() == 1);
        } else if (words.at(0) == "key") {
            news.actionStarted(words.size() == 2);
        } else {
            const RowsChange change = words.at(0) == "changed"    ? RowsChange::Changed
                                      : words.at(0) == "inserted" ? RowsChange::Inserted
                                                                  : RowsChange::Removed;
            news.rowsChanged(change, words.at(1).toInt());
        }
    }
    QCOMPARE(news.stateChanged(stateNamed(to), focusInGrid), told);
    // The operation is over: the next state told alone says nothing.
    QCOMPARE(news.stateChanged(stateNamed(to), focusInGrid), QString());
}

void GridNewsTest::endOfALongReadIsToldOnce() {
    RecordNews news(nullptr);
    news.reset(TDataSetState::dsBrowse, true, 100);
    QCOMPARE(news.readingChanged(true, 5000), QString());
    QCOMPARE(news.readingChanged(false, 2000000),
             QLocale().toString(2000000).prepend("all ") + " rows read");
    QCOMPARE(news.readingChanged(false, 2000000), QString());
    // A read that brought nothing after the dataset opened was no wait worth telling.
    news.reset(TDataSetState::dsBrowse, true, 3);
    QCOMPARE(news.readingChanged(false, 3), QString());
    // Nor is a close in the middle of a read its end.
    news.reset(TDataSetState::dsBrowse, true, 3);
    QCOMPARE(news.readingChanged(true, 50), QString());
    news.reset(TDataSetState::dsInactive, false, 0);
    QCOMPARE(news.readingChanged(false, 0), QString());
}

void GridNewsTest::loadingWordsUseTheLocalesDigits() {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString many = loadingWords(1922048);
    const QString one = loadingWords(1);
    QLocale::setDefault(before);
    QCOMPARE(many, QString("loading, 1,922,048 rows so far"));
    QCOMPARE(one, QString("loading, 1 row so far"));
}

// The real grid on three rows of four columns (id, ab, cf, n), the focus in it.
void GridNewsTest::theGridTellsWhatHappened_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("told");
    QTest::newRow("a move says nothing") << "Down Down Up Right"
                                         << "";
    QTest::newRow("stored by Down") << "Right x Down"
                                    << "row 1 stored";
    QTest::newRow("stored, then a move") << "Right x Down Down"
                                         << "row 1 stored";
    QTest::newRow("written by Enter, then Esc")
        << "Right x Enter Esc"
        << "changes dropped, row 1: id 1, ab a1, cf c1, n 1";
    // The first Esc drops the typed text, which never reached the record: the second only ends
    // the edit.
    QTest::newRow("typed text dropped with two Esc") << "Right x Esc Esc"
                                                     << "";
    QTest::newRow("a refused key, then Esc") << "End q Esc"
                                             << "";
    QTest::newRow("a new record added by Down on the last row, then left")
        << "C-End Down Right x Up"
        << "row 4 added";
    QTest::newRow("a new record dropped") << "C-End Down Right x Esc Esc"
                                          << "new record dropped";
    QTest::newRow("a record deleted") << "Down C-Del"
                                      << "row 2 deleted";
    // A reader passes over the editor's changed description; the one that opens for the key
    // is announced with it.
    QTest::newRow("a key refused in the open editor") << "End F2 q"
                                                      << "\"q\" is not allowed in n";
    QTest::newRow("a key refused as the editor opens for it") << "End q"
                                                              << "";
}

void GridNewsTest::theGridTellsWhatHappened() {
    QFETCH(QString, keys);
    QFETCH(QString, told);
    GridWindow w;
    w.grid().setDeleteQuestion([] { return true; });
    w.keys(keys);
    QVERIFY(w.failures.messages.empty());
    QCOMPARE(lastTold(w), told);
}

// The focus is on the button, away from the row: the news carries the row's values, each with
// its column's title.
void GridNewsTest::theUpdateButtonsStoreCarriesTheRow() {
    GridWindow w;
    w.keys("Down");
    w.form->Edit1->setText("hi");
    QTest::mouseClick(w.button("Button1"), Qt::LeftButton);
    QVERIFY(w.failures.messages.empty());
    QCOMPARE(w.file("ab"), QString("a1,hi,a3"));
    QCOMPARE(lastTold(w), QString("row 2 stored: id 2, ab hi, cf blank, n 2"));
}

// A store the database refuses tells nothing; the Esc after it drops the changes, though the
// store had written the input before it failed.
void GridNewsTest::aFailedStoreThenEscIsADrop() {
    GridWindow w(
        "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(5) CHECK (ab <> 'x'));"
        "INSERT INTO 資料表1 (ab) VALUES ('a1'), ('a2');");
    w.keys("Right x Down");
    QCOMPARE(w.failures.messages.size(), std::size_t(1));
    QCOMPARE(lastTold(w), QString());
    w.keys("Esc Esc");
    QCOMPARE(lastTold(w), QString("changes dropped, row 1: id 1, ab a1"));
}

void GridNewsTest::anEmptyCellIsReadAsBlank() {
    QAccessible::setActive(true);
    GridWindow w(
        "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(5), cf TEXT(5));"
        "INSERT INTO 資料表1 (ab, cf) VALUES (NULL, ''), ('a2', 'c2');");
    QAccessibleTableInterface* cells =
        QAccessible::queryAccessibleInterface(w.grid().view())->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->cellAt(0, 1)->text(QAccessible::Name), QString("blank"));
    QCOMPARE(cells->cellAt(0, 2)->text(QAccessible::Name), QString("blank"));
    QCOMPARE(cells->cellAt(1, 1)->text(QAccessible::Name), QString("a2"));
    // What the cell shows is not the word.
    QCOMPARE(w.grid().view()->model()->index(0, 1).data().toString(), QString());
}

// Two million rows: the first come as the table opens, the rest are read meanwhile.
void GridNewsTest::aLongReadSaysSoUntilItsEndIsTold() {
    // The rows read meanwhile reach the window through its event loop, as in the program.
    setUiPoster(postToEventLoop);
    const auto unset = qScopeGuard([] { setUiPoster(nullptr); });
    GridWindow w(
        "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(9));"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000)"
        " INSERT INTO 資料表1 SELECT x, 'a' || x FROM c;");
    QVERIFY(w.query().reading());
    QVERIFY2(w.grid().view()->accessibleDescription().startsWith("loading, "),
             qPrintable(w.grid().view()->accessibleDescription()));
    QCOMPARE(lastTold(w), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!w.query().reading(), 120000);
    QCOMPARE(lastTold(w), "all " + QLocale().toString(2000000) + " rows read");
    QCOMPARE(w.grid().view()->accessibleDescription(), QString());
}

// While a large table loads, its rows join the grid at most four times a second, however often
// the reader hands them over: each joining is news for a screen reader, which more of it a second
// would flood. The last ones join all the same.
void GridNewsTest::aLongReadJoinsTheGridAFewTimesASecond() {
    // The rows read meanwhile reach the window through its event loop, as in the program.
    setUiPoster(postToEventLoop);
    setUiTimer(postToEventLoopAfter);
    const auto unset = qScopeGuard([] {
        setUiPoster(nullptr);
        setUiTimer(nullptr);
    });
    GridWindow w(
        "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(9));"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000)"
        " INSERT INTO 資料表1 SELECT x, 'a' || x FROM c;");
    QVERIFY(w.query().reading());
    int joinings = 0;
    connect(w.grid().view()->model(), &QAbstractItemModel::rowsInserted, [&] { ++joinings; });
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(!w.query().reading(), 120000);
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    QVERIFY2(joinings <= static_cast<int>(seconds * 4) + 2,
             qPrintable(QString("%1 joinings in %2 s").arg(joinings).arg(seconds)));
    QCOMPARE(w.grid().view()->model()->rowCount(), 2000000);
}

QTEST_MAIN(GridNewsTest)
#include "tst_grid_news.moc"
