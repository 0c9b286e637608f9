// Unlock filters and the notifier's tags: which turrets are for sale in which mode, the seasonal
// date that switches at midnight, and announcing each new turret once.
#include <filesystem>

#include "CombatFixture.h"
#include "core/TurretFilter.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "core/Notifier.h"
#include "platform/storage/Resources.h"
#include "rounds/LevelLibrary.h"

namespace spacetd::test {
namespace {

using Date = HalloweenFilter::Date;

// Checks turret filters and the notifier against a calendar and player progress that each test
// sets by hand. The filters read shared static state: the Today hook, ShowAll, the highest level
// reached and the selected survival profile. The notifier stores a key per announced turret, and
// the survival filter later reads that same key, so announcing a turret in the campaign is what
// opens it in survival. SetUp must install the hook and a fresh notifier before a test asks any
// filter, and TearDown clears them again.
class FilterTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
    // The lambda reads the member at each call, so a test can move the date halfway through and
    // the next IsActive sees it.
    HalloweenFilter::Today = [this] { return today; };
    PlayerController::notifier = std::make_shared<Notifier>();
  }
  void TearDown() override {
    // The hook points into this fixture, which is destroyed after its test; left in place, a later
    // call would read a dead object.
    HalloweenFilter::Today = nullptr;
    TurretFilter::ShowAll = false;
    PlayerController::DevNotify = false;
    PlayerController::notifier = nullptr;
    CombatTest::TearDown();
    engine::Resources::SetRoot("");
    engine::Resources::UnloadAll();
  }
  // The authored levels and turrets, as the battle scene has them.
  TurretLibrary* LoadCatalogue() {
    engine::GameObject::Create("Levels")->AddComponent<LevelLibrary>();
    return engine::GameObject::Create("Catalogue")->AddComponent<TurretLibrary>();
  }
  static std::shared_ptr<HalloweenFilter> Seasonal(const std::string& date) {
    auto filter = std::make_shared<HalloweenFilter>();
    filter->date = date;
    return filter;
  }
  // Keeps the catalogue's order, but turns both no value and an empty list into an empty result;
  // tests that must tell them apart check has_value.
  static std::vector<std::string> Names(const std::optional<std::vector<UpgradeTurret*>>& turrets) {
    std::vector<std::string> names;
    if (turrets)
      for (UpgradeTurret* turret : *turrets) names.push_back(turret->gameObject()->name);
    return names;
  }
  // A non-null profile means survival; setting it back to nullptr returns to the campaign.
  static void Survival() { DynamicSpawner::selectedProfile = std::make_shared<DifficultProfile>(); }

  Date today{2023, 10, 31};
};

TEST_F(FilterTest, ASeasonalTurretIsForSaleUntilMidnightBeforeItsDate) {
  auto filter = Seasonal("01.11.2023");
  EXPECT_TRUE(filter->IsActive());
  today = {2023, 11, 1};  // midnight has passed
  EXPECT_FALSE(filter->IsActive());
  today = {2024, 1, 1};
  EXPECT_FALSE(filter->IsActive());
  // Day 31 and month 12 are both later than 01.11, so this passes only if the year is compared
  // first.
  today = {2022, 12, 31};
  EXPECT_TRUE(filter->IsActive());
  // A date that can't be read closes the filter: a one-digit day, a day February lacks, slashes,
  // month 13 or letters.
  for (const char* unreadable : {"1.11.2023", "31.02.2023", "01/11/2023", "", "01.13.2023", "aa.bb.cccc"})
    EXPECT_FALSE(Seasonal(unreadable)->IsActive()) << unreadable;
  EXPECT_TRUE(Seasonal("29.02.2024")->IsActive());

  HalloweenFilter::Today = nullptr;  // the real calendar
  Date now = HalloweenFilter::LocalToday();
  EXPECT_GE(now.year, 2024);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12 && now.day >= 1 && now.day <= 31);
}

TEST_F(FilterTest, EveryFilterMustPassUnlessTheShopShowsAll) {
  TurretFilter condition;
  EXPECT_TRUE(condition.IsEmpty());
  EXPECT_TRUE(condition.IsActive());
  // Today is 31.10.2023, so the first filter is open and the second has expired; one closed filter
  // closes the whole condition.
  condition.listFilters = {Seasonal("01.01.2030"), Seasonal("01.10.2023")};
  EXPECT_FALSE(condition.IsActive());
  EXPECT_FALSE(condition.ShowLocked());
  TurretFilter::ShowAll = true;
  EXPECT_TRUE(condition.IsActive());
  TurretFilter::ShowAll = false;
  // Removes the expired filter, leaving only the 2030 one.
  condition.listFilters.pop_back();
  EXPECT_TRUE(condition.IsActive());
  condition.hasLockText = true;
  condition.lockText.english = "Soon";
  EXPECT_TRUE(condition.ShowLocked());
  EXPECT_EQ(condition.GetLockText(), "Soon");
}

