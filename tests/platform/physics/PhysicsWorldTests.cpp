// Tests of the collision world: ray casts, sphere overlaps, contact events and handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {
namespace {

// Drives PhysicsWorld directly, without objects or components, and checks rays, sphere overlaps,
// contact events and handles, mostly against numbers worked out by hand. Small builders fill a
// ColliderDesc, Add turns it into a ColliderId, and later changes and results refer to that id.
// Queries must see a change at once, while contact events come from ComputeContacts, which
// compares a pass with the one before, so the number and order of passes matter there. The two
// consistency tests have no expected numbers: they change one world bit by bit and compare its
// answers with those of a world built afresh.
constexpr float kTolerance = 1e-4f;
const Quaternion kNoTurn = Quat::Identity;

// Compares axis by axis, so that a failure names the axis that is off. The checks are not fatal,
// and a caller goes on after one fails.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = kTolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
  EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

ColliderDesc Sphere(float radius, int layer = 0) {
  ColliderDesc desc;
  desc.shape = EShape::Sphere;
  desc.radius = radius;
  desc.layer = layer;
  return desc;
}

// The size is the full edge length: Box({4, 1, 1}) reaches 2 to either side along x.
ColliderDesc Box(const Vector3& size, int layer = 0) {
  ColliderDesc desc;
  desc.shape = EShape::Box;
  desc.size = size;
  desc.layer = layer;
  return desc;
}

// The height includes both caps: radius 0.5 and height 3 reach 1.5 from the centre, with a
// straight part of 1 to each side. Directions 0, 1 and 2 stand for the x, y and z axis.
ColliderDesc Capsule(float radius, float height, int direction) {
  ColliderDesc desc;
  desc.shape = EShape::Capsule;
  desc.radius = radius;
  desc.height = height;
  desc.direction = direction;
  return desc;
}

// Works on its own copy, so builders can be nested and a desc passed in stays as it was.
ColliderDesc Trigger(ColliderDesc desc) {
  desc.isTrigger = true;
  return desc;
}

// Two colliders of the same group make no contact with each other, but queries still list each of
// them. Group 0 means no group.
ColliderDesc InGroup(ColliderDesc desc, uint64_t group) {
  desc.group = group;
  return desc;
}

// The shift is unsigned so that layer 31 is well defined; the layer has to be 0 to 31.
uint32_t LayerBit(int layer) { return 1u << layer; }

// A small fixed generator, so that every run builds the same scenes.
class TestRandom {
 public:
  explicit TestRandom(uint32_t seed) : state_(seed) {}
  // Gives a value from 0 up to, but not including, 1: the upper 24 bits of the state over 2^24,
  // which a float holds exactly. A product such as next() * 3 cut to int is therefore 0, 1 or 2.
  float Next() {
    // Unsigned arithmetic wraps at 2^32, which is well defined and part of how the sequence is
    // made.
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
  }

 private:
  uint32_t state_;
};

// Turns phases into words, so that a failed comparison prints a name and the replay test can put
// it in its trace.
std::string PhaseName(EContactPhase phase) {
  switch (phase) {
    case EContactPhase::Enter: return "Enter";
    case EContactPhase::Stay: return "Stay";
    case EContactPhase::Exit: return "Exit";
  }
  // Reached only by a value that is none of the enum's names.
  return "?";
}

// [SECTION] Ray casts

// Along +z from the origin: a trigger on layer 1, a sphere on layer 3, then two plain spheres.
class RaycastLineTest : public ::testing::Test {
 protected:
  // Front surfaces lie at 1.5 - 0.5 = 1, then 3 - 1 = 2, 5 - 1 = 4 and 10 - 1 = 9. The tests below
  // take their distances from these four numbers.
  void SetUp() override {
    trigger = world.Add(Trigger(Sphere(0.5f, 1)), {0, 0, 1.5f}, kNoTurn);
    layer3 = world.Add(Sphere(1.0f, 3), {0, 0, 3}, kNoTurn);
    nearSphere = world.Add(Sphere(1.0f), {0, 0, 5}, kNoTurn);
    farSphere = world.Add(Sphere(1.0f), {0, 0, 10}, kNoTurn);
  }

