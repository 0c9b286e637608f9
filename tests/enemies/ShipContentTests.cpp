// The authored enemy content: every ship asset builds a pooled template the turrets can find and
// hit, with its state machine and weapons, and the station asset builds a station with its tables.
#include "EnemyFixture.h"
#include "core/Station.h"
#include "core/StationPrefab.h"
#include "core/StationSetup.h"
#include "core/BattleHub.h"
#include "core/ZBoozinga.h"
#include <set>

#include "enemies/ActivateWarp.h"
#include "enemies/BotLaserWeapons.h"
#include "enemies/ChargeLaser.h"
#include "enemies/HoldBehaviour.h"
#include "enemies/RotateSideBehaviour.h"
#include "enemies/ZSpriteLookAtCamera.h"
#include "enemies/BotRocketBurst.h"
#include "enemies/BotRocketWeapon.h"
#include "enemies/BotTurretBurst.h"
#include "enemies/BotWeapon.h"
#include "enemies/CarrierShip.h"
#include "enemies/DissolveActivator.h"
#include "enemies/DissolveManager.h"
#include "enemies/DissolveOnEnable.h"
#include "enemies/EffectTemplates.h"
#include "enemies/EffectsManager.h"
#include "enemies/ExplodeOnDeath.h"
#include "enemies/FallApart.h"
#include "enemies/ShipDestruction.h"
#include "enemies/ShipPrefab.h"
#include "enemies/SimpleBotTurret.h"
#include "enemies/SimpleExplode.h"
#include "enemies/SuicideShip.h"
#include "enemies/WarpTime.h"
#include "enemies/ZazuShip.h"
#include "platform/physics/Collider.h"
#include "platform/storage/Resources.h"

namespace spacetd::test {
namespace {

class ShipContentTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
  }
  void TearDown() override {
    engine::Resources::SetRoot("");
    EnemyTest::TearDown();
  }
};

TEST_F(ShipContentTest, EveryShipBuildsAPooledTemplateReadyToFight) {
  struct Case {
    const char* path;
    EOwner type;
    const char* startState;
  };
  const Case cases[] = {{"Ships/Fighter", EOwner::Fighter, "Flock"},
                        {"Ships/Frigate", EOwner::Frigate, "Approach"},
                        {"Ships/Cruiser", EOwner::Cruiser, "Approach"},
                        {"Ships/Carrier", EOwner::Carrier, "Approach"},
                        {"Ships/CubeSmall", EOwner::Fighter, "Approach"},
                        {"Ships/Cube", EOwner::Frigate, "Approach"},
                        {"Ships/CubeBoss", EOwner::Boss, "Approach"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    engine::GameObject* shipTemplate = ShipPrefab::TemplateOf(c.path);
    ASSERT_NE(shipTemplate, nullptr);
    EXPECT_FALSE(shipTemplate->activeSelf());
    EXPECT_TRUE(shipTemplate->CompareTag("Enemy"));
    EXPECT_EQ(shipTemplate->layer(), 8);
    ASSERT_NE(shipTemplate->GetComponent<engine::Collider>(), nullptr);

    engine::GameObject* copy = engine::Instantiate(shipTemplate);
    copy->transform().SetPositionAndRotation({0, 20, 250}, engine::Quat::LookRotation({0, 0, -1}));
    copy->SetActive(true);
    auto* ship = copy->GetComponent<SpaceShip>();
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->shipType, c.type);
    EXPECT_NE(ship->bountyProfile, nullptr);
    EXPECT_GT(ship->MaxHealth(), 0);
    EXPECT_FALSE(ship->destroyOnDeath);
    EXPECT_GT(copy->GetComponentsInChildren<BotWeapon>(true).size(), 0u);
    for (BotWeapon* weapon : copy->GetComponentsInChildren<BotWeapon>(true)) {
      ASSERT_TRUE(weapon->ammoPrefab);
      EXPECT_EQ(weapon->ship(), ship);
    }
    Steps(1);
    EXPECT_TRUE(copy->GetComponent<engine::Animator>()->IsInState(c.startState));
    Steps(100);
    EXPECT_LT(copy->transform().position().z, 250);  // on its way in
  }
}

