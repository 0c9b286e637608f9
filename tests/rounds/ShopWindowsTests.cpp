// The battle scene's shop, upgrade and inventory windows, pressed as a player would.
#include <algorithm>
#include <string>
#include <vector>

#include "RoundsFixture.h"
#include "rounds/PlayerController.h"
#include "core/ScriptableBasicSkin.h"
#include "core/SkinsManager.h"
#include "core/SoundManager.h"
#include "core/Station.h"
#include "core/TurretLibrary.h"
#include "core/TurretSkin.h"
#include "core/UpgradeTurret.h"
#include "core/TurretState.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
#include "rounds/AttributeUI.h"
#include "rounds/InventoryWindow.h"
#include "rounds/ShopWindow.h"
#include "rounds/SkinElements.h"
#include "rounds/UpgradeWindow.h"

namespace spacetd::test {
namespace {

// Plays the shop, upgrade and inventory windows through taps on UI paths and checks that the
// screen and the static state in PlayerController agree: the purse, the mounted turrets, the
// inventory records and the current index. A test usually sets the purse, opens a window by its
// HUD button, acts, and then reads both sides. Refusals are recognised by sound, through an audio
// source the fixture owns. Slots are counted from zero in turretArray, but from one in the
// inventory records and in the shop's slot buttons. Handlers are called directly where their
// button is disabled, to show that they refuse by themselves.
const char* const kShop = "Hud/Shop";
const char* const kUpgrade = "Hud/Upgrade";
const char* const kInventory = "Hud/Inventory";
// Ends in a slash, unlike the window paths above, so a row's name is appended as it is.
const char* const kRows = "Hud/Upgrade/StatsView/Stats/Viewport/Content/";

// The scene starts with the Scattergun, the Twin Blaster and the Ripper in slots 1 to 3, and the
// tests below rely on that order.
class ShopWindowsTest : public RoundsTest {
 protected:
  void SetUp() override {
    RoundsTest::SetUp();
    CloseStory();
    // Only the refusal has a sound, so anything playing on the cue source is a refusal.
    SoundManager* sound = SoundManager::GetInstance();
    // A source of the fixture's own replaces the effects source, so Refused can ask it alone.
    cues_ = sound->gameObject()->AddComponent<engine::AudioSource>();
    sound->efxSource = cues_;
    // 100 samples at 1000 a second last a tenth of a second. That outlasts the single frame of
    // 1/60 s a Tap runs, so the refusal is still playing when the test asks; it would be missed
    // after a longer wait.
    sound->clipNegative = engine::AudioClip::Create("no", 100, 1, 1000, std::vector<float>(100, 0.0f));
    sound->clipButtonClick = sound->clipMoney = nullptr;
  }

  static PlayerController& Hub() { return *PlayerController::instance(); }
  // Takes an index from zero: Mounted(1) is the turret that the inventory lists with slot id 2.
  static std::string Mounted(int slot) {
    UpgradeTurret* turret = PlayerController::turretArray[static_cast<size_t>(slot)].Get();
    return turret ? turret->gameObject()->name : "none";
  }
  static bool Shown(const std::string& path) {
    engine::GameObject* object = engine::UIPath::Find(path, true);
    return object && object->activeInHierarchy();
  }
  // A path without a button reads as not interactable, the same as a disabled one.
  static bool Interactable(const std::string& path) {
    auto* button = engine::UIPath::Find<engine::Button>(path, true);
    return button && button->IsInteractable();
  }
  /// The inventory's records as "name:slot id", in order.
  static std::vector<std::string> Inventory() {
    // A slot id is the index in turretArray plus one, and 0 marks a turret that is owned but not
    // mounted: "Ripper:3" sits at index 2. A null inventory gives the same empty list as one
    // without records.
    std::vector<std::string> records;
    if (PlayerController::inventory)
      for (const auto& record : *PlayerController::inventory)
        records.push_back(record->turretName.value_or("?") + ":" + std::to_string(record->slotId));
    return records;
  }
  // Tests also call this between two taps, to change the balance while a popup is waiting for an
  // answer.
  void SetPurse(int credits, int crystals) {
    PlayerController::Credits = credits;
    PlayerController::Crystals = crystals;
  }
  /// A refusal sounded since the last call.
  bool Refused() {
    // The state is read before the stop. Stopping is what lets the next call answer for later taps
    // only.
    bool playing = cues_->isPlaying();
    cues_->Stop();
    return playing;
  }
  void Open(const std::string& button) { Tap("Hud/Buttons2/" + button); }
  void ChooseInShop(const std::string& turret) { Tap(std::string(kShop) + "/List/Viewport/Content/" + turret); }

