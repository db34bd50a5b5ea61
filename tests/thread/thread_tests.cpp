// The threaded part on its own, for the build under ThreadSanitizer: the reading thread's
// contract (unit/background_read_test.cpp), the handle's lease (unit/handle_lease_test.cpp)
// and the background read on the file engine.
#include <gtest/gtest.h>

#include "shared/background_read_cases.h"
#include "support/file_engine.h"

namespace tf::test {

INSTANTIATE_TEST_SUITE_P(, ReadInBackground, testing::Values(kFileEngine), engineName);

}  // namespace tf::test
