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

// The server's own transaction, so that every store up to commit() lands together or none.
void TableWriter::beginMany() {
    begin();
    try {
        transaction_->exec("BEGIN");
        many_ = true;
    } catch (...) {
        transaction_.giveBack();
        throw;
    }
}

void TableWriter::commit() {
    if (many_) {
        many_ = false;
        transaction_->exec("COMMIT");
    }
    transaction_.giveBack();
}

void TableWriter::rollback() noexcept {
    assert(transaction_);
    // A transaction of several stores that a failed one aborted is no longer "in transaction"
    // to libpq, but the server still waits for its end.
    if (many_) {
        many_ = false;
        try {
            transaction_->exec("ROLLBACK");
        } catch (...) {
            // The connection is given up then; the transaction dies with it.
        }
    }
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

std::vector<DbValue> TableWriter::keyOf(const std::vector<DbValueView>& read) const {
    std::vector<DbValue> key;
    for (std::size_t c : target_.key)
        key.push_back({read[c].kind, read[c].integer, read[c].real, std::string(read[c].bytes)});
    return key;
}

void TableWriter::noteIfUnanswered(const std::vector<DbValueView>& read,
                                   const std::vector<ColumnChange>& sent, bool removal) {
    if (!transaction_ || !transaction_->answerLost())
        return;
    std::vector<DbValue> key = keyOf(read);
    std::erase_if(unanswered_, [&](const Unanswered& u) { return u.key == key; });
    unanswered_.push_back({std::move(key), sent, removal});
}

std::optional<TableWriter::Unanswered> TableWriter::takeUnanswered(
    const std::vector<DbValueView>& read) {
    if (unanswered_.empty())
        return std::nullopt;
    const std::vector<DbValue> key = keyOf(read);
    const auto it = std::find_if(unanswered_.begin(), unanswered_.end(),
                                 [&](const Unanswered& u) { return u.key == key; });
    if (it == unanswered_.end())
        return std::nullopt;
    Unanswered earlier = std::move(*it);
    unanswered_.erase(it);
    return earlier;
}

bool TableWriter::landed(const Unanswered& earlier, const std::vector<DbValueView>& read) {
    // The server compares, as it did for the store itself: the row by its key, holding what
    // was sent. A key column that the store changed is looked for with its new value.
    Params params;
    std::string cond;
    const auto sent = [&](std::size_t column) {
        return std::find_if(earlier.sent.begin(), earlier.sent.end(),
                            [&](const ColumnChange& c) { return c.first == column; });
    };
    for (std::size_t c : target_.key)
        if (sent(c) == earlier.sent.end())
            cond += (cond.empty() ? "" : " AND ") + condition(params, c, read[c]);
    for (const auto& [column, value] : earlier.sent)
        cond += (cond.empty() ? "" : " AND ") + condition(params, column, value.view());
    Result r = transaction_->exec("SELECT 1 FROM ONLY " + target_.table + " WHERE " + cond, params);
    const bool found = PQntuples(r.get()) > 0;
    return earlier.removal ? !found : found;
}

std::vector<DbValue> TableWriter::update(const std::vector<DbValueView>& read,
                                         const std::vector<ColumnChange>& changes) {
    // The row must still hold what was read; or, where an earlier store of it whose answer
    // never came did reach the table, what that store sent: the person's own values are no
    // change by another program.
    std::vector<DbValueView> against = read;
    const std::optional<Unanswered> earlier = takeUnanswered(read);
    if (earlier && !earlier->removal && landed(*earlier, read)) {
        for (const auto& [column, value] : earlier->sent)
            against[column] = value.view();
        // The same store again: it is in the table already, and running it twice would run
        // the table's triggers twice.
        if (earlier->sent == changes) {
            if (std::optional<std::vector<DbValue>> row = reread(against))
                return std::move(*row);
            rowChangedElsewhere("stored");
        }
    }
    Params params;
    std::string set;
    for (const auto& [column, value] : changes)
        set += (set.empty() ? "" : ", ") + quoteIdentifier(target_.origin[column]) + " = " +
               bind(params, column, value.view());
    const std::vector<std::size_t> where = updateConditionColumns(target_.key, changes);
    std::string cond;
    for (std::size_t c : where)
        cond += (cond.empty() ? "" : " AND ") + condition(params, c, against[c]);
    Result r;
    try {
        r = transaction_->execPrepared(
            "UPDATE ONLY " + target_.table + " SET " + set + " WHERE " + cond + returning_, params);
    } catch (...) {
        noteIfUnanswered(read, changes, false);
        throw;
    }
    if (PQntuples(r.get()) != 1)
        rowChangedElsewhere("stored");
    return readReturned(r);
}

void TableWriter::remove(const std::vector<DbValueView>& read) {
    std::vector<DbValueView> against = read;
    const std::optional<Unanswered> earlier = takeUnanswered(read);
    if (earlier && landed(*earlier, read)) {
        if (earlier->removal)
            return;  // gone, as the person asked
        for (const auto& [column, value] : earlier->sent)
            against[column] = value.view();
    }
    // Every column that comes from the table must still hold what was read.
    Params params;
    std::string cond;
    for (std::size_t c = 0; c < target_.origin.size(); ++c)
        if (!target_.origin[c].empty())
            cond += (cond.empty() ? "" : " AND ") + condition(params, c, against[c]);
    Result r;
    try {
        r = transaction_->execPrepared("DELETE FROM ONLY " + target_.table + " WHERE " + cond,
                                       params);
    } catch (...) {
        noteIfUnanswered(read, {}, true);
        throw;
    }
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