  PhysicsWorld world;
  ColliderId trigger, layer3, nearSphere, farSphere;
};

TEST_F(RaycastLineTest, NearestHitHonoursMaskTriggersAndDistance) {
  // Clears bit 3 only. The trigger's layer 1 stays in the mask, so cases that want to pass the
  // trigger must ignore triggers or clear bit 1 as well.
  const uint32_t noLayer3 = ~LayerBit(3);
  struct Case {
    const char* name;
    uint32_t mask;
    ETriggerQuery triggers;
    float maxDistance;
    const ColliderId* expected;  // nullptr: no hit
    // Gives the expected point too, since the rays run from the origin along +z. It is not read
    // when no hit is expected.
    float distance;
  };
  // The length limit is inclusive: the near surface lies at 4, so a ray of length 4 hits it and
  // one of 3.99 does not. An infinite length is valid and must give the same answer as a long
  // finite one.
  const std::vector<Case> cases = {
      {"trigger hit by default", PhysicsWorld::kAllLayers, ETriggerQuery::Collide, 100, &trigger, 1},
      {"trigger skipped when ignored", PhysicsWorld::kAllLayers, ETriggerQuery::Ignore, 100, &layer3, 2},
      {"mask excludes a layer", noLayer3, ETriggerQuery::Ignore, 100, &nearSphere, 4},
      {"mask excludes the trigger's layer", ~LayerBit(1) & noLayer3, ETriggerQuery::Collide, 100,
       &nearSphere, 4},
      {"hit exactly at max distance", noLayer3, ETriggerQuery::Ignore, 4, &nearSphere, 4},
      {"hit just beyond max distance", noLayer3, ETriggerQuery::Ignore, 3.99f, nullptr, 0},
      {"mask with no collider", LayerBit(5), ETriggerQuery::Collide, 100, nullptr, 0},
      {"zero mask", 0, ETriggerQuery::Collide, 100, nullptr, 0},
      {"infinite distance", noLayer3, ETriggerQuery::Ignore, Mathf::Infinity, &nearSphere, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    const bool found = world.Raycast(Vec3::Zero, Vec3::Forward, c.maxDistance, c.mask, hit, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(found);
      // A miss must leave an invalid collider in the result, so callers may test either that or
      // the return value.
      EXPECT_FALSE(hit.collider.IsValid());
      continue;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(hit.collider, *c.expected);
    EXPECT_NEAR(hit.distance, c.distance, kTolerance);
    ExpectNear(hit.point, {0, 0, c.distance});
    // The normal points out of the surface, against a ray that meets it head on.
    ExpectNear(hit.normal, Vec3::Back);
  }
}

TEST_F(RaycastLineTest, DisabledCollidersAreNeverHit) {
  RaycastHit hit;
  ASSERT_TRUE(world.SetEnabled(nearSphere, false));
  EXPECT_FALSE(world.IsEnabled(nearSphere));
  // With the near sphere disabled the ray goes through its place and on to the far one, at 10 - 1
  // = 9.
  ASSERT_TRUE(world.Raycast(Vec3::Zero, Vec3::Forward, 100, ~LayerBit(3), hit, ETriggerQuery::Ignore));
  EXPECT_EQ(hit.collider, farSphere);
  EXPECT_NEAR(hit.distance, 9, kTolerance);

  // A pose set while disabled is where it comes back.
  ASSERT_TRUE(world.SetPose(nearSphere, {0, 0, 7}, kNoTurn));
  ASSERT_TRUE(world.SetEnabled(nearSphere, true));
  ASSERT_TRUE(world.Raycast(Vec3::Zero, Vec3::Forward, 100, ~LayerBit(3), hit, ETriggerQuery::Ignore));
  EXPECT_EQ(hit.collider, nearSphere);
  // The new pose puts the surface at 7 - 1 = 6, where the old one would give 4.
  EXPECT_NEAR(hit.distance, 6, kTolerance);
}

TEST_F(RaycastLineTest, RaycastAllListsEveryHitNearestFirst) {
  std::vector<RaycastHit> hits(3);  // stale content must be replaced
  ASSERT_EQ(world.RaycastAll(Vec3::Zero, Vec3::Forward, 100, PhysicsWorld::kAllLayers, hits), 4);
  const std::vector<ColliderId> order = {trigger, layer3, nearSphere, farSphere};
  const std::vector<float> distances = {1, 2, 4, 9};
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(hits[i].collider, order[i]) << i;
    EXPECT_NEAR(hits[i].distance, distances[i], kTolerance) << i;
  }
  // Length 4.5 reaches the surface at 4 but not the one at 9; the mask and the trigger rule drop
  // the other two colliders.
  EXPECT_EQ(world.RaycastAll(Vec3::Zero, Vec3::Forward, 4.5f, ~LayerBit(3), hits, ETriggerQuery::Ignore), 1);
  EXPECT_EQ(hits[0].collider, nearSphere);
  // A ray without direction has to clear the list as well, or the hit from the call above would
  // remain in it.
  EXPECT_EQ(world.RaycastAll(Vec3::Zero, Vec3::Zero, 100, PhysicsWorld::kAllLayers, hits), 0);
  EXPECT_TRUE(hits.empty());
}

TEST_F(RaycastLineTest, BatchAnswersLikeSingleRays) {
  // Mixes hits, a plain miss and a ray with no direction, to show that a miss in the middle does
  // not shift or spoil the results of its neighbours.
  const std::vector<RaycastCommand> commands = {
      {Vec3::Zero, Vec3::Forward, 100, PhysicsWorld::kAllLayers, ETriggerQuery::Collide},
      {Vec3::Zero, Vec3::Forward, 100, ~LayerBit(3), ETriggerQuery::Ignore},
      {Vec3::Zero, Vec3::Back, 100, PhysicsWorld::kAllLayers, ETriggerQuery::Collide},  // miss
      {Vec3::Zero, Vec3::Zero, 100, PhysicsWorld::kAllLayers, ETriggerQuery::Collide},  // no direction
      {{0, 5, 10}, Vec3::Down * 7.0f, 100, PhysicsWorld::kAllLayers, ETriggerQuery::Collide},
      {{0, 0, 20}, Vec3::Back, 10.5f, PhysicsWorld::kAllLayers, ETriggerQuery::Collide},
  };
  // The batch call takes bare pointers, so the result array must already have one entry for each
  // command.
  std::vector<RaycastHit> batch(commands.size());
  world.RaycastBatch(commands.data(), static_cast<int>(commands.size()), batch.data());
  for (size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(i);
    const RaycastCommand& c = commands[i];
    RaycastHit single;
    const bool found = world.Raycast(c.origin, c.direction, c.maxDistance, c.layerMask, single, c.triggers);
    EXPECT_EQ(batch[i].collider.IsValid(), found);
    // Compared for misses too: both sides must then hold an invalid id and the same remaining
    // fields.
    EXPECT_EQ(batch[i].collider, single.collider);
    EXPECT_EQ(batch[i].userData, single.userData);
    // Exact equality on purpose: a batch has to give the very same floats as a single ray, and a
    // tolerance would hide a difference between the two paths.
    EXPECT_EQ(batch[i].distance, single.distance);
    EXPECT_EQ(batch[i].point, single.point);
    EXPECT_EQ(batch[i].normal, single.normal);
  }
  // Ray 4 drops from y 5 onto the sphere at z 10, and ray 5 comes back from z 20 to its surface at
  // 11, within its limit of 10.5. The two checks make sure that the comparison above was not
  // between misses only.
  EXPECT_EQ(batch[4].collider, farSphere);
  EXPECT_EQ(batch[5].collider, farSphere);
  EXPECT_FALSE(batch[2].collider.IsValid());
}

// Places one collider in a world of its own for each case and pins how scale, rotation and centre
// offset reach the shape that rays see.
TEST(RaycastTest, ShapesUnderPoseAndScale) {
  // Each component of a unit vector lying halfway between two axes.
  const float inv2 = 1.0f / std::sqrt(2.0f);
  struct Case {
    const char* name;
    ColliderDesc desc;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    Vector3 origin;
    Vector3 direction;
    bool hit;
    // Measured along the normalised direction, whatever the length of the vector passed in. Not
    // read for a miss.
    float distance;
    Vector3 normal;
  };
  ColliderDesc offsetSphere = Sphere(0.5f);
  // The offset is local, so it is scaled first and then turned: (0, 0, 1) times 2 is (0, 0, 2),
  // and 90 degrees about y take it to (2, 0, 0). The radius becomes 1, and a ray falling from y 5
  // at x 2 travels 4.
  offsetSphere.center = {0, 0, 1};
  // A sphere takes the largest scale without its sign: {1, -3, 1} gives radius 3 and distance 5 -
  // 3 = 2. A capsule of radius 0.5 and height 2 along y under {2, 3, 1} gets radius 0.5 * 2 = 1
  // and half height 3, so the ray from y 5 travels 2. At the shoulder, z 1.4 is 0.4 past the cap's
  // centre at z 1, the surface is at height sqrt(0.25 - 0.16) = 0.3, and the distance is 4.7.
  // Starting on a surface counts as a hit at 0 only when the ray goes in.
  const std::vector<Case> cases = {
      {"sphere scaled 2 seen from 5 away", Sphere(1), Vec3::Zero, kNoTurn, Vector3(2), {-5, 0, 0}, Vec3::Right, true,
       3, Vec3::Left},
      {"sphere radius takes the largest scale", Sphere(1), Vec3::Zero, kNoTurn, {1, -3, 1}, {-5, 0, 0}, Vec3::Right,
       true, 2, Vec3::Left},
      {"sphere centre scaled and turned", offsetSphere, Vec3::Zero, Quat::Euler(0, 90, 0), Vector3(2), {2, 5, 0},
       Vec3::Down, true, 4, Vec3::Up},
      {"direction is normalised", Sphere(1), Vec3::Zero, kNoTurn, Vec3::One, {-5, 0, 0}, {0.01f, 0, 0}, true, 4,
       Vec3::Left},
      {"grazing a sphere", Sphere(1), Vec3::Zero, kNoTurn, Vec3::One, {-5, 1, 0}, Vec3::Right, true, 5, Vec3::Up},
      {"starting on a surface, entering", Sphere(1), Vec3::Zero, kNoTurn, Vec3::One, {-1, 0, 0}, Vec3::Right, true,
       0, Vec3::Left},
      {"starting on a surface, leaving", Sphere(1), Vec3::Zero, kNoTurn, Vec3::One, {-1, 0, 0}, Vec3::Left, false,
       0, {}},
      {"sphere behind the ray", Sphere(1), Vec3::Zero, kNoTurn, Vec3::One, {5, 0, 0}, Vec3::Right, false, 0, {}},
      {"box turned 45 degrees, face on", Box(Vector3(2)), Vec3::Zero, Quat::Euler(0, 45, 0), Vec3::One, {-5, 0, -5},
       {1, 0, 1}, true, std::sqrt(50.0f) - 1, {-inv2, 0, -inv2}},
      {"long box stood up by a z turn", Box({4, 1, 1}), Vec3::Zero, Quat::Euler(0, 0, 90), Vec3::One, {-5, 1.5f, 0},
       Vec3::Right, true, 4.5f, Vec3::Left},
      {"same box lying down is missed", Box({4, 1, 1}), Vec3::Zero, kNoTurn, Vec3::One, {-5, 1.5f, 0}, Vec3::Right,
       false, 0, {}},
      {"box mirrored by a negative scale", Box(Vec3::One), Vec3::Zero, kNoTurn, {-2, 1, 1}, {-5, 0, 0}, Vec3::Right,
       true, 4, Vec3::Left},
      {"box scaled then turned", Box(Vec3::One), {0, 0, 1}, Quat::Euler(0, 90, 0), {4, 1, 1}, {0, 0, -5},
       Vec3::Forward, true, 4, Vec3::Back},
      {"ray along a box face outside it", Box(Vector3(2)), Vec3::Zero, kNoTurn, Vec3::One, {-5, 1.01f, 0},
       Vec3::Right, false, 0, {}},
      {"capsule along z, cap first", Capsule(0.5f, 3, 2), Vec3::Zero, kNoTurn, Vec3::One, {0, 0, 5}, Vec3::Back, true,
       3.5f, Vec3::Forward},
      {"capsule along z, side", Capsule(0.5f, 3, 2), Vec3::Zero, kNoTurn, Vec3::One, {0, 5, 1}, Vec3::Down, true, 4.5f,
       Vec3::Up},
      {"capsule along z, shoulder of the cap", Capsule(0.5f, 3, 2), Vec3::Zero, kNoTurn, Vec3::One, {0, 5, 1.4f},
       Vec3::Down, true, 4.7f, {0, 0.6f, 0.8f}},
      {"capsule along z, past the tip", Capsule(0.5f, 3, 2), Vec3::Zero, kNoTurn, Vec3::One, {0, 5, 1.6f}, Vec3::Down,
       false, 0, {}},
      {"capsule radius takes the larger other scale", Capsule(0.5f, 2, 1), Vec3::Zero, kNoTurn, {2, 3, 1}, {5, 0, 0},
       Vec3::Left, true, 4, Vec3::Right},
      {"capsule height takes its own axis' scale", Capsule(0.5f, 2, 1), Vec3::Zero, kNoTurn, {2, 3, 1}, {0, 5, 0},
       Vec3::Down, true, 2, Vec3::Up},
      {"capsule shorter than its width is a sphere", Capsule(1, 1, 1), Vec3::Zero, kNoTurn, Vec3::One, {0, 5, 0},
       Vec3::Down, true, 4, Vec3::Up},
      {"capsule laid along x by a turn", Capsule(0.5f, 3, 1), Vec3::Zero, Quat::Euler(0, 0, 90), Vec3::One,
       {-5, 0, 0}, Vec3::Right, true, 3.5f, Vec3::Left},
      {"capsule seen end-on along its axis", Capsule(0.5f, 3, 1), {0, 0, 0}, kNoTurn, Vec3::One, {0, -5, 0}, Vec3::Up,
       true, 3.5f, Vec3::Down},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld world;
    ColliderDesc desc = c.desc;
    // A value that is not the default, so the check below shows that a hit carries the desc's user
    // data.
    desc.userData = 77;
    const ColliderId id = world.Add(desc, c.position, c.rotation, c.scale);
    RaycastHit hit;
    const bool found = world.Raycast(c.origin, c.direction, 100, PhysicsWorld::kAllLayers, hit);
    ASSERT_EQ(found, c.hit);
    // A miss has no distance, point or normal to compare.
    if (!c.hit) continue;
    EXPECT_EQ(hit.collider, id);
    EXPECT_EQ(hit.userData, 77u);
    EXPECT_NEAR(hit.distance, c.distance, kTolerance);
    ExpectNear(hit.normal, c.normal);
    // The direction must be normalised here as well: one case passes a vector of length 0.01 and
    // still expects its hit 4 units away.
    ExpectNear(hit.point, c.origin + Vec3::Normalized(c.direction) * c.distance);
  }
}

// A ray never hits the collider it starts in, but still finds what lies beyond it.
TEST(RaycastTest, StartingInsideSkipsThatCollider) {
  // Each shell surrounds the start point at z 0.3 and ends before z 4, where the sphere beyond
  // begins.
  const std::vector<std::pair<const char*, ColliderDesc>> shells = {
      {"sphere", Sphere(1)}, {"box", Box(Vector3(2))}, {"capsule", Capsule(0.5f, 3, 2)}};
  for (const auto& [name, desc] : shells) {
    SCOPED_TRACE(name);
    PhysicsWorld world;
    world.Add(desc, Vec3::Zero, kNoTurn);
    const ColliderId beyond = world.Add(Sphere(1), {0, 0, 5}, kNoTurn);
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({0, 0, 0.3f}, Vec3::Forward, 100, PhysicsWorld::kAllLayers, hit));
    EXPECT_EQ(hit.collider, beyond);
    // The sphere beyond starts at 5 - 1 = 4, and 4 - 0.3 = 3.7.
    EXPECT_NEAR(hit.distance, 3.7f, kTolerance);
    std::vector<RaycastHit> hits;
    // The list form follows the same rule: one hit, without an entry for the far side of the
    // shell.
    EXPECT_EQ(world.RaycastAll({0, 0, 0.3f}, Vec3::Forward, 100, PhysicsWorld::kAllLayers, hits), 1);
    // Backwards there is only the shell's own inner side, which does not count.
    EXPECT_FALSE(world.Raycast({0, 0, 0.3f}, Vec3::Back, 100, PhysicsWorld::kAllLayers, hit));
  }
}

TEST(RaycastTest, DegenerateRaysHitNothing) {
  PhysicsWorld world;
  // The sphere stands straight ahead, so a false answer below comes from the bad ray and not from
  // an empty path.
  world.Add(Sphere(1), {0, 0, 5}, kNoTurn);
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    Vector3 direction;
    float maxDistance;
  };
  // NaN needs cases of its own because it compares false with any number: a check such as
  // maxDistance < 0 would let it through.
  const std::vector<Case> cases = {
      {"zero direction", Vec3::Zero, 100},
      {"NaN direction", {nan, 0, 1}, 100},
      {"negative distance", Vec3::Forward, -1},
      {"NaN distance", Vec3::Forward, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    // Plants an id that looks valid, so that a call returning early without resetting the result
    // is noticed.
    hit.collider = {0, 1};
    EXPECT_FALSE(world.Raycast(Vec3::Zero, c.direction, c.maxDistance, PhysicsWorld::kAllLayers, hit));
    EXPECT_FALSE(hit.collider.IsValid());
  }
}

TEST(RaycastTest, EqualDistancesGoToTheLowerIndex) {
  PhysicsWorld world;
  const ColliderId first = world.Add(Sphere(1), {0, 0, 5}, kNoTurn);
  // The box's face lies at z 4, exactly where the sphere's surface is, so distance alone cannot
  // decide. The lower index wins, which keeps the answer independent of the order in which the
  // search visits colliders.
  world.Add(Box(Vector3(2)), {0, 0, 5}, kNoTurn);
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast(Vec3::Zero, Vec3::Forward, 100, PhysicsWorld::kAllLayers, hit));
  EXPECT_EQ(hit.collider, first);
}

