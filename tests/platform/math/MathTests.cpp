// Tests of the scalar, vector, quaternion, matrix, shape and colour helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Math.h"

namespace engine {
namespace {

// Absolute slack for results that pass through trigonometry or square roots. Where a result must
// be exact, such as a snap to the target or a zero fallback, the tests use EXPECT_EQ instead.
constexpr float kTolerance = 1e-4f;

// Compares per component and labels each one, so a failure names the axis that is off.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = kTolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
  EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// Two rotations agree when they move the three axes to the same places. Unlike
// Quat::Angle, this has no dead zone, so it can check small tolerances.
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected, float tolerance = kTolerance) {
  // A quaternion and its negation move the axes identically, so results that differ only in
  // overall sign still pass.
  ExpectNear(actual * Vec3::Right, expected * Vec3::Right, tolerance);
  ExpectNear(actual * Vec3::Up, expected * Vec3::Up, tolerance);
  ExpectNear(actual * Vec3::Forward, expected * Vec3::Forward, tolerance);
}

// [SECTION] Scalars

TEST(MathfTest, AngleWrapping) {
  struct Case {
    float degrees, normalized;
  };
  // -1e-6 is the hard case: adding 360 rounds to exactly 360 in float, where neighbours are about
  // 3e-5 apart, and that would break the upper bound. It has to come out as 0.
  const std::vector<Case> cases = {
      {0, 0}, {360, 0}, {-90, 270}, {450, 90}, {-720, 0}, {359.5f, 359.5f}, {-1e-6f, 0}, {-0.0f, 0},
  };
  for (const Case& c : cases) {
    const float result = Mathf::NormalizeAngle360(c.degrees);
    EXPECT_FLOAT_EQ(result, c.normalized) << c.degrees;
    EXPECT_GE(result, 0.0f) << c.degrees;
    EXPECT_LT(result, 360.0f) << c.degrees;
    // Catches -0.0, which passes the >= 0 check above but still carries a sign.
    EXPECT_FALSE(std::signbit(result)) << c.degrees;
  }
  // Fmod keeps the sign of its first argument, while Repeat wraps into [0, length): -1 becomes
  // 359, and 725 - 2 * 360 = 5.
  EXPECT_FLOAT_EQ(Mathf::Fmod(-1.0f, 360.0f), -1.0f);
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1.0f, 360.0f), 359.0f);
  EXPECT_FLOAT_EQ(Mathf::Repeat(725.0f, 360.0f), 5.0f);
}

TEST(MathfTest, DeltaAndLerpAngleTakeTheShortWay) {
  // 10 - 350 = -340, and one full turn added gives 20. A half turn reads as +180, also when it
  // arrives as 540.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.0f, 10.0f), 20.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10.0f, 350.0f), -20.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 180.0f), 180.0f);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0.0f, 540.0f), 180.0f);
  // The result is not wrapped: 350 plus half of the 20 degree gap is 360, not 0. Callers who need
  // [0, 360) must normalise it.
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 2.0f), 370.0f);  // t clamped to 1
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
  // The step of 30 exceeds the gap of 20, so the target comes back as it was passed in, 10 and not
  // 370.
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f);
}

TEST(MathfTest, InterpolationEdges) {
  EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, 1.5f), 4.0f);
  EXPECT_FLOAT_EQ(Mathf::Lerp(2.0f, 4.0f, -1.0f), 2.0f);
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
  // An empty range gives 0 instead of a division by zero.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(3.0f, 3.0f, 7.0f), 0.0f);
  // A reversed range works too: (2.5 - 10) / (0 - 10) = 0.75.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0f, 0.0f, 2.5f), 0.75f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(0.0f, 10.0f, 20.0f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
  // 3 * 0.25^2 - 2 * 0.25^3 = 0.15625, scaled by the range of 10.
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.25f), 1.5625f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
  // The period is twice the length. With length 2, both 3 and 5 lie one unit away from a multiple
  // of 4, so both give 1.
  EXPECT_FLOAT_EQ(Mathf::PingPong(3.0f, 2.0f), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::PingPong(5.0f, 2.0f), 1.0f);
}

TEST(MathfTest, RoundingAndSign) {
  struct Case {
    float value;
    int round, floor, ceil;
  };
  // Halves go to the even neighbour.
  const std::vector<Case> cases = {
      {2.5f, 2, 2, 3}, {3.5f, 4, 3, 4}, {-2.5f, -2, -3, -2}, {-3.5f, -4, -4, -3},
      {0.49f, 0, 0, 1}, {-0.51f, -1, -1, 0}, {7.0f, 7, 7, 7},
  };
  // The negative rows tell floor from truncation: a plain cast turns -2.5 into -2, while floor
  // must give -3.
  for (const Case& c : cases) {
    EXPECT_EQ(Mathf::RoundToInt(c.value), c.round) << c.value;
    EXPECT_EQ(Mathf::FloorToInt(c.value), c.floor) << c.value;
    EXPECT_EQ(Mathf::CeilToInt(c.value), c.ceil) << c.value;
  }
  // Zero counts as positive, negative zero included, so the result is never 0.
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
}

TEST(MathfTest, ApproximatelyScalesWithMagnitude) {
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
  // At 1e6 floats are 0.0625 apart, so a difference of 0.5 is a few rounding steps. A fixed
  // tolerance of 1e-6 would reject it.
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
  // The tolerance shrinks along with the values, so next to zero even 1e-30 counts as different.
  // Code testing for "almost zero" needs its own threshold.
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
  EXPECT_GT(Mathf::Epsilon, 0.0f);
}

