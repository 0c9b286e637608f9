// The turret catalogue: the authored turrets load into working templates, sorted by price, and
// are found by name, by old name and by code; a malformed turret file is reported by file and field.
#include <filesystem>
#include <fstream>

#include "CombatFixture.h"
#include "core/TurretLibrary.h"
#include "core/TurretPrefab.h"
#include "core/UpgradeTurret.h"
#include "core/ZWeaponShotgun.h"
#include "platform/engine/Log.h"
#include "platform/storage/Resources.h"

namespace spacetd::test {
namespace {

class CatalogueTest : public CombatTest {
 protected:
  void TearDown() override {
    engine::Resources::SetRoot("");
    engine::Resources::UnloadAll();
    CombatTest::TearDown();
  }
  TurretLibrary* Load(const std::string& root) {
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(root);
    auto* catalogue = engine::GameObject::Create("Catalogue")->AddComponent<TurretLibrary>();
    return catalogue;
  }
  static std::vector<std::string> Names(const TurretLibrary& catalogue) {
    std::vector<std::string> names;
    for (const auto& turret : catalogue.turretList) names.push_back(turret->gameObject()->name);
    return names;
  }
};

TEST_F(CatalogueTest, TheAuthoredTurretsLoadCheapestFirst) {
  TurretLibrary* catalogue = Load(SPACETD_SOURCE_DIR "/assets");
  EXPECT_EQ(Names(*catalogue), (std::vector<std::string>{"Twin Blaster", "Scattergun", "Ripper"}));
  EXPECT_EQ(catalogue->GetTurretByName("Heavy turret Ripper"), catalogue->GetTurretByName("Ripper"));
  EXPECT_EQ(catalogue->GetTurretByCode('S'), catalogue->GetTurretByName("Scattergun"));
  EXPECT_EQ(catalogue->GetTurretByName("Hydra"), nullptr);
}

// Every turret must be able to fire and to cool: a rate of 0 would stop the gun for ever.
TEST_F(CatalogueTest, EveryAuthoredTurretHasItsPartsAndAWorkingGun) {
  TurretLibrary* catalogue = Load(SPACETD_SOURCE_DIR "/assets");
  for (const auto& entry : catalogue->turretList) {
    UpgradeTurret* turret = entry.Get();
    const std::string& name = turret->gameObject()->name;
    ZTurretSystem* tracking = turret->TurretSystem();
    ASSERT_NE(tracking, nullptr) << name;
    EXPECT_TRUE(tracking->dummyBase && tracking->dummyBaseModel && tracking->dummyBarrel &&
                tracking->dummyBarrelModel && tracking->fpsCamera)
        << name;
    turret->ApplyAll();
    auto* gun = dynamic_cast<ZWeaponProjectile*>(turret->Weapon());
    ASSERT_NE(gun, nullptr) << name;
    EXPECT_GT(gun->fireRate, 0) << name;
    EXPECT_GT(gun->barrelFireDelay, 0) << name;
    EXPECT_GT(gun->damagePerHit, 0) << name;
    EXPECT_GT(gun->velocity, 0) << name;
    EXPECT_GT(gun->heatCapacity, gun->heatPerShot) << name;
    EXPECT_TRUE(gun->bulletPrefab && gun->bulletPrefab->GetComponent<ZBullet>()) << name;
    EXPECT_TRUE(turret->fireRate.isEnabled && turret->fireRate.minValue > 0) << name;
  }
  UpgradeTurret* start = catalogue->GetTurretByName("Twin Blaster");
  EXPECT_EQ(start->BarrelsAmount(), 2);
  EXPECT_NE(dynamic_cast<ZWeaponShotgun*>(catalogue->GetTurretByName("Scattergun")->Weapon()), nullptr);
}

class CatalogueFilesTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    root = std::filesystem::temp_directory_path() / ("spacetd-catalogue-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "TurretPrefabs");
  }
  void TearDown() override {
    CatalogueTest::TearDown();
    std::filesystem::remove_all(root);
  }
  void Write(const std::string& file, const std::string& name, int credits, int crystals, float fireRate = 1) {
    std::ofstream(root / "TurretPrefabs" / (file + ".json"))
        << R"({"name": ")" << name << R"(", "credits": )" << credits << R"(, "crystals": )" << crystals
        << R"(, "weapon": {"fireRate": )" << fireRate
        << R"(, "projectile": {}}, "model": {"barrels": [{"position": [0, 0, 0]}]}})";
  }
  std::filesystem::path root;
};

TEST_F(CatalogueFilesTest, EqualCreditPricesAreOrderedByCrystals) {
  Write("A", "Dear", 500, 20);
  Write("B", "Cheap", 500, 0);
  Write("C", "Free", 0, 90);
  EXPECT_EQ(Names(*Load(root.string())), (std::vector<std::string>{"Free", "Cheap", "Dear"}));
}

TEST_F(CatalogueFilesTest, AMalformedTurretIsReportedByFileAndField) {
  Write("Broken", "Broken", 0, 0, 0);
  engine::LogCapture capture;
  TurretLibrary* catalogue = Load(root.string());
  EXPECT_TRUE(catalogue->turretList.empty());
  EXPECT_TRUE(capture.Contains("Broken.json: weapon.fireRate: must be above 0")) << (capture.Lines().empty() ? "" : capture.Lines().back());
}

}  // namespace
}  // namespace spacetd::test