// What each ship asset must carry. Death: dissolve copy, one small explosion, the heavy blast,
// break-up while fighting, break-apart copy. Ram: only suiciders hit the station by contact.
// Weapons: at least this many, rockets where the kind fires them, and the weapon classes its kind
// flies with. Warp: its own portal (the ships that come alone: bosses, and fighters, which carriers
// launch without one). Stand: the handler of the state where it stops to fight, if it has one.
struct ShipKit {
  const char* path;
  bool dissolve, simpleExplode, blast, breakUp, fallApart;
  bool ram;
  size_t weapons;
  bool rockets;
  bool warpIn;
  std::vector<std::string> arms;
  const char* stand;
};
const ShipKit kShipKits[] = {
    // path                  dissolve simple blast  breakUp fallApart ram   weapons rockets warp
    {"Ships/Fighter",        true,  true,  false, false, false, false, 1, false, true,  {"BotMultiWeapon"}, ""},
    {"Ships/RocketFighter",  true,  true,  false, false, false, false, 2, true,  false, {"BotMultiWeapon", "BotRocketWeapon"}, ""},
    {"Ships/Frigate",        false, false, false, true,  true,  false, 2, false, false, {"BotTurretBurst"}, ""},
    {"Ships/RocketFrigate",  false, false, false, true,  true,  false, 2, true,  false, {"BotTurretBurst", "BotRocketBurst"}, "Hold"},
    {"Ships/Cruiser",        true,  false, false, true,  false, false, 4, false, true,  {"BotTurret", "BotTurretBurst", "SimpleBotTurret"}, "RotateSide"},
    {"Ships/Carrier",        true,  false, false, true,  false, false, 2, false, true,  {"BotTurretBurst", "BotLaser2Weapon"}, ""},
    {"Ships/Suicider",       false, true,  true,  false, false, true,  0, false, false, {}, ""},
    {"Ships/Cube",           false, true,  true,  false, false, false, 1, false, false, {"BotLaserWeapon"}, ""},
    {"Ships/CubeSmall",      true,  true,  false, false, false, false, 1, false, false, {"BotWeapon"}, ""},
    {"Ships/CubeBoss",       true,  false, true,  false, false, false, 1, false, true,  {"BossLaserWeapon"}, ""},
    {"Ships/CubeCharger",    true,  true,  false, false, false, false, 0, false, false, {}, ""},
    {"Ships/CubeHealer",     true,  true,  false, false, false, false, 0, false, false, {}, ""},
    {"Ships/Worm",           false, true,  true,  false, false, false, 0, false, true,  {}, ""},
};

/// Whether any state of the ship's controller carries a handler of type H.
template <class H>
bool ControllerHas(engine::GameObject& ship) {
  auto* animator = ship.GetComponent<engine::Animator>();
  const engine::AnimatorController* controller = animator ? animator->controller() : nullptr;
  if (!controller) return false;
  for (const engine::AnimatorState& state : controller->states)
    for (const auto& handler : state.handlers)
      if (dynamic_cast<const H*>(handler.get())) return true;
  return false;
}

TEST_F(ShipContentTest, EveryShipAssetCarriesItsDeathsRamWeaponsAndWarp) {
  for (const ShipKit& kit : kShipKits) {
    SCOPED_TRACE(kit.path);
    engine::GameObject* ship = ShipPrefab::TemplateOf(kit.path);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->GetComponent<DissolveActivator>() != nullptr, kit.dissolve);
    EXPECT_EQ(ship->GetComponent<SimpleExplode>() != nullptr, kit.simpleExplode);
    EXPECT_EQ(ship->GetComponent<ShipDestruction>() != nullptr, kit.breakUp);
    EXPECT_EQ(ship->GetComponent<SplitShipActivator>() != nullptr, kit.fallApart);
    auto* blast = ship->GetComponent<ExplodeOnDeath>();
    EXPECT_EQ(blast != nullptr, kit.blast);
    const bool rams = blast && blast->triggerDeathOnCollision && ship->GetComponent<SuicideShip>();
    EXPECT_EQ(rams, kit.ram);
    if (blast) {
      // Only a suicider's contact hits; every other blast is a death effect alone.
      EXPECT_EQ(blast->triggerDeathOnCollision, kit.ram);
      EXPECT_EQ(blast->targetTag, "Station");
    }
    if (auto* breakUp = ship->GetComponent<ShipDestruction>()) {
      EXPECT_GE(breakUp->items.size(), 2u);  // every named part was found on the model
    }
    const auto weapons = ship->GetComponentsInChildren<BotWeapon>(true);
    EXPECT_GE(weapons.size(), kit.weapons);
    const bool rockets = !ship->GetComponentsInChildren<BotRocketWeapon>(true).empty() ||
                         !ship->GetComponentsInChildren<BotRocketBurst>(true).empty();
    EXPECT_EQ(rockets, kit.rockets);
    std::set<std::string> classes;
    for (BotWeapon* weapon : weapons) classes.insert(weapon->TypeName());
    for (const std::string& wanted : kit.arms) EXPECT_TRUE(classes.count(wanted)) << "no " << wanted;
    for (BotWeapon* weapon : weapons) {
      // A beam's hit glow faces the camera; a charged beam shows its charging figure.
      if (auto* beam = dynamic_cast<BeamWeapon*>(weapon); beam && beam->hitEffectPrefab) {
        EXPECT_NE(beam->hitEffectPrefab->GetComponent<ZSpriteLookAtCamera>(), nullptr) << weapon->TypeName();
      }
      if (auto* charged = dynamic_cast<BotLaser2Weapon*>(weapon); charged && charged->hasCharging) {
        ASSERT_TRUE(charged->chargeEffectPrefab);
        auto* figure = charged->chargeEffectPrefab->GetComponent<ChargeLaser>();
        ASSERT_NE(figure, nullptr);
        EXPECT_TRUE(figure->laserPrefab && figure->rotationObject && figure->crossEffect);
        EXPECT_FLOAT_EQ(figure->chargeTime, charged->chargeTime);  // the lines meet as the beam starts
        EXPECT_NE(figure->crossEffect->GetComponent<ZSpriteLookAtCamera>(), nullptr);
      }
    }
    EXPECT_EQ(ship->GetComponent<ActivateWarp>() != nullptr, kit.warpIn);
    EXPECT_EQ(ControllerHas<RotateSideBehaviour>(*ship), std::string(kit.stand) == "RotateSide");
    EXPECT_EQ(ControllerHas<HoldBehaviour>(*ship), std::string(kit.stand) == "Hold");
    // Something is seen when it dies: at least one death component.
    EXPECT_TRUE(kit.dissolve || kit.simpleExplode || kit.blast || kit.fallApart);
  }
}

