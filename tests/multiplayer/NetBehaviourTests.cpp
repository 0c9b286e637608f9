// The warp-gate ships' network behaviour states on the master: an approach that starts inside
// its distance goes strafing at once, strafing runs swing between two blurred end points, a
// suicider keeps the target of its first charge and marks its record for the mirrors, a flock's
// head never fires and its members fire only with the target in their weapon's angle.
#include <gtest/gtest.h>

#include "core/Station.h"
#include "core/ZBullet.h"
#include "enemies/BotWeapon.h"
#include "enemies/ChargeEngines.h"
#include "enemies/EnemyFixture.h"
#include "enemies/FlockGroup.h"
#include "enemies/FlockProfile.h"
#include "enemies/SuicideShip.h"
#include "multiplayer/MatchAssets.h"
#include "multiplayer/NetApproach.h"
#include "multiplayer/NetChargeEngines.h"
#include "multiplayer/NetFlockBehaviour.h"
#include "multiplayer/NetPingPong.h"
#include "multiplayer/NetShip.h"

namespace spacetd {
namespace {

/// Always wants the same velocity.
class StillProfile : public FlockProfile {
 public:
  // Asks for no movement, so where the ships of the flock test stand and look depends on how the
  // test places them.
  engine::Vector3 CalcMove(engine::Transform&, const std::vector<engine::Transform*>&, FlockBehaviour&) override {
    return {0, 0, 0};
  }
};

// Sets up a hub, a station and a single turret spot. Because that spot is the sole entry in both
// target lists, whichever way a ship picks its target, the outcome is known.
class NetBehaviourTest : public test::EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    MatchAssets::Register();
    engine::GameObject* match = engine::GameObject::Create("Match");
    hub = match->AddComponent<LobbyManager>();
    engine::GameObject* body = engine::GameObject::Create("Station");
    hub->station = body->AddComponent<Station>();
    target = MakePoint("Spot", {0, 2, 0});
    LobbyManager::AllSpots = {target};
    LobbyManager::EnemyTargets = {target};
  }
  /// A ship at `at` facing the station, running `handler` in its only state.
  template <class Ship = SpaceShip, class Handler>
  Ship* Run(std::unique_ptr<Handler> handler, const std::vector<std::string>& bools, engine::Vector3 at,
            const std::function<void(Ship&)>& before = {}) {
    // The fixture keeps the controller alive, since the ship's animator is given a reference to it
    // and needs it for as long as the test steps the world.
    controllers_.push_back(SingleState(std::move(handler), bools));
    Ship* ship = MakeShip<Ship>("Ship", at);
    // Looking along -at faces the origin, where the station stands, so a ship must not be placed
    // at the origin itself.
    ship->transform()->SetRotation(engine::Quat::LookRotation(-at));
    // The hook runs before the animator is added and the ship is activated. Components and fields
    // that a state reads on entering are therefore in place in time.
    if (before) before(*ship);
    AddAnimator(*ship, *controllers_.back());
    ship->gameObject()->SetActive(true);
    return ship;
  }
  // The handler was moved into the controller when the ship was made, so a test reaches it again
  // through the ship's animator.
  template <class Handler>
  static Handler* HandlerOf(SpaceShip* ship) {
    return ship->GetComponent<engine::Animator>()->GetBehaviour<Handler>();
  }
  // Gives the ship a gun that may fire within 10 degrees. The attack distance of 500 is far beyond
  // where the tests place armed ships, so the angle, not the range, decides whether they shoot.
  static BotWeapon* Arm(SpaceShip& ship) {
    engine::GameObject* holder = engine::GameObject::Create("Gun", ship.gameObject());
    auto* gun = holder->AddComponent<BotWeapon>();
    engine::GameObject* shot = engine::GameObject::Create("Shot");
    // The shot serves as a template and stays inactive, so it takes no part in the scene itself.
    shot->SetActive(false);
    shot->AddComponent<ZBullet>();
    gun->ammoPrefab = shot;
    gun->targetAngleToShoot = 10;
    ship.attackDistance = 500;
    return gun;
  }

  LobbyManager* hub = nullptr;
  engine::Transform* target = nullptr;
  std::vector<std::unique_ptr<engine::AnimatorController>> controllers_;
};

TEST_F(NetBehaviourTest, AnApproachThatStartsInsideItsDistanceGoesStrafingAtOnce) {
  struct Case {
    engine::Vector3 at;
    bool strafing;
  };
  // The strafing distance lies between 115 and 145. A start at 100 is inside it and one at 400
  // outside it for any value in that range, so the outcome does not depend on the value drawn.
  for (Case c : {Case{{0, 0, 100}, true}, Case{{0, 0, 400}, false}}) {
    SpaceShip* ship = Run(std::make_unique<NetApproach>(), {"isApproaching", "isFlyingPong"}, c.at);
    Steps(2);  // enters, then its first update
    EXPECT_EQ(ship->GetComponent<engine::Animator>()->GetBool("isFlyingPong"), c.strafing) << c.at.z;
    auto* approach = HandlerOf<NetApproach>(ship);
    EXPECT_GE(approach->minDist, 115);
    EXPECT_LE(approach->minDist, 145);
    // Takes the first ship out before the next case places its own.
    ship->gameObject()->SetActive(false);
  }
}

