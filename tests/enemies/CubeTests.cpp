// The cube enemies: the split into the cells of the grid and the nuclear rule down the
// generations, and the boss: immune behind its shield, the shield falling with the current
// chargers, healers called once at a fifth of its health, and its death releasing distinct cells.
#include <set>

#include "EnemyFixture.h"
#include "rounds/PlayerController.h"
#include "core/ZPoolerObjects.h"
#include "enemies/ZazuShip.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "rounds/WaveSpawner.h"

namespace spacetd::test {
namespace {

/// The scene's pools of cube fragments, as the campaign spawner would keep them.
class TestPools : public ShipPoolSource {
  ENGINE_COMPONENT(TestPools)
 public:
  std::vector<ZPoolerObjects*> pools;
  ZPoolerObjects* PoolFor(const engine::GameObject* shipTemplate) override {
    for (ZPoolerObjects* pool : pools)
      if (pool->PooledObject() == shipTemplate) return pool;
    return nullptr;
  }
};

class CubeTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    sources_ = engine::GameObject::Create("Pools")->AddComponent<TestPools>();
  }
  void TearDown() override {
    pools_.clear();
    EnemyTest::TearDown();
  }

  /// An inactive cube of edge `size` with a box collider, 25 credits of bounty and hull `hull`.
  template <class T = ZazuShip>
  T* MakeCube(const std::string& name, float size, float hull, engine::GameObject* child = nullptr) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->SetActive(false);
    object->SetTag("Enemy");
    object->SetLayer(8);
    object->AddComponent<engine::Rigidbody>()->isKinematic = true;
    object->AddComponent<engine::BoxCollider>()->SetSize(engine::Vector3(size));
    T* cube = object->AddComponent<T>();
    cube->hull.value = hull;
    cube->speed.value = 0;
    cube->destroyOnDeath = false;
    cube->disableOnDeath = true;
    cube->bountyProfile = &bounty_;
    cube->shipType = EOwner::Frigate;
    if (child) cube->childZazu = child;
    return cube;
  }
  /// A template kept out of play, with a pool the cubes find.
  template <class T = ZazuShip>
  T* Fragment(const std::string& name, float size, float hull, engine::GameObject* child = nullptr) {
    T* cube = MakeCube<T>(name, size, hull, child);
    pools_.push_back(std::make_unique<ZPoolerObjects>(cube->gameObject(), 0));
    sources_->pools.push_back(pools_.back().get());
    return cube;
  }
  static std::vector<ZazuShip*> Shown(const std::string& name) {
    std::vector<ZazuShip*> out;
    for (ZazuShip* cube : engine::World::FindObjectsOfType<ZazuShip>())
      if (cube->gameObject()->name == name) out.push_back(cube);
    return out;
  }

  BountyProfile bounty_ = [] {
    BountyProfile b;
    b.baseCredits = 25;
    return b;
  }();
  TestPools* sources_ = nullptr;
  std::vector<std::unique_ptr<ZPoolerObjects>> pools_;
};

TEST_F(CubeTest, AKilledCubeFillsItsEightOctantsAndCountsThem) {
  ZazuShip* small = Fragment("Small", 2, 50);
  ZazuShip* cube = MakeCube("Cube", 4, 100, small->gameObject());
  cube->transform()->SetPosition({10, 0, 100});
  cube->gameObject()->SetActive(true);
  cube->AddDamage(EOwner::Player, EDamageType::Hit, 500, nullptr);

  std::vector<ZazuShip*> children = Shown("Small");
  ASSERT_EQ(children.size(), 8u);
  EXPECT_EQ(WaveSpawner::zorgsAmount, 8);
  std::set<std::tuple<int, int, int>> cells;
  for (ZazuShip* child : children) {
    engine::Vector3 at = child->transform()->position() - engine::Vector3(10, 0, 100);
    EXPECT_NEAR(std::abs(at.x), 1, 1e-4);
    EXPECT_NEAR(std::abs(at.y), 1, 1e-4);
    EXPECT_NEAR(std::abs(at.z), 1, 1e-4);
    cells.insert({at.x > 0, at.y > 0, at.z > 0});
    // Turned by right angles only: every axis still lies along a world axis.
    engine::Vector3 right = child->transform()->right();
    EXPECT_NEAR(std::max({std::abs(right.x), std::abs(right.y), std::abs(right.z)}), 1, 1e-4);
    EXPECT_TRUE(child->IsZazu);
    EXPECT_FLOAT_EQ(child->CurrentHealth(), 50);  // a normal kill does not hurt them
  }
  EXPECT_EQ(cells.size(), 8u);
  // A counted fragment counts itself off once.
  children[0]->AddDamage(EOwner::Player, EDamageType::Hit, 500, nullptr);
  EXPECT_EQ(WaveSpawner::zorgsAmount, 7);
}

