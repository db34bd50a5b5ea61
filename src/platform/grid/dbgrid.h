#pragma once
// TDBGrid: shows the records of a data source's dataset, one column per field, and lets the
// user browse and edit them by keyboard and mouse, calling the dataset's operations. Its title
// font is the window's font. Its Qt parts (view, model, delegate, cell editor) call into it
// through GridControl only.
//
// The implementation is split by job: dbgrid.cpp (the component, its columns and how it
// follows the dataset, the one way the current cell moves), grid_keys.cpp (the keys),
// grid_editing.cpp (what the cell editor asks, clicks, leaving the grid, the delete
// confirmation), grid_selection.cpp (the selected cells and copying them); the cell editor's
// life is cell_editing.h.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QMetaObject>
#include <QPointer>
#include <QString>

#include "cell_editing.h"
#include "grid_control.h"
#include "grid_options.h"
#include "platform/forms/control.h"
#include "platform/forms/font.h"
#include "record_news.h"

class QKeyEvent;
class QModelIndex;

namespace tf {

class TDataSet;
class TDataSource;
class TField;
class CellDelegate;
class CellEditor;
class DataSetModel;
class GridView;
class IndicatorHeader;
class SpokenNotice;

class TDBGrid : public TControl, private GridControl, private CellEditing::Host {
public:
    static constexpr const char* kClassName = "TDBGrid";

    explicit TDBGrid(TComponent* owner);
    ~TDBGrid() override;

    TDataSource* dataSource() const;
    void setDataSource(TDataSource* source);
    const TFont& titleFont() const { return titleFont_; }
    void setTitleFont(TFont font);
    TDBGridOptions options() const { return options_; }
    void setOptions(TDBGridOptions options);
    GridView* view() const { return view_; }

    // The asking box before a delete; true for "OK". Tests may answer it instead.
    using DeleteQuestion = std::function<bool()>;
    void setDeleteQuestion(DeleteQuestion question) { askDelete_ = std::move(question); }

    // How long a paste of several rows runs before it shows its progress, with a Cancel button.
    // Tests shorten it.
    void setPasteProgressDelay(std::chrono::milliseconds delay) { pasteProgressDelay_ = delay; }
    // The memory a copy may take, in bytes; 0 (the default): what the machine or the process's
    // memory limit allows (memory_limit.h).
    void setCopyBudget(std::size_t bytes) { copyBudget_ = bytes; }

    bool isFocusable() const override { return true; }
    void parentFontChanged() override;
    bool setReference(std::string_view name, TComponent* target) override;
    void loaded() override;

protected:
    const ComponentProperties& storedProperties() const override;
    void notification(TComponent* removed) override;
    void nameChanged() override;

private:
    // What the view, model, delegate and cell editor ask of the grid (grid_control.h).
    bool keyDown(QKeyEvent* event) override;
    void cellPressed(const QModelIndex& index, bool extend) override;
    void cellDragged(const QModelIndex& index) override;
    void cellChosen(const QModelIndex& index) override;
    QWidget* createCellEditor(QWidget* parent, const QModelIndex& index) override;
    bool editorKey(QKeyEvent* event) override;
    bool isHighlighted(const QModelIndex& index) const override;
    bool isCurrentInSelection(const QModelIndex& index) const override;
    bool mayChangeCell() override;
    bool acceptsChar(char32_t c) const override;
    void changeRefused(std::optional<char32_t> refused) override;
    void cellTextEdited() override;
    void cellEditorClosed() override;
    void columnsChanged() override;
    void currentRecordChanged() override;
    void currentValuesChanged() override;
    void stateChanged() override;
    void rowsLeaving(int first, int last) override;
    void rowsReported(RowsChange change, int first) override;
    void readingChanged() override;
    void writePendingInput() override;
    bool cellTextFromOutside(const QModelIndex& index, const QString& text) override;
    QString cellDescription(const QModelIndex& index) const override;

    // What the cell editor's life asks of the grid (cell_editing.h).
    TField* fieldOf(int column) const override;
    bool alwaysShown() const override;
    void editorLoaded(CellEditor& editor, const TField& field, int row) override;

    // Following the dataset (dbgrid.cpp).
    TDataSet* dataSet() const;
    TField* currentField() const;
    int currentColumn() const;
    // Where columns stand on screen, after the user dragged any of them: the keys walk this
    // order. columnAt gives -1 outside the grid's columns.
    int currentPosition() const;
    int columnAt(int position) const;
    void applyOptions();
    void nameView();
    void layOutColumns();

