// Second-campaign enemies as the player sees them: the worm's laser on the module it clings to,
// the structures in the chapter's colours, the wreck's explosions on its modules and the
// structure's death bursts over its hull and at its turrets.
#include <algorithm>
#include <cmath>
#include <set>

#include "Campaign2Fixture.h"
#include "campaign2/C2Profile.h"
#include "campaign2/EnemyGenerator.h"
#include "campaign2/SmartAvoider.h"
#include "campaign2/SmartExplosion.h"
#include "campaign2/SmartShip.h"
#include "campaign2/SmartSpawner.h"
#include "campaign2/SpaceProfile.h"
#include "campaign2/StationColors.h"
#include "campaign2/StationMaterial.h"
#include "core/SfxManager.h"
#include "core/ZPoolerObjects.h"
#include "enemies/BotTurretBurst.h"
#include "enemies/WormParts.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Time.h"
#include "platform/physics/Physics.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/JsonReader.h"

namespace spacetd::test {
namespace {

class EnemyEffectsTest : public Campaign2Test {
 protected:
  /// The scene in battle with nothing but what a test puts there: the director spawns no
  /// waves and the ship holds still.
  void QuietBattle() {
    LoadScene();
    Campaign().butWarp();
    SmartSpawner::Instance()->StopAllRoutines();
    // The ship comes out of hyperspace where the battle is fought.
    Hyperdrive* drive = Campaign().hyperdrive.Get();
    ASSERT_NE(drive, nullptr);
    for (int i = 0; i < 600 && (drive->InHyper() || drive->IsAnimating()); ++i) Frames(1);
    ASSERT_FALSE(drive->InHyper());
    if (auto* mover = Ship().GetComponent<SmartAvoider>()) mover->SetEnabled(false);
    Frames(1);
  }

  static SmartShip* Prefab(const std::string& name) {
    SmartShip* ship = EnemyGenerator::Instance()->CopyPrefab(name);
    EXPECT_NE(ship, nullptr) << name;
    if (ship)
      if (auto* animator = ship->GetComponent<engine::Animator>()) animator->SetEnabled(false);
    return ship;
  }

