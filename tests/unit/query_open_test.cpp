// Opening the query on real files: the fields it makes, and every way the opening can fail.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "data/ado_query.h"
#include "demo_database.h"
#include "platform/db/base_table.h"
#include "platform/db/fields.h"
#include "platform/system/codepage.h"
#include "platform/system/escape.h"
#include "platform/system/exception.h"
#include "support/base_table_check.h"
#include "support/failure_recorder.h"
#include "support/hang_guard.h"
#include "support/query_fixture.h"
#include "support/temp_dir.h"

namespace tf {
namespace {

using test::kConnection;
using test::makeQuery;

// Gives each test an empty folder of its own and a recorder for failures. The tests name the
// database simply as 1234.mdb, so that folder has to be the working directory for as long as the
// fixture lives. A failed opening does not throw out of makeQuery: its message lands in escapes
// and the query comes back closed. That is why a test looks at escapes.messages first and at the
// query's fields and rows after it.
class QueryOpen : public testing::Test {
protected:
    test::TempDir dir{true};
    test::FailureRecorder escapes;
};

TEST_F(QueryOpen, DemoTableGivesOneTypedFieldPerColumn) {
    demo::createDemoDatabase("1234.mdb");
    auto q = makeQuery();
    // The streamed text is evaluated only when the assertion fails, so front() is never called on
    // an empty list.
    ASSERT_TRUE(escapes.messages.empty()) << escapes.messages.front();
    ASSERT_TRUE(q->active());
    EXPECT_EQ(q->state(), TDataSetState::dsBrowse);
    EXPECT_EQ(q->recordCount(), 12u);
    EXPECT_TRUE(q->canModify());
    // The statement is held as lines of text, and even a single line ends in CR LF.
    EXPECT_EQ(q->command().commandText(), u"select * from 資料表1\r\n");
    EXPECT_EQ(q->cursorType(), ado::CursorType::Static);

    struct Expected {
        const char* name;
        TFieldType type;
        std::int64_t size;
        bool readOnly;
    };
    const Expected expected[] = {
        {"id", TFieldType::ftAutoInc, 0, true},        {"ab", TFieldType::ftWideString, 50, false},
        {"cf", TFieldType::ftWideString, 50, false},   {"amount", TFieldType::ftFloat, 0, false},
        {"created", TFieldType::ftDateTime, 0, false}, {"done", TFieldType::ftBoolean, 0, false},
        {"notes", TFieldType::ftMemo, 0, false},
    };
    // Stops the test on a wrong count, because the loop below indexes the fields by the length of
    // the expected list.
    ASSERT_EQ(q->fieldCount(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(q->field(i).fieldName(), expected[i].name);
        EXPECT_EQ(q->field(i).dataType(), expected[i].type);
        EXPECT_EQ(q->field(i).size(), expected[i].size);
        EXPECT_EQ(q->field(i).readOnly(), expected[i].readOnly);
    }
}

// Makes one table with a column for each declared type and compares the field that each column
// gives. The declared text is all that tells the columns apart, since the table has no rows whose
// values could hint at a type.
TEST_F(QueryOpen, EveryDeclaredTypeMapsToItsFieldClass) {
    struct Case {
        const char* declared;
        TFieldType type;
        std::int64_t size;
    };
    // The size is the declared length for text and binary columns and the number of decimals for
    // ftBCD: DECIMAL(18,6) gives 6. A whole number of up to nine digits fits 32 bits, so
    // NUMERIC(9,0) becomes ftInteger, while NUMERIC(12,0) does not fit and stays ftBCD with size
    // 0. A missing or unknown type falls back to ftWideString, and the length of an unknown one is
    // dropped, as WHATEVER(3) shows.
    const Case cases[] = {
        {"COUNTER", TFieldType::ftAutoInc, 0},
        {"TEXT(50)", TFieldType::ftWideString, 50},
        {"varchar(12)", TFieldType::ftWideString, 12},
        {"NVARCHAR(7)", TFieldType::ftWideString, 7},
        {"ALPHANUMERIC(3)", TFieldType::ftWideString, 3},
        {"TEXT", TFieldType::ftWideString, 0},
        {"CHAR(10)", TFieldType::ftWideString, 10},
        {"NCHAR(4)", TFieldType::ftWideString, 4},
        {"MEMO", TFieldType::ftMemo, 0},
        {"LONGTEXT", TFieldType::ftMemo, 0},
        {"LONGCHAR", TFieldType::ftMemo, 0},
        {"NOTE", TFieldType::ftMemo, 0},
        {"CLOB", TFieldType::ftMemo, 0},
        {"BYTE", TFieldType::ftWord, 0},
        {"TINYINT", TFieldType::ftWord, 0},
        {"SHORT", TFieldType::ftSmallint, 0},
        {"SMALLINT", TFieldType::ftSmallint, 0},
        {"INTEGER2", TFieldType::ftSmallint, 0},
        {"LONG", TFieldType::ftInteger, 0},
        {"INT", TFieldType::ftInteger, 0},
        {"INTEGER", TFieldType::ftInteger, 0},
        {"INTEGER4", TFieldType::ftInteger, 0},
        {"BIGINT", TFieldType::ftLargeint, 0},
        {"SINGLE", TFieldType::ftFloat, 0},
        {"REAL", TFieldType::ftFloat, 0},
        {"FLOAT4", TFieldType::ftFloat, 0},
        {"DOUBLE", TFieldType::ftFloat, 0},
        {"FLOAT", TFieldType::ftFloat, 0},
        {"FLOAT8", TFieldType::ftFloat, 0},
        {"NUMBER", TFieldType::ftFloat, 0},
        {"CURRENCY", TFieldType::ftBCD, 4},
        {"MONEY", TFieldType::ftBCD, 4},
        {"DECIMAL(18,6)", TFieldType::ftBCD, 6},
        {"NUMERIC(9,0)", TFieldType::ftInteger, 0},
        {"NUMERIC(12,0)", TFieldType::ftBCD, 0},
        {"BIT", TFieldType::ftBoolean, 0},
        {"YESNO", TFieldType::ftBoolean, 0},
        {"LOGICAL", TFieldType::ftBoolean, 0},
        {"BOOLEAN", TFieldType::ftBoolean, 0},
        {"DATETIME", TFieldType::ftDateTime, 0},
        {"DATE", TFieldType::ftDateTime, 0},
        {"TIME", TFieldType::ftDateTime, 0},
        {"TIMESTAMP", TFieldType::ftDateTime, 0},
        {"BINARY(16)", TFieldType::ftVarBytes, 16},
        {"VARBINARY(8)", TFieldType::ftVarBytes, 8},
        {"LONGBINARY", TFieldType::ftBlob, 0},
        {"OLEOBJECT", TFieldType::ftBlob, 0},
        {"IMAGE", TFieldType::ftBlob, 0},
        {"BLOB", TFieldType::ftBlob, 0},
        {"GENERAL", TFieldType::ftBlob, 0},
        {"GUID", TFieldType::ftGuid, 38},
        {"UNIQUEIDENTIFIER", TFieldType::ftGuid, 38},
        {"", TFieldType::ftWideString, 0},
        {"WHATEVER(3)", TFieldType::ftWideString, 0},
    };
    // The key k comes first, so case i is column c<i> and field i + 1. The entry with an empty
    // type leaves a column with a name only, which SQLite accepts.
    std::string create = "CREATE TABLE \"資料表1\" (k INTEGER PRIMARY KEY";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        create += ", c" + std::to_string(i) + " " + cases[i].declared;
    test::execSql("1234.mdb", create + ")");

    auto q = makeQuery();
    ASSERT_TRUE(escapes.messages.empty()) << escapes.messages.front();
    ASSERT_EQ(q->fieldCount(), std::size(cases) + 1);
    // INTEGER PRIMARY KEY is SQLite's name for the rowid, which the database numbers itself, so k
    // is a counter although the plain INTEGER column among the cases is ftInteger.
    EXPECT_EQ(q->field(0).dataType(), TFieldType::ftAutoInc);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].declared);
        const TField& f = q->field(i + 1);
        EXPECT_EQ(f.fieldName(), "c" + std::to_string(i));
        EXPECT_EQ(f.dataType(), cases[i].type);
        EXPECT_EQ(f.size(), cases[i].size);
        // Counters are numbered by the database; every other column of the table is writable.
        EXPECT_EQ(f.readOnly(), cases[i].type == TFieldType::ftAutoInc);
    }
}