 private:
  engine::AudioSource* cues_ = nullptr;
};

// [SECTION] Shop

TEST_F(ShopWindowsTest, ATakenSlotAsksFirstAndTheReplacedTurretWaitsInTheInventory) {
  SetPurse(2000, 50);
  Open("Shop");
  ASSERT_TRUE(Shown(kShop));
  ChooseInShop("Scattergun");
  EXPECT_EQ(engine::UITest::TextOf("Hud/Shop/Details/Name"), "Scattergun");
  Tap("Hud/Shop/Details/Buy");
  ASSERT_TRUE(Shown("Hud/Shop/Popup/Position"));
  // The button counts from one, so this is index 1, where the Twin Blaster is mounted.
  Tap("Hud/Shop/Popup/Position/Slot2");
  // Slot 2 holds the start turret: nothing is paid before the player agrees.
  EXPECT_TRUE(Shown("Hud/Shop/Popup/Replace"));
  EXPECT_EQ(PlayerController::Credits, 2000);
  // Declining goes back to the choice of slot rather than out of the purchase, so the slot has to
  // be tapped again.
  Tap("Hud/Shop/Popup/Replace/No");
  EXPECT_TRUE(Shown("Hud/Shop/Popup/Position"));
  Tap("Hud/Shop/Popup/Position/Slot2");
  Tap("Hud/Shop/Popup/Replace/Yes");

  EXPECT_FALSE(Shown("Hud/Shop/Popup"));
  // The Scattergun costs 800 credits, 2000 - 800 = 1200, and no crystals.
  EXPECT_EQ(PlayerController::Credits, 1200);
  EXPECT_EQ(PlayerController::Crystals, 50);
  EXPECT_EQ(Mounted(1), "Scattergun");
  EXPECT_EQ(PlayerController::currentIndex, 1);
  // The replaced Twin Blaster keeps its record with slot id 0, and the purchase is added at the
  // end. Two Scatterguns are listed side by side, so a name does not identify a record.
  EXPECT_EQ(Inventory(), (std::vector<std::string>{"Scattergun:1", "Twin Blaster:0", "Ripper:3", "Scattergun:2"}));
  EXPECT_FALSE(Refused());
}

TEST_F(ShopWindowsTest, AnEmptySlotIsBoughtIntoWithoutAQuestion) {
  Hub().UnmountTurret(0);
  // Exactly the price: a balance equal to the cost is enough and ends at zero.
  SetPurse(800, 0);
  Open("Shop");
  ChooseInShop("Scattergun");
  Tap("Hud/Shop/Details/Buy");
  Tap("Hud/Shop/Popup/Position/Slot1");
  EXPECT_FALSE(Shown("Hud/Shop/Popup"));
  EXPECT_EQ(PlayerController::Credits, 0);
  EXPECT_EQ(Mounted(0), "Scattergun");
  EXPECT_EQ(PlayerController::currentIndex, 0);
}

// The price is tested again when the purchase pays, so a balance that shrank after the buy
// button was pressed never goes below zero.
TEST_F(ShopWindowsTest, APurchaseChecksThePriceAgainWhenItPays) {
  // One credit short of 800, so the first check, on the buy button itself, refuses and no popup
  // opens.
  SetPurse(799, 0);
  Open("Shop");
  ChooseInShop("Scattergun");
  Tap("Hud/Shop/Details/Buy");
  EXPECT_TRUE(Refused());
  EXPECT_FALSE(Shown("Hud/Shop/Popup"));

  SetPurse(900, 0);
  Tap("Hud/Shop/Details/Buy");
  ASSERT_TRUE(Shown("Hud/Shop/Popup/Position"));
  Tap("Hud/Shop/Popup/Position/Slot2");
  // The balance drops after the buy button and the slot were accepted, which leaves only the check
  // at payment to catch it.
  SetPurse(799, 0);
  Tap("Hud/Shop/Popup/Replace/Yes");
  EXPECT_TRUE(Refused());
  EXPECT_EQ(PlayerController::Credits, 799);
  EXPECT_EQ(Mounted(1), "Twin Blaster");
  // A refusal at payment also closes the popup, so the next attempt starts again from the buy
  // button.
  EXPECT_FALSE(Shown("Hud/Shop/Popup"));

  // An empty slot pays at once: the same check.
  Hub().UnmountTurret(0);
  SetPurse(900, 0);
  Tap("Hud/Shop/Details/Buy");
  // With an empty slot no question follows, so the balance must shrink before the slot is tapped.
  SetPurse(100, 0);
  Tap("Hud/Shop/Popup/Position/Slot1");
  EXPECT_TRUE(Refused());
  EXPECT_EQ(PlayerController::Credits, 100);
  EXPECT_EQ(Mounted(0), "none");
}

// A turret still locked but saying how to unlock it comes after every unlocked one and can be
// looked at, not bought.
TEST_F(ShopWindowsTest, ALockedTurretIsListedLastAndCannotBeBought) {
  // Far more than a turret costs, so only the lock can be what disables the buy button.
  SetPurse(100000, 1000);
  Open("Shop");
  engine::Transform& content = engine::UIPath::Find("Hud/Shop/List/Viewport/Content", true)->transform();
  std::vector<std::string> listed;
  // The order of the children is the order of the list on screen; inactive children are left out.
  for (int i = 0; i < content.childCount(); ++i)
    if (content.GetChild(i)->gameObject()->activeSelf()) listed.push_back(content.GetChild(i)->gameObject()->name);
  auto ripper = std::find(listed.begin(), listed.end(), "Ripper");
  ASSERT_NE(ripper, listed.end());
  // Walks from the Ripper to the end of the list: an unlocked turret found there would mean that a
  // locked one was placed before it.
  for (auto later = ripper; later != listed.end(); ++later)
    EXPECT_FALSE(ShopWindow::IsUnlocked(*TurretLibrary::GetInstance()->GetTurretByName(*later))) << *later;
  EXPECT_EQ(listed.front(), "Twin Blaster");
  EXPECT_TRUE(Shown("Hud/Shop/List/Viewport/Content/Ripper/Locked"));
  ChooseInShop("Ripper");
  EXPECT_FALSE(Interactable("Hud/Shop/Details/Buy"));
  EXPECT_TRUE(Shown("Hud/Shop/Details/Lock"));
  EXPECT_EQ(engine::UITest::TextOf("Hud/Shop/Details/Lock/Text"), "Unlocked after the first level");
  ChooseInShop("Scattergun");
  EXPECT_FALSE(Shown("Hud/Shop/Details/Lock"));
  EXPECT_TRUE(Interactable("Hud/Shop/Details/Buy"));

  // The weapon filters: the shotguns are guns; this catalogue has no rockets.
  Tap("Hud/Shop/Filters/Guns");
  EXPECT_TRUE(Shown("Hud/Shop/List/Viewport/Content/Scattergun"));
  // The filter hides the tile and All brings it back, so filtering does not lose entries of the
  // list.
  Tap("Hud/Shop/Filters/Rockets");
  EXPECT_FALSE(Shown("Hud/Shop/List/Viewport/Content/Scattergun"));
  Tap("Hud/Shop/Filters/All");
  EXPECT_TRUE(Shown("Hud/Shop/List/Viewport/Content/Scattergun"));
}

// The shop's rows show the whole upgrade range on bars as long as the catalogue's best value; a
// falling attribute (heat per shot) fills from the other end.
TEST_F(ShopWindowsTest, TheShopRowsShowTheUpgradeRangeAgainstTheCatalogue) {
  Open("Shop");
  // The Ripper is locked for a new player, yet its details can still be opened.
  ChooseInShop("Ripper");
  const std::string rows = "Hud/Shop/Details/Attributes/Stats/Viewport/Content/";
  TurretLibrary* catalogue = TurretLibrary::GetInstance();
  // current is the value before upgrades, full the value with the upgrades bought, and max the
  // catalogue's limit that the bars are measured against.
  struct Case {
    std::string row, caption, add;
    float current, full, max;
    bool falling;
  };
  // The limits are read from the catalogue, so the expected bar lengths follow when another turret
  // raises the best value.
  const float damageMax = catalogue->limitDamage.maxValue, heatMax = catalogue->limitHeatPerShot.maxValue;
  for (const Case& c : {Case{"Damage per shot", "Damage per shot: 45.00", "+45.00", 45, 90, damageMax, false},
                        Case{"Heat per shot", "Heat per shot: 9.00", "-3.00", 9, 6, heatMax, true}}) {
    auto* row = engine::UIPath::Find<AttributeUI>(rows + c.row, true);
    ASSERT_TRUE(row) << c.row;
    EXPECT_EQ(engine::UITest::TextOf(rows + c.row + "/Caption"), c.caption);
    EXPECT_EQ(engine::UITest::TextOf(rows + c.row + "/Add"), c.add);
    // A rising attribute fills by value / max, a falling one by what it stays below max. If max
    // were 12, a heat of 9 would fill 0.25 and a heat of 6 would fill 0.5, so less heat gives a
    // longer bar.
    auto share = [&](float value) { return c.falling ? (c.max - value) / c.max : value / c.max; };
    EXPECT_NEAR(row->indicatorCurrent->fillAmount(), share(c.current), 1e-5) << c.row;
    // The second bar is filled up to the fully upgraded value, not by the difference alone: for
    // damage that is 90 / max, not 45 / max.
    EXPECT_NEAR(row->indicatorAdd->fillAmount(), share(c.full), 1e-5) << c.row;
  }
  auto* total = engine::UIPath::Find<AttributeUI>(rows + AttributeUI::kTotalDamageName, true);
  ASSERT_TRUE(total);
  // 45 a shot at 2.5 shots a second, up to 90 at 4.
  EXPECT_EQ(engine::UITest::TextOf(rows + "Total damage/Caption"), "Total damage: 112.50");
  // Fully upgraded, the total is 90 * 4 = 360, and 360 - 112.5 leaves 247.5. Both factors grow, so
  // the gain is more than the damage upgrade alone would give.
  EXPECT_EQ(engine::UITest::TextOf(rows + "Total damage/Add"), "+247.50");
  // The Ripper has no damage-per-second attribute, so that row is not there.
  EXPECT_FALSE(Shown(rows + "Damage per second"));
}

// [SECTION] Upgrade window

TEST_F(ShopWindowsTest, AnUpgradePaysRaisesTheLevelAndReachesTheWeapon) {
  Open("Upgrade");
  Tap("Hud/Upgrade/Switch/Right");
  UpgradeTurret* ripper = PlayerController::turretArray[2].Get();
  ASSERT_EQ(UpgradeWindow::selectedTurret.Get(), ripper);
  EXPECT_EQ(engine::UITest::TextOf("Hud/Upgrade/Name"), "Ripper");
  // The cost is read before the purchase because it belongs to the current level. With exactly
  // that much in the purse, a balance of zero proves that this price was charged.
  const int cost = ripper->damage.UpgradeCost();
  SetPurse(cost, 0);
  Tap(std::string(kRows) + "Damage per shot/Buy");
  EXPECT_FALSE(Refused());
  EXPECT_EQ(ripper->damage.level, 1);
  EXPECT_EQ(PlayerController::Credits, 0);
  // Raising the level is not enough: the weapon holds its own damage figure, which has to be
  // brought up to date as well.
  EXPECT_FLOAT_EQ(ripper->Weapon()->damagePerHit, ripper->damage.CurrentValue());
  EXPECT_EQ(engine::UITest::TextOf(std::string(kRows) + "Damage per shot/Caption"),
            "Damage per shot: " + AttributeUI::Format(ripper->damage.CurrentValue()));
}

TEST_F(ShopWindowsTest, AMaxedOrUnaffordableUpgradeIsRefusedAndChangesNothing) {
  Open("Upgrade");
  Tap("Hud/Upgrade/Switch/Right");
  UpgradeTurret* ripper = PlayerController::turretArray[2].Get();
  // One credit short, with crystals to spare: crystals do not make up for missing credits.
  SetPurse(ripper->damage.UpgradeCost() - 1, 100);
  Tap(std::string(kRows) + "Damage per shot/Buy");
  EXPECT_TRUE(Refused());
  EXPECT_EQ(ripper->damage.level, 0);
  EXPECT_EQ(PlayerController::Credits, ripper->damage.UpgradeCost() - 1);

  ripper->damage.level = ripper->damage.maxLevel;
  // The level was set behind the window's back, so the turret is chosen again before its rows are
  // read.
  Tap("Hud/Upgrade/Switch/Right");
  const std::string row = std::string(kRows) + "Damage per shot";
  EXPECT_FALSE(Interactable(row + "/Buy"));
  EXPECT_FALSE(Shown(row + "/Credits"));
  EXPECT_EQ(engine::UITest::TextOf(row + "/Add"), "");
  SetPurse(100000, 1000);
  // The row's button is disabled, so the handler is called directly. Credits are plentiful, which
  // leaves the maximum level as the reason to refuse.
  EXPECT_FALSE(UpgradeWindow::ClickUpgrade(1));
  EXPECT_TRUE(Refused());
  EXPECT_EQ(ripper->damage.level, ripper->damage.maxLevel);
  EXPECT_EQ(PlayerController::Credits, 100000);
  // An attribute the turret does not have.
  EXPECT_FALSE(UpgradeWindow::ClickUpgrade(2));
  EXPECT_TRUE(Refused());
  EXPECT_EQ(PlayerController::Credits, 100000);
}

TEST_F(ShopWindowsTest, TheStationShowsOnlyHullAndRepairAndEmptySlotsCannotBeChosen) {
  Station* station = Hub().station.Get();
  // Must come before the window is opened and its switches are read: slot 1 is the one whose
  // button is expected to be off.
  Hub().UnmountTurret(0);
  Open("Upgrade");
  EXPECT_FALSE(Interactable("Hud/Upgrade/Switch/Left"));
  EXPECT_TRUE(Interactable("Hud/Upgrade/Switch/Middle"));
  Tap("Hud/Upgrade/Switch/Station");
  EXPECT_EQ(UpgradeWindow::selectedStation.Get(), station);
  // Choosing the station clears the chosen turret, so the two selections do not hold at the same
  // time.
  EXPECT_EQ(UpgradeWindow::selectedTurret.Get(), nullptr);
  std::vector<std::string> rows;
  engine::Transform& content = engine::UIPath::Find("Hud/Upgrade/StatsView/Stats/Viewport/Content", true)->transform();
  // Only active rows count, because the list may also hold rows that are switched off.
  for (int i = 0; i < content.childCount(); ++i)
    if (content.GetChild(i)->gameObject()->activeSelf()) rows.push_back(content.GetChild(i)->gameObject()->name);
  EXPECT_EQ(rows, (std::vector<std::string>{"Hull plates", "Repair speed"}));
  // In the first campaign the station goes by the level's name for it.
  const LevelProfile* level = LevelLibrary::GetInstance()->GetLevel(WaveSpawner::levelIndex);
  ASSERT_TRUE(level);
  EXPECT_EQ(engine::UITest::TextOf("Hud/Upgrade/Name"), level->stationName.GetText());
  EXPECT_EQ(engine::UITest::TextOf("Hud/Upgrade/Barrels"), "");
  EXPECT_FALSE(Shown("Hud/Upgrade/Skins"));

  const int cost = station->hull.UpgradeCost();
  // The five extra credits must be left over, which shows that the price was taken once and in
  // full.
  SetPurse(cost + 5, 0);
  // hull is the attribute that is upgraded, Hull the station's present figure. The purchase has to
  // raise the figure too, not just the level.
  const float before = station->Hull;
  Tap(std::string(kRows) + "Hull plates/Buy");
  EXPECT_EQ(station->hull.level, 1);
  EXPECT_EQ(PlayerController::Credits, 5);
  EXPECT_GT(station->Hull, before);
}

// [SECTION] Skins

TEST_F(ShopWindowsTest, AChosenSkinAndColourGoOnTheTurretAndTheGlowRowFollowsTheSkin) {
  // Gold comes with the first level, Carbon with the second; Carbon offers a glow choice.
  WaveSpawner::maxLevelIndex = 2;
  Open("Upgrade");
  Tap("Hud/Upgrade/Switch/Right");
  ASSERT_TRUE(Shown("Hud/Upgrade/Skins"));
  Tap("Hud/Upgrade/Skins");
  ASSERT_TRUE(Shown("Hud/Upgrade/SkinsView"));
  EXPECT_EQ(engine::UITest::TextOf("Hud/Upgrade/Skins"), "Upgrades");
  // No skin has been chosen yet, so there is nothing to colour and both rows stay hidden.
  EXPECT_FALSE(Shown("Hud/Upgrade/SkinsView/Colors"));
  EXPECT_FALSE(Shown("Hud/Upgrade/SkinsView/Glows"));

  auto* window = engine::UIPath::Find<UpgradeWindow>(kUpgrade, true);
  ASSERT_GE(window->skinElements.size(), 2u);
  SkinElement* gold = window->skinElements[0].Get();
  SkinElement* carbon = window->skinElements[1].Get();
  // Stops the test early if the order of the catalogue changes, since the elements are picked by
  // index here and by name in the taps.
  ASSERT_EQ(gold->Skin()->name, "Gold");
  Tap("Hud/Upgrade/SkinsView/Skins/Gold");
  EXPECT_TRUE(Shown("Hud/Upgrade/SkinsView/Colors"));
  // Gold offers colours but no glow, while Carbon below offers both; the glow row depends on the
  // chosen skin.
  EXPECT_FALSE(Shown("Hud/Upgrade/SkinsView/Glows"));
  Tap("Hud/Upgrade/SkinsView/Skins/Carbon");
  EXPECT_TRUE(Shown("Hud/Upgrade/SkinsView/Glows"));
  // The skin's own glow is offered once, by the row's first element.
  const engine::Color own = carbon->Skin()->GetEmissionColor();
  // Hidden elements may carry the skin's own colour, so only the active ones are compared. The
  // comparison is approximate because colours are floating point.
  for (const auto& glow : window->emissionElements) {
    if (glow->gameObject()->activeSelf()) {
      EXPECT_FALSE(ColorsNearlyEqual(glow->SkinColor(), own));
    }
  }

  // Index 1 belongs to the object named Color2, which counts from one; the glows below follow the
  // same pattern.
  ColorElement* green = window->colorElements[1].Get();
  Tap("Hud/Upgrade/SkinsView/Colors/Color2");
  ColorElement* cyan = window->emissionElements[1].Get();
  Tap("Hud/Upgrade/SkinsView/Glows/Glow2");
  Tap("Hud/Upgrade/SkinsView/Apply");
  // Read from the mounted turret after Apply, so the checks cover what it wears and not what the
  // window has selected.
  TurretSkin* worn = PlayerController::turretArray[2]->GetTurretSkin();
  ASSERT_TRUE(worn);
  EXPECT_EQ(worn->SelectedSkin, carbon->Skin());
  EXPECT_TRUE(worn->UseColor);
  EXPECT_TRUE(ColorsNearlyEqual(worn->SkinColor, green->SkinColor()));
  EXPECT_TRUE(ColorsNearlyEqual(worn->EmissionColor, cyan->SkinColor()));

  // Choosing no skin hides both colour rows; the turret keeps its skin until applied.
  Tap("Hud/Upgrade/SkinsView/Skins/Own");
  EXPECT_FALSE(Shown("Hud/Upgrade/SkinsView/Colors"));
  EXPECT_FALSE(Shown("Hud/Upgrade/SkinsView/Glows"));
  EXPECT_EQ(worn->SelectedSkin, carbon->Skin());
  // The station has no skins.
  Tap("Hud/Upgrade/Switch/Station");
  EXPECT_FALSE(Shown("Hud/Upgrade/Skins"));
  // Switching to the station while the skin page is open has to bring the stats page back, or the
  // window would keep showing a page that the station does not have.
  EXPECT_TRUE(Shown("Hud/Upgrade/StatsView"));
}

TEST_F(ShopWindowsTest, AFreshPlayerIsOfferedTheStarterSkinsAndWithoutAnySkinThereIsNoSkinPage) {
  Open("Upgrade");
  ASSERT_TRUE(Shown("Hud/Upgrade/Skins"));
  auto* window = engine::UIPath::Find<UpgradeWindow>(kUpgrade, true);
  std::vector<std::string> offered;
  // Entries whose element is gone or inactive are skipped, which leaves the names a player could
  // pick from.
  for (const auto& entry : window->skinElements)
    if (SkinElement* element = entry.Get(); element && element->gameObject()->activeSelf())
      offered.push_back(element->gameObject()->name);
  EXPECT_EQ(offered, (std::vector<std::string>{"Steel", "Copper"})) << "no level is behind a new player";

  // A catalogue of level skins only: nothing to pick, no skin page.
  window->gameObject()->SetActive(false);
  // What remains is earned by progress, and a new player has none. The window is off during the
  // change and switched on again afterwards, so it works out its offer from the shortened
  // catalogue.
  std::erase_if(SkinsManager::GetInstance()->turretSkins,
                [](const ScriptableBasicSkin* skin) { return skin->checkType == ESkinCheck::Always; });
  window->gameObject()->SetActive(true);
  EXPECT_FALSE(Shown("Hud/Upgrade/Skins"));
}

// [SECTION] Inventory

TEST_F(ShopWindowsTest, TheLastMountedTurretCannotBeSoldAndAnUnmountedOneAlwaysCan) {
  Hub().UnmountTurret(0);
  Hub().UnmountTurret(2);
  Hub().SelectTurret(1);
  // With the records dropped, opening the window builds the list from what is mounted. The two
  // turrets removed above are therefore absent from the expected inventory below.
  PlayerController::inventory.reset();
  Open("Inventory");
  auto* window = engine::UIPath::Find<InventoryWindow>(kInventory, true);
  ASSERT_TRUE(window->selectedItem);
  EXPECT_EQ(window->selectedItem->SlotId(), 2);
  EXPECT_FALSE(Interactable("Hud/Inventory/Details/Sell"));
  SetPurse(0, 0);
  // Called directly because the button is disabled; the handler must keep the last turret by
  // itself.
  window->ClickSell();
  EXPECT_EQ(Mounted(1), "Twin Blaster");
  EXPECT_EQ(Inventory(), (std::vector<std::string>{"Twin Blaster:2"}));

  // An unmounted record sells for half its price and half of what its levels cost.
  auto spare = std::make_shared<TurretState>();
  spare->turretName = "Ripper";
  spare->isEnabled = true;
  // Two damage levels make the refund include a share of the upgrade costs as well as of the
  // price.
  spare->lvlDamage = 2;
  PlayerController::inventory->push_back(spare);
  // A record of a turret the catalogue does not know gets no tile.
  auto unknown = std::make_shared<TurretState>();
  unknown->turretName = "Heavy Laser Of Old";
  unknown->isEnabled = true;
  PlayerController::inventory->push_back(unknown);
  // The records were added straight to the list, so the window is closed and opened again to build
  // its tiles from them.
  Tap("Hud/Inventory/Close");
  Open("Inventory");
  EXPECT_FALSE(Shown("Hud/Inventory/Items/Heavy Laser Of Old"));
  // Taken out again so that the final comparison of the inventory deals only with the sale.
  std::erase(*PlayerController::inventory, unknown);
  Tap("Hud/Inventory/Items/Ripper");
  EXPECT_TRUE(Interactable("Hud/Inventory/Details/Sell"));
  // Read before the sale, while the record's details are still on screen. The purse was emptied
  // earlier, so the credits afterwards must equal this text exactly.
  const std::string refund = engine::UITest::TextOf("Hud/Inventory/Details/Refund");
  Tap("Hud/Inventory/Details/Sell");
  EXPECT_EQ(std::to_string(PlayerController::Credits), refund);
  EXPECT_GT(PlayerController::Credits, 750);
  EXPECT_EQ(Inventory(), (std::vector<std::string>{"Twin Blaster:2"}));
  EXPECT_FALSE(Shown("Hud/Inventory/Items/Ripper"));
}

TEST_F(ShopWindowsTest, MountingMovesATurretAndTheReplacedOneStaysInTheInventory) {
  Open("Inventory");
  EXPECT_EQ(Inventory(), (std::vector<std::string>{"Scattergun:1", "Twin Blaster:2", "Ripper:3"}));
  // The Ripper moves from slot 3 to slot 1: slot 3 is emptied, the Scattergun stays owned.
  Tap("Hud/Inventory/Slots/Left");
  // The slot was chosen first and the turret second; Mount then acts on that pair.
  Tap("Hud/Inventory/Items/Ripper");
  EXPECT_TRUE(Interactable("Hud/Inventory/Details/Mount"));
  Tap("Hud/Inventory/Details/Mount");
  EXPECT_EQ(Mounted(0), "Ripper");
  EXPECT_EQ(Mounted(2), "none");
  // The records stay in their order and only the slot ids change: the Scattergun goes from 1 to 0
  // and the Ripper from 3 to 1.
  EXPECT_EQ(Inventory(), (std::vector<std::string>{"Scattergun:0", "Twin Blaster:2", "Ripper:1"}));
  // The Ripper already sits in the chosen slot, so there is nothing left to mount.
  EXPECT_FALSE(Interactable("Hud/Inventory/Details/Mount"));
  EXPECT_EQ(PlayerController::currentIndex, 0);

  // Selling the current turret first switches to the next one and moves the slot choice there.
  auto* window = engine::UIPath::Find<InventoryWindow>(kInventory, true);
  Tap("Hud/Inventory/Items/Ripper");
  Tap("Hud/Inventory/Details/Sell");
  EXPECT_EQ(Mounted(0), "none");
  EXPECT_EQ(PlayerController::currentIndex, 1);
  // selectedSlot counts from zero, so 1 is the Twin Blaster's place, the one its record calls slot
  // 2.
  EXPECT_EQ(window->selectedSlot, 1);
  EXPECT_FALSE(window->selectedItem);
  EXPECT_EQ(Inventory(), (std::vector<std::string>{"Scattergun:0", "Twin Blaster:2"}));
}

TEST_F(ShopWindowsTest, MountedLevelsComeFromTheRecord) {
  SetPurse(100000, 1000);
  Open("Upgrade");
  Tap("Hud/Upgrade/Switch/Right");
  // Bought twice to reach level 2, a value that a turret mounted with fresh levels could not show
  // by chance.
  Tap(std::string(kRows) + "Damage per shot/Buy");
  Tap(std::string(kRows) + "Damage per shot/Buy");
  Tap("Hud/Upgrade/Close");
  Open("Inventory");
  Tap("Hud/Inventory/Slots/Left");
  Tap("Hud/Inventory/Items/Ripper");
  EXPECT_EQ(engine::UITest::TextOf("Hud/Inventory/Items/Ripper/Level"), "2");
  Tap("Hud/Inventory/Details/Mount");
  // Looked up again by slot after mounting, because the Ripper is now found at index 0 and no
  // longer at index 2.
  UpgradeTurret* moved = PlayerController::turretArray[0].Get();
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->damage.level, 2);
  // The restored level must also reach the weapon, not only the attribute, or the moved turret
  // would fire with its starting damage.
  EXPECT_FLOAT_EQ(moved->Weapon()->damagePerHit, moved->damage.CurrentValue());
}

}  // namespace
}  // namespace spacetd::test
