#include "statement_shape.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "column_types.h"

namespace tf::ado::sqlite {
namespace {

// Tables that the statement reads directly, and whether anything is read through a view.
struct Reads {
    std::set<std::string> mainTables;
    bool throughViewOrElsewhere = false;
};

int recordRead(void* user, int action, const char* table, const char*, const char* database,
               const char* innerView) {
    auto* reads = static_cast<Reads*>(user);
    if (action == SQLITE_READ && table) {
        if (innerView || !database || std::strcmp(database, "main") != 0)
            reads->throughViewOrElsewhere = true;
        else
            reads->mainTables.insert(table);
    }
    return SQLITE_OK;
}

// Prepares with the read recorder installed, and removes it again whatever happens.
Statement prepareRecording(sqlite3* db, std::string_view sql, Reads& reads) {
    sqlite3_set_authorizer(db, recordRead, &reads);
    struct Reset {
        sqlite3* db;
        ~Reset() { sqlite3_set_authorizer(db, nullptr, nullptr); }
    } reset{db};
    return prepare(db, sql);
}

struct TableColumn {
    std::string name;
    std::string declared;
    int pk = 0;  // position in the primary key, 0 when not part of it
    bool notNull = false;
};

struct TableInfo {
    std::vector<TableColumn> columns;
    bool hasRowid = true;
    bool ipkAlias = false;  // a single INTEGER PRIMARY KEY: the rowid under another name
};

TableInfo readTable(sqlite3* db, const std::string& table) {
    TableInfo info;
    Statement s =
        prepare(db, "SELECT name, type, pk, \"notnull\" FROM pragma_table_info(?1, 'main')");
    bind(s.get(), 1, DbValue::ofText(table).view());
    while (step(s.get())) {
        TableColumn c;
        auto text = [&](int i) {
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), i));
            return std::string(p ? p : "");
        };
        c.name = text(0);
        c.declared = text(1);
        c.pk = sqlite3_column_int(s.get(), 2);
        c.notNull = sqlite3_column_int(s.get(), 3) != 0;
        info.columns.push_back(std::move(c));
    }
    // A table without a rowid refuses to name it.
    sqlite3_stmt* probe = nullptr;
    std::string sql = "SELECT rowid FROM main." + quoteIdentifier(table);
    info.hasRowid = sqlite3_prepare_v2(db, sql.c_str(), -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    auto pkCount = std::count_if(info.columns.begin(), info.columns.end(),
                                 [](const TableColumn& c) { return c.pk > 0; });
    for (const auto& c : info.columns) {
        std::string upper = c.declared;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char ch) { return ch >= 'a' && ch <= 'z' ? ch - 32 : ch; });
        if (info.hasRowid && pkCount == 1 && c.pk == 1 && upper == "INTEGER")
            info.ipkAlias = true;
    }
    return info;
}

const TableColumn* findColumn(const TableInfo& info, std::string_view name) {
    for (const auto& c : info.columns)
        if (c.name == name)
            return &c;
    return nullptr;
}

std::string text(const char* p) {
    return p ? p : "";
}

// The statement's own text with the rowid of `table` added as its first column; empty when
// the text does not start with a plain SELECT.
std::string withRowidColumn(std::string_view sql, const std::string& table,
                            const std::string& rowid) {
    std::size_t i = 0;
    while (i < sql.size() && static_cast<unsigned char>(sql[i]) <= ' ')
        ++i;
    constexpr std::string_view kSelect = "select";
    if (sql.size() < i + kSelect.size() + 1)
        return {};
    for (std::size_t k = 0; k < kSelect.size(); ++k)
        if ((sql[i + k] | 0x20) != kSelect[k])
            return {};
    i += kSelect.size();
    if (static_cast<unsigned char>(sql[i]) > ' ')
        return {};
    return "SELECT " + quoteIdentifier(table) + "." + rowid + "," + std::string(sql.substr(i));
}

}  // namespace