TEST(MathfTest, SmoothDampConvergesWithoutOvershoot) {
  // One target on each side of the start, since overshoot means going above the first and below
  // the second.
  for (float target : {10.0f, -4.0f}) {
    float value = 0.0f;
    float velocity = 0.0f;
    for (int step = 0; step < 400; ++step) {
      // The velocity is read and updated by the call, so the same variable must be passed from
      // step to step. 400 steps of 0.02 make 8 seconds against a smooth time of 0.3.
      value = Mathf::SmoothDamp(value, target, velocity, 0.3f, Mathf::Infinity, 0.02f);
      if (target > 0) {
        EXPECT_LE(value, target) << step;
      } else {
        EXPECT_GE(value, target) << step;
      }
    }
    EXPECT_NEAR(value, target, 1e-3f);
  }
}

TEST(MathfTest, SmoothDampRespectsMaxSpeedAndZeroStep) {
  float value = 0.0f;
  float velocity = 0.0f;
  float previous = value;
  for (int step = 0; step < 50; ++step) {
    value = Mathf::SmoothDamp(value, 100.0f, velocity, 0.1f, 5.0f, 0.02f);
    // The cap is speed times step, 5 * 0.02 = 0.1, with 1% slack for rounding. Over 50 steps the
    // value covers at most about 5 of the 100 units, so the cap stays in play throughout.
    EXPECT_LE(value - previous, 5.0f * 0.02f * 1.01f) << step;
    previous = value;
  }
  velocity = 3.0f;
  // A zero time step, as in a paused game, returns the current value and keeps the velocity, so
  // motion can resume where it left off.
  EXPECT_EQ(Mathf::SmoothDamp(1.0f, 2.0f, velocity, 0.1f, 5.0f, 0.0f), 1.0f);
  EXPECT_EQ(velocity, 3.0f);
  // Rushing in fast enough to pass the target lands on it and stops there.
  velocity = 100.0f;
  EXPECT_EQ(Mathf::SmoothDamp(0.0f, 1.0f, velocity, 0.3f, Mathf::Infinity, 0.1f), 1.0f);
  EXPECT_EQ(velocity, 0.0f);
}

// [SECTION] Vectors

TEST(Vec3Test, NormalizedKeepsTinyVectorsZero) {
  ExpectNear(Vec3::Normalized({3, 0, 4}), {0.6f, 0, 0.8f});
  // Vectors this short have no dependable direction. They become exactly zero rather than being
  // scaled up to unit length.
  EXPECT_EQ(Vec3::Normalized({1e-6f, 0, 0}), Vec3::Zero);
  EXPECT_EQ(Vec3::Normalized(Vec3::Zero), Vec3::Zero);
  EXPECT_EQ(Vec2::Normalized({0, 1e-6f}), Vec2::Zero);
}

TEST(Vec3Test, AngleIsUnsignedAndSafe) {
  EXPECT_NEAR(Vec3::Angle(Vec3::Forward, Vec3::Right), 90.0f, kTolerance);
  EXPECT_NEAR(Vec3::Angle(Vec3::Forward, Vec3::Back), 180.0f, kTolerance);
  EXPECT_NEAR(Vec3::Angle({2, 0, 0}, {5, 5, 0}), 45.0f, kTolerance);
  EXPECT_EQ(Vec3::Angle(Vec3::Zero, Vec3::Up), 0.0f);
  EXPECT_EQ(Vec3::Angle(Vec3::Up, Vec3::Zero), 0.0f);
  // The cutoff for "no direction" lies between these two lengths: 1e-6 gives 0, while 1e-4 still
  // yields a true 90.
  EXPECT_EQ(Vec3::Angle({1e-6f, 0, 0}, Vec3::Up), 0.0f);
  EXPECT_NEAR(Vec3::Angle({1e-4f, 0, 0}, Vec3::Up), 90.0f, kTolerance);
  // Rounding can push the cosine of parallel vectors just past 1; it must not give NaN.
  const Vector3 v(0.1f, 0.7f, 0.3f);
  // The looser tolerance is needed because acos is very steep near 1: an error of 6e-8 in the
  // cosine already makes about 0.02 degrees.
  EXPECT_NEAR(Vec3::Angle(v, v * 0.3f), 0.0f, 0.05f);
  EXPECT_NEAR(Vec3::Angle(v, v * -0.3f), 180.0f, 0.05f);
  EXPECT_NEAR(Vec2::Angle({1, 0}, {0, -1}), 90.0f, kTolerance);
  // The same pair as above, now with its direction: from +x to -y is a negative turn in 2D.
  EXPECT_NEAR(Vec2::SignedAngle({1, 0}, {0, -1}), -90.0f, kTolerance);
}

TEST(Vec3Test, SignedAngleFollowsTheAxis) {
  struct Case {
    Vector3 from, to, axis;
    float expected;
  };
  const std::vector<Case> cases = {
      {Vec3::Forward, Vec3::Right, Vec3::Up, 90.0f},   // a positive turn about up takes forward to right
      {Vec3::Forward, Vec3::Left, Vec3::Up, -90.0f},
      {Vec3::Forward, Vec3::Right, Vec3::Down, -90.0f},
      {Vec3::Forward, Vec3::Down, Vec3::Right, 90.0f},  // matches AngleAxis(+90, right)
      {Vec3::Forward, Vec3::Back, Vec3::Up, 180.0f},
  };
  // Flipping the axis flips the sign. For opposite vectors the cross product is zero, so the axis
  // cannot decide and +180 is expected.
  for (const Case& c : cases) {
    EXPECT_NEAR(Vec3::SignedAngle(c.from, c.to, c.axis), c.expected, kTolerance);
  }
}