    // Who moves the current cell, where their rules differ.
    enum class MoveReason {
        Dataset,              // its current record moved, or rows came or went: the view follows
        Key,                  // another column of the current record
        Click,                // a data cell
        AssistiveTechnology,  // a cell chosen through the view, which shows it already
    };
    // The one way the current cell moves: to record `row`, column `column`. The editor's text
    // reaches its field first, the dataset moves (settling the pending record), then the view
    // follows and the editor goes along. A failure leaves the dataset where it was and shows
    // the cell there.
    void moveTo(int row, int column, MoveReason why);
    void goToColumn(int column) {
        moveTo(static_cast<int>(currentRecord()), column, MoveReason::Key);
    }
    std::size_t currentRecord() const;
    // The view and the editor show the dataset's current record, in the current column.
    void showCurrentCell();

    // Keys (grid_keys.cpp). keyDown adds the selection's keys around keyAction, which moves.
    bool keyAction(QKeyEvent* event);
    bool untouchedNewRecord() const;
    bool atEnd() const;
    void up();
    void down();
    void tab(bool forward);
    int nextTabStop(int fromPosition, int step) const;
    bool typedIntoEmptyTable(QKeyEvent* event);

    // Cell editing, clicks, leaving (grid_editing.cpp).
    // The open cell editor, as the view knows it; null while closed.
    CellEditor* editor() const;
    TField* editorField() const;
    void openEditor();
    void nameEditor(CellEditor& open, const TField& field, int row);
    bool hasFocusWithin() const;
    // The current cell's description changed: the open editor's, or the cell's (the table's
    // while there is no record). `again`: readers are told even when it reads as before.
    void describeCurrentCell(bool again = false);
    void setNote(QString note);
    void focusChanged(QWidget* old, QWidget* now);
    void leave(QWidget* now);
    bool confirmDelete();
    // What just happened, told to assistive technology whatever holds the focus (grid_news.cpp).
    void tell(const QString& news);
    QString rowWords(int row) const;

    // The selection (grid_selection.cpp): the cells between an anchor and a far corner, by row
    // and on-screen column position. None while only the current cell is chosen. Moving never
    // depends on it: the current cell moves as without it, and is always one of its corners.
    struct Spot {
        int row = 0;
        int position = 0;
    };
    struct Selection {
        Spot anchor;
        Spot end;
        bool all = false;  // every row, also those still to come, and every column
    };
    struct CellRect {
        int top = 0, bottom = -1, left = 0, right = -1;  // rows and positions, inclusive
        int rows() const { return bottom - top + 1; }
        int columns() const { return right - left + 1; }
    };
    Spot currentSpot() const;
    static bool movesCurrentCell(int key);
    void select(Selection selection);
    void clearSelection();
    // The selected rectangle as the rows stand now; the current cell's alone without one.
    // Empty (no rows) while there is no record.
    CellRect selectedRect() const;
    bool isSelected(const QModelIndex& index) const;
    // The view's selection and what assistive technology hears follow `selection_`.
    void showSelection();
    void copySelection();
    // Pasting (grid_paste.cpp).
    std::vector<TField*> pasteTargets(std::size_t cells);
    void paste();
    void pasteIntoRecord(const std::vector<std::string>& cells);
    void pasteRows(const std::vector<std::vector<std::string>>& rows);

    GridView* view_;
    std::unique_ptr<DataSetModel> model_;
    std::unique_ptr<CellDelegate> delegate_;
    IndicatorHeader* indicator_;
    CellEditing editing_;
    TFont titleFont_;
    TDBGridOptions options_;
    DeleteQuestion askDelete_;
    QString note_;          // why the last change of the current cell was refused
    int column_ = 0;        // the current column; kept while the dataset has no record
    bool focused_ = false;  // the focus was in the grid when last seen
    std::optional<Selection> selection_;
    std::chrono::milliseconds pasteProgressDelay_{1000};
    std::size_t copyBudget_ = 0;
    std::optional<Spot> dragFrom_;  // a press on a data cell, while its button is held
    QMetaObject::Connection focusWatch_;
    RecordNews news_;
    QPointer<SpokenNotice> notice_;
    // The key the editor just opened for is on its way to it.
    bool keyOpensEditor_ = false;
};

}  // namespace tf
