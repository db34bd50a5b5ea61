// What assistive technology reads of the grid's table: every part found by its number, a cell
// scrolled out of view still a shown cell of its row, each cell's headers, and the selection
// counted by its rectangles. (The offscreen platform carries no events: that the view's own
// focus events lead to the current cell is heard on the real bus, in the end-to-end tests.)

#include <limits>

#include <QAbstractTableModel>
#include <QAccessible>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include "platform/grid/grid_accessible.h"
#include "tst_form_support.h"

using namespace tf;
using namespace tf::test;

namespace {

// A table as wide and long as asked, each cell reading "row,column".
class VastModel final : public QAbstractTableModel {
public:
    VastModel(int rows, int columns) : rows_(rows), columns_(columns) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : columns_;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        return QString("%1,%2").arg(index.row()).arg(index.column());
    }

private:
    int rows_;
    int columns_;
};

QAccessibleInterface* tableOf(GridWindow& w) {
    return QAccessible::queryAccessibleInterface(w.grid().view());
}

}  // namespace

class GridAccessibleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QAccessible::setActive(true); }

    // Every part is found again by its number; anything else in the view is none of them.
    void everyPartHasItsNumber() {
        GridWindow w;
        QAccessibleInterface* table = tableOf(w);
        QCOMPARE(table->childCount(), 4 * 5);  // a line of titles, three rows; the indicators
        for (int i = 0; i < table->childCount(); ++i) {
            QAccessibleInterface* part = table->child(i);
            QVERIFY(part);
            QCOMPARE(table->indexOfChild(part), i);
            QCOMPARE(part->parent(), table);
        }
        QCOMPARE(table->child(0)->role(), QAccessible::Pane);
        QCOMPARE(table->child(2)->role(), QAccessible::ColumnHeader);
        QCOMPARE(table->child(5)->role(), QAccessible::RowHeader);
        QCOMPARE(table->child(7)->role(), QAccessible::Cell);
        QCOMPARE(table->child(7)->text(QAccessible::Name), QString("a1"));
        QVERIFY(!table->child(table->childCount()));
        QCOMPARE(
            table->indexOfChild(QAccessible::queryAccessibleInterface(w.grid().view()->viewport())),
            -1);
    }

    // Rows that come or go before a cell move it: it keeps its object, which a reader may hold
    // (the current cell while the rows of a read arrive), under its new number.
    void aCellKeepsItsObjectWhenRowsComeAndGo() {
        GridWindow w;
        QAccessibleInterface* table = tableOf(w);
        QAccessibleTableInterface* cells = table->tableInterface();
        QAccessibleInterface* a2 = cells->cellAt(1, 1);
        const auto told = [&](QAccessibleTableModelChangeEvent::ModelChangeType type) {
            // As Qt hands the view's news on while a reader listens.
            QAccessibleTableModelChangeEvent change(w.grid().view(), type);
            change.setFirstRow(0);
            change.setLastRow(0);
            cells->modelChange(&change);
        };
        w.keys("Ins");  // a new record before the first
        told(QAccessibleTableModelChangeEvent::RowsInserted);
        QCOMPARE(cells->rowCount(), 4);
        QCOMPARE(cells->cellAt(2, 1), a2);
        QCOMPARE(table->indexOfChild(a2), 3 * 5 + 2);
        QCOMPARE(a2->text(QAccessible::Name), QString("a2"));
        QCOMPARE(cells->cellAt(1, 1)->text(QAccessible::Name), QString("a1"));
        w.keys("Esc");  // dropped again
        told(QAccessibleTableModelChangeEvent::RowsRemoved);
        QCOMPARE(cells->rowCount(), 3);
        QCOMPARE(cells->cellAt(1, 1), a2);
        QCOMPARE(a2->text(QAccessible::Name), QString("a2"));
    }

    // More parts than an int counts (40,000 rows of 70,000 columns): those within the count
    // are found, those past it are none, and nothing wraps round to another cell.
    void partsPastWhatAnIntCountsAreNone() {
        VastModel model(40000, 70000);
        QTableView view;
        view.setModel(&model);
        GridAccessible table(&view);
        QCOMPARE(table.childCount(), std::numeric_limits<int>::max());
        QCOMPARE(table.cellAt(0, 0)->text(QAccessible::Name), QString("0,0"));
        QAccessibleInterface* far = table.cellAt(30000, 5);  // number 2,100,100,007
        QVERIFY(far);
        QCOMPARE(far->text(QAccessible::Name), QString("30000,5"));
        QCOMPARE(table.indexOfChild(far), 30001 * 70001 + 6);
        QVERIFY(!table.cellAt(39999, 69999));
        QVERIFY(!table.partAt(39999, -1));
    }

    // A reader speaking a whole row takes the shown cells of it: one scrolled out of view still
    // is one, only with no place on the screen; a hidden column is not.
    void aCellOutOfViewStillBelongsToItsRow() {
        GridWindow w;
        QTableView* view = w.grid().view();
        for (int c = 0; c < view->model()->columnCount(); ++c)
            view->setColumnWidth(c, 400);
        QTest::qWait(0);
        QAccessibleTableInterface* cells = tableOf(w)->tableInterface();
        QAccessibleInterface* inView = cells->cellAt(1, 0);
        QAccessibleInterface* outOfView = cells->cellAt(1, 3);
        QVERIFY(!view->viewport()->rect().intersects(view->visualRect(view->model()->index(1, 3))));
        QVERIFY(!inView->state().invisible);
        QVERIFY(!inView->rect().isEmpty());
        QVERIFY(!outOfView->state().invisible);
        QVERIFY(outOfView->rect().isEmpty());
        QCOMPARE(outOfView->text(QAccessible::Name), QString("2"));
        view->setColumnHidden(3, true);
        QVERIFY(outOfView->state().invisible);
    }

    // The headers of a cell are the table's own parts, titled by the column and the record.
    void aCellsHeadersAreTheTablesParts() {
        GridWindow w;
        QAccessibleInterface* table = tableOf(w);
        QAccessibleTableCellInterface* cell =
            table->tableInterface()->cellAt(1, 2)->tableCellInterface();
        QVERIFY(cell);
        const QList<QAccessibleInterface*> column = cell->columnHeaderCells();
        QCOMPARE(column.size(), 1);
        QCOMPARE(column.front(), table->child(3));
        QCOMPARE(column.front()->text(QAccessible::Name), QString("cf"));
        QCOMPARE(table->tableInterface()->columnDescription(2), QString("cf"));
        const QList<QAccessibleInterface*> row = cell->rowHeaderCells();
        QCOMPARE(row.size(), 1);
        QCOMPARE(row.front(), table->child(2 * 5));
        QCOMPARE(row.front()->role(), QAccessible::RowHeader);
    }

    // The selection is counted by its rectangles: Ctrl+A on many rows lists no more cells
    // than a reader can use, and counts them all.
    void theSelectionIsCountedByItsRectangles_data() {
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("listed");
        QTest::newRow("none: the current cell alone")
            << QString(kThreeRows) << "" << 0 << 0 << 0 << 0;
        QTest::newRow("two cells down")
            << QString(kThreeRows) << "Right S-Down" << 2 << 0 << 0 << 2;
        QTest::newRow("all of three rows") << QString(kThreeRows) << "C-A" << 12 << 3 << 4 << 12;
        QTest::newRow("all of 30,000 rows")
            << QString(
                   "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT(5));"
                   "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c"
                   " WHERE x < 30000) INSERT INTO 資料表1 SELECT x, 'a' FROM c;")
            << "C-A" << 60000 << 30000 << 2 << GridAccessible::kListedSelectedCells;
    }
    void theSelectionIsCountedByItsRectangles() {
        QFETCH(QString, schema);
        QFETCH(QString, keys);
        QFETCH(int, cells);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, listed);
        const QByteArray sql = schema.toUtf8();
        GridWindow w(sql.constData());
        w.keys(keys);
        QAccessibleTableInterface* table = tableOf(w)->tableInterface();
        QCOMPARE(table->selectedCellCount(), cells);
        QCOMPARE(table->selectedRowCount(), rows);
        QCOMPARE(table->selectedColumnCount(), columns);
        QCOMPARE(table->isRowSelected(0), rows > 0);
        QCOMPARE(table->isColumnSelected(1), columns > 0);
        const QList<QAccessibleInterface*> selected = table->selectedCells();
        QCOMPARE(selected.size(), listed);
        for (QAccessibleInterface* cell : selected)
            QVERIFY(cell->state().selected);
    }
};

QTEST_MAIN(GridAccessibleTest)
#include "tst_grid_accessible.moc"
