// The texts of failures: the error display's closing period and the runtime's description.
#include <ostream>

#include <gtest/gtest.h>

#include "platform/system/error_text.h"

namespace {

// A message and the text the user sees for it; the two are equal where no period is added.
struct PeriodCase {
    const char* message;
    const char* shown;
    friend void PrintTo(const PeriodCase& c, std::ostream* os) { *os << '"' << c.message << '"'; }
};

class PeriodRule : public testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodRule, AddsOnePeriodOnlyAfterCharactersSortingAfterFullStop) {
    EXPECT_EQ(tf::withClosingPeriod(GetParam().message), GetParam().shown);
}

// The last character decides. The full stop is 0x2E: a space, a line feed and ! ) , - lie below it
// and get no period, while digits, letters, : and ? lie above it, so "colon:" becomes "colon:.".
// Chinese text must count as above too, although its bytes are negative in a signed char. An empty
// message stays empty.
INSTANTIATE_TEST_SUITE_P(
    Messages, PeriodRule,
    testing::Values(PeriodCase{"Field not found", "Field not found."},
                    PeriodCase{"value 7", "value 7."}, PeriodCase{"done.", "done."},
                    PeriodCase{"stop!", "stop!"}, PeriodCase{"(see above)", "(see above)"},
                    PeriodCase{"a, b,", "a, b,"}, PeriodCase{"dash-", "dash-"},
                    PeriodCase{"space ", "space "}, PeriodCase{"line\n", "line\n"},
                    PeriodCase{"colon:", "colon:."}, PeriodCase{"why?", "why?."},
                    PeriodCase{"資料表1", "資料表1."}, PeriodCase{"表", "表."},
                    PeriodCase{"", ""}));

// The cut works from the end only, so the stop inside v1.2 stays. The code is shown, as eight hex
// digits, only when nothing is left of the text.
TEST(OleErrorText, CutsTrailingSpacesControlsAndFullStops) {
    EXPECT_EQ(tf::oleErrorText("unable to open database file", 1), "unable to open database file");
    EXPECT_EQ(tf::oleErrorText("Bad thing. \r\n.. ", 1), "Bad thing");
    EXPECT_EQ(tf::oleErrorText("v1.2 ok\t", 1), "v1.2 ok");
    EXPECT_EQ(tf::oleErrorText(" . \n", static_cast<std::int32_t>(0x80004005)),
              "OLE error 80004005");
    EXPECT_EQ(tf::oleErrorText("", 0x12), "OLE error 00000012");
}

}  // namespace
