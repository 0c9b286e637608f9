// Weapon visual effects: a barrel's launch bay and the charging beam's figure.
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "enemies/BarrelBayAnimation.h"
#include "enemies/ChargeLaser.h"

namespace spacetd::test {
namespace {

class WeaponEffectsTest : public EnemyTest {};

TEST_F(WeaponEffectsTest, ABayClosesAtItsBarrelsSlowShotAndReopensTwoSecondsBeforeTheNext) {
  ZWeaponProjectile* gun = MakeGun(2, 1);
  engine::GameObject* bayObject = engine::GameObject::Create("Bay", gun->gameObject());
  engine::GameObject* ammo = engine::GameObject::Create("Ammo", bayObject);
  auto* bay = bayObject->AddComponent<BarrelBayAnimation>();
  bay->barrelIndex = 1;
  bay->ammoObject = ammo;
  gun->gameObject()->SetActive(true);
  ASSERT_TRUE(bay->isOpen());
  bay->OnShot(0, 5);  // another barrel
  EXPECT_TRUE(bay->isOpen());
  bay->OnShot(1, 5);
  EXPECT_FALSE(bay->isOpen());
  EXPECT_FALSE(ammo->activeSelf());
  Steps(145);  // 2.9 s
  EXPECT_FALSE(bay->isOpen());
  Steps(10);
  EXPECT_TRUE(bay->isOpen());
  EXPECT_TRUE(ammo->activeSelf());
  const int openings = bay->openings();
  bay->OnShot(1, 1.5f);  // faster than the bay: it opens again at once
  EXPECT_TRUE(bay->isOpen());
  EXPECT_EQ(bay->openings(), openings + 1);
}

TEST_F(WeaponEffectsTest, TheChargingLinesMeetAheadAfterTheChargeTimeWhileTheFigureSpins) {
  engine::GameObject* line = engine::GameObject::Create("Line");
  line->SetActive(false);
  line->AddComponent<engine::LineRenderer>();
  engine::GameObject* holder = engine::GameObject::Create("Charge");
  holder->SetActive(false);
  engine::GameObject* spinner = engine::GameObject::Create("Spinner", holder);
  engine::GameObject* cross = engine::GameObject::Create("Cross", holder);
  auto* charge = holder->AddComponent<ChargeLaser>();
  charge->laserPrefab = line;
  charge->rotationObject = &spinner->transform();
  charge->crossEffect = cross;
  holder->SetActive(true);
  ASSERT_EQ(charge->lines().size(), 4u);
  for (const engine::Vector3& start : charge->starts()) {
    EXPECT_FLOAT_EQ(std::abs(start.x), 2);
    EXPECT_FLOAT_EQ(std::abs(start.y), 2);
  }
  Steps(50);  // 1 s: halfway, a quarter turn
  EXPECT_NEAR(charge->progress(), 0.5f, 1e-4);
  EXPECT_NEAR(spinner->transform().localEulerAngles().z, 90, 1e-2);
  Steps(50);
  EXPECT_FLOAT_EQ(charge->progress(), 1);
  EXPECT_NEAR(engine::Vec3::Distance(charge->lines()[0]->GetPosition(1), {0, 0, 4}), 0, 1e-4);
  EXPECT_FALSE(cross->activeSelf());
  Steps(1);
  EXPECT_TRUE(cross->activeSelf());
}

}  // namespace
}  // namespace spacetd::test
