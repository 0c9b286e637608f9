// The modular ship: layout along its axis, hits per module, losses, repair in battle, the energy
// split and its outputs, and a ship that only the defeat rule can end.
#include "Campaign2Fixture.h"

namespace spacetd::test {
namespace {

// [SECTION] Layout and health on bare modules

// A ship of bare modules of the given lengths, each with one hull collider and 1000 health.
class BareShipTest : public Campaign2Test {
 protected:
  ModuleController* MakeShip(const std::vector<float>& lengths) {
    engine::GameObject* root = engine::GameObject::Create("Ship");
    auto* ship = root->AddComponent<ModuleController>();
    root->AddComponent<ModularHealth>();
    for (size_t i = 0; i < lengths.size(); ++i) {
      engine::GameObject* object = engine::GameObject::Create("M" + std::to_string(i), root);
      object->AddComponent<engine::BoxCollider>();
      object->AddComponent<ShipModule>()->length = lengths[i];
    }
    ship->InitInstance();
    ship->Init();
    Frames(1);  // the health component subscribes at its start
    return ship;
  }
};

TEST_F(BareShipTest, ModulesLieFrontToBackCentredOnTheShip) {
  ModuleController* ship = MakeShip({10, 20, 10});
  EXPECT_FLOAT_EQ(ship->ShipLength(), 40);
  EXPECT_FLOAT_EQ(ship->CameraSlideLimit(), 20);
  const float expected[] = {15, 0, -15};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(ship->Modules()[static_cast<size_t>(i)]->transform()->localPosition().z, expected[i]);
    EXPECT_FLOAT_EQ(ship->Modules()[static_cast<size_t>(i)]->Position().z, expected[i]);
  }
}

TEST_F(BareShipTest, AHitDamagesOnlyTheModuleItStruck) {
  ModuleController* ship = MakeShip({10, 10, 10});
  ModularHealth& health = *ship->Health();
  health.OnStart();
  ASSERT_FLOAT_EQ(health.CurrentHealth(), 3000);
  std::vector<ShipModule*> modules = ship->Modules();
  modules[0]->Health = 250;
  health.RecalcHealth();  // 2250
  auto hit = [&](int index, float damage) {
    health.AddDamage(EOwner::Fighter, EDamageType::Hit, damage, modules[static_cast<size_t>(index)]->ListColliders[0].Get());
  };
  hit(0, 100);
  EXPECT_FLOAT_EQ(modules[0]->Health, 150);
  EXPECT_FLOAT_EQ(health.CurrentHealth(), 2150);
  hit(0, 300);  // more than is left: lost, and the ship is the sum of the others
  EXPECT_FLOAT_EQ(modules[0]->Health, 0);
  EXPECT_TRUE(modules[0]->IsDamaged);
  EXPECT_FLOAT_EQ(health.CurrentHealth(), 2000);
  hit(0, 50);  // a lost module ignores hits
  EXPECT_FLOAT_EQ(health.CurrentHealth(), 2000);
  // A collider of no module is ignored.
  engine::GameObject* stray = engine::GameObject::Create("Stray");
  EXPECT_FALSE(health.AddDamage(EOwner::Fighter, EDamageType::Hit, 10, stray->AddComponent<engine::BoxCollider>()));
  EXPECT_EQ(health.index, -1);
  // Next round: the lost module stays at zero, the others are whole again.
  health.OnStart();
  EXPECT_FLOAT_EQ(modules[0]->Health, 0);
  EXPECT_FLOAT_EQ(modules[1]->Health, 1000);
  EXPECT_FLOAT_EQ(health.CurrentHealth(), 2000);
  // Fixed, it starts the round after at full health.
  modules[0]->FixIt();
  health.OnStart();
  EXPECT_FLOAT_EQ(modules[0]->Health, 1000);
}

TEST_F(BareShipTest, SurvivingHitsAfterRepairsNeverDestroyTheShip) {
  ModuleController* ship = MakeShip({10, 10});
  ModularHealth& health = *ship->Health();
  health.OnStart();
  std::vector<ShipModule*> modules = ship->Modules();
  // Repairs raise the modules only, so the ship's own total can run out while both modules stand.
  for (int i = 0; i < 40; ++i) {
    health.AddDamage(EOwner::Fighter, EDamageType::Hit, 90, modules[static_cast<size_t>(i % 2)]->ListColliders[0].Get());
    for (ShipModule* module : modules) module->Health = 1000;
  }
  EXPECT_FLOAT_EQ(health.CurrentHealth(), 0);
  EXPECT_FALSE(health.DeathTriggered());
  EXPECT_TRUE(ship->gameObject()->activeSelf());
  EXPECT_FALSE(ship->gameObject()->IsDestroying());
}

TEST_F(BareShipTest, AHullLevelAddsAHundredAndARandomTargetIsFoundEvenOnAWreck) {
  ModuleController* ship = MakeShip({10, 10});
  std::vector<ShipModule*> modules = ship->Modules();
  modules[0]->hull.SetLevel(3);
  modules[0]->RestoreHealth();
  EXPECT_EQ(modules[0]->MaxHealth, 1300);
  modules[0]->Health = 0;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ship->GetRandomModule(), modules[1]);
  modules[1]->Health = 0;
  EXPECT_NE(ship->GetRandomModule(), nullptr);
}

