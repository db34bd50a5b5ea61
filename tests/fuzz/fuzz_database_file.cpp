// The database file itself is the input: a file someone mailed. It is opened as the program
// opens 1234.mdb, every field of every row is read as text, and one edit is stored. Refusals
// are fine; a crash, a sanitizer report, a hang or a file other than the database and its
// journal appearing are not.
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/ado_query.h"
#include "platform/ado/sqlite/table_writer.h"
#include "platform/system/codepage.h"
#include "platform/system/exception.h"

namespace {

namespace fs = std::filesystem;

const fs::path& workDir() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "tf-fuzz-file-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        // A runaway trigger is stopped long before libFuzzer's own timeout.
        tf::ado::sqlite::setStoreTimeLimit(std::chrono::milliseconds(200));
        return fs::path(pattern);
    }();
    return dir;
}

std::unique_ptr<tf::TADOQuery> openQuery(const fs::path& file) {
    auto q = std::make_unique<tf::TADOQuery>(nullptr);
    q->setName("ADOQuery1");
    q->beginLoading();
    q->setStoredProperty("ConnectionString",
                         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file.string());
    q->setStoredProperty("CursorType", tf::StoredIdent{"ctStatic"});
    q->setStoredProperty("SQL.Strings",
                         tf::StoredStrings{{tf::codepage::ansiFromUtf8("select * from 資料表1")}});
    q->loaded();
    return q;
}

void exercise(const fs::path& file) {
    auto q = openQuery(file);
    try {
        q->open();
    } catch (const tf::Exception&) {
        return;  // not a database, no such table, a schema the engine refuses
    }
    std::size_t characters = 0;
    for (std::size_t r = 0; r < q->recordCount(); ++r)
        for (std::size_t f = 0; f < q->fieldCount(); ++f)
            characters += q->field(f).displayTextAt(r).size();
    (void)characters;
    try {
        q->edit();
        for (std::size_t f = 0; f < q->fieldCount(); ++f)
            if (!q->field(f).readOnly()) {
                q->field(f).setText("1");
                break;
            }
        q->post();
    } catch (const tf::Exception&) {
        q->cancel();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& dir = workDir();
    const fs::path file = dir / "received.mdb";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    exercise(file);
    // Nothing but the file and its journals may appear beside it.
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name != "received.mdb" && name != "received.mdb-journal" &&
            name != "received.mdb-wal" && name != "received.mdb-shm") {
            std::fprintf(stderr, "the file made %s\n", name.c_str());
            std::abort();
        }
    }
    for (const char* journal : {"received.mdb-journal", "received.mdb-wal", "received.mdb-shm"})
        fs::remove(dir / journal);
    return 0;
}
