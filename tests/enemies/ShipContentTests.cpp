// The authored enemy content: every ship asset builds a pooled template the turrets can find and
// hit, with its state machine and weapons, and the station asset builds a station with its tables.
#include "EnemyFixture.h"
#include "core/Station.h"
#include "core/StationPrefab.h"
#include "core/StationSetup.h"
#include "core/ZBoozinga.h"
#include "enemies/ActivateWarp.h"
#include "enemies/BotRocketBurst.h"
#include "enemies/BotRocketWeapon.h"
#include "enemies/BotWeapon.h"
#include "enemies/DissolveActivator.h"
#include "enemies/DissolveManager.h"
#include "enemies/DissolveOnEnable.h"
#include "enemies/EffectTemplates.h"
#include "enemies/EffectsManager.h"
#include "enemies/ExplodeOnDeath.h"
#include "enemies/FallApart.h"
#include "enemies/ShipDestruction.h"
#include "enemies/ShipPrefab.h"
#include "enemies/SimpleExplode.h"
#include "enemies/SuicideShip.h"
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
// Weapons: at least this many, rockets where the kind fires them. Warp: its own portal (only the
// ship that never comes with a wave's portal).
struct ShipKit {
  const char* path;
  bool dissolve, simpleExplode, blast, breakUp, fallApart;
  bool ram;
  size_t weapons;
  bool rockets;
  bool warpIn;
};
const ShipKit kShipKits[] = {
    // path                  dissolve simple blast  breakUp fallApart ram   weapons rockets warp
    {"Ships/Fighter",        true,  true,  false, false, false, false, 1, false, false},
    {"Ships/RocketFighter",  true,  true,  false, false, false, false, 2, true,  false},
    {"Ships/Frigate",        false, false, false, true,  true,  false, 2, false, false},
    {"Ships/RocketFrigate",  false, false, false, true,  true,  false, 2, true,  false},
    {"Ships/Cruiser",        true,  false, false, true,  false, false, 2, false, false},
    {"Ships/Carrier",        true,  false, false, true,  false, false, 1, false, false},
    {"Ships/Suicider",       false, true,  true,  false, false, true,  0, false, false},
    {"Ships/Cube",           false, true,  true,  false, false, false, 1, false, false},
    {"Ships/CubeSmall",      true,  true,  false, false, false, false, 1, false, false},
    {"Ships/CubeBoss",       true,  false, true,  false, false, false, 1, false, true},
    {"Ships/CubeCharger",    true,  true,  false, false, false, false, 0, false, false},
    {"Ships/CubeHealer",     true,  true,  false, false, false, false, 0, false, false},
    {"Ships/Worm",           false, true,  true,  false, false, false, 0, false, false},
};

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
    EXPECT_EQ(ship->GetComponent<ActivateWarp>() != nullptr, kit.warpIn);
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