// Every kind, killed in a battle's effect services, leaves an explosion or a copy where it was.
TEST_F(ShipContentTest, EveryShipKindDiesVisibly) {
  engine::GameObject* services = engine::GameObject::Create("Services");
  services->SetTag(ZBoozinga::kTag);
  auto* booms = services->AddComponent<ZBoozinga>();
  EffectTemplates::FillExplosions(*booms);
  EffectTemplates::FillPortals(*services->AddComponent<EffectsManager>());
  EffectTemplates::FillDissolves(*services->AddComponent<DissolveManager>());
  for (const ShipKit& kit : kShipKits) {
    SCOPED_TRACE(kit.path);
    engine::GameObject* copy = engine::Instantiate(ShipPrefab::TemplateOf(kit.path));
    copy->transform().SetPosition({0, 0, 100});
    copy->SetActive(true);
    Steps(1);
    auto* ship = copy->GetComponent<SpaceShip>();
    ASSERT_NE(ship, nullptr);
    if (auto* boss = copy->GetComponent<ZazuBoss>())
      if (engine::GameObject* shield = boss->shieldObj.Get()) shield->SetActive(false);  // shot through its shield
    const int before = booms->activations();
    const auto copiesBefore = engine::World::FindObjectsOfType<DissolveOnEnable>().size() +
                              engine::World::FindObjectsOfType<FallApart>().size();
    EXPECT_TRUE(ship->AddDamage(EOwner::Player, EDamageType::Hit, 1e9f, nullptr));
    EXPECT_FALSE(copy->activeSelf());
    const auto copiesAfter = engine::World::FindObjectsOfType<DissolveOnEnable>().size() +
                             engine::World::FindObjectsOfType<FallApart>().size();
    EXPECT_TRUE(booms->activations() > before || copiesAfter > copiesBefore);
    Steps(200);  // the effects play out and go back to their pools
  }
}

// [SECTION] The kinds' weapons and arrival in a battle

// A battle's services, a station at the origin with one aim point, and the main camera behind it.
class ShipFightTest : public ShipContentTest {
 protected:
  class StubHub : public BattleHub {
    ENGINE_COMPONENT(StubHub)
   public:
    void Init() override {}
    void DoShoot(bool) override {}
  };

