// Enemy weapons: the range and angle test, the spread, what a shot carries, volleys of several
// barrels, burst turrets and manual turrets, and the values a pooled weapon takes from its ship.
#include "EnemyFixture.h"
#include "core/SfxManager.h"
#include "core/ZBullet.h"
#include "enemies/BotMultiWeapon.h"
#include "enemies/BotTurret.h"
#include "enemies/BotRocketBurst.h"
#include "enemies/BotRocketWeapon.h"
#include "enemies/BotTurretBurst.h"
#include "core/ZRocket.h"

namespace spacetd::test {
namespace {

/// Records when and where each projectile is made.
template <class Base>
class Recording : public Base {
 public:
  // The copy keeps both the recording type and the shots recorded so far, so a test that copies a
  // live weapon has to count from the copied total instead of from zero.
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Recording>(*this); }
  const char* TypeName() const override { return "Recording"; }
  struct Shot {
    float time;
    engine::Vector3 position;
  };
  std::vector<Shot> shots;
  void CreateAmmo(const engine::Vector3& position) override {
    // Recorded before the base class makes the projectile, with the position the weapon asked for,
    // which lets a test tell the barrels apart.
    shots.push_back({engine::Time::time(), position});
    Base::CreateAmmo(position);
  }
};

/// Asks its ship to fire every fixed step, as a behaviour state does.
class Trigger : public engine::Component {
  ENGINE_COMPONENT(Trigger)
 public:
  void FixedUpdate() override {
    // The ship is looked up on this same object, so the trigger has to be added to the ship itself
    // and not to the weapon's child object. Without a ship it does nothing.
    if (auto* ship = GetComponent<SpaceShip>()) ship->CheckAndShoot();
  }
};

class BotWeaponTest : public EnemyTest {
 protected:
  static engine::GameObject* Projectile(uint32_t hitLayer = engine::Physics::AllLayers) {
    engine::GameObject* shot = engine::GameObject::Create("EnemyShot");
    // The template stays inactive so that it does not fly or hit anything itself; weapons fire
    // copies of it.
    shot->SetActive(false);
    shot->AddComponent<ZBullet>()->hitLayer = hitLayer;
    return shot;
  }
  /// A ship at the origin facing +z, attacking `target`, with a weapon of type W on a child.
  template <class W>
  W* Armed(engine::Transform* target, engine::GameObject* projectile = nullptr) {
    // The ship is handed back without being activated here, because weapons take damage, range and
    // accuracy from it on activation. A test must change those values first and then activate the
    // parent.
    SpaceShip* ship = MakeShip("Gunship", {0, 0, 0});
    ship->speedAtStart = false;
    ship->target = target;
    ship->attackDistance = 70;
    // A base of 12 with no growth per level, so the expected damage does not depend on the ship's
    // level.
    ship->damage = {12, 0, false, 0};
    engine::GameObject* holder = engine::GameObject::Create("Weapon", ship->gameObject());
    auto* weapon = holder->AddComponent<W>();
    weapon->ammoPrefab = projectile ? projectile : Projectile();
    return weapon;
  }
  /// The weapon's ship, before the weapon has bound it.
  static SpaceShip* ShipOf(BotWeapon* weapon) { return weapon->gameObject()->parent()->GetComponent<SpaceShip>(); }
  static engine::Transform* Barrel(engine::GameObject* turret) {
    return &engine::GameObject::Create("Barrel", turret)->transform();
  }
};

TEST_F(BotWeaponTest, TheTargetMustBeStrictlyInRangeAndInsideTheAngle) {
  engine::Transform* target = MakePoint("Target", {0, 0, 0});
  auto* weapon = Armed<BotWeapon>(target);
  weapon->gameObject()->parent()->SetActive(true);
  struct Case {
    engine::Vector3 at;
    bool ready;
  };
  // A point 50 away, turned 10 degrees off the ship's forward axis, so only the angle and not the
  // range of 70 can refuse it.
  const engine::Vector3 offAxis = engine::Quat::Euler(0, 10, 0) * engine::Vector3(0, 0, 50);
  const Case cases[] = {
      {{0, 0, 69.9f}, true}, {{0, 0, 70}, false}, {{0, 0, -20}, false},
      {offAxis, false},      // exactly at the angle
      {engine::Quat::Euler(0, 9.9f, 0) * engine::Vector3(0, 0, 50), true},
  };
  // The limit is measured from the test point itself instead of being written as 10. Both sides of
  // the comparison then carry the same rounding, and the edge case is truly equal. It is set after
  // activation and still takes effect.
  weapon->targetAngleToShoot = engine::Vec3::Angle(engine::Vector3(0, 0, 1), offAxis);
  for (const Case& c : cases) {
    target->SetPosition(c.at);
    EXPECT_EQ(weapon->ReadyToShoot(), c.ready) << c.at.x << ", " << c.at.z;
  }
  target->SetPosition({0, 0, 30});
  EXPECT_TRUE(weapon->TargetInAngle({0, 0, 30}));
  weapon->Shoot();
  EXPECT_FALSE(weapon->ReadyToShoot());  // reloading for fireDelay
}

TEST_F(BotWeaponTest, AShotCarriesTheShipsSideAndDamageAndHurtsOnlyThePlayersSide) {
  engine::Transform* station = MakeTarget("Station", {0, 0, 30}, "Station", 2, 0)->transform();
  // The mask covers layer 0, where the station stands, and layer 8, where the wingman is placed
  // later. Without layer 8 the shot would pass through the wingman and the second half would prove
  // nothing.
  auto* weapon = Armed<BotWeapon>(station, Projectile(1u | (1u << 8)));
  weapon->ammoSpeed = 50;
  weapon->gameObject()->parent()->SetActive(true);
  auto* health = station->gameObject()->GetComponent<ZHealth>();
  ASSERT_TRUE(weapon->ReadyToShoot());
  // The generator's state is compared as a whole, so even a draw whose result went unused would
  // show up.
  engine::Random::State before = engine::Random::GetState();
  weapon->Shoot();
  EXPECT_EQ(engine::Random::GetState(), before);  // no spread, no draw
  auto* bullet = weapon->ammo()->GetComponent<ZBullet>();
  EXPECT_EQ(bullet->DamageOwner, EOwner::Fighter);
  EXPECT_EQ(bullet->owner.Get(), weapon->ship()->gameObject());
  EXPECT_FLOAT_EQ(bullet->damage, 12);
  EXPECT_EQ(weapon->ammo()->transform().forward(), engine::Vector3(0, 0, 1));
  // 40 steps at 50 units a second cover 40 units, enough to reach the station 30 ahead.
  Steps(40);
  EXPECT_FLOAT_EQ(health->CurrentHealth(), 100 - 12);

  // A fellow enemy in the way stops the shot unharmed.
  ZHealth* friendly = MakeTarget("Wingman", {0, 0, 15}, "Enemy", 1, 8);
  // Ends the reload at once, so the next shot needs no waiting.
  weapon->timerFire.Activate(0);
  ASSERT_TRUE(weapon->ReadyToShoot());
  weapon->Shoot();
  Steps(40);
  EXPECT_FLOAT_EQ(friendly->CurrentHealth(), 100);
  // The wingman at 15 stands between ship and station, so an unchanged station shows that the shot
  // ended there.
  EXPECT_FLOAT_EQ(health->CurrentHealth(), 100 - 12);
}

TEST_F(BotWeaponTest, SpreadStaysWithinHalfTheAccuracyEitherWay) {
  engine::Transform* target = MakePoint("Target", {0, 0, 50});
  auto* weapon = Armed<BotWeapon>(target);
  // Set through the parent because the weapon has not bound its ship yet; the weapon reads the
  // value on activation.
  ShipOf(weapon)->accuracy = {8, 0, false, 0};
  weapon->gameObject()->parent()->SetActive(true);
  EXPECT_FLOAT_EQ(weapon->accuracy, 8);
  float widest = 0;
  for (int i = 0; i < 200; ++i) {
    weapon->timerFire.Activate(0);
    ASSERT_TRUE(weapon->ReadyToShoot());
    weapon->Shoot();
    engine::Vector3 euler = engine::Quat::EulerAngles(weapon->ammo()->transform().rotation());
    for (float a : {euler.x, euler.y}) {
      // Euler angles come back between 0 and 360, so 357 has to be read as -3 before it is
      // compared with the limit of 4, half of the accuracy of 8.
      float signedAngle = a > 180 ? a - 360 : a;
      EXPECT_LE(std::abs(signedAngle), 4.0f + 1e-3f);
      widest = std::max(widest, std::abs(signedAngle));
    }
  }
  // Guards against a spread that is never applied, which would also pass the upper limit. Among
  // 400 angles between -4 and 4, one beyond 3 is practically certain.
  EXPECT_GT(widest, 3.0f);
}

TEST_F(BotWeaponTest, AVolleyFiresItsBarrelsEvenlyFromTheLast) {
  engine::Transform* target = MakePoint("Target", {0, 0, 50});
  auto* gun = Armed<Recording<BotMultiWeapon>>(target);
  for (int i = 0; i < 4; ++i) {
    engine::GameObject* spawn = engine::GameObject::Create("Spawn", gun->gameObject());
    // The sideways offset equals the barrel's index, so the x of a recorded shot names the barrel
    // it came from.
    spawn->transform().SetLocalPosition({static_cast<float>(i), 0, 1});
    gun->bulletSpawns.push_back(&spawn->transform());
  }
  ShipOf(gun)->gameObject()->AddComponent<Trigger>();
  gun->gameObject()->parent()->SetActive(true);
  EXPECT_FLOAT_EQ(gun->barrelFireDelay(), 0.5f);
  // 6 s at a shot every 0.5 s gives about 12 shots, more than the ten examined. They must come
  // from x = 3, 2, 1, 0 and then 3 again.
  Steps(300);
  ASSERT_GE(gun->shots.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_FLOAT_EQ(gun->shots[i].position.x, static_cast<float>(3 - static_cast<int>(i % 4))) << "shot " << i;
    if (i > 0) {
      EXPECT_NEAR(gun->shots[i].time - gun->shots[i - 1].time, 0.5f, 0.021f) << "shot " << i;
    }
  }
}

TEST_F(BotWeaponTest, ABurstTurretFiresElevenShotsThenPausesToReload) {
  engine::Transform* target = MakePoint("Target", {0, 5, 40});
  auto* burst = Armed<Recording<BotTurretBurst>>(target);
  burst->turretBarrel = Barrel(burst->gameObject());
  burst->ammoSpawn = {burst->turretBarrel};
  burst->gameObject()->parent()->SetActive(true);
  // A burst has ten gaps of 2 s and then a pause of at most 9 s, so two full cycles take at most
  // about 58 s of these 70 s.
  Steps(70 * 50);
  const auto& shots = burst->shots;
  // The second cycle's pause ends at shot index 22, so 23 shots are needed before the loop may
  // index them.
  ASSERT_GE(shots.size(), 23u);
  for (int cycle = 0; cycle < 2; ++cycle) {
    size_t first = static_cast<size_t>(cycle) * 11;
    for (size_t i = first + 1; i < first + 11; ++i) {
      EXPECT_NEAR(shots[i].time - shots[i - 1].time, 2.0f, 0.021f) << "shot " << i;
    }
    float pause = shots[first + 11].time - shots[first + 10].time;
    // The lower bound allows only for rounding, while the upper one adds a step, because a shot
    // can come late by a step but not early.
    EXPECT_GE(pause, 5.0f - 1e-3f);
    EXPECT_LE(pause, 9.0f + 0.021f);
  }
  // The turret faces its target.
  EXPECT_LT(engine::Vec3::Angle(burst->turretBarrel->forward(), target->position() - burst->turretBarrel->position()), 0.01f);
}

TEST_F(BotWeaponTest, ABurstDamagePerSecondSpreadsOverTheWholeCycle) {
  engine::Transform* target = MakePoint("Target", {0, 0, 40});
  auto* burst = Armed<BotTurretBurst>(target);
  // In the sum below, 5 s is the shortest pause, 2 s is half of its random 4 s, and 20 s are the
  // ten gaps between shots: a cycle of 27 s on average.
  burst->SetDPS(10);
  EXPECT_FLOAT_EQ(burst->customDamage(), 27);  // (5 + 2 x 10 + 4 x 0.5) x 10 / 10
  burst->damageMultiplier = 3;
  burst->gameObject()->parent()->SetActive(true);
  EXPECT_FLOAT_EQ(burst->damage, 36);  // the ship's 12, times the multiplier
  // Damage is worked out on activation, so the ship is switched off and on again for the new base
  // to count. The custom value stays 27 and not 81: the multiplier of 3 is not applied to it.
  burst->gameObject()->parent()->SetActive(false);
  burst->baseDamage = ETurretBaseDamage::Custom;
  burst->gameObject()->parent()->SetActive(true);
  EXPECT_FLOAT_EQ(burst->damage, 27);
}

// A launcher uses the ship's rocket range and rocket damage; a rocket burst turret its gun damage.
TEST_F(BotWeaponTest, RocketLaunchersTakeTheRocketValuesAndTheirRocketsHomeOnTheTarget) {
  engine::Transform* target = MakePoint("Target", {0, 0, 120});
  engine::GameObject* rocketTemplate = engine::GameObject::Create("EnemyRocket");
  rocketTemplate->SetActive(false);
  rocketTemplate->AddComponent<ZRocket>()->hitLayer = 1;
  auto* launcher = Armed<BotRocketWeapon>(target, rocketTemplate);
  launcher->turningSpeed = 45;
  SpaceShip* ship = ShipOf(launcher);
  ship->rocketDamage = {30, 0, false, 0};
  ship->attackRocketDistance = 150;  // the target is beyond the gun range of 70
  ship->gameObject()->SetActive(true);
  EXPECT_FLOAT_EQ(launcher->damage, 30);
  EXPECT_FLOAT_EQ(launcher->attackDistance, 150);
  // The target is 120 away, so this passes only if the launcher measures against 150 and not the
  // gun range of 70.
  ASSERT_TRUE(launcher->ReadyToShoot());
  launcher->Shoot();
  ZRocket* rocket = launcher->rocket.Get();
  ASSERT_NE(rocket, nullptr);
  EXPECT_EQ(rocket->target.Get(), target);
  EXPECT_FLOAT_EQ(rocket->torque, 45);
  EXPECT_FLOAT_EQ(rocket->damage, 30);
  EXPECT_EQ(rocket->DamageOwner, ship->shipType);

  auto* burst = Armed<BotRocketBurst>(target, rocketTemplate);
  burst->turretBarrel = Barrel(burst->gameObject());
  burst->ammoSpawn = {burst->turretBarrel};
  // Differs from the gun damage of 12 so that the check below can tell which of the two was used.
  ShipOf(burst)->rocketDamage = {30, 0, false, 0};
  burst->gameObject()->parent()->SetActive(true);
  burst->Shoot();
  ASSERT_NE(burst->rocket.Get(), nullptr);
  EXPECT_FLOAT_EQ(burst->rocket->damage, 12);  // the ship's gun damage, not its rocket damage
  EXPECT_EQ(burst->rocket->target.Get(), target);
}

TEST_F(BotWeaponTest, AManualTurretFiresOnlyWhileTheShipAllowsItAndKeepsItsPitchLimits) {
  engine::Transform* target = MakePoint("Target", {0, -40, 10});  // steeply below
  auto* turret = Armed<Recording<BotTurret>>(target);
  turret->turretMode = EBotTurretMode::Manual;
  turret->turretBarrel = Barrel(turret->gameObject());
  turret->ammoSpawn = turret->turretBarrel;
  // The target lies about 76 degrees down while the barrel stops at 10, leaving it some 66 degrees
  // off. An angle of 90 keeps that from blocking the shot, so only the ship's permission decides.
  turret->targetAngleToShoot = 90;
  turret->gameObject()->parent()->SetActive(true);
  Steps(10);
  EXPECT_TRUE(turret->shots.empty());
  EXPECT_NEAR(turret->angles().x, 10, 1e-3f);  // held at the down limit
  turret->ship()->TurretShoot = true;
  Steps(1);
  EXPECT_EQ(turret->shots.size(), 1u);
  // Turrets fire by themselves: the ship's list does not hold them.
  EXPECT_TRUE(turret->ship()->listWeapons().empty());
}

TEST_F(BotWeaponTest, APooledWeaponTakesItsShipsLevelAtEveryActivation) {
  engine::Transform* target = MakePoint("Target", {0, 0, 40});
  auto* weapon = Armed<BotWeapon>(target);
  SpaceShip* ship = weapon->ship();
  ASSERT_EQ(ship, nullptr);  // bound at the first activation
  engine::GameObject* root = weapon->gameObject()->parent();
  // The second number is the growth per level: 5 at the start, and 5 + 2 x 5 = 15 once the level
  // is 2.
  root->GetComponent<SpaceShip>()->damage = {5, 5, false, 0};
  root->SetActive(true);
  ship = weapon->ship();
  ASSERT_NE(ship, nullptr);
  EXPECT_FLOAT_EQ(weapon->damage, 5);
  EXPECT_FLOAT_EQ(weapon->sqrDist(), 70 * 70);
  // Switching off and on stands for a return to the pool and a reuse. Level and range change in
  // between, so the weapon must read them again, squared range included.
  root->SetActive(false);
  ship->SetLevel(2);
  ship->attackDistance = 90;
  root->SetActive(true);
  EXPECT_FLOAT_EQ(weapon->damage, 15);
  EXPECT_FLOAT_EQ(weapon->attackDistance, 90);
  EXPECT_FLOAT_EQ(weapon->sqrDist(), 90 * 90);
  EXPECT_EQ(weapon->pooler(), SfxManager::GetInstance()->GetPool(weapon->ammoPrefab.Get(), 0, true));
}

// The ship's check keeps up to two weapons as plain pointers between steps: a weapon destroyed
// in between, a copied ship and a ship with more weapons than that must all fire as the weapon
// list says.
TEST_F(BotWeaponTest, TheShipsCheckFiresTheWeaponsItHasNow) {
  engine::Transform* target = MakePoint("Target", {0, 0, 40});
  using Gun = Recording<BotWeapon>;
  // Builds one ship with the given number of guns, all sharing the first one's projectile. The
  // ship is activated last, so it meets all its guns together.
  const auto armed = [&](int count) {
    auto* first = Armed<Gun>(target);
    std::vector<Gun*> guns{first};
    for (int i = 1; i < count; ++i) {
      guns.push_back(engine::GameObject::Create("Weapon", ShipOf(first)->gameObject())->AddComponent<Gun>());
      guns.back()->ammoPrefab = first->ammoPrefab;
    }
    ShipOf(first)->gameObject()->SetActive(true);
    return guns;
  };
  // Clears the reload of the listed guns and then runs a single check on the last one's ship. The
  // list must not be empty, and its guns must share a ship.
  const auto fire = [](const std::vector<Gun*>& guns) {
    for (Gun* gun : guns) gun->timerFire.Activate(0);
    guns.back()->ship()->CheckAndShoot();
  };
  const auto shots = [](const std::vector<Gun*>& guns) {
    std::vector<size_t> counts;
    for (Gun* gun : guns) counts.push_back(gun->shots.size());
    return counts;
  };

  std::vector<Gun*> pair = armed(2);
  SpaceShip* ship = pair[0]->ship();
  fire(pair);
  EXPECT_EQ(shots(pair), (std::vector<size_t>{1, 1}));
  // Destroyed at once, so the weapon is already gone when the next check runs.
  engine::DestroyImmediate(pair[0]->gameObject());
  fire({pair[1]});
  EXPECT_EQ(pair[1]->shots.size(), 2u);

  // A copy of the live ship fires its own weapon, not the original's.
  engine::GameObject* copy = engine::Instantiate(ship->gameObject());
  Gun* copyGun = copy->GetComponentInChildren<Gun>();
  ASSERT_NE(copyGun, nullptr);
  ASSERT_EQ(copyGun->ship(), copy->GetComponent<SpaceShip>());
  const size_t copied = copyGun->shots.size();
  // The original's gun is made ready too. If the copied ship still pointed at it, it would fire
  // and its count would go from 2 to 3.
  pair[1]->timerFire.Activate(0);
  fire({copyGun});
  EXPECT_EQ(copyGun->shots.size(), copied + 1);
  EXPECT_EQ(pair[1]->shots.size(), 2u);

  std::vector<Gun*> four = armed(4);
  fire(four);
  // Three guns remain, still more than the two kept as pointers. Each fired once before the
  // removal and once after, hence 2 for each.
  engine::DestroyImmediate(four[1]->gameObject());
  four.erase(four.begin() + 1);
  fire(four);
  EXPECT_EQ(shots(four), (std::vector<size_t>{2, 2, 2}));
}

}  // namespace
}  // namespace spacetd::test
