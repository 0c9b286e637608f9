// Weapon heat: the shot that passes the capacity still fires and overheats the gun, which then
// waits out its penalty and cools to zero before it fires again; the heat bytes a match sends.
#include <cmath>

#include "CombatFixture.h"

namespace spacetd::test {
namespace {

class HeatTest : public CombatTest {
 protected:
  // A one-muzzle gun firing every 0.1 s, 5 heat a shot against a capacity of 100.
  void SetUp() override {
    CombatTest::SetUp();
    gun = MakeGun(1, 0.1f);
    gun->heatCapacity = 100;
    gun->heatPerShot = 5;
    gun->heatRecoveryDelay = 1;
    gun->overheatPenalty = 3;
    gun->gameObject()->SetActive(true);
    Steps(1);
    log.Listen(*gun);
    gun->OnOverheat.Subscribe([this](ZWeapon*, const WeaponOverheatArgs& args) { coolingTimes.push_back(args.CoolingTime); });
  }

  /// Fires until `shots` counted shots have gone, cooling every step like the cooling base.
  void FireShots(int shots) {
    gun->Shoot(true);
    for (int i = 0; i < 1000 && static_cast<int>(log.shots.size()) < shots; ++i) StepCooling();
    gun->Shoot(false);
  }
  void StepCooling() {
    Steps(1);
    gun->DoCooling(PlayerBase::coolingRateValue * engine::Time::fixedDeltaTime());
  }

  ZWeaponProjectile* gun = nullptr;
  ShotLog log;
  std::vector<float> coolingTimes;
};

TEST_F(HeatTest, TheShotThatReachesCapacityKeepsTheGunReadyAndTheNextOverheatsIt) {
  PlayerBase::coolingRateValue = 10;
  FireShots(20);
  EXPECT_FLOAT_EQ(gun->HeatValue(), 100);
  EXPECT_FALSE(gun->IsOverheated());
  EXPECT_TRUE(coolingTimes.empty());
  FireShots(21);
  EXPECT_EQ(log.shots.size(), 21u);  // the overheating shot is fired
  EXPECT_FLOAT_EQ(gun->HeatValue(), 100);
  EXPECT_TRUE(gun->IsOverheated());
  ASSERT_EQ(coolingTimes.size(), 1u);
  EXPECT_FLOAT_EQ(coolingTimes[0], 13);  // 3 s of penalty + 100 heat at 10 a second
}

TEST_F(HeatTest, AnOverheatedGunWaitsThePenaltyThenCoolsToZeroBeforeFiringAgain) {
  PlayerBase::coolingRateValue = 10;
  FireShots(21);
  ASSERT_TRUE(gun->IsOverheated());
  float overheatedAt = log.shots.back().time;
  gun->Shoot(true);
  while (Now() < overheatedAt + 2.98f) StepCooling();
  EXPECT_FLOAT_EQ(gun->HeatValue(), 100);  // no cooling during the penalty
  while (Now() < overheatedAt + 8) StepCooling();
  EXPECT_NEAR(gun->HeatValue(), 50, 0.5f);
  EXPECT_EQ(log.shots.size(), 21u);  // held fire the whole time, still blocked
  while (gun->IsOverheated() && Now() < overheatedAt + 20) StepCooling();
  EXPECT_NEAR(Now() - overheatedAt, 13, 0.05f);
  EXPECT_EQ(gun->HeatValue(), 0.0f);
  StepCooling();
  StepCooling();
  EXPECT_EQ(log.shots.size(), 22u);
}

TEST_F(HeatTest, ShotsCloserThanTheRecoveryDelayStopCooling) {
  PlayerBase::coolingRateValue = 50;
  gun->ApplyFireRate(0.5f);  // a shot every 0.5 s
  FireShots(6);
  EXPECT_FLOAT_EQ(gun->HeatValue(), 30);
  for (int i = 0; i < 49; ++i) StepCooling();  // 0.98 s after the last shot
  EXPECT_FLOAT_EQ(gun->HeatValue(), 30);
  for (int i = 0; i < 11; ++i) StepCooling();
  EXPECT_LT(gun->HeatValue(), 30);
}

TEST_F(HeatTest, EnablingAgainResetsHeatButKeepsTheFirstSmoothedFactor) {
  PlayerBase::coolingRateValue = 10;
  FireShots(21);
  for (int i = 0; i < 10; ++i) StepCooling();
  float factor = gun->HeatFactor;
  EXPECT_GT(factor, 0);
  gun->gameObject()->SetActive(false);
  gun->gameObject()->SetActive(true);
  EXPECT_EQ(gun->HeatValue(), 0.0f);
  EXPECT_FALSE(gun->IsOverheated());
  EXPECT_EQ(gun->HeatFactor2, 0.0f);
  EXPECT_EQ(gun->HeatFactor, factor);
}

class HeatBytesTest : public CombatTest {};

TEST_F(HeatBytesTest, TheHeatStateByteCarriesThePercentAndTheOverheatFlag) {
  ZWeaponProjectile* gun = MakeGun(1, 1);
  gun->heatCapacity = 100;
  gun->heatEffect = true;
  gun->SetAuroraData(0xAA);
  EXPECT_TRUE(gun->IsOverheated());
  EXPECT_EQ(gun->HeatValue(), 0.0f);  // no glow renderers: the heat itself is not mirrored
  gun->SetHeatValue(42.7f);
  EXPECT_EQ(gun->AuroraData(), 0xAA);
  EXPECT_EQ(gun->NetHeatEffect(), 42);
  gun->SetNetHeatEffect(90);
  EXPECT_FLOAT_EQ(gun->HeatValue(), 42.7f);
}

}  // namespace
}  // namespace spacetd::test