TEST_F(BareShipTest, InBattleAModuleRepairsAtTheRateOfThePowerSplit) {
  ModuleController* ship = MakeShip({10});
  ShipModule& module = *ship->Modules()[0];
  module.Health = 500;
  module.repairValue = 5;
  module.OnStart();  // without a power widget the rate stays as set
  EXPECT_FLOAT_EQ(module.Health, 501);  // at once: 5 a second for 0.2 s
  Seconds(1.1);  // five more steps of 0.2 s
  EXPECT_NEAR(module.Health, 506, 1e-3);
  module.OnEnd(EEndType::Win);
  Seconds(1.0);
  EXPECT_NEAR(module.Health, 506, 1e-3);
}

// [SECTION] The power split

class PowerTest : public Campaign2Test {
 protected:
  PowerWidget& Widget() {
    if (!widget_) {
      widget_ = engine::GameObject::Create("Power")->AddComponent<PowerWidget>();
      widget_->InitInstance();
    }
    return *widget_;
  }
  PowerWidget* widget_ = nullptr;
};

struct SplitCase {
  EnergyDistribution fixed;
  float damage, repair, cooling;
};

TEST_F(PowerTest, TheDefaultSplitFillsEachChannelTowardAThirdAndIsScaledToThePool) {
  const SplitCase cases[] = {
      {{20, 10, 30, 60}, 20, 30, 10},  // a = 40
      {{90, 0, 0, 30}, 0, 15, 15},     // (0, 40, 40) scaled by 30 / 80
      {{10, 10, 10, 0}, 0, 0, 0},      // no pool: every channel at its fixed energy
  };
  for (const SplitCase& c : cases) {
    PowerWidget& power = Widget();
    power.playerDistribution.Clear();
    power.InvalidateEnergyDistribution(c.fixed);
    EXPECT_NEAR(power.playerDistribution.DamageEnergy, c.damage, 1e-4);
    EXPECT_NEAR(power.playerDistribution.RepairEnergy, c.repair, 1e-4);
    EXPECT_NEAR(power.playerDistribution.CoolingEnergy, c.cooling, 1e-4);
  }
}

