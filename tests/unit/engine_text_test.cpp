// Texts of the database engine reach the user in the user's code page: the engine names tables
// and columns in UTF-8, the failure carries them in the locale's character set.
#include <clocale>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ado/sqlite/handle.h"
#include "platform/system/codepage.h"
#include "platform/system/exception.h"
#include "support/temp_dir.h"

namespace {

using namespace tf;
namespace sq = tf::ado::sqlite;

// The real locale for the length of a test, with the code page read from it.
class ScopedLocale {
public:
    // The old locale's name is copied before the switch, because a later setlocale may overwrite
    // the text it returned. If the system lacks the wanted locale, setlocale returns null and
    // changes nothing, so a test must ask ok() before it relies on the switch.
    explicit ScopedLocale(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
        ok_ = std::setlocale(LC_ALL, name) != nullptr;
        // Messages of the C library stay in English, so that the expected texts are fixed.
        std::setlocale(LC_MESSAGES, "C");
        // Comes after the switch, as the code page is read from the locale in force at this
        // moment.
        codepage::initFromLocale();
    }
    // The order matters here as well: the locale goes back first, and the code page is then read
    // from it again. Otherwise the following tests would run with this test's code page.
    ~ScopedLocale() {
        std::setlocale(LC_ALL, saved_.c_str());
        codepage::initFromLocale();
    }
    // A copy's destructor would restore the locale a second time, at some other moment.
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    bool ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = false;
};

// The name setlocale takes, and the name codepage::name() must report once that locale is in
// force.
struct Locale {
    const char* name;
    const char* codePage;
};

const Locale kLocales[] = {{"C.UTF-8", "UTF-8"}, {"zh_TW.BIG5", "BIG5"}};

// Runs the statement to its end and drops its rows. Both steps are needed for the cases below: a
// missing table or column already fails in prepare, a broken constraint only in step.
void run(sqlite3* db, const char* sql) {
    sq::Statement s = sq::prepare(db, sql);
    while (sq::step(s.get())) {
    }
}

// One failure of the engine and its text in each code page; {D} stands for the test's folder.
// In Big5, 資料表 is B8EA AEC6 AAED, 資料 B8EA AEC6, 編號 BD73 B8B9 and 長度 AAF8 ABD7.
struct EngineCase {
    const char* label;
    void (*fail)(sqlite3* db, const std::string& dir);
    const char* utf8;
    const char* big5;
};

// Some Big5 texts are split in two after a hex escape, because such an escape takes in every hex
// digit that follows: \xED and the digit 2 written together would be read as one escape. Big5 has
// no é, so café must arrive as caf?.
const EngineCase kCases[] = {
    {"prepare names a missing table",
     [](sqlite3* db, const std::string&) { run(db, "select * from 資料表2"); },
     "no such table: 資料表2",
     "no such table: \xB8\xEA\xAE\xC6\xAA\xED"
     "2"},
    {"prepare names a missing column",
     [](sqlite3* db, const std::string&) { run(db, "select 資料表 from 資料表1"); },
     "no such column: 資料表", "no such column: \xB8\xEA\xAE\xC6\xAA\xED"},
    {"step refuses an empty required column",
     [](sqlite3* db, const std::string&) {
         // Key 3 is free, so the null is the only thing to refuse.
         run(db, "insert into 資料表1 (編號, 資料) values (3, null)");
     },
     "NOT NULL constraint failed: 資料表1.資料",
     "NOT NULL constraint failed: \xB8\xEA\xAE\xC6\xAA\xED"
     "1.\xB8\xEA\xAE\xC6"},
    {"step refuses a second row with the same key",
     [](sqlite3* db, const std::string&) {
         // Key 1 is taken by the row the test puts in when it makes the table.
         run(db, "insert into 資料表1 (編號, 資料) values (1, 'x')");
     },
     "UNIQUE constraint failed: 資料表1.編號",
     "UNIQUE constraint failed: \xB8\xEA\xAE\xC6\xAA\xED"
     "1.\xBD\x73\xB8\xB9"},
    {"a check names its constraint",
     [](sqlite3* db, const std::string&) {
         // The text has eight characters, and the check wants fewer than five.
         run(db, "insert into 資料表1 (編號, 資料) values (4, 'too long')");
     },
     "CHECK constraint failed: 長度", "CHECK constraint failed: \xAA\xF8\xAB\xD7"},
    {"a character the code page lacks becomes its default character",
     [](sqlite3* db, const std::string&) { run(db, "select * from café"); }, "no such table: café",
     "no such table: caf?"},
    {"opening a missing file names it and the reason",
     [](sqlite3*, const std::string& dir) { sq::openExisting(dir + "/none.mdb"); },
     "\"{D}/none.mdb\": unable to open database file: No such file or directory",
     "\"{D}/none.mdb\": unable to open database file: No such file or directory"},
};

struct Param {
    Locale locale;
    EngineCase engineCase;
    friend void PrintTo(const Param& p, std::ostream* os) {
        *os << p.locale.name << ": " << p.engineCase.label;
    }
};

class EngineText : public testing::TestWithParam<Param> {};

TEST_P(EngineText, ReachesTheUserInTheCodePage) {
    const Locale& locale = GetParam().locale;
    const EngineCase& c = GetParam().engineCase;
    test::TempDir dir;
    const std::string path = dir.file("t.mdb");
    test::execSql(path,
                  "CREATE TABLE 資料表1 (編號 INTEGER PRIMARY KEY, 資料 TEXT NOT NULL "
                  "CONSTRAINT 長度 CHECK (length(資料) < 5));"
                  "INSERT INTO 資料表1 VALUES (1, 'a');");

    // Declared before the database, so that the database is closed before the locale goes back.
    ScopedLocale scoped(locale.name);
    ASSERT_TRUE(scoped.ok()) << locale.name << " is not installed (scripts/deps.sh makes it)";
    ASSERT_EQ(codepage::name(), locale.codePage);
    sq::Database db = sq::openExisting(path);

    // The choice follows the code page in force, which the check above has matched with the wanted
    // one.
    std::string expected = codepage::isUtf8() ? c.utf8 : c.big5;
    // The folder is known only at run time, so it is filled in here; at most one {D} in a text is
    // replaced.
    if (auto at = expected.find("{D}"); at != std::string::npos)
        expected.replace(at, 3, dir.path().string());
    try {
        c.fail(db.get(), dir.path().string());
        FAIL() << "the engine took it";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.message(), expected);
    }
}

// Pairs each locale with each failure: two locales and seven failures make fourteen tests.
std::vector<Param> allParams() {
    std::vector<Param> out;
    for (const Locale& l : kLocales)
        for (const EngineCase& c : kCases)
            out.push_back({l, c});
    return out;
}

INSTANTIATE_TEST_SUITE_P(LocalesAndFailures, EngineText, testing::ValuesIn(allParams()),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so UTF-8
                             // and "prepare names a missing table" become
                             // UTF_8_prepare_names_a_missing_table. The cast is needed because
                             // isalnum is undefined for negative values of char.
                             std::string name = std::string(info.param.locale.codePage) + "_" +
                                                info.param.engineCase.label;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

}  // namespace