TEST_F(CubeTest, ANuclearKillPassesHalfItsDamageDownAndPaysTheUnseenGenerations) {
  struct Case {
    float damage;
    int shownSmall, shownTiny;
    int paid;  ///< cubes paid for: the big one and every unseen generation
  };
  // Big (hull 80) -> 8 Small (hull 50) -> 8 Tiny each (hull 30).
  const Case cases[] = {
      {90, 8, 0, 1},    // 45 < 50: the smalls are shown, already hit for 45
      {110, 0, 64, 9},  // 55 >= 50: the smalls die unseen; 27.5 < 30: the tinies are shown
      {200, 0, 0, 73},  // 100 >= 50 and 50 >= 30: both generations die unseen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    NewRun();
    ResetEnemyStatics();
    EnemyAssets::Register();
    pools_.clear();
    sources_ = engine::GameObject::Create("Pools")->AddComponent<TestPools>();
    PlayerController::ShipsDestroyed = 0;
    ZazuShip* tiny = Fragment("Tiny", 1, 30);
    ZazuShip* small = Fragment("Small", 2, 50, tiny->gameObject());
    ZazuShip* big = MakeCube("Big", 4, 80, small->gameObject());
    big->gameObject()->SetActive(true);
    big->AddDamage(EOwner::Player, EDamageType::Nuclear, c.damage, nullptr);
    EXPECT_EQ(static_cast<int>(Shown("Small").size()), c.shownSmall);
    EXPECT_EQ(static_cast<int>(Shown("Tiny").size()), c.shownTiny);
    for (ZazuShip* cube : Shown("Small")) EXPECT_FLOAT_EQ(cube->CurrentHealth(), 50 - c.damage / 2);
    for (ZazuShip* cube : Shown("Tiny")) EXPECT_FLOAT_EQ(cube->CurrentHealth(), 30 - c.damage / 4);
    EXPECT_EQ(PlayerController::ShipsDestroyed, c.paid);
    EXPECT_EQ(WaveSpawner::zorgsAmount, c.shownSmall + c.shownTiny);
    // The shared templates stay where they were, untouched by the chain.
    EXPECT_EQ(small->transform()->position(), engine::Vector3(0, 0, 0));
    EXPECT_EQ(small->currentLevel, 0);
  }
}

class CubeBossTest : public CubeTest {
 protected:
  ZazuBoss* MakeBoss() {
    charger_ = MakeShip<ZazuCharger>("Charger", {0, 0, 0}, true);
    healer_ = MakeShip<ZazuHealer>("Healer", {0, 0, 0}, true);
    healer_->healPerSec.value = 10;
    ZazuShip* child = Fragment("Child", 6, 50);
    ZazuBoss* boss = MakeCube<ZazuBoss>("Boss", 12, 1000, child->gameObject());
    boss->transform()->SetPosition({0, 0, 150});
    engine::GameObject* shield = engine::GameObject::Create("Shield", boss->gameObject());
    shield->AddComponent<engine::MeshRenderer>();
    boss->shieldObj = shield;
    boss->chargerPrefab = charger_->gameObject();
    boss->healerPrefab = healer_->gameObject();
    boss->chargerAmount = 3;
    boss->healerAmount = 2;
    boss->gameObject()->SetActive(true);
    return boss;
  }
  static std::vector<ZazuCharger*> Chargers() { return engine::World::FindObjectsOfType<ZazuCharger>(); }
  ZazuCharger* charger_ = nullptr;
  ZazuHealer* healer_ = nullptr;
};