TEST_F(NetBehaviourTest, StrafingRunsSwingBetweenTheTwoEndPointsEachBlurredByThirtyUnits) {
  SpaceShip* ship = Run(std::make_unique<NetPingPong>(), {"isFlyingPong"}, {0, 0, 120});
  Steps(1);
  auto* pong = HandlerOf<NetPingPong>(ship);
  EXPECT_NEAR(engine::Vec3::Distance(pong->leftPoint, pong->rightPoint), 150, 1e-3f);
  EXPECT_NEAR(pong->leftPoint.y, pong->rightPoint.y, 1e-3f) << "level, across the line to the station";
  EXPECT_TRUE(ship->IsShooting);
  EXPECT_EQ(ship->target.Get(), target) << "it picked a turret spot";
  for (int i = 0; i < 6; ++i) {
    // leftDir already names the end after the current one. When it is false, the present
    // destination belongs to the left point.
    bool towardLeft = !pong->leftDir;  // flipped after each pick
    engine::Vector3 end = towardLeft ? pong->leftPoint : pong->rightPoint;
    EXPECT_LE(engine::Vec3::Distance(pong->destinationPosition, end), 30 + 1e-3f) << i;
    pong->NextDestination();
    // If the run was toward the left, leftDir was false and must now be true. A pick that left the
    // flag alone would send the ship to the same end twice.
    EXPECT_NE(pong->leftDir, !towardLeft) << "the ends alternate";
  }
}

TEST_F(NetBehaviourTest, ASuiciderKeepsTheTargetOfItsFirstChargeAndMarksItsRecord) {
  SuicideShip* ship = Run<SuicideShip>(std::make_unique<NetChargeEngines>(), {"isCharging", "isSuiciding"}, {0, 0, 200},
                                       [](SuicideShip& s) {
                                         s.gameObject()->AddComponent<ChargeEngines>()->chargeTime = 0.5f;
                                         s.gameObject()->AddComponent<NetShip>()->isAnimated = true;  // the master's
                                       });
  // Set before the first step, by the end of which the charge has stored the target's position.
  ship->target = target;
  auto* animator = ship->GetComponent<engine::Animator>();
  Steps(1);
  auto* charge = HandlerOf<NetChargeEngines>(ship);
  EXPECT_EQ(charge->targetPosition, target->position());
  EXPECT_TRUE(ship->GetComponent<NetShip>()->shipData.data & ShipList::kChargingBit) << "the mirrors charge too";
  EXPECT_FALSE(animator->GetBool("isSuiciding"));
  // The loop is bounded, so a charge that never finishes fails the next check instead of hanging
  // the test.
  for (int i = 0; i < 40 && !animator->GetBool("isSuiciding"); ++i) Steps(1);
  EXPECT_TRUE(animator->GetBool("isSuiciding"));
  // Charging again later in the same life keeps the first target.
  target->SetPosition({50, 0, 0});
  animator->SetBool("isSuiciding", false);
  // Enters the state by hand, as a second charge would. The target has moved to (50, 0, 0), but
  // the stored position must still be (0, 2, 0).
  charge->OnStateEnter(*animator, animator->CurrentStateInfo());
  EXPECT_EQ(charge->targetPosition, engine::Vector3(0, 2, 0));
}

TEST_F(NetBehaviourTest, AFlocksHeadNeverFiresAndItsMembersOnlyWithTheTargetInAngle) {
  StillProfile still;
  // All three ships share this one group, which is what makes one of them the head and the others
  // its members.
  auto group = std::make_shared<FlockGroup>(nullptr, 1);
  auto fighter = [&](engine::Vector3 at) {
    auto handler = std::make_unique<NetFlockBehaviour>();
    handler->behaviour = &still;
    return Run<FlockShip>(std::move(handler), {"isChasing", "isFlyingBack"}, at, [&](FlockShip& s) {
      s.Group = group;
      s.target = target;
      Arm(s);
    });
  };
  // The head has the same gun, target and facing as the next ship. It differs in being made first
  // and standing ten units nearer, so its silence cannot come from the angle.
  FlockShip* head = fighter({0, 0, 100});
  // Seen from 110 units away, the spot two units up is about one degree off the line of sight,
  // well within the 10 allowed.
  FlockShip* facing = fighter({0, 0, 110});   // looks at the station: the spot is in its angle
  FlockShip* aside = fighter({60, 0, 110});
  // From (60, 0, 110) the spot lies roughly 119 degrees away from this heading, far outside the
  // gun's angle.
  aside->transform()->SetRotation(engine::Quat::LookRotation({1, 0, 0}));  // looks away
  Steps(1);
  // Checked over five steps, so a single stray shot or a pause in firing would be noticed.
  for (int i = 0; i < 5; ++i) {
    Steps(1);
    EXPECT_FALSE(head->IsShooting);
    EXPECT_TRUE(facing->IsShooting);
    EXPECT_FALSE(aside->IsShooting);
  }
  EXPECT_TRUE(head->GetComponent<engine::Animator>()->GetBool("isChasing")) << "the head leaves for the default run";
}

}  // namespace
}  // namespace spacetd
