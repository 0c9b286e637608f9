// The enemy beams: the boss's charge, growth and burn, the burn reaching the station whatever the
// ray meets first, and the charge-fire-cool cycle of the second beam.
#include "EnemyFixture.h"
#include "core/Station.h"
#include "enemies/BotLaserWeapons.h"
#include "platform/physics/Collider.h"
#include "platform/render/LineRenderer.h"

namespace spacetd::test {
namespace {

class BeamWeaponTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    engine::GameObject* object = engine::GameObject::Create("Station");
    object->SetActive(false);
    station_ = object->AddComponent<Station>();
    station_->destroyOnDeath = station_->disableOnDeath = false;
    station_->maxHealth = 1000;
    object->AddComponent<engine::SphereCollider>()->SetRadius(5);
    object->SetActive(true);
    station_->SetHealth(1000);
  }
  /// A beam weapon of type T on a kinematic ship at (0, 0, 100) facing the station, damage 10 a
  /// second, no aiming error, its beam growing 40 units a second.
  template <class T>
  T* MakeBeam() {
    SpaceShip* ship = MakeShip("Beamer", {0, 0, 100}, true);
    ship->damage.value = 10;
    ship->accuracy.value = 0;
    ship->attackDistance = 500;
    ship->transform()->SetRotation(engine::Quat::LookRotation({0, 0, -1}));
    engine::GameObject* holder = engine::GameObject::Create("Beam", ship->gameObject());
    T* weapon = holder->AddComponent<T>();
    weapon->ammoSpeed = 40;
    weapon->hitLayer = 1u;
    engine::GameObject* beam = engine::GameObject::Create("BeamLine");
    beam->AddComponent<engine::LineRenderer>();
    beam->SetActive(false);
    weapon->ammoPrefab = beam;
    ship->gameObject()->SetActive(true);
    weapon->enemyTargets = {engine::Ref<engine::Transform>(station_->transform())};
    weapon->station = station_;
    weapon->target = station_->transform();
    return weapon;
  }
  Station* station_ = nullptr;
};

TEST_F(BeamWeaponTest, TheBossBeamChargesGrowsToItsTargetAndBurnsTheStationWhateverItMeets) {
  // A rock in the way, on the beam's layer: the burn still goes to the station.
  engine::GameObject* rock = engine::GameObject::Create("Rock");
  rock->transform().SetPosition({0, 0, 40});
  rock->AddComponent<engine::SphereCollider>()->SetRadius(2);
  auto* laser = MakeBeam<BossLaserWeapon>();
  laser->InitiateLaser();
  EXPECT_TRUE(laser->laserIsOn);
  EXPECT_EQ(laser->laserState, 0);

  // Charging for 2 s, then the beam grows from 88 (12 in front of the weapon) at 40 a second and
  // meets the rock (at 42) about 1.15 s later.
  float firstBurn = -1;
  const float start = Now();
  for (int step = 0; step < 7 * 50; ++step) {
    const float before = station_->CurrentHealth();
    laser->Shoot();
    Steps(1);
    if (firstBurn < 0 && station_->CurrentHealth() < before) firstBurn = Now() - start;
  }
  EXPECT_NEAR(firstBurn, 2 + (88 - 42) / 40.0f, 0.1f);
  // Burning 10 a second from then until the beam's 4 s are over.
  EXPECT_NEAR(1000 - station_->CurrentHealth(), 10 * (6 - firstBurn), 1.0f);
  EXPECT_EQ(laser->laserState, 2);
  laser->DisableLaser();
  EXPECT_FALSE(laser->laserIsOn);
  EXPECT_FALSE(laser->laserObj->activeSelf());
}

TEST_F(BeamWeaponTest, TheSecondBeamFiresAtOnceWithoutChargingThenCoolsDown) {
  auto* laser = MakeBeam<BotLaser2Weapon>();
  laser->minAttackTime = laser->maxAttackTime = 3;
  laser->minCooldown = laser->maxCooldown = 2;
  laser->ammoSpeed = 400;  // reaches the station in about a quarter second
  int beams = 0;
  bool wasOn = false;
  for (int step = 0; step < 12 * 50; ++step) {
    if (laser->ReadyToShoot()) laser->Shoot();
    if (laser->laserIsOn && !wasOn) ++beams;
    wasOn = laser->laserIsOn;
    Steps(1);
  }
  // 3 s on, 2 s off: beams start at 0, 5 and 10 s.
  EXPECT_EQ(beams, 3);
  // Two whole beams and the first 2 s of the third, each burning once it has grown 95 units.
  const float reach = 95 / 400.0f;
  EXPECT_NEAR(1000 - station_->CurrentHealth(), 10 * (2 * (3 - reach) + (2 - reach)), 1.0f);
}

}  // namespace
}  // namespace spacetd::test
