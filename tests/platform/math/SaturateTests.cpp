// Saturating float-to-integer conversion of outside numbers.
#include "platform/math/Saturate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace engine {
namespace {

TEST(SaturatingCast, ClampsWhatAPlainCastLeavesUndefined) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    double value;
    int expected;
  };
  // Fractions are cut towards zero, so -2.9 gives -2. A double holds both int limits exactly,
  // which lets the cases sit right on each limit and one past it.
  const Case cases[] = {
      {0.0, 0},       {2.9, 2},      {-2.9, -2},     {1e10, kMax},   {-1e10, kMin}, {1e300, kMax},
      {inf, kMax},    {-inf, kMin},  {nan, 0},       {2147483647.0, kMax},           {2147483648.0, kMax},
      {-2147483648.0, kMin},         {-2147483649.0, kMin},
  };
  for (const Case& c : cases) EXPECT_EQ(SaturatingCast<int>(c.value), c.expected) << c.value;
  // The second argument replaces the 0 that NaN otherwise gives.
  EXPECT_EQ(SaturatingCast<int>(nan, -1), -1);
  EXPECT_EQ(SaturatingCast<int>(std::numeric_limits<float>::max()), kMax);
  // The int64_t maximum, 2^63 - 1, has no exact double and rounds up to 2^63, which is already out
  // of range.
  EXPECT_EQ(SaturatingCast<int64_t>(1e30), std::numeric_limits<int64_t>::max());
  // For an unsigned target the lower limit is 0, so negatives do not wrap.
  EXPECT_EQ(SaturatingCast<uint32_t>(-5.0), 0u);
  EXPECT_EQ(SaturatingCast<uint32_t>(5e9), std::numeric_limits<uint32_t>::max());
}

}  // namespace
}  // namespace engine
