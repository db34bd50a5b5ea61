#include "table_writer.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <numeric>

#include "platform/ado/sql_names.h"
#include "platform/system/exception.h"

namespace tf::ado::sqlite {
namespace {
[[noreturn]] void notOneRow(const char* what) {
    throw EOleException(std::string("The row cannot be told apart from other rows of its table; "
                                    "nothing was ") +
                            what,
                        kRowNotStoredCode);
}

// Every step of a store runs inside this savepoint; its name is ours alone.
constexpr const char* kSavepoint = "tableform_row";

std::atomic<std::int64_t> limitMs{30'000};

// The engine calls back every so many of its steps while a store runs: often enough to stop
// within a few milliseconds, seldom enough to cost nothing measurable.
constexpr int kStepsPerCheck = 10'000;

// The runtime's code for work stopped at a limit.
constexpr std::int32_t kStoppedCode = static_cast<std::int32_t>(0x80040E31);

std::string secondsText(std::chrono::milliseconds limit) {
    const auto ms = limit.count();
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000) {
        std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
        while (fraction.back() == '0')
            fraction.pop_back();
        text += "." + fraction;
    }
    return text + " s";
}
}  // namespace

std::chrono::milliseconds storeTimeLimit() {
    return std::chrono::milliseconds(limitMs.load());
}

void setStoreTimeLimit(std::chrono::milliseconds limit) {
    limitMs.store(limit.count());
}

TableWriter::TableWriter(std::shared_ptr<DatabaseKeeper> keeper, TableTarget target)
    : keeper_(std::move(keeper)),
      target_(std::move(target)),
      table_("main." + quoteIdentifier(target_.table)) {
    std::string cond;
    for (std::size_t c : target_.key)
        cond += (cond.empty() ? "" : " AND ") + columnName(c) + " IS ?";
    rereadSql_ = "SELECT " + returningList() + " FROM " + table_ + " WHERE " + cond;
    if (!target_.rowidName.empty()) {
        const std::string& rowid = target_.rowidName;
        byRowidSql_ = "SELECT " + returningList() + " FROM " + table_ + " WHERE " + rowid + " = ?";
        rangeSql_ = "SELECT " + returningList() + ", " + rowid + " FROM " + table_ + " WHERE " +
                    rowid + " BETWEEN ?1 AND ?2 ORDER BY " + rowid;
    }
}

// The cached statements are finalized on the handle, so under a lease, which the read of the
// same recordset has given back by now.
TableWriter::~TableWriter() {
    assert(!transaction_);
    if (prepared_.empty())
        return;
    const DatabaseKeeper::Lease lease = keeper_->take();
    prepared_.clear();
}

sqlite3_stmt* TableWriter::prepared(sqlite3* db, const std::string& sql) {
    auto it = prepared_.find(sql);
    if (it == prepared_.end())
        it = prepared_.emplace(sql, prepare(db, sql)).first;
    return it->second.get();
}

void TableWriter::run(const std::string& sql) {
    Reused s = statement(db(), sql);
    while (step(s.get())) {
    }
}

int TableWriter::stopWhenLate(void* writer) {
    auto* self = static_cast<TableWriter*>(writer);
    if (std::chrono::steady_clock::now() < self->deadline_)
        return 0;
    self->stopped_ = true;
    return 1;  // the engine ends the statement with SQLITE_INTERRUPT
}

// The clock runs from the savepoint to its end, so that it covers every trigger of the store.
void TableWriter::watch(bool on) noexcept {
    if (on) {
        limit_ = storeTimeLimit();
        deadline_ = std::chrono::steady_clock::now() + limit_;
        stopped_ = false;
        sqlite3_progress_handler(db(), kStepsPerCheck, &TableWriter::stopWhenLate, this);
    } else {
        sqlite3_progress_handler(db(), 0, nullptr, nullptr);
    }
}

// The engine's own word for a stopped statement ("interrupted") says neither why nor what
// became of the store.
template <typename Step>
auto TableWriter::stoppable(bool deleting, Step step) -> decltype(step()) {
    try {
        return step();
    } catch (const EOleException&) {
        if (!stopped_)
            throw;
        throw EOleException(std::string(deleting ? "The delete" : "The store") +
                                " was still running after " + secondsText(limit_) +
                                " and was stopped; nothing was " +
                                (deleting ? "deleted" : "stored"),
                            kStoppedCode);
    }
}

void TableWriter::begin() {
    assert(!transaction_);
    transaction_ = keeper_->take();
    watch(true);
    try {
        run(std::string("SAVEPOINT ") + kSavepoint);
    } catch (...) {
        watch(false);
        transaction_.giveBack();
        throw;
    }
    aftermath_ = {};
}

void TableWriter::commit() {
    stoppable(false, [&] { run(std::string("RELEASE ") + kSavepoint); });
    watch(false);
    transaction_.giveBack();
}

void TableWriter::rollback() noexcept {
    assert(transaction_);
    // The rollback itself must not be stopped: it is what undoes a store that was.
    watch(false);
    // Nothing more can be done when even this fails: the savepoint then still holds the
    // transaction, and the engine rolls it back when the connection closes. A stopped
    // statement has already rolled the whole transaction back, savepoint and all.
    try {
        run(std::string("ROLLBACK TO ") + kSavepoint);
        run(std::string("RELEASE ") + kSavepoint);
    } catch (const std::exception&) {
    }
    transaction_.giveBack();
}

std::string TableWriter::columnName(std::size_t column) const {
    return target_.hiddenRowid == column ? target_.rowidName
                                         : quoteIdentifier(target_.origin[column]);
}

// Every column of the statement, as the table now holds it.
std::string TableWriter::returningList() const {
    std::string list;
    for (std::size_t c = 0; c < target_.origin.size(); ++c)
        list += (c ? ", " : "") + columnName(c);
    return list;
}

std::vector<DbValue> TableWriter::readStoredRow(sqlite3_stmt* s) const {
    std::vector<DbValue> row;
    row.reserve(static_cast<std::size_t>(sqlite3_column_count(s)));
    for (int c = 0; c < sqlite3_column_count(s); ++c)
        row.push_back(columnValue(s, c));
    return row;
}

// The text of an insert or update depends only on the columns it changes: a paste of many rows
// builds it once.
const std::string& TableWriter::sqlFor(Kind kind, const std::vector<ColumnChange>& changes) {
    std::vector<std::size_t> key;
    key.reserve(changes.size() + 1);
    key.push_back(static_cast<std::size_t>(kind));
    for (const auto& change : changes)
        key.push_back(change.first);
    auto it = sql_.find(key);
    if (it == sql_.end())
        it = sql_.emplace(std::move(key), kind == Kind::Update
                                              ? updateSql(changes)
                                              : insertSql(changes, kind == Kind::Insert))
                 .first;
    return it->second;
}

std::string TableWriter::insertSql(const std::vector<ColumnChange>& changes, bool returning) const {
    std::string names;
    std::string values;
    auto add = [&](const std::string& column, const std::string& value) {
        names += (names.empty() ? "" : ", ") + column;
        values += (values.empty() ? "" : ", ") + value;
    };
    for (const auto& change : changes)
        add(columnName(change.first), "?");
    // Counters are numbered here, inside the one statement, so no other writer gets between.
    for (const auto& counter : target_.counters) {
        const std::string q = quoteIdentifier(counter);
        add(q, "(SELECT coalesce(max(" + q + "), 0) + 1 FROM " + table_ + ")");
    }
    std::string sql = "INSERT INTO " + table_;
    sql +=
        names.empty() ? std::string(" DEFAULT VALUES") : " (" + names + ") VALUES (" + values + ")";
    return returning ? sql + " RETURNING " + returningList() : sql;
}

std::string TableWriter::updateSql(const std::vector<ColumnChange>& changes) const {
    std::string set;
    for (const auto& change : changes)
        set += (set.empty() ? "" : ", ") + columnName(change.first) + " = ?";
    std::string cond;
    for (std::size_t c : updateConditionColumns(target_.key, changes))
        cond += (cond.empty() ? "" : " AND ") + columnName(c) + " IS ?";
    return "UPDATE " + table_ + " SET " + set + " WHERE " + cond + " RETURNING " + returningList();
}

std::vector<DbValue> TableWriter::insert(const std::vector<ColumnChange>& changes) {
    if (!target_.rowidName.empty())
        return insertByRowid(changes);
    return storeReturning(
        sqlFor(Kind::Insert, changes),
        [&](sqlite3_stmt* s) {
            int i = 1;
            for (const auto& change : changes)
                bind(s, i++, change.second.view());
        },
        [] { newRowNotStored(); });
}

std::vector<DbValue> TableWriter::update(const std::vector<DbValueView>& read,
                                         const std::vector<ColumnChange>& changes) {
    const std::vector<std::size_t> where = updateConditionColumns(target_.key, changes);
    return storeReturning(
        sqlFor(Kind::Update, changes),
        [&](sqlite3_stmt* s) {
            int i = 1;
            for (const auto& change : changes)
                bind(s, i++, change.second.view());
            for (std::size_t c : where)
                bind(s, i++, read[c]);
        },
        [] { rowChangedElsewhere("stored"); });
}

// The INSERT alone, without RETURNING: the new row's rowid; `othersChanged` is set when its
// triggers changed other rows too.
std::int64_t TableWriter::insertPlain(const std::vector<ColumnChange>& changes,
                                      bool& othersChanged) {
    return insertPlain(prepared(db(), sqlFor(Kind::InsertPlain, changes)), changes, othersChanged);
}

std::int64_t TableWriter::insertPlain(sqlite3_stmt* insert,
                                      const std::vector<ColumnChange>& changes,
                                      bool& othersChanged) {
    const std::int64_t before = sqlite3_total_changes64(db());
    {
        const Reused s(insert);  // reset before `changes` can go
        int i = 1;
        for (const auto& change : changes)
            bind(s.get(), i++, change.second.view(), BoundBytes::UntilReset);
        while (step(s.get())) {
        }
    }
    if (sqlite3_changes(db()) != 1)
        newRowNotStored();
    if (sqlite3_total_changes64(db()) - before > 1)
        othersChanged = true;
    return sqlite3_last_insert_rowid(db());
}

// SQLite's RETURNING keeps its rows in a table of their own made for each statement, which
// costs more than the insert itself: a table with a rowid is inserted into plainly, and its new
// row read by the rowid, once its triggers ran.
std::vector<DbValue> TableWriter::insertByRowid(const std::vector<ColumnChange>& changes) {
    return stoppable(false, [&] {
        aftermath_.otherRowsChanged = false;
        const std::int64_t rowid = insertPlain(changes, aftermath_.otherRowsChanged);
        Reused s = statement(db(), byRowidSql_);
        sqlite3_bind_int64(s.get(), 1, rowid);
        if (!step(s.get())) {
            aftermath_.rowGone = true;  // its own triggers deleted it
            return std::vector<DbValue>(target_.origin.size(), DbValue::null());
        }
        std::vector<DbValue> row = readStoredRow(s.get());
        while (step(s.get())) {
        }
        return row;
    });
}

// Many rows read back one statement each cost as much again as adding them: the rows are added
// first, and then read back in one pass over the rowids they took, which follow one another
// unless the rows name their own. Rowids spread wider than that are read one by one.
bool TableWriter::insertMany(std::size_t count, const NextRow& rowAt, const TakeRow& take) {
    if (target_.rowidName.empty())
        return RowWriter::insertMany(count, rowAt, take);
    bool othersChanged = false;
    std::vector<std::int64_t> rowids;
    rowids.reserve(count);
    stoppable(false, [&] {
        // Rows that set the same columns as the one before use its statement as it is.
        std::vector<std::size_t> columns;
        sqlite3_stmt* insert = nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            const std::vector<ColumnChange>& row = rowAt(i);
            const bool same = insert && row.size() == columns.size() &&
                              std::equal(row.begin(), row.end(), columns.begin(),
                                         [](const ColumnChange& change, std::size_t column) {
                                             return change.first == column;
                                         });
            if (!same) {
                insert = prepared(db(), sqlFor(Kind::InsertPlain, row));
                columns.clear();
                for (const ColumnChange& change : row)
                    columns.push_back(change.first);
            }
            rowids.push_back(insertPlain(insert, row, othersChanged));
        }
    });
    if (rowids.empty())
        return othersChanged;
    // Which row took which rowid, in rowid order.
    std::vector<std::size_t> byRowid(rowids.size());
    std::iota(byRowid.begin(), byRowid.end(), std::size_t{0});
    std::sort(byRowid.begin(), byRowid.end(),
              [&](std::size_t a, std::size_t b) { return rowids[a] < rowids[b]; });
    const std::int64_t first = rowids[byRowid.front()];
    const std::int64_t last = rowids[byRowid.back()];
    const auto span = static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first);
    const int columns = static_cast<int>(target_.origin.size());
    std::vector<DbValueView> views(target_.origin.size());
    auto takeRow = [&](sqlite3_stmt* s, std::size_t row) {
        for (int c = 0; c < columns; ++c)
            views[static_cast<std::size_t>(c)] = columnView(s, c);
        take(row, views);
    };
    stoppable(false, [&] {
        if (span > 2 * static_cast<std::uint64_t>(rowids.size()) + 1024) {
            for (std::size_t i = 0; i < rowids.size(); ++i) {
                Reused s = statement(db(), byRowidSql_);
                sqlite3_bind_int64(s.get(), 1, rowids[i]);
                if (step(s.get()))
                    takeRow(s.get(), i);  // none: its own triggers deleted it
            }
            return;
        }
        Reused s = statement(db(), rangeSql_);
        sqlite3_bind_int64(s.get(), 1, first);
        sqlite3_bind_int64(s.get(), 2, last);
        std::size_t next = 0;
        while (next < byRowid.size() && step(s.get())) {
            const std::int64_t rowid = sqlite3_column_int64(s.get(), columns);
            while (next < byRowid.size() && rowids[byRowid[next]] < rowid)
                ++next;  // deleted by its own triggers
            if (next < byRowid.size() && rowids[byRowid[next]] == rowid)
                takeRow(s.get(), byRowid[next++]);
        }
    });
    return othersChanged;
}

