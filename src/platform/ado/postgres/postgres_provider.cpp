#include "postgres_provider.h"

#include <charconv>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "column_types.h"
#include "platform/ado/background_read.h"
#include "platform/ado/row_source.h"
#include "platform/system/error_text.h"
#include "platform/system/exception.h"
#include "session.h"
#include "statement_shape.h"
#include "table_writer.h"

namespace tf::ado {
namespace postgres {
namespace {

[[noreturn]] void refuse(const std::string& text) {
    throw EOleException(text, kProviderFailure);
}

// The window definition is kept in the program and its sources: a password there would be
// readable by everyone who has either.
void refusePassword(const ConnectionString& settings, const std::string& conninfo) {
    const char* kText =
        "The connection string holds a password; a password is never stored in the window "
        "definition: put it in the password file (~/.pgpass), a service file or the "
        "environment (PGPASSWORD)";
    for (const char* key : {"Password", "Pwd"})
        if (!settings.value(key).value_or("").empty())
            refuse(kText);
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    if (!options) {
        std::string message = error ? error : "invalid connection string";
        PQfreemem(error);
        refuse(oleErrorText(message, kProviderFailure));
    }
    bool hasPassword = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (std::string_view(o->keyword) == "password" && o->val && *o->val)
            hasPassword = true;
    PQconninfoFree(options);
    if (hasPassword)
        refuse(kText);
}

// How long the server may stay silent: the connection string's "Command Timeout" in whole
// seconds, as the runtime's own property counts it.
std::chrono::seconds answerTimeout(const ConnectionString& settings) {
    // No "0 for no limit": a server that stops answering must not hold the window for ever.
    const std::optional<int> seconds =
        settings.wholeNumber("Command Timeout", 1, 3600,
                             "Command Timeout must be a whole number of seconds from 1 to 3600");
    return seconds ? std::chrono::seconds(*seconds) : kDefaultAnswerTimeout;
}

// Adds every row of a result to packed storage: the hot loop of opening a large table.
void readAll(RowStore& rows, PGresult* r, const std::vector<ColumnType>& types) {
    const int rowCount = PQntuples(r);
    const int columns = static_cast<int>(types.size());
    for (int row = 0; row < rowCount; ++row) {
        const std::size_t slot = rows.appendRowForOverwrite();
        RowStore::RowCells cells = rows.cellsOf(slot);
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(r, row, c)) {
                cells.kind[c] = StorageClass::Null;
                cells.payload[c] = 0;
                continue;
            }
            const char* text = PQgetvalue(r, row, c);
            const auto length = static_cast<std::size_t>(PQgetlength(r, row, c));
            const ValueKind kind = types[static_cast<std::size_t>(c)].kind;
            if (kind == ValueKind::Text) {
                cells.kind[c] = StorageClass::Text;
                cells.payload[c] = rows.storeBytes({text, length});
                continue;
            }
            std::int64_t i = 0;
            if (kind == ValueKind::Integer) {
                auto [end, ec] = std::from_chars(text, text + length, i);
                if (ec == std::errc() && end == text + length) {
                    cells.kind[c] = StorageClass::Integer;
                    cells.payload[c] = static_cast<std::uint64_t>(i);
                    continue;
                }
            }
            // The rarer kinds go the general way.
            rows.set(slot, static_cast<std::size_t>(c), readValue(kind, {text, length}).view());
        }
    }
}

// The statement runs in a read-only transaction: whatever it calls cannot change data. It ends
// with the transaction's owner; a read-only one has nothing to commit.
class ReadOnlyTransaction {
public:
    // Repeatable read: every statement of it sees the table as the first one did.
    explicit ReadOnlyTransaction(Session& session) : session_(session) {
        session_.exec("BEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY");
    }
    ~ReadOnlyTransaction() { session_.rollbackIfOpen(); }
    ReadOnlyTransaction(const ReadOnlyTransaction&) = delete;
    ReadOnlyTransaction& operator=(const ReadOnlyTransaction&) = delete;

private:
    Session& session_;
};

// A query's rows through a cursor, on a connection of its own, in a read-only transaction that
// sees the table as it was when the cursor began: a batch at a time, so that an endless or huge
// result stops at the memory budget instead of filling libpq's memory first. Stores go through
// the other connection meanwhile, without waiting for the read; what they store comes after the
// cursor's snapshot, so it is never read a second time. The cursor and the transaction end with
// the source, which holds its connection's lease until then.
class CursorRows final : public RowSource {
public:
    CursorRows(SessionKeeper::Lease session, const std::string& sql, std::vector<ColumnType> types)
        : session_(std::move(session)), transaction_(*session_), types_(std::move(types)) {
        session_->exec("DECLARE tableform_rows NO SCROLL CURSOR FOR " + sql, Params{});
    }