TEST(Vec3Test, StepsAndProjections) {
  ExpectNear(Vec3::MoveTowards(Vec3::Zero, {10, 0, 0}, 4.0f), {4, 0, 0});
  // The remaining 0.5 is less than the step of 1, so the target itself is returned and exact
  // comparison holds.
  EXPECT_EQ(Vec3::MoveTowards({1, 2, 3}, {1, 2, 3.5f}, 1.0f), Vector3(1, 2, 3.5f));
  // The length is 50, so the vector is scaled by 0.1 and keeps its direction. A vector already
  // within the limit comes back unchanged.
  ExpectNear(Vec3::ClampMagnitude({0, 30, 40}, 5.0f), {0, 3, 4});
  EXPECT_EQ(Vec3::ClampMagnitude({0, 3, 0}, 5.0f), Vector3(0, 3, 0));
  // The vector projected onto need not be unit length: {0, 2, 0} gives the same result as {0, 1,
  // 0} would.
  ExpectNear(Vec3::Project({3, 4, 5}, {0, 2, 0}), {0, 4, 0});
  EXPECT_EQ(Vec3::Project({3, 4, 5}, Vec3::Zero), Vec3::Zero);
  ExpectNear(Vec3::ProjectOnPlane({3, 4, 5}, Vec3::Up), {3, 0, 5});
  ExpectNear(Vec3::Reflect({1, -1, 0}, Vec3::Up), {1, 1, 0});
  EXPECT_EQ(Vec3::Scale({1, 2, 3}, {2, 3, 4}), Vector3(2, 6, 12));
  // Includes vectors on and close to a main axis, where a cross product with that same axis would
  // collapse to zero, and lengths other than 1.
  for (const Vector3& v : {Vec3::Up, Vector3(1, 1, 1), Vector3(0, 0, -3), Vector3(1e-3f, 5, 0)}) {
    const Vector3 p = Vec3::AnyPerpendicular(v);
    EXPECT_NEAR(Vec3::Magnitude(p), 1.0f, kTolerance);
    EXPECT_NEAR(Vec3::Dot(p, v), 0.0f, kTolerance);
  }
}

TEST(Vec3Test, RotateTowardsLimitsTurnAndLength) {
  // Angle and length have separate limits. The 90 degree gap allows the full 30 degree turn, and
  // the length goes from 2 towards 4 by at most 1, giving 3.
  const Vector3 step = Vec3::RotateTowards(Vec3::Forward * 2.0f, Vec3::Right * 4.0f, 30.0f * Mathf::Deg2Rad, 1.0f);
  EXPECT_NEAR(Vec3::Angle(step, Vec3::Forward), 30.0f, 1e-3f);
  EXPECT_NEAR(Vec3::Magnitude(step), 3.0f, kTolerance);
  EXPECT_GT(step.x, 0.0f);  // turned towards the target, not away
  // Both limits exceed what is left, so the result stops at the target in direction and length.
  // The turn limit is in radians.
  ExpectNear(Vec3::RotateTowards(Vec3::Forward, Vec3::Right * 2.0f, 10.0f, 10.0f), Vec3::Right * 2.0f);
  // Opposite vectors still turn, by the limit, in some plane.
  const Vector3 away = Vec3::RotateTowards(Vec3::Forward, Vec3::Back, 90.0f * Mathf::Deg2Rad, 0.0f);
  EXPECT_NEAR(Vec3::Angle(away, Vec3::Forward), 90.0f, 1e-3f);
  // From zero it moves in a straight line.
  ExpectNear(Vec3::RotateTowards(Vec3::Zero, {0, 5, 0}, 1.0f, 2.0f), {0, 2, 0});
}

TEST(Vec3Test, SlerpTurnsDirectionAndLerpsLength) {
  // Half of 90 degrees is 45, and the mean of lengths 2 and 4 is 3. A straight lerp would give a
  // length of about 2.24 at 63 degrees from right.
  const Vector3 half = Vec3::Slerp(Vec3::Right * 2.0f, Vec3::Forward * 4.0f, 0.5f);
  EXPECT_NEAR(Vec3::Angle(half, Vec3::Right), 45.0f, 1e-3f);
  EXPECT_NEAR(Vec3::Magnitude(half), 3.0f, kTolerance);
  ExpectNear(Vec3::Slerp(Vec3::Right, Vec3::Forward, 2.0f), Vec3::Forward);
  // Without the clamp, t = 2 doubles the quarter turn into a half turn, from right through forward
  // to left.
  ExpectNear(Vec3::SlerpUnclamped(Vec3::Right, Vec3::Forward, 2.0f), Vec3::Left);
  // Any plane would do for opposite vectors, so only angle and length are checked. A straight lerp
  // would pass through zero here.
  const Vector3 across = Vec3::Slerp(Vec3::Up, Vec3::Down, 0.5f);
  EXPECT_NEAR(Vec3::Angle(across, Vec3::Up), 90.0f, 1e-3f);
  EXPECT_NEAR(Vec3::Magnitude(across), 1.0f, kTolerance);
}

