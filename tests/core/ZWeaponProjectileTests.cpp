// The projectile gun's muzzle cycle, the shotgun's pellets, the spread, and the rotary barrel's
// throttle on the fire rate.
#include <cmath>

#include "CombatFixture.h"
#include "core/BarrelRotation.h"
#include "core/SfxManager.h"
#include "core/ZWeaponShotgun.h"
#include "platform/engine/Log.h"

namespace spacetd::test {
namespace {

class GunCycleTest : public CombatTest {
 protected:
  // Two muzzles, a one-second cycle: the muzzles are 0.5 s apart.
  void SetUp() override {
    // Heat is switched off before activation so that no overheat can cut a long hold short, and
    // the log listens only after the gun has run one live step.
    CombatTest::SetUp();
    gun = MakeGun(2, 1);
    gun->enableHeat = false;
    gun->gameObject()->SetActive(true);
    Steps(1);
    log.Listen(*gun);
  }
  // Stops within 0.0001 s of the goal, so rounding in the clock cannot add a step. At 0.02 s a
  // step, 1.05 s takes 53 steps.
  void HoldFor(float seconds) {
    float until = Now() + seconds;
    while (Now() < until - 1e-4f) Steps(1);
  }
  ZWeaponProjectile* gun = nullptr;
  ShotLog log;
};

TEST_F(GunCycleTest, MuzzlesFireFromTheLastToTheFirstHalfACycleApart) {
  gun->Shoot(true);
  // Shots fall at about 0, 0.5 and 1.0 s and a fourth is not due before 1.5 s, so this hold yields
  // exactly three.
  HoldFor(1.05f);
  ASSERT_EQ(log.shots.size(), 3u);
  EXPECT_EQ(log.shots[0].barrel, 1);
  EXPECT_EQ(log.shots[1].barrel, 0);
  EXPECT_EQ(log.shots[2].barrel, 1);
  float t0 = log.shots[0].time;
  // A shot can leave only on a step, so the tolerance is one step of 0.02 s plus rounding.
  EXPECT_NEAR(log.shots[1].time - t0, 0.5f, 0.021f);
  EXPECT_NEAR(log.shots[2].time - t0, 1.0f, 0.021f);
}

TEST_F(GunCycleTest, PressingAgainNeverFiresEarlierThanHoldingWould) {
  gun->Shoot(true);
  Steps(1);
  ASSERT_EQ(log.shots.size(), 1u);
  float t0 = log.shots[0].time;
  // Tap the button rapidly: release and press every other step.
  for (int i = 0; i < 40; ++i) {
    // Even turns release and odd turns press. The 40 steps last 0.8 s, enough for the second
    // muzzle at 0.5 s but not for a third shot at 1.0 s.
    gun->Shoot(i % 2 == 1);
    Steps(1);
  }
  for (size_t i = 1; i < log.shots.size(); ++i)
    EXPECT_GE(log.shots[i].time - log.shots[i - 1].time, 0.5f - 0.021f);
  // With a single shot the loop above compares nothing, so a second one is required here.
  EXPECT_GE(log.shots.size(), 2u);
  EXPECT_GE(log.shots[1].time - t0, 0.48f);
}

TEST_F(GunCycleTest, APauseLongerThanACycleStartsANewCycleFromTheLastMuzzleAtOnce) {
  gun->Shoot(true);
  Steps(1);  // muzzle 1 fires, the cycle is left half done
  gun->Shoot(false);
  HoldFor(1.5f);
  size_t before = log.shots.size();
  gun->Shoot(true);
  Steps(1);
  ASSERT_EQ(log.shots.size(), before + 1);
  // Carrying on the old cycle would give muzzle 0; muzzle 1 shows that the cycle began anew.
  EXPECT_EQ(log.shots.back().barrel, 1);
}

TEST_F(GunCycleTest, EveryShotIsCountedInTheEconomy) {
  gun->Shoot(true);
  HoldFor(2.05f);
  EXPECT_EQ(PlayerController::AmmoShots, 5);
  EXPECT_EQ(static_cast<int>(log.shots.size()), 5);
}

class ShotgunTest : public CombatTest {};

TEST_F(ShotgunTest, OneShotFiresEveryPelletWithItsShareOfTheDamageAndCountsThemAll) {
  auto* shotgun = MakeGun<ZWeaponShotgun>(1, 1);
  shotgun->multiShots = 3;
  shotgun->damagePerHit = 30;
  shotgun->enableHeat = false;
  shotgun->gameObject()->SetActive(true);
  Steps(1);
  ShotLog log;
  log.Listen(*shotgun);
  shotgun->Shoot(true);
  Steps(1);
  shotgun->Shoot(false);
  // The shot event comes once per trigger pull, while the economy counts the three pellets.
  EXPECT_EQ(log.shots.size(), 1u);
  EXPECT_EQ(PlayerController::AmmoShots, 3);
  std::vector<float> damages;
  // Slots can be empty and copies inactive, so only active ones count as pellets. Each carries 30
  // / 3 = 10.
  for (const auto& copy : SfxManager::GetInstance()->GetPool(shotgun->bulletPrefab.Get(), 0, false)->list())
    if (copy && copy->activeSelf()) damages.push_back(copy->GetComponent<ZBullet>()->damage);
  ASSERT_EQ(damages.size(), 3u);
  for (float damage : damages) EXPECT_FLOAT_EQ(damage, 10);
}

class SpreadTest : public CombatTest {};

TEST_F(SpreadTest, ZeroAccuracyFiresStraightAndANegativeOneSpreadsLikeItsSize) {
  for (float accuracy : {0.0f, -4.0f, 4.0f}) {
    NewRun();
    ZWeaponProjectile* gun = MakeGun(1, 0.1f);
    gun->enableHeat = false;
    gun->accuracy = accuracy;
    gun->gameObject()->SetActive(true);
    Steps(1);
    gun->Shoot(true);
    // 4 s at a shot every 0.1 s gives about 40 samples, so the widest angle is not left to one
    // draw.
    Steps(200);
    float widest = 0;
    for (const auto& copy : SfxManager::GetInstance()->GetPool(gun->bulletPrefab.Get(), 0, false)->list())
      if (copy) widest = std::max(widest, engine::Vec3::Angle(copy->transform().forward(), engine::Vec3::Forward));
    if (accuracy == 0)
      EXPECT_EQ(widest, 0.0f);
    else
      EXPECT_GT(widest, 1.0f) << accuracy;
    EXPECT_LE(widest, std::fabs(accuracy) * 1.5f + 1e-3f) << accuracy;
  }
}

class BarrelSpinTest : public CombatTest {};

TEST_F(BarrelSpinTest, ARotaryGunThrottlesItsRateUntilTheSpinIsUp) {
  ZWeaponProjectile* gun = MakeGun(3, 0.5f);
  gun->enableHeat = false;
  engine::GameObject* cluster = engine::GameObject::Create("Cluster", gun->gameObject());
  auto* spin = cluster->AddComponent<BarrelRotation>();
  // Set before activation, because the values that depend on it are checked right after
  // activation, before a step runs.
  spin->barrels = 3;
  gun->gameObject()->SetActive(true);
  EXPECT_FLOAT_EQ(spin->k, 120);
  Steps(1);
  ShotLog log;
  log.Listen(*gun);
  gun->Shoot(true);
  Steps(2);
  // 240 equals 360 / 3 barrels / 0.5 s of cycle.
  EXPECT_FLOAT_EQ(spin->maxRotation, 240);
  EXPECT_FLOAT_EQ(gun->fireratePower, 0.1f);  // a tenth of the rate while the spin is slow
  Steps(64);                                   // 1.33 s at 180 degrees per second squared
  // 66 steps are 1.32 s, and 1.32 x 180 = 237.6. The tolerance of 3.6 is the gain of one step.
  EXPECT_NEAR(spin->rotationSpeed, 240, 3.6f);
  Steps(2);
  EXPECT_FLOAT_EQ(spin->rotationSpeed, 240);
  EXPECT_FLOAT_EQ(gun->fireratePower, 1);
  gun->Shoot(false);
  Steps(10);
  EXPECT_LT(spin->rotationSpeed, 240);
}

TEST_F(BarrelSpinTest, ASpinWithoutAGunSwitchesItselfOff) {
  // The capture must exist before the component is added, since the message and the switch-off are
  // checked without running a step.
  engine::LogCapture capture;
  engine::GameObject* loose = engine::GameObject::Create("Loose");
  auto* spin = loose->AddComponent<BarrelRotation>();
  EXPECT_FALSE(spin->enabled());
  EXPECT_TRUE(capture.Contains("Weapon dosnt have Projectiles for Barrel rotation script"));
}

}  // namespace
}  // namespace spacetd::test
