// Flock groups (ids, neighbours, the head and its hand-over, pooled members) and the steering
// profiles that turn a member's neighbours into a wanted velocity.
#include "EnemyFixture.h"
#include "core/SharedShip.h"
#include "enemies/FlockAlignment.h"
#include "enemies/FlockAvoidance.h"
#include "enemies/FlockBehaviour.h"
#include "enemies/FlockCohesion.h"
#include "enemies/FlockComposite.h"
#include "enemies/FlockCrossPlayership.h"
#include "enemies/FlockFollowHead.h"
#include "enemies/FlockForcing.h"
#include "enemies/FlockFromPlayerShip.h"
#include "enemies/FlockGroup.h"
#include "enemies/FlockRandomForward.h"
#include "platform/storage/AssetError.h"
#include "platform/storage/JsonReader.h"

namespace spacetd::test {
namespace {

// Tests how a flock group keeps its members in order and how steering profiles turn neighbours
// into a velocity. The group tests register bare transforms or real ships and compare order, head
// and target after joins and leaves. The profile tests call CalcMove directly, mostly with a plain
// FlockBehaviour as the state, so no animator has to run. Groups come from the shared
// FlockManager, whose list also decides the next free id.
class FlockTest : public EnemyTest {
 protected:
  FlockManager* Manager() { return FlockManager::GetInstance(); }
  // Bare points are enough, since the group looks only at the order of its transforms. All of them
  // sit at the origin, so position cannot affect a result.
  std::vector<engine::Transform*> Members(const std::vector<std::string>& names) {
    std::vector<engine::Transform*> members;
    for (const std::string& name : names) members.push_back(MakePoint(name, {0, 0, 0}));
    return members;
  }
  // Names can be compared with a written-out list and read easily when a check fails. Each entry
  // must be non-null.
  static std::vector<std::string> Names(const std::vector<engine::Transform*>& list) {
    std::vector<std::string> names;
    for (engine::Transform* t : list) names.push_back(t->gameObject()->name);
    return names;
  }
};

/// Always wants the same velocity.
class FixedProfile : public FlockProfile {
 public:
  // The composite test uses this to fix each input velocity and see only the weighting.
  explicit FixedProfile(engine::Vector3 v) : v_(v) {}
  engine::Vector3 CalcMove(engine::Transform&, const std::vector<engine::Transform*>&, FlockBehaviour&) override { return v_; }

