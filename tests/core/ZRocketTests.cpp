// Rockets: the launcher's muzzle timing, the rocket's limited turn and its choice of target, and
// the blast, whose damage falls off with distance, reaches each body once and spares the
// player's own side.
#include <algorithm>
#include <cmath>
#include <map>

#include "CombatFixture.h"
#include "core/BotPurse.h"
#include "core/CursorUI.h"
#include "core/NetShipRegistry.h"
#include "core/NetTurretLink.h"
#include "core/ProjectileRegistry.h"
#include "core/ZMultiRocket.h"
#include "core/ZPoolLifeTime.h"
#include "core/ZRocket.h"
#include "core/ZWeaponRocket.h"

namespace spacetd::test {
namespace {

class RocketTest : public CombatTest {
 protected:
  // The template stays inactive so that it does not fly itself. Its copies start inactive too,
  // which lets the caller or launcher fill in their fields before they wake.
  static engine::GameObject* RocketTemplate(bool blast) {
    engine::GameObject* shot = engine::GameObject::Create("Rocket");
    shot->SetActive(false);
    auto* rocket = shot->AddComponent<ZRocket>();
    rocket->addExplosionImpulse = blast;
    rocket->addExplosionDamage = blast;  // mass 10: radius 0.8, force 200
    return shot;
  }
  ZWeaponRocket* MakeLauncher(int muzzles, float fireRate) {
    engine::GameObject* holder = engine::GameObject::Create("Launcher");
    holder->SetActive(false);
    auto* launcher = holder->AddComponent<ZWeaponRocket>();
    for (int i = 0; i < muzzles; ++i) {
      engine::GameObject* muzzle = engine::GameObject::Create("Muzzle " + std::to_string(i), holder);
      muzzle->transform().SetLocalPosition({static_cast<float>(i), 0, 1});
      // The index in this list is the barrel number that shot events report; muzzle i sits i units
      // along x.
      launcher->bulletSpawns.push_back(&muzzle->transform());
    }
    launcher->bulletPrefab = RocketTemplate(false);
    launcher->accuracy = 0;
    launcher->ApplyFireRate(fireRate);
    holder->SetActive(true);
    Steps(1);
    return launcher;
  }
  /// A body of `colliders` spheres around `at`, tagged as asked.
  static ZHealth* Body(const std::string& name, engine::Vector3 at, const std::string& tag, int colliders = 1) {
    ZHealth* health = MakeTarget(name, at, tag, 0.1f);
    // Starts at 1 because MakeTarget has already added the first sphere. The extra ones are
    // shifted by 0.05 each, so they overlap and a blast that reaches one reaches them all.
    for (int i = 1; i < colliders; ++i) {
      auto* extra = health->gameObject()->AddComponent<engine::SphereCollider>();
      extra->SetRadius(0.1f);
      extra->SetCenter({0, 0.05f * static_cast<float>(i), 0});
    }
    health->gameObject()->AddComponent<engine::Rigidbody>()->mass = 100;
    health->maxHealth = 1000;
    // The maximum was raised after the health had been filled, so the object goes off and on to
    // refill it to 1000.
    health->gameObject()->SetActive(false);
    health->gameObject()->SetActive(true);
    return health;
  }
  /// A rocket flying +z from the origin at 10 units a second with damage 100.
  static ZRocket* Fire(engine::Vector3 from = {0, 0, 0}) {
    // The copy takes over the inactive state of its template, so damage, speed and side are set
    // before the rocket starts.
    engine::GameObject* shot = engine::Instantiate(RocketTemplate(true), from, engine::Quat::Identity);
    auto* rocket = shot->GetComponent<ZRocket>();
    rocket->damage = 100;
    rocket->speed = 10;
    rocket->DamageOwner = EOwner::Player;
    shot->SetActive(true);
    return rocket;
  }
};

TEST_F(RocketTest, FourMuzzlesAtRateTwoFireEveryHalfSecondLastFirstAndTheFifthTwoSecondsLater) {
  ZWeaponRocket* launcher = MakeLauncher(4, 2);
  ShotLog log;
  log.Listen(*launcher);
  launcher->Shoot(true);
  // Waits at most 200 steps, or 4 s, for shots that need about 2; a launcher that stops early
  // fails the size check instead of hanging the test.
  for (int i = 0; i < 200 && log.shots.size() < 5; ++i) Steps(1);
  ASSERT_EQ(log.shots.size(), 5u);
  // Barrels are used from the highest index down and then start over. With 0.5 s between shots,
  // muzzle 3 comes round again after 4 x 0.5 = 2 s.
  const int barrels[] = {3, 2, 1, 0, 3};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(log.shots[i].barrel, barrels[i]);
    // Measured from the first shot and not from the previous one, so a small error in each
    // interval would add up and be caught. The tolerance is one step of 0.02 and a little for
    // rounding.
    EXPECT_NEAR(log.shots[i].time - log.shots[0].time, 0.5f * static_cast<float>(i), 0.021f) << i;
  }
}

TEST_F(RocketTest, OverheatingALauncherRaisesNoOverheatEvent) {
  ZWeaponRocket* launcher = MakeLauncher(1, 0.02f);
  int overheats = 0;
  launcher->OnOverheat.Subscribe([&](ZWeapon*, const WeaponOverheatArgs&) { ++overheats; });
  launcher->heatPerShot = 60;
  launcher->Shoot(true);
  Steps(10);
  // Checked before the event count, since a launcher that had not overheated would raise no event
  // either.
  EXPECT_TRUE(launcher->IsOverheated());
  EXPECT_EQ(overheats, 0);
}

TEST_F(RocketTest, ARocketTurnsAtMostTorqueTimesTheStepAndSnapsOntoANearDirection) {
  const engine::Quaternion ahead = engine::Quat::Identity;
  engine::Vector3 far = engine::Quat::Euler(0, 10, 0) * engine::Vector3(0, 0, 100);
  // The last argument is the largest turn in degrees: 20 x 0.02 = 0.4. The target is 10 degrees
  // off, so the nose moves by exactly that limit.
  engine::Quaternion turned = ZRocket::TurnToward(ahead, {0, 0, 0}, far, 20 * 0.02f);
  EXPECT_NEAR(engine::Quat::Angle(ahead, turned), 0.4f, 1e-3);
  engine::Vector3 near = engine::Quat::Euler(0, 0.3f, 0) * engine::Vector3(0, 0, 100);
  // Here only 0.3 degrees are missing, less than the limit of 0.4, so the rocket faces the target
  // outright and does not swing past it.
  engine::Quaternion faced = ZRocket::TurnToward(ahead, {0, 0, 0}, near, 20 * 0.02f);
  EXPECT_LT(engine::Vec3::Angle(faced * engine::Vec3::Forward, near), 0.05f);  // float rounding only
}

TEST_F(RocketTest, ALostTargetGivesWayToTheShipUnderTheAimCursor) {
  engine::GameObject* dead = engine::GameObject::Create("Dead");
  engine::GameObject* marked = engine::GameObject::Create("Marked");
  marked->transform().SetPosition({30, 0, 30});
  engine::GameObject* markerObject = engine::GameObject::Create("Marker");
  auto* marker = markerObject->AddComponent<PredictCursorUI>();
  marker->owner = &marked->transform();
  // Set before the step, since the rocket looks for its replacement target while flying.
  PlayerController::aimCursor = marker;
  ZRocket* rocket = Fire();
  rocket->target = &dead->transform();
  // Deactivating the object is enough for the target to count as lost; it does not have to be
  // destroyed.
  dead->SetActive(false);
  Steps(1);
  EXPECT_EQ(rocket->target.Get(), &marked->transform());
  // The cursor is static and would outlive this test, leaving later rockets to look at a marker
  // that is gone.
  PlayerController::aimCursor = nullptr;
}

TEST_F(RocketTest, TheBlastFallsOffWithDistanceHitsEachBodyOnceAndSparesThePlayersSide) {
  // The near side of this hull is at z 0.1, and the rocket covers 0.2 in a step, so it strikes in
  // the first one. The other two stand 0.4 to the side, clear of its path.
  ZHealth* struck = Body("Struck", {0, 0, 0.2f}, "Enemy");
  ZHealth* near = Body("Near", {0.4f, 0, 0.15f}, "Enemy", 3);  // three colliders in range
  // A mirror image of Near, at the same distance from the blast, so that its full health is due to
  // its side and not to the falloff.
  ZHealth* station = Body("Station", {-0.4f, 0, 0.15f}, "Station");
  ZRocket* rocket = Fire();
  Steps(1);
  EXPECT_FALSE(rocket->gameObject()->activeSelf());
  // The struck body also lies within the blast radius; more than 100 lost would mean that it had
  // been hurt twice.
  EXPECT_NEAR(struck->MaxHealth() - struck->CurrentHealth(), 100, 1e-3);  // the direct hit only
  // The blast is centred where the rocket was when its ray met the hull: the launch point.
  float d = engine::Vec3::Magnitude(engine::Vector3(0.4f, 0, 0.15f));  // before the push moved it
  // The distance is about 0.427, so 1 - 0.427 / 0.8 leaves about 46.6 of the 100 damage. Counted
  // once per collider it would be about 140.
  EXPECT_NEAR(near->MaxHealth() - near->CurrentHealth(), 100 * (1 - d / 0.8f), 1e-2);  // once, not three times
  EXPECT_FLOAT_EQ(station->CurrentHealth(), station->MaxHealth());
}

TEST_F(RocketTest, AClusterRocketBurstsEachOfItsPartsWithTheChosenExplosion) {
  engine::GameObject* holder = engine::GameObject::Create("Booms");
  holder->SetTag(ZBoozinga::kTag);
  // Inactive until smallSpikes is set, so the holder wakes with its explosion template in place.
  holder->SetActive(false);
  auto* booms = holder->AddComponent<ZBoozinga>();
  engine::GameObject* spikes = engine::GameObject::Create("Spikes");
  spikes->SetActive(false);
  spikes->AddComponent<ZPoolLifeTime>()->lifeTime = 1;
  booms->smallSpikes = spikes;
  holder->SetActive(true);
  Body("Struck", {0, 0, 0.2f}, "Enemy");
  engine::GameObject* shot = engine::GameObject::Create("Cluster");
  shot->SetActive(false);
  auto* cluster = shot->AddComponent<ZMultiRocket>();
  cluster->smallExplosion = ESmallExplosion::spikes;
  // The parts are plain child objects without a rocket of their own; the list of their transforms
  // decides how many bursts there are.
  for (int i = 0; i < 3; ++i) cluster->rockets.push_back(&engine::GameObject::Create("Part", shot)->transform());
  cluster->speed = 10;
  shot->SetActive(true);
  Steps(1);
  // One activation for each of the three parts; the struck hull itself adds none.
  EXPECT_EQ(booms->activations(), 3);
}


// [SECTION] Rockets in a match, fired on the master

/// A register that keeps every record it hands out, and the ships of a match by id.
class FakeRegistry : public ProjectileRegistry {
  ENGINE_COMPONENT(FakeRegistry)
 public:
  std::vector<std::shared_ptr<AmmoData>> live;
  std::vector<std::pair<uint16_t, bool>> removed;
  uint16_t next = 1;
  void Awake() override { instance_ = this; }
  // Clears the shared instance only while it still points here, so destroying an old register
  // cannot unhook a newer one that has taken its place.
  void OnDestroy() override { if (instance_.Get() == this) instance_ = nullptr; }
  std::shared_ptr<AmmoData> SpawnMasterAmmo(uint8_t type, engine::Transform* owner) override {
    auto record = std::make_shared<AmmoData>();
    record->ammoId = next++;
    record->ammoType = type;
    record->owner = owner;
    // The record carries its register with it, so whoever holds the record can report its end
    // there.
    record->manager = this;
    live.push_back(record);
    return record;
  }
  // Only notes the removal and leaves `live` as it is. That list therefore grows by one with each
  // rocket, which the firing helper below relies on to notice a shot.
  void RemoveAmmo(AmmoData& record, bool hitted) override { removed.emplace_back(record.ammoId, hitted); }
};
class FakeShips : public NetShipRegistry {
  ENGINE_COMPONENT(FakeShips)
 public:
  std::map<uint16_t, engine::Ref<engine::Transform>> ships;
  void Awake() override { instance_ = this; }
  void OnDestroy() override { if (instance_.Get() == this) instance_ = nullptr; }
  engine::Transform* GetShipById(uint16_t id) const override {
    // An unknown id gives null without adding an entry, so asking for a missing ship leaves the
    // map unchanged.
    auto it = ships.find(id);
    return it == ships.end() ? nullptr : it->second.Get();
  }
};
class FakeTurret : public engine::Component, public NetTurretLink {
  ENGINE_COMPONENT(FakeTurret)
 public:
  bool mine = true;
  // Each case switches `mine` to play the turret of this machine or of another player, without a
  // network.
  bool TurretIsMine() const override { return mine; }
};
class FakeBot : public engine::Component, public BotPurse {
  ENGINE_COMPONENT(FakeBot)
};

TEST_F(RocketTest, OnTheMasterEveryRocketIsRegisteredAndChasesTheAimOfWhoeverOwnsTheTurret) {
  engine::GameObject* services = engine::GameObject::Create("Services");
  auto* registry = services->AddComponent<FakeRegistry>();
  auto* ships = services->AddComponent<FakeShips>();
  // The launcher is given the number 42 and not this transform, so a rocket that chases it proves
  // the lookup through the ship registry.
  ships->ships[42] = &engine::GameObject::Create("Ship 42")->transform();
  engine::Transform* botAim = &engine::GameObject::Create("Bot's aim")->transform();
  auto* bot = engine::GameObject::Create("Bot")->AddComponent<FakeBot>();
  bot->TargetTransform = botAim;
  auto* turret = engine::GameObject::Create("NetTurret")->AddComponent<FakeTurret>();

  ZWeaponRocket* launcher = MakeLauncher(1, 0.2f);
  launcher->NetWeapon = EWeaponNet::Master;
  launcher->NetTurretObj = turret;
  launcher->netAmmoType = 3;
  launcher->damagePerHit = 40;
  launcher->DamageFactor = 2;  // the master deals the base damage: the owner's factor is its own
  // Fires one rocket and stops the trigger. It waits up to 50 steps, or 1 s, for the register to
  // grow, and then returns the launcher's latest bullet.
  auto fireOne = [&]() -> ZRocket* {
    launcher->Shoot(true);
    // Read after Shoot(true), so the shot has to come from a later step and not from within that
    // call.
    size_t before = registry->live.size();
    for (int i = 0; i < 50 && registry->live.size() == before; ++i) Steps(1);
    launcher->Shoot(false);
    return launcher->bullet.Get();
  };
  struct Case {
    const char* what;
    bool mine;
    bool isBot;
    uint16_t aimShip;
    engine::Transform* chased;
    bool followsManager;
  };
  const Case cases[] = {
      {"a bot's turret: the bot's aim", true, true, ZWeapon::kNoShip, botAim, false},
      {"another player's turret: the ship that player aims at", false, false, 42, ships->ships[42].Get(), true},
      {"another player's turret aiming at nothing: no target", false, false, ZWeapon::kNoShip, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Ownership, bot and aimed ship are set before firing because the rocket's target is chosen
    // when it is launched.
    turret->mine = c.mine;
    launcher->IneBotRef = c.isBot ? static_cast<engine::Component*>(bot) : nullptr;
    launcher->AimShipId = c.aimShip;
    ZRocket* rocket = fireOne();
    ASSERT_NE(rocket, nullptr);
    ASSERT_TRUE(rocket->ammoData);
    EXPECT_EQ(rocket->ammoData->ammoType, 3);
    // The register receives the rocket's own transform as owner, not the launcher's or the
    // turret's.
    EXPECT_EQ(rocket->ammoData->owner.Get(), rocket->transform());
    EXPECT_EQ(rocket->target.Get(), c.chased);
    EXPECT_EQ(rocket->UseAmmoManager, c.followsManager);
    // The base damage of 40 arrives, not 40 x 2 = 80.
    EXPECT_FLOAT_EQ(rocket->damage, 40);
  }
  // The bot turns to another ship: its rocket in flight, having lost its target, takes the new aim.
  turret->mine = true;
  launcher->IneBotRef = bot;
  ZRocket* rocket = fireOne();
  engine::Transform* next = &engine::GameObject::Create("Bot's next aim")->transform();
  // The old aim is switched off only now, as the cases above still needed it. The rocket launched
  // at it loses its target in flight and has to ask the bot again.
  botAim->gameObject()->SetActive(false);
  bot->TargetTransform = next;
  Steps(2);
  EXPECT_EQ(rocket->target.Get(), next);
  // A rocket that ends without a hit leaves the register once, unhit.
  uint16_t id = rocket->ammoData->ammoId;
  // Called twice on purpose: the second call must not report the same record again.
  rocket->Destroy();
  rocket->Destroy();
  ASSERT_FALSE(registry->removed.empty());
  EXPECT_EQ(registry->removed.back(), std::make_pair(id, false));
  // Counted by id, because rockets from the earlier cases may have left entries in the same list.
  EXPECT_EQ(std::count_if(registry->removed.begin(), registry->removed.end(), [id](auto& r) { return r.first == id; }), 1);
}

TEST_F(RocketTest, AClientLauncherFiresNoRocketButCountsTheShot) {
  ZWeaponRocket* launcher = MakeLauncher(1, 0.2f);
  launcher->NetWeapon = EWeaponNet::Client;
  ShotLog log;
  log.Listen(*launcher);
  launcher->Shoot(true);
  for (int i = 0; i < 50 && log.shots.empty(); ++i) Steps(1);
  // The event is raised as on the master, so listeners see the shot even though no projectile
  // exists on this side.
  EXPECT_EQ(log.shots.size(), 1u);
  EXPECT_EQ(launcher->bullet.Get(), nullptr);
}

}  // namespace
}  // namespace spacetd::test
