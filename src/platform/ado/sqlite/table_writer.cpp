#include "table_writer.h"

#include <algorithm>

#include "platform/system/exception.h"

namespace tf::ado::sqlite {
namespace {
constexpr std::int32_t kRowChanged = static_cast<std::int32_t>(0x80040E38);

[[noreturn]] void rowChanged(const char* what) {
    throw EOleException(std::string("The row was changed or deleted by another program after it "
                                    "was read; nothing was ") +
                            what,
                        kRowChanged);
}
}  // namespace

TableWriter::TableWriter(std::shared_ptr<sqlite3> db, TableTarget target)
    : db_(std::move(db)),
      target_(std::move(target)),
      table_("main." + quoteIdentifier(target_.table)) {}

// Every column of the statement, as the table now holds it; expressions come back empty.
std::string TableWriter::returningList() const {
    std::string list;
    for (std::size_t c = 0; c < target_.origin.size(); ++c) {
        if (c)
            list += ", ";
        if (target_.hiddenRowid == c)
            list += target_.rowidName;
        else if (target_.origin[c].empty())
            list += "NULL";
        else
            list += quoteIdentifier(target_.origin[c]);
    }
    return list;
}

std::vector<DbValue> TableWriter::readReturned(sqlite3_stmt* s) const {
    std::vector<DbValue> row;
    for (int c = 0; c < sqlite3_column_count(s); ++c)
        row.push_back(columnValue(s, c));
    return row;
}

std::vector<DbValue> TableWriter::insert(const std::vector<ColumnChange>& changes) {
    std::string names;
    std::string values;
    auto add = [&](const std::string& column, const std::string& value) {
        names += (names.empty() ? "" : ", ") + quoteIdentifier(column);
        values += (values.empty() ? "" : ", ") + value;
    };
    for (const auto& change : changes)
        add(target_.origin[change.first], "?");
    // Counters are numbered here, inside the one statement, so no other writer gets between.
    for (const auto& counter : target_.counters) {
        const std::string q = quoteIdentifier(counter);
        add(counter, "(SELECT coalesce(max(" + q + "), 0) + 1 FROM " + table_ + ")");
    }
    std::string sql = "INSERT INTO " + table_;
    sql +=
        names.empty() ? std::string(" DEFAULT VALUES") : " (" + names + ") VALUES (" + values + ")";
    sql += " RETURNING " + returningList();
    Statement s = prepare(db_.get(), sql);
    int i = 1;
    for (const auto& change : changes)
        bind(s.get(), i++, change.second.view());
    if (!step(s.get()))
        throw EOleException("The new row was not stored", kRowChanged);
    auto row = readReturned(s.get());
    // Run to the end so that the statement is complete before it is finalized.
    while (step(s.get())) {
    }
    return row;
}

std::vector<DbValue> TableWriter::update(const std::vector<DbValueView>& read,
                                         const std::vector<ColumnChange>& changes) {
    std::string set;
    for (const auto& change : changes)
        set += (set.empty() ? "" : ", ") + quoteIdentifier(target_.origin[change.first]) + " = ?";
    // The key finds the row; the changed columns must still hold what was read.
    std::vector<std::size_t> where = target_.key;
    for (const auto& change : changes)
        if (std::find(where.begin(), where.end(), change.first) == where.end())
            where.push_back(change.first);
    std::string cond;
    for (std::size_t c : where) {
        const std::string& name =
            target_.hiddenRowid == c ? target_.rowidName : quoteIdentifier(target_.origin[c]);
        cond += (cond.empty() ? "" : " AND ") + name + " IS ?";
    }
    std::string sql =
        "UPDATE " + table_ + " SET " + set + " WHERE " + cond + " RETURNING " + returningList();
    Statement s = prepare(db_.get(), sql);
    int i = 1;
    for (const auto& change : changes)
        bind(s.get(), i++, change.second.view());
    for (std::size_t c : where)
        bind(s.get(), i++, read[c]);
    if (!step(s.get()))
        rowChanged("stored");
    auto row = readReturned(s.get());
    while (step(s.get())) {
    }
    return row;
}

void TableWriter::remove(const std::vector<DbValueView>& read) {
    std::string cond;
    std::vector<std::size_t> where;
    for (std::size_t c = 0; c < target_.origin.size(); ++c) {
        bool isKey = std::find(target_.key.begin(), target_.key.end(), c) != target_.key.end();
        if (!isKey && target_.origin[c].empty())
            continue;
        const std::string& name =
            target_.hiddenRowid == c ? target_.rowidName : quoteIdentifier(target_.origin[c]);
        cond += (cond.empty() ? "" : " AND ") + name + " IS ?";
        where.push_back(c);
    }
    Statement s = prepare(db_.get(), "DELETE FROM " + table_ + " WHERE " + cond);
    int i = 1;
    for (std::size_t c : where)
        bind(s.get(), i++, read[c]);
    step(s.get());
    if (sqlite3_changes(db_.get()) == 0)
        rowChanged("deleted");
}

}  // namespace tf::ado::sqlite
