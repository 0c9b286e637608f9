// Weapon visual effects: a barrel's launch bay and the charging beam's figure.
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "enemies/BarrelBayAnimation.h"
#include "enemies/ChargeLaser.h"
#include "core/TurretPrefab.h"
#include "core/ZWeapon.h"
#include "platform/engine/World.h"
#include "platform/storage/Resources.h"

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

// The rocket pod's launch bays as the turret asset builds them: one bay over each of its four
// tubes. A shot of tube 2 (the pod's cycle is 2 s) slides that bay's doors shut over the tube and
// hides its round; 2 - 0.8 = 1.2 s later, 0.8 s before the tube fires again, the doors open.
TEST_F(WeaponEffectsTest, TheRocketPodShutsTheBayOfEachTubeThatFiresAndOpensItBeforeTheNextShot) {
  engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
  auto* asset = engine::Resources::Load<TurretPrefab>("TurretPrefabs/Zeus");
  ASSERT_NE(asset, nullptr);
  engine::GameObject* turret = engine::Instantiate(asset->Template());
  turret->SetActive(true);
  auto* weapon = turret->GetComponent<ZWeapon>();
  ASSERT_NE(weapon, nullptr);
  const auto bays = turret->GetComponentsInChildren<BarrelBayAnimation>(true);
  ASSERT_EQ(bays.size(), 4u);
  auto doorX = [](BarrelBayAnimation* bay) {
    return bay->transform()->Find("Door Right")->localPosition().x;
  };
  for (size_t i = 0; i < bays.size(); ++i) {
    EXPECT_EQ(bays[i]->barrelIndex, static_cast<int>(i));
    EXPECT_EQ(bays[i]->transform()->parent()->gameObject()->name, "Gun " + std::to_string(i));
    EXPECT_TRUE(bays[i]->isOpen());
    EXPECT_TRUE(bays[i]->ammoObject->activeSelf());
  }
  auto frames = [](float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) engine::World::Frame(0.02);
  };
  frames(0.3f);
  EXPECT_NEAR(doorX(bays[2]), 0.13f, 1e-3f);  // open: 0.05 closed + 0.08 travel
  weapon->PlayerShooted(2, 2.0f);
  for (size_t i = 0; i < bays.size(); ++i) EXPECT_EQ(bays[i]->isOpen(), i != 2) << "bay " << i;
  EXPECT_FALSE(bays[2]->ammoObject->activeSelf());
  frames(0.3f);  // the doors slide shut in 0.18 s
  EXPECT_NEAR(doorX(bays[2]), 0.05f, 1e-3f);
  EXPECT_NEAR(doorX(bays[1]), 0.13f, 1e-3f);
  frames(0.8f);  // 1.1 s after the shot
  EXPECT_FALSE(bays[2]->isOpen());
  frames(0.2f);  // 1.3 s
  EXPECT_TRUE(bays[2]->isOpen());
  EXPECT_TRUE(bays[2]->ammoObject->activeSelf());
  frames(0.3f);
  EXPECT_NEAR(doorX(bays[2]), 0.13f, 1e-3f);
  engine::Resources::SetRoot("");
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
