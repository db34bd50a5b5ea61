#include "statement_shape.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "plan_shape.h"
#include "platform/system/exception.h"

namespace tf::ado::postgres {
namespace {

struct TableColumn {
    std::string name;
    bool notNull = false;
    bool numbered = false;   // an identity column or one that a sequence numbers
    bool generated = false;  // computed by the server, never written
    bool inKey = false;
};

struct TableInfo {
    char kind = 0;  // 'r' for an ordinary table
    std::string schema;
    std::string name;
    std::map<int, TableColumn> columns;  // by attribute number
};

TableInfo readTable(Session& session, Oid table) {
    Params params;
    params.add(std::to_string(table));
    Result r = session.exec(
        "SELECT c.relkind, n.nspname, c.relname, a.attnum, a.attname, a.attnotnull,"
        " a.attidentity <> '' OR coalesce(pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%', false),"
        " a.attgenerated <> '', coalesce(a.attnum = ANY (i.indkey::int2[]), false)"
        " FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
        " JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped"
        " LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum"
        " LEFT JOIN pg_index i ON i.indrelid = c.oid AND i.indisprimary"
        " WHERE c.oid = $1::oid",
        params);
    TableInfo info;
    auto yes = [&](int row, int column) { return PQgetvalue(r.get(), row, column)[0] == 't'; };
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        info.kind = PQgetvalue(r.get(), row, 0)[0];
        info.schema = PQgetvalue(r.get(), row, 1);
        info.name = PQgetvalue(r.get(), row, 2);
        TableColumn c;
        c.name = PQgetvalue(r.get(), row, 4);
        c.notNull = yes(row, 5);
        c.numbered = yes(row, 6);
        c.generated = yes(row, 7);
        c.inKey = yes(row, 8);
        info.columns[std::atoi(PQgetvalue(r.get(), row, 3))] = std::move(c);
    }
    return info;
}

// The plain name of each table that a result column comes from, by its OID. The table read in
// full already is named; the others, if any, are looked up together in one query.
std::map<Oid, std::string> tableNames(Session& session, const PGresult* description,
                                      Oid readTableOid, const TableInfo& readInfo) {
    std::map<Oid, std::string> names;
    if (readTableOid != InvalidOid && !readInfo.name.empty())
        names[readTableOid] = readInfo.name;
    std::string missing;  // an oid[] literal
    for (int c = 0; c < PQnfields(description); ++c) {
        const Oid t = PQftable(description, c);
        if (t == InvalidOid || names.contains(t))
            continue;
        names[t];  // filled below; an OID the catalogue no longer holds stays unnamed
        // Appended piecewise: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
        if (!missing.empty())
            missing += ',';
        missing += std::to_string(t);
    }
    if (missing.empty())
        return names;
    Params params;
    params.add("{" + missing + "}");
    Result r =
        session.exec("SELECT oid, relname FROM pg_class WHERE oid = ANY ($1::oid[])", params);
    for (int row = 0; row < PQntuples(r.get()); ++row)
        names[static_cast<Oid>(std::strtoul(PQgetvalue(r.get(), row, 0), nullptr, 10))] =
            PQgetvalue(r.get(), row, 1);
    return names;
}

// The plan of the statement, or nullopt when the server cannot explain it (a SHOW, say).
std::optional<PlanShape> explain(Session& session, const std::string& sql) {
    try {
        Result r = session.exec("EXPLAIN (VERBOSE, FORMAT JSON) " + sql, Params{});
        std::string json;
        for (int row = 0; row < PQntuples(r.get()); ++row)
            json += PQgetvalue(r.get(), row, 0);
        return readPlan(json);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

}  // namespace

StatementShape analyseStatement(Session& session, const std::string& sql) {
    StatementShape shape;
    PGconn* conn = session.connection();
    check(PQprepare(conn, "", sql.c_str(), 0, nullptr), conn);
    Result description = check(PQdescribePrepared(conn, ""), conn);
    const int count = PQnfields(description.get());
    if (count == 0)
        return shape;
    std::optional<PlanShape> plan = explain(session, sql);
    // A statement that changes data is never run to read rows from it.
    if (plan && plan->modifiesData)
        return shape;
    shape.returnsRows = true;
    shape.query = plan.has_value();

    // The one table that every column with an origin comes from.
    Oid table = 0;
    bool oneTable = plan && plan->relation;
    for (int c = 0; c < count && oneTable; ++c) {
        Oid t = PQftable(description.get(), c);
        if (t == InvalidOid)
            continue;
        oneTable = table == 0 || t == table;
        table = t;
    }
    TableInfo info;
    if (oneTable && table != 0)
        info = readTable(session, table);
    // Views and other relations report their own columns but hold no rows of their own.
    const bool traceable = oneTable && info.kind == 'r' && *plan->relation == info.name &&
                           *plan->schema == info.schema;

    const std::map<Oid, std::string> names =
        tableNames(session, description.get(), oneTable ? table : InvalidOid, info);

    TableTarget target;
    std::vector<int> shownAttributes;
    for (int c = 0; c < count; ++c) {
        ColumnType type =
            mapColumnType(PQftype(description.get(), c), PQfmod(description.get(), c));
        ColumnInfo col;
        col.name = PQfname(description.get(), c);
        if (auto named = names.find(PQftable(description.get(), c)); named != names.end())
            col.tableName = named->second;
        col.type = type.type;
        col.definedSize = type.size;
        col.precision = type.precision;
        col.scale = type.scale;
        col.attributes = kFldIsNullable;
        std::string origin;
        if (traceable && PQftable(description.get(), c) == table) {
            int attribute = PQftablecol(description.get(), c);
            auto it = info.columns.find(attribute);
            if (it != info.columns.end()) {
                const TableColumn& tc = it->second;
                origin = tc.name;  // read back after a store, also where it is shown again
                if (tc.notNull)
                    col.attributes &= ~kFldIsNullable;
                col.autoIncrement = tc.numbered;
                // A column shown twice is the key and written through its first showing only.
                bool first = std::find(shownAttributes.begin(), shownAttributes.end(), attribute) ==
                             shownAttributes.end();
                shownAttributes.push_back(attribute);
                if (first && tc.inKey) {
                    col.attributes |= kFldKeyColumn;
                    target.key.push_back(static_cast<std::size_t>(c));
                }
                if (first && !tc.numbered && !tc.generated)
                    col.attributes |= kFldUpdatable;
            }
        }
        target.origin.push_back(std::move(origin));
        target.types.push_back(PQftype(description.get(), c));
        target.columnTypes.push_back(type);
        shape.columnTypes.push_back(type);
        shape.columns.push_back(std::move(col));
    }
    // Rows are found by the primary key, which must be shown whole; without one the rows stay
    // readable but cannot be changed.
    auto keySize = std::count_if(info.columns.begin(), info.columns.end(),
                                 [](const auto& entry) { return entry.second.inKey; });
    const bool keyShown = keySize > 0 && static_cast<std::size_t>(keySize) == target.key.size();
    if (!traceable || !keyShown) {
        for (ColumnInfo& col : shape.columns)
            col.attributes &= ~kFldUpdatable;
        return shape;
    }
    target.table = quoteIdentifier(info.schema) + "." + quoteIdentifier(info.name);
    shape.target = std::move(target);
    return shape;
}

}  // namespace tf::ado::postgres