// Colliders that stop moving migrate inside Bullet's broadphase; queries must still see them.
TEST(RaycastTest, ResolvesRestingAndMovedColliders) {
  PhysicsWorld world;
  const ColliderId resting = world.Add(Sphere(1), {0, 0, 5}, kNoTurn);
  const ColliderId moving = world.Add(Sphere(1), {10, 0, 5}, kNoTurn);
  std::vector<ContactEvent> events;
  // One sphere is moved before every pass while the other stays still, so that the two can end up
  // in different parts of the broadphase. The last pose is x = 10 + 19 = 29, where the second ray
  // looks for it.
  for (int step = 0; step < 20; ++step) {
    world.SetPose(moving, {10.0f + step, 0, 5}, kNoTurn);
    world.ComputeContacts(events);
  }
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast(Vec3::Zero, Vec3::Forward, 100, PhysicsWorld::kAllLayers, hit));
  EXPECT_EQ(hit.collider, resting);
  ASSERT_TRUE(world.Raycast({29, 0, 0}, Vec3::Forward, 100, PhysicsWorld::kAllLayers, hit));
  EXPECT_EQ(hit.collider, moving);
  world.SetPose(moving, {0, 0, 2.5f}, kNoTurn);  // a jump across the world, no contact pass
  ASSERT_TRUE(world.Raycast(Vec3::Zero, Vec3::Forward, 100, PhysicsWorld::kAllLayers, hit));
  EXPECT_EQ(hit.collider, moving);
  // The moved sphere's surface is at 2.5 - 1 = 1.5, now in front of the resting one at 4.
  EXPECT_NEAR(hit.distance, 1.5f, kTolerance);
}

