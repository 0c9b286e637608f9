// The turret catalogue: the authored turrets load into working templates, sorted by price, and
// are found by name, by old name and by code; a malformed turret file is reported by file and field.
#include <filesystem>
#include <fstream>
#include <set>

#include "CombatFixture.h"
#include "core/TurretLibrary.h"
#include "core/OverheatAnimation.h"
#include "core/ShootAnimation.h"
#include "core/ShootAnimation2.h"
#include "core/TurretPrefab.h"
#include "core/TurretSkin.h"
#include "core/UpgradeTurret.h"
#include "core/ZRocket.h"
#include "core/ZWeaponLaser.h"
#include "core/ZWeaponRocket.h"
#include "core/ZWeaponShotgun.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VolumetricLine.h"
#include "platform/engine/Log.h"
#include "platform/storage/Resources.h"

namespace spacetd::test {
namespace {

// Load() builds a fresh catalogue from an asset folder, and the tests read its turret list
// straight afterwards. The resource root and cache are shared by the whole process, so TearDown
// resets both.
class CatalogueTest : public CombatTest {
 protected:
  void TearDown() override {
    engine::Resources::SetRoot("");
    engine::Resources::UnloadAll();
    CombatTest::TearDown();
  }
  TurretLibrary* Load(const std::string& root) {
    // A test may load twice. The earlier library is destroyed at once, so that the new one does
    // not start beside it.
    if (TurretLibrary* old = TurretLibrary::Instance()) engine::DestroyImmediate(old->gameObject());
    // Cached files are dropped before the root changes, so the next load reads from the new
    // folder.
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(root);
    // The object is active, so the library fills its list as it is added, and no frame has to run
    // before a caller reads it.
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
  // The macro must expand to a string literal, since it is joined to the path at compile time.
  TurretLibrary* catalogue = Load(SPACETD_SOURCE_DIR "/assets");
  // The order is part of the check: a new turret or a changed price may need this list changed
  // too.
  EXPECT_EQ(Names(*catalogue),
            (std::vector<std::string>{"Twin Blaster", "Ladybug", "Scattergun", "Crusher", "Ripper", "Digger", "Hydra",
                                      "Annihilator", "Iron Hammer", "Zeus", "Devastator", "Exterminator", "MAC"}));
  // Old names must lead to the very same template. The current names are in the list just checked,
  // so equal pointers mean a real match.
  EXPECT_EQ(catalogue->GetTurretByName("Heavy turret Ripper"), catalogue->GetTurretByName("Ripper"));
  EXPECT_EQ(catalogue->GetTurretByName("Heavygun Ladys cricket"), catalogue->GetTurretByName("Ladybug"));
  EXPECT_EQ(catalogue->GetTurretByName("MAC Turret"), catalogue->GetTurretByName("MAC"));
  EXPECT_EQ(catalogue->GetTurretByCode('S'), catalogue->GetTurretByName("Scattergun"));
  EXPECT_EQ(catalogue->GetTurretByName("Heavy Missle Hydra"), catalogue->GetTurretByName("Hydra"));
  EXPECT_EQ(catalogue->GetTurretByName("Heavy ion-beam Annihilator"), catalogue->GetTurretByName("Annihilator"));
  EXPECT_EQ(catalogue->GetTurretByName("Torpedo Launcher Zeus"), catalogue->GetTurretByName("Zeus"));
  EXPECT_EQ(catalogue->GetTurretByName("Hydra")->Weapon()->GetWeaponType(), EWeaponType::Rocket);
  EXPECT_EQ(catalogue->GetTurretByName("Zeus")->Weapon()->bulletSpawns.size(), 4u);
  EXPECT_EQ(catalogue->GetTurretByName("Annihilator")->Weapon()->GetWeaponType(), EWeaponType::Laser);
  // An unknown code gives null, so a caller has to check the result.
  EXPECT_EQ(catalogue->GetTurretByCode('?'), nullptr);
}

// What the shop, the upgrade window and the inventory show of every turret must be there: a
// code of its own, a name and description in every language, an icon, and prices from the tables.
TEST_F(CatalogueTest, EveryAuthoredTurretCarriesItsShopContent) {
  TurretLibrary* catalogue = Load(SPACETD_SOURCE_DIR "/assets");
  std::set<char> codes;
  for (const auto& entry : catalogue->turretList) {
    UpgradeTurret* turret = entry.Get();
    const std::string& name = turret->gameObject()->name;
    // The length is asserted because the next check reads the first character.
    ASSERT_EQ(turret->uniqueChar.size(), 1u) << name;
    // insert() reports false when another turret has already used the code, and the message names
    // the second of the two.
    EXPECT_TRUE(codes.insert(turret->uniqueChar[0]).second) << name << " shares its code";
    for (const auto* text : {&turret->localization, &turret->description})
      EXPECT_TRUE(!text->english.empty() && !text->russian.empty() && !text->deutch.empty() && !text->italian.empty())
          << name;
    EXPECT_TRUE(std::filesystem::exists(std::string(SPACETD_SOURCE_DIR "/assets/ui/") + turret->icon + ".png")) << name;
    // The base cost is a tenth of the price times the multiplier, cut to a whole number: 255
    // credits at a multiplier of 1 give 25.5, stored as 25.
    EXPECT_EQ(turret->damage.baseCost, static_cast<int>(turret->creditsMultiplier * (turret->credits * 0.1f))) << name;
    EXPECT_NE(turret->GetTurretSkin(), nullptr) << name;
    EXPECT_FALSE(turret->GetTurretSkin()->defaultMeshes.empty()) << name;
    if (!turret->filter.IsEmpty()) {
      EXPECT_TRUE(turret->filter.ShowLocked()) << name << " is locked without a word";
    }
  }
  // The heavy guns vent when they overheat and kick their breech on a shot; the Digger swings flaps.
  for (const char* venting : {"Crusher", "Iron Hammer", "Exterminator", "MAC"})
    EXPECT_NE(catalogue->GetTurretByName(venting)->GetComponentInChildren<OverheatAnimation>(true), nullptr) << venting;
  for (const char* kicking : {"Crusher", "Ripper", "Iron Hammer", "Devastator", "MAC"})
    EXPECT_NE(catalogue->GetTurretByName(kicking)->GetComponentInChildren<ShootAnimation>(true), nullptr) << kicking;
  // Passing true makes the search include inactive children, so a part is found even while it or
  // the template is switched off.
  auto* flaps = catalogue->GetTurretByName("Digger")->GetComponentInChildren<ShootAnimation2>(true);
  ASSERT_NE(flaps, nullptr);
  EXPECT_EQ(flaps->leftParts.size(), 2u);
  EXPECT_TRUE(catalogue->limitTotalDamage.initiated);
  // The range spans all loaded turrets, and a range of no width could not tell a weak gun from a
  // strong one.
  EXPECT_GT(catalogue->limitDamage.maxValue, catalogue->limitDamage.minValue);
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
    // The upgrades are applied before the weapon is read, so the values checked below are those
    // the turret works with.
    turret->ApplyAll();
    ZWeapon* weapon = turret->Weapon();
    ASSERT_NE(weapon, nullptr) << name;
    EXPECT_GT(weapon->damagePerHit, 0) << name;
    // A single shot must not fill the whole heat capacity.
    EXPECT_GT(weapon->heatCapacity, weapon->heatPerShot) << name;
    // The weapon kinds are told apart by type: beams first, then launchers, and anything left must
    // be a projectile gun. The first two branches end with continue because the fire-rate and
    // bullet checks further down apply to guns only.
    if (auto* laser = dynamic_cast<ZWeaponLaser*>(weapon)) {
      // Damage and heat are per second; the beam needs its line.
      EXPECT_TRUE(laser->bulletPrefab && laser->bulletPrefab->GetComponent<engine::VolumetricLine>()) << name;
      EXPECT_TRUE(turret->DPS.isEnabled && turret->heatPerSecond.isEnabled) << name;
      EXPECT_FALSE(tracking->predict()) << name;
      continue;
    }
    if (auto* launcher = dynamic_cast<ZWeaponRocket*>(weapon)) {
      EXPECT_GT(launcher->barrelFireDelay, 0) << name;
      EXPECT_GT(launcher->torque, 0) << name;
      // An empty prefab becomes a null rocket, so the assertion stops with the turret's name
      // instead of a crash.
      auto* rocket = launcher->bulletPrefab ? launcher->bulletPrefab->GetComponent<ZRocket>() : nullptr;
      ASSERT_NE(rocket, nullptr) << name;
      EXPECT_TRUE(rocket->addExplosionDamage) << name;
      EXPECT_NE(launcher->bulletPrefab->GetComponentInChildren<engine::TrailRenderer>(true), nullptr) << name;
      continue;
    }
    auto* gun = dynamic_cast<ZWeaponProjectile*>(weapon);
    ASSERT_NE(gun, nullptr) << name;
    EXPECT_GT(gun->fireRate, 0) << name;
    EXPECT_GT(gun->barrelFireDelay, 0) << name;
    EXPECT_GT(gun->damagePerHit, 0) << name;
    EXPECT_GT(gun->velocity, 0) << name;
    EXPECT_GT(gun->heatCapacity, gun->heatPerShot) << name;
    EXPECT_TRUE(gun->bulletPrefab && gun->bulletPrefab->GetComponent<ZBullet>()) << name;
    // The lower end of the range is tested because it is the slowest rate an upgrade level can
    // set, and even that must be above 0.
    EXPECT_TRUE(turret->fireRate.isEnabled && turret->fireRate.minValue > 0) << name;
  }
  UpgradeTurret* start = catalogue->GetTurretByName("Twin Blaster");
  EXPECT_EQ(start->BarrelsAmount(), 2);
  EXPECT_NE(dynamic_cast<ZWeaponShotgun*>(catalogue->GetTurretByName("Scattergun")->Weapon()), nullptr);
}

// These tests write their own small turret files to a temporary folder and load the catalogue from
// there, so prices and attributes can be chosen freely.
class CatalogueFilesTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    // The process id in the folder name keeps test programs running at the same time out of each
    // other's files.
    root = std::filesystem::temp_directory_path() / ("spacetd-catalogue-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "TurretPrefabs");
  }
  void TearDown() override {
    // The catalogue's resources are released first, and only then is the folder they came from
    // deleted.
    CatalogueTest::TearDown();
    std::filesystem::remove_all(root);
  }
  // Writes the smallest turret file these tests need. The name and the upgrades go into the JSON
  // as they are, so the name must need no escaping and the upgrades must be a complete object.
  void Write(const std::string& file, const std::string& name, int credits, int crystals, float fireRate = 1,
             const std::string& upgrades = "{}", int barrels = 1) {
    std::string barrelList;
    // The separator goes before every entry but the first, so two barrels give two objects with
    // one comma between them.
    for (int i = 0; i < barrels; ++i) barrelList += std::string(i ? ", " : "") + R"({"position": [0, 0, 0]})";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a load can read it.
    std::ofstream(root / "TurretPrefabs" / (file + ".json"))
        << R"({"name": ")" << name << R"(", "credits": )" << credits << R"(, "crystals": )" << crystals
        << R"(, "weapon": {"fireRate": )" << fireRate << R"(, "projectile": {}}, "model": {"barrels": [)" << barrelList
        << R"(]}, "upgrades": )" << upgrades << "}";
  }
  std::filesystem::path root;
};

TEST_F(CatalogueFilesTest, EqualCreditPricesAreOrderedByCrystals) {
  // File order would give Dear, Cheap, Free. Credits decide first, so Free leads despite its 90
  // crystals, and crystals only settle the tie at 500.
  Write("A", "Dear", 500, 20);
  Write("B", "Cheap", 500, 0);
  Write("C", "Free", 0, 90);
  EXPECT_EQ(Names(*Load(root.string())), (std::vector<std::string>{"Free", "Cheap", "Dear"}));
}

TEST_F(CatalogueFilesTest, AMalformedTurretIsReportedByFileAndField) {
  Write("Broken", "Broken", 0, 0, 0);
  // The capture must exist before the load, because the message is logged while the file is read.
  engine::LogCapture capture;
  TurretLibrary* catalogue = Load(root.string());
  EXPECT_TRUE(catalogue->turretList.empty());
  // If the expected text is absent, the last captured line is printed instead; the empty case is
  // checked first because back() needs an entry.
  EXPECT_TRUE(capture.Contains("Broken.json: weapon.fireRate: must be above 0")) << (capture.Lines().empty() ? "" : capture.Lines().back());
}

// A fire-rate attribute of 0 shots per second would become an endless cycle: the turret is
// refused by name and field, and the sound turrets beside it still load.
TEST_F(CatalogueFilesTest, AZeroFireRateAttributeIsRefusedAndTheOthersLoad) {
  // One bad end is enough: the maximum of 4 is valid, but the minimum of 0 refuses the whole
  // turret.
  Write("Stalled", "Stalled", 100, 0, 1, R"({"fireRate": {"isEnabled": true, "minValue": 0, "maxValue": 4}})");
  // Here both ends are 0, and the same rule applies to the heat capacity.
  Write("Cold", "Cold", 100, 0, 1, R"({"heatCapacity": {"isEnabled": true, "minValue": 0, "maxValue": 0}})");
  Write("Sound", "Sound", 200, 0, 1, R"({"fireRate": {"isEnabled": true, "minValue": 1, "maxValue": 4}})");
  engine::LogCapture capture;
  TurretLibrary* catalogue = Load(root.string());
  EXPECT_EQ(Names(*catalogue), std::vector<std::string>{"Sound"});
  EXPECT_TRUE(capture.Contains("Stalled.json: upgrades.fireRate: minValue and maxValue must be above 0"));
  EXPECT_TRUE(capture.Contains("Cold.json: upgrades.heatCapacity: minValue and maxValue must be above 0"));
}

TEST_F(CatalogueFilesTest, OldSaveNamesFindTheRenamedTurret) {
  Write("Hydra", "Hydra", 900, 0);
  TurretLibrary* catalogue = Load(root.string());
  ASSERT_NE(catalogue->GetTurretByName("Hydra"), nullptr);
  // The old name resolves to the template itself, as the pointer check shows, in a catalogue that
  // holds nothing but this turret.
  EXPECT_EQ(catalogue->GetTurretByName("Heavy Missle Hydra"), catalogue->GetTurretByName("Hydra"));
  // The table of old names is complete even with one turret loaded, so it does not depend on which
  // files are present.
  EXPECT_EQ(catalogue->nameConversions.size(), 11u);
}

// With one turret every range is that turret's own pair, ordered even where the designer wrote
// the better value first; a beam's total damage counts its barrels.
TEST_F(CatalogueFilesTest, AttributeRangesAreTheTurretsOwnPairsOrdered) {
  Write("Beam", "Beam", 100, 0, 1,
        R"({"damage": {"isEnabled": true, "minValue": 5, "maxValue": 9},
            "DPS": {"isEnabled": true, "minValue": 30, "maxValue": 60},
            "heatPerShot": {"isEnabled": true, "minValue": 10, "maxValue": 4},
            "fireRate": {"isEnabled": true, "minValue": 1, "maxValue": 2}})",
        2);
  TurretLibrary* catalogue = Load(root.string());
  ASSERT_EQ(catalogue->turretList.size(), 1u);
  // The file gives 10 first and 4 second, and the pair is put in order before it is stored.
  EXPECT_EQ(catalogue->limitHeatPerShot.minValue, 4);
  EXPECT_EQ(catalogue->limitHeatPerShot.maxValue, 10);
  EXPECT_EQ(catalogue->limitDamage.minValue, 5);
  EXPECT_EQ(catalogue->limitDPS.maxValue, 60);
  // Damage per second times two barrels gives 30 x 2 = 60 and 60 x 2 = 120. The damage and fire
  // rate of the same file play no part in a beam's total.
  EXPECT_EQ(catalogue->limitTotalDamage.minValue, 60);
  EXPECT_EQ(catalogue->limitTotalDamage.maxValue, 120);
  // The file has no accuracy attribute, so nothing has set that range, and the flag tells this
  // apart from a real range.
  EXPECT_FALSE(catalogue->limitAccuracy.initiated);

  // A second gun without a beam widens the total by damage x barrels x rate.
  Write("Gun", "Gun", 200, 0, 1,
        R"({"damage": {"isEnabled": true, "minValue": 10, "maxValue": 100},
            "fireRate": {"isEnabled": true, "minValue": 2, "maxValue": 3}})");
  catalogue = Load(root.string());
  // The gun's total runs from 10 x 1 x 2 = 20 to 100 x 1 x 3 = 300. Joined with the beam's 60 to
  // 120, this moves both ends.
  EXPECT_EQ(catalogue->limitTotalDamage.minValue, 20);
  EXPECT_EQ(catalogue->limitTotalDamage.maxValue, 300);
  // Plain damage is ranged separately, so the larger of 9 and 100 stands here without barrels or
  // rate.
  EXPECT_EQ(catalogue->limitDamage.maxValue, 100);
}

TEST(TurretStatTest, TheFirstPairSetsTheRangeAndLaterOnesOnlyWiden) {
  TurretStat stat;
  // The pair comes in reverse and is stored in order, and it replaces whatever the fresh object
  // held.
  stat.UpdateMinMax(9, 3);
  EXPECT_EQ(stat.minValue, 3);
  EXPECT_EQ(stat.maxValue, 9);
  // Both values lie within 3 to 9, so neither end moves.
  stat.UpdateMinMax(4, 5);
  EXPECT_EQ(stat.minValue, 3);
  EXPECT_EQ(stat.maxValue, 9);
  // Both values lie outside, so one call moves both ends.
  stat.UpdateMinMax(1, 12);
  EXPECT_EQ(stat.minValue, 1);
  EXPECT_EQ(stat.maxValue, 12);
}

}  // namespace
}  // namespace spacetd::test