TEST(Vec3Test, SmoothDampConvergesWithoutOvershoot) {
  const Vector3 target(10, -5, 2);
  const Vector3 start(0, 0, 0);
  Vector3 position = start;
  Vector3 velocity = Vec3::Zero;
  const float total = Vec3::Distance(start, target);
  for (int step = 0; step < 500; ++step) {
    position = Vec3::SmoothDamp(position, target, velocity, 0.25f, Mathf::Infinity, 0.02f);
    // Progress along the line never passes the target.
    EXPECT_LE(Vec3::Dot(position - start, target - start) / total, total + 1e-4f) << step;
  }
  ExpectNear(position, target, 1e-3f);
  // Rushing in fast enough to pass the target lands on it and stops there.
  Vector3 v(100, 0, 0);
  EXPECT_EQ(Vec3::SmoothDamp(Vec3::Zero, Vec3::Right, v, 0.3f, Mathf::Infinity, 0.1f), Vec3::Right);
  EXPECT_EQ(v, Vec3::Zero);
}

// [SECTION] Quaternions

TEST(QuatTest, AxisConventions) {
  // These fix the direction of a positive turn about each axis. The expected values in the
  // remaining rotation tests rest on them.
  ExpectNear(Quat::AngleAxis(90, Vec3::Up) * Vec3::Forward, Vec3::Right);
  ExpectNear(Quat::AngleAxis(90, Vec3::Right) * Vec3::Forward, Vec3::Down);
  ExpectNear(Quat::AngleAxis(90, Vec3::Forward) * Vec3::Up, Vec3::Left);
  ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward, Vec3::Right);
  ExpectNear(Quat::Euler(90, 0, 0) * Vec3::Forward, Vec3::Down);
  ExpectNear(Quat::AngleAxis(90, {0, 5, 0}) * Vec3::Forward, Vec3::Right);  // axis need not be unit
  // A zero axis defines no turn, so the angle is ignored and the result is exactly the identity.
  EXPECT_EQ(Quat::AngleAxis(45, Vec3::Zero), Quat::Identity);
}

TEST(QuatTest, EulerAppliesZThenXThenY) {
  // z first takes up to left, then y takes left to forward. Any other order ends elsewhere.
  ExpectNear(Quat::Euler(0, 90, 90) * Vec3::Up, Vec3::Forward);
  // x acts first and takes forward to down, which the turn about y leaves alone. With y first,
  // forward would end up at right.
  ExpectNear(Quat::Euler(90, 90, 0) * Vec3::Forward, Vec3::Down);
  // A quaternion product applies its rightmost factor first, so this reads z, then x, then y.
  const Quaternion expected =
      Quat::AngleAxis(-50, Vec3::Up) * Quat::AngleAxis(20, Vec3::Right) * Quat::AngleAxis(130, Vec3::Forward);
  ExpectSameRotation(Quat::Euler(20, -50, 130), expected);
  ExpectSameRotation(Quat::Euler(Vector3(20, -50, 130)), expected);
}

TEST(QuatTest, EulerAnglesReadBackInZeroTo360) {
  struct Case {
    Vector3 in;
    Vector3 expected;  // what reads back
    // Wider for the 89.9 row: close to the lock, small rounding errors in the quaternion grow into
    // larger errors in the angles.
    float angleTolerance;
  };
  // Inputs outside the range come back wrapped: 400 reads as 40 and -370 as 350. At the lock, y =
  // 30 and z = 20 merge into 30 - 20 = 10 for x = 90, and into 30 + 20 = 50 for x = -90.
  const std::vector<Case> cases = {
      {{0, 0, 0}, {0, 0, 0}, 1e-3f},
      {{10, 20, 30}, {10, 20, 30}, 1e-3f},
      {{-30, -45, -60}, {330, 315, 300}, 1e-3f},
      {{45, 180, 270}, {45, 180, 270}, 1e-3f},
      {{-89, 10, 20}, {271, 10, 20}, 1e-3f},
      {{89.9f, 10, 20}, {89.9f, 10, 20}, 0.01f},
      {{80, 400, -370}, {80, 40, 350}, 1e-3f},
      // At the lock z reads as 0: at x = 90 only y - z counts, at x = -90 only y + z.
      {{90, 30, 0}, {90, 30, 0}, 1e-3f},
      {{-90, 30, 0}, {270, 30, 0}, 1e-3f},
      {{90, 30, 20}, {90, 10, 0}, 1e-3f},
      {{-90, 30, 20}, {270, 50, 0}, 1e-3f},
      // x past 90 reads back as the equivalent turn with x in [-90, 90].
      {{100, 0, 0}, {80, 180, 180}, 1e-3f},
  };
  for (const Case& c : cases) {
    const Vector3 out = Quat::EulerAngles(Quat::Euler(c.in));
    SCOPED_TRACE(testing::Message() << "in (" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")");
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(out[axis], 0.0f);
      EXPECT_LT(out[axis], 360.0f);
      // Compare on the circle, so 359.999 and 0 agree.
      EXPECT_NEAR(Mathf::DeltaAngle(out[axis], c.expected[axis]), 0.0f, c.angleTolerance) << axis;
    }
    // Independent of the expected column: whatever angles come back must rebuild the same
    // rotation.
    ExpectSameRotation(Quat::Euler(out), Quat::Euler(c.in));
  }
}

