#include "sqlite_provider.h"

#include <bit>

#include "handle.h"
#include "platform/ado/snapshot_budget.h"
#include "platform/system/exception.h"
#include "statement_shape.h"
#include "table_writer.h"

namespace tf::ado {
namespace sqlite {
namespace {

// Reads every row of a prepared statement into packed storage, or as many as the memory budget
// holds. This is the hot loop of opening a large table: cells are written in place, with no
// per-cell dispatch beyond the type, and the budget is looked at once a block of rows.
RowStore readAll(sqlite3_stmt* s, std::size_t columns) {
    RowStore rows(columns);
    const int n = static_cast<int>(columns);
    const std::size_t budget = snapshotBudget();
    while (step(s)) {
        if (rows.rowCount() % 1024 == 0 && rows.bytesHeld() > budget) {
            rows.setIncomplete();
            break;
        }
        RowStore::RowCells cells = rows.cellsOf(rows.appendRowForOverwrite());
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    cells.kind[c] = StorageClass::Integer;
                    cells.payload[c] = static_cast<std::uint64_t>(sqlite3_column_int64(s, c));
                    break;
                case SQLITE_FLOAT:
                    cells.kind[c] = StorageClass::Real;
                    cells.payload[c] = std::bit_cast<std::uint64_t>(sqlite3_column_double(s, c));
                    break;
                case SQLITE_TEXT: {
                    auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                    auto len = static_cast<std::size_t>(sqlite3_column_bytes(s, c));
                    cells.kind[c] = StorageClass::Text;
                    cells.payload[c] = rows.storeBytes({p, len});
                    break;
                }
                case SQLITE_BLOB: {
                    auto p = static_cast<const char*>(sqlite3_column_blob(s, c));
                    auto len = static_cast<std::size_t>(sqlite3_column_bytes(s, c));
                    cells.kind[c] = StorageClass::Blob;
                    cells.payload[c] = rows.storeBytes({p, len});
                    break;
                }
                default:
                    cells.kind[c] = StorageClass::Null;
                    cells.payload[c] = 0;
                    break;
            }
        }
    }
    return rows;
}

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(Database db) : db_(db.release(), CloseDatabase{}) {}

    std::unique_ptr<Recordset> openRecordset(std::string_view statement) override {
        StatementShape shape = analyseStatement(db_.get(), statement);
        if (!shape.statement)
            return nullptr;
        RowStore rows = readAll(shape.statement.get(), shape.columns.size());
        std::unique_ptr<RowWriter> writer;
        if (shape.target)
            writer = std::make_unique<TableWriter>(db_, std::move(*shape.target));
        return std::make_unique<Recordset>(std::move(shape.columns), std::move(rows),
                                           std::move(writer));
    }

private:
    std::shared_ptr<sqlite3> db_;
};

class SqliteProvider final : public Provider {
public:
    std::unique_ptr<Connection> connect(const ConnectionString& settings) override {
        std::string path = settings.value("Data Source").value_or("");
        if (path.empty())
            throw EOleException("The connection string names no Data Source",
                                static_cast<std::int32_t>(0x80004005));
        return std::make_unique<SqliteConnection>(openExisting(path));
    }
};

}  // namespace
}  // namespace sqlite

std::unique_ptr<Provider> makeSqliteProvider() {
    return std::make_unique<sqlite::SqliteProvider>();
}

}  // namespace tf::ado