TEST_F(CubeBossTest, TheShieldHoldsUntilTheCurrentChargersFallThenFadesForTwoSeconds) {
  ZazuBoss* boss = MakeBoss();
  Steps(3 * 50 + 10);  // all three chargers out, one a second
  ASSERT_EQ(Chargers().size(), 3u);
  EXPECT_FALSE(boss->AddDamage(EOwner::Player, EDamageType::Hit, 100, nullptr));
  EXPECT_FLOAT_EQ(boss->CurrentHealth(), 1000);

  for (ZazuCharger* charger : Chargers()) charger->AddDamage(EOwner::Player, EDamageType::Hit, 1e6f, nullptr);
  Steps(50);  // fading: still immune
  boss->AddDamage(EOwner::Player, EDamageType::Hit, 100, nullptr);
  EXPECT_FLOAT_EQ(boss->CurrentHealth(), 1000);
  Steps(45);  // 1.9 s: still immune
  EXPECT_TRUE(boss->shieldObj->activeSelf());
  Steps(7);  // 2 s and a step or two
  EXPECT_FALSE(boss->shieldObj->activeSelf());
  boss->AddDamage(EOwner::Player, EDamageType::Hit, 100, nullptr);
  EXPECT_FLOAT_EQ(boss->CurrentHealth(), 900);
}

TEST_F(CubeBossTest, AChargerOfAnEarlierShieldDoesNotTakeTheNewOneDown) {
  ZazuBoss* boss = MakeBoss();
  Steps(3 * 50 + 10);
  std::vector<ZazuCharger*> old = Chargers();
  ASSERT_EQ(old.size(), 3u);
  // The boss goes back to its pool and comes again: a new shield with new chargers.
  boss->gameObject()->SetActive(false);
  boss->gameObject()->SetActive(true);
  for (ZazuCharger* charger : old) boss->DecChild(*charger);
  Steps(200);
  EXPECT_TRUE(boss->shieldObj->activeSelf());
  EXPECT_EQ(boss->currentChargers, 3);
}

TEST_F(CubeBossTest, HealersComeOnceAtAFifthAndTheDeathReleasesDistinctCells) {
  ZazuBoss* boss = MakeBoss();
  Steps(3 * 50 + 10);
  for (ZazuCharger* charger : Chargers()) charger->AddDamage(EOwner::Player, EDamageType::Hit, 1e6f, nullptr);
  Steps(120);
  boss->AddDamage(EOwner::Player, EDamageType::Hit, 799, nullptr);  // 20.1 %: not yet
  Steps(100);
  EXPECT_TRUE(engine::World::FindObjectsOfType<ZazuHealer>().empty());
  boss->AddDamage(EOwner::Player, EDamageType::Hit, 1, nullptr);  // exactly 20 %
  Steps(100);
  ASSERT_EQ(engine::World::FindObjectsOfType<ZazuHealer>().size(), 2u);
  EXPECT_GT(boss->CurrentHealth(), 200);  // healed, 10 a second each
  for (ZazuHealer* healer : engine::World::FindObjectsOfType<ZazuHealer>())
    healer->AddDamage(EOwner::Player, EDamageType::Hit, 1e6f, nullptr);
  boss->SetHealth(150);  // below a fifth again: no second call
  Steps(100);
  EXPECT_TRUE(engine::World::FindObjectsOfType<ZazuHealer>().empty());

  for (int limit : {4, 12}) {  // more than the eight cells is clamped
    SCOPED_TRACE(limit);
    boss->childsLimit = limit;
    boss->gameObject()->SetActive(true);
    boss->SetHealth(1);
    for (ZazuShip* shown : Shown("Child")) shown->gameObject()->SetActive(false);
    WaveSpawner::zorgsAmount = 0;
    boss->shieldObj->SetActive(false);
    boss->AddDamage(EOwner::Player, EDamageType::Hit, 10, nullptr);
    std::vector<ZazuShip*> children = Shown("Child");
    ASSERT_EQ(static_cast<int>(children.size()), std::min(limit, 8));
    std::set<std::tuple<int, int, int>> cells;
    for (ZazuShip* child : children) {
      engine::Vector3 at = child->transform()->position() - engine::Vector3(0, 0, 150);
      cells.insert({at.x > 0, at.y > 0, at.z > 0});
    }
    EXPECT_EQ(cells.size(), children.size());
    EXPECT_EQ(WaveSpawner::zorgsAmount, std::min(limit, 8));
  }
}

}  // namespace
}  // namespace spacetd::test
