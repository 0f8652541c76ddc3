/*
 * Checks that progress set inside, below and above the range, or as NaN, is kept and dumped as
 * expected.
 */
#include "platform/ui/ProgressView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace platform {
namespace {

TEST(ProgressView, HoldsProgressBetweenZeroAndOne) {
  struct Case {
    double given, kept;
    const char* dump;
  };
  // The kept values are exact doubles, so EXPECT_EQ can compare them.
  const Case cases[] = {{0.25, 0.25, "25%"}, {-1, 0, "0%"}, {1.5, 1, "100%"}, {std::nan(""), 0, "0%"}};
  for (const auto& c : cases) {
    ProgressView bar;
    bar.setProgress(c.given);
    EXPECT_EQ(bar.progress(), c.kept);
    EXPECT_EQ(bar.dumpDetails(), c.dump);
  }
}

}  // namespace
}  // namespace platform