TEST(QuatTest, EulerAnglesNearGimbalLockKeepTheRotation) {
  // Near x = +-90 only y -+ z is well defined; whatever split comes back must be the same turn.
  for (float x : {89.0f, 89.9f, 89.99f, 89.999f, 90.0f, 90.001f, -89.99f, -90.0f, 270.0f}) {
    // Nonzero y and z matter here, because with both at 0 a wrong split between them would go
    // unnoticed.
    for (const Vector3& yz : {Vector3(0, 0, 0), Vector3(0, 45, 30), Vector3(0, -120, 75), Vector3(0, 200, -10)}) {
      const Quaternion q = Quat::Euler(x, yz.y, yz.z);
      const Vector3 out = Quat::EulerAngles(q);
      SCOPED_TRACE(testing::Message() << "x " << x << " y " << yz.y << " z " << yz.z);
      // Tight enough to catch a lock branch that starts too early: snapping 89.99 to 90 would be
      // off by 0.01 degrees, about 1.7e-4 in the rotated axes.
      ExpectSameRotation(Quat::Euler(out), q, 1e-5f);
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_GE(out[axis], 0.0f);
        EXPECT_LT(out[axis], 360.0f);
      }
    }
  }
}

TEST(QuatTest, LookRotation) {
  ExpectSameRotation(Quat::LookRotation(Vec3::Forward), Quat::Identity);
  ExpectSameRotation(Quat::LookRotation(Vec3::Right), Quat::AngleAxis(90, Vec3::Up));
  ExpectSameRotation(Quat::LookRotation(Vec3::Back), Quat::AngleAxis(180, Vec3::Up));
  const Vector3 direction = Vec3::Normalized({1, 2, -3});
  // The factor of 7 checks that only the direction of the input counts, not its length.
  const Quaternion look = Quat::LookRotation(direction * 7.0f);
  ExpectNear(look * Vec3::Forward, direction);
  EXPECT_NEAR((look * Vec3::Right).y, 0.0f, kTolerance);  // no roll: right stays level
  EXPECT_GT((look * Vec3::Up).y, 0.0f);
  // A custom up: looking forward with right as up rolls the view.
  ExpectNear(Quat::LookRotation(Vec3::Forward, Vec3::Right) * Vec3::Up, Vec3::Right);
  // No direction to look along gives the identity, not NaN components.
  EXPECT_EQ(Quat::LookRotation(Vec3::Zero), Quat::Identity);
  // Straight up or down along the up vector: still a clean rotation with that forward.
  for (const Vector3& f : {Vec3::Up, Vec3::Down * 3.0f}) {
    const Quaternion q = Quat::LookRotation(f);
    // With forward parallel to up, the cross product that would give the right axis vanishes. A
    // unit length shows that a usable fallback axis was found.
    EXPECT_NEAR(std::sqrt(Quat::Dot(q, q)), 1.0f, kTolerance);
    ExpectNear(q * Vec3::Forward, Vec3::Normalized(f));
  }
}

TEST(QuatTest, FromToRotation) {
  // The second row holds the special cases: equal vectors need no turn, and opposite ones have no
  // unique axis, so any half turn across them is accepted.
  const std::vector<std::pair<Vector3, Vector3>> cases = {
      {Vec3::Forward, Vec3::Right}, {Vec3::Up, {1, 1, 0}}, {{2, 0, 0}, {0, 0, -5}},
      {Vec3::Up, Vec3::Up},         {Vec3::Up, Vec3::Down}, {{1, 2, 3}, {-1, -2, -3}},
  };
  for (const auto& [from, to] : cases) {
    const Quaternion q = Quat::FromToRotation(from, to);
    // Only the landing point of the first vector is checked, since the roll around the target is
    // left open.
    ExpectNear(q * Vec3::Normalized(from), Vec3::Normalized(to));
    EXPECT_NEAR(std::sqrt(Quat::Dot(q, q)), 1.0f, kTolerance);
  }
}

TEST(QuatTest, AngleHasADeadZone) {
  EXPECT_NEAR(Quat::Angle(Quat::Identity, Quat::AngleAxis(90, Vec3::Up)), 90.0f, 1e-3f);
  EXPECT_NEAR(Quat::Angle(Quat::AngleAxis(10, Vec3::Up), Quat::AngleAxis(-10, Vec3::Up)), 20.0f, 1e-2f);
  // One degree lies just outside the dead zone, where acos is steep, so the tolerance is wider
  // than for large angles.
  EXPECT_NEAR(Quat::Angle(Quat::Identity, Quat::AngleAxis(1, Vec3::Right)), 1.0f, 0.05f);
  // |dot| > 0.999999 (under about 0.16 degrees) counts as the same rotation.
  EXPECT_EQ(Quat::Angle(Quat::Identity, Quat::AngleAxis(0.1f, Vec3::Right)), 0.0f);
  // q and -q are the same rotation.
  const Quaternion q = Quat::Euler(10, 20, 30);
  EXPECT_EQ(Quat::Angle(q, -q), 0.0f);
  // The shorter way round counts, so a turn of 270 reads as 90 and the result never exceeds 180.
  EXPECT_NEAR(Quat::Angle(Quat::Identity, Quat::AngleAxis(270, Vec3::Up)), 90.0f, 1e-3f);
}