    bool isolated() const override { return true; }

    bool readBatch(RowStore& rows, std::size_t maxRows) override {
        Result r = fetch(maxRows);
        readAll(rows, r.get(), types_);
        return static_cast<std::size_t>(PQntuples(r.get())) == maxRows;  // a short batch ends it
    }

    bool rowsLeft() override { return PQntuples(fetch(1).get()) > 0; }

private:
    Result fetch(std::size_t rows) {
        return session_->exec("FETCH FORWARD " + std::to_string(rows) + " FROM tableform_rows",
                              Params{});
    }

    SessionKeeper::Lease session_;
    ReadOnlyTransaction transaction_;  // ends before the lease is given back
    std::vector<ColumnType> types_;
};

class PostgresConnection final : public Connection {
public:
    PostgresConnection(std::string conninfo, std::chrono::seconds answerTimeout)
        : conninfo_(std::move(conninfo)),
          answerTimeout_(answerTimeout),
          keeper_(SessionKeeper::make(std::make_unique<Session>(conninfo_, answerTimeout_))) {}

    std::unique_ptr<Recordset> openRecordset(std::string_view statement) override {
        const std::string sql(statement);
        SessionKeeper::Lease session = keeper_->take();
        StatementShape shape = analyseStatement(*session, sql);
        if (!shape.returnsRows)
            return nullptr;
        RowStore rows(shape.columns.size());
        std::unique_ptr<BackgroundRead> rest;
        if (shape.query) {
            // The cursor's own connection: stores on this one need not wait for the read.
            auto reader = SessionKeeper::make(std::make_unique<Session>(conninfo_, answerTimeout_));
            SessionKeeper::Lease readerSession = reader->take();
            // Stopping the read never waits for the server: the reader's waits end at once,
            // its statement is cancelled without awaiting the answer, and its connection goes.
            auto stop = std::make_shared<WakeSignal>();
            readerSession->stopWith(stop);
            readerSession.setInterrupt([stop] { stop->raise(); });
            auto source =
                std::make_unique<CursorRows>(std::move(readerSession), sql, shape.columnTypes);
            rest = readFirstRows(std::move(source), rows, [reader] { reader->interrupt(); });
        } else {
            // Not a plain query (a function call, say): no cursor can hold it, it is read whole.
            ReadOnlyTransaction transaction(*session);
            Result r = session->exec(sql, Params{});
            if (PQnfields(r.get()) != static_cast<int>(shape.columns.size()))
                return nullptr;  // no rows after all (a utility statement)
            readAll(rows, r.get(), shape.columnTypes);
        }
        std::unique_ptr<RowWriter> writer;
        if (shape.target)
            writer = std::make_unique<TableWriter>(keeper_, std::move(*shape.target));
        return std::make_unique<Recordset>(std::move(shape.columns), std::move(rows),
                                           std::move(writer), std::move(rest));
    }

private:
    std::string conninfo_;
    std::chrono::seconds answerTimeout_;
    std::shared_ptr<SessionKeeper> keeper_;
};

class PostgresProvider final : public Provider {
public:
    std::unique_ptr<Connection> connect(const ConnectionString& settings) override {
        // An empty Data Source is libpq's own default: PGHOST, PGDATABASE, PGSERVICE and so on.
        std::string conninfo = settings.value("Data Source").value_or("");
        refusePassword(settings, conninfo);
        return std::make_unique<PostgresConnection>(std::move(conninfo), answerTimeout(settings));
    }
};

}  // namespace
}  // namespace postgres

std::unique_ptr<Provider> makePostgresProvider() {
    return std::make_unique<postgres::PostgresProvider>();
}

}  // namespace tf::ado
