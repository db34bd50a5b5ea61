// The test build stops at a broken invariant instead of reading or writing past what is there.
#include <gtest/gtest.h>

#include "platform/ado/rowstore.h"

namespace tf {
namespace {

TEST(InvariantDeathTest, RowStoreRefusesCellsOutsideItsRowsAndColumns) {
#ifdef NDEBUG
    GTEST_SKIP() << "NDEBUG compiles the assertions out, so a release build has nothing to stop";
#endif
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    ado::RowStore rows(2);
    const std::size_t slot = rows.appendRow();
    rows.set(slot, 1, DbValueView{});
    EXPECT_DEATH(rows.get(slot + 1, 0), "slot < rows_");
    EXPECT_DEATH(rows.get(slot, 2), "column < columns_");
    EXPECT_DEATH(rows.set(slot, 2, DbValueView{}), "column < columns_");
}

}  // namespace
}  // namespace tf
