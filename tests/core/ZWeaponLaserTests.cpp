// The laser: damage per second dealt every step per beam, a burst counted as one shot whose hit
// value is the share of steps on an enemy, and silent overheating that ends the burst.
#include "CombatFixture.h"
#include "core/ZWeaponLaser.h"
#include "platform/render/VolumetricLine.h"

namespace spacetd::test {
namespace {

class LaserTest : public CombatTest {
 protected:
  // Beams facing +z dealing 100 a second at the default step of 0.02 s, against an enemy 10 ahead.
  ZWeaponLaser* MakeLaser(int muzzles) {
    engine::GameObject* beam = engine::GameObject::Create("Beam");
    beam->SetActive(false);
    beam->AddComponent<engine::VolumetricLine>();
    engine::GameObject* holder = engine::GameObject::Create("Laser");
    holder->SetActive(false);
    auto* laser = holder->AddComponent<ZWeaponLaser>();
    for (int i = 0; i < muzzles; ++i) {
      engine::GameObject* muzzle = engine::GameObject::Create("Muzzle " + std::to_string(i), holder);
      muzzle->transform().SetLocalPosition({static_cast<float>(i) * 0.5f, 0, 1});
      laser->bulletSpawns.push_back(&muzzle->transform());
    }
    laser->bulletPrefab = beam;
    laser->damagePerHit = 100;
    laser->heatPerShot = 10;  // per second per beam
    laser->gameObject()->SetActive(true);
    Steps(1);
    laser->OnOverheat.Subscribe([this](ZWeapon*, const WeaponOverheatArgs&) { ++overheats; });
    return laser;
  }
  int overheats = 0;
};

TEST_F(LaserTest, EachBeamDealsItsDamagePerSecondTimesTheStep) {
  ZHealth* target = MakeTarget("Enemy", {0.25f, 0, 10}, "Enemy", 2);
  target->maxHealth = 1000;
  target->gameObject()->SetActive(false);
  target->gameObject()->SetActive(true);
  ZWeaponLaser* laser = MakeLaser(2);
  laser->Shoot(true);
  Steps(1);
  EXPECT_NEAR(target->CurrentHealth(), 996, 1e-3);  // 2 beams x 100 x 0.02
  EXPECT_TRUE(laser->listLasers[0].laser->activeSelf());
  EXPECT_NEAR(laser->listLasers[0].volLine->endPos.z, 8, 0.5f);  // the beam stops at the hull
}

TEST_F(LaserTest, ABurstCountsOneShotWhoseHitIsTheShareOfStepsOnTarget) {
  ZHealth* target = MakeTarget("Enemy", {0, 0, 10}, "Enemy", 1);
  target->maxHealth = 10000;
  target->gameObject()->SetActive(false);
  target->gameObject()->SetActive(true);
  ZWeaponLaser* laser = MakeLaser(1);
  laser->Shoot(true);
  Steps(20);
  target->transform()->SetPosition({0, 50, 10});  // swept off its target for the rest
  engine::Physics::SyncTransforms();
  Steps(30);
  laser->Shoot(false);
  Steps(1);
  EXPECT_FLOAT_EQ(PlayerController::LaserHits, 0.4f);
  EXPECT_EQ(PlayerController::AmmoShots, 1);
  EXPECT_FALSE(laser->listLasers[0].laser->activeSelf());
}

TEST_F(LaserTest, OverheatingHidesTheBeamsClosesTheBurstAndRaisesNoEvent) {
  ZWeaponLaser* laser = MakeLaser(1);
  laser->heatCapacity = 1;  // 0.2 heat a step: over the capacity in the sixth step
  laser->Shoot(true);
  Steps(6);
  EXPECT_TRUE(laser->IsOverheated());
  Steps(1);
  EXPECT_FALSE(laser->listLasers[0].laser->activeSelf());
  EXPECT_FALSE(laser->laserOn);
  EXPECT_EQ(PlayerController::AmmoShots, 1);
  EXPECT_EQ(overheats, 0);
}

TEST_F(LaserTest, ABeamOnAnObjectThatIsNotAnEnemyStopsThereAndHurtsNothing) {
  ZHealth* friendly = MakeTarget("Station", {0, 0, 10}, "Station", 1);
  ZWeaponLaser* laser = MakeLaser(1);
  laser->Shoot(true);
  Steps(5);
  EXPECT_FLOAT_EQ(friendly->CurrentHealth(), friendly->MaxHealth());
  EXPECT_NEAR(laser->listLasers[0].volLine->endPos.z, 9, 0.5f);
}

}  // namespace
}  // namespace spacetd::test
