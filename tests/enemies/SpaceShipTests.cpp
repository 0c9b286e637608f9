// The enemy ship base: the turn-toward rule, what activation sets up (target, level, speed,
// health), what a pooled ship keeps across reuse, and which weapons it lists.
#include "EnemyFixture.h"
#include "enemies/BotMultiWeapon.h"
#include "enemies/BotTurret.h"
#include "enemies/BotTurretBurst.h"

namespace spacetd::test {
namespace {

// The tests set a ship's fields, activate it, and check what activation derived from them;
// switching it off and on again stands for reuse from a pool. Aim points come from LobbyManager's
// static lists, so these are filled before the ship looks for a target.
class SpaceShipTest : public EnemyTest {};

TEST_F(SpaceShipTest, TurnTowardTurnsAtMostTheRatePerStepAndSnapsWhenClose) {
  engine::GameObject* object = engine::GameObject::Create("Body");
  engine::Transform& body = object->transform();
  const engine::Quaternion wanted = engine::Quat::Euler(0, 10, 0);
  // 90 degrees per second over 0.02 s steps: 1.8 degrees a step, so 10 degrees take six steps.
  std::vector<float> remaining;
  for (int i = 0; i < 6; ++i) {
    SpaceShip::TurnToward(body, wanted, 90);
    remaining.push_back(engine::Quat::Angle(body.rotation(), wanted));
  }
  // Each call takes off 1.8 degrees: 10, 8.2, and so on down to 1.0. What is left is then less
  // than one step, so the sixth call lands on the wanted rotation instead of overshooting.
  const float expected[] = {8.2f, 6.4f, 4.6f, 2.8f, 1.0f, 0.0f};
  for (size_t i = 0; i < remaining.size(); ++i) EXPECT_NEAR(remaining[i], expected[i], 0.02f) << "step " << i;
  EXPECT_EQ(body.rotation(), wanted);  // the last step took the wanted rotation outright
}

TEST_F(SpaceShipTest, ActivationTakesAHubAimPointAndKeepsItAcrossReuse) {
  engine::Transform* a = MakePoint("Target 1", {0, 0, 0});
  engine::Transform* b = MakePoint("Target 2", {5, 0, 0});
  LobbyManager::EnemyTargets = {a, b};
  engine::GameObject* match = engine::GameObject::Create("Match");
  match->AddComponent<LobbyManager>();
  SpaceShip* ship = MakeShip();
  ship->gameObject()->SetActive(true);
  engine::Transform* first = ship->target.Get();
  ASSERT_TRUE(first == a || first == b);
  // With two points to choose from, a ship that picked afresh at even odds would keep the same one
  // ten times running only once in 1024.
  for (int i = 0; i < 10; ++i) {
    ship->gameObject()->SetActive(false);
    ship->gameObject()->SetActive(true);
    EXPECT_EQ(ship->target.Get(), first);
  }
  SpaceShip* given = MakeShip();
  // A target set before activation must not be replaced by a random one.
  given->target = b;
  given->gameObject()->SetActive(true);
  EXPECT_EQ(given->target.Get(), b);
}

TEST_F(SpaceShipTest, NoAimPointsLeavesTheTargetUnsetWithoutFailing) {
  engine::GameObject::Create("Match")->AddComponent<LobbyManager>();  // a match with no targets yet
  SpaceShip* ship = MakeShip();
  ship->gameObject()->SetActive(true);
  EXPECT_FALSE(ship->target);
  EXPECT_EQ(ship->AssignRandomTarget(), nullptr);
  engine::Transform* spot = MakePoint("Spot", {1, 2, 3});
  // With no enemy targets, the pick falls back to the list of all spots.
  LobbyManager::AllSpots = {spot};
  EXPECT_EQ(ship->AssignRandomTarget(), spot);
}

TEST_F(SpaceShipTest, ReuseAtAnotherLevelResetsStatsVelocityAndHealth) {
  SpaceShip* ship = MakeShip();
  // The first number is the value at level 0 and the second is added per level: at level 2 the
  // hull is 100 + 2 x 50 = 200 and the speed 10 + 2 x 5 = 20.
  ship->hull = {100, 50, false, 0};
  ship->speed = {10, 5, false, 0};
  ship->gameObject()->SetActive(true);
  auto* body = ship->GetComponent<engine::Rigidbody>();
  EXPECT_EQ(body->velocity, engine::Vector3(0, 0, 10));
  EXPECT_FLOAT_EQ(ship->NetSpeed, 10);
  // Leaves traces of a first life for the reuse to clear: the flag, 40 damage that the hull of 100
  // survives, and a spin.
  ship->TurretShoot = true;
  ship->AddDamage(EOwner::Player, EDamageType::Hit, 40, nullptr);
  body->angularVelocity = engine::Vector3(1, 0, 0);
  ship->gameObject()->SetActive(false);
  ship->SetLevel(2);
  ship->gameObject()->SetActive(true);
  EXPECT_FLOAT_EQ(ship->Hull, 200);
  EXPECT_FLOAT_EQ(ship->CurrentHealth(), 200);
  EXPECT_FLOAT_EQ(ship->Speed, 20);
  EXPECT_EQ(body->velocity, engine::Vector3(0, 0, 20));
  EXPECT_EQ(body->angularVelocity, engine::Vector3(0, 0, 0));
  EXPECT_FALSE(ship->TurretShoot);
  EXPECT_EQ(ship->LifeCount(), 2);
}

TEST_F(SpaceShipTest, AShipWithoutStartSpeedStartsAtRest) {
  SpaceShip* ship = MakeShip();
  ship->speedAtStart = false;
  // A leftover velocity, which activation must clear rather than merely not add to.
  ship->GetComponent<engine::Rigidbody>()->velocity = engine::Vector3(3, 0, 0);
  ship->gameObject()->SetActive(true);
  EXPECT_EQ(ship->GetComponent<engine::Rigidbody>()->velocity, engine::Vector3(0, 0, 0));
  EXPECT_FLOAT_EQ(ship->NetSpeed, 0);
}

TEST_F(SpaceShipTest, TheWeaponListHoldsTheGunsInHierarchyOrderButNoTurret) {
  SpaceShip* ship = MakeShip();
  engine::GameObject* root = ship->gameObject();
  auto* gun1 = engine::GameObject::Create("Gun 1", root)->AddComponent<BotMultiWeapon>();
  engine::GameObject* deck = engine::GameObject::Create("Deck", root);
  deck->AddComponent<BotTurret>();
  deck->SetActive(false);  // inactive parts are listed too
  auto* burst = engine::GameObject::Create("Burst", deck)->AddComponent<BotTurretBurst>();
  auto* gun2 = engine::GameObject::Create("Gun 2", root)->AddComponent<BotWeapon>();
  // Asking for the first weapon before activation collects the list, once.
  EXPECT_EQ(ship->GetFirstWeapon(), gun1);
  root->SetActive(true);
  std::vector<BotWeapon*> listed;
  for (const auto& weapon : ship->listWeapons()) listed.push_back(weapon.Get());
  // The order is depth first, so the burst under the deck comes before Gun 2. The deck's own
  // BotTurret is left out, though the BotTurretBurst below it counts. Three entries also show that
  // activation did not collect the guns a second time.
  EXPECT_EQ(listed, (std::vector<BotWeapon*>{gun1, burst, gun2}));
}

TEST_F(SpaceShipTest, SmoothMotionPushesByTheHeadingShare) {
  SpaceShip* ship = MakeShip();
  // Starting at rest leaves the pushes as the only source of velocity.
  ship->speedAtStart = false;
  ship->GetComponent<engine::Rigidbody>()->mass = 50;
  ship->gameObject()->SetActive(true);
  // The share is the normalised direction's component along the ship's heading: (1, 0, 1) against
  // +z gives 1 / sqrt(2).
  ship->MoveSmooth({1, 0, 1});
  EXPECT_NEAR(ship->speedFactor(), 0.7071f, 1e-4f);
  // A zero direction has no heading to normalise and must give 0.
  ship->MoveSmooth({0, 0, 0});
  EXPECT_FLOAT_EQ(ship->speedFactor(), 0);
  ship->MoveSmooth({0, 0, -3});
  EXPECT_FLOAT_EQ(ship->speedFactor(), 1);  // backwards counts as aligned
  // The three pushes add up until this step applies them. The backward one still pushes forward;
  // with its sign kept, the sum would be negative.
  Steps(1);
  // Pushes are accelerations whatever the mass: 20 x (0.7071 + 0 + 1) over 0.02 s.
  EXPECT_NEAR(ship->GetComponent<engine::Rigidbody>()->velocity.z, 0.68284f, 1e-4f);
}

}  // namespace
}  // namespace spacetd::test
