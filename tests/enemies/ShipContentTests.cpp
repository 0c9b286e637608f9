// The authored enemy content: every ship asset builds a pooled template the turrets can find and
// hit, with its state machine and weapons, and the station asset builds a station with its tables.
#include "EnemyFixture.h"
#include "core/Station.h"
#include "core/StationPrefab.h"
#include "core/StationSetup.h"
#include "enemies/BotWeapon.h"
#include "enemies/ShipPrefab.h"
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