// An INSERT or UPDATE that returns its one row: run to its end, as only then have the triggers
// run, and the row then read as they left it. `noRow` says why none came back.
std::vector<DbValue> TableWriter::storeReturning(
    const std::string& sql, const std::function<void(sqlite3_stmt*)>& bindValues, void (*noRow)()) {
    return stoppable(false, [&] {
        const std::int64_t before = sqlite3_total_changes64(db());
        std::vector<DbValue> row;
        {
            Reused s = statement(db(), sql);
            bindValues(s.get());
            if (!step(s.get()))
                noRow();
            row = readStoredRow(s.get());
            while (step(s.get())) {
            }
        }
        if (sqlite3_changes(db()) != 1)
            notOneRow("stored");
        return afterTriggers(std::move(row), before);
    });
}

// RETURNING gives the row before any AFTER trigger ran; the snapshot must hold what the file
// holds once they all did, so when triggers changed anything the row is read again, found by
// its key, in the same savepoint. More changes than the row's own one mean that triggers
// changed rows (perhaps others).
std::vector<DbValue> TableWriter::afterTriggers(std::vector<DbValue> returned,
                                                std::int64_t changesBefore) {
    const std::int64_t changes = sqlite3_total_changes64(db()) - changesBefore;
    aftermath_.otherRowsChanged = changes > 1;
    if (changes == 1)
        return returned;
    std::vector<DbValueView> key;
    for (const DbValue& v : returned)
        key.push_back(v.view());
    std::optional<std::vector<DbValue>> now = reread(key);
    if (!now) {
        aftermath_.rowGone = true;
        return returned;
    }
    return std::move(*now);
}