// Names must be unique without regard to case, and they are given from left to right, so a name
// made up for an earlier column can push aside one that a later column asks for.
TEST_F(QueryOpen, DuplicateAndUnnamedColumnsGetFreeNames) {
    test::execSql("1234.mdb", "CREATE TABLE t (ab TEXT(5), cf INT)");
    auto q = makeQuery(kConnection, {"select ab, ab as \"AB\", 1 as \"\", ab as \"ab_1\", 2 as "
                                     "\"\", cf as COLUMN3, 3 as \"\" from t"});
    ASSERT_TRUE(escapes.messages.empty()) << escapes.messages.front();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < q->fieldCount(); ++i)
        names.push_back(q->field(i).fieldName());
    // AB clashes with ab and becomes AB_1; the ab_1 that follows clashes with that and becomes
    // ab_1_1. Unnamed columns are counted by themselves, not by position: the first two get
    // COLUMN1 and COLUMN2, and the third skips COLUMN3, which cf already holds, and gets COLUMN4.
    EXPECT_EQ(names, (std::vector<std::string>{"ab", "AB_1", "COLUMN1", "ab_1_1", "COLUMN2",
                                               "COLUMN3", "COLUMN4"}));
    // Computed values are shown, and the result, no longer a plain view of the table, is
    // never written.
    EXPECT_FALSE(q->canModify());
    EXPECT_TRUE(q->field(0).readOnly());
    EXPECT_TRUE(q->field(2).readOnly());
}