// Queries see every change at once, whether it comes alone between queries or in a batch:
// a world changed step by step answers exactly like one built afresh from the same colliders.
TEST(QueryConsistencyTest, ChangedWorldAnswersLikeAFreshOne) {
  // The test's own record of what the world should hold. The fresh worlds are built from it, so
  // each change made to the world must be made here too.
  struct Model {
    ColliderDesc desc;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    bool enabled = true;
    // Valid only in the world that is changed; a fresh world gives out ids of its own.
    ColliderId id;
  };
  // A fixed seed, so that a failing round can be run again.
  TestRandom random(99);
  auto next = [&random] { return random.Next(); };
  // Draws about 40% spheres, 30% boxes and 30% capsules. Some capsules come out shorter than they
  // are wide, which brings in the case where they act as spheres.
  auto randomDesc = [&](uint64_t tag) {
    const float pick = next();
    ColliderDesc desc;
    if (pick < 0.4f) {
      desc = Sphere(0.3f + next());
    } else if (pick < 0.7f) {
      desc = Box({0.5f + next(), 0.5f + next(), 2 * next() + 0.2f});
    } else {
      desc = Capsule(0.3f + 0.3f * next(), 3 * next(), static_cast<int>(next() * 3));
    }
    // Layers run from 0 to 3, so the query mask 0x5 further down, layers 0 and 2, leaves out some
    // of the colliders.
    desc.layer = static_cast<int>(next() * 4);
    desc.isTrigger = next() < 0.2f;
    // The tag names a collider across worlds, where ids cannot be compared.
    desc.userData = tag;
    return desc;
  };
  auto randomPoint = [&] { return Vector3(next() * 12 - 6, next() * 12 - 6, next() * 12 - 6); };

  PhysicsWorld world;
  std::vector<Model> models;
  uint64_t tags = 0;
  std::vector<RaycastHit> hits;
  std::vector<ColliderId> found;
  // Overlap lists come in index order, and the same collider can have another index in the other
  // world. Turning ids into sorted tags makes the two lists comparable. Every id passed in must be
  // alive in w, as GetDesc gives null for a dead one.
  auto tagsOf = [](const PhysicsWorld& w, const std::vector<ColliderId>& ids) {
    std::vector<uint64_t> out;
    for (ColliderId id : ids) out.push_back(w.GetDesc(id)->userData);
    std::sort(out.begin(), out.end());
    return out;
  };
  for (int round = 0; round < 400; ++round) {
    // A burst of changes: usually one, sometimes a whole batch.
    const int changes = round % 25 == 0 ? 40 : 1 + static_cast<int>(next() * 3);
    // Every 25th round, the first included, makes 40 changes at once and the others one to three,
    // so both small updates and large batches come before a query.
    for (int c = 0; c < changes; ++c) {
      const float op = next();
      // Below 8 models each change is an addition, so the random index taken further down never
      // meets an empty list.
      if (models.size() < 8 || op < 0.2f) {
        Model m{randomDesc(++tags), randomPoint(), Quat::Euler(next() * 360, next() * 360, 0), Vector3(0.5f + next())};
        m.id = world.Add(m.desc, m.position, m.rotation, m.scale);
        models.push_back(m);
        continue;
      }
      Model& m = models[static_cast<size_t>(next() * models.size())];
      if (op < 0.3f) {
        world.Remove(m.id);
        // Fills the gap with the last model, so the order of the models drifts away from the order
        // of slots in the world. The reference m must not be used after pop_back, since it may
        // have named the last element.
        m = models.back();
        models.pop_back();
      } else if (op < 0.4f) {
        m.enabled = !m.enabled;
        world.SetEnabled(m.id, m.enabled);
      } else if (op < 0.45f) {
        // A new desc would bring a new tag; keeping the old one lets the collider be recognised
        // after its shape has changed.
        const uint64_t tag = m.desc.userData;
        m.desc = randomDesc(tag);
        world.Update(m.id, m.desc);
      } else {
        // Shifts by at most 1.5 on each axis, so most such moves stay near the old place.
        m.position += Vector3(next() - 0.5f, next() - 0.5f, next() - 0.5f) * 3.0f;
        world.SetPose(m.id, m.position, m.rotation, m.scale);
      }
    }

    PhysicsWorld fresh;
    for (const Model& m : models) {
      const ColliderId id = fresh.Add(m.desc, m.position, m.rotation, m.scale);
      // The enabled state is not part of the desc and has to be set separately.
      fresh.SetEnabled(id, m.enabled);
    }
    for (int q = 0; q < 4; ++q) {
      SCOPED_TRACE(testing::Message() << "round " << round << " query " << q);
      // Origins reach 9 on each axis while colliders are placed within 6, so rays start both
      // outside and among them.
      const Vector3 origin = randomPoint() * 1.5f;
      const Vector3 direction = randomPoint();
      const float length = 2 + next() * 20;
      const uint32_t mask = next() < 0.5f ? PhysicsWorld::kAllLayers : 0x5u;
      RaycastHit a, b;
      // The worlds must first agree on whether there is a hit. Only then are tag and distance
      // compared, exactly, leaving out the ids because the two worlds number their slots
      // differently.
      ASSERT_EQ(world.Raycast(origin, direction, length, mask, a), fresh.Raycast(origin, direction, length, mask, b));
      if (a.collider.IsValid()) {
        EXPECT_EQ(a.userData, b.userData);
        EXPECT_EQ(a.distance, b.distance);
      }
      std::vector<uint64_t> alongA, alongB;
      world.RaycastAll(origin, direction, length, mask, hits, ETriggerQuery::Ignore);
      for (const RaycastHit& h : hits) alongA.push_back(h.userData);
      fresh.RaycastAll(origin, direction, length, mask, hits, ETriggerQuery::Ignore);
      for (const RaycastHit& h : hits) alongB.push_back(h.userData);
      // The lists are compared in order, not as sets, as RaycastAll promises the nearest hit
      // first.
      EXPECT_EQ(alongA, alongB);

      const Vector3 center = randomPoint();
      const float radius = next() * 3;
      world.OverlapSphere(center, radius, mask, found);
      const std::vector<uint64_t> touchingA = tagsOf(world, found);
      fresh.OverlapSphere(center, radius, mask, found);
      EXPECT_EQ(touchingA, tagsOf(fresh, found));
      // The yes-or-no query has its own answer to give and must agree with whether the list is
      // empty.
      EXPECT_EQ(world.CheckSphere(center, radius, mask), !touchingA.empty());
    }
  }
}

