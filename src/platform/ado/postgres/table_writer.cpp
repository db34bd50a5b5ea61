#include "table_writer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/ado/sql_names.h"

namespace tf::ado::postgres {

TableWriter::TableWriter(std::shared_ptr<SessionKeeper> keeper, TableTarget target)
    : keeper_(std::move(keeper)), target_(std::move(target)) {
    // Every column of the statement, as the table now holds it; expressions come back empty.
    for (std::size_t c = 0; c < target_.origin.size(); ++c) {
        returning_ += c ? ", " : " RETURNING ";
        returning_ += target_.origin[c].empty() ? "NULL" : quoteIdentifier(target_.origin[c]);
    }
}

// Each store is one statement, which the server runs as a transaction of its own: a second
// round trip for BEGIN or COMMIT would add nothing but time. The statement finds its row by
// the key, so it can touch no other.
void TableWriter::begin() {
    assert(!transaction_);
    transaction_ = keeper_->take();
}

void TableWriter::commit() {
    transaction_.giveBack();
}

void TableWriter::rollback() noexcept {
    assert(transaction_);
    transaction_->rollbackIfOpen();
    transaction_.giveBack();
}

std::string TableWriter::bind(Params& params, std::size_t column, const DbValueView& value) const {
    ParamValue p = paramValue(value, target_.types[column]);
    params.add(std::move(p.value), p.binary ? oid::kBytea : 0, p.binary);
    // Appended, not "$" + string: GCC 12 at -O3 warns falsely (-Wrestrict) on the latter.
    std::string placeholder = "$";
    placeholder += std::to_string(params.values.size());
    return placeholder;
}

std::string TableWriter::condition(Params& params, std::size_t column,
                                   const DbValueView& value) const {
    const std::string name = quoteIdentifier(target_.origin[column]);
    const std::string placeholder = bind(params, column, value);
    if (std::find(target_.key.begin(), target_.key.end(), column) != target_.key.end())
        return name + " = " + placeholder;  // so that the key's index finds the row
    if (target_.columnTypes[column].comparedAsText)
        return name + "::text IS NOT DISTINCT FROM " + placeholder + "::text";
    return name + " IS NOT DISTINCT FROM " + placeholder;
}

std::vector<DbValue> TableWriter::readReturned(const Result& r) const {
    std::vector<DbValue> row;
    for (int c = 0; c < PQnfields(r.get()); ++c) {
        if (PQgetisnull(r.get(), 0, c))
            row.push_back(DbValue::null());
        else
            row.push_back(readValue(
                target_.columnTypes[static_cast<std::size_t>(c)].kind,
                {PQgetvalue(r.get(), 0, c), static_cast<std::size_t>(PQgetlength(r.get(), 0, c))}));
    }
    return row;
}

std::vector<DbValue> TableWriter::insert(const std::vector<ColumnChange>& changes) {
    Params params;
    std::string names;
    std::string values;
    for (const auto& [column, value] : changes) {
        names += (names.empty() ? "" : ", ") + quoteIdentifier(target_.origin[column]);
        values += (values.empty() ? "" : ", ") + bind(params, column, value.view());
    }
    std::string sql = "INSERT INTO " + target_.table +
                      (names.empty() ? std::string(" DEFAULT VALUES")
                                     : " (" + names + ") VALUES (" + values + ")") +
                      returning_;
    Result r = transaction_->execPrepared(sql, params);
    if (PQntuples(r.get()) != 1)
        newRowNotStored();
    return readReturned(r);
}

std::vector<DbValue> TableWriter::update(const std::vector<DbValueView>& read,
                                         const std::vector<ColumnChange>& changes) {
    Params params;
    std::string set;
    for (const auto& [column, value] : changes)
        set += (set.empty() ? "" : ", ") + quoteIdentifier(target_.origin[column]) + " = " +
               bind(params, column, value.view());
    const std::vector<std::size_t> where = updateConditionColumns(target_.key, changes);
    std::string cond;
    for (std::size_t c : where)
        cond += (cond.empty() ? "" : " AND ") + condition(params, c, read[c]);
    Result r = transaction_->execPrepared(
        "UPDATE ONLY " + target_.table + " SET " + set + " WHERE " + cond + returning_, params);
    if (PQntuples(r.get()) != 1)
        rowChangedElsewhere("stored");
    return readReturned(r);
}

void TableWriter::remove(const std::vector<DbValueView>& read) {
    // Every column that comes from the table must still hold what was read.
    Params params;
    std::string cond;
    for (std::size_t c = 0; c < target_.origin.size(); ++c)
        if (!target_.origin[c].empty())
            cond += (cond.empty() ? "" : " AND ") + condition(params, c, read[c]);
    Result r =
        transaction_->execPrepared("DELETE FROM ONLY " + target_.table + " WHERE " + cond, params);
    if (std::strcmp(PQcmdTuples(r.get()), "1") != 0)
        rowChangedElsewhere("deleted");
}

std::optional<std::vector<DbValue>> TableWriter::reread(const std::vector<DbValueView>& read) {
    Params params;
    std::string cond;
    for (std::size_t c : target_.key)
        cond += (cond.empty() ? "" : " AND ") + condition(params, c, read[c]);
    SessionKeeper::Lease own;
    if (!transaction_)
        own = keeper_->take();
    Session& session = transaction_ ? *transaction_ : *own;
    // The same columns a store returns, in a SELECT of its own.
    Result r = session.execPrepared("SELECT " + returning_.substr(std::strlen(" RETURNING ")) +
                                        " FROM ONLY " + target_.table + " WHERE " + cond,
                                    params);
    if (PQntuples(r.get()) != 1)
        return std::nullopt;
    return readReturned(r);
}

}  // namespace tf::ado::postgres
