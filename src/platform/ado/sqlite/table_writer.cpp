#include "table_writer.h"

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
}  // namespace

TableWriter::TableWriter(std::shared_ptr<sqlite3> db, TableTarget target)
    : db_(std::move(db)),
      target_(std::move(target)),
      table_("main." + quoteIdentifier(target_.table)) {}

TableWriter::Lease TableWriter::statement(const std::string& sql) {
    auto it = prepared_.find(sql);
    if (it == prepared_.end())
        it = prepared_.emplace(sql, prepare(db_.get(), sql)).first;
    return Lease(it->second.get());
}

void TableWriter::run(const std::string& sql) {
    Lease s = statement(sql);
    while (step(s.get())) {
    }
}

void TableWriter::begin() {
    run(std::string("SAVEPOINT ") + kSavepoint);
}

void TableWriter::commit() {
    run(std::string("RELEASE ") + kSavepoint);
}

void TableWriter::rollback() noexcept {
    // Nothing more can be done when even this fails: the savepoint then still holds the
    // transaction, and the engine rolls it back when the connection closes.
    try {
        run(std::string("ROLLBACK TO ") + kSavepoint);
        run(std::string("RELEASE ") + kSavepoint);
    } catch (const std::exception&) {
    }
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
    for (int c = 0; c < sqlite3_column_count(s); ++c)
        row.push_back(columnValue(s, c));
    return row;
}

std::vector<DbValue> TableWriter::insert(const std::vector<ColumnChange>& changes) {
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
    sql += " RETURNING " + returningList();
    Lease s = statement(sql);
    int i = 1;
    for (const auto& change : changes)
        bind(s.get(), i++, change.second.view());
    if (!step(s.get()))
        newRowNotStored();
    auto row = readStoredRow(s.get());
    // Run to the end so that the statement is complete before the savepoint is released.
    while (step(s.get())) {
    }
    return row;
}

std::vector<DbValue> TableWriter::update(const std::vector<DbValueView>& read,
                                         const std::vector<ColumnChange>& changes) {
    std::string set;
    for (const auto& change : changes)
        set += (set.empty() ? "" : ", ") + columnName(change.first) + " = ?";
    const std::vector<std::size_t> where = updateConditionColumns(target_.key, changes);
    std::string cond;
    for (std::size_t c : where)
        cond += (cond.empty() ? "" : " AND ") + columnName(c) + " IS ?";
    std::string sql =
        "UPDATE " + table_ + " SET " + set + " WHERE " + cond + " RETURNING " + returningList();
    Lease s = statement(sql);
    int i = 1;
    for (const auto& change : changes)
        bind(s.get(), i++, change.second.view());
    for (std::size_t c : where)
        bind(s.get(), i++, read[c]);
    if (!step(s.get()))
        rowChangedElsewhere("stored");
    auto row = readStoredRow(s.get());
    while (step(s.get())) {
    }
    if (sqlite3_changes(db_.get()) != 1)
        notOneRow("stored");
    return row;
}

// The key finds the row; every shown column must still hold what was read.
void TableWriter::remove(const std::vector<DbValueView>& read) {
    std::string cond;
    for (std::size_t c = 0; c < target_.origin.size(); ++c)
        cond += (c ? " AND " : "") + columnName(c) + " IS ?";
    Lease s = statement("DELETE FROM " + table_ + " WHERE " + cond);
    for (std::size_t c = 0; c < target_.origin.size(); ++c)
        bind(s.get(), static_cast<int>(c) + 1, read[c]);
    while (step(s.get())) {
    }
    const int changed = sqlite3_changes(db_.get());
    if (changed == 0)
        rowChangedElsewhere("deleted");
    if (changed != 1)
        notOneRow("deleted");
}

std::optional<std::vector<DbValue>> TableWriter::reread(const std::vector<DbValueView>& read) {
    std::string cond;
    for (std::size_t c : target_.key)
        cond += (cond.empty() ? "" : " AND ") + columnName(c) + " IS ?";
    Lease s = statement("SELECT " + returningList() + " FROM " + table_ + " WHERE " + cond);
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