// A result can be written only if each of its rows is one row of one table. Whatever hides that, a
// view, a join, a second table in a subquery, an aggregate or DISTINCT, makes it read-only, but it
// still opens without a failure.
TEST_F(QueryOpen, RowsThatCannotBeTracedToOneTableAreReadOnly) {
    test::execSql("1234.mdb",
                  "CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT); CREATE TABLE u (id INTEGER "
                  "PRIMARY KEY, b TEXT);"
                  "INSERT INTO t VALUES (1, 'x'); INSERT INTO u VALUES (1, 'y');"
                  "CREATE VIEW v AS SELECT * FROM t;");
    struct Case {
        const char* sql;
        bool canModify;
    };
    // The statement with the subquery shows only rows of t and is read-only all the same: naming a
    // second table is enough. The view is refused too, although it is no more than a select over
    // t.
    const Case cases[] = {
        {"select * from t", true},
        {"select a, id from t where id > 0 order by a", true},
        {"select a from t", true},  // no key shown: the rowid is carried instead
        {"select * from v", false},
        {"select t.a, u.b from t join u on t.id = u.id", false},
        {"select a from t where id in (select id from u)", false},
        {"select count(*) from t", false},
        {"select distinct a from t", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto q = makeQuery(kConnection, {c.sql});
        ASSERT_TRUE(escapes.messages.empty()) << escapes.messages.front();
        ASSERT_TRUE(q->active());
        EXPECT_EQ(q->canModify(), c.canModify);
        // The carried rowid never becomes a field.
        for (std::size_t i = 0; i < q->fieldCount(); ++i)
            EXPECT_NE(q->field(i).fieldName(), "rowid");
    }
}

// The fields' tables name the grid: the engine traces columns through views and subqueries to
// the table they read; a computed value names none. A compound statement names none either,
// as the engine would name one of its parts only.
TEST_F(QueryOpen, FieldsKnowTheTableTheirValuesComeFrom) {
    // vo reads one of its parts through another view, vt, so the union is also tried where the
    // outer statement shows nothing of it.
    test::execSql("1234.mdb",
                  R"(CREATE TABLE "資料表1" (id INTEGER PRIMARY KEY, ab TEXT(50), cf TEXT(50));
                     CREATE TABLE u (id INTEGER PRIMARY KEY, y TEXT);
                     CREATE TABLE "Orders" (n INT);
                     INSERT INTO "資料表1" VALUES (1, 'a', 'c'); INSERT INTO u VALUES (1, 'y');
                     CREATE VIEW v AS SELECT id, ab || '!' AS shout, cf FROM "資料表1";
                     CREATE VIEW vj AS SELECT "資料表1".id, y FROM "資料表1" JOIN u USING (id);
                     CREATE VIEW vt AS SELECT ab FROM "資料表1";
                     CREATE VIEW vo AS SELECT ab FROM vt UNION ALL SELECT y FROM u;)");
    struct Case {
        const char* sql;
        const char* fields;  // each field's table, joined by '|'
        // The one table shared by the fields that have a table, "" if they name two or none.
        // Fields without a table do not count against it: "|資料表1" still gives 資料表1, while "資料表1|u"
        // gives "".
        const char* base;
    };
    // A name here does not mean that the rows can be written. The view and the subquery in the
    // WHERE clause both name a base table, though results of that form are read-only.
    const Case cases[] = {
        {"select * from 資料表1", "資料表1|資料表1|資料表1", "資料表1"},
        {"select cf, ab from 資料表1", "資料表1|資料表1", "資料表1"},  // rowid carried, no field
        {"select 資料表1.ab, u.y from 資料表1 join u using (id)", "資料表1|u", ""},
        {"select 1+1", "", ""},
        {"select 1+1 as two, ab from 資料表1", "|資料表1", "資料表1"},
        {"select count(*) from 資料表1", "", ""},
        // As the file names it, not as the statement spells it.
        {"select * from orders", "Orders", "Orders"},
        // Through a view: the table behind it, for the view's plain columns.
        {"select * from v", "資料表1||資料表1", "資料表1"},
        {"select * from vj", "資料表1|u", ""},
        {"select * from (select ab from 資料表1)", "資料表1", "資料表1"},
        {"select ab from 資料表1 where id in (select id from u)", "資料表1", "資料表1"},
        {"select id, (select y from u) from 資料表1", "資料表1|u", ""},
        // Rows of two tables in one column.
        {"select ab from 資料表1 union all select y from u", "", ""},
        {"select * from vo", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // The literals here are UTF-8 while the query takes its SQL in the user's code page, so
        // the statement is converted before it is handed over.
        auto q = makeQuery(kConnection, {codepage::ansiFromUtf8(c.sql)});
        ASSERT_TRUE(escapes.messages.empty()) << escapes.messages.front();
        ASSERT_TRUE(q->active());
        test::expectBaseTables(*q, c.fields, c.base);
    }
}

// The table's name reaches the field in the code page its name does.
TEST_F(QueryOpen, TableNameIsInTheUsersCodePage) {
    demo::createDemoDatabase("1234.mdb");
    // Must come before makeQuery, as the names are converted while the query opens. It is declared
    // before q and so outlives it: the query is closed before the code page is put back.
    codepage::ScopedCodePage big5("BIG5");
    auto q = makeQuery();
    ASSERT_TRUE(escapes.messages.empty()) << escapes.messages.front();
    // The literal is in two parts because a hex escape takes every hex digit that follows it: with
    // the 1 directly after \xED, the compiler would read \xED1 as one escape too large for a char.
    const std::string inBig5 =
        "\xB8\xEA\xAE\xC6\xAA\xED"
        "1";
    EXPECT_EQ(q->fieldByName("ab").tableName(), inBig5);
    EXPECT_EQ(baseTableName(*q), inBig5);
}

// The demo table grown for trying a large table: the rows asked for, all readable, and growing
// again to fewer rows adds nothing.
TEST_F(QueryOpen, DemoTableGrowsToTheRowsAskedFor) {
    demo::createDemoDatabase("1234.mdb");
    // The number is the total wanted, not the number to add: the 12 demo rows count towards the
    // 500, and the second call finds more than its 100 there already.
    demo::growDemoTable("1234.mdb", 500);
    demo::growDemoTable("1234.mdb", 100);
    auto q = makeQuery();
    ASSERT_TRUE(escapes.messages.empty()) << escapes.messages.front();
    EXPECT_EQ(q->recordCount(), 500u);
    // Rows are counted from 0, so 499 is the last of the 500.
    EXPECT_EQ(q->field(1).displayTextAt(499), "item 500");
    EXPECT_TRUE(q->canModify());
}

// A column the table computes itself is shown, and refuses a value at once with the field's own
// message instead of failing later in the store.
TEST_F(QueryOpen, GeneratedColumnsAreReadOnlyFields) {
    // twice is worked out whenever it is read, and kept is stored in the file. Both kinds must be
    // refused, even though one of them takes up room in the row like any other column.
    test::execSql("1234.mdb",
                  "CREATE TABLE 資料表1 (id INTEGER PRIMARY KEY, ab TEXT,"
                  " twice INT AS (id * 2), kept TEXT AS (ab || '!') STORED);"
                  "INSERT INTO 資料表1 (ab) VALUES ('x')");
    auto q = makeQuery();
    // The computed columns make only their own fields read-only; the table as a whole can still be
    // edited.
    ASSERT_TRUE(q->canModify());
    EXPECT_FALSE(q->fieldByName("ab").readOnly());
    // The dataset is put into edit state first, so that the refusals below come from the fields
    // and not from a dataset that is not being edited.
    q->edit();
    for (const char* name : {"twice", "kept"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(q->fieldByName(name).readOnly());
        try {
            q->fieldByName(name).setValue(Variant("5"));
            ADD_FAILURE() << "a computed column took a value";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.message(), std::string("Field '") + name + "' cannot be modified");
        }
    }
    // A refused value does not end the edit: the same record still takes a value for ab and is
    // posted.
    q->fieldByName("ab").setValue(Variant("y"));
    q->post();
    // The row began as 'x' with 'x!' in kept, so 'y!' can only come from reading the record again
    // after the post.
    EXPECT_EQ(q->fieldByName("kept").displayText(), "y!");  // read back as stored
}

// A Unix socket bound at `path`; the name stays when the socket is closed.
void bindSocket(const std::string& path) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less than the array's size, so that a zero byte is left after the path: copy() adds
    // none, and the address was zeroed above. ASSERT_LT leaves only this function, which must
    // therefore return void, as prepare's type asks for anyway.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    EXPECT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(s);
}

// Each bad file or statement: one failure handed on, the query closed without fields, the
// file's bytes as they were, and no file made where there was none.
struct BadInput {
    // Names the case in the hang guard's text and, with other characters turned into '_', in the
    // name of the test.
    const char* label;
    // A plain function pointer, so a lambda given here can capture nothing; the path is all it
    // learns of the test.
    void (*prepare)(const std::string& path);
    // An empty string means that the query gets no line of SQL at all.
    const char* sql;
    const char* message;
};

// What is wrong differs in depth. A path that is no regular file is named by its kind, a file with
// foreign content by its format, and a damaged database with advice to replace it. An empty file
// is none of these: to SQLite it is a database without tables, so its failure is the missing
// table.
const BadInput kBadInputs[] = {
    {"missing file", [](const std::string&) {}, "select * from 資料表1",
     "\"1234.mdb\": unable to open database file: No such file or directory"},
    {"not a database", [](const std::string& p) { test::writeBytes(p, std::string(4096, 'x')); },
     "select * from 資料表1", "\"1234.mdb\" is not an SQLite 3 database file"},
    {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
     "select * from 資料表1", "\"1234.mdb\" is a folder, not a database file"},
    // Nothing that is no regular file is opened at all: a pipe would wait for a writer for ever.
    {"a named pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); },
     "select * from 資料表1", "\"1234.mdb\" is a named pipe (FIFO), not a database file"},
    {"a socket", bindSocket, "select * from 資料表1",
     "\"1234.mdb\" is a socket, not a database file"},
    {"a device", [](const std::string& p) { std::filesystem::create_symlink("/dev/null", p); },
     "select * from 資料表1", "\"1234.mdb\" is a character device, not a database file"},
    // The engine would read a journal left beside the file to roll it back.
    {"a named pipe as its journal",
     [](const std::string& p) {
         // The database itself is good here, so the refusal can only be due to the pipe beside it.
         demo::createDemoDatabase(p);
         ::mkfifo((p + "-journal").c_str(), 0644);
     },
     "select * from 資料表1", "\"1234.mdb-journal\" is a named pipe (FIFO), not a journal file"},
    {"empty file", [](const std::string& p) { test::writeBytes(p, ""); }, "select * from 資料表1",
     "no such table: 資料表1"},
    {"truncated database",
     [](const std::string& p) {
         demo::createDemoDatabase(p);
         // 1500 bytes keep the whole 100-byte SQLite header, so the file still passes for a
         // database and the damage shows only when its pages are read.
         test::writeBytes(p, test::readBytes(p).substr(0, 1500));
     },
     "select * from 資料表1",
     "database disk image is malformed: 1234.mdb in {D} is damaged; replace it with a copy that "
     "is not (a backup), or ask the one who sent it for a new one"},
    {"desktop database of another engine",
     [](const std::string& p) {
         std::string bytes(4096, '\0');
         // The signature is 15 characters long and replaces 15 bytes, so the file stays at 4096
         // bytes. Nothing else of that format is there: the signature alone must decide the
         // message.
         bytes.replace(4, 15, "Standard Jet DB");
         test::writeBytes(p, bytes);
     },
     "select * from 資料表1",
     "\"1234.mdb\" is in an older desktop-database format, which this program does not read; "
     "convert it to an SQLite 3 database first"},
    {"corrupt database",
     [](const std::string& p) {
         demo::createDemoDatabase(p);
         std::string bytes = test::readBytes(p);
         // Starts behind the 100-byte header, then overwrites bytes 100, 107, 114 and so on to the
         // end. With the header hit as well, the file could be refused as no database instead of
         // as a damaged one.
         for (std::size_t i = 100; i < bytes.size(); i += 7)
             bytes[i] = static_cast<char>(0xA5);
         test::writeBytes(p, bytes);
     },
     "select * from 資料表1",
     "database disk image is malformed: 1234.mdb in {D} is damaged; replace it with a copy that "
     "is not (a backup), or ask the one who sent it for a new one"},
    {"missing table", [](const std::string& p) { test::execSql(p, "CREATE TABLE other (a)"); },
     "select * from 資料表1", "no such table: 資料表1"},
    {"no statement", [](const std::string& p) { demo::createDemoDatabase(p); }, "",
     "ADOQuery1: Missing SQL property"},
    {"statement without rows", [](const std::string& p) { demo::createDemoDatabase(p); },
     "delete from 資料表1", "ADOQuery1: CommandText does not return a result set"},
};

// Adds the bad input as a parameter to the fixture, so each case runs as a test of its own with a
// new folder and an empty recorder.
class QueryOpenFailure : public QueryOpen, public testing::WithParamInterface<BadInput> {};

TEST_P(QueryOpenFailure, IsHandedOnOnceAndLeavesTheFileAlone) {
    const std::string path = dir.file("1234.mdb");
    GetParam().prepare(path);
    // Taken after prepare and before the opening, so that any difference found later is the
    // opening's doing. Both questions follow links: the link to a device exists but is no regular
    // file.
    const bool existed = std::filesystem::exists(path);
    // Only a regular file is read for comparison; reading the pipe here would make the test itself
    // wait for a writer.
    const bool file = std::filesystem::is_regular_file(path);
    const std::string before = file ? test::readBytes(path) : std::string();

    std::vector<std::string> sql;
    if (*GetParam().sql)
        sql.push_back(codepage::ansiFromUtf8(GetParam().sql));
    // Declared outside the block so that the query outlives the guard, which is there for the
    // opening alone and not for the checks after it.
    std::unique_ptr<TADOQuery> q;
    {
        const test::HangGuard guard(std::string("opening ") + GetParam().label);
        q = makeQuery(kConnection, sql);
    }

    // Stops the test unless there is exactly one message, as the next check reads the first. Two
    // would mean that the same failure was handed on twice.
    ASSERT_EQ(escapes.messages.size(), 1u);
    std::string expected = GetParam().message;  // {D}: the file's folder
    // Messages without the mark are compared as they stand. The folder is put in with its links
    // resolved, so the test also holds where the temporary folder is reached through a link.
    if (const auto at = expected.find("{D}"); at != std::string::npos)
        expected.replace(at, 3, std::filesystem::canonical(".").string());
    EXPECT_EQ(escapes.messages[0], expected);
    EXPECT_FALSE(q->active());
    EXPECT_EQ(q->fieldCount(), 0u);
    // For the missing file this shows that the opening did not create one.
    EXPECT_EQ(std::filesystem::exists(path), existed);
    if (file) {
        // This also holds for the delete statement, which is refused for giving no rows: the demo
        // rows must still be in the file.
        EXPECT_EQ(test::readBytes(path), before);
    }
    // The closed query refuses every operation with the dataset's name.
    try {
        q->edit();
        FAIL() << "edit on a closed query";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "ADOQuery1: Cannot perform this operation on a closed dataset");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, QueryOpenFailure, testing::ValuesIn(kBadInputs),
                         [](const auto& info) {
                             std::string name = info.param.label;
                             // GoogleTest takes only letters, digits and underscores in such a
                             // name, so "a named pipe" becomes a_named_pipe. Labels must still
                             // differ after this, because two tests of one suite cannot share a
                             // name. The cast keeps isalnum from getting a negative value, for
                             // which its result is undefined.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// A file that may not be written is no failure to open: the rows are shown, and only edit() is
// refused, with the reason in its message.
TEST_F(QueryOpen, ReadOnlyFileOpensButRefusesEditing) {
    demo::createDemoDatabase("1234.mdb");
    // Read before the mode is changed, to compare with the bytes at the end.
    const std::string before = test::readBytes("1234.mdb");
    ::chmod("1234.mdb", 0444);
    auto q = makeQuery();
    ASSERT_TRUE(escapes.messages.empty()) << escapes.messages.front();
    ASSERT_TRUE(q->active());
    EXPECT_EQ(q->recordCount(), 12u);
    EXPECT_FALSE(q->canModify());
    try {
        q->edit();
        FAIL() << "edit on a read-only file";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(),
                     "ADOQuery1: Cannot modify a read-only dataset: 1234.mdb is open read-only: "
                     "the file, or the disk it is on, allows no writing");
    }
    EXPECT_EQ(test::readBytes("1234.mdb"), before);
}

TEST_F(QueryOpen, UnknownProviderIsRefusedByName) {
    // A good database is in place, so the provider's name is the only thing that can fail.
    demo::createDemoDatabase("1234.mdb");
    auto q = makeQuery("Provider=Nobody.Home.1;Data Source=1234.mdb");
    ASSERT_EQ(escapes.messages.size(), 1u);
    EXPECT_EQ(escapes.messages[0], "The provider \"Nobody.Home.1\" is not installed");
    EXPECT_FALSE(q->active());
}

TEST_F(QueryOpen, ProviderNameAndKeysIgnoreCase) {
    demo::createDemoDatabase("1234.mdb");
    // Besides the case of the letters, this tries blanks around the keys, the equals signs and the
    // semicolon, and a quoted value: the quotes must not become part of the file's name.
    auto q = makeQuery("provider = microsoft.jet.oledb.4.0 ; DATA SOURCE = '1234.mdb'");
    EXPECT_TRUE(escapes.messages.empty());
    EXPECT_TRUE(q->active());
}

}  // namespace
}  // namespace tf
