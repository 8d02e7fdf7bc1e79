// The placeholders' answers chosen from the environment, as the end-to-end
// runs of the game choose them: NAME=VALUE entries in order, a malformed
// entry skipped, the placeholder's own value once the queue is empty.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/unbuilt.h"

namespace tarvex {
namespace {

TEST(UnbuiltResults, QueuedFromTheEnvironmentInOrder) {
  // The first answer of the process reads the environment once; let it read
  // it before this test sets it.
  UnbuiltResult("UnbuiltResultsWarmUp", 0);
  unbuilt::Reset();
  setenv("TARVEX_UNBUILT_RESULTS", "UnbuiltResultsA=10000,UnbuiltResultsB=-1,=5,UnbuiltResultsA=x,"
                                   "UnbuiltResultsA=99999,UnbuiltResultsA",
         1);
  unbuilt::QueueResultsFromEnvironment();
  unsetenv("TARVEX_UNBUILT_RESULTS");
  EXPECT_EQ(UnbuiltResult("UnbuiltResultsA", 7), 10000);
  EXPECT_EQ(UnbuiltResult("UnbuiltResultsA", 7), 99999);
  EXPECT_EQ(UnbuiltResult("UnbuiltResultsA", 7), 7);
  EXPECT_EQ(UnbuiltResult("UnbuiltResultsB", 7), -1);
  EXPECT_EQ(UnbuiltResult("UnbuiltResultsB", 7), 7);
  unbuilt::Reset();
}

}  // namespace
}  // namespace tarvex