// A whole flock moving every step keeps its tree and refits it; after many steps (some
// colliders teleporting, some switched off and on, a few arriving) it must answer every query
// exactly as a world built afresh at the same poses. Every tenth collider shares the previous
// one's pose, so equal distances have to resolve to the same (lower) index.
TEST(QueryConsistencyTest, MovingFlockAnswersLikeAFreshWorld) {
  // Unlike the test above, nothing is ever removed here, so a model's position in the list is also
  // its slot in both worlds.
  struct Model {
    ColliderDesc desc;
    Vector3 position;
    Quaternion rotation;
    bool enabled = true;
    ColliderId id;
  };
  TestRandom random(7);
  auto next = [&random] { return random.Next(); };
  auto randomPoint = [&](float size) { return Vector3(next() - 0.5f, next() - 0.5f, next() - 0.5f) * size; };
  PhysicsWorld world;
  std::vector<Model> models;
  auto add = [&] {
    Model m;
    const size_t i = models.size();
    // Every tenth model repeats the previous one's shape, layer and pose and differs only in its
    // tag, which makes ties certain wherever a ray hits the pair.
    if (i % 10 == 9) {
      m = models.back();
      m.desc.userData = i;
    } else {
      const float pick = next();
      m.desc = pick < 0.4f ? Sphere(0.3f + next()) : pick < 0.7f ? Box({0.5f + next(), 0.5f + next(), 1.0f + next()})
                                                                 : Capsule(0.4f, 1 + 2 * next(), i % 3);
      // Layers 0 to 2 in turn; half of the queries below use a mask that leaves out layer 1.
      m.desc.layer = static_cast<int>(i % 3);
      m.desc.isTrigger = i % 7 == 0;
      m.desc.userData = i;
      m.position = randomPoint(40);
      m.rotation = Quat::Euler(next() * 360, next() * 360, 0);
    }
    m.id = world.Add(m.desc, m.position, m.rotation);
    models.push_back(m);
  };
  for (int i = 0; i < 300; ++i) add();
  // Runs parallel to models: entry i belongs to model i, so a model added later needs an entry of
  // its own as well.
  std::vector<Vector3> velocity(models.size());
  for (Vector3& v : velocity) v = randomPoint(0.8f);

  std::vector<RaycastHit> hitsA, hitsB;
  std::vector<ColliderId> foundA, foundB;
  // Compares each field exactly, the id included. That works because both worlds add the same
  // models in the same order and never reuse a slot.
  auto same = [](const RaycastHit& a, const RaycastHit& b) {
    return a.collider == b.collider && a.userData == b.userData && a.distance == b.distance && a.point == b.point &&
           a.normal == b.normal;
  };
  for (int step = 0; step < 120; ++step) {
    for (size_t i = 0; i < models.size(); ++i) {
      Model& m = models[i];
      if (i % 10 == 9) {
        // The previous model has already moved in this pass of the loop, so the twin takes its new
        // pose and the pair stays together.
        m.position = models[i - 1].position;
        m.rotation = models[i - 1].rotation;
      } else if (next() < 0.01f) {
        m.position = randomPoint(40);  // far from its leaf's neighbours
      } else {
        // Up to 0.4 per axis and step: small moves that add up over 120 steps until neighbours at
        // the start are far apart.
        m.position += velocity[i];
        m.rotation = m.rotation * Quat::Euler(0, 3, 0);
      }
      world.SetPose(m.id, m.position, m.rotation);
    }
    // Switches one collider now and then, off or back on, so that the kept tree also has to cope
    // with members that come and go.
    if (step % 15 == 7) {
      Model& m = models[static_cast<size_t>(next() * models.size())];
      m.enabled = !m.enabled;
      world.SetEnabled(m.id, m.enabled);
    }
    // Three colliders arrive during the run, after steps 39, 79 and 119, when the flock has long
    // been moving.
    if (step % 40 == 39) {
      add();
      velocity.push_back(randomPoint(0.8f));
    }
    if (step % 3 != 0) continue;  // some steps' moves pile up unqueried

    PhysicsWorld fresh;
    // Adding in model order gives each collider the same id as in the long-lived world, which the
    // comparisons of whole hits rely on.
    for (const Model& m : models) fresh.SetEnabled(fresh.Add(m.desc, m.position, m.rotation), m.enabled);
    for (int q = 0; q < 40; ++q) {
      SCOPED_TRACE(testing::Message() << "step " << step << " query " << q);
      // Rays through the crowd, many of them aimed at a collider so that they hit.
      const Vector3 origin = randomPoint(60) + models[static_cast<size_t>(next() * models.size())].position * 0.5f;
      const Vector3 target = models[static_cast<size_t>(next() * models.size())].position;
      // Three rays out of four aim at a collider's position and the fourth takes a random
      // direction, so hits and misses are both well covered.
      const Vector3 direction = q % 4 == 0 ? randomPoint(1) : target - origin;
      const float length = 5 + next() * 80;
      const uint32_t mask = q % 2 ? PhysicsWorld::kAllLayers : LayerBit(0) | LayerBit(2);
      // Triggers are ignored for every third query and the mask changes with every second, so all
      // four combinations come up.
      const ETriggerQuery triggers = q % 3 ? ETriggerQuery::Collide : ETriggerQuery::Ignore;
      RaycastHit a, b;
      ASSERT_EQ(world.Raycast(origin, direction, length, mask, a, triggers),
                fresh.Raycast(origin, direction, length, mask, b, triggers));
      EXPECT_TRUE(same(a, b));
      // Equal counts are asserted before the loop below, which reads both lists with one index.
      ASSERT_EQ(world.RaycastAll(origin, direction, length, mask, hitsA, triggers),
                fresh.RaycastAll(origin, direction, length, mask, hitsB, triggers));
      for (size_t h = 0; h < hitsA.size(); ++h) EXPECT_TRUE(same(hitsA[h], hitsB[h])) << "hit " << h;

      const Vector3 center = q % 2 ? target + randomPoint(4) : randomPoint(50);
      const float radius = next() * 6;
      world.OverlapSphere(center, radius, mask, foundA, triggers);
      fresh.OverlapSphere(center, radius, mask, foundB, triggers);
      // No sorting into tags is needed here: ids match between the worlds and both lists are in
      // index order.
      EXPECT_EQ(foundA, foundB);
      EXPECT_EQ(world.CheckSphere(center, radius, mask, triggers), !foundA.empty());
    }
    RaycastCommand commands[8];
    RaycastHit batchA[8], batchB[8];
    for (RaycastCommand& c : commands) {
      c.origin = randomPoint(60);
      // Aims at a collider so that the batch has real hits to compare. The length of the vector
      // does not matter, as rays are normalised.
      c.direction = models[static_cast<size_t>(next() * models.size())].position - c.origin;
      c.maxDistance = 100;
    }
    // Only the long-lived world gets this call. The batch must give the same answers as the fresh
    // world, which goes without it.
    world.PrepareQueries();
    world.RaycastBatch(commands, 8, batchA);
    fresh.RaycastBatch(commands, 8, batchB);
    for (int c = 0; c < 8; ++c) EXPECT_TRUE(same(batchA[c], batchB[c])) << "batch " << c;
  }
}

// [SECTION] Sphere overlaps

