/*
 * Collects the pieces of one operation on the records and turns them into a sentence when the
 * dataset reports its state. Written input and row changes only set flags and row numbers;
 * stateChanged weighs them against the state before, then clears them for the next operation. The
 * pieces must therefore arrive before the state does. The progress of a long read is followed
 * apart from this, by readingChanged and loadingDue.
 */
#include "record_news.h"

#include "platform/forms/qt_text.h"

namespace tf {
namespace {

QString rowNumber(int row) {
    return QStringLiteral("row %1").arg(row + 1);
}

}  // namespace

QString loadingWords(std::size_t rows) {
    return QStringLiteral("loading, %1 %2 so far")
        .arg(countText(rows), rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
}

void RecordNews::reset(TDataSetState state, bool reading, std::size_t rows) {
    state_ = state;
    written_ = storing_ = modified_ = false;
    forgetRows();
    reading_ = reading;
    rowsAtOpen_ = rows;
}

// A failed store leaves its flags and rows behind. Uncleared, they would make a drop that follows
// read as "stored".
void RecordNews::actionStarted(bool modified) {
    written_ = storing_ = false;
    modified_ = modified;
    forgetRows();
}

void RecordNews::forgetRows() {
    removed_.reset();
    inserted_.reset();
    changed_.reset();
}

void RecordNews::inputWritten(TDataSetState state, bool modified) {
    written_ = true;
    // Settling drops a record that nothing changed, without a word.
    storing_ = (state == TDataSetState::dsInsert || state == TDataSetState::dsEdit) && modified;
}

// Only the latest row of each kind is kept. Arrived rows belong to a read, not to a person's
// operation, and leave no trace here.
void RecordNews::rowsChanged(RowsChange change, int first) {
    switch (change) {
        case RowsChange::Changed:
            changed_ = first;
            break;
        case RowsChange::Inserted:
            inserted_ = first;
            break;
        case RowsChange::Removed:
            removed_ = first;
            break;
        case RowsChange::Arrived:
            break;
    }
}

QString RecordNews::withValues(const QString& news, int row) const {
    const QString values = rowWords_ ? rowWords_(row) : QString();
    return values.isEmpty() ? news : news + QStringLiteral(": ") + values;
}

QString RecordNews::stateChanged(TDataSetState now, bool focusInGrid) {
    const TDataSetState before = state_;
    const bool isNew = before == TDataSetState::dsInsert;
    const bool stored = written_ && storing_;
    QString news;
    if ((isNew || before == TDataSetState::dsEdit) && now == TDataSetState::dsBrowse) {
        // A stored record stays where it was shown (changed) or moves (removed there, inserted
        // here); a dropped new record only leaves.
        const std::optional<int> at = inserted_ ? inserted_ : changed_;
        // An edit of row index 3 that was stored in place gives "row 4 stored"; if it moved to
        // index 7, inserted_ wins and gives "row 8 stored". A new record needs no written input to
        // count as added.
        if (at && (isNew || stored)) {
            news = QStringLiteral("%1 %2").arg(
                rowNumber(*at), isNew ? QStringLiteral("added") : QStringLiteral("stored"));
            if (!focusInGrid)
                news = withValues(news, *at);
        } else if (at && !written_ && modified_) {
            // The row as it is now: as it was read, or as another program left it.
            news = withValues(QStringLiteral("changes dropped, %1").arg(rowNumber(*at)), *at);
        } else if (removed_ && stored) {
            // Removed without being inserted anywhere: the store went through, but the row did not
            // come back.
            news = QStringLiteral("stored; the database removed the row");
        } else if (removed_) {
            // Nothing was stored, so a row that left was either the unsaved new record or an
            // existing one deleted while in edit.
            news = isNew ? QStringLiteral("new record dropped")
                         : QStringLiteral("%1 deleted").arg(rowNumber(*removed_));
        }
    } else if (before == TDataSetState::dsBrowse && now == TDataSetState::dsBrowse && removed_) {
        news = QStringLiteral("%1 deleted").arg(rowNumber(*removed_));
    }
    state_ = now;
    // Every report of a state ends the operation, even one that yields no words, such as browse to
    // edit.
    written_ = storing_ = modified_ = false;
    forgetRows();
    return news;
}

bool RecordNews::loadingDue(bool reading) {
    const auto now = std::chrono::steady_clock::now();
    // A change between reading and not reading is due at once. Otherwise, after a count told at 0
    // ms, calls at 200 and 499 ms get false and one at 500 ms true. True restarts the clock, so
    // the caller should tell the count then.
    const bool due =
        reading != loadingTold_ || now - loadingToldAt_ >= std::chrono::milliseconds(500);
    if (due) {
        loadingTold_ = reading;
        loadingToldAt_ = now;
    }
    return due;
}

QString RecordNews::readingChanged(bool reading, std::size_t rows) {
    const bool ended = reading_ && !reading;
    reading_ = reading;
    // A dataset that opened with 100 rows and ends its read with 100 says nothing; with 5000 it
    // tells the total.
    if (!ended || rows <= rowsAtOpen_)
        return {};
    return QStringLiteral("all %1 %2 read")
        .arg(countText(rows), rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
}

}  // namespace tf