TEST(QuatTest, RotateTowardsStepsThenSnaps) {
  const Quaternion from = Quat::Identity;
  const Quaternion to = Quat::AngleAxis(30, Vec3::Up);
  const Quaternion step = Quat::RotateTowards(from, to, 10.0f);
  ExpectSameRotation(step, Quat::AngleAxis(10, Vec3::Up));
  // Within reach it returns the target itself, bit for bit.
  for (float maxDegrees : {Quat::Angle(from, to), 45.0f}) {
    const Quaternion reached = Quat::RotateTowards(from, to, maxDegrees);
    EXPECT_EQ(reached, to) << maxDegrees;
  }
  // Inside the dead zone it snaps even with no allowance.
  const Quaternion nearly = Quat::AngleAxis(0.05f, Vec3::Up);
  // Angle() reports 0 for 0.05 degrees, and 0 is within an allowance of 0. Without this snap, a
  // loop waiting for equality could stall just short of its target.
  EXPECT_EQ(Quat::RotateTowards(from, nearly, 0.0f), nearly);
  // Repeated steps arrive, and the last step lands exactly.
  Quaternion current = Quat::Euler(0, 170, 0);
  const Quaternion target = Quat::Euler(40, -60, 10);
  int steps = 0;
  // Exact inequality ends the loop only because the last step returns the target itself. Two
  // rotations are at most 180 degrees apart, so 26 steps of 7 suffice; the cap of 100 turns a
  // stall into a failure instead of a hang.
  while (current != target && steps < 100) {
    current = Quat::RotateTowards(current, target, 7.0f);
    ++steps;
  }
  EXPECT_EQ(current, target);
  EXPECT_LT(steps, 100);
}

TEST(QuatTest, InterpolationTakesTheShortWay) {
  const Quaternion a = Quat::Identity;
  const Quaternion b = Quat::AngleAxis(90, Vec3::Up);
  ExpectSameRotation(Quat::Slerp(a, b, 0.5f), Quat::AngleAxis(45, Vec3::Up));
  // -b is the same rotation as b but has a negative dot product with a. Without a sign flip, the
  // blend would take the long way round.
  ExpectSameRotation(Quat::Slerp(a, -b, 0.5f), Quat::AngleAxis(45, Vec3::Up));
  ExpectSameRotation(Quat::Slerp(a, b, 3.0f), b);
  ExpectSameRotation(Quat::SlerpUnclamped(a, b, 2.0f), Quat::AngleAxis(180, Vec3::Up));
  // Halfway between the ends, a normalised linear blend meets the spherical one by symmetry. At
  // other fractions the two differ slightly.
  ExpectSameRotation(Quat::Lerp(a, b, 0.5f), Quat::AngleAxis(45, Vec3::Up));
  // t = -1 is clamped to 0, so the start comes back whatever the sign of the other end.
  ExpectSameRotation(Quat::Lerp(a, -b, -1.0f), a);
  // Nearly equal rotations go through the linear branch and stay unit.
  const Quaternion c = Quat::AngleAxis(0.5f, Vec3::Right);
  const Quaternion mid = Quat::Slerp(a, c, 0.5f);
  EXPECT_NEAR(std::sqrt(Quat::Dot(mid, mid)), 1.0f, 1e-6f);
  // The usual tolerance would be too coarse for a turn of only a quarter degree, which moves the
  // axes by about 0.004.
  ExpectSameRotation(mid, Quat::AngleAxis(0.25f, Vec3::Right), 1e-6f);
}

TEST(QuatTest, InverseNormalizeAndAngleAxis) {
  const Quaternion q = Quat::Euler(33, -71, 12);
  ExpectSameRotation(q * Quat::Inverse(q), Quat::Identity);
  ExpectNear(Quat::Rotate(Quat::Inverse(q), Quat::Rotate(q, {1, 2, 3})), {1, 2, 3});
  // A zero quaternion cannot be scaled to unit length, so the identity stands in.
  EXPECT_EQ(Quat::Normalize(Quaternion(0, 0, 0, 0)), Quat::Identity);
  // The constructor takes w first: (2, 0, 0, 0) is a scaled identity, not a turn about x.
  const Quaternion n = Quat::Normalize(Quaternion(2, 0, 0, 0));
  EXPECT_EQ(n, Quat::Identity);
  float degrees = 0;
  Vector3 axis;
  // The axis goes in with length 2 and comes back with length 1.
  Quat::ToAngleAxis(Quat::AngleAxis(120, {0, 0, 2}), degrees, axis);
  EXPECT_NEAR(degrees, 120.0f, 1e-3f);
  ExpectNear(axis, Vec3::Forward);
}

// [SECTION] Matrices and shapes

TEST(Mat4Test, TRSAndInverse) {
  const Vector3 position(1, 2, 3);
  const Quaternion rotation = Quat::Euler(10, 80, -30);
  const Vector3 scale(2, 0.5f, 3);
  const Matrix4 m = Mat4::TRS(position, rotation, scale);
  const Vector3 point(4, -1, 0.5f);
  // Worked out by hand in the order the matrix must follow: scale, then rotate, then translate.
  // The uneven scale and the turn about all three axes make any other order give a different
  // point.
  const Vector3 moved = position + rotation * (scale * point);
  ExpectNear(Mat4::MultiplyPoint(m, point), moved);
  ExpectNear(Mat4::MultiplyPoint3x4(m, point), moved);
  // A vector takes the scale and rotation but not the translation, so the position is missing from
  // the expected value.
  ExpectNear(Mat4::MultiplyVector(m, point), rotation * (scale * point));
  ExpectNear(Mat4::MultiplyPoint(Mat4::InverseTRS(position, rotation, scale), moved), point);
  // The general inverse and the one built from the separate parts must both undo the same matrix.
  ExpectNear(Mat4::MultiplyPoint(Mat4::Inverse(m), moved), point);
  // A flattened axis has no inverse; the inverse drops it rather than filling it with inf.
  const Matrix4 flat = Mat4::InverseTRS(position, rotation, {1, 0, 1});
  const Vector3 back = Mat4::MultiplyPoint(flat, {5, 5, 5});
  EXPECT_TRUE(std::isfinite(back.x) && std::isfinite(back.y) && std::isfinite(back.z));
  // Exactly 0, because the y row is dropped: any value along the flattened axis is lost and cannot
  // be recovered.
  EXPECT_EQ(back.y, 0.0f);
}

