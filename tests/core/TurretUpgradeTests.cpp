// Turret upgrades and the money around them: prices from the cost tables, refunds that never
// pay back more than half of what was paid, levels and their caps, values pushed into the weapon,
// and a balance that never goes below zero whatever changed before a purchase was confirmed.
#include "CombatFixture.h"
#include "core/Economy.h"
#include "core/Station.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "core/TurretState.h"

namespace spacetd::test {
namespace {

class UpgradeTest : public CombatTest {
 protected:
  // A two-muzzle gun priced 1000 credits and 50 crystals, its prices from the default tables.
  UpgradeTurret* MakeTurret(int credits = 1000, int crystals = 50) {
    ZWeaponProjectile* gun = MakeGun(2, 1);
    auto* turret = gun->gameObject()->AddComponent<UpgradeTurret>();
    turret->credits = credits;
    turret->crystals = crystals;
    for (UpgradeAttr* attribute : {&turret->accuracy, &turret->damage, &turret->ammoSpeed, &turret->fireRate,
                                   &turret->heatCapacity, &turret->heatPerShot, &turret->ammoTurningSpeed}) {
      attribute->isEnabled = true;
      attribute->minValue = 1;
      attribute->maxValue = 11;
    }
    turret->fireRate.minValue = 2;
    turret->fireRate.maxValue = 4;
    turret->InitPrefab(UpgradeCost{}, UpgradeCost{});
    return turret;
  }
  static void Balance(int credits, int crystals) {
    PlayerController::Credits = credits;
    PlayerController::Crystals = crystals;
  }
};

TEST_F(UpgradeTest, PricesComeFromTheTurretsPriceAndTheCostTables) {
  UpgradeTurret* turret = MakeTurret();
  EXPECT_EQ(turret->damage.baseCost, 100);
  EXPECT_EQ(turret->damage.addCostPerLvl, 100);
  EXPECT_EQ(turret->damage.baseCrystals, 5);
  EXPECT_EQ(turret->damage.addCrystalsPerLvl, 5);
  EXPECT_EQ(turret->ammoTurningSpeed.baseCost, 100);
  EXPECT_EQ(turret->ammoTurningSpeed.addCostPerLvl, 50);
  EXPECT_EQ(turret->heatCapacity.baseCost, 200);
  EXPECT_EQ(turret->heatCapacity.addCostPerLvl, 25);

  // Level L + 1 costs base + increment x (L + 1) credits, and crystals from level 6 on.
  struct Row {
    int fromLevel, credits, crystals;
  };
  for (Row row : {Row{0, 200, 0}, Row{1, 300, 0}, Row{4, 600, 0}, Row{5, 700, 5}, Row{6, 800, 10}}) {
    turret->damage.level = row.fromLevel;
    EXPECT_EQ(turret->damage.UpgradeCost(), row.credits) << "from level " << row.fromLevel;
    EXPECT_EQ(turret->damage.UpgradeCrystals(), row.crystals) << "from level " << row.fromLevel;
  }

  // The multipliers scale each table; the first crystal level comes from the turret.
  turret->creditsMultiplier = 1.5f;
  turret->crystalsMultiplier = 2;
  turret->crystalsAfterLvl = 3;
  turret->InitUpgradeCost(UpgradeCost{}, UpgradeCost{});
  EXPECT_EQ(turret->damage.baseCost, 150);
  EXPECT_EQ(turret->damage.baseCrystals, 10);
  EXPECT_EQ(turret->damage.availabeAfterLvl, 3);
}

TEST_F(UpgradeTest, BuyingLevelsPaysTheirPricesAndRefundsHalf) {
  UpgradeTurret* turret = MakeTurret();
  Balance(500, 0);
  EXPECT_TRUE(turret->UpgradeDamage(false));
  EXPECT_TRUE(turret->UpgradeDamage(false));
  EXPECT_EQ(PlayerController::Credits, 0);
  EXPECT_EQ(turret->damage.level, 2);
  EXPECT_EQ(turret->damage.RefundCredits(), 250);
  EXPECT_EQ(turret->RefundCredits(), 500 + 250);
  EXPECT_EQ(turret->RefundCrystals(), 25);

  // Seven levels: the crystal levels 6 and 7 cost 5 and 10; 2 x (5 x 3 + 10) / 4 = 12 of the 15
  // come back.
  turret->damage.level = 7;
  EXPECT_EQ(turret->damage.RefundCrystals(), 12);
  for (int level = 0; level <= 10; ++level) {
    turret->damage.level = level;
    int paidCredits = 0, paidCrystals = 0;
    for (int from = 0; from < level; ++from) {
      UpgradeAttr step = turret->damage;
      step.level = from;
      paidCredits += step.UpgradeCost();
      paidCrystals += step.UpgradeCrystals();
    }
    EXPECT_EQ(turret->damage.RefundCredits(), paidCredits / 2) << "level " << level;
    EXPECT_LE(turret->damage.RefundCrystals(), paidCrystals) << "level " << level;
  }
}

// A steep increment: the first crystal level costs nothing, and the rule's 5 for it is capped at 0.
TEST_F(UpgradeTest, ACrystalRefundNeverPassesWhatWasPaid) {
  UpgradeAttr attr;
  attr.maxLevel = 10;
  attr.availabeAfterLvl = 5;
  attr.baseCrystals = 0;
  attr.addCrystalsPerLvl = 10;
  struct Case { int level, refund; };
  // paid: level 6 -> 0, level 7 -> 0 + 10, level 8 -> 0 + 10 + 20
  for (Case c : {Case{5, 0}, Case{6, 0}, Case{7, 10}, Case{8, 30}}) {
    attr.level = c.level;
    EXPECT_EQ(attr.RefundCrystals(), c.refund) << "level " << c.level;
  }
}

// The inventory sells records, not mounted turrets: the figure must come from the record's levels
// and leave the catalogue's own turret as it was.
TEST_F(UpgradeTest, ARecordsRefundIsWorkedOutOnACopy) {
  UpgradeTurret* turret = MakeTurret();
  TurretState record;
  record.lvlDamage = 2;
  record.lvlAccuracy = 99;  // an edited save: counted as the top level, never past it
  TurretRefund refund = turret->RefundFor(record);
  UpgradeAttr top = turret->accuracy;
  top.level = top.maxLevel;
  EXPECT_EQ(refund.credits, 500 + 250 + top.RefundCredits());
  EXPECT_EQ(refund.crystals, 25 + top.RefundCrystals());
  EXPECT_EQ(turret->damage.level, 0);
  EXPECT_EQ(turret->accuracy.level, 0);
}

TEST_F(UpgradeTest, AnUpgradeThatCannotBePaidIsAtItsTopOrMissingChangesNothing) {
  UpgradeTurret* turret = MakeTurret();
  Balance(199, 0);
  EXPECT_FALSE(turret->UpgradeDamage(false));
  EXPECT_EQ(PlayerController::Credits, 199);
  EXPECT_EQ(turret->damage.level, 0);

  Balance(100000, 0);
  turret->damage.level = 5;  // the next level wants 5 crystals
  EXPECT_FALSE(turret->UpgradeDamage(false));
  EXPECT_EQ(turret->damage.level, 5);

  // Money enough for any level: only the cap or a missing attribute refuses now.
  Balance(100000, 100000);
  turret->damage.level = 9;
  ASSERT_TRUE(turret->UpgradeDamage(false)) << "the last level below the cap is for sale";
  EXPECT_EQ(turret->damage.level, 10);
  const int credits = PlayerController::Credits, crystals = PlayerController::Crystals;
  EXPECT_FALSE(turret->UpgradeDamage(false)) << "already at the top level";
  EXPECT_EQ(turret->damage.level, 10);
  EXPECT_FALSE(turret->UpgradeDPS(false));  // not on this turret
  EXPECT_FALSE(turret->Upgrade(12, false));
  EXPECT_EQ(PlayerController::Credits, credits);
  EXPECT_EQ(PlayerController::Crystals, crystals);
}

// A price below zero in either currency is refused whole: paying it would hand the player money.
TEST_F(UpgradeTest, ANegativePriceInEitherCurrencyIsRefusedAndPaysNothing) {
  struct Case {
    int credits, crystals;
  };
  for (Case c : {Case{-5, 0}, Case{0, -5}, Case{100, -1}, Case{-1, 10}, Case{-5, -5}}) {
    Balance(1000, 100);
    EXPECT_FALSE(Economy::CanPay(c.credits, c.crystals)) << c.credits << " credits, " << c.crystals << " crystals";
    EXPECT_FALSE(Economy::Pay(c.credits, c.crystals)) << c.credits << " credits, " << c.crystals << " crystals";
    EXPECT_EQ(PlayerController::Credits, 1000);
    EXPECT_EQ(PlayerController::Crystals, 100);
  }
  // The same balance pays an honest price in both.
  EXPECT_TRUE(Economy::Pay(100, 10));
  EXPECT_EQ(PlayerController::Credits, 900);
  EXPECT_EQ(PlayerController::Crystals, 90);
}

// In a match the buyer pays at once and the level comes back through the network.
TEST_F(UpgradeTest, AFakeUpgradePaysAndTheNetworkRaisesTheLevel) {
  UpgradeTurret* turret = MakeTurret();
  Balance(1000, 0);
  EXPECT_TRUE(turret->UpgradeFireRate(true));
  EXPECT_EQ(PlayerController::Credits, 1000 - turret->fireRate.UpgradeCost());
  EXPECT_EQ(turret->fireRate.level, 0);
  turret->ApplyNet(6);
  EXPECT_EQ(turret->fireRate.level, 1);

  turret->fireRate.level = 10;
  turret->ApplyNet(6);
  EXPECT_EQ(turret->fireRate.level, 10);
  auto* gun = static_cast<ZWeaponProjectile*>(turret->Weapon());
  EXPECT_FLOAT_EQ(gun->fireRate, 2.0f / 4.0f);
  turret->ApplyNet(10);
  turret->ApplyNet(11);
  EXPECT_EQ(turret->TotalUpgrades(), 10);
  EXPECT_FLOAT_EQ(turret->UpgradesComplete(), 10.0f / 70.0f);
}

// Between choosing and confirming the balance may change (a refund, another purchase, a
// round's reward): paying tests it again, so it never goes below zero.
TEST_F(UpgradeTest, PayingTestsTheBalanceAgainAndNeverGoesBelowZero) {
  UpgradeTurret* turret = MakeTurret(800, 10);
  Balance(800, 10);
  ASSERT_TRUE(turret->CanBuy());
  PlayerController::Credits = 500;  // spent elsewhere before the purchase was confirmed
  EXPECT_FALSE(turret->PayPrice());
  EXPECT_EQ(PlayerController::Credits, 500);
  EXPECT_EQ(PlayerController::Crystals, 10);
  PlayerController::Credits = 900;
  EXPECT_TRUE(turret->PayPrice());
  EXPECT_EQ(PlayerController::Credits, 100);
  EXPECT_EQ(PlayerController::Crystals, 0);

  // An upgrade level, paid directly, behaves the same.
  Balance(150, 0);
  EXPECT_FALSE(turret->damage.DoUpgrade(false));
  EXPECT_EQ(PlayerController::Credits, 150);
  EXPECT_EQ(turret->damage.level, 0);
  EXPECT_FALSE(Economy::Pay(-5, 0));
  Economy::Refund(-5, -5);
  EXPECT_EQ(PlayerController::Credits, 150);
}

TEST_F(UpgradeTest, ApplyAllPushesEveryValueIntoTheWeapon) {
  UpgradeTurret* turret = MakeTurret();
  turret->fireRate.level = 10;  // 4 shots a second on two muzzles: a 0.5 s cycle
  turret->accuracy.minValue = 90;
  turret->accuracy.maxValue = 100;
  turret->accuracy.level = 5;   // 95: a spread of 0.5 degrees
  turret->damage.level = 3;     // 1 + 10 x 3 / 10 = 4
  turret->heatPerShot.level = 10;
  turret->heatCapacity.level = 0;
  turret->ApplyAll();
  auto* gun = static_cast<ZWeaponProjectile*>(turret->Weapon());
  EXPECT_FLOAT_EQ(gun->fireRate, 0.5f);
  EXPECT_FLOAT_EQ(gun->accuracy, 0.5f);
  EXPECT_FLOAT_EQ(gun->damagePerHit, 4);
  EXPECT_FLOAT_EQ(gun->heatPerShot, 11);
  EXPECT_FLOAT_EQ(gun->heatCapacity, 1);
  EXPECT_EQ(turret->BarrelsAmount(), 2);
  EXPECT_FLOAT_EQ(turret->GetTurretDPS(), 4 * 4);
  EXPECT_FLOAT_EQ(turret->GetTurretHeat(), 2 * 11 * 4);
  EXPECT_FLOAT_EQ(turret->GetTurretMaxDPS(), 11 * 4);
}

TEST_F(UpgradeTest, StatBarsFillByValueAndFallingAttributesByWhatTheyAreBelow) {
  UpgradeAttr heat;
  heat.isEnabled = true;
  heat.minValue = 10;
  heat.maxValue = 4;
  heat.level = 5;
  EXPECT_FLOAT_EQ(heat.CurrentValue(), 7);
  EXPECT_FLOAT_EQ(heat.IndicatorValue(12), (12 - 7) / 12.0f);
  EXPECT_FLOAT_EQ(heat.IndicatorAddValue(12), (12 - 6.4f) / 12.0f);
  EXPECT_FLOAT_EQ(heat.IndicatorMaxUpgradeValue(12), (12 - 4) / 12.0f);
  UpgradeAttr damage;
  damage.level = 10;
  EXPECT_FLOAT_EQ(damage.IndicatorAddValue(20), 0.5f);  // the top level shows the maximum
  EXPECT_FLOAT_EQ(damage.IndicatorValue(0), 0);          // no bar at all: nothing, never a division by zero
}

// The station's hull and repair rows buy through the same attribute, and the same re-test of
// the balance applies.
TEST_F(UpgradeTest, StationRowsPayLikeTurretRowsAndNetworkLevelsStopAtTheTop) {
  engine::GameObject* holder = engine::GameObject::Create("Station");
  auto* station = holder->AddComponent<Station>();
  station->hull.isEnabled = true;
  station->hull.minValue = 100;
  station->hull.maxValue = 300;
  station->hull.maxLevel = 2;
  station->repair.isEnabled = true;
  Balance(station->hull.UpgradeCost() - 1, 0);
  EXPECT_FALSE(station->UpgradeHull(false));
  EXPECT_EQ(station->hull.level, 0);
  PlayerController::Credits += 1;
  EXPECT_TRUE(station->UpgradeHull(false));
  EXPECT_EQ(PlayerController::Credits, 0);
  EXPECT_EQ(station->hull.level, 1);
  station->ApplyNet(Station::kHullUpgradeId);
  station->ApplyNet(Station::kHullUpgradeId);
  EXPECT_EQ(station->hull.level, 2);
  EXPECT_FLOAT_EQ(station->Hull, 300);
  Balance(1000000, 1000000);
  EXPECT_FALSE(station->UpgradeHull(false));
}

}  // namespace
}  // namespace spacetd::test
