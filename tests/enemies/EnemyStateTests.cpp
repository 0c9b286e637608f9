// The enemy behaviour states: their goals and hand-overs (approach, fly-pong, chase, fly-back,
// retire), holding a point, the suicider's charge and run, and states that have no target.
#include "EnemyFixture.h"
#include "enemies/ApproachBehaviour.h"
#include "enemies/BotWeapon.h"
#include "enemies/ChargeEngines.h"
#include "enemies/ChargeEnginesBehaviour.h"
#include "enemies/ChaseBehaviour.h"
#include "enemies/FlyBackBehaviour.h"
#include "enemies/FlyPongBehaviour.h"
#include "enemies/HoldBehaviour.h"
#include "enemies/RetireBehaviour.h"
#include "enemies/RotateSideBehaviour.h"
#include "enemies/SuicideBehaviour.h"
#include "enemies/SuicideShip.h"

namespace spacetd::test {
namespace {

/// A weapon that only counts how often the ship asks whether it may fire.
class CountingWeapon : public BotWeapon {
  ENGINE_COMPONENT(CountingWeapon)
 public:
  // Raised once for each readiness question, so the tests can tell on which updates a state tried
  // to fire.
  int asked = 0;
  // The answer is always no, so no shot is ever made and the ship's flight is not disturbed by its
  // gun.
  bool ReadyToShoot() override {
    ++asked;
    return false;
  }
};

// Tests here follow one pattern: build a switched-off ship, adjust it, hand it to Run with a
// controller, then step the world and read the handler's fields or the animator's bools. A step is
// 0.02 s, so 50 steps are one second.
class EnemyStateTest : public EnemyTest {
 protected:
  /// A pushed (not kinematic) ship with drag 1, so its top speed is its Speed.
  template <class T = SpaceShip>
  T* Pushed(engine::Vector3 at, engine::Transform* target = nullptr) {
    T* ship = MakeShip<T>("Ship", at);
    ship->template GetComponent<engine::Rigidbody>()->drag = 1;
    ship->speedAtStart = false;
    ship->target = target;
    // With a target the ship starts nose-on to it. Without one it faces -z, which is inward for
    // ships placed at positive z.
    ship->transform()->SetRotation(engine::Quat::LookRotation(target ? target->position() - at : engine::Vector3(0, 0, -1)));
    return ship;
  }
  // Call it before Run, so the gun is already a child when the ship is enabled.
  CountingWeapon* Arm(SpaceShip& ship) {
    return engine::GameObject::Create("Gun", ship.gameObject())->AddComponent<CountingWeapon>();
  }
  template <class Handler>
  static Handler* Handler_(SpaceShip* ship) {
    // The handler was moved into the controller, so the test's own pointer is empty by then. This
    // fetches it back through the animator, and therefore works only after Run or AddAnimator.
    return ship->GetComponent<engine::Animator>()->GetBehaviour<Handler>();
  }
  // The animator is given only the controller's address, so the fixture owns the controllers until
  // after TearDown. Holding them by unique_ptr keeps those addresses fixed when the vector grows.
  std::vector<std::unique_ptr<engine::AnimatorController>> controllers_;
  engine::Animator* Run(SpaceShip& ship, std::unique_ptr<engine::AnimatorController> controller) {
    controllers_.push_back(std::move(controller));
    engine::Animator* animator = AddAnimator(ship, *controllers_.back());
    // Activation comes last: the animator then starts with its controller already set.
    ship.gameObject()->SetActive(true);
    return animator;
  }
  template <class First, class Second>
  std::unique_ptr<engine::AnimatorController> TwoStates(std::unique_ptr<First> first, const std::string& secondBool,
                                                        std::unique_ptr<Second> second, std::vector<std::string> bools) {
    // StateSpec holds unique_ptrs and cannot be copied, so each state is pushed with an empty
    // handler list and its handler is moved in afterwards. The first state has no entry bool and
    // is reached only as the start.
    std::vector<StateSpec> states;
    states.push_back({"First", "", {}});
    states.back().handlers.push_back(std::move(first));
    states.push_back({"Second", secondBool, {}});
    states.back().handlers.push_back(std::move(second));
    return MakeController(std::move(states), bools);
  }
};

TEST_F(EnemyStateTest, TheApproachHandsOverWithinItsDepthBand) {
  // The hand-over depth is drawn at random, so several seeds check the band and not just one lucky
  // draw. Seeding follows NewRun, right before the ship is built.
  for (uint32_t seed : {11u, 12u, 13u, 14u, 15u}) {
    NewRun();
    engine::Random::InitState(seed);
    SpaceShip* ship = Pushed({0, 10, 300});
    auto approach = std::make_unique<ApproachBehaviour>();
    approach->addRandomValue = 20;
    engine::Animator* animator =
        Run(*ship, TwoStates(std::move(approach), "isFlyingPong", std::make_unique<FlyPongBehaviour>(), {"isApproaching", "isFlyingPong"}));
    // The limit of 5000 steps, or 100 s, keeps a hand-over that never comes from hanging the test.
    int step = 0;
    while (!animator->IsInState("Second") && step++ < 5000) Steps(1);
    float depth = ship->transform()->position().z;
    EXPECT_GE(depth, 119.5f) << "seed " << seed;  // at most 20 x 0.02 past its drawn depth
    EXPECT_LT(depth, 140.0f) << "seed " << seed;
  }
}

TEST_F(EnemyStateTest, FlyPongGoesSideToSideAndNeverFinishes) {
  SpaceShip* ship = Pushed({0, 22, 120});
  ship->turningSpeed = 120;
  engine::Animator* animator = Run(*ship, SingleState(std::make_unique<FlyPongBehaviour>(), {"isFlyingPong", "isChasing"}));
  // One step lets the state begin and choose its first goal, which is read below.
  Steps(1);
  auto* pong = Handler_<FlyPongBehaviour>(ship);
  engine::Vector3 goal = pong->targetPosition;
  EXPECT_FLOAT_EQ(goal.y, 22);  // the height it came in at
  int turns = 0;
  for (int step = 0; step < 4000; ++step) {
    // Taken before the step, because the step that reaches the old goal also replaces it. Read
    // afterwards, the distance would belong to a later position.
    engine::Vector3 before = ship->transform()->position();
    Steps(1);
    if (pong->targetPosition == goal) continue;
    EXPECT_LE(engine::Vec3::Distance(before, goal), 15.5f);
    // The two comparisons differ only if the old and new goals lie on opposite sides of x = 0.
    EXPECT_NE(goal.x > 0, pong->targetPosition.x > 0);  // the other side
    goal = pong->targetPosition;
    ++turns;
  }
  EXPECT_GE(turns, 2);
  // No state is tied to isChasing here. It is declared so that a hand-over would leave a visible
  // mark, and after 80 s there is none.
  EXPECT_FALSE(animator->GetBool("isChasing"));
}

TEST_F(EnemyStateTest, TheChaseStopsFiringOnTheUpdateItArrives) {
  engine::Transform* target = MakePoint("Target", {0, 0, 0});
  SpaceShip* ship = Pushed({0, 0, 60}, target);
  CountingWeapon* gun = Arm(*ship);
  auto chase = std::make_unique<ChaseBehaviour>();
  // Without the random distance and angle, the arrival distance is a plain 40 and the flight is
  // the same each time.
  chase->addRandomDist = 0;
  chase->randomAngle = 0;
  engine::Animator* animator = Run(*ship, SingleState(std::move(chase), {"isChasing", "isFlyingBack"}));
  // The first step covers entering the state. Counting starts after it, so that its asks do not
  // upset the tally of one per update.
  Steps(1);
  int asked = gun->asked;
  float distance = 1e9f;
  while (!animator->GetBool("isFlyingBack")) {
    // Measured before each step, so when the loop ends it holds the distance from which the
    // arriving update set out. At speed 20 a step covers at most 0.4, inside the 0.5 of slack.
    distance = engine::Vec3::Distance(ship->transform()->position(), target->position());
    Steps(1);
    if (!animator->GetBool("isFlyingBack")) {
      EXPECT_EQ(gun->asked, asked + 1);  // one ask per update on the way
      asked = gun->asked;
    }
  }
  EXPECT_EQ(gun->asked, asked);  // none on the update that arrives
  EXPECT_LE(distance, 40.0f + 0.5f);
  // With a single state nothing acts on isFlyingBack, so the chase goes on running after its
  // hand-over. These steps check that it stays silent in that time.
  Steps(5);
  EXPECT_EQ(gun->asked, asked);  // nor while it waits for the hand-over
}

TEST_F(EnemyStateTest, TheFlyBackEndsBeyondItsDistanceWithoutFiring) {
  engine::Transform* target = MakePoint("Target", {0, 0, 0});
  SpaceShip* ship = Pushed({0, 0, 40}, target);
  CountingWeapon* gun = Arm(*ship);
  auto flyBack = std::make_unique<FlyBackBehaviour>();
  // The random extra is off, so the state ends at its plain distance of 150. The ship starts 40
  // away with its nose towards the target and has to turn round first.
  flyBack->addRandomDist = 0;
  engine::Animator* animator = Run(*ship, SingleState(std::move(flyBack), {"isChasing", "isFlyingBack"}));
  int step = 0;
  while (!animator->GetBool("isChasing") && step++ < 5000) Steps(1);
  EXPECT_GE(engine::Vec3::Distance(ship->transform()->position(), target->position()), 150.0f);
  // Counted from the very start, the entering step included: a ship flying back does not even ask
  // its gun.
  EXPECT_EQ(gun->asked, 0);
}

TEST_F(EnemyStateTest, RetireFliesOutPastItsDepth) {
  SpaceShip* ship = Pushed({5, 0, 100});
  engine::Animator* animator = Run(*ship, SingleState(std::make_unique<RetireBehaviour>(), {"isRetiring", "isFlyingSide"}));
  int step = 0;
  while (!animator->GetBool("isFlyingSide") && step++ < 5000) Steps(1);
  // The ship starts at z 100 facing inward, so it must turn before it can pass 220. A step is at
  // most 0.4 long, hence the upper bound of 221 shows the hand-over comes right after crossing.
  EXPECT_GT(ship->transform()->position().z, 220.0f);
  EXPECT_LT(ship->transform()->position().z, 221.0f);
}

class HoldTest : public EnemyStateTest {
 protected:
  /// A hold point exactly at (0, 30, 140): no random area.
  SpaceShip* Holder(engine::Vector3 at, CountingWeapon*& gun) {
    SpaceShip* ship = Pushed(at);
    gun = Arm(*ship);
    auto hold = std::make_unique<HoldBehaviour>();
    hold->depthArea = hold->widthArea = hold->heightArea = 0;
    Run(*ship, SingleState(std::move(hold), {"isHolding"}));
    return ship;
  }
  // Moves the ship as if it had been shoved. Clearing the velocity keeps old motion from carrying
  // it on, so the next update judges exactly this offset.
  static void Place(SpaceShip* ship, engine::Vector3 at) {
    ship->transform()->SetPosition(at);
    ship->GetComponent<engine::Rigidbody>()->velocity = engine::Vector3(0, 0, 0);
  }
};

TEST_F(HoldTest, AHolderFiresAtItsPointAndMovesOnlyWhenPushedFarOff) {
  CountingWeapon* gun = nullptr;
  SpaceShip* ship = Holder({0, 30, 140}, gun);
  Steps(2);
  auto* hold = Handler_<HoldBehaviour>(ship);
  EXPECT_TRUE(hold->holdPosition);
  EXPECT_TRUE(ship->TurretShoot);
  int asked = gun->asked;
  EXPECT_GT(asked, 0);
  // Ten units off is still close enough for a ship that already holds. A ship flying in at the
  // same distance is not yet holding, as the next test shows, so letting go takes more than
  // arriving does.
  Place(ship, {10, 30, 140});
  Steps(1);
  EXPECT_TRUE(hold->holdPosition);
  EXPECT_TRUE(ship->TurretShoot);
  EXPECT_EQ(gun->asked, asked + 1);
  // At 25 units the hold is given up. Turret release and firing follow in the same update, so the
  // count stays where it was.
  Place(ship, {25, 30, 140});
  Steps(1);
  EXPECT_FALSE(hold->holdPosition);
  EXPECT_FALSE(ship->TurretShoot);
  EXPECT_EQ(gun->asked, asked + 1);  // no firing while it flies back
}

TEST_F(HoldTest, TheLastStretchIsFlownSlowerButNeverBelowTheFloor) {
  struct Case {
    float headingDegrees;  // off the line to the point
    float expected;
  };
  // At 10 units (sqrDist 100 of 225): the heading share times 0.5, at least 0.1.
  const Case cases[] = {{0, 0.5f}, {60, 0.25f}, {84, 0.1f}};
  // The heading share is the cosine of the angle: 60 degrees gives 0.5 x 0.5 = 0.25. At 84
  // degrees, 0.105 x 0.5 = 0.05 would almost stop the ship, so the floor of 0.1 applies.
  for (const Case& c : cases) {
    NewRun();
    CountingWeapon* gun = nullptr;
    SpaceShip* ship = Holder({0, 30, 130}, gun);
    // The point lies along +z from here, so the yaw is directly the angle off the line. It
    // replaces the inward facing that Pushed gave the ship.
    ship->transform()->SetRotation(engine::Quat::Euler(0, c.headingDegrees, 0));
    Steps(2);
    auto* hold = Handler_<HoldBehaviour>(ship);
    EXPECT_NEAR(hold->speedFactor, c.expected, 0.01f) << c.headingDegrees << " degrees";
    EXPECT_FALSE(hold->holdPosition);
  }
}

TEST_F(EnemyStateTest, RotateSideTurnsBroadsideAndLeavesTheTurretsFree) {
  engine::Transform* target = MakePoint("Target", {0, 0, 0});
  SpaceShip* ship = Pushed({0, 0, 100}, target);
  // Fast enough to complete the quarter turn within the ten steps below.
  ship->turningSpeed = 1000;
  engine::Animator* animator =
      Run(*ship, TwoStates(std::make_unique<RotateSideBehaviour>(), "isDone", std::make_unique<RetireBehaviour>(), {"isHolding", "isDone"}));
  Steps(10);
  EXPECT_TRUE(ship->TurretShoot);
  // The target lies along -z, so a forward direction fully along x is broadside. Either side will
  // do, hence the absolute value.
  EXPECT_NEAR(std::abs(ship->transform()->forward().x), 1.0f, 1e-3f);  // side on to the target
  animator->SetBool("isDone", true);
  Steps(2);
  // Leaving the state must not take the turrets' permission away again.
  EXPECT_TRUE(ship->TurretShoot);
}

class SuicideTest : public EnemyStateTest {
 protected:
  SuicideShip* Suicider(engine::Transform* target, float acceleration = 7, float maxSpeed = 100) {
    SuicideShip* ship = Pushed<SuicideShip>({0, 0, 0}, target);
    // Without drag, velocity changes only through thrust, so a coasting ship must keep its speed
    // exactly.
    ship->GetComponent<engine::Rigidbody>()->drag = 0;
    ship->acceleration = {acceleration, 0, false, 0};
    ship->maxSpeed = maxSpeed;
    ship->turningSpeed = 0;  // the nose stays where the test puts it
    return ship;
  }
};

TEST_F(SuicideTest, OffTheNoseThereIsNoThrustAndTheBuildUpStartsAgain) {
  engine::Transform* target = MakePoint("Target", {0, 0, 100});
  SuicideShip* ship = Suicider(target);
  Run(*ship, SingleState(std::make_unique<SuicideBehaviour>(), {"isSuiciding"}));
  Steps(1);
  auto* run = Handler_<SuicideBehaviour>(ship);
  auto* body = ship->GetComponent<engine::Rigidbody>();
  for (int i = 0; i < 3; ++i) Steps(1);
  // The step that entered the state added nothing; each of the three after it added 7 x 0.02 =
  // 0.14, making 0.42.
  EXPECT_NEAR(run->currentSpeed, 3 * 7 * 0.02f, 1e-5f);
  EXPECT_TRUE(run->accelerating);

  ship->transform()->SetRotation(engine::Quat::Euler(0, 10, 0));  // heading factor 0.985
  float speed = body->velocity.z;
  Steps(5);
  EXPECT_FALSE(run->accelerating);
  // The build-up is dropped to exactly 0, not paused, while the body keeps the velocity it has
  // gained.
  EXPECT_EQ(run->currentSpeed, 0);
  EXPECT_NEAR(body->velocity.z, speed, 1e-5f);  // coasting, no push

  ship->transform()->SetRotation(engine::Quat::Identity);
  Steps(1);
  EXPECT_NEAR(run->currentSpeed, 7 * 0.02f, 1e-6f);  // from nothing again
}

TEST_F(SuicideTest, TheThrustStopsGrowingOnceAtTopSpeed) {
  engine::Transform* target = MakePoint("Target", {0, 0, 100});
  SuicideShip* ship = Suicider(target, 30, 1);
  Run(*ship, SingleState(std::make_unique<SuicideBehaviour>(), {"isSuiciding"}));
  Steps(10);
  // Each step adds 30 x 0.02 = 0.6. The limit is tested before adding, so the value goes 0.6, 1.2
  // and then stays, above the limit of 1.
  EXPECT_NEAR(Handler_<SuicideBehaviour>(ship)->currentSpeed, 1.2f, 1e-5f);  // one step past 1
}

TEST_F(SuicideTest, EnginesChargeBeforeTheRunAndAimAtThePointTakenFirst) {
  engine::Transform* target = MakePoint("Target", {0, 0, 100});
  SuicideShip* ship = Suicider(target);
  auto* charge = ship->gameObject()->AddComponent<ChargeEngines>();
  charge->chargeTime = 1;
  engine::GameObject* glow = engine::GameObject::Create("Glow", ship->gameObject());
  charge->engine = glow;
  // Built by hand because TwoStates gives its first state no entry bool, and this test has to come
  // back into Charge later. As first in the list, Charge is still the start.
  std::vector<StateSpec> states;
  states.push_back({"Charge", "isCharging", {}});
  states.back().handlers.push_back(std::make_unique<ChargeEnginesBehaviour>());
  states.push_back({"Suicide", "isSuiciding", {}});
  states.back().handlers.push_back(std::make_unique<SuicideBehaviour>());
  controllers_.push_back(MakeController(std::move(states), {"isCharging", "isSuiciding"}));
  engine::Animator* animator = AddAnimator(*ship, *controllers_.back());
  ship->gameObject()->SetActive(true);
  EXPECT_FALSE(glow->activeSelf());
  Steps(1);
  EXPECT_TRUE(glow->activeSelf());
  EXPECT_FALSE(charge->Charged());
  // 48 steps have now passed, just short of the charge. The four after them make 52, which leaves
  // room for the transition itself.
  Steps(47);  // a second's charge is 50 steps
  EXPECT_TRUE(animator->IsInState("Charge"));
  Steps(4);
  EXPECT_TRUE(animator->IsInState("Suicide"));
  EXPECT_FALSE(glow->activeSelf());

  // A second charge in the same life aims where the first did, though the target has moved.
  target->SetPosition({50, 0, 0});
  animator->SetBool("isCharging", true);
  Steps(1);
  auto* charging = Handler_<ChargeEnginesBehaviour>(ship);
  EXPECT_TRUE(animator->IsInState("Charge"));
  EXPECT_EQ(charging->targetPosition, engine::Vector3(0, 0, 100));
  // A ship out of its pool again takes its aim anew.
  ship->gameObject()->SetActive(false);
  ship->gameObject()->SetActive(true);
  Steps(1);
  // Read through the pointer fetched before the ship was switched off: the handler lives on across
  // reuse, so its stored aim has to be dropped when the ship is enabled.
  EXPECT_EQ(charging->targetPosition, engine::Vector3(50, 0, 0));
}

TEST_F(EnemyStateTest, AReusedShipsStatesTakeItsNewLevel) {
  SpaceShip* ship = Pushed({0, 0, 300});
  // A base of 10 growing by 5 a level: at level 4 that is 10 + 4 x 5 = 30, the value expected
  // after reuse.
  ship->speed = {10, 5, false, 0};
  engine::Animator* animator = Run(*ship, SingleState(std::make_unique<ApproachBehaviour>(), {"isApproaching", "isFlyingPong"}));
  Steps(2);
  auto* approach = Handler_<ApproachBehaviour>(ship);
  EXPECT_FLOAT_EQ(approach->maxSpeed, 10);
  ship->gameObject()->SetActive(false);
  // Level and turning speed change while the ship is off. The handler keeps its own copies of
  // these limits, so it must read them again when the ship comes back, or it would fly on at 10.
  ship->SetLevel(4);
  ship->turningSpeed = 30;
  ship->gameObject()->SetActive(true);
  Steps(2);
  EXPECT_TRUE(animator->IsInState("Only"));
  EXPECT_FLOAT_EQ(approach->maxSpeed, 30);
  EXPECT_FLOAT_EQ(approach->maxTurn, 30);
}

TEST_F(EnemyStateTest, StatesWithoutATargetKeepFlyingWithoutFailing) {
  // Runs one handler in a fresh world for 300 steps, or 6 s. The charge and suicide states get a
  // SuicideShip, the others a plain ship.
  auto check = [this](std::unique_ptr<engine::StateMachineBehaviour> handler, bool suicider) {
    NewRun();
    SpaceShip* ship = suicider ? static_cast<SpaceShip*>(Pushed<SuicideShip>({0, 10, 200})) : Pushed({0, 10, 200});
    Arm(*ship);
    std::vector<StateSpec> states;
    states.push_back({"Only", "", {}});
    states.back().handlers.push_back(std::move(handler));
    // Declares every bool these handlers might set, though no transition uses them, so one
    // controller layout fits all six.
    Run(*ship, MakeController(std::move(states), {"isChasing", "isFlyingBack", "isHolding", "isCharging", "isSuiciding"}));
    Steps(300);
    engine::Vector3 at = ship->transform()->position();
    // Aiming at a missing target could easily produce a direction of NaN, which would spread into
    // the position and stay there, so a finite position at the end covers the whole flight.
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    EXPECT_FALSE(ship->target);
  };
  check(std::make_unique<ChaseBehaviour>(), false);
  check(std::make_unique<FlyBackBehaviour>(), false);
  check(std::make_unique<RotateSideBehaviour>(), false);
  check(std::make_unique<HoldBehaviour>(), false);
  check(std::make_unique<ChargeEnginesBehaviour>(), true);
  check(std::make_unique<SuicideBehaviour>(), true);
}

}  // namespace
}  // namespace spacetd::test
