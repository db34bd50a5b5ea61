// Ctrl+V: tab-separated text from the clipboard (a spreadsheet's, or the grid's own copy),
// placed from the current cell rightwards. A row of cells goes into the current record as typing
// would: the record is in edit (or insert) and is stored when it is left. Every value goes
// through its field's own text rule, and the whole row is checked before any of it is assigned:
// a refusal leaves the record as it was and names the pasted row and the column.
#include <algorithm>
#include <memory>
#include <optional>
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
#include "platform/forms/progress_box.h"
#include "platform/forms/qt_text.h"
#include "platform/system/cell_table_text.h"
#include "platform/system/exception.h"
#include "platform/system/one_operation.h"

namespace tf {
namespace {

// A pasted value its field refused; it already names the row and the column.
class ERefusedCell : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

[[noreturn]] void refusePaste(std::size_t row, const TField& field, const std::string& why) {
    throw ERefusedCell("Pasted row " + std::to_string(row) + ", column " + field.displayName() +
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
    refuseReentry("The grid's paste");
    TDataSet* ds = dataSet();
    const auto rows = cell_table::parseTabSeparated(ansiText(QApplication::clipboard()->text()));
    if (!ds || rows.empty() || ds->fieldCount() == 0)
        return;
    if (!(options_ & dgEditing)) {
        changeRefused(std::nullopt);  // as typing is refused
        return;
    }
    if (!ds->canModify()) {
        dataSource()->edit();  // says why the table cannot be changed
        return;
    }
    if (rows.size() == 1)
        pasteIntoRecord(rows.front());
    else
        pasteRows(rows);
}

void TDBGrid::pasteIntoRecord(const cell_table::Row& cells) {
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

// Several rows are one store. Where the new record stands that nothing has modified yet
// (Insert, or Down past the last row), they become new records there; otherwise they go into
// the records from the current one down, and those past the last record are added after it.
// Each row's values are converted as it is sent: a refused one stops the store, and the
// transaction leaves nothing of the paste behind.
void TDBGrid::pasteRows(const std::vector<cell_table::Row>& rows) {
    TDataSet* ds = dataSet();
    // The text typed into the editor reaches its field first, as before any other change.
    editing_.handle(CellEditing::Event::Write);
    const TDataSet::Placing placing =
        untouchedNewRecord() ? TDataSet::Placing::Insert : TDataSet::Placing::Overwrite;
    // What the current record holds unstored is stored first, as leaving it would, and fails
    // as that store, not as a pasted row.
    if (placing == TDataSet::Placing::Overwrite && ds->modified())
        ds->post();
    std::size_t widest = 0;
    for (const cell_table::Row& row : rows)
        widest = std::max(widest, row.size());
    const std::vector<TField*> targets = pasteTargets(widest);
    const auto at = static_cast<std::size_t>(ds->recNo());
    // A paste stopped (Cancel, a close, the program's end) stores nothing: the transaction is
    // undone.
    ProgressSteps progress(QStringLiteral("Pasting %1 rows").arg(countText(rows.size())),
                           rows.size(), pasteProgressDelay_);
    std::size_t sending = 0;
    const auto fill = [&](std::size_t r, std::vector<std::optional<Variant>>& values) {
        sending = r;
        progress.at(r);
        for (std::size_t i = 0; i < rows[r].size(); ++i) {
            TField& field = *targets[i];
            try {
                values[field.fieldNo()] = field.textValue(rows[r][i]);
            } catch (const Exception& refused) {
                refusePaste(r + 1, field, refused.message());
            }
        }
    };
    try {
        ds->storeRecords(at, placing, rows.size(), fill);
    } catch (const EAbort&) {
        throw;
    } catch (const ERefusedCell&) {
        throw;
    } catch (const Exception& refused) {
        throw EDatabaseError("Pasted row " + std::to_string(sending + 1) + ": " +
                             refused.message());
    }
    setNote(pastedWords(rows.size()));
}

}  // namespace tf
