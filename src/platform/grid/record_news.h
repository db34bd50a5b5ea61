#pragma once
// What just happened to the records, in words for a person who cannot see the grid change: a
// record stored or added, changes dropped, a record deleted, the end of a long read. The grid
// hears an operation in pieces (the controls' input written, the rows that changed, then the
// dataset's state); this puts the pieces of one operation together and says what they add up
// to. It decides from what it is told only, so that a store by a button reads as one by a key.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

#include <QString>

#include "platform/db/datalink.h"
#include "platform/db/dataset.h"

namespace tf {

class RecordNews {
public:
    // The values of a row as it is now, each with its column's title.
    using RowWords = std::function<QString(int row)>;
    explicit RecordNews(RowWords rowWords) : rowWords_(std::move(rowWords)) {}

    // The dataset opened or closed: nothing heard before belongs to what comes.
    void reset(TDataSetState state, bool reading, std::size_t rows);
    // A person's key or click begins: a store that failed before it is over. `modified`: the
    // pending record holds changes, which a drop by this action would lose.
    void actionStarted(bool modified);
    // The controls' input went into the fields, as before every store and every settling move.
    void inputWritten(TDataSetState state, bool modified);
    void rowsChanged(RowsChange change, int first);
    // The dataset tells its state, which ends an operation: what happened, or nothing worth
    // telling. `focusInGrid`: the person hears the row from its cells; otherwise the news
    // carries the row's values.
    QString stateChanged(TDataSetState now, bool focusInGrid);
    // Rows came, or the read ended: the end of a read that went on after the dataset opened is
    // told once, with the number of rows.
    QString readingChanged(bool reading, std::size_t rows);
    // Whether the count of rows read so far is worth telling afresh: at the start and the end
    // of a read, and every half second in between (rows come far more often).
    bool loadingDue(bool reading);

private:
    QString withValues(const QString& news, int row) const;
    void forgetRows();

    RowWords rowWords_;
    TDataSetState state_ = TDataSetState::dsInactive;
    bool written_ = false;   // input was written during this operation...
    bool storing_ = false;   // ...and changed values were pending then: a store follows
    bool modified_ = false;  // the pending record held changes when the action began
    std::optional<int> removed_, inserted_, changed_;
    bool reading_ = false;
    bool loadingTold_ = false;
    std::chrono::steady_clock::time_point loadingToldAt_;
    std::size_t rowsAtOpen_ = 0;
};

// "loading, 1,922,048 rows so far", in the locale's digits.
QString loadingWords(std::size_t rows);

}  // namespace tf
