#include "sqlite_provider.h"

#include "handle.h"
#include "platform/system/exception.h"
#include "statement_shape.h"
#include "table_writer.h"

namespace tf::ado {
namespace sqlite {
namespace {

// Reads every row of a prepared statement into packed storage.
RowStore readAll(sqlite3_stmt* s, std::size_t columns)
{
    RowStore rows(columns);
    const int n = static_cast<int>(columns);
    while (step(s)) {
        std::size_t slot = rows.appendRow();
        for (int c = 0; c < n; ++c) {
            DbValueView v;
            switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    v.kind = StorageClass::Integer;
                    v.integer = sqlite3_column_int64(s, c);
                    break;
                case SQLITE_FLOAT:
                    v.kind = StorageClass::Real;
                    v.real = sqlite3_column_double(s, c);
                    break;
                case SQLITE_TEXT: {
                    v.kind = StorageClass::Text;
                    auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                    v.bytes = {p, static_cast<std::size_t>(sqlite3_column_bytes(s, c))};
                    break;
                }
                case SQLITE_BLOB: {
                    v.kind = StorageClass::Blob;
                    auto p = static_cast<const char*>(sqlite3_column_blob(s, c));
                    v.bytes = {p, static_cast<std::size_t>(sqlite3_column_bytes(s, c))};
                    break;
                }
                default:
                    continue;  // a new row's cells are null already
            }
            rows.set(slot, static_cast<std::size_t>(c), v);
        }
    }
    return rows;
}

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(Database db) : db_(db.release(), CloseDatabase{}) {}

    std::unique_ptr<Recordset> openRecordset(std::string_view statement) override
    {
        StatementShape shape = analyseStatement(db_.get(), statement);
        if (!shape.statement)
            return nullptr;
        RowStore rows = readAll(shape.statement.get(), shape.columns.size());
        std::unique_ptr<RowWriter> writer;
        if (shape.target)
            writer = std::make_unique<TableWriter>(db_, std::move(*shape.target));
        return std::make_unique<Recordset>(std::move(shape.columns), std::move(rows), std::move(writer));
    }

private:
    std::shared_ptr<sqlite3> db_;
};

class SqliteProvider final : public Provider {
public:
    std::unique_ptr<Connection> connect(const ConnectionString& settings) override
    {
        std::string path = settings.value("Data Source").value_or("");
        if (path.empty())
            throw EOleException("The connection string names no Data Source",
                                static_cast<std::int32_t>(0x80004005));
        return std::make_unique<SqliteConnection>(openExisting(path));
    }
};

}  // namespace
}  // namespace sqlite

std::unique_ptr<Provider> makeSqliteProvider() { return std::make_unique<sqlite::SqliteProvider>(); }

}  // namespace tf::ado