// The key finds the row; every shown column must still hold what was read.
void TableWriter::remove(const std::vector<DbValueView>& read) {
    std::string cond;
    for (std::size_t c = 0; c < target_.origin.size(); ++c)
        cond += (c ? " AND " : "") + columnName(c) + " IS ?";
    stoppable(true, [&] {
        const std::int64_t before = sqlite3_total_changes64(db());
        {
            Reused s = statement(db(), "DELETE FROM " + table_ + " WHERE " + cond);
            for (std::size_t c = 0; c < target_.origin.size(); ++c)
                bind(s.get(), static_cast<int>(c) + 1, read[c]);
            while (step(s.get())) {
            }
        }
        const int changed = sqlite3_changes(db());
        if (changed == 0)
            rowChangedElsewhere("deleted");
        if (changed != 1)
            notOneRow("deleted");
        aftermath_.otherRowsChanged = sqlite3_total_changes64(db()) - before > 1;
    });
}

std::optional<std::vector<DbValue>> TableWriter::reread(const std::vector<DbValueView>& read) {
    DatabaseKeeper::Lease own;
    if (!transaction_)
        own = keeper_->take();
    Reused s = statement(transaction_ ? db() : own.get(), rereadSql_);
    int i = 1;
    for (std::size_t c : target_.key)
        bind(s.get(), i++, read[c]);
    if (!step(s.get()))
        return std::nullopt;
    auto row = readStoredRow(s.get());
    while (step(s.get())) {
    }
    return row;
}

}  // namespace tf::ado::sqlite