  static std::vector<engine::GameObject*> ActiveIn(engine::GameObject* prefab) {
    std::vector<engine::GameObject*> active;
    ZPoolerObjects* pool = SfxManager::GetInstance()->GetPool(prefab, 0, true);
    for (const auto& entry : pool->list())
      if (engine::GameObject* object = entry.Get(); object && object->activeSelf()) active.push_back(object);
    return active;
  }
};

// [SECTION] The worm's laser

// A worm held 2 units above the top of the first module, mouth down, at 20 damage a second: its
// laser burns that module only while the worm is shooting, 20 a second and no more.
TEST_F(EnemyEffectsTest, TheWormsLaserBurnsTheModuleItClingsToOnlyWhileShooting) {
  QuietBattle();
  ShipModule& module = Module(0);
  module.repairValue = 0;
  engine::Collider* hull = module.ListColliders.front().Get();
  engine::Vector3 above = module.transform()->position() + engine::Vector3(0, 30, 0);
  engine::RaycastResult top;
  ASSERT_TRUE(engine::Physics::Raycast(above, engine::Vector3(0, -1, 0), top, 60, 1u));
  ASSERT_EQ(top.collider, hull);

  auto* worm = dynamic_cast<SmartWorm*>(Prefab("Worm"));
  ASSERT_NE(worm, nullptr);
  worm->SetHull(1e5f);
  float mouth = worm->raycaster->localPosition().z;
  worm->transform()->SetPositionAndRotation(top.point + engine::Vector3(0, mouth + 2, 0),
                                            engine::Quat::LookRotation(engine::Vector3(0, -1, 0), engine::Vector3(0, 0, 1)));
  worm->gameObject()->SetActive(true);
  worm->Damage = 20;
  auto* laser = worm->GetComponentInChildren<WormWeapon>(true);
  ASSERT_NE(laser, nullptr);

  auto burnFor = [&](bool shooting, double seconds) {
    worm->IsShooting = shooting;
    float before = module.Health, shipBefore = Ship().Health()->CurrentHealth();
    Seconds(seconds);
    return std::pair{before - module.Health, shipBefore - Ship().Health()->CurrentHealth()};
  };
  auto [idle, idleShip] = burnFor(false, 1);
  EXPECT_FLOAT_EQ(idle, 0);
  EXPECT_FLOAT_EQ(idleShip, 0);
  EXPECT_FALSE(laser->BeamShown());

  auto [burnt, burntShip] = burnFor(true, 1);
  EXPECT_NEAR(burnt, 20, 0.5f);  // 20 a second for 1 s, in steps of 0.4
  EXPECT_NEAR(burntShip, 20, 0.5f);
  ASSERT_TRUE(laser->BeamShown());
  engine::LineRenderer* beam = laser->laser.Get();
  ASSERT_NE(beam, nullptr);
  EXPECT_NEAR(engine::Vec3::Magnitude(beam->GetPosition(1) - top.point), 0, 0.05f);
  EXPECT_NEAR(engine::Vec3::Magnitude(beam->GetPosition(0) - worm->raycaster->position()), 0, 0.05f);

  auto [after, afterShip] = burnFor(false, 1);
  EXPECT_FLOAT_EQ(after, 0);
  EXPECT_FLOAT_EQ(afterShip, 0);
  EXPECT_FALSE(laser->BeamShown());

  // A killed worm's laser goes out at once, though its cells go on bursting.
  worm->IsShooting = true;
  Seconds(0.2);
  ASSERT_TRUE(laser->BeamShown());
  worm->AddDamage(EOwner::Player, EDamageType::Hit, 1e6f, nullptr);
  float dead = module.Health;
  Seconds(0.5);
  EXPECT_FLOAT_EQ(module.Health, dead);
  EXPECT_FALSE(laser->BeamShown());

  // Taken again from its pool, it starts with the laser off and the head free to roll.
  for (int i = 0; i < 300 && worm->gameObject()->activeSelf(); ++i) Frames(1);
  ASSERT_FALSE(worm->gameObject()->activeSelf());
  worm->IsShooting = false;
  worm->gameObject()->SetActive(true);
  EXPECT_FALSE(laser->BeamShown());
  ASSERT_NE(laser->zRotation.Get(), nullptr);
  EXPECT_TRUE(laser->zRotation->enabled());
}

// A clinging worm holds 4 units off the hull, tilted by up to its attack's 20 degrees of wobble
// and trailing the cruising ship by about a unit: every worm template's laser reaches the hull
// from there, on the layer the modules' colliders are on.
TEST_F(EnemyEffectsTest, EveryWormsLaserReachesTheHullFromWhereItClings) {
  LoadScene();
  const int hullLayer = Module(0).ListColliders.front()->gameObject()->layer();
  int worms = 0;
  for (const auto& [name, prefab] : EnemyGenerator::Instance()->prefabs) {
    auto* worm = prefab->GetComponent<SmartWorm>();
    if (!worm) continue;
    SCOPED_TRACE(name);
    ++worms;
    auto* laser = prefab->GetComponentInChildren<WormWeapon>(true);
    ASSERT_NE(laser, nullptr);
    ASSERT_NE(laser->raycaster.Get(), nullptr);
    EXPECT_NE(laser->hitMask & (1u << hullLayer), 0u);
    EXPECT_NE(worm->raycastMask & (1u << hullLayer), 0u);
    float mouth = laser->raycaster->localPosition().z;
    EXPECT_GE(laser->rayDistance, (4 - mouth) / std::cos(20 * 3.14159265f / 180) + 1);
  }
  EXPECT_GE(worms, 1);
}

// [SECTION] Structures in the chapter's colours

// Two structures, the second built with materials of its own (another kind's template), are
// coloured by the chapter in turn: both end on the shared pair in the last chapter's colours,
// whichever made the pair.
TEST_F(EnemyEffectsTest, StructuresOfAChapterShareItsColoursWhicheverColouredFirst) {
  LoadScene();
  EnemyGenerator* generator = EnemyGenerator::Instance();
  const engine::Color red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), yellow(1, 1, 0, 1);
  auto hullOf = [](SmartShip* ship) {
    std::vector<std::shared_ptr<engine::Material>> materials;
    for (engine::MeshRenderer* renderer : ship->GetComponentsInChildren<engine::MeshRenderer>(true))
      if (!renderer->GetComponentInParent<BotTurretBurst>(true)) materials.push_back(renderer->sharedMaterial());
    return materials;
  };
  auto forgetPair = [] {
    StationMaterial::StructureMain = nullptr;
    StationMaterial::StructureSecondary = nullptr;
  };
  auto makeOwn = [&] {
    // Another template's structure: its hull and trim on new materials of its own.
    SmartShip* ship = Prefab("Outpost");
    auto* colours = ship->GetComponent<StationMaterial>();
    auto main = engine::Material::Create("Standard", "OtherMain");
    auto cutout = engine::Material::Create("Standard", "OtherCutout");
    colours->SwapMaterials(main, cutout);
    colours->mainMaterial = main;
    colours->cutoutMaterial = cutout;
    return ship;
  };
  for (bool ownFirst : {false, true}) {
    forgetPair();
    generator->SetColors(red, green);
    SmartShip* plain = nullptr;
    SmartShip* own = nullptr;
    if (ownFirst) {
      own = makeOwn();
      forgetPair();
      own->ApplyMaterial(generator->MyMaterial());  // the pair is made from its materials
      plain = Prefab("Outpost");
    } else {
      plain = Prefab("Outpost");  // the pair is made from the template's materials
      own = makeOwn();
    }
    generator->SetColors(blue, yellow);
    own->ApplyMaterial(generator->MyMaterial());
    ASSERT_NE(StationMaterial::StructureMain, nullptr);
    for (SmartShip* ship : {plain, own}) {
      std::vector<std::shared_ptr<engine::Material>> hull = hullOf(ship);
      ASSERT_FALSE(hull.empty());
      std::set<engine::Material*> distinct;
      for (const auto& material : hull) {
        distinct.insert(material.get());
        EXPECT_TRUE(material == StationMaterial::StructureMain || material == StationMaterial::StructureSecondary);
        EXPECT_EQ(material->GetColor("_MainColor"), blue);
        EXPECT_EQ(material->GetColor("_SecondaryColor"), yellow);
      }
      EXPECT_EQ(distinct.size(), 2u) << "hull and trim";
    }
    // The turrets wear the generator's material, not the structure's.
    for (const auto& turret : plain->listTurrets)
      for (engine::MeshRenderer* renderer : turret->GetComponentsInChildren<engine::MeshRenderer>(true))
        EXPECT_EQ(renderer->sharedMaterial(), generator->MyMaterial());
    engine::DestroyImmediate(plain->gameObject());
    engine::DestroyImmediate(own->gameObject());
  }
}

// A scenery station keeps colours of its own: once its profile is applied, its hull renders in
// its main and secondary colours and its trim in its main and the cutout's secondary.
TEST_F(EnemyEffectsTest, ASceneryStationWearsColoursOfItsOwn) {
  nlohmann::json json = {
      {"minSelectedObjects", 0},
      {"maxSelectedObjects", 0},
      {"obligatoryObjects",
       {{{"name", "Derelict"},
         {"parts", {{{"name", "Hull"}, {"mesh", "Cube"}}, {{"name", "AccentRing"}, {"mesh", "Torus"}}}},
         {"stationColors", {{"mainColor", "#336699"}, {"secondaryColor", "#FF8000"}, {"secondaryColorCutout", "#00FF80"}}}}}}};
  SpaceObjectsProfile profile;
  profile.Load(engine::JsonReader(json, "Space.json"));
  engine::GameObject* environment = engine::GameObject::Create("Environment");
  BaseSpaceProfile::Scene.environment = environment;
  profile.Initialize(1);
  profile.Apply(false);
  ASSERT_EQ(environment->transform().childCount(), 1);
  auto* colours = environment->transform().GetChild(0)->gameObject()->GetComponent<StationColors>();
  ASSERT_NE(colours, nullptr);
  const engine::Color blue(0.2f, 0.4f, 0.6f, 1), orange(1, 128 / 255.0f, 0, 1), green(0, 1, 128 / 255.0f, 1);
  auto near = [](const engine::Color& a, const engine::Color& b) {
    return std::fabs(a.r - b.r) < 1e-3f && std::fabs(a.g - b.g) < 1e-3f && std::fabs(a.b - b.b) < 1e-3f;
  };
  int hull = 0, trim = 0;
  for (engine::MeshRenderer* renderer : colours->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    const auto& material = renderer->sharedMaterial();
    bool isTrim = renderer->gameObject()->name == "AccentRing";
    EXPECT_EQ(material, isTrim ? colours->cutoutMaterial : colours->mainMaterial);
    EXPECT_TRUE(near(material->GetColor("_MainColor"), blue));
    EXPECT_TRUE(near(material->GetColor("_SecondaryColor"), isTrim ? green : orange));
    ++(isTrim ? trim : hull);
  }
  EXPECT_EQ(hull, 1);
  EXPECT_EQ(trim, 1);
  BaseSpaceProfile::Scene.environment = nullptr;
  engine::DestroyImmediate(environment);
}

// [SECTION] Explosions

// A fighter killed twice from its pool: each life its wreck bursts once on every module, at the
// module's centre, and once over the whole, and the bursts ride along as the wreck tumbles.
TEST_F(EnemyEffectsTest, AWrecksExplosionsAreChildrenOfItsModules) {
  QuietBattle();
  C2ShipProfile& kind = SmartSpawner::Instance()->campaign->listShips.front();
  ASSERT_EQ(kind.modelType, EModelType::Modular);
  auto bursts = [](engine::Transform& parent) {
    std::vector<engine::Transform*> active;
    for (int i = 0; i < parent.childCount(); ++i)
      if (engine::Transform* child = parent.GetChild(i);
          child->gameObject()->activeSelf() && child->gameObject()->GetComponent<SmartLifetime>())
        active.push_back(child);
    return active;
  };
  for (int life = 0; life < 2; ++life) {
    kind.shipsAmount = 1;
    SmartShip* ship = kind.SpawnShip(10, 0);
    ship->transform()->SetPosition(Ship().transform()->position() + engine::Vector3(0, 40, 60));
    ship->gameObject()->SetActive(true);
    size_t modules = 0;
    for (int i = 0; i < ship->transform()->childCount(); ++i)
      modules += ship->transform()->GetChild(i)->gameObject()->GetComponent<EnemyModule>() ? 1 : 0;
    ASSERT_GE(modules, 2u);
    ship->AddDamage(EOwner::Player, EDamageType::Hit, 1e6f, nullptr);
    Frames(1);
    SmartExplosion* wreck = nullptr;
    for (engine::GameObject* object : ActiveIn(ship->GetComponent<SmartShipExploder>()->shipPrefab.Get()))
      wreck = object->GetComponent<SmartExplosion>();
    ASSERT_NE(wreck, nullptr);
    ASSERT_EQ(wreck->listModules.size(), modules);
    std::vector<engine::Transform*> whole = bursts(*wreck->transform());
    ASSERT_EQ(whole.size(), 1u) << "life " << life;
    EXPECT_EQ(whole[0]->localPosition(), engine::Vector3(0, 0, 0));
    for (const auto& entry : wreck->listModules) {
      std::vector<engine::Transform*> own = bursts(*entry->transform());
      ASSERT_EQ(own.size(), 1u) << "life " << life;
      EXPECT_EQ(own[0]->localPosition(), engine::Vector3(0, 0, 0));
      EXPECT_EQ(own[0]->localScale(), engine::Vector3(1, 1, 1));
    }
    engine::Vector3 start = wreck->transform()->position();
    Seconds(0.5);
    EXPECT_GT(engine::Vec3::Magnitude(wreck->transform()->position() - start), 1.0f);  // it flies on
    for (const auto& entry : wreck->listModules)
      for (engine::Transform* burst : bursts(*entry->transform()))
        EXPECT_NEAR(engine::Vec3::Magnitude(burst->position() - entry->transform()->position()), 0, 1e-3f);
    Seconds(2.7);
    EXPECT_FALSE(wreck->gameObject()->activeSelf());  // back in its pool for the next life
  }
}

// The scattered point of a box is a uniform point of the ellipsoid inside it: a box 4 x 2 x 8 at
// (10, 0, 0) turned 90 degrees about y reaches 4 along world x and 2 along world z.
TEST_F(EnemyEffectsTest, AScatteredBurstLiesInTheEllipsoidOfItsBox) {
  engine::GameObject* root = engine::GameObject::Create("Structure");
  auto* sequence = root->AddComponent<StructureExplosion>();
  engine::GameObject* box = engine::GameObject::Create("Box", root);
  box->transform().SetPosition({10, 0, 0});
  box->transform().SetRotation(engine::Quat::Euler(0, 90, 0));
  box->transform().SetLocalScale({4, 2, 8});
  sequence->explosionBoxes.emplace_back(&box->transform());
  float reachX = 0, reachZ = 0;
  for (int i = 0; i < 400; ++i) {
    engine::Vector3 p = sequence->GetRandomPosition() - engine::Vector3(10, 0, 0);
    // In the box's frame: x along world -z (half 2), y (half 1), z along world x (half 4).
    float inside = (p.z / 2) * (p.z / 2) + p.y * p.y + (p.x / 4) * (p.x / 4);
    EXPECT_LE(inside, 1.0001f) << p.x << " " << p.y << " " << p.z;
    reachX = std::max(reachX, std::fabs(p.x));
    reachZ = std::max(reachZ, std::fabs(p.z));
  }
  EXPECT_GT(reachX, 3.2f);
  EXPECT_GT(reachZ, 1.6f);
  engine::DestroyImmediate(root);
}

// A structure killed at a distance, turned 30 degrees: a burst at each turret at once, six
// scattered bursts each inside one of its hull's parts at 0, 0.5 ... 2.5 s, the big one at its
// centre at about 3 s, and it is gone about 0.2 s later.
TEST_F(EnemyEffectsTest, AStructureDiesInBurstsOverItsHullAndAtItsTurrets) {
  QuietBattle();
  SmartShip* ship = Prefab("Outpost");
  auto* structure = dynamic_cast<SmartStructure*>(ship);
  ASSERT_NE(structure, nullptr);
  structure->InitPrefab();
  ship->transform()->SetPositionAndRotation(Ship().transform()->position() + engine::Vector3(30, 20, 50), engine::Quat::Euler(0, 30, 0));
  ship->gameObject()->SetActive(true);
  Frames(1);
  StructureExplosion* sequence = structure->structureExplosion.Get();
  ASSERT_NE(sequence, nullptr);
  ASSERT_FALSE(ship->listTurrets.empty());

  // The hull: every part's mesh as an oriented box, the trim left out.
  struct Part {
    engine::Transform* transform;
    engine::Bounds bounds;
  };
  std::vector<Part> parts;
  for (engine::MeshRenderer* renderer : ship->GetComponentsInChildren<engine::MeshRenderer>(true))
    if (!renderer->GetComponentInParent<BotTurretBurst>(true) && renderer->gameObject()->name.rfind("Accent", 0) != 0)
      parts.push_back({renderer->transform(), renderer->GetComponent<engine::MeshFilter>()->sharedMesh()->bounds()});
  ASSERT_GE(parts.size(), 2u);
  auto onHull = [&](const engine::Vector3& point) {
    for (const Part& part : parts) {
      engine::Vector3 local = part.transform->InverseTransformPoint(point) - part.bounds.center;
      engine::Vector3 e = part.bounds.extents * 1.001f;
      if (std::fabs(local.x) <= e.x && std::fabs(local.y) <= e.y && std::fabs(local.z) <= e.z) return true;
    }
    return false;
  };

  std::vector<engine::Vector3> turrets;
  for (const auto& turret : ship->listTurrets) turrets.push_back(turret->transform()->position());
  float killed = engine::Time::time();
  ship->AddDamage(EOwner::Player, EDamageType::Hit, 1e6f, nullptr);
  std::vector<engine::GameObject*> atTurrets = ActiveIn(sequence->explosionPrefab);
  ASSERT_EQ(atTurrets.size(), turrets.size());
  for (size_t i = 0; i < turrets.size(); ++i)
    EXPECT_NEAR(engine::Vec3::Magnitude(atTurrets[i]->transform().position() - turrets[i]), 0, 1e-3f);

  std::vector<std::pair<float, engine::Vector3>> scattered;
  float finalAt = -1, goneAt = -1;
  for (int frame = 0; frame < 60 * 4 && goneAt < 0; ++frame) {
    for (engine::GameObject* burst : ActiveIn(sequence->secondaryExplosionPrefab)) {
      engine::Vector3 at = burst->transform().position();
      bool known = std::any_of(scattered.begin(), scattered.end(), [&](const auto& seen) { return seen.second == at; });
      if (!known) scattered.emplace_back(engine::Time::time() - killed, at);
    }
    if (finalAt < 0 && !ActiveIn(sequence->mainExplosionPrefab).empty()) {
      finalAt = engine::Time::time() - killed;
      EXPECT_NEAR(engine::Vec3::Magnitude(ActiveIn(sequence->mainExplosionPrefab)[0]->transform().position() - ship->transform()->position()), 0, 1e-3f);
    }
    if (!ship->gameObject()->activeSelf()) goneAt = engine::Time::time() - killed;
    Frames(1);
  }
  ASSERT_EQ(scattered.size(), 6u);
  for (size_t i = 0; i < scattered.size(); ++i) {
    // Half a second apart, each wait waking at the first frame after it (1/60 s).
    float gap = i == 0 ? scattered[0].first + 0.5f : scattered[i].first - scattered[i - 1].first;
    EXPECT_NEAR(gap, 0.5f + 1 / 120.0f, 1 / 90.0f) << "burst " << i;
    EXPECT_TRUE(onHull(scattered[i].second)) << "burst " << i << " off the hull";
  }
  EXPECT_NEAR(finalAt, 3.0f, 0.12f);  // the timer runs out at 3 s, seen at the next wake
  EXPECT_NEAR(goneAt - finalAt, 0.2f, 0.05f);
}

}  // namespace
}  // namespace spacetd::test
