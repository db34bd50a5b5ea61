// The application's title, formed from its executable's path.
#include <clocale>
#include <ostream>

#include <gtest/gtest.h>

#include "platform/system/application_title.h"

namespace {

struct TitleCase {
    const char* path;
    const char* title;
    // GoogleTest finds this by argument-dependent lookup and shows the path for a failing case
    // instead of the struct's raw bytes.
    friend void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.path; }
};

class TitleRule : public testing::TestWithParam<TitleCase> {
protected:
    // Letter case beyond ASCII depends on LC_CTYPE: the "C" locale has no lower case for Ö, which
    // the ÄÖÜ case needs. TearDown goes back to "C", the locale a program starts in.
    void SetUp() override { std::setlocale(LC_CTYPE, "C.UTF-8"); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_P(TitleRule, NameCutAtFirstDotAndLoweredAfterFirstCharacter) {
    EXPECT_EQ(tf::applicationTitleFromPath(GetParam().path), GetParam().title);
}

// Only the last path component counts, so the dot in "/a.b/ABC" cuts nothing, while ".hidden" is
// cut at its very first character and leaves an empty title.
INSTANTIATE_TEST_SUITE_P(Paths, TitleRule,
                         testing::Values(TitleCase{"/opt/GridEdit.EXE", "Gridedit"},
                                         TitleCase{"/usr/bin/report.new.exe", "report"},
                                         TitleCase{"/usr/local/bin/tableform", "tableform"},
                                         TitleCase{"/x/.hidden", ""}, TitleCase{"/a.b/ABC", "Abc"},
                                         TitleCase{"/x/ÄÖÜ.bin", "Äöü"},
                                         TitleCase{"NoFolder", "Nofolder"}));

}  // namespace
