// Server times in the person's own time zone: how the zone is found, and timestamptz values
// read and stored through a session that uses it.
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "pg/pg_support.h"
#include "platform/ado/command.h"
#include "platform/ado/postgres/local_zone.h"
#include "platform/system/codepage.h"
#include "support/temp_dir.h"

namespace tf::pgtest {
namespace {

namespace pg = ado::postgres;

TEST(LocalZone, TheNameComesFromTzThenTheLinkThenTheZoneFile) {
    test::TempDir dir;
    const std::string zoneinfo = "/usr/share/zoneinfo";
    const std::string linked = dir.file("linked");
    std::filesystem::create_symlink(zoneinfo + "/Pacific/Auckland", linked);
    const std::string viaPosix = dir.file("via-posix");
    std::filesystem::create_symlink(zoneinfo + "/posix/Europe/Berlin", viaPosix);
    const std::string copied = dir.file("copied");
    std::filesystem::copy_file(zoneinfo + "/Asia/Tokyo", copied);
    const std::string named = dir.file("timezone");
    std::ofstream(named) << "Asia/Tokyo\n";
    const std::string none = dir.file("none");

    struct Case {
        std::optional<std::string> tz;
        std::string localtime;
        std::string timezone;
        std::optional<std::string> zone;
    };
    const Case cases[] = {
        {"Europe/Berlin", linked, named, "Europe/Berlin"},
        {":Asia/Kolkata", linked, named, "Asia/Kolkata"},
        {"/usr/share/zoneinfo/America/New_York", linked, named, "America/New_York"},
        {":" + viaPosix, none, none, "Europe/Berlin"},
        {"", linked, named, "UTC"},
        // Not a name: a POSIX rule, a zone the database lacks, a way out of the database.
        {"CET-1CEST,M3.5.0,M10.5.0/3", linked, named, std::nullopt},
        {"Nowhere/City", linked, named, std::nullopt},
        {"../../../etc/passwd", linked, named, std::nullopt},
        {std::nullopt, linked, named, "Pacific/Auckland"},
        {std::nullopt, viaPosix, named, "Europe/Berlin"},
        {std::nullopt, copied, named, "Asia/Tokyo"},
        {std::nullopt, copied, none, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz.value_or("<no TZ>") + " " + c.localtime + " " + c.timezone);
        EXPECT_EQ(pg::localZoneName({c.tz, c.localtime, c.timezone, zoneinfo}), c.zone);
    }
}

TEST(LocalZone, AFixedOffsetIsWrittenTheWayPosixCountsIt) {
    EXPECT_EQ(pg::fixedZone(19800), "<+0530>-05:30");
    EXPECT_EQ(pg::fixedZone(-5 * 3600), "<-0500>+05:00");
    EXPECT_EQ(pg::fixedZone(0), "<+0000>-00:00");
    EXPECT_EQ(pg::fixedZone(-(3600 + 60 + 5)), "<-010105>+01:01:05");
}

// The process's TZ for the length of a test.
class LocalTz {
public:
    explicit LocalTz(const char* tz) {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~LocalTz() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

class PgTimeZone : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        admin->exec(
            "SET timezone = 'UTC'; CREATE TABLE t (id int PRIMARY KEY, at timestamptz);"
            "INSERT INTO t VALUES (1, '2024-07-01 10:00:00+00'), (2, '2024-07-01 10:00:00+00')");
    }
    // The server's zone is left alone here: the person's zone is what the session must use.
    std::unique_ptr<ado::Recordset> open(const std::string& options = "") {
        command_.setActiveConnection("Provider=PostgreSQL;Data Source=" + base_ +
                                     " options='-csearch_path=" + schema_ + options + "'");
        command_.setCommandText(u"select * from t order by id");
        return command_.openRecordset();
    }
    std::string stored(int id) {
        return admin->text("SELECT at::text FROM t WHERE id = " + std::to_string(id));
    }

    ado::Command command_;
};

// Read in the person's zone, and a time they type is a time in their zone.
TEST_F(PgTimeZone, ServerTimesAreInThePersonsOwnZone) {
    struct Case {
        const char* tz;
        const char* options;
        const char* shown;   // 2024-07-01 10:00 UTC
        const char* stored;  // 2024-01-15 09:30 typed
    };
    const Case cases[] = {
        {"Europe/Berlin", "", "2024-07-01 12:00:00+02", "2024-01-15 08:30:00+00"},
        {":America/New_York", "", "2024-07-01 06:00:00-04", "2024-01-15 14:30:00+00"},
        // No name to be found: the offset now, without daylight saving time.
        {"<+0530>-5:30", "", "2024-07-01 15:30:00+05:30", "2024-01-15 04:00:00+00"},
        // A zone that the connection string sets is kept.
        {"Europe/Berlin", " -ctimezone=Asia/Tokyo", "2024-07-01 19:00:00+09",
         "2024-01-15 00:30:00+00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tz) + c.options);
        LocalTz tz(c.tz);
        auto rs = open(c.options);
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->value(0, 1).bytes, c.shown);
        rs->store({ado::RowChange::Kind::Edit, 1, {{1, DbValue::ofText("2024-01-15 09:30:00")}}});
        EXPECT_EQ(stored(2), c.stored);
    }
}

}  // namespace
}  // namespace tf::pgtest
