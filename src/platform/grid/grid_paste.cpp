// Ctrl+V: tab-separated text from the clipboard (a spreadsheet's, or the grid's own copy),
// placed from the current cell rightwards. A row of cells goes into the current record as typing
// would: the record is in edit (or insert) and is stored when it is left. Every value goes
// through its field's own text rule, and the whole row is checked before any of it is assigned:
// a refusal leaves the record as it was and names the pasted row and the column.
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>

#include "cell_editing.h"
#include "dataset_model.h"
#include "dbgrid.h"
#include "grid_speech.h"
#include "grid_view.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/field_display.h"
#include "platform/forms/qt_text.h"
#include "platform/system/cell_table_text.h"
#include "platform/system/exception.h"

namespace tf {
namespace {

[[noreturn]] void refusePaste(std::size_t row, const TField& field, const std::string& why) {
    throw EDatabaseError("Pasted row " + std::to_string(row) + ", column " + field.displayName() +
                         ": " + why);
}

}  // namespace

// The fields the cells of a pasted row go into, from the current column on in screen order.
// A column the grid cannot edit, or a row wider than the columns left, refuses the paste.
std::vector<TField*> TDBGrid::pasteTargets(std::size_t cells) {
    TDataSet* ds = dataSet();
    std::vector<TField*> targets;
    const int first = currentPosition();
    const int columns = model_->columnCount();
    if (static_cast<int>(cells) > columns - first) {
        throw EDatabaseError("The pasted rows have " + std::to_string(cells) +
                             " cells; from column " + currentField()->displayName() +
                             " on the grid has " + std::to_string(columns - first));
    }
    for (std::size_t i = 0; i < cells; ++i) {
        const auto column = static_cast<std::size_t>(columnAt(first + static_cast<int>(i)));
        TField& field = ds->field(column);
        if (field.readOnly())
            throw EDatabaseError("Field '" + field.displayName() + "' cannot be modified");
        if (!editableInCell(field))
            throw EDatabaseError("Field '" + field.displayName() +
                                 "' cannot be edited in the grid");
        targets.push_back(&field);
    }
    return targets;
}

void TDBGrid::paste() {
    TDataSet* ds = dataSet();
    const auto rows = cell_table::parseTabSeparated(ansiText(QApplication::clipboard()->text()));
    if (!ds || rows.empty() || ds->fieldCount() == 0)
        return;
    if (!(options_ & dgEditing) || !ds->canModify()) {
        dataSource()->edit();  // says why the table cannot be changed
        return;
    }
    if (rows.size() > 1) {
        throw EDatabaseError("Only one row can be pasted at a time; the clipboard holds " +
                             std::to_string(rows.size()));
    }
    const cell_table::Row& cells = rows.front();
    const std::vector<TField*> targets = pasteTargets(cells.size());
    // The text typed into the editor reaches its field first, as before any other change.
    editing_.handle(CellEditing::Event::Write);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        try {
            (void)targets[i]->textValue(cells[i]);
        } catch (const Exception& refused) {
            refusePaste(1, *targets[i], refused.message());
        }
    }
    dataSource()->edit();
    for (std::size_t i = 0; i < cells.size(); ++i)
        targets[i]->setText(cells[i]);
    setNote(pastedWords(1));
}

}  // namespace tf