TEST(OverlapSphereTest, ReturnsEveryColliderTouchingAndNoneOutside) {
  PhysicsWorld world;
  // The query sphere sits at the origin with radius 2.
  const ColliderId meetsSurface = world.Add(Sphere(1), {3, 0, 0}, kNoTurn);
  // Its centre is sqrt(3.1 * 3.1 + 0.5 * 0.5), about 3.14, from the origin, just more than the 2 +
  // 1 at which the spheres would touch.
  world.Add(Sphere(1), {3.1f, 0.5f, 0}, kNoTurn);
  // The near face lies at 3 - 1 = 2, exactly on the query sphere; touching counts as overlapping.
  const ColliderId boxFace = world.Add(Box(Vector3(2)), {0, 0, 3}, kNoTurn);
  // Its box overlaps the query's box, but its corner stays outside the sphere.
  world.Add(Box(Vector3(2)), {-2.6f, 2.6f, 0}, kNoTurn);
  // Its side comes down to 2.5 - 0.5 = 2 and just touches, while the next capsule stops at 2.6 -
  // 0.5 = 2.1 and does not.
  const ColliderId capsuleSide = world.Add(Capsule(0.5f, 4, 0), {0, 2.5f, 0}, kNoTurn);
  world.Add(Capsule(0.5f, 4, 0), {0, -2.6f, 0}, kNoTurn);
  // Two parts of one group are listed separately: groups keep colliders from making contact but do
  // not merge query results.
  const ColliderId bodyPartA = world.Add(InGroup(Sphere(0.5f), 9), {0, 0, -1}, kNoTurn);
  const ColliderId bodyPartB = world.Add(InGroup(Sphere(0.5f), 9), {0, 0, -1.5f}, kNoTurn);
  const ColliderId trigger = world.Add(Trigger(Sphere(0.5f, 2)), {1, 1, 0}, kNoTurn);
  const ColliderId disabled = world.Add(Sphere(0.5f), {-1, 0, 0}, kNoTurn);
  // Lies well inside the query sphere, so being disabled is the only thing that keeps it out of
  // the lists below.
  world.SetEnabled(disabled, false);
  const ColliderId otherLayer = world.Add(Sphere(0.5f, 4), {0, -1, 0}, kNoTurn);

  struct Case {
    const char* name;
    uint32_t mask;
    ETriggerQuery triggers;
    std::vector<ColliderId> expected;  // in index order
  };
  const std::vector<Case> cases = {
      {"everything", PhysicsWorld::kAllLayers, ETriggerQuery::Collide,
       {meetsSurface, boxFace, capsuleSide, bodyPartA, bodyPartB, trigger, otherLayer}},
      {"triggers ignored", PhysicsWorld::kAllLayers, ETriggerQuery::Ignore,
       {meetsSurface, boxFace, capsuleSide, bodyPartA, bodyPartB, otherLayer}},
      {"one layer", LayerBit(4), ETriggerQuery::Collide, {otherLayer}},
      {"no layer", 0, ETriggerQuery::Collide, {}},
  };
  // Starts with a made-up entry, which the first query has to replace.
  std::vector<ColliderId> found = {ColliderId{5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(world.OverlapSphere(Vec3::Zero, 2, c.mask, found, c.triggers), static_cast<int>(c.expected.size()));
    EXPECT_EQ(found, c.expected);
    EXPECT_EQ(world.CheckSphere(Vec3::Zero, 2, c.mask, c.triggers), !c.expected.empty());
  }
}

// Moves a small sphere over a grid of 17 by 12 places around one turned box, one turned capsule
// and one scaled sphere, and requires both queries to agree at each place.
TEST(OverlapSphereTest, CheckSphereMatchesOverlapAcrossPlacements) {
  PhysicsWorld world;
  world.Add(Box({2, 1, 4}), {5, 0, 0}, Quat::Euler(0, 30, 0));
  world.Add(Capsule(0.5f, 3, 2), {0, 5, 0}, Quat::Euler(40, 0, 0));
  world.Add(Sphere(1), {-5, 0, 0}, kNoTurn, {1, 2, 1});
  std::vector<ColliderId> found;
  int touching = 0;
  for (int x = -8; x <= 8; ++x) {
    for (int y = -3; y <= 8; ++y) {
      const Vector3 center(x, y, 0.5f);
      const int count = world.OverlapSphere(center, 0.75f, PhysicsWorld::kAllLayers, found);
      EXPECT_EQ(world.CheckSphere(center, 0.75f, PhysicsWorld::kAllLayers), count > 0) << x << "," << y;
      touching += count > 0;
    }
  }
  // Without this the test could pass by agreeing on nothing everywhere.
  EXPECT_GT(touching, 5);
  // A negative radius touches nothing, even with its centre inside the box as on the next line;
  // radius 0 is valid and asks about a single point.
  EXPECT_EQ(world.OverlapSphere(Vec3::Zero, -1, PhysicsWorld::kAllLayers, found), 0);
  EXPECT_FALSE(world.CheckSphere({5, 0, 0}, -1, PhysicsWorld::kAllLayers));
  EXPECT_TRUE(world.CheckSphere({5, 0, 0}, 0, PhysicsWorld::kAllLayers));  // a point inside the box
}

// [SECTION] Contacts

class ContactTest : public ::testing::Test {
 protected:
  // Runs one contact pass and returns its events. Each call also moves the world's record of
  // touching pairs forward, so an additional Step() changes what the next one reports.
  std::vector<ContactEvent> Step() {
    std::vector<ContactEvent> events;
    world.ComputeContacts(events);
    return events;
  }

  // Expects a single event with the ids in this order; a is the collider with the lower index. The
  // fatal check ends only this helper, so a test that goes on to read events[0] wraps the call in
  // ASSERT_NO_FATAL_FAILURE.
  static void ExpectOne(const std::vector<ContactEvent>& events, EContactPhase phase, ColliderId a, ColliderId b,
                        bool trigger = false) {
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(PhaseName(events[0].phase), PhaseName(phase));
    EXPECT_EQ(events[0].a, a);
    EXPECT_EQ(events[0].b, b);
    EXPECT_EQ(events[0].trigger, trigger);
  }

  PhysicsWorld world;
};

TEST_F(ContactTest, EnterStayExitAcrossSteps) {
  ColliderDesc descA = Sphere(1);
  descA.userData = 100;
  ColliderDesc descB = Sphere(1);
  descB.userData = 200;
  const ColliderId a = world.Add(descA, Vec3::Zero, kNoTurn);
  const ColliderId b = world.Add(descB, {1.5f, 0, 0}, kNoTurn);

  std::vector<ContactEvent> events = Step();
  ASSERT_NO_FATAL_FAILURE(ExpectOne(events, EContactPhase::Enter, a, b));
  EXPECT_EQ(events[0].userDataA, 100u);
  EXPECT_EQ(events[0].userDataB, 200u);
  // The radii add up to 2 and the centres are 1.5 apart, which leaves 0.5.
  EXPECT_NEAR(events[0].depth, 0.5f, 1e-3f);
  ExpectNear(events[0].normal, Vec3::Left, 1e-3f);  // from b towards a
  // Halfway between a's surface at x 1 and b's at x 0.5.
  ExpectNear(events[0].point, {0.75f, 0, 0}, 1e-3f);

  world.SetPose(b, {1.8f, 0, 0}, kNoTurn);
  events = Step();
  ASSERT_NO_FATAL_FAILURE(ExpectOne(events, EContactPhase::Stay, a, b));
  // A Stay carries fresh values, not those of the Enter: 2 - 1.8 = 0.2.
  EXPECT_NEAR(events[0].depth, 0.2f, 1e-3f);

  world.SetPose(b, {3, 0, 0}, kNoTurn);
  events = Step();
  ASSERT_NO_FATAL_FAILURE(ExpectOne(events, EContactPhase::Exit, a, b));
  EXPECT_NEAR(events[0].depth, 0.2f, 1e-3f);  // the last contact
  // Exit is reported once; after it the pair is forgotten.
  EXPECT_TRUE(Step().empty());
}

TEST_F(ContactTest, ExitWhenRemovedOrDisabled) {
  ColliderDesc descB = Sphere(1);
  descB.userData = 42;
  const ColliderId a = world.Add(Sphere(1), Vec3::Zero, kNoTurn);
  const ColliderId b = world.Add(descB, {1, 0, 0}, kNoTurn);
  const ColliderId c = world.Add(Sphere(1), {-1, 0, 0}, kNoTurn);
  // All three pairs count, even b and c, whose centres are exactly 2 apart so that their surfaces
  // only just touch.
  ASSERT_EQ(Step().size(), 3u);  // a-b, a-c, b-c

  world.SetEnabled(c, false);
  std::vector<ContactEvent> events = Step();
  // Events are ordered by pair and not by phase, so the a-b Stay comes before the two Exits.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(PhaseName(events[0].phase), "Stay");  // a-b
  EXPECT_EQ(PhaseName(events[1].phase), "Exit");  // a-c
  EXPECT_EQ(events[1].b, c);
  EXPECT_EQ(PhaseName(events[2].phase), "Exit");  // b-c
  world.SetEnabled(c, true);
  // Two Enters for the pairs with c and one Stay for a-b.
  EXPECT_EQ(Step().size(), 3u);
  world.Remove(c);
  // Takes up the Exits caused by removing c, so that the next pass holds only what removing b
  // brings.
  Step();

  world.Remove(b);
  events = Step();
  ASSERT_NO_FATAL_FAILURE(ExpectOne(events, EContactPhase::Exit, a, b));
  EXPECT_EQ(events[0].userDataB, 42u);  // b is gone, its user data still routes the event
  // The ids in an Exit may already be dead, so a receiver has to go by the user data.
  EXPECT_FALSE(world.IsAlive(events[0].b));
  EXPECT_TRUE(Step().empty());

  // The slot comes back under a new generation: a new pair, not the old one continuing.
  const ColliderId reused = world.Add(Sphere(1), {1, 0, 0}, kNoTurn);
  // The new collider takes b's slot and not c's, which was freed earlier. Only the generation
  // tells it apart from b.
  EXPECT_EQ(reused.index, b.index);
  ExpectOne(Step(), EContactPhase::Enter, a, reused);
}

TEST_F(ContactTest, TriggerGroupAndLayerRules) {
  const ColliderId solid = world.Add(Sphere(1), Vec3::Zero, kNoTurn);
  const ColliderId sensor = world.Add(Trigger(Sphere(1)), {1, 0, 0}, kNoTurn);
  const ColliderId sensor2 = world.Add(Trigger(Sphere(1)), {1, 0.5f, 0}, kNoTurn);  // two triggers: silent
  std::vector<ContactEvent> events = Step();
  // The two sensors overlap each other as well, and a third event would mean that a pair of
  // triggers is reported.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].a, solid);
  EXPECT_EQ(events[0].b, sensor);
  EXPECT_TRUE(events[0].trigger);
  EXPECT_EQ(events[1].b, sensor2);
  EXPECT_TRUE(events[1].trigger);

  PhysicsWorld grouped;
  grouped.Add(InGroup(Sphere(1), 5), Vec3::Zero, kNoTurn);
  grouped.Add(InGroup(Sphere(1), 5), {0.5f, 0, 0}, kNoTurn);
  grouped.Add(InGroup(Box(Vec3::One), 6), {0, 4, 0}, kNoTurn);
  grouped.Add(Box(Vec3::One), {0, 4.5f, 0}, kNoTurn);  // group 0 is no group
  grouped.Add(Sphere(1), {0, 10, 0}, kNoTurn);
  grouped.Add(Sphere(1), {0, 10.5f, 0}, kNoTurn);
  std::vector<ContactEvent> groupedEvents;
  grouped.ComputeContacts(groupedEvents);
  // The first two spheres share group 5 and stay silent. The boxes touch although one has a group,
  // and the last two spheres touch although both have group 0.
  ASSERT_EQ(groupedEvents.size(), 2u);
  EXPECT_EQ(groupedEvents[0].a.index, 2u);
  EXPECT_EQ(groupedEvents[1].a.index, 4u);
}

// Nothing moves in this test: only layers, trigger flags and groups change, and each change must
// still end or begin the contact at the next pass.
TEST_F(ContactTest, RuleChangesWhileTouchingExitAndEnterWithoutMotion) {
  ColliderDesc onLayer1 = Sphere(1, 1);
  ColliderDesc onLayer2 = Sphere(1, 2);
  const ColliderId a = world.Add(onLayer1, Vec3::Zero, kNoTurn);
  const ColliderId b = world.Add(onLayer2, {1, 0, 0}, kNoTurn);
  ExpectOne(Step(), EContactPhase::Enter, a, b);
  // Resting colliders settle into Bullet's static tree; re-pairing must still find them.
  for (int i = 0; i < 10; ++i) ExpectOne(Step(), EContactPhase::Stay, a, b);

  world.SetLayerCollision(1, 2, false);
  // The layer table is symmetric: a rule set for 1 and 2 is read back as 2 and 1, and further down
  // it is lifted in that order too.
  EXPECT_FALSE(world.GetLayerCollision(2, 1));
  ExpectOne(Step(), EContactPhase::Exit, a, b);
  EXPECT_TRUE(Step().empty());
  world.SetLayerCollision(2, 1, true);
  ExpectOne(Step(), EContactPhase::Enter, a, b);

  // Forbids 1 with 3 while 1 with 2 stays allowed, so b's change of layer is what ends and later
  // restarts the contact.
  world.SetLayerCollision(1, 3, false);
  world.SetLayer(b, 3);
  ExpectOne(Step(), EContactPhase::Exit, a, b);
  world.SetLayer(b, 2);
  ExpectOne(Step(), EContactPhase::Enter, a, b);

  // Solid to trigger: the collision ends and a trigger contact begins, in that order.
  world.SetTrigger(b, true);
  std::vector<ContactEvent> events = Step();
  // One pair gives two events in a single pass here, since a collision and a trigger contact are
  // different contacts for whoever listens.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(PhaseName(events[0].phase), "Exit");
  EXPECT_FALSE(events[0].trigger);
  EXPECT_EQ(PhaseName(events[1].phase), "Enter");
  EXPECT_TRUE(events[1].trigger);
  world.SetTrigger(a, true);  // two triggers
  // The Exit keeps the kind of the contact that ended, so it still says trigger although the pair
  // would no longer count as one.
  ExpectOne(Step(), EContactPhase::Exit, a, b, true);
  world.SetTrigger(a, false);
  ExpectOne(Step(), EContactPhase::Enter, a, b, true);

  ColliderDesc grouped = onLayer1;
  grouped.group = 3;
  world.Update(a, grouped);
  // Update replaces the whole desc, so b turns solid again as well. The shared group keeps a
  // collision from starting, which leaves only the Exit of the old trigger contact.
  world.Update(b, InGroup(onLayer2, 3));
  ExpectOne(Step(), EContactPhase::Exit, a, b, true);
}

TEST_F(ContactTest, ShapePairs) {
  // Half the diagonal of a square with edge 2, which is how far a box of size 2 reaches when
  // turned by 45 degrees.
  const float root2 = std::sqrt(2.0f);
  struct Case {
    const char* name;
    ColliderDesc descA;
    Vector3 positionA;
    Quaternion rotationA;
    ColliderDesc descB;
    Vector3 positionB;
    bool touching;
    float depth;
    Vector3 normal;  // from b towards a
  };
  // Depth is the overlap along the normal. The turned box's corner reaches up to sqrt(2) and the
  // sphere's lowest point is 1.8 - 0.5 = 1.3, hence root2 - 1.3. The sunk capsule's top is at 0.5
  // and the box's underside at 0.8 - 1 = -0.2, hence 0.7. The pairs a hair apart, by 0.01 and
  // 0.001, must give no event at all: being close is not touching.
  const std::vector<Case> cases = {
      {"sphere and box", Sphere(1), Vec3::Zero, kNoTurn, Box(Vector3(2)), {1.8f, 0, 0}, true, 0.2f, Vec3::Left},
      {"box and box", Box(Vector3(2)), Vec3::Zero, kNoTurn, Box(Vector3(2)), {0, 1.9f, 0.3f}, true, 0.1f, Vec3::Down},
      {"capsule tip and sphere", Capsule(0.5f, 3, 1), Vec3::Zero, kNoTurn, Sphere(0.5f), {0, 1.8f, 0}, true, 0.2f,
       Vec3::Down},
      {"capsule tip clear of a sphere", Capsule(0.5f, 3, 1), Vec3::Zero, kNoTurn, Sphere(0.5f), {0, 2.2f, 0}, false, 0,
       {}},
      {"capsule side and box", Capsule(0.5f, 2, 0), Vec3::Zero, kNoTurn, Box(Vec3::One), {0.3f, 0.9f, 0}, true, 0.1f,
       Vec3::Down},
      {"turned box corner and sphere", Box(Vector3(2)), Vec3::Zero, Quat::Euler(0, 0, 45), Sphere(0.5f), {0, 1.8f, 0},
       true, root2 - 1.3f, Vec3::Down},
      {"capsule sunk into a box", Capsule(0.5f, 3, 0), Vec3::Zero, kNoTurn, Box({4, 2, 4}), {0, 0.8f, 0}, true, 0.7f,
       Vec3::Down},
      {"box edge and capsule", Box(Vector3(2)), Vec3::Zero, Quat::Euler(0, 45, 0), Capsule(0.5f, 4, 1), {1.6f, 0, 0},
       true, root2 - 1.1f, Vec3::Left},
      {"boxes a hair apart", Box(Vector3(2)), Vec3::Zero, kNoTurn, Box(Vector3(2)), {2.01f, 0, 0}, false, 0, {}},
      {"spheres a hair apart", Sphere(1), Vec3::Zero, kNoTurn, Sphere(1), {2.001f, 0, 0}, false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A world for each case, so that the first pass knows no earlier pairs and can only report an
    // Enter.
    PhysicsWorld pairWorld;
    const ColliderId a = pairWorld.Add(c.descA, c.positionA, c.rotationA);
    const ColliderId b = pairWorld.Add(c.descB, c.positionB, kNoTurn);
    std::vector<ContactEvent> events;
    pairWorld.ComputeContacts(events);
    if (!c.touching) {
      EXPECT_TRUE(events.empty());
      continue;
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].a, a);
    EXPECT_EQ(events[0].b, b);
    EXPECT_NEAR(events[0].depth, c.depth, 2e-3f);
    ExpectNear(events[0].normal, c.normal, 2e-3f);
  }
}

TEST_F(ContactTest, ScaleAndShapeChangesReachContacts) {
  const ColliderId a = world.Add(Sphere(1), Vec3::Zero, kNoTurn);
  const ColliderId b = world.Add(Sphere(1), {3, 0, 0}, kNoTurn);
  EXPECT_TRUE(Step().empty());
  // Scale alone closes the gap: 2.2 + 1 = 3.2 exceeds the distance of 3, while the 0.9 + 1 = 1.9
  // further down falls short of it.
  world.SetPose(a, Vec3::Zero, kNoTurn, Vector3(2.2f));
  ExpectOne(Step(), EContactPhase::Enter, a, b);
  world.SetPose(a, Vec3::Zero, kNoTurn, Vector3(0.9f));
  ExpectOne(Step(), EContactPhase::Exit, a, b);
  // A long box, still at scale 0.9, whose end reaches where the sphere did not.
  world.Update(a, Box({5, 1, 1}));
  // Half the box's scaled length is 5 * 0.9 / 2 = 2.25, beyond b's near side at 3 - 1 = 2. Update
  // must therefore have kept the scale from the last SetPose and applied it to the new shape.
  ExpectOne(Step(), EContactPhase::Enter, a, b);
  EXPECT_EQ(world.GetDesc(a)->shape, EShape::Box);
}

// Many pairs appearing in scrambled order come out sorted, and a replay repeats exactly.
TEST_F(ContactTest, EventsAreSortedAndRepeat) {
  // Plays one scripted scene in a new world and writes each event as a line of text. The seed is
  // fixed inside, so two calls differ only if the world itself does not repeat.
  auto run = [](std::vector<std::string>& trace) {
    PhysicsWorld w;
    std::vector<ColliderId> ids;
    TestRandom random(12345);
    auto next = [&random] { return random.Next(); };
    for (int i = 0; i < 40; ++i) {
      // Forty colliders about one unit wide in a space of 8 by 8 by 2 are crowded enough to give
      // many pairs.
      const Vector3 at(next() * 8, next() * 8, next() * 2);
      ids.push_back(i % 2 ? w.Add(Sphere(0.6f), at, kNoTurn)
                          : w.Add(Box(Vector3(1.1f)), at, Quat::Euler(0, 37.0f * i, 0)));
    }
    std::vector<ContactEvent> events;
    for (int step = 0; step < 30; ++step) {
      for (size_t i = 0; i < ids.size(); ++i) {
        // About a third of the colliders jump at each step and the rest stay, so Enter, Stay and
        // Exit events mix in one pass.
        if ((i + step) % 3 == 0) w.SetPose(ids[i], {next() * 8, next() * 8, next() * 2}, kNoTurn);
      }
      // From here until step 20 ids[7] is stale. SetPose refuses it, while the random numbers for
      // its pose are still drawn, so the sequence does not shift.
      if (step == 10) w.Remove(ids[7]);
      if (step == 20) ids[7] = w.Add(Sphere(1), {4, 4, 1}, kNoTurn);
      // The vector is reused, so a pass has to replace its content; events left from the last step
      // would break the order checked below.
      w.ComputeContacts(events);
      for (size_t e = 0; e < events.size(); ++e) {
        const ContactEvent& ev = events[e];
        EXPECT_LT(ev.a.index, ev.b.index);
        if (e > 0) {
          const ContactEvent& prev = events[e - 1];
          // Joins both indices into one key, which is unambiguous while they stay below 1000, and
          // here they stay below 40. Equal keys are allowed, because a pair can give an Exit and
          // an Enter in the same pass.
          EXPECT_LE(prev.a.index * 1000 + prev.b.index, ev.a.index * 1000 + ev.b.index);
        }
        char line[160];
        // Generations are part of the line, so a slot reused at a different moment would show as a
        // difference between the runs.
        std::snprintf(line, sizeof(line), "%d %s %u:%u %u:%u %.6f %.6f %.6f %.6f", step, PhaseName(ev.phase).c_str(),
                      ev.a.index, ev.a.generation, ev.b.index, ev.b.generation, ev.point.x, ev.point.y, ev.normal.z,
                      ev.depth);
        trace.push_back(line);
      }
    }
  };
  std::vector<std::string> first, second;
  run(first);
  run(second);
  // Two nearly empty traces would also be equal, so the scene has to prove that it produces
  // contacts.
  EXPECT_GT(first.size(), 50u);
  EXPECT_EQ(first, second);
}

// [SECTION] Handles, bounds and bad input

TEST(ColliderTest, StaleIdsResolveToNothing) {
  PhysicsWorld world;
  const ColliderId old = world.Add(Sphere(1), {0, 0, 5}, kNoTurn);
  ASSERT_TRUE(world.Remove(old));
  // Removing twice is harmless and answers false; it must not free the slot a second time.
  EXPECT_FALSE(world.Remove(old));
  const ColliderId fresh = world.Add(Box(Vector3(2)), {0, 0, 5}, kNoTurn);
  // The checks below mean something only if the new collider really sits in the old slot, where
  // the index matches and only the generation differs.
  ASSERT_EQ(fresh.index, old.index);
  EXPECT_NE(fresh.generation, old.generation);

  EXPECT_FALSE(world.IsAlive(old));
  EXPECT_FALSE(world.SetPose(old, Vec3::Zero, kNoTurn));
  EXPECT_FALSE(world.SetEnabled(old, false));
  EXPECT_FALSE(world.SetLayer(old, 2));
  EXPECT_FALSE(world.SetTrigger(old, true));
  EXPECT_FALSE(world.Update(old, Sphere(3)));
  EXPECT_FALSE(world.Remove(old));
  EXPECT_EQ(world.GetDesc(old), nullptr);
  // Lookups that return values answer with zero bounds, as GetDesc above answers with null.
  EXPECT_EQ(world.GetBounds(old).extents, Vec3::Zero);
  EXPECT_FALSE(world.IsAlive(ColliderId{}));
  // An index beyond the slots in use has to be caught before it is used to look anything up.
  EXPECT_FALSE(world.IsAlive(ColliderId{99, 1}));

  // None of that touched the new collider.
  EXPECT_TRUE(world.IsAlive(fresh));
  EXPECT_EQ(world.Count(), 1);
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast(Vec3::Zero, Vec3::Forward, 100, PhysicsWorld::kAllLayers, hit));
  EXPECT_EQ(hit.collider, fresh);
  // The box's face is at 5 - 1 = 4. Had Update(old, Sphere(3)) gone through, the distance would be
  // 2.
  EXPECT_NEAR(hit.distance, 4, kTolerance);
}

