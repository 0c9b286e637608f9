// The flock states: members keep formation by their profile, heads run at the group's target and
// turn away in their distance bands, a new head carries on with the group's manoeuvre, and a
// pooled ship's handlers take its new level and group when it comes back.
#include "EnemyFixture.h"
#include "enemies/FlockBehaviour.h"
#include "enemies/FlockChaseBehaviour.h"
#include "enemies/FlockFlyBackBehaviour.h"
#include "enemies/FlockGroup.h"
#include "enemies/FlockProfile.h"

namespace spacetd::test {
namespace {

/// Always wants the same velocity.
class FixedProfile : public FlockProfile {
 public:
  explicit FixedProfile(engine::Vector3 v) : v_(v) {}
  // Ignores the agent, its neighbours and the state, so what the member does with the result comes
  // from the flock state alone.
  engine::Vector3 CalcMove(engine::Transform&, const std::vector<engine::Transform*>&, FlockBehaviour&) override { return v_; }

 private:
  engine::Vector3 v_;
};

// Builds small animator controllers around the real flock handlers and lets ships fly under them.
// Each state is entered through a bool of the same controller, so the tests watch the bools, the
// current state and the ship's position.
class FlockStateTest : public EnemyTest {
 protected:
  const std::vector<std::string> kBools{"isChasing", "isFlyingBack"};

  /// Flock (start), Chase on "isChasing", FlyBack on "isFlyingBack".
  std::unique_ptr<engine::AnimatorController> FighterController(FlockProfile* profile = nullptr) {
    std::vector<StateSpec> states;
    states.push_back({"Flock", "", {}});
    auto flock = std::make_unique<FlockBehaviour>();
    // May stay null: the tests about heads pass no profile, and only the member's formation test
    // needs one.
    flock->behaviour = profile;
    states.back().handlers.push_back(std::move(flock));
    states.push_back({"Chase", "isChasing", {}});
    states.back().handlers.push_back(std::make_unique<FlockChaseBehaviour>());
    states.push_back({"FlyBack", "isFlyingBack", {}});
    states.back().handlers.push_back(std::make_unique<FlockFlyBackBehaviour>());
    return MakeController(std::move(states), kBools);
  }

  /// A match whose only target sits at the origin.
  engine::Transform* MatchTarget() {
    engine::GameObject::Create("Match")->AddComponent<LobbyManager>();
    engine::Transform* target = MakePoint("Target", {0, 0, 0});
    // Replaces the whole static list, so the origin is the only target a group can pick.
    LobbyManager::EnemyTargets = {target};
    return target;
  }

  // Makes a ship that faces the origin, so `at` must not be the origin itself. Without a
  // controller it gets no animator and serves only as a member or head of its group. Without a
  // group it gets one of its own on activation.
  FlockShip* Fighter(const std::string& name, engine::Vector3 at, const engine::AnimatorController* controller,
                     std::shared_ptr<FlockGroup> group = nullptr) {
    FlockShip* ship = MakeShip<FlockShip>(name, at, true);
    ship->transform()->SetRotation(engine::Quat::LookRotation(-at));
    // Group and animator go on before activation, because a ship joins its group at the moment it
    // becomes active.
    ship->Group = group;
    if (controller) AddAnimator(*ship, *controller);
    ship->gameObject()->SetActive(true);
    return ship;
  }

