#pragma once
// What assistive technology reads of the grid's table: its cells, column titles and record
// indicators, numbered as the table view numbers them in its own events (the corner first, then
// row by row, each row led by its header). A cell scrolled out of the viewport is still a shown
// cell of its row, only not on screen (no extents), so that a reader that speaks a whole row
// speaks every cell of it and not only those in view; only a hidden row or column is invisible.
// The selection is counted by its rectangles, never cell by cell.

#include <QAccessibleWidget>
#include <QHash>

#include <utility>
#include <vector>

class QTableView;

namespace tf {

// Makes the grid's table use the interface below; once is enough.
void installGridAccessibility();

class GridAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(QTableView* view);
    ~GridAccessible() override;
    GridAccessible(const GridAccessible&) = delete;
    GridAccessible& operator=(const GridAccessible&) = delete;

    QTableView* view() const;
    // The part at `row`, `column`, -1 standing for the headers' own line and column: a title,
    // an indicator, the corner, or a cell. None past the numbers an int holds.
    QAccessibleInterface* partAt(int row, int column) const;

    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    // The grid chooses its selection by its own keys and clicks.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // Selected cells and rows listed one by one, at most this many (a whole table of a million
    // rows would otherwise be a million objects made at once); the counts are always whole.
    static constexpr int kListedSelectedCells = 10000;

private:
    // Where row `row`, column `column` of the numbering stands: -1 for the headers' own line
    // and column.
    int indexOf(int row, int column) const;
    // The rows selected whole, as spans from first to last.
    std::vector<std::pair<int, int>> wholeRows() const;
    void forgetChildren() const;

    mutable QHash<int, QAccessible::Id> children_;
};

}  // namespace tf