TEST_F(FilterTest, ALevelFilterCountsInTheFirstCampaignOnly) {
  LoadCatalogue();
  MinLevelFilter filter;
  filter.minLevel = "Levels/Level02";
  // Progress is a zero-based index and Level02 sits at 1, so 0 is too low and 1 is just enough.
  WaveSpawner::maxLevelIndex = 0;
  EXPECT_FALSE(filter.IsActive());
  WaveSpawner::maxLevelIndex = 1;
  EXPECT_TRUE(filter.IsActive());
  WaveSpawner::maxLevelIndex = 0;
  Survival();
  EXPECT_TRUE(filter.IsActive());
  // Back to the campaign first, or survival alone would open the filter and hide the effect of the
  // unknown level.
  DynamicSpawner::selectedProfile = nullptr;
  filter.minLevel = "Levels/NoSuchLevel";  // counts as index -1
  EXPECT_TRUE(filter.IsActive());
}

TEST_F(FilterTest, ACampaignTurretIsLockedInSurvivalUntilTheCampaignAnnouncedIt) {
  SurviveFilter filter;
  filter.turret = "Devastator";
  EXPECT_TRUE(filter.IsActive());
  Survival();
  EXPECT_FALSE(filter.IsActive());
  // The key is "turret_" plus the filter's turret name; the stored 7 shows that the value need not
  // be 1.
  engine::ProtectedPrefs::SetInt("turret_Devastator", 7);
  EXPECT_TRUE(filter.IsActive());
}

TEST_F(FilterTest, ABossModuleUnlocksOnceUnderItsAssetsKey) {
  auto filter = TurretFilter::LoadFilter("Filters/CampaignDevastator");
  ASSERT_NE(dynamic_cast<SurviveFilter*>(filter.get()), nullptr);
  EXPECT_EQ(filter->name, "CampaignDevastator");

  BossModuleFilter boss;
  boss.name = "ModuleCore";
  EXPECT_EQ(boss.GetHashCode(), "filter_ModuleCore");
  EXPECT_FALSE(boss.IsActive());
  boss.Activate();
  ASSERT_TRUE(boss.IsActive());
  int first = engine::ProtectedPrefs::GetInt("filter_ModuleCore");
  EXPECT_GT(first, 0);
  // A second activation must keep the number stored by the first.
  boss.Activate();
  EXPECT_EQ(engine::ProtectedPrefs::GetInt("filter_ModuleCore"), first);
}

// Each new turret is announced once; the announcement also lets the other modes use it.
TEST_F(FilterTest, NewTurretsAreAnnouncedOnceAndThenUsableInSurvival) {
  today = {2027, 12, 1};  // the winter turret is still on sale
  TurretLibrary* catalogue = LoadCatalogue();
  Notifier& notifier = *PlayerController::notifier;
  WaveSpawner::maxLevelIndex = 0;
  EXPECT_EQ(Names(notifier.GetNewTurrets()), std::vector<std::string>{"Iron Hammer"});
  WaveSpawner::maxLevelIndex = 2;
  // Asking marks nothing, so Iron Hammer, already listed at progress 0, is listed again here.
  auto fresh = notifier.GetNewTurrets();
  EXPECT_EQ(Names(fresh), (std::vector<std::string>{"Crusher", "Ripper", "Digger", "Hydra", "Annihilator", "Iron Hammer",
                                                    "Zeus", "Devastator", "Exterminator", "MAC"}));
  notifier.TurretsNotified(*fresh);
  EXPECT_FALSE(notifier.GetNewTurrets().has_value());
  EXPECT_TRUE(notifier.HasTag("turret_Devastator"));
  EXPECT_TRUE(notifier.IsTurretNotified(*catalogue->GetTurretByName("MAC")));
  // DevNotify makes an announced turret count as new while its tag stays stored.
  PlayerController::DevNotify = true;
  EXPECT_FALSE(notifier.IsTurretNotified(*catalogue->GetTurretByName("MAC")));
  PlayerController::DevNotify = false;

  Survival();
  EXPECT_TRUE(catalogue->GetTurretByName("Devastator")->filter.IsActive());
  EXPECT_TRUE(catalogue->GetTurretByName("Crusher")->filter.IsActive());
}

TEST_F(FilterTest, ASurvivalSaveNeverAnnouncedInTheCampaignKeepsItsCampaignTurretsLocked) {
  TurretLibrary* catalogue = LoadCatalogue();
  Survival();
  EXPECT_FALSE(catalogue->GetTurretByName("Exterminator")->filter.IsActive());
  // Ripper needs no announcement, unlike Exterminator, whose key this save lacks.
  EXPECT_TRUE(catalogue->GetTurretByName("Ripper")->filter.IsActive());
  today = {2028, 1, 1};
  EXPECT_FALSE(catalogue->GetTurretByName("Iron Hammer")->filter.IsActive());

  // Loading a save counts whatever is new as announced, silently, and restores the keys.
  DynamicSpawner::selectedProfile = nullptr;
  WaveSpawner::maxLevelIndex = 2;
  PlayerController::notifier->CheckAndRestoreItems();
  EXPECT_FALSE(PlayerController::notifier->GetNewTurrets().has_value());
  EXPECT_TRUE(engine::ProtectedPrefs::HasKey("turret_Exterminator"));
}

}  // namespace
}  // namespace spacetd::test