  static engine::Animator* AnimatorOf(SpaceShip* ship) { return ship->GetComponent<engine::Animator>(); }
};

TEST_F(FlockStateTest, ALoneHeadCallsTheDefaultManoeuvreAndFliesStraightOn) {
  std::vector<StateSpec> states;
  states.push_back({"Flock", "", {}});
  // There is no Chase state here, so the ship stays in Flock after calling the manoeuvre and the
  // bool can still be read as set.
  states.back().handlers.push_back(std::make_unique<FlockBehaviour>());
  auto controller = MakeController(std::move(states), kBools);
  FlockShip* ship = Fighter("Head", {0, 0, 100}, controller.get());
  engine::Quaternion facing = ship->transform()->rotation();
  Steps(1);  // enters
  Steps(10);
  EXPECT_TRUE(AnimatorOf(ship)->GetBool("isChasing"));
  // The entering step does not move the ship; the ten after it do, at 20 per second: 100 - 10 x 20
  // x 0.02 = 96.
  EXPECT_NEAR(ship->transform()->position().z, 100 - 10 * 20 * 0.02f, 1e-3f);
  EXPECT_EQ(ship->transform()->rotation(), facing);
  EXPECT_EQ(ship->GetComponent<engine::Rigidbody>()->velocity, engine::Vector3(0, 0, -20));  // what turrets lead by
}

TEST_F(FlockStateTest, AMemberMovesByItsProfileCappedAtItsSpeedAndFacesThatWay) {
  FixedProfile profile({3, 4, 0});
  auto controller = FighterController(&profile);
  auto group = FlockManager::GetInstance()->GetNewGroup();
  // Activated first, so it leads and the ship under test is an ordinary member.
  Fighter("Head", {0, 0, 200}, nullptr, group);
  FlockShip* member = Fighter("Member", {0, 0, 100}, controller.get(), group);
  Steps(1);
  // Measured after the entering step, so the difference covers exactly one step of flight.
  engine::Vector3 before = member->transform()->position();
  Steps(1);
  // (30, 40, 0) is longer than 20: (12, 16, 0) per second.
  engine::Vector3 moved = member->transform()->position() - before;
  EXPECT_NEAR(moved.x, 0.24f, 1e-5f);
  EXPECT_NEAR(moved.y, 0.32f, 1e-5f);
  EXPECT_NEAR(engine::Vec3::Angle(member->transform()->forward(), {0.6f, 0.8f, 0}), 0, 0.01f);
  EXPECT_TRUE(AnimatorOf(member)->IsInState("Flock"));
  // Calling a manoeuvre is the head's business; a member must leave the bool alone.
  EXPECT_FALSE(AnimatorOf(member)->GetBool("isChasing"));
}

TEST_F(FlockStateTest, HeadsRunInAndTurnAwayWithinTheirDistanceBands) {
  // Owned outside the loop, so each controller lives until the test ends and not just for its own
  // seed.
  std::vector<std::unique_ptr<engine::AnimatorController>> controllers;
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    // The reset comes before the target and the ship are made, as it would otherwise wipe the
    // static target list. Seeding before the ship exists makes its random draws repeat for each
    // seed.
    NewRun();
    ResetEnemyStatics();
    engine::Random::InitState(seed);
    engine::Transform* target = MatchTarget();
    controllers.push_back(FighterController());
    FlockShip* ship = Fighter("Head", {10, 5, 200}, controllers.back().get());
    engine::Animator* animator = AnimatorOf(ship);
    std::vector<std::pair<std::string, float>> switches;
    // Starts empty, so entering Flock counts as the first switch and Chase as the second. The
    // distance bands apply from the third on.
    std::string state;
    // The 6000 steps, 120 s of flight, only stop a ship that never turns from hanging the test;
    // the assertion after the loop then fails.
    for (int step = 0; step < 6000 && switches.size() < 5; ++step) {
      Steps(1);
      if (animator->CurrentStateName() == state) continue;
      state = animator->CurrentStateName();
      switches.push_back({state, engine::Vec3::Distance(ship->transform()->position(), target->position())});
    }
    ASSERT_EQ(switches.size(), 5u) << "seed " << seed;
    EXPECT_EQ(switches[0].first, "Flock");
    EXPECT_EQ(switches[1].first, "Chase");  // a lone head calls the default manoeuvre
    for (size_t i = 2; i < switches.size(); ++i) {
      // A step is 0.32 units at 16 per second.
      if (switches[i].first == "FlyBack") {
        // Closing in, the ship may be one step past the distance that set off the turn, so the
        // slack lies below: 30 - 0.32 = 29.68 still passes.
        EXPECT_GE(switches[i].second, 29.6f) << "seed " << seed;
        EXPECT_LE(switches[i].second, 50.0f) << "seed " << seed;
      } else {
        // Flying out, the slack lies above instead: 160 + 0.32 = 160.32 still passes.
        EXPECT_GE(switches[i].second, 140.0f) << "seed " << seed;
        EXPECT_LE(switches[i].second, 160.4f) << "seed " << seed;
      }
    }
    // The group keeps the name of the bool its head set last, which is what a later head picks up.
    EXPECT_EQ(ship->Group->lastAction, switches.back().first == "Chase" ? "isChasing" : "isFlyingBack");
  }
}

TEST_F(FlockStateTest, ANewHeadCarriesOnWithTheGroupsManoeuvre) {
  MatchTarget();
  auto controller = FighterController();
  auto group = FlockManager::GetInstance()->GetNewGroup();
  // Set by hand as if an earlier head had called it. The present head gets no animator, so nothing
  // overwrites the action or the rotation before it dies.
  group->lastAction = "isFlyingBack";
  const engine::Quaternion turnAway = engine::Quat::Euler(-40, 25, 0);
  group->rotation = turnAway;
  FlockShip* head = Fighter("Head", {0, 0, 60}, nullptr, group);
  FlockShip* member = Fighter("Member", {5, 0, 60}, controller.get(), group);
  Steps(3);
  EXPECT_TRUE(AnimatorOf(member)->IsInState("Flock"));
  head->AddDamage(EOwner::Player, EDamageType::Hit, 1000, nullptr);
  // Leadership passes within the damage call itself; no step has run yet.
  EXPECT_EQ(group->head.Get(), member->transform());
  Steps(2);  // the new head calls the group's last manoeuvre, then enters it
  ASSERT_TRUE(AnimatorOf(member)->IsInState("FlyBack"));
  auto* flyBack = AnimatorOf(member)->GetBehaviour<FlockFlyBackBehaviour>();
  EXPECT_EQ(flyBack->mainRot, turnAway);  // the group's turn-away, not a new draw
  EXPECT_EQ(group->rotation, turnAway);
}

TEST_F(FlockStateTest, LeavingTheRunClearsItsBoolWhoeverSetIt) {
  MatchTarget();
  auto controller = FighterController();
  FlockShip* ship = Fighter("Head", {0, 0, 300}, controller.get());
  Steps(4);
  engine::Animator* animator = AnimatorOf(ship);
  ASSERT_TRUE(animator->IsInState("Chase"));
  // Both bools are set from outside the handlers. Leaving Chase must still clear its own, or the
  // old value could call the run again later.
  animator->SetBool("isChasing", true);
  animator->SetBool("isFlyingBack", true);
  Steps(1);
  EXPECT_TRUE(animator->IsInState("FlyBack"));
  EXPECT_FALSE(animator->GetBool("isChasing"));
}

TEST_F(FlockStateTest, AReusedShipsHandlersTakeItsNewSpeedTurnAndGroup) {
  MatchTarget();
  auto controller = FighterController();
  auto first = FlockManager::GetInstance()->GetNewGroup();
  // Made without Fighter because speed and turn rate have to be set before activation reads them.
  FlockShip* ship = MakeShip<FlockShip>("Fighter", {0, 0, 300}, true);
  // 20 at level 0 and 10 more for each level, so level 2 gives 40. The run uses 0.8 of that: 16 at
  // first, 32 later.
  ship->speed = {20, 10, false, 0};
  ship->turningSpeed = 90;
  ship->Group = first;
  AddAnimator(*ship, *controller);
  ship->gameObject()->SetActive(true);
  Steps(3);
  engine::Animator* animator = AnimatorOf(ship);
  ASSERT_TRUE(animator->IsInState("Chase"));
  // These pointers are kept across the trip through the pool, so the later checks prove that the
  // same handler objects took the new values.
  auto* flock = animator->GetBehaviour<FlockBehaviour>();
  auto* chase = animator->GetBehaviour<FlockChaseBehaviour>();
  EXPECT_FLOAT_EQ(flock->maxSpeed, 20);
  EXPECT_FLOAT_EQ(chase->maxSpeed, 16);

  // Back to the pool, and out again at level 2 in another wave's group.
  ship->AddDamage(EOwner::Player, EDamageType::Hit, 1000, nullptr);
  auto second = FlockManager::GetInstance()->GetNewGroup();
  // Level, turn rate and group all change while the ship is inactive, as a spawner reusing it
  // would have to do.
  ship->SetLevel(2);
  ship->turningSpeed = 45;
  ship->Group = second;
  ship->gameObject()->SetActive(true);
  Steps(3);
  ASSERT_TRUE(animator->IsInState("Chase"));
  EXPECT_FLOAT_EQ(flock->maxSpeed, 40);
  EXPECT_EQ(flock->Group, second);
  EXPECT_FLOAT_EQ(flock->MaxTurn, 45);
  EXPECT_FLOAT_EQ(chase->maxSpeed, 32);
  EXPECT_FLOAT_EQ(chase->maxTurn, 45);
  EXPECT_EQ(chase->group, second);
  EXPECT_EQ(second->lastAction, "isChasing");
  EXPECT_TRUE(second->target);
  // The first group may remember its last manoeuvre, but then it must have no members left.
  EXPECT_TRUE(first->lastAction.empty() || first->BoidsList().empty());
}

TEST_F(FlockStateTest, NoTargetsToChaseLeavesTheHeadFlyingOnWithoutFailing) {
  auto controller = FighterController();
  FlockShip* ship = Fighter("Head", {0, 0, 100}, controller.get());
  // No match target was made, so the run has no distance to measure and never calls the turn away.
  Steps(200);
  engine::Animator* animator = AnimatorOf(ship);
  EXPECT_TRUE(animator->IsInState("Chase"));
  EXPECT_FALSE(animator->GetBool("isFlyingBack"));
  EXPECT_FALSE(ship->target);
  // 200 steps would cover 64 units at 16 per second. Asking for only 150 steps' worth, 48 units,
  // leaves room for the steps spent entering the states.
  EXPECT_LT(ship->transform()->position().z, 100 - 150 * 16 * 0.02f);  // straight on at run speed
}

}  // namespace
}  // namespace spacetd::test
