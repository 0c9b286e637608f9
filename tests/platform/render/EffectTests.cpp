// Trails, lines, glowing lines and clip animations.
#include <nlohmann/json.hpp>

#include "RenderFixture.h"
#include "platform/render/Animation.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VolumetricLine.h"

namespace rendertest {

TEST_F(RenderTest, TrailLaysPointsAsItMovesAndAgesThemOut) {
  auto* trail = GameObject::Create("Rocket")->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  trail->minVertexDistance = 0.5f;
  for (int i = 0; i < 20; ++i) {
    trail->transform()->SetPosition({static_cast<float>(i), 0, 0});
    // A step of 0.125 is exact in binary, so the point whose age is exactly 0.5 can be compared
    // with the lifetime without rounding. It still counts as alive, which makes five points rather
    // than four.
    World::Frame(0.125);
  }
  // Points laid 0.125 s apart live 0.5 s: the newest five remain, oldest first.
  ASSERT_EQ(trail->positionCount(), 5);
  ExpectNear(trail->GetPosition(0), {15, 0, 0}, 1e-5f);
  ExpectNear(trail->GetPosition(4), {19, 0, 0}, 1e-5f);
  for (const TrailPoint& p : trail->points()) EXPECT_LE(Time::time() - p.time, trail->time);

  trail->transform()->SetPosition({19.2f, 0, 0});  // closer than minVertexDistance: no new point
  // The object is only 0.2 from the last point at x = 19, so nothing is added, while the point at
  // x = 15 reaches an age of 0.625 and is dropped.
  World::Frame(0.125);
  EXPECT_EQ(trail->positionCount(), 4);
  // The newest point was 0.125 s old, so another 0.5 s takes it past the lifetime too.
  Run(0.5, 0.125);
  EXPECT_EQ(trail->positionCount(), 0) << "a trail that stops fades where it is";

  // With emission off, even a move of more than ten units lays no point.
  trail->emitting = false;
  trail->transform()->SetPosition({30, 0, 0});
  World::Frame(0.1);
  EXPECT_EQ(trail->positionCount(), 0);
  trail->emitting = true;
  // Switching emission on again lays a point at the current place, although the object did not
  // move in this frame.
  World::Frame(0.1);
  EXPECT_EQ(trail->positionCount(), 1);
  // Clearing takes effect at once, without waiting for a frame.
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
}

TEST_F(RenderTest, LineInLocalSpaceFollowsItsObjectAndInterpolatesWidthAndColour) {
  auto* line = GameObject::Create("Beam")->AddComponent<LineRenderer>();
  line->SetPositions({{0, 0, 0}, {0, 0, 10}});
  line->startWidth = 2.0f;
  line->endWidth = 0.0f;
  line->widthMultiplier = 0.5f;
  line->SetColors(Color::red, Color::blue);
  // Replaces the alpha of both ends and keeps their red, green and blue, so it comes after
  // SetColors.
  line->SetAlpha(0.25f);
  // The stored points now count as relative to the object: (0, 0, 10) moved by (1, 2, 3) gives (1,
  // 2, 13).
  line->useWorldSpace = false;
  line->transform()->SetPosition({1, 2, 3});
  ExpectNear(line->WorldPosition(1), {1, 2, 13}, 1e-5f);
  // Halfway between 2 and 0 the width is 1, and the multiplier of 0.5 halves it.
  EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 0.5f);
  EXPECT_EQ(line->startColor(), Color::red.WithAlpha(0.25f));
  EXPECT_FLOAT_EQ(line->endColor().a, 0.25f);
  // Growing the line repeats its last point, so the new end does not jump to the origin.
  line->SetPositionCount(3);
  ExpectNear(line->GetPosition(2), {0, 0, 10}, 0.0f);
  // The bounds reach 0.5 beyond the furthest point on each axis, which equals half the widest
  // width, 2 * 0.5 / 2.
  ExpectNear(line->bounds().max(), {1.5f, 2.5f, 13.5f}, 1e-5f);
}

TEST_F(RenderTest, VolumetricLineEndsAreInItsObjectsSpace) {
  auto* beam = GameObject::Create("Laser")->AddComponent<VolumetricLine>();
  beam->SetStartAndEndPoints({0, 0, 0}, {0, 0, 5});
  ExpectNear(beam->EndWorld(), {0, 0, 5}, 1e-6f);
  // A yaw of 90 degrees turns local +z into world +x, so the end goes from (0, 0, 5) to (5, 0, 0),
  // and the position adds 1. The end points need not be set again after a move.
  beam->transform()->SetPositionAndRotation({1, 0, 0}, Quat::Euler(0, 90, 0));
  ExpectNear(beam->EndWorld(), {6, 0, 0}, 1e-5f);
}