 private:
  engine::Vector3 v_;
};

TEST_F(FlockTest, IdsFollowTheLargestAndGroupsAreFoundById) {
  // With no groups the first id is 1, not 0.
  EXPECT_EQ(Manager()->GetNextFlockId(), 1);
  // Asking for an unknown id creates its group. The ids come out of order to show that the largest
  // counts, not the latest: 3, 1, 7 lead to 8.
  for (int id : {3, 1, 7}) Manager()->GetGroup(id);
  EXPECT_EQ(Manager()->GetNextFlockId(), 8);
  EXPECT_EQ(Manager()->GetNewGroup()->flockId, 8);
  auto five = Manager()->GetGroup(5);
  EXPECT_EQ(Manager()->GetGroup(5), five);
  EXPECT_EQ(std::count_if(Manager()->listGroups().begin(), Manager()->listGroups().end(),
                          [](const auto& g) { return g->flockId == 5; }),
            1);
  // A negative id does not disturb the numbering: the largest is still 8, so 9 comes next.
  Manager()->GetGroup(-4);
  EXPECT_EQ(Manager()->GetNextFlockId(), 9);
  five->Destroy();
  EXPECT_NE(Manager()->GetGroup(5), five);  // gone from the list; a new one comes
  Manager()->ClearGroups();
  // Clearing the list also restarts the numbering.
  EXPECT_EQ(Manager()->GetNextFlockId(), 1);
}

TEST_F(FlockTest, NeighboursAreTheDepthMembersEitherSideInOrder) {
  auto group = Manager()->GetNewGroup();
  std::vector<engine::Transform*> m = Members({"A", "B", "C", "D", "E"});
  // Joining order is the list order, so A to E take places 0 to 4.
  for (engine::Transform* t : m) group->Register(t, nullptr);
  struct Case {
    engine::Transform* ship;
    int depth;
    std::vector<std::string> expected;
  };
  // A ship outside the group counts as standing at place -1. At depth 2 the places -3, -2, 0 and 1
  // are tried, and only 0 and 1 exist, which gives A and B.
  engine::Transform* stranger = MakePoint("X", {0, 0, 0});
  const Case cases[] = {
      {m[2], 2, {"A", "B", "D", "E"}}, {m[0], 2, {"B", "C"}}, {m[4], 2, {"C", "D"}},
      {m[2], 1, {"B", "D"}},           {m[2], 0, {}},         {stranger, 2, {"A", "B"}},
  };
  std::vector<engine::Transform*> boids{m[4]};  // the buffer is emptied first
  for (const Case& c : cases) {
    group->GetNearBoids(c.ship, boids, c.depth);
    EXPECT_EQ(Names(boids), c.expected) << c.ship->gameObject()->name << " depth " << c.depth;
  }
}

// The group remembers each member's place; through joins, leaves, repeat joins and destroyed
// members it must find the same neighbours as a walk over the list.
TEST_F(FlockTest, NeighboursStayThoseOfAWalkOverTheListWhileMembersComeAndGo) {
  auto group = Manager()->GetNewGroup();
  std::vector<engine::Transform*> pool;
  for (int i = 0; i < 24; ++i) pool.push_back(MakePoint("S" + std::to_string(i), {0, 0, 0}));
  // The plain reference answer: find the ship's first place by scanning, then collect `depth`
  // places either side. A ship not in the list keeps place -1, just as the group is expected to
  // treat it.
  auto walk = [&group](const engine::Transform* ship, int depth) {
    const auto& list = group->BoidsList();
    int count = static_cast<int>(list.size());
    int k = -1;
    for (int i = 0; i < count; ++i)
      if (list[static_cast<size_t>(i)].Get() == ship) {
        k = i;
        break;
      }
    std::vector<engine::Transform*> out;
    for (int i = -depth; i <= depth; ++i)
      if (i != 0 && k + i >= 0 && k + i < count)
        if (engine::Transform* t = list[static_cast<size_t>(k + i)].Get()) out.push_back(t);
    return out;
  };
  // A fixed seed makes each run of the test identical and keeps it apart from the engine's random
  // state.
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    // The lowest bits of such a generator repeat after very few draws, so they are dropped before
    // the remainder is taken.
    return seed >> 8;
  };
  std::vector<engine::Transform*> boids;
  // A caller that keeps its place between calls gets the same answer.
  std::vector<FlockGroup::PlaceHint> hints(pool.size());
  for (int step = 0; step < 800; ++step) {
    engine::Transform* ship = pool[next() % pool.size()];
    // Of eight rolls three join and two leave, so the group tends to fill while still changing.
    // Joins of present members and leaves of absent ones happen too.
    uint32_t roll = next() % 8;
    if (roll < 3) {
      group->Register(ship, nullptr);
    } else if (roll < 5) {
      group->Deregister(ship);
    } else if (roll == 5 && step % 50 == 0) {
      // A member dies without leaving; a new ship takes its turn in the pool.
      engine::DestroyImmediate(ship->gameObject());
      // Only the pointer's value is compared, as the ship is already gone. The hint of this pool
      // slot is not reset, so the new ship starts with the place of the old one.
      for (auto& t : pool)
        if (t == ship) t = MakePoint("N" + std::to_string(step), {0, 0, 0});
      continue;
    }
    for (int depth : {1, 2}) {
      // The index is kept because it picks the hint as well as the ship; the two must belong to
      // the same slot.
      size_t pick = next() % pool.size();
      engine::Transform* probe = pool[pick];
      for (int pass = 0; pass < 2; ++pass) {
        // Either call may be the first after a change.
        if ((pass + step) % 2 == 0) {
          group->GetNearBoids(probe, boids, depth);
          ASSERT_EQ(boids, walk(probe, depth)) << "step " << step;
        } else {
          group->GetNearBoids(probe, boids, depth, hints[pick]);
          ASSERT_EQ(boids, walk(probe, depth)) << "step " << step << " with a kept place";
        }
      }
    }
  }
}

TEST_F(FlockTest, TheFirstToJoinLeadsAndLeadershipPassesInOrder) {
  auto group = Manager()->GetNewGroup();
  engine::Transform* target = MakePoint("Target", {0, 0, 0});
  std::vector<engine::Transform*> m = Members({"A", "B", "C"});
  group->Register(m[0], target);
  // Later members pass no target, and the group must keep the one its first member brought.
  group->Register(m[1], nullptr);
  group->Register(m[2], nullptr);
  EXPECT_EQ(group->head.Get(), m[0]);
  EXPECT_EQ(group->target.Get(), target);
  group->Deregister(m[0]);
  EXPECT_EQ(group->head.Get(), m[1]);
  group->Deregister(m[1]);
  EXPECT_EQ(group->head.Get(), m[2]);
  group->Deregister(m[2]);
  EXPECT_TRUE(group->BoidsList().empty());
  EXPECT_EQ(group->head.Get(), m[2]);  // kept until the next first member
  // An empty group has nobody to pick and must say so with null.
  EXPECT_EQ(group->GetRandomBoid(), nullptr);
  group->Register(m[1], nullptr);
  EXPECT_EQ(group->head.Get(), m[1]);
  // The new first member brought no target, so the one from the group's earlier life must not
  // linger.
  EXPECT_EQ(group->target.Get(), nullptr);
}

TEST_F(FlockTest, PooledShipsJoinOnActivationLeaveOnDeathAndRejoinAtTheEnd) {
  auto group = Manager()->GetNewGroup();
  std::vector<FlockShip*> ships;
  for (const char* name : {"A", "B", "C"}) {
    ships.push_back(MakeShip<FlockShip>(name));
    // Set before activation, which is when the ship joins; a ship without a group is given its own
    // there.
    ships.back()->Group = group;
    ships.back()->gameObject()->SetActive(true);
  }
  EXPECT_EQ(group->head.Get(), ships[0]->transform());
  ships[0]->AddDamage(EOwner::Player, EDamageType::Hit, 1000, nullptr);  // death returns it to the pool
  EXPECT_EQ(group->head.Get(), ships[1]->transform());
  // Coming back from the pool counts as a new join. A goes to the end and does not regain the
  // lead.
  ships[0]->gameObject()->SetActive(true);
  std::vector<engine::Transform*> order;
  for (const auto& member : group->BoidsList()) order.push_back(member.Get());
  EXPECT_EQ(Names(order), (std::vector<std::string>{"B", "C", "A"}));

  FlockShip* loner = MakeShip<FlockShip>("Loner");
  loner->gameObject()->SetActive(true);
  ASSERT_TRUE(loner->Group);
  EXPECT_NE(loner->Group, group);
  EXPECT_EQ(loner->Group->head.Get(), loner->transform());
}

TEST_F(FlockTest, TheCompositeScalesAndCapsEachBehaviourByItsWeight) {
  // One input over the cap, one under it and one of zero length, which has no direction to scale
  // back to.
  FixedProfile big({3, 0, 0}), small({0.1f, 0, 0}), zero({0, 0, 0});
  struct Case {
    std::vector<FlockProfile*> behaviours;
    std::vector<float> weights;
    engine::Vector3 expected;
  };
  const Case cases[] = {
      {{&big}, {2}, {2, 0, 0}},               // 6 capped to 2
      {{&small}, {0.5f}, {0.05f, 0, 0}},      // under the cap: scaled only
      {{&zero, &small}, {2, 0.5f}, {0.05f, 0, 0}},
      {{&big, &small}, {2, 0.5f}, {2.05f, 0, 0}},
  };
  FlockBehaviour state;
  engine::Transform* agent = MakePoint("Agent", {0, 0, 0});
  for (const Case& c : cases) {
    FlockComposite composite;
    composite.behaviours = c.behaviours;
    composite.weights = c.weights;
    // Each move is multiplied by its weight, shortened to that weight if longer, and then added
    // up. For the last case 3 x 2 = 6 becomes 2, 0.1 x 0.5 = 0.05 stays, and the sum is 2.05.
    engine::Vector3 got = composite.CalcMove(*agent, {}, state);
    EXPECT_NEAR(got.x, c.expected.x, 1e-6f);
    EXPECT_EQ(got.y, 0);
  }
}

TEST_F(FlockTest, NeighbourProfilesWithAndWithoutNeighbours) {
  FlockBehaviour state;
  // The radius is held squared: 15 x 15 = 225.
  state.SqrAvoidanceRadius = 225;
  engine::Transform* agent = MakePoint("Agent", {0, 0, 0});
  agent->SetRotation(engine::Quat::Euler(0, 90, 0));  // facing +x
  FlockAlignment alignment;
  FlockAvoidance avoidance;
  FlockCohesion cohesion;
  // With nobody to align to, the agent keeps its own forward direction; the other two profiles ask
  // for nothing.
  EXPECT_NEAR(engine::Vec3::Distance(alignment.CalcMove(*agent, {}, state), {1, 0, 0}), 0, 1e-6f);
  EXPECT_EQ(avoidance.CalcMove(*agent, {}, state), engine::Vector3(0, 0, 0));
  EXPECT_EQ(cohesion.CalcMove(*agent, {}, state), engine::Vector3(0, 0, 0));

  // Only the neighbour within 15 units is avoided, and its offset is not averaged with the far one.
  engine::Transform* near = MakePoint("Near", {10, 0, 0});
  engine::Transform* far = MakePoint("Far", {20, 0, 0});
  // Squared distances are 100 and 400 against 225, so only the near one pushes. Dividing its
  // offset by both neighbours would give -5 instead of -10.
  EXPECT_EQ(avoidance.CalcMove(*agent, {near, far}, state), engine::Vector3(-10, 0, 0));
  // Both neighbours face +z, and the agent's own +x heading does not enter the average.
  EXPECT_EQ(alignment.CalcMove(*agent, {near, far}, state), engine::Vector3(0, 0, 1));
}

TEST_F(FlockTest, CohesionIsACriticallyDampedSpringThatNeverOvershoots) {
  // Carried from call to call: the spring needs the speed of the last step, so a caller must keep
  // it and start it at zero.
  engine::Vector3 velocity(0, 0, 0);
  engine::Vector3 current(0, 0, 1), target(10, 0, 1);
  // Larger than any distance here, so the first comparison passes.
  float lastDistance = 1e9f;
  // 300 steps of 0.02 s are 6 s, twelve times the smoothing time of 0.5 s, which is ample to
  // settle.
  for (int i = 0; i < 300; ++i) {
    current = FlockCohesion::SmoothDamp(current, target, velocity, 0.5f, 0.02f);
    float distance = engine::Vec3::Distance(current, target);
    EXPECT_LE(distance, lastDistance);
    EXPECT_LE(current.x, 10.0f);
    lastDistance = distance;
  }
  EXPECT_NEAR(current.x, 10, 1e-3f);
  // One step from rest: omega 4, x 0.08.
  velocity = engine::Vector3(0, 0, 0);
  engine::Vector3 first = FlockCohesion::SmoothDamp({0, 0, 0}, {1, 0, 0}, velocity, 0.5f, 0.02f);
  // Omega is 2 / 0.5 = 4 and x is 4 x 0.02 = 0.08; the last two terms hold x squared and x cubed.
  // The first step comes to about 0.003.
  float e = 1.0f / (1.0f + 0.08f + 0.48f * 0.0064f + 0.235f * 0.000512f);
  EXPECT_NEAR(first.x, 1 - (1 + 0.08f) * e, 1e-6f);  // target + (change + temp) x e
}

TEST_F(FlockTest, FollowingTheHeadAndTakingTheOutsidePush) {
  FlockShip* head = MakeShip<FlockShip>("Head", {0, 0, 50});
  head->gameObject()->SetActive(true);
  FlockShip* member = MakeShip<FlockShip>("Member", {0, 0, 40});
  // The head's group exists only after its activation, and the member must have it before its own.
  // Either order the other way round would leave the two in different groups.
  member->Group = head->Group;
  member->gameObject()->SetActive(true);
  auto controller = SingleState(std::make_unique<FlockBehaviour>(), {});
  AddAnimator(*member, *controller);
  // One step lets the animator enter the state, so the handler knows its ship and group before the
  // profiles use it.
  Steps(1);
  auto* state = member->GetComponent<engine::Animator>()->GetBehaviour<FlockBehaviour>();
  FlockFollowHead follow;
  EXPECT_EQ(follow.CalcMove(*member->transform(), {}, *state), engine::Vector3(0, 0, 10));
  member->AddForce({1, 2, 3});
  member->AddForce({1, 0, 0});
  FlockForcing forcing;
  // Pushes add up until they are taken: (1, 2, 3) + (1, 0, 0). Taking them resets the ship's
  // force, so a push acts only once.
  EXPECT_EQ(forcing.CalcMove(*member->transform(), {}, *state), engine::Vector3(2, 2, 3));
  EXPECT_EQ(member->Force, engine::Vector3(0, 0, 0));
}

TEST_F(FlockTest, PushAwayFromTheNearestMatchTargetFallsWithSquaredDistance) {
  FlockBehaviour state;
  FlockFromPlayerShip away;
  engine::Transform* agent = MakePoint("Agent", {0, 0, 0});
  EXPECT_EQ(away.CalcMove(*agent, {}, state), engine::Vector3(0, 0, 0));  // no targets, no push
  LobbyManager::EnemyTargets = {MakePoint("Far", {0, 0, 100}), MakePoint("Near", {0, 0, 75}), MakePoint("Beyond", {0, 200, 0})};
  // The nearest target is 75 away and the reach is 150: 1 - 5625 / 22500 = 0.75, pointing away
  // from it. The order of the list must not matter, so the nearest stands in the middle.
  engine::Vector3 push = away.CalcMove(*agent, {}, state);
  EXPECT_NEAR(push.z, -0.75f, 1e-6f);  // s = 5625 of 22500
  agent->SetPosition({0, 0, -80});     // 155 from the nearest: beyond 150
  EXPECT_EQ(away.CalcMove(*agent, {}, state), engine::Vector3(0, 0, 0));
}

TEST_F(FlockTest, TimedProfilesKeepTheirHeadingUntilTheirTimerRunsOut) {
  FlockBehaviour state;
  engine::Transform* agent = MakePoint("Agent", {0, 0, 0});
  FlockRandomForward wander;
  // Equal bounds make each heading last exactly 1 s.
  wander.minTime = wander.maxTime = 1;
  engine::Vector3 first = wander.CalcMove(*agent, {}, state);
  // 20 degrees of both pitch and yaw lie about 28 degrees from straight ahead, just inside the
  // limit.
  EXPECT_NEAR(engine::Vec3::Angle(first, {0, 0, 1}), 0, 28.3f);  // within 20 degrees of pitch and yaw
  agent->SetRotation(engine::Quat::Euler(0, 90, 0));
  // The agent has turned, but the heading drawn earlier holds until the timer ends.
  EXPECT_EQ(wander.CalcMove(*agent, {}, state), first);
  // 51 steps are 1.02 s, just past the timer.
  Steps(51);
  // The new draw lies within 28 degrees of +x, hence at least 62 from +z, so 45 tells it clearly
  // from the old heading.
  EXPECT_GT(engine::Vec3::Angle(wander.CalcMove(*agent, {}, state), {0, 0, 1}), 45.0f);  // the new forward

  // The shared ship straight ahead on the depth axis leaves nothing to cross: zero until the next draw.
  SharedShip* shared = MakePoint("Shared", {0, 0, 100})->gameObject()->AddComponent<SharedShip>();
  ASSERT_EQ(SharedShip::Instance(), shared);
  agent->SetRotation(engine::Quat::Identity);
  FlockCrossPlayership cross;
  EXPECT_EQ(cross.CalcMove(*agent, {}, state), engine::Vector3(0, 0, 0));
}

TEST_F(FlockTest, ACompositeNeedsAKnownProfileAndAWeightForEachBehaviour) {
  // Returns only the count, since the composite itself ends with the call.
  auto load = [](const char* text) {
    nlohmann::json json = nlohmann::json::parse(text);
    FlockComposite composite;
    composite.Load(engine::JsonReader(json, "Flocks/Test.json"));
    return composite.behaviours.size();
  };
  EXPECT_EQ(load(R"({"behaviours": [{"type": "FlockAlignment"}, {"type": "FlockAvoidance"}], "weights": [1, 2]})"), 2u);
  // Two behaviours with one weight: loading must fail at once and not leave a behaviour without
  // its weight.
  EXPECT_THROW(load(R"({"behaviours": [{"type": "FlockAlignment"}, {"type": "FlockAvoidance"}], "weights": [1]})"),
               engine::AssetError);
  // The number of weights is right here, so only the unknown type can cause the error.
  EXPECT_THROW(load(R"({"behaviours": [{"type": "NoSuchProfile"}], "weights": [1]})"), engine::AssetError);
}

}  // namespace
}  // namespace spacetd::test