  void SetUp() override {
    ShipContentTest::SetUp();
    engine::GameObject* services = engine::GameObject::Create("Services");
    services->SetTag(ZBoozinga::kTag);
    EffectTemplates::FillExplosions(*services->AddComponent<ZBoozinga>());
    EffectTemplates::FillPortals(*services->AddComponent<EffectsManager>());
    EffectTemplates::FillDissolves(*services->AddComponent<DissolveManager>());
    engine::GameObject* object = engine::GameObject::Create("Station");
    object->SetActive(false);
    object->SetTag("Station");
    station_ = object->AddComponent<Station>();
    station_->destroyOnDeath = station_->disableOnDeath = false;
    station_->maxHealth = 100000;
    object->AddComponent<engine::SphereCollider>()->SetRadius(8);
    object->SetActive(true);
    station_->SetHealth(100000);
    auto* hub = engine::GameObject::Create("Hub")->AddComponent<StubHub>();
    hub->station = station_;
    hub->listEnemyTargets = {engine::Ref<engine::Transform>(station_->transform())};
    camera_ = engine::GameObject::Create("Camera");
    camera_->SetTag("MainCamera");
    camera_->transform().SetPosition({0, 15, -30});
  }

  /// A copy of a ship asset's template in flight at `at`, facing the station.
  engine::GameObject* Send(const char* path, engine::Vector3 at) {
    engine::GameObject* copy = engine::Instantiate(ShipPrefab::TemplateOf(path));
    copy->transform().SetPositionAndRotation(at, engine::Quat::LookRotation(-at));
    copy->SetActive(true);
    return copy;
  }
  static size_t OpenPortals() { return engine::World::FindObjectsOfType<WarpTime>().size(); }
  float Lost() const { return 100000 - station_->CurrentHealth(); }

  Station* station_ = nullptr;
  engine::GameObject* camera_ = nullptr;
};

// The cruiser stops in front of the station and turns a flank to it: the gun on that flank, which
// never turns in the battle, then points at the station and fires.
TEST_F(ShipFightTest, TheCruiserTurnsBroadsideAndItsFlankGunFires) {
  engine::GameObject* cruiser = Send("Ships/Cruiser", {30, 20, 110});
  std::vector<SimpleBotTurret*> flanks = cruiser->GetComponentsInChildren<SimpleBotTurret>(true);
  ASSERT_EQ(flanks.size(), 2u);
  bool fired = false;
  for (int step = 0; step < 12 * 50 && !fired; ++step) {
    Steps(1);
    for (SimpleBotTurret* gun : flanks) fired = fired || gun->timerFire.IsActive();
  }
  ASSERT_TRUE(fired) << "no flank gun fired in 12 s";
  EXPECT_TRUE(cruiser->GetComponent<engine::Animator>()->IsInState("Broadside"));
  auto toStation = [&] {
    return engine::Vec3::Normalized(station_->transform()->position() - cruiser->transform().position());
  };
  // It fired as a flank gun came within its 6 degrees of the station...
  float best = 180;
  for (SimpleBotTurret* gun : flanks) best = std::min(best, engine::Vec3::Angle(gun->transform()->forward(), toStation()));
  EXPECT_LT(best, 6.0f);
  // ... and goes on turning until it lies square to the station, bow across it.
  Steps(3 * 50);
  EXPECT_NEAR(engine::Vec3::Dot(cruiser->transform().forward(), toStation()), 0, 0.03f);
}

// The carrier's prow beam: the four lines of its charging figure meet after the 1.5 s charge, the
// cross lights, and the beam then burns the station for its damage every second it is on.
TEST_F(ShipFightTest, TheCarrierChargesItsBeamInItsFigureThenBurnsTheStation) {
  engine::GameObject* carrier = Send("Ships/Carrier", {0, 20, 120});
  auto* beam = carrier->GetComponentInChildren<BotLaser2Weapon>(true);
  ASSERT_NE(beam, nullptr);
  // Its point-defence bolts would hurt the station too: here they do no harm.
  for (BotTurretBurst* gun : carrier->GetComponentsInChildren<BotTurretBurst>(true)) gun->damage = 0;
  float chargedAt = -1, firedAt = -1, burntAt = -1;
  ChargeLaser* figure = nullptr;
  for (int step = 0; step < 20 * 50 && burntAt < 0; ++step) {
    Steps(1);
    if (chargedAt < 0 && beam->laserIsOn && beam->laserState == 0) chargedAt = Now();
    if (engine::GameObject* charge = beam->laserCharge.Get()) figure = charge->GetComponent<ChargeLaser>();
    if (firedAt < 0 && beam->laserState == 1) {
      firedAt = Now();
      ASSERT_NE(figure, nullptr);
      EXPECT_FLOAT_EQ(figure->progress(), 1.0f);  // the lines have met
      // Each line ends where the others end, at the figure's point ahead.
      for (const auto& line : figure->lines()) EXPECT_NEAR(engine::Vec3::Magnitude(line->GetPosition(1) - engine::Vector3(0, 0, 3)), 0, 1e-3f);
    }
    if (burntAt < 0 && Lost() > 0) burntAt = Now();
  }
  ASSERT_GE(chargedAt, 0) << "the beam never started to charge";
  ASSERT_GT(firedAt, chargedAt);
  EXPECT_NEAR(firedAt - chargedAt, 1.5f, 0.05f);
  ASSERT_GT(burntAt, firedAt) << "the beam never reached the station";
  ASSERT_NE(figure, nullptr);
  EXPECT_TRUE(figure->crossEffect->activeInHierarchy());
  // Burning: the carrier's damage at its level each second (6 at level 0) while the beam is on.
  EXPECT_FLOAT_EQ(beam->damage, 6);
  const float before = Lost();
  Steps(10);
  ASSERT_EQ(beam->laserState, 1);
  EXPECT_NEAR(Lost() - before, 6 * 0.2f, 0.05f);
}

