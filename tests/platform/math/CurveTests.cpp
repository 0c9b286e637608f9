// Tests of animation curve evaluation and editing.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/math/AnimationCurve.h"

namespace engine {
namespace {

struct Sample {
  float time;
  float value;
};

void ExpectSamples(const AnimationCurve& curve, const std::vector<Sample>& samples, float tolerance = 1e-5f) {
  for (const Sample& s : samples) EXPECT_NEAR(curve.Evaluate(s.time), s.value, tolerance) << "at " << s.time;
}

TEST(CurveTest, LinearHitsKeysInterpolatesAndClamps) {
  ExpectSamples(AnimationCurve::Linear(1.0f, 10.0f, 3.0f, 20.0f), {
                                                                      {1.0f, 10.0f},
                                                                      {3.0f, 20.0f},
                                                                      {2.0f, 15.0f},
                                                                      {1.5f, 12.5f},
                                                                      {0.0f, 10.0f},  // before the first key
                                                                      {-100.0f, 10.0f},
                                                                      {7.0f, 20.0f},  // after the last key
                                                                  });
}

TEST(CurveTest, EaseInOutIsFlatAtTheEnds) {
  const AnimationCurve curve = AnimationCurve::EaseInOut(0.0f, 0.0f, 2.0f, 1.0f);
  // With flat tangents the curve is the smoothstep 3s^2 - 2s^3 of the fraction s.
  ExpectSamples(curve, {{1.0f, 0.5f}, {0.2f, 0.028f}, {1.8f, 0.972f}, {0.5f, 0.15625f}});
}

TEST(CurveTest, TangentsAreSlopesPerUnitTime) {
  // A straight line written as Hermite keys over a span of 4: it only stays straight if
  // the slopes are scaled by the span.
  const AnimationCurve line({{0.0f, 0.0f, 2.0f, 2.0f}, {4.0f, 8.0f, 2.0f, 2.0f}});
  ExpectSamples(line, {{1.0f, 2.0f}, {2.0f, 4.0f}, {3.5f, 7.0f}});
  // A bump: rising out of the first key, falling into the second, equal values.
  const AnimationCurve bump({{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, -1.0f, 0.0f}});
  ExpectSamples(bump, {{0.5f, 0.25f}, {0.0f, 0.0f}, {1.0f, 0.0f}});
  // The in tangent of the first key and the out tangent of the last do not matter.
  const AnimationCurve ends({{0.0f, 1.0f, 99.0f, 0.0f}, {1.0f, 3.0f, 0.0f, -99.0f}});
  ExpectSamples(ends, {{0.5f, 2.0f}});
}

TEST(CurveTest, SeveralKeysAreContinuous) {
  const AnimationCurve curve({{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 5.0f, 3.0f, 3.0f}, {3.0f, -1.0f, 0.0f, 0.0f}});
  ExpectSamples(curve, {{1.0f, 5.0f}, {0.0f, 0.0f}, {3.0f, -1.0f}});
  EXPECT_NEAR(curve.Evaluate(0.9999f), curve.Evaluate(1.0001f), 1e-3f);
  // Both segments leave key 1 with its slope of 3.
  const float h = 1e-3f;
  EXPECT_NEAR((curve.Evaluate(1.0f) - curve.Evaluate(1.0f - h)) / h, 3.0f, 0.05f);
  EXPECT_NEAR((curve.Evaluate(1.0f + h) - curve.Evaluate(1.0f)) / h, 3.0f, 0.05f);
}

TEST(CurveTest, KeysAreSortedAndEdgeCasesHold) {
  const AnimationCurve unsorted({{2.0f, 20.0f, 10.0f, 10.0f}, {0.0f, 0.0f, 10.0f, 10.0f}, {1.0f, 10.0f, 10.0f, 10.0f}});
  ASSERT_EQ(unsorted.length(), 3u);
  EXPECT_EQ(unsorted[0].time, 0.0f);
  EXPECT_EQ(unsorted[2].time, 2.0f);
  ExpectSamples(unsorted, {{0.5f, 5.0f}, {1.5f, 15.0f}});

  EXPECT_EQ(AnimationCurve().Evaluate(3.0f), 0.0f);
  ExpectSamples(AnimationCurve({{5.0f, 7.0f, 1.0f, 1.0f}}), {{-1.0f, 7.0f}, {5.0f, 7.0f}, {9.0f, 7.0f}});
  ExpectSamples(AnimationCurve::Constant(0.0f, 4.0f, 2.5f), {{-1.0f, 2.5f}, {1.3f, 2.5f}, {8.0f, 2.5f}});
  EXPECT_EQ(AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 3.0f).Evaluate(std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

TEST(CurveTest, InfiniteTangentHoldsTheValue) {
  constexpr float kStep = std::numeric_limits<float>::infinity();
  const AnimationCurve stepped({{0.0f, 1.0f, 0.0f, kStep}, {1.0f, 4.0f, kStep, 0.0f}});
  ExpectSamples(stepped, {{0.0f, 1.0f}, {0.5f, 1.0f}, {0.999f, 1.0f}, {1.0f, 4.0f}});
}

TEST(CurveTest, AddKeyInsertsInOrder) {
  AnimationCurve curve = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
  EXPECT_EQ(curve.AddKey(Keyframe{1.0f, 10.0f}), 1);
  EXPECT_EQ(curve.AddKey(Keyframe{1.0f, -3.0f}), -1);  // a key is already at that time
  EXPECT_EQ(curve.length(), 3u);
  EXPECT_NEAR(curve.Evaluate(1.0f), 10.0f, 1e-6f);
  EXPECT_EQ(curve.AddKey(Keyframe{-1.0f, 0.0f}), 0);
  EXPECT_EQ(curve.AddKey(Keyframe{5.0f, 0.0f}), 4);
  curve.RemoveKey(0);
  curve.RemoveKey(99);  // out of range: nothing happens
  EXPECT_EQ(curve.length(), 4u);
  EXPECT_EQ(curve[0].time, 0.0f);
}

TEST(CurveTest, AddKeyWithValueTakesTheNeighboursSlope) {
  AnimationCurve curve({{0.0f, 0.0f, 0.0f, 0.0f}, {4.0f, 8.0f, 0.0f, 0.0f}});
  ASSERT_EQ(curve.AddKey(1.0f, 5.0f), 1);
  EXPECT_FLOAT_EQ(curve[1].inTangent, 2.0f);
  EXPECT_FLOAT_EQ(curve[1].outTangent, 2.0f);
  ASSERT_EQ(curve.AddKey(6.0f, 4.0f), 3);  // at the end: slope from the one neighbour
  EXPECT_FLOAT_EQ(curve[3].inTangent, -2.0f);
  AnimationCurve single;
  ASSERT_EQ(single.AddKey(3.0f, 1.0f), 0);
  EXPECT_EQ(single[0].outTangent, 0.0f);
}

}  // namespace
}  // namespace engine