TEST(Mat4Test, MultiplyPointDividesByW) {
  Matrix4 m(1.0f);
  m[3][3] = 2.0f;  // w of every point becomes 2
  ExpectNear(Mat4::MultiplyPoint(m, {2, 4, 6}), {1, 2, 3});
  // The 3x4 version skips the division by w. It is right for transforms built from position,
  // rotation and scale, but not for projections.
  ExpectNear(Mat4::MultiplyPoint3x4(m, {2, 4, 6}), {2, 4, 6});
}

TEST(ShapeTest, PlaneRaycast) {
  const Plane ground(Vec3::Up * 4.0f, Vector3(0, 1, 0));  // y = 1, normal normalised
  EXPECT_NEAR(Vec3::Magnitude(ground.normal), 1.0f, kTolerance);
  EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({7, 3, 2}), 2.0f);
  float enter = -1;
  // The direction has length 2, yet the distance from y = 5 down to y = 1 is 4, not 2: the result
  // is in world units because the ray uses a unit direction.
  EXPECT_TRUE(ground.Raycast(Ray({0, 5, 0}, {0, -2, 0}), enter));
  EXPECT_FLOAT_EQ(enter, 4.0f);
  EXPECT_FALSE(ground.Raycast(Ray({0, 5, 0}, {0, 1, 0}), enter));
  // A miss still writes the output: negative when the plane lies behind the origin, 0 when the ray
  // runs parallel to it. Callers must test the return value before using it.
  EXPECT_FLOAT_EQ(enter, -4.0f);
  EXPECT_FALSE(ground.Raycast(Ray({0, 5, 0}, {1, 0, 0}), enter));
  EXPECT_EQ(enter, 0.0f);
  const Plane through({0, 0, 0}, {0, 0, 1}, {1, 0, 0});  // Cross(b - a, c - a) = +y
  ExpectNear(through.normal, Vec3::Up);
}

TEST(ShapeTest, BoundsIsInclusive) {
  Bounds box = Bounds::FromMinMax({-1, -1, -1}, {1, 1, 1});
  EXPECT_TRUE(box.Contains({1, 0, -1}));
  EXPECT_FALSE(box.Contains({1.01f, 0, 0}));
  // The second value is the half size, so this box spans x from 1 to 3 and shares the face x = 1.
  // Centred at 2.5 it starts at 1.5 and misses.
  EXPECT_TRUE(box.Intersects(Bounds{{2, 0, 0}, {1, 1, 1}}));  // touching faces
  EXPECT_FALSE(box.Intersects(Bounds{{2.5f, 0, 0}, {1, 1, 1}}));
  box.Encapsulate(Vector3(3, 0, 0));
  ExpectNear(box.min(), {-1, -1, -1});
  ExpectNear(box.max(), {3, 1, 1});
  ExpectNear(box.size(), {4, 2, 2});
  box.Encapsulate(Bounds{{0, 0, 5}, {1, 1, 1}});
  ExpectNear(box.max(), {3, 1, 6});
  // The amount is added to the whole size, half on each side, so an upper x of 3 becomes 4.
  box.Expand(2.0f);
  ExpectNear(box.max(), {4, 2, 7});
  // A size of 2 reaches 1 from the centre, leaving a gap of 2 to the point, and 2 squared is 4.
  EXPECT_FLOAT_EQ(Bounds::FromCenterSize({0, 0, 0}, {2, 2, 2}).SqrDistance({3, 0, 0}), 4.0f);
}

TEST(ShapeTest, BoundsIntersectRay) {
  const Bounds box{{0, 0, 10}, {1, 1, 1}};
  float distance = -1;
  EXPECT_TRUE(box.IntersectRay(Ray(Vec3::Zero, Vec3::Forward), distance));
  // The box spans z from 9 to 11, so the ray enters through its near face at 9.
  EXPECT_FLOAT_EQ(distance, 9.0f);
  EXPECT_FALSE(box.IntersectRay(Ray(Vec3::Zero, Vec3::Back), distance));
  EXPECT_FALSE(box.IntersectRay(Ray({2, 0, 0}, Vec3::Forward), distance));
  // A ray that starts inside hits at once, with distance 0 rather than the distance to the far
  // side.
  EXPECT_TRUE(box.IntersectRay(Ray({0, 0, 10}, Vec3::Right), distance));
  EXPECT_EQ(distance, 0.0f);
}

TEST(ShapeTest, RectIsHalfOpen) {
  // Given as x, y, width and height, so the far edges lie at x = 40 and y = 60.
  const Rect r{10, 20, 30, 40};
  EXPECT_TRUE(r.Contains({10, 20}));
  // The far edges are excluded, so a point on the border between two adjacent rectangles belongs
  // to just one of them.
  EXPECT_FALSE(r.Contains({40, 30}));
  EXPECT_FALSE(r.Contains({20, 60}));
  EXPECT_TRUE(r.Contains({39.9f, 59.9f}));
  EXPECT_EQ(r.center(), Vector2(25, 40));
  EXPECT_EQ(r.max(), Vector2(40, 60));
  EXPECT_EQ(Rect::MinMaxRect(10, 20, 40, 60), r);
  EXPECT_TRUE(r.Overlaps(Rect{39, 59, 5, 5}));
  // Rectangles that merely share an edge do not overlap, unlike Bounds, where touching counts as
  // intersecting.
  EXPECT_FALSE(r.Overlaps(Rect{40, 20, 5, 5}));
}