TEST(ColliderTest, BoundsFollowPoseAndScale) {
  const float root2 = std::sqrt(2.0f);
  ColliderDesc offsetBox = Box({2, 2, 2});
  offsetBox.center = {1, 0, 0};
  struct Case {
    const char* name;
    ColliderDesc desc;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    Vector3 center;
    // Half the size on each axis, measured from the centre.
    Vector3 extents;
  };
  // The offset box has its centre scaled to (2, 0, 0), turned to (0, 0, -2) and moved by the
  // position to z -1; its half sizes (2, 1, 1) turn into (1, 1, 2). The tilted capsule has cap
  // centres 1 from the middle, so at 45 degrees they lie root2 / 2 along x and y, plus the radius
  // of 0.5. Turning the corners of its upright box instead would give a larger result.
  const std::vector<Case> cases = {
      {"scaled sphere", Sphere(0.5f), {1, 2, 3}, kNoTurn, {1, 4, 2}, {1, 2, 3}, Vector3(2)},
      {"box turned 45 degrees", Box(Vector3(2)), Vec3::Zero, Quat::Euler(0, 45, 0), Vec3::One, Vec3::Zero,
       {root2, 1, root2}},
      {"box centre scaled and turned", offsetBox, {0, 0, 1}, Quat::Euler(0, 90, 0), {2, 1, 1}, {0, 0, -1}, {1, 1, 2}},
      {"capsule along z", Capsule(0.5f, 3, 2), Vec3::Zero, kNoTurn, Vec3::One, Vec3::Zero, {0.5f, 0.5f, 1.5f}},
      {"capsule tilted: tight around the caps", Capsule(0.5f, 3, 1), Vec3::Zero, Quat::Euler(0, 0, 45), Vec3::One,
       Vec3::Zero, {0.5f + root2 / 2, 0.5f + root2 / 2, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld world;
    // Read straight after Add, with no query or contact pass in between that could have brought
    // the bounds up to date.
    const Bounds bounds = world.GetBounds(world.Add(c.desc, c.position, c.rotation, c.scale));
    ExpectNear(bounds.center, c.center);
    ExpectNear(bounds.extents, c.extents);
  }
}

TEST(ColliderTest, BadInputIsRefusedWithALogLine) {
  PhysicsWorld world;
  // Has to exist before the first bad call, as the number of lines is checked at the end.
  LogCapture log;
  // Layers run from 0 to 31, so 32 and -1 are the nearest values outside on either side; for the
  // capsule below, 3 is the first direction past the z axis.
  EXPECT_FALSE(world.Add(Sphere(1, 32), Vec3::Zero, kNoTurn).IsValid());
  EXPECT_FALSE(world.Add(Sphere(1, -1), Vec3::Zero, kNoTurn).IsValid());
  EXPECT_FALSE(world.Add(Capsule(1, 3, 3), Vec3::Zero, kNoTurn).IsValid());
  // A refused Add must not leave a collider behind.
  EXPECT_EQ(world.Count(), 0);

  const ColliderId id = world.Add(Sphere(1, 4), Vec3::Zero, kNoTurn);
  EXPECT_FALSE(world.SetLayer(id, 40));
  EXPECT_FALSE(world.Update(id, Capsule(1, 3, -1)));
  // Refused changes apply nothing: after both calls the layer and the shape are those the collider
  // was added with.
  EXPECT_EQ(world.GetDesc(id)->layer, 4);
  EXPECT_EQ(world.GetDesc(id)->shape, EShape::Sphere);
  world.SetLayerCollision(0, 32, false);
  // The refused call for layer 32 must not have switched off its neighbour at the end of the
  // table.
  EXPECT_TRUE(world.GetLayerCollision(0, 31));
  // One line for each refused call: three Adds, SetLayer, Update and SetLayerCollision. The valid
  // Add in between logs nothing.
  EXPECT_EQ(log.Lines().size(), 6u);
  EXPECT_TRUE(log.Contains("layer 32"));
}

}  // namespace
}  // namespace engine