// The cube's beam starts within its 3 s delay, grows to the station and burns it; its hit glow is
// a sprite turned to the camera.
TEST_F(ShipFightTest, TheCubesBeamBurnsTheStationUnderAGlowFacingTheCamera) {
  engine::GameObject* cube = Send("Ships/Cube", {0, 10, 110});
  auto* beam = cube->GetComponentInChildren<BotLaserWeapon>(true);
  ASSERT_NE(beam, nullptr);
  for (int step = 0; step < 8 * 50 && Lost() == 0; ++step) Steps(1);
  ASSERT_GT(Lost(), 0) << "the beam never reached the station";
  engine::World::Frame(0.02);  // sprites turn in the frame's update
  engine::GameObject* glow = beam->laserHit.Get();
  ASSERT_NE(glow, nullptr);
  EXPECT_TRUE(glow->activeInHierarchy());
  const engine::Vector3 toCamera = engine::Vec3::Normalized(camera_->transform().position() - glow->transform().position());
  EXPECT_GT(engine::Vec3::Dot(glow->transform().forward(), toCamera), 0.99f);
}

// Ships that come alone open their own portal; a carrier's fighters leave its hangar without one.
TEST_F(ShipFightTest, AFighterSentAloneWarpsInButACarriersFighterLeavesItsHangar) {
  const size_t before = OpenPortals();
  Send("Ships/Fighter", {0, 20, 200});
  EXPECT_EQ(OpenPortals(), before + 1);
  engine::GameObject* carrierObject = Send("Ships/Carrier", {0, 20, 300});
  auto* carrier = carrierObject->GetComponent<CarrierShip>();
  ASSERT_NE(carrier, nullptr);
  const size_t withCarrier = OpenPortals();
  EXPECT_EQ(withCarrier, before + 2);
  // The first launch at once, so that no portal closes on its own meanwhile.
  carrier->initLaunchDelay = 0;
  carrier->InitHangar();
  carrier->CheckAndLaunchShip(1);
  ASSERT_EQ(carrier->pooledShips.size(), 1u) << "nothing launched";
  engine::GameObject* launched = carrier->pooledShips.front().Get();
  ASSERT_TRUE(launched && launched->activeSelf());
  auto* warp = launched->GetComponent<ActivateWarp>();
  ASSERT_NE(warp, nullptr);
  EXPECT_FALSE(warp->enabled());
  EXPECT_EQ(OpenPortals(), withCarrier);  // no portal for the launched fighter
}

TEST_F(ShipContentTest, TheStationAssetBuildsAStationWithItsTablesAndSpots) {
  auto* data = engine::Resources::Load<StationPrefab>("Stations/Outpost");
  ASSERT_NE(data, nullptr);
  engine::GameObject* object = data->Create();
  auto* station = object->GetComponent<Station>();
  ASSERT_NE(station, nullptr);
  EXPECT_TRUE(object->CompareTag("Station"));
  EXPECT_TRUE(station->hull.isEnabled);
  EXPECT_TRUE(station->repair.isEnabled);
  EXPECT_FLOAT_EQ(station->MaxHealth(), station->hull.CurrentValue());
  EXPECT_GT(station->Repair, 0);
  EXPECT_FALSE(station->destroyOnDeath);
  EXPECT_FALSE(station->disableOnDeath);
  auto* setup = object->GetComponentInChildren<StationSetup>(true);
  ASSERT_NE(setup, nullptr);
  EXPECT_GE(setup->listSpots.size(), 3u);
  EXPECT_FALSE(setup->explosionCubes.empty());
}

}  // namespace
}  // namespace spacetd::test
