#include "statement_shape.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <set>

#include "column_types.h"
#include "platform/system/exception.h"
#include "select_form.h"
#include "sql_tokens.h"

namespace tf::ado::sqlite {
namespace {

// Tables that the statement reads directly, and whether anything is read through a view.
struct Reads {
    std::set<std::string> mainTables;
    bool throughViewOrElsewhere = false;
    std::set<std::string> views;  // every view that reads something, nested ones too
};

int recordRead(void* user, int action, const char* table, const char*, const char* database,
               const char* innerView) {
    auto* reads = static_cast<Reads*>(user);
    if (action == SQLITE_READ && table) {
        if (innerView)
            reads->views.insert(innerView);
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

std::string text(const char* p) {
    return p ? p : "";
}

struct TableColumn {
    std::string name;
    std::string declared;
    int pk = 0;  // position in the primary key, 0 when not part of it
    bool notNull = false;
    bool generated = false;  // computed by the table itself, never written
};

struct TableInfo {
    std::vector<TableColumn> columns;
    bool hasRowid = true;
    bool ipkAlias = false;  // a single INTEGER PRIMARY KEY: the rowid under another name
};

TableInfo readTable(sqlite3* db, const std::string& table) {
    TableInfo info;
    Statement s = prepare(
        db, "SELECT name, type, pk, \"notnull\", hidden FROM pragma_table_xinfo(?1, 'main')");
    bind(s.get(), 1, DbValue::ofText(table).view());
    while (step(s.get())) {
        TableColumn c;
        c.name = text(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
        c.declared = text(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1)));
        c.pk = sqlite3_column_int(s.get(), 2);
        c.notNull = sqlite3_column_int(s.get(), 3) != 0;
        const int hidden = sqlite3_column_int(s.get(), 4);
        c.generated = hidden == 2 || hidden == 3;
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

// True when the statement's program folds rows together: an aggregate anywhere, even one the
// text does not show as such (count(*) without GROUP BY gives one row for the whole table).
bool foldsRows(sqlite3* db, sqlite3_stmt* s) {
    Statement explain = prepare(db, std::string("EXPLAIN ") + sqlite3_sql(s));
    while (step(explain.get())) {
        std::string opcode =
            text(reinterpret_cast<const char*>(sqlite3_column_text(explain.get(), 1)));
        if (opcode.starts_with("Agg"))
            return true;
    }
    return false;
}

// The one table whose rows the statement shows one by one; empty when there is none.
std::string traceTable(sqlite3* db, sqlite3_stmt* s, const Reads& reads,
                       const std::optional<SimpleSelect>& form) {
    if (!form || reads.throughViewOrElsewhere || reads.mainTables.size() != 1)
        return {};
    if (foldsRows(db, s))
        return {};
    return *reads.mainTables.begin();
}

// Per result column: the table column it shows as it is, or "" for anything computed. The
// engine names an origin for a scalar subquery's column too, so only the statement's own
// text tells a plain column from one taken through a subquery or an expression.
std::vector<std::string> plainOrigins(sqlite3_stmt* s, const std::string& table,
                                      const SimpleSelect& form) {
    const auto count = static_cast<std::size_t>(sqlite3_column_count(s));
    std::vector<std::string> origin(count);
    const auto stars = static_cast<std::size_t>(
        std::count(form.items.begin(), form.items.end(), SimpleSelect::Item::Star));
    const std::size_t others = form.items.size() - stars;
    if (count < others || (stars && (count - others) % stars != 0) || (!stars && count != others))
        return origin;  // the text and the columns disagree: trust neither
    const std::size_t perStar = stars ? (count - others) / stars : 0;
    std::size_t c = 0;
    for (SimpleSelect::Item item : form.items) {
        const std::size_t width = item == SimpleSelect::Item::Star ? perStar : 1;
        for (std::size_t k = 0; k < width; ++k, ++c) {
            if (item == SimpleSelect::Item::Other)
                continue;
            const int i = static_cast<int>(c);
            if (text(sqlite3_column_table_name(s, i)) == table &&
                text(sqlite3_column_database_name(s, i)) == "main")
                origin[c] = text(sqlite3_column_origin_name(s, i));
        }
    }
    return origin;
}

std::vector<ColumnInfo> describeColumns(sqlite3_stmt* s, const TableInfo& info,
                                        const std::vector<std::string>& origin) {
    std::vector<ColumnInfo> columns;
    for (int c = 0; c < sqlite3_column_count(s); ++c) {
        ColumnInfo col;
        col.name = text(sqlite3_column_name(s, c));
        // The engine traces a column through views and subqueries to the table it reads.
        col.tableName = text(sqlite3_column_table_name(s, c));
        DeclaredType d = mapDeclaredType(text(sqlite3_column_decltype(s, c)));
        col.type = d.type;
        col.definedSize = d.size;
        col.precision = d.precision;
        col.scale = d.scale;
        col.autoIncrement = d.counter;
        col.attributes = kFldIsNullable;
        if (const TableColumn* tc = findColumn(info, origin[static_cast<std::size_t>(c)])) {
            if (tc->pk > 0)
                col.attributes |= kFldKeyColumn;
            if (tc->notNull)
                col.attributes &= ~kFldIsNullable;
            if (info.ipkAlias && tc->pk == 1)
                col.autoIncrement = true;
        }
        columns.push_back(std::move(col));
    }
    return columns;
}

// True when a SELECT of the statement, or of a view it reads, is compound. The engine then
// names the table of one of its parts for a column whose rows come from all of them.
bool hasCompoundPart(sqlite3* db, std::string_view own, const Reads& reads) {
    auto compound = [](std::string_view sql) {
        for (const SqlToken& t : tokenizeSql(sql))
            if (t.isWord("union") || t.isWord("intersect") || t.isWord("except"))
                return true;
        return false;
    };
    if (compound(own))
        return true;
    for (const std::string& view : reads.views) {
        Statement s =
            prepare(db,
                    "SELECT sql FROM sqlite_schema WHERE type = 'view' AND name = ?1"
                    " UNION ALL"
                    " SELECT sql FROM sqlite_temp_schema WHERE type = 'view' AND name = ?1");
        bind(s.get(), 1, DbValue::ofText(view).view());
        while (step(s.get()))
            if (compound(text(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)))))
                return true;
    }
    return false;
}

// The shown columns that hold the primary key; empty when it cannot identify a row: not all
// of it is shown, or a key column may be NULL (several rows could then share one key).
std::vector<std::size_t> shownKey(const TableInfo& info, const std::vector<std::string>& origin) {
    std::vector<std::size_t> key;
    for (const auto& tc : info.columns) {
        if (tc.pk == 0)
            continue;
        const bool unique = tc.notNull || !info.hasRowid || info.ipkAlias;
        auto at = std::find(origin.begin(), origin.end(), tc.name);
        if (!unique || at == origin.end())
            return {};
        key.push_back(static_cast<std::size_t>(at - origin.begin()));
    }
    return key;
}

// The rowid under a name that no column of the table takes; empty when all are taken.
std::string freeRowidName(const TableInfo& info) {
    for (const char* name : {"rowid", "_rowid_", "oid"})
        if (!findColumn(info, name))
            return name;
    return {};
}

// The statement with the rowid added as its last result column, so that every ordinal and
// every name in it keeps its meaning. Null when the engine does not take it as expected.
Statement withRowid(sqlite3* db, std::string_view sql, const SimpleSelect& form,
                    const std::string& table, const std::string& rowidName, int count) {
    std::string rewritten(sql.substr(0, form.fromOffset));
    rewritten += ", " + form.qualifier + "." + rowidName + " ";
    rewritten += sql.substr(form.fromOffset);
    Reads again;
    Statement s;
    try {
        s = prepareRecording(db, rewritten, again);
    } catch (const Exception&) {
        return {};
    }
    if (!s || sqlite3_column_count(s.get()) != count + 1 ||
        text(sqlite3_column_table_name(s.get(), count)) != table)
        return {};
    return s;
}

bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The statement's rows from a rowid on, for a statement that reads a whole table as it is: its
// own text up to the end of FROM, then the range. The column that holds the rowid is the hidden
// one, or the key that is the rowid under another name. Null when the statement is anything
// else (a view, a condition, an order of its own) or the engine takes the text otherwise.
Statement rangedRead(sqlite3* db, const StatementShape& shape, const TableTarget& target,
                     const TableInfo& info, std::size_t& rangeColumn) {
    std::string rowid;
    if (target.hiddenRowid) {
        rangeColumn = *target.hiddenRowid;
        rowid = target.rowidName;
    } else if (info.ipkAlias && target.key.size() == 1 &&
               std::any_of(info.columns.begin(), info.columns.end(), [&](const TableColumn& c) {
                   return c.pk == 1 && c.name == target.origin[target.key[0]];
               })) {
        rangeColumn = target.key[0];
        rowid = quoteIdentifier(target.origin[rangeColumn]);
    } else {
        return {};
    }
    const std::string text = sqlite3_sql(shape.statement.get());
    const std::optional<SimpleSelect> form = matchSimpleSelect(text);
    if (!form || !form->plain || !sameName(form->table, target.table))
        return {};
    const std::string column = form->qualifier + "." + rowid;
    const std::string ranged =
        text.substr(0, form->fromEndOffset) + " WHERE " + column + " >= ?1 ORDER BY " + column;
    Statement s;
    try {
        s = prepare(db, ranged);
    } catch (const Exception&) {
        return {};
    }
    if (!s || sqlite3_column_count(s.get()) != static_cast<int>(shape.columns.size()))
        return {};
    return s;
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
    // The first statement of the text, as the engine took it.
    const std::string own = sqlite3_sql(s);
    const std::optional<SimpleSelect> form = matchSimpleSelect(own);
    const std::string table = traceTable(db, s, reads, form);

    TableInfo info;
    std::vector<std::string> origin(static_cast<std::size_t>(count));
    if (!table.empty()) {
        info = readTable(db, table);
        origin = plainOrigins(s, table, *form);
    }
    shape.columns = describeColumns(s, info, origin);
    const bool named = std::any_of(shape.columns.begin(), shape.columns.end(),
                                   [](const ColumnInfo& c) { return !c.tableName.empty(); });
    if (named && hasCompoundPart(db, own, reads))
        for (ColumnInfo& c : shape.columns)
            c.tableName.clear();
    // Every shown value must be a table value as it is; a computed one could not be stored.
    if (table.empty()) {
        shape.readOnlyReason =
            "its rows do not each come from one row of one table (a view, a join, grouping, "
            "DISTINCT or a compound query)";
        return shape;
    }
    for (std::size_t c = 0; c < origin.size(); ++c) {
        if (!origin[c].empty())
            continue;
        const std::string& shown = shape.columns[c].name;
        shape.readOnlyReason = shown.empty()
                                   ? "column " + std::to_string(c + 1) +
                                         " has no name, so its values cannot be stored back"
                                   : "column \"" + shown + "\" is not a column of " + table +
                                         " as it is, so its values cannot be stored back";
        return shape;
    }

    TableTarget target;
    target.table = table;
    target.origin = origin;
    target.key = shownKey(info, origin);
    if (info.hasRowid)
        target.rowidName = freeRowidName(info);
    if (target.key.empty()) {
        // No usable key among the shown columns: carry the rowid as a hidden last column.
        const std::string untold = "no primary key of " + table +
                                   " is among its columns, and its rows cannot be told "
                                   "apart by ";
        if (!info.hasRowid) {
            shape.readOnlyReason = untold + "a rowid either (the table has none)";
            return shape;
        }
        if (target.rowidName.empty()) {
            shape.readOnlyReason = untold +
                                   "their rowid either (columns of the table take all "
                                   "of its names)";
            return shape;
        }
        Statement carried = withRowid(db, own, *form, table, target.rowidName, count);
        if (!carried) {
            shape.readOnlyReason = untold +
                                   "their rowid either (the statement's form does not "
                                   "allow adding it)";
            return shape;
        }
        shape.statement = std::move(carried);
        ColumnInfo rowid;
        rowid.name = target.rowidName;
        rowid.tableName = table;
        rowid.type = DataType::BigInt;
        rowid.attributes = kFldRowID | kFldKeyColumn;
        shape.columns.push_back(std::move(rowid));
        target.origin.emplace_back();
        target.hiddenRowid = static_cast<std::size_t>(count);
        target.key.push_back(static_cast<std::size_t>(count));
    }
    shape.ranged = rangedRead(db, shape, target, info, shape.rangeColumn);
    if (sqlite3_db_readonly(db, "main") == 1) {
        const char* path = sqlite3_db_filename(db, "main");
        const std::string name =
            path && *path ? std::filesystem::path(path).filename().string() : "the file";
        shape.readOnlyReason =
            name + " is open read-only: the file, or the disk it is on, allows no writing";
        return shape;
    }
    for (std::size_t c = 0; c < shape.columns.size(); ++c) {
        const TableColumn* tc = findColumn(info, target.origin[c]);
        if (tc && !tc->generated && !shape.columns[c].autoIncrement)
            shape.columns[c].attributes |= kFldUpdatable;
    }
    for (const auto& tc : info.columns)
        if (!tc.generated && mapDeclaredType(tc.declared).counter && !(info.ipkAlias && tc.pk == 1))
            target.counters.push_back(tc.name);
    shape.target = std::move(target);
    return shape;
}

}  // namespace tf::ado::sqlite