// Both curves run over the same second, from 0 to 1 and from 0 to 90, so the arm's angle is 90
// times the door's z at any moment. The tests rely on this to check both from one expected number.
std::shared_ptr<AnimationClip> Slide(EWrapMode mode) {
  auto clip = std::make_shared<AnimationClip>("Slide");
  clip->wrapMode = mode;
  clip->SetCurve("", EAnimatedProperty::LocalPositionZ, AnimationCurve::Linear(0, 0, 1, 1));
  clip->SetCurve("Arm", EAnimatedProperty::LocalEulerY, AnimationCurve::Linear(0, 0, 1, 90));
  return clip;
}

struct WrapCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  EWrapMode mode;
  double elapsed;
  float z;
  bool playing;
};

// RenderTest already brings in the ::testing::Test base, so only the parameter interface is added.
// Deriving from TestWithParam as well would give the class that base twice.
class WrapTable : public RenderTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapTable, ClipEvaluatesAtItsTime) {
  const WrapCase& c = GetParam();
  GameObject* go = GameObject::Create("Door");
  // The clip finds its second target by this name below the animated object, so both the name and
  // the parent matter.
  GameObject* arm = GameObject::Create("Arm", go);
  arm->transform().SetLocalPosition({3, 0, 0});
  auto* animation = go->AddComponent<Animation>();
  animation->AddClip(Slide(c.mode));
  ASSERT_TRUE(animation->Play("Slide"));
  // Time advances in steps of 0.05 s, and the tolerances below absorb the rounding that adds up
  // over them.
  Run(c.elapsed, 0.05);
  EXPECT_NEAR(go->transform().localPosition().z, c.z, 1e-3f);
  EXPECT_NEAR(arm->transform().localEulerAngles().y, c.z * 90.0f, 0.05f);
  // Properties without curves are kept.
  ExpectNear(arm->transform().localPosition(), {3, 0, 0}, 0.0f);
  EXPECT_EQ(animation->isPlaying(), c.playing);
}

// At 1.25 s the one-second clip has run past its end. Loop starts over at 0.25, PingPong is on its
// way back at 2 - 1.25 = 0.75, and Once and ClampForever both rest at 1. Those two differ only in
// whether the animation still counts as playing.
INSTANTIATE_TEST_SUITE_P(Render, WrapTable,
                         ::testing::Values(WrapCase{"Halfway", EWrapMode::Once, 0.5, 0.5f, true},
                                           WrapCase{"OnceEndsAtTheLastPose", EWrapMode::Once, 1.25, 1.0f, false},
                                           WrapCase{"LoopWraps", EWrapMode::Loop, 1.25, 0.25f, true},
                                           WrapCase{"PingPongReturns", EWrapMode::PingPong, 1.25, 0.75f, true},
                                           WrapCase{"ClampForeverHolds", EWrapMode::ClampForever, 1.25, 1.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, AnimationPlaysItsDefaultClipWhenEnabledAndHoldsAtTimeScaleZero) {
  GameObject* go = GameObject::Create("Fan");
  // The object is inactive while it is set up, so the clip is already assigned when activation
  // enables the component and starts it.
  go->SetActive(false);
  auto* animation = go->AddComponent<Animation>();
  animation->clip = Slide(EWrapMode::Loop);
  go->SetActive(true);
  EXPECT_TRUE(animation->IsPlaying("Slide"));
  Run(0.5, 0.05);
  Time::SetTimeScale(0.0);
  // These frames run but scaled time stands still, so z stays at 0.5. Had the clip kept going, it
  // would have reached its loop point at 1 s.
  Run(0.5, 0.05);
  // The time scale is global, so it goes back to normal once the paused frames are over.
  Time::SetTimeScale(1.0);
  EXPECT_NEAR(go->transform().localPosition().z, 0.5f, 1e-3f);
  EXPECT_FALSE(animation->Play("Missing"));
  animation->Stop();
  EXPECT_FALSE(animation->isPlaying());
}

TEST_F(RenderTest, ClipFromJsonGivesSmoothTangentsToKeysWithoutThem) {
  std::string error;
  auto clip = AnimationClip::FromJson(nlohmann::json::parse(R"({
    "name": "Bob", "wrapMode": "Loop",
    "curves": [{"property": "localPosition.y", "keys": [[0, 0], [1, 2], [2, 4]]},
               {"path": "Lid", "property": "localScale.x", "keys": [[0, 1, 0, 0], [0.5, 3, 0, 0]]}]})"),
                                      error);
  // Stops here with the parser's message, since the lines below dereference the clip.
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->wrapMode, EWrapMode::Loop);
  // The curves end at 2 s and 0.5 s, and the longer one sets the length.
  EXPECT_FLOAT_EQ(clip->length(), 2.0f);
  // Evenly rising keys with smooth tangents make a straight line.
  EXPECT_NEAR(clip->curves()[0].curve.Evaluate(0.5f), 1.0f, 1e-5f);
  // The numbers after time and value are the key's tangents. With both flat, the curve from 1 to 3
  // is symmetric and passes through 2 at its middle, 0.25 s.
  EXPECT_NEAR(clip->curves()[1].curve.Evaluate(0.25f), 2.0f, 1e-5f) << "flat tangents ease halfway";
}

}  // namespace rendertest
