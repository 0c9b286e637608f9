// The module catalogue's figures: levelled prices and half refunds (in float, as always charged),
// fix prices, the shop's date switch, the natural name order, the ship codes, and content that
// is refused at load.
#include <climits>

#include "Campaign2Fixture.h"
#include "campaign2/Activator.h"
#include "campaign2/AlphanumericComparer.h"
#include "campaign2/C2Profile.h"
#include "campaign2/RepairWidget.h"
#include "campaign2/ScriptableModulesShop.h"
#include "campaign2/UpgradeProp.h"
#include "platform/storage/AssetError.h"
#include "platform/storage/JsonReader.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITest.h"

namespace spacetd::test {
namespace {

// [SECTION] Prices

struct PriceCase {
  int base;
  float factor;
  // Levels count from 0, and the price is the base times the factor once per level: 1000 at level
  // 2 costs 1000 * 1.1 * 1.1 = 1210.
  int level;
  // The refund adds half the price of every level from 0 up to the current one: 500 + 550 + 605 =
  // 1655 for the 1000 base at level 2. Level 1 is expected one below the exact 500 + 550, so even
  // reordering the float arithmetic in UpgradeProp can break these rows.
  int price, refund;
};

TEST(UpgradePropTest, PricesGrowByLevelAndRefundHalfOfEveryLevelBought) {
  const PriceCase cases[] = {
      {100, 1.1f, 0, 100, 49},     // the single-precision figure players have always been refunded
      {1000, 1.1f, 0, 1000, 500},
      {1000, 1.1f, 1, 1100, 1049},  // not 1050
      {1000, 1.1f, 2, 1210, 1655},
      {100, 1.0f, 2, 100, 150},     // a flat price: (L + 1) halves
  };
  for (const PriceCase& c : cases) {
    UpgradeProp prop;
    prop.multPovLevelCredits = c.factor;
    prop.SetCosts(static_cast<float>(c.base), static_cast<float>(c.base));
    prop.SetLevel(c.level);
    EXPECT_EQ(prop.Credits, c.price) << c.base << " level " << c.level;
    EXPECT_EQ(prop.RefundCredits, c.refund) << c.base << " level " << c.level;
  }
}

TEST(UpgradePropTest, TheDefaultHullHasAThousandAndStopsAtLevelTen) {
  UpgradeProp prop;
  EXPECT_EQ(prop.Credits, 100);
  EXPECT_EQ(prop.RefundCredits, 49);
  EXPECT_FLOAT_EQ(prop.CurrentValue, 1000);
  // Level 0 is the hull as bought, so ten upgrades reach the cap and double the value from 1000 to
  // 2000. The eleventh call below must leave the level alone.
  for (int i = 0; i < 10; ++i) prop.DoUpgrade();
  EXPECT_TRUE(prop.HasMaxLevel());
  EXPECT_FLOAT_EQ(prop.CurrentValue, 2000);
  prop.DoUpgrade();
  EXPECT_EQ(prop.Level(), 10);
}

TEST_F(Campaign2Test, ADefaultModuleRefundsHalfItsPriceAndAFixCostsATenthOfThat) {
  engine::GameObject* object = engine::GameObject::Create("Module");
  auto* module = object->AddComponent<ShipModule>();
  module->BaseInit(nullptr);
  EXPECT_EQ(module->RefundCredits(), 5500);
  EXPECT_EQ(module->RefundCrystals(), 2750);
  auto* repair = object->AddComponent<RepairWidget>();
  // A tenth of the 5500 credit refund. The cost follows the refund, so a change to the module's
  // refund moves its fix price too.
  EXPECT_EQ(repair->FixCost(*module), 550);
  module->AddDamage(5000);
  ASSERT_TRUE(module->IsDamaged);
  // One credit short: the fix must be refused and the module stay damaged. The exact 550 is then
  // enough and leaves 0, so the check is "at least", not "more than".
  PlayerController::Credits = 549;
  EXPECT_FALSE(repair->ButtonFix(*module));
  EXPECT_TRUE(module->IsDamaged);
  PlayerController::Credits = 550;
  EXPECT_TRUE(repair->ButtonFix(*module));
  EXPECT_EQ(PlayerController::Credits, 0);
  EXPECT_FALSE(module->IsDamaged);
  // A refund of 5555 shows 555.5 and charges 555.
  module->credits = 11110;
  // The module's refund is half its own credits plus the hull's refund. Clearing the hull's share
  // leaves 11110 / 2 = 5555, an amount whose tenth has a fraction to cut off.
  module->hull.RefundCredits = 0;
  EXPECT_FLOAT_EQ(repair->FixPrice(*module), 555.5f);
  EXPECT_EQ(repair->FixCost(*module), 555);
}

TEST(ActivatorTest, TheShopSwitchIsOnBetweenItsDatesBothIncluded) {
  ActivatorDateBetween december;
  december.startDateInclude = "01.12.2024";
  december.endDateInclude = "31.12.2024";
  EXPECT_FALSE(december.IsActiveOn(2024, 11, 30));
  EXPECT_TRUE(december.IsActiveOn(2024, 12, 1));
  EXPECT_TRUE(december.IsActiveOn(2024, 12, 31));
  EXPECT_FALSE(december.IsActiveOn(2025, 1, 1));
  // The end date stays valid and 15 December lies inside the original range, so only the malformed
  // start can switch the offer off. Dates need two-digit days, four-digit years, dots, no leading
  // space and a day that exists.
  for (const char* bad : {"1.12.2024", "01.12.24", " 01.12.2024", "31.02.2024", "01-12-2024"}) {
    ActivatorDateBetween odd = december;
    odd.startDateInclude = bad;
    EXPECT_FALSE(odd.IsActiveOn(2024, 12, 15)) << bad;
  }
  EXPECT_FALSE(Activator().IsActive());
}

TEST(ActivatorTest, ADatedOfferFollowsTheCalendarTheGameIsGiven) {
  ActivatorDateBetween winter;
  winter.startDateInclude = "01.12.2026";
  winter.endDateInclude = "31.01.2027";
  // The day is one number, year * 10000 + month * 100 + day, so later dates compare greater even
  // across the new year: 20270131 is the last day included and 20270201 is past it.
  ActivatorDateBetween::SetToday(20270131);
  EXPECT_TRUE(winter.IsActive());
  ActivatorDateBetween::SetToday(20270201);
  EXPECT_FALSE(winter.IsActive());
  EXPECT_EQ(ActivatorDateBetween::Today(), 20270201);
  // The given day is static state shared by every switch. Left set, it would carry over into
  // whatever runs later in the same process.
  ActivatorDateBetween::SetToday(std::nullopt);
  EXPECT_GT(ActivatorDateBetween::Today(), 20000101);
}

// [SECTION] Natural order

struct OrderCase {
  const char* x;
  const char* y;
  int sign;
};

// The comparer's callers may rely only on the sign for two real names, so results are reduced to
// -1, 0 or 1 before they are checked.
int Sign(int value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

TEST(AlphanumericCompareTest, DigitRunsCompareByValueAndTextRunsAsText) {
  const OrderCase cases[] = {
      {"Hull2", "Hull10", -1},
      {"Hull10", "Hullb", -1},
      {"A1", "A01", -1},   // equal run by run; the shorter first
      {"5x", "x5", -1},    // "5" against "x" as text
      {"Bow", "Bow", 0},
      {"bow", "Bow", -1},
      // Digit runs longer than any integer: compared without overflowing.
      {"M99999999999999999999", "M100000000000000000000", -1},
      {"M4294967297", "M4294967296", 1},
  };
  for (const OrderCase& c : cases) {
    EXPECT_EQ(Sign(AlphanumericCompare(std::string_view(c.x), std::string_view(c.y))), c.sign) << c.x << " vs " << c.y;
    // Swapping the arguments must flip the sign. A sort needs this, and a comparer that treats its
    // two sides differently would pass the first check alone.
    EXPECT_EQ(Sign(AlphanumericCompare(std::string_view(c.y), std::string_view(c.x))), -c.sign) << c.y << " vs " << c.x;
  }
  // A missing name sorts after a present one, and two missing names are equal.
  EXPECT_EQ(AlphanumericCompare(std::nullopt, std::string_view("a")), 1);
  EXPECT_EQ(AlphanumericCompare(std::string_view("a"), std::nullopt), -1);
  EXPECT_EQ(AlphanumericCompare(std::nullopt, std::nullopt), 0);
}

// [SECTION] Codes

class CodesTest : public Campaign2Test {
 protected:
  // A catalogue listing its middle modules out of natural order.
  ScriptableModulesShop* Catalogue() {
    // In natural order the middle modules are M1, M2, M10, with ranks 0, 1 and 2; in listed order
    // M10 would come first, so the codes show which order was used. The distribution gives the
    // ship energy to split: a ship without it is refused at load.
    nlohmann::json json = {
        {"modules",
         {Module("F2", "Forward"), Module("F1", "Forward"), Module("M10", "Middle"), Module("M2", "Middle"),
          Module("M1", "Middle"), Module("B1", "Back")}},
        {"ship", {{"modules", {"F1", "M1", "B1"}}, {"baseDistribution", {0, 0, 0, 10}}}}};
    shop_.Load(engine::JsonReader(json, "test/ModulesShop"));
    return &shop_;
  }
  // Each inner list is a pair led by a string, which makes the JSON library build an object
  // instead of an array.
  static nlohmann::json Module(const char* name, const char* type) { return {{"name", name}, {"type", type}}; }

  // Call Catalogue() first: with shop_ still empty, no name would be known and every module would
  // be made as a middle one.
  ModuleController* ShipOf(const std::vector<std::string>& names) {
    engine::GameObject* root = engine::GameObject::Create("Ship");
    auto* ship = root->AddComponent<ModuleController>();
    ship->catalogue = &shop_;
    ship->InitInstance();
    for (const std::string& name : names) {
      ShipModule* known = shop_.GetModuleByName(name);
      engine::GameObject* copy = known ? engine::Instantiate(known->gameObject(), &root->transform(), false)
                                       : engine::GameObject::Create(name, root);
      // The copy must carry the catalogue's name whatever Instantiate calls it, since the expected
      // codes go by name.
      copy->name = name;
      if (!known) copy->AddComponent<ShipModule>()->moduleType = EModuleType::Middle;
      copy->SetActive(true);
    }
    // Runs last, once every module is in place and active under the root.
    ship->Init();
    return ship;
  }

  // Owned by the fixture: the ships keep a plain pointer to it, and Catalogue() returns one.
  ScriptableModulesShop shop_;
};

TEST_F(CodesTest, AModuleIsCodedByItsRankAmongItsKindInNaturalOrder) {
  ScriptableModulesShop* shop = Catalogue();
  // F2 is second of its kind, giving 1; M10 is third, giving 2; M1 and B1 are first, giving 0.
  // Characters follow the order of the ship's modules.
  EXPECT_EQ(ShipOf({"F2", "M10", "M1", "B1"})->GetCodedModules(), "1200");
  // A name the catalogue lacks gets the count of its kind.
  EXPECT_EQ(ShipOf({"F1", "Mystery", "B1"})->GetCodedModules(), "030");
  EXPECT_EQ(shop->GetModuleByCode(EModuleType::Middle, '0')->gameObject()->name, "M1");
  EXPECT_EQ(shop->GetModuleByCode(EModuleType::Middle, '2')->gameObject()->name, "M10");
  EXPECT_EQ(shop->GetModuleByCode(EModuleType::Forward, '1')->gameObject()->name, "F2");
  // '3' is the character an unknown middle module is given, one past the last rank, so decoding it
  // yields null, not a wrong module.
  EXPECT_EQ(shop->GetModuleByCode(EModuleType::Middle, '3'), nullptr);
  EXPECT_EQ(shop->GetModuleByCode(EModuleType::Middle, 'w'), nullptr);
  // Ten digits, then the letters a to v: 10 + 22 = 32 characters, each one's index being the rank
  // it stands for. 'w' above is the first letter outside the set.
  const std::string& codes = ScriptableModulesShop::CharCodes();
  EXPECT_EQ(codes[9], '9');
  EXPECT_EQ(codes[10], 'a');
  EXPECT_EQ(codes[31], 'v');
  EXPECT_EQ(codes.size(), 32u);
}

TEST_F(Campaign2Test, TheStartingShipCodesItsModulesAndTurrets) {
  LoadScene();
  EXPECT_EQ(Ship().GetCodedModules(), "000");
  EXPECT_EQ(Ship().GetCodedTurrets().size(), 4u);
}

// [SECTION] Content refused at load, naming the asset and the field

struct BadContent {
  const char* what;
  nlohmann::json json;
  // The field name the error text must contain, so that whoever edits the content can find the bad
  // value.
  const char* field;
};

TEST(Campaign2ContentTest, ChaptersThatCannotFieldAWaveAreRefused) {
  const BadContent cases[] = {
      {"no kinds", {{"name", "C"}, {"listShips", nlohmann::json::array()}}, "listShips"},
      {"a kind worth 0 points", {{"name", "C"}, {"listShips", {{{"shipType", "Fighter"}, {"shipPoints", 0}}}}}, "shipPoints"},
  };
  for (const BadContent& c : cases) {
    C2Profile chapter;
    try {
      chapter.Load(engine::JsonReader(c.json, "Campaign2/Chapters/Bad"));
      // Reached only if Load returns normally. The failure is recorded without throwing, so the
      // remaining cases still run.
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const engine::AssetError& error) {
      std::string message = error.what();
      EXPECT_NE(message.find("Campaign2/Chapters/Bad"), std::string::npos) << message;
      EXPECT_NE(message.find(c.field), std::string::npos) << message;
    }
  }
}

TEST(Campaign2ContentTest, AStartingShipWithNoEnergyToSplitIsRefused) {
  nlohmann::json json = {{"modules", {{{"name", "F"}, {"type", "Forward"}}, {{"name", "B"}, {"type", "Back"}}}},
                         {"ship", {{"modules", {"F", "B"}}}}};
  ScriptableModulesShop shop;
  try {
    shop.Load(engine::JsonReader(json, "Campaign2/ModulesShop"));
    ADD_FAILURE() << "a ship with maxPower 0 was accepted";
  } catch (const engine::AssetError& error) {
    std::string message = error.what();
    EXPECT_NE(message.find("Campaign2/ModulesShop"), std::string::npos) << message;
    EXPECT_NE(message.find("maxPower"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace spacetd::test

namespace spacetd::test {
namespace {

TEST_F(Campaign2Test, AfterTheRoundAFixButtonFloatsOverEachDamagedModule) {
  LoadScene();
  Campaign().butWarp();
  Hit(0, 5000);
  // Module 1 is spared because it carries turrets: losing the last module with turrets would end
  // the round in defeat.
  Hit(2, 5000);
  Campaign().RoundCompleted();
  RepairWidget& repair = *Campaign().repairWidget;
  auto shown = [&repair] {
    std::vector<std::string> texts;
    // Buttons() also holds hidden ones kept for reuse, so only active entries count as shown.
    for (const auto& entry : repair.Buttons())
      if (entry.button->activeSelf()) texts.push_back(entry.button->GetComponentInChildren<engine::Text>(true)->text);
    return texts;
  };
  char bow[32];
  // The label rounds the float price, while the charge checked below comes from FixCost, which
  // truncates; at 555.5 the two would read 556 and 555.
  std::snprintf(bow, sizeof bow, "FIX %.0f", static_cast<double>(repair.FixPrice(Module(0))));
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_EQ(shown()[0], bow);
  int credits = PlayerController::Credits;
  Frames(1);  // placed over its module
  engine::UITest::Click(repair.Buttons()[0].button->Path());
  Frames(1);
  EXPECT_FALSE(Module(0).IsDamaged);
  // FixCost is read after the repair, which works because the price depends on the refund and not
  // on the damage.
  EXPECT_EQ(PlayerController::Credits, credits - repair.FixCost(Module(0)));
  // Shown again: one button left, the first one reused.
  Ship().ShowEditMode(EWidgetType::Turret);
  EXPECT_EQ(shown().size(), 1u);
  EXPECT_EQ(repair.Buttons().size(), 2u);
  // In the module and colour modes there are none.
  Ship().ShowEditMode(EWidgetType::Palette);
  EXPECT_TRUE(shown().empty());
}

}  // namespace
}  // namespace spacetd::test
