// Tests of the global random source and the seeded generator peers share.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/math/Random.h"

namespace engine {
namespace {

// The global source is shared; every test starts it from a known seed.
class RandomTest : public testing::Test {
 protected:
  void SetUp() override { Random::InitState(2024); }
};

// A state whose next xorshift128 output is exactly `bits`: with s3 = 0 the output is
// t ^ (t >> 8) where t = s0 ^ (s0 << 11), and both shifts-and-xors can be undone.
Random::State StateWhoseNextDrawIs(std::uint32_t bits) {
  // Going back from bits to t, each shift by 8 uncovers one more byte, and after 24 nothing is
  // left to shift in. For bits = 0xFFFFFFFF this gives t = 0xFF00FF00, and t ^ (t >> 8) is
  // 0xFFFFFFFF again.
  const std::uint32_t t = bits ^ (bits >> 8) ^ (bits >> 16) ^ (bits >> 24);
  // The same undoing for the left shift by 11. It stops at 22 because the next term would shift by
  // 33, past the width of the word.
  const std::uint32_t s0 = t ^ (t << 11) ^ (t << 22);
  // The two middle words do not affect the next output. They must not both be zero, though: for
  // bits = 0, s0 is 0 as well, and an all-zero state is not kept as given.
  return {s0, 0x12345678u, 0x9ABCDEF0u, 0u};
}

TEST_F(RandomTest, SeedingIsFixedAndDocumented) {
  // Word k is MurmurHash3's finaliser of seed + k * 0x9E3779B9, worked out by hand.
  Random::InitState(12345);
  EXPECT_EQ(Random::GetState(), (Random::State{0x479199B4u, 0x30C2CBD5u, 0x3B5FD909u, 0x8EE55794u}));
  const std::vector<int> expected = {271, 389, 650, 9, 839, 951};
  for (int value : expected) EXPECT_EQ(Random::Range(0, 1000), value);
  // Neighbouring seeds start far apart.
  Random::InitState(0);
  const Random::State zero = Random::GetState();
  Random::InitState(1);
  const Random::State one = Random::GetState();
  EXPECT_NE(zero.s0, one.s0);
  EXPECT_NE(zero.s3, one.s3);
}

TEST_F(RandomTest, RestoringTheStateRepeatsTheSequence) {
  // One draw before saving, so that the saved state lies inside the sequence and is not just the
  // seeded one.
  Random::Range(0, 10);
  const Random::State saved = Random::GetState();
  std::vector<float> first;
  for (int i = 0; i < 20; ++i) first.push_back(Random::Value());
  const Vector3 firstPoint = Random::InsideUnitSphere();
  Random::SetState(saved);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Value(), first[static_cast<std::size_t>(i)]) << i;
  // This matches only if the twenty values before it used up the same draws both times.
  EXPECT_EQ(Random::InsideUnitSphere(), firstPoint);
  // The same seed restarts the same sequence.
  Random::InitState(77);
  const int a = Random::Range(0, 1 << 30);
  Random::InitState(77);
  EXPECT_EQ(Random::Range(0, 1 << 30), a);
}

TEST_F(RandomTest, AllZeroStateIsRefused) {
  Random::SetState({0, 0, 0, 0});
  std::set<float> values;
  for (int i = 0; i < 10; ++i) values.insert(Random::Value());
  // Xorshift steps zero to zero, so a state taken as given would repeat one value and leave a
  // single entry in the set.
  EXPECT_GT(values.size(), 5u);
}

TEST_F(RandomTest, ValueReachesBothEnds) {
  Random::SetState(StateWhoseNextDrawIs(0xFFFFFFFFu));
  EXPECT_EQ(Random::Value(), 1.0f);
  // Only the low eight bits are set here, and the result must still be exactly 0, so those bits
  // may not reach the value.
  Random::SetState(StateWhoseNextDrawIs(0x000000FFu));
  EXPECT_EQ(Random::Value(), 0.0f);
  for (int i = 0; i < 10000; ++i) {
    const float v = Random::Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
}

TEST_F(RandomTest, FloatRangeIncludesBothEndsInEitherOrder) {
  struct Case {
    float a, b;
  };
  // The pairs cover bounds that floats cannot hold exactly, reversed bounds, a range at 1e6 where
  // neighbouring floats are 0.0625 apart, and an empty range.
  const std::vector<Case> cases = {{0.1f, 0.3f}, {0.3f, 0.1f}, {-5.0f, 5.0f}, {1e6f, 1e6f + 1.0f}, {2.0f, 2.0f}};
  for (const Case& c : cases) {
    Random::SetState(StateWhoseNextDrawIs(0xFFFFFFFFu));
    // The top draw belongs to b even when b is the smaller bound. Equality is exact, although a +
    // (b - a) computed in floats need not round back to b.
    EXPECT_EQ(Random::Range(c.a, c.b), c.b) << c.a << " .. " << c.b;
    Random::SetState(StateWhoseNextDrawIs(0u));
    EXPECT_EQ(Random::Range(c.a, c.b), c.a) << c.a << " .. " << c.b;
    const float lo = std::fmin(c.a, c.b), hi = std::fmax(c.a, c.b);
    for (int i = 0; i < 1000; ++i) {
      const float v = Random::Range(c.a, c.b);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
    }
  }
}

TEST_F(RandomTest, IntRangeExcludesTheTop) {
  struct Case {
    int a, b;
  };
  // The width of INT_MIN to INT_MAX is 4294967295, which does not fit an int. The pairs of width
  // one have a single answer, so both extreme draws must give a.
  const std::vector<Case> cases = {{0, 10}, {-3, 2}, {0, 1}, {INT_MIN, INT_MAX}, {INT_MAX - 1, INT_MAX}};
  for (const Case& c : cases) {
    Random::SetState(StateWhoseNextDrawIs(0xFFFFFFFFu));
    // The draw has to be scaled onto the range, not reduced by remainder: 4294967295 % 10 is 5,
    // where this expects 9 for the range 0 to 10.
    EXPECT_EQ(Random::Range(c.a, c.b), c.b - 1) << c.a << " .. " << c.b;
    Random::SetState(StateWhoseNextDrawIs(0u));
    EXPECT_EQ(Random::Range(c.a, c.b), c.a) << c.a << " .. " << c.b;
    for (int i = 0; i < 1000; ++i) {
      const int v = Random::Range(c.a, c.b);
      ASSERT_GE(v, c.a);
      ASSERT_LT(v, c.b);
    }
  }
  // Every value of a small range turns up.
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(Random::Range(-3, 2));
  EXPECT_EQ(seen, (std::set<int>{-3, -2, -1, 0, 1}));
}

TEST_F(RandomTest, EmptyIntRangeGivesItsStart) {
  // Unlike the float overload, reversed bounds count as empty here and are not swapped. With 0 and
  // INT_MIN the distance between the bounds is 2^31, one more than an int holds.
  for (const auto& [a, b] : std::vector<std::pair<int, int>>{{5, 5}, {7, 3}, {0, INT_MIN}}) {
    EXPECT_EQ(Random::Range(a, b), a) << a << " .. " << b;
  }
}

TEST_F(RandomTest, ShapesAreFilledEvenly) {
  constexpr int kSamples = 20000;
  int sphereInnerHalf = 0;  // radius below 0.5 holds 1/8 of a ball's volume
  int circleInnerHalf = 0;  // and 1/4 of a disc's area
  Vector3 sphereSum(0.0f);
  for (int i = 0; i < kSamples; ++i) {
    const Vector3 on = Random::OnUnitSphere();
    ASSERT_NEAR(Vec3::Magnitude(on), 1.0f, 1e-5f);
    sphereSum += on;
    const Vector3 in = Random::InsideUnitSphere();
    ASSERT_LE(Vec3::Magnitude(in), 1.0f + 1e-6f);
    if (Vec3::Magnitude(in) < 0.5f) ++sphereInnerHalf;
    const Vector2 disc = Random::InsideUnitCircle();
    ASSERT_LE(Vec2::Magnitude(disc), 1.0f + 1e-6f);
    if (Vec2::Magnitude(disc) < 0.5f) ++circleInnerHalf;
  }
  // About 2500 of 20000 points are expected inside. The tolerance is some six standard deviations,
  // while picking the radius evenly would put half of them there.
  EXPECT_NEAR(static_cast<float>(sphereInnerHalf) / kSamples, 0.125f, 0.015f);
  EXPECT_NEAR(static_cast<float>(circleInnerHalf) / kSamples, 0.25f, 0.02f);
  // Even directions cancel out: the mean of 20000 unit vectors has a length near 1 / sqrt(20000),
  // about 0.007. A lean to one side would stay above the limit.
  EXPECT_LT(Vec3::Magnitude(sphereSum / static_cast<float>(kSamples)), 0.03f);
}

TEST_F(RandomTest, RotationsAreUnitAndSpread) {
  Vector3 forwardSum(0.0f);
  constexpr int kSamples = 5000;
  for (int i = 0; i < kSamples; ++i) {
    const Quaternion q = Random::RotationUniform();
    ASSERT_NEAR(Quat::Dot(q, q), 1.0f, 1e-5f);
    forwardSum += q * Vec3::Forward;
  }
  // Evenly spread rotations turn one fixed vector into evenly spread directions, so their mean is
  // near 1 / sqrt(5000), about 0.014.
  EXPECT_LT(Vec3::Magnitude(forwardSum / static_cast<float>(kSamples)), 0.05f);
}

TEST_F(RandomTest, ColorHSVStaysInItsRanges) {
  for (int i = 0; i < 200; ++i) {
    // The lowest value of 0.25 keeps the colour away from black, from which no saturation could be
    // read back. Both alpha bounds are equal, so alpha is compared exactly below.
    const Color c = Random::ColorHSV(0.0f, 1.0f, 0.5f, 1.0f, 0.25f, 0.75f, 0.5f, 0.5f);
    float h, s, v;
    Color::RGBToHSV(c, h, s, v);
    ASSERT_GE(s, 0.5f - 1e-5f);
    ASSERT_GE(v, 0.25f - 1e-5f);
    ASSERT_LE(v, 0.75f + 1e-5f);
    ASSERT_EQ(c.a, 0.5f);
  }
}

// [SECTION] Seeded generator

// First outputs worked out by stepping the subtractive generator by hand (in 32-bit
// wrapping arithmetic) from each seed's table.
TEST(SeededRandomTest, KnownSequences) {
  struct Case {
    std::int32_t seed;
    std::vector<int> first;
  };
  // Seeds 0 and INT32_MAX differ only in the third number, 1649316166 against 1649316172.
  // INT32_MIN has no positive counterpart in 32 bits and shares the sequence of INT32_MAX.
  const std::vector<Case> cases = {
      {0, {1559595546, 1755192844, 1649316166, 1198642031, 442452829}},
      {1, {534011718, 237820880, 1002897798, 1657007234, 1412011072}},
      {42, {1434747710, 302596119, 269548474, 1122627734, 361709742}},
      {-42, {1434747710, 302596119, 269548474, 1122627734, 361709742}},  // the sign is dropped
      {123456789, {1091672793, 381850644, 1335622286, 865414785, 1968738143}},
      // Seeds above 161803398 overflow while the table is mixed; the wrap must match.
      {INT32_MAX, {1559595546, 1755192844, 1649316172, 1198642031, 442452829}},
      {INT32_MIN, {1559595546, 1755192844, 1649316172, 1198642031, 442452829}},
  };
  for (const Case& c : cases) {
    SeededRandom random(c.seed);
    for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(random.Next(), c.first[i]) << c.seed << " #" << i;
  }
}

TEST(SeededRandomTest, DerivedRangesFromSeed42) {
  {
    SeededRandom random(42);
    // Written as a product with the reciprocal because a division could round the last bit
    // differently. The factors are the first two draws of seed 42 above.
    EXPECT_EQ(random.NextDouble(), 1434747710.0 * (1.0 / 2147483647.0));
    EXPECT_EQ(random.NextDouble(), 302596119.0 * (1.0 / 2147483647.0));
  }
  {
    SeededRandom random(42);
    // Each number is one draw scaled down: 1434747710 / 2147483647 is about 0.668, and times 10
    // that truncates to 6.
    const std::vector<int> expected = {6, 1, 1, 5, 1, 2, 7, 5, 1, 7};
    for (int value : expected) EXPECT_EQ(random.Next(10), value);
  }
  {
    SeededRandom random(42);
    // The same draws as for Next(10), moved up by the lower bound: 6 becomes 11, 1 becomes 6.
    const std::vector<int> expected = {11, 6, 6, 10, 6, 7, 12, 10, 6, 12};
    for (int value : expected) EXPECT_EQ(random.Next(5, 15), value);
  }
  {
    // Ranges wider than INT32_MAX take two draws per number.
    SeededRandom random(42);
    // Draws one, three and five of seed 42 show through as magnitudes. The draw after each settles
    // the sign: 302596119 is odd and leaves the first positive, 1122627734 is even and makes the
    // second negative.
    const std::vector<int> expected = {1434747709, -269548476, -361709744, 1555655116};
    for (int value : expected) EXPECT_EQ(random.Next(INT32_MIN, INT32_MAX), value);
  }
}

TEST(SeededRandomTest, EmptyRangesGiveTheLowerBoundAndStillDraw) {
  SeededRandom random(7);
  SeededRandom reference(7);
  EXPECT_EQ(random.Next(3, 3), 3);
  EXPECT_EQ(random.Next(9, -4), 9);
  EXPECT_EQ(random.Next(0), 0);
  EXPECT_EQ(random.Next(-5), 0);
  // One draw for each of the four calls above. A call that returned early without drawing would
  // leave the two generators out of step.
  for (int i = 0; i < 4; ++i) reference.Next();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(random.Next(), reference.Next()) << i;
}

TEST(SeededRandomTest, RangesHoldOverLongRuns) {
  SeededRandom random(99);
  for (int i = 0; i < 20000; ++i) {
    const double d = random.NextDouble();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
    const float f = random.NextFloat();
    ASSERT_GE(f, 0.0f);
    // The stricter bound of the two: 2147483646 / 2147483647 is below 1 as a double, but the
    // nearest float to it is 1.0f.
    ASSERT_LT(f, 1.0f);
    const int n = random.Next();
    ASSERT_GE(n, 0);
    ASSERT_LT(n, INT32_MAX);
    const int r = random.Next(-10, 10);
    ASSERT_GE(r, -10);
    ASSERT_LT(r, 10);
  }
}

TEST(SeededRandomTest, CopiesAndTwinsStayInStep) {
  SeededRandom a(2718);
  SeededRandom b(2718);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Next(1000), b.Next(1000)) << i;
  // Copied after 100 draws, so the copy must carry the position as well as the table. The calls
  // then alternate, and state shared between the two would split one sequence among them.
  SeededRandom fork = a;
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.NextFloat(), fork.NextFloat()) << i;
  EXPECT_NE(SeededRandom(1).Next(), SeededRandom(2).Next());
}

}  // namespace
}  // namespace engine