StatementShape analyseStatement(sqlite3* db, std::string_view sql) {
    StatementShape shape;
    Reads reads;
    shape.statement = prepareRecording(db, sql, reads);
    sqlite3_stmt* s = shape.statement.get();
    // A statement without result columns, or one that changes the file, is never run.
    if (!s || sqlite3_column_count(s) == 0 || !sqlite3_stmt_readonly(s)) {
        shape.statement.reset();
        return shape;
    }

    const int count = sqlite3_column_count(s);
    std::string table;
    bool traceable = !reads.throughViewOrElsewhere && reads.mainTables.size() == 1;
    std::vector<std::string> origin(static_cast<std::size_t>(count));
    for (int c = 0; c < count && traceable; ++c) {
        std::string t = text(sqlite3_column_table_name(s, c));
        if (t.empty())
            continue;  // an expression: kept, but never written
        if (text(sqlite3_column_database_name(s, c)) != "main" || (!table.empty() && t != table)) {
            traceable = false;
            break;
        }
        table = t;
        origin[static_cast<std::size_t>(c)] = text(sqlite3_column_origin_name(s, c));
    }
    traceable = traceable && !table.empty() && *reads.mainTables.begin() == table;

    TableInfo info;
    if (traceable)
        info = readTable(db, table);

    // Column descriptions from the declared types.
    for (int c = 0; c < count; ++c) {
        ColumnInfo col;
        col.name = text(sqlite3_column_name(s, c));
        DeclaredType d = mapDeclaredType(text(sqlite3_column_decltype(s, c)));
        col.type = d.type;
        col.definedSize = d.size;
        col.precision = d.precision;
        col.scale = d.scale;
        col.autoIncrement = d.counter;
        col.attributes = kFldIsNullable;
        if (const TableColumn* tc =
                traceable ? findColumn(info, origin[static_cast<std::size_t>(c)]) : nullptr) {
            if (tc->pk > 0)
                col.attributes |= kFldKeyColumn;
            if (tc->notNull)
                col.attributes &= ~kFldIsNullable;
            if (info.ipkAlias && tc->pk == 1)
                col.autoIncrement = true;
        }
        if (col.type == DataType::LongVarWChar || col.type == DataType::LongVarBinary)
            col.attributes |= kFldLong;
        if (col.type == DataType::WChar)
            col.attributes |= kFldFixed;
        shape.columns.push_back(std::move(col));
    }
    if (!traceable)
        return shape;

    TableTarget target;
    target.table = table;
    target.origin = origin;
    // A row is found by the primary key when the statement shows all of it ...
    bool keyShown = std::any_of(info.columns.begin(), info.columns.end(),
                                [](const TableColumn& c) { return c.pk > 0; });
    for (const auto& tc : info.columns) {
        if (tc.pk == 0)
            continue;
        auto at = std::find(origin.begin(), origin.end(), tc.name);
        if (at == origin.end()) {
            keyShown = false;
            break;
        }
        target.key.push_back(static_cast<std::size_t>(at - origin.begin()));
    }
    if (!keyShown) {
        // ... else by the rowid, carried as a hidden first column.
        target.key.clear();
        if (!info.hasRowid)
            return shape;
        for (const char* name : {"rowid", "_rowid_", "oid"})
            if (!findColumn(info, name)) {
                target.rowidName = name;
                break;
            }
        if (target.rowidName.empty())
            return shape;
        std::string rewritten = withRowidColumn(sql, table, target.rowidName);
        if (rewritten.empty())
            return shape;
        Reads again;
        Statement withRowid;
        try {
            withRowid = prepareRecording(db, rewritten, again);
        } catch (const std::exception&) {
            return shape;  // the rows stay readable, just not changeable
        }
        if (!withRowid || sqlite3_column_count(withRowid.get()) != count + 1 ||
            text(sqlite3_column_table_name(withRowid.get(), 0)) != table)
            return shape;
        shape.statement = std::move(withRowid);
        ColumnInfo rowid;
        rowid.name = target.rowidName;
        rowid.type = DataType::BigInt;
        rowid.attributes = kFldRowID | kFldKeyColumn;
        shape.columns.insert(shape.columns.begin(), std::move(rowid));
        target.origin.insert(target.origin.begin(), "");
        target.hiddenRowid = 0;
        target.key.push_back(0);
    }
    if (sqlite3_db_readonly(db, "main") == 1)
        return shape;
    for (std::size_t c = 0; c < shape.columns.size(); ++c)
        if (!target.origin[c].empty() && !shape.columns[c].autoIncrement)
            shape.columns[c].attributes |= kFldUpdatable;
    for (const auto& tc : info.columns)
        if (mapDeclaredType(tc.declared).counter && !(info.ipkAlias && tc.pk == 1))
            target.counters.push_back(tc.name);
    shape.target = std::move(target);
    return shape;
}

}  // namespace tf::ado::sqlite