TEST_F(PowerTest, TheChannelsGiveTheDamageFactorRepairRateAndCoolingRate) {
  PowerWidget& power = Widget();
  std::vector<float> events;
  power.OnDamageChange.Subscribe([&](float v) { events.push_back(v); });
  power.OnRepairChange.Subscribe([&](float v) { events.push_back(v); });
  power.OnCoolingChange.Subscribe([&](float v) { events.push_back(v); });
  power.InvalidateEnergyDistribution({20, 10, 30, 60});
  EXPECT_FLOAT_EQ(power.DamageFactor, 0.4f);
  EXPECT_FLOAT_EQ(power.RepairValue, 1.2f);
  EXPECT_FLOAT_EQ(power.CoolingRate, 12);
  EXPECT_FLOAT_EQ(power.maxPower, 90);
  EXPECT_EQ(PowerWidget::Percent(power.energyDistribution.TotalPower() / 100), "120 %");
  EXPECT_EQ(events, (std::vector<float>{0.4f, 1.2f, 12}));
  // A module lost: the pool shrinks from 60 to 40 and every share by the same 2/3.
  events.clear();
  power.InvalidateEnergyDistribution({20, 10, 30, 40});
  EXPECT_NEAR(power.playerDistribution.DamageEnergy, 20 * 2.0f / 3, 1e-4);
  EXPECT_NEAR(power.playerDistribution.RepairEnergy, 30 * 2.0f / 3, 1e-4);
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(PowerTest, ASliderTakesOnlyWhatThePoolHasLeft) {
  PowerWidget& power = Widget();
  power.InvalidateEnergyDistribution({20, 10, 30, 60});
  power.OnDamage(20 + 10);  // damage share 20 -> 10
  EXPECT_NEAR(power.playerDistribution.VariableEnergy, 10, 1e-4);
  power.OnDamage(20 + 20);  // takes the 10 unassigned back
  EXPECT_NEAR(power.playerDistribution.VariableEnergy, 0, 1e-4);
  EXPECT_FLOAT_EQ(power.SliderMax(20, power.playerDistribution.DamageEnergy), 40);
  power.OnDamage(500);  // nothing left to take
  EXPECT_FLOAT_EQ(power.DamageFactor, 0.4f);
  power.OnDamage(0);  // never below the fixed energy
  EXPECT_FLOAT_EQ(power.DamageFactor, 0.2f);
}

TEST_F(PowerTest, ASavedSplitIsScaledToUseTheWholePoolOfTheLoadedShip) {
  PowerWidget& power = Widget();
  engine::GameObject::Create("Ship")->AddComponent<ModuleController>()->InitInstance();
  ModuleController::Instance()->baseDistribution = {0, 0, 0, 120};
  ModuleController::Instance()->InvalidateEnergyDistribution(false);
  tavro::CampaignState state;
  state.PowerState = std::make_shared<tavro::PowerState>();
  state.PowerState->damageValue = 0.2f;
  state.PowerState->repairValue = 0.1f;
  state.PowerState->coolingValue = 0.3f;
  power.OnLoad(state);
  power.OnLoaded();
  EXPECT_NEAR(power.playerDistribution.DamageEnergy, 40, 1e-3);
  EXPECT_NEAR(power.playerDistribution.RepairEnergy, 20, 1e-3);
  EXPECT_NEAR(power.playerDistribution.CoolingEnergy, 60, 1e-3);
  tavro::CampaignState saved;
  power.OnSave(saved);
  EXPECT_NEAR(saved.PowerState->damageValue, 0.4f, 1e-5);
}

// [SECTION] In the scene

TEST_F(Campaign2Test, ALostModuleTakesItsEnergyAndTurretsWithIt) {
  LoadScene();
  Campaign().butWarp();
  float poolBefore = Ship().FixedDistribution().VariableEnergy;
  float damageBefore = Campaign().powerWidget->DamageFactor;
  Hit(0, 5000);
  EXPECT_LT(Ship().FixedDistribution().VariableEnergy, poolBefore);
  EXPECT_LT(Campaign().powerWidget->DamageFactor, damageBefore);
  EXPECT_EQ(Ship().GetAliveTurrets(), 3);
  EXPECT_FLOAT_EQ(Ship().Health()->CurrentHealth(), 2000);
}

}  // namespace
}  // namespace spacetd::test