// [SECTION] Colour

TEST(ColorTest, HsvRoundTrip) {
  struct Case {
    Color rgb;
    float h, s, v;
  };
  // For the mixed row the largest channel is green at 0.5 and the spread is 0.375, so saturation
  // is 0.375 / 0.5 = 0.75 and hue is (2 - 1/3) / 6, about 0.278. Grey and black have no spread,
  // and their hue is fixed at 0.
  const std::vector<Case> cases = {
      {Color::red, 0.0f, 1, 1},
      {Color::green, 1.0f / 3.0f, 1, 1},
      {Color::blue, 2.0f / 3.0f, 1, 1},
      {Color::magenta, 5.0f / 6.0f, 1, 1},
      {{1.0f, 0.0f, 0.2f}, 1.0f - 0.2f / 6.0f, 1, 1},  // just below red, wrapping
      {{1.0f, 0.0f, 1e-8f}, 0.0f, 1, 1},  // a hair below red rounds to 1, which is red again
      {{0.25f, 0.5f, 0.125f}, (2.0f + (0.125f - 0.25f) / 0.375f) / 6.0f, 0.75f, 0.5f},
      {Color::gray, 0.0f, 0, 0.5f},
      {Color::black, 0.0f, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting at -1 exposes an output that was never written, which matters for the rows that
    // expect 0.
    float h = -1, s = -1, v = -1;
    Color::RGBToHSV(c.rgb, h, s, v);
    SCOPED_TRACE(Color::ToHex(c.rgb));
    EXPECT_NEAR(h, c.h, 1e-5f);
    // Hue lies in [0, 1), so red has the single value 0.
    EXPECT_LT(h, 1.0f);
    EXPECT_NEAR(s, c.s, 1e-5f);
    EXPECT_NEAR(v, c.v, 1e-5f);
    const Color back = Color::HSVToRGB(h, s, v);
    EXPECT_NEAR(back.r, c.rgb.r, 1e-5f);
    EXPECT_NEAR(back.g, c.rgb.g, 1e-5f);
    EXPECT_NEAR(back.b, c.rgb.b, 1e-5f);
  }
  // The way back does accept a hue of 1 and treats it as 0.
  const Color wrapped = Color::HSVToRGB(1.0f, 1.0f, 1.0f);
  EXPECT_EQ(wrapped, Color::red);
}

TEST(ColorTest, FromHex) {
  struct Case {
    const char* text;
    bool ok;
    Color32 expected;
  };
  // Short forms double each digit, so 8 becomes 88 in hex, which is 136. Only 3, 4, 6 or 8 digits
  // are accepted, which rules out the rows with five and ten.
  const std::vector<Case> cases = {
      {"#FF8000", true, {255, 128, 0, 255}},
      {"#ff800080", true, {255, 128, 0, 128}},
      {"00Ff00", true, {0, 255, 0, 255}},
      {"#F80", true, {255, 136, 0, 255}},
      {"#F808", true, {255, 136, 0, 136}},
      {"#FF80", true, {255, 255, 136, 0}},  // four digits is the short form with alpha
      {"#FF800", false, {}},
      {"#GG0000", false, {}},
      {"", false, {}},
      {"#", false, {}},
      {"#FF0000FF00", false, {}},
  };
  for (const Case& c : cases) {
    // A marker colour that no valid row produces, so a failed parse that still wrote to its output
    // would show.
    Color out = Color::cyan;
    EXPECT_EQ(Color::FromHex(c.text, out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out.ToColor32(), c.expected) << c.text;
    } else {
      EXPECT_EQ(out, Color::cyan) << c.text << " must leave the colour alone";
    }
  }
}

TEST(ColorTest, HexBytesAndArithmetic) {
  // 0.5 * 255 = 127.5 rounds up to 128, hex 80. In the next check, the alpha of 0.25 gives 63.75,
  // which rounds to 64, hex 40.
  EXPECT_EQ(Color::ToHex({1.0f, 0.5f, 0.0f, 0.25f}), "FF8000");
  EXPECT_EQ(Color::ToHexRGBA({1.0f, 0.5f, 0.0f, 0.25f}), "FF800040");
  EXPECT_EQ(Color::ToHex({2.0f, -1.0f, 0.0f}), "FF0000");  // clamped
  Color parsed;
  // Bytes must survive the trip through floats and text unchanged. ToHexRGBA adds no leading #, so
  // it is put in front here.
  ASSERT_TRUE(Color::FromHex("#" + Color::ToHexRGBA(Color::FromColor32({12, 200, 99, 7})), parsed));
  EXPECT_EQ(parsed.ToColor32(), (Color32{12, 200, 99, 7}));
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, 2.0f), Color::white);
  EXPECT_EQ(Color::Lerp(Color::clear, Color::white, 0.5f), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(Color::white * 0.5f, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
  // Sums are not clamped, and alpha is added like any other channel, hence 2. Values are limited
  // only when converted to hex.
  EXPECT_EQ(Color::red + Color::green, (Color{1, 1, 0, 2}));
  EXPECT_EQ(Color::yellow * Color::cyan, (Color{0, 0.92f, 0.016f, 1}));
  // A colour given with three values is opaque.
  EXPECT_EQ((Color{0.2f, 0.4f, 0.6f}).a, 1.0f);
}

}  // namespace
}  // namespace engine
