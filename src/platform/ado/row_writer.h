#pragma once
// What a provider does to store, add and delete one row of a recordset in its database.
// The recordset brackets each call with begin() and commit(), and calls rollback() when the
// call or anything it does before the commit fails, so nothing of a failed store stays in the
// database. Each call fails with an exception.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/system/dbvalue.h"

namespace tf::ado {

// One column's new value, by column index of the recordset.
using ColumnChange = std::pair<std::size_t, DbValue>;

// The columns an update compares with what was read: the key, which finds the row, and then
// every changed column that is not part of it.
inline std::vector<std::size_t> updateConditionColumns(const std::vector<std::size_t>& key,
                                                       const std::vector<ColumnChange>& changes) {
    std::vector<std::size_t> columns = key;
    for (const auto& change : changes)
        if (std::find(columns.begin(), columns.end(), change.first) == columns.end())
            columns.push_back(change.first);
    return columns;
}

class RowWriter {
public:
    virtual ~RowWriter() = default;

    // One transaction around one store or delete; nothing reaches the database for others
    // before commit() returns, unless the store is one statement that the database commits
    // by itself as it runs.
    virtual void begin() = 0;
    // As begin(), for several stores that reach the database together or not at all: an engine
    // whose single statements commit by themselves opens a transaction of its own here.
    virtual void beginMany() { begin(); }
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;

    // Adds a row holding `changes`; returns every column of the row as stored.
    virtual std::vector<DbValue> insert(const std::vector<ColumnChange>& changes) = 0;

    // Changes the row read as `read` (every column) provided that it still holds those values
    // in the changed columns; returns every column of the row as stored. Touches exactly one
    // row or fails.
    virtual std::vector<DbValue> update(const std::vector<DbValueView>& read,
                                        const std::vector<ColumnChange>& changes) = 0;

    // What the last insert or update left behind once the database's own rules (triggers) had
    // run too, for an engine that can tell: its row gone, or other rows changed with it (whose
    // snapshot values may then be stale).
    struct Aftermath {
        bool rowGone = false;
        bool otherRowsChanged = false;
    };
    virtual Aftermath aftermath() const { return {}; }

    // Adds `count` rows, in order, within one transaction (beginMany()). `rowAt(i)` gives row
    // i's changes, once per row, in order, just before it is sent; the reference lasts until
    // the next call, and what it throws stops the adding. `take` hears each row's index and
    // every column of it as stored once the database's own rules (triggers) ran, and nothing of
    // a row that they deleted; its views last until it returns. Returns whether those rules
    // changed other rows. An engine that can read the new rows back faster all at once
    // overrides this.
    using NextRow = std::function<const std::vector<ColumnChange>&(std::size_t)>;
    using TakeRow = std::function<void(std::size_t, const std::vector<DbValueView>&)>;
    virtual bool insertMany(std::size_t count, const NextRow& rowAt, const TakeRow& take) {
        bool othersChanged = false;
        std::vector<DbValueView> views;
        for (std::size_t i = 0; i < count; ++i) {
            const std::vector<DbValue> stored = insert(rowAt(i));
            const Aftermath after = aftermath();
            othersChanged = othersChanged || after.otherRowsChanged;
            if (after.rowGone)
                continue;
            views.clear();
            for (const DbValue& v : stored)
                views.push_back(v.view());
            take(i, views);
        }
        return othersChanged;
    }

    // Deletes the row read as `read`, provided that it still holds what was read. Touches
    // exactly one row or fails.
    virtual void remove(const std::vector<DbValueView>& read) = 0;

    // The row read as `read`, found by its key alone, as the table holds it now (every column);
    // none when no row has that key any more. Outside begin() and commit(): it changes nothing.
    virtual std::optional<std::vector<DbValue>> reread(const std::vector<DbValueView>& read) = 0;
};

}  // namespace tf::ado
