// The second campaign's HUD widgets as the scene builds them: the power panel's sliders and bars
// on their common scale, the module health bars' icons and their mirroring for either hand, the
// dummy turrets on module previews, the engines dying down on defeat and the inventory's preview.
#include "Campaign2Fixture.h"

#include "campaign2/InventoryWindow2.h"
#include "campaign2/ModuleWidget.h"
#include "campaign2/SmartBot.h"
#include "campaign2/UIModulesHealth.h"
#include "campaign2/UIWidget.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/World.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/UIPath.h"
#include "rounds/PlayerController.h"
#include "rounds/TurretPreview.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/Slider.h"

namespace spacetd::test {
namespace {

// [SECTION] The power panel

// Fixed energy (20, 10, 30) with a pool of 60: the default split is (20, 30, 10), every channel
// at 40 of the longest possible 90. The table walks two slider moves from there.
TEST_F(Campaign2Test, ThePowerSlidersSpanWhatThePoolLeavesOnTheChannelsCommonScale) {
  LoadScene();
  PowerWidget& power = *PowerWidget::Instance();
  Campaign().buttonPowerMode->GetComponent<engine::Button>()->onClick.Invoke();
  ASSERT_TRUE(power.IsShown());
  power.playerDistribution.Clear();
  power.InvalidateEnergyDistribution({20, 10, 30, 60});
  struct Channel {
    engine::Slider* slider;
    engine::Image *fixed, *current, *max;
  };
  const Channel channels[] = {{power.damageSlider.Get(), power.damageFixed.Get(), power.damageCurrent.Get(), power.damageMax.Get()},
                              {power.repairSlider.Get(), power.repairFixed.Get(), power.repairCurrent.Get(), power.repairMax.Get()},
                              {power.coolingSlider.Get(), power.coolingFixed.Get(), power.coolingCurrent.Get(), power.coolingMax.Get()}};
  struct Step {
    const char* what;
    int moved;  // channel whose slider is dragged (-1: none)
    float to;
    float value[3], max[3];
    const char* texts[4];  // damage, repair used, repair value, cooling
  } steps[] = {
      {"the default split", -1, 0, {40, 40, 40}, {40, 40, 40}, {"40 %", "40 %", "1.2", "40 %"}},
      // Damage down by 10: 10 of the pool unassigned lifts the other two tops by 10.
      {"damage to 30", 0, 30, {30, 40, 40}, {40, 50, 50}, {"30 %", "40 %", "1.2", "40 %"}},
      // Repair takes those 10: nothing is left, every top drops to its value.
      {"repair to 50", 1, 50, {30, 50, 40}, {30, 50, 40}, {"30 %", "50 %", "1.5", "40 %"}},
  };
  const float fixed[3] = {20, 10, 30}, scale = 90;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.moved >= 0) channels[step.moved].slider->SetValue(step.to);
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE("channel " + std::to_string(c));
      const Channel& channel = channels[c];
      ASSERT_TRUE(channel.slider && channel.fixed && channel.current && channel.max);
      EXPECT_NEAR(channel.slider->minValue(), fixed[c], 1e-3);
      EXPECT_NEAR(channel.slider->maxValue(), step.max[c], 1e-3);
      EXPECT_NEAR(channel.slider->value(), step.value[c], 1e-3);
      auto* rect = engine::RectTransform::Of(channel.slider->gameObject());
      EXPECT_NEAR(rect->anchorMin().y, fixed[c] / scale, 1e-4);
      EXPECT_NEAR(rect->anchorMax().y, step.max[c] / scale, 1e-4);
      EXPECT_NEAR(channel.fixed->fillAmount(), fixed[c] / scale, 1e-4);
      EXPECT_NEAR(channel.current->fillAmount(), step.value[c] / scale, 1e-4);
      EXPECT_NEAR(channel.max->fillAmount(), step.max[c] / scale, 1e-4);
    }
    EXPECT_EQ(power.textDamageUsed->text, step.texts[0]);
    EXPECT_EQ(power.textRepairUsed->text, step.texts[1]);
    EXPECT_EQ(power.textRepairValue->text, step.texts[2]);
    EXPECT_EQ(power.textCoolingValue->text, step.texts[3]);
  }
  EXPECT_NEAR(power.DamageFactor, 0.3f, 1e-5);
  EXPECT_NEAR(power.RepairValue, 1.5f, 1e-5);
  EXPECT_EQ(power.textPowerValue->text, "120 %");
  // The widget setting its own sliders moves no share.
  power.InvalidateEnergyDistribution({20, 10, 30, 60});
  EXPECT_NEAR(power.playerDistribution.RepairEnergy, 40, 1e-3);
}

// [SECTION] Module health bars

class HandedCampaign2Test : public Campaign2Test {
 protected:
  void SetUp() override {
    Campaign2Test::SetUp();
    engine::PlayerPrefs::Reset();
    engine::Screen::width = 1280;
    engine::Screen::height = 720;
  }
  void TearDown() override {
    engine::PlayerPrefs::Reset();
    Campaign2Test::TearDown();
  }
};

// The list stands across from the thumb controls: on the left for a right-handed player, on the
// right for a left-handed one, each bar with its icon and the start of its fill at that edge and
// its numbers reading the right way.
TEST_F(HandedCampaign2Test, HealthBarsShowTheModulesIconsAndTurnTowardTheEdgeTheyStandAt) {
  for (bool lefthanded : {false, true}) {
    SCOPED_TRACE(lefthanded ? "left-handed" : "right-handed");
    ResetCampaign2();
    // What the settings window stores (it alone writes the quality, which makes the store read).
    engine::PlayerPrefs::SetInt("GraphicsQuality", 5);
    engine::PlayerPrefs::SetInt("Lefthanded", lefthanded ? 1 : 0);
    LoadScene();
    Campaign().butWarp();
    Frames(3);
    UIModulesHealth& bars = *UIModulesHealth::Instance();
    std::vector<ShipModule*> modules = Ship().Modules();
    ASSERT_EQ(bars.ShownBars(), static_cast<int>(modules.size()));
    float lastTop = 1e9f;
    for (size_t i = 0; i < modules.size(); ++i) {
      // The back module's bar first, at the top.
      UIModuleHealth& bar = *bars.list[modules.size() - 1 - i].Get();
      SCOPED_TRACE(bar.module->gameObject()->name);
      EXPECT_EQ(bar.module.Get(), modules[modules.size() - 1 - i]);
      ASSERT_TRUE(bar.imageMaskIcon);
      EXPECT_EQ(bar.imageMaskIcon->sprite, bar.module->icon);
      EXPECT_FALSE(bar.module->icon.empty());
      engine::Rect whole = engine::RectTransform::Of(bar.gameObject())->GetWorldRect();
      EXPECT_LT(whole.yMax(), lastTop + 0.5f);
      lastTop = whole.yMin();
      engine::Rect icon = bar.imageMaskIcon->rectTransform()->GetWorldRect();
      engine::RectTransform* track = bar.imageFill->rectTransform();
      float fillStart = track->LocalToScreen({track->rect().xMin(), 0}).x;
      float fillEnd = track->LocalToScreen({track->rect().xMax(), 0}).x;
      if (lefthanded) {
        EXPECT_GT(whole.xMin(), 640);
        EXPECT_GT(icon.xMin(), fillStart - 0.5f);
        EXPECT_GT(fillStart, fillEnd);
      } else {
        EXPECT_LT(whole.xMax(), 640);
        EXPECT_LT(icon.xMax(), fillStart + 0.5f);
        EXPECT_LT(fillStart, fillEnd);
      }
      for (engine::Text* text : {bar.textHull.Get(), bar.textPercent.Get()}) {
        engine::Vector2 left = text->rectTransform()->LocalToScreen({-1, 0});
        engine::Vector2 right = text->rectTransform()->LocalToScreen({1, 0});
        EXPECT_LT(left.x, right.x) << "a mirrored text";
      }
      EXPECT_EQ(bar.textPercent->text, "100 %");
    }
  }
}

// [SECTION] Previews, engines and the inventory's preview

TEST_F(Campaign2Test, AModulePreviewCarriesADummyTurretOfEachSpotsSizeUntilItIsBought) {
  LoadScene();
  ModuleWidget& editor = *ModuleWidget::Instance();
  Ship().ShowEditMode(EWidgetType::Module);
  editor.OpenShop(0);
  ShipModule* hold = editor.GetPrefabByName("Hold2");
  ASSERT_NE(hold, nullptr);
  editor.SelectPrefabModule(*hold, false);
  ShipModule* preview = editor.selectedModule.Get();
  ASSERT_TRUE(preview && preview->isTemplate);
  struct Expect {
    const char* dummy;
  } spots[] = {{"DummyMedium"}, {"DummyMedium"}, {"DummyLarge"}};
  ASSERT_EQ(preview->CountSpots(), 3);
  for (int i = 0; i < 3; ++i) {
    TurretSpot& spot = *preview->listSpots[static_cast<size_t>(i)];
    ASSERT_TRUE(spot.demo) << "spot " << i;
    EXPECT_EQ(spot.demo->name.rfind(spots[i].dummy, 0), 0u) << spot.demo->name;
    EXPECT_EQ(spot.demo->GetComponentInChildren<UpgradeTurret>(true), nullptr);
    EXPECT_FALSE(spot.turret);
  }
  PlayerController::Credits = 100000;
  PlayerController::Crystals = 100000;
  editor.ButtonUpgrade();
  ASSERT_FALSE(preview->isTemplate);
  Frames(1);
  for (const auto& spot : preview->listSpots) EXPECT_FALSE(spot->demo);
}

TEST_F(Campaign2Test, OnDefeatTheEnginesDieDownOverTwoSecondsAndALoadLightsThemAgain) {
  LoadScene();
  std::vector<engine::Transform*> engines = Ship().EngineEffects();
  ASSERT_EQ(engines.size(), 2u);
  for (engine::Transform* effect : engines) EXPECT_NE(effect->gameObject()->GetComponent<engine::ParticleSystem>(), nullptr);
  Campaign().butWarp();
  Frames(2);
  Campaign2::OnEnd.Invoke(EEndType::Defeat);
  Seconds(1);
  for (engine::Transform* effect : engines) {
    EXPECT_GT(effect->localScale().x, 0.35f);
    EXPECT_LT(effect->localScale().x, 0.65f);
  }
  Seconds(1.1);
  for (engine::Transform* effect : Ship().EngineEffects()) EXPECT_EQ(effect->localScale().x, 0);
  // A won round leaves them burning.
  Campaign().Restart();
  Frames(1);
  ASSERT_EQ(Ship().EngineEffects().size(), 2u);
  for (engine::Transform* effect : Ship().EngineEffects()) EXPECT_EQ(effect->localScale().x, 1);
  Campaign2::OnEnd.Invoke(EEndType::Win);
  Seconds(2.5);
  for (engine::Transform* effect : Ship().EngineEffects()) EXPECT_EQ(effect->localScale().x, 1);
}

// A lost module's lights go off with the power-off sound where it is; fixed, they come on with
// the power-on sound.
TEST_F(Campaign2Test, ALostModulePowersDownAudiblyAndAFixedOnePowersUp) {
  LoadScene();
  ASSERT_TRUE(Ship().soundPowerOn && Ship().soundPowerOff);
  auto playing = [](const std::shared_ptr<engine::AudioClip>& clip) {
    int count = 0;
    for (engine::AudioSource* source : engine::World::FindObjectsOfType<engine::AudioSource>())
      if (source->clip == clip && source->isPlaying()) ++count;
    return count;
  };
  Campaign().butWarp();
  Frames(2);
  Hit(0, 5000);
  Frames(1);
  ASSERT_TRUE(Module(0).IsDamaged);
  EXPECT_EQ(playing(Ship().soundPowerOff), 1);
  EXPECT_EQ(playing(Ship().soundPowerOn), 0);
  Module(0).FixIt();
  Frames(1);
  EXPECT_EQ(playing(Ship().soundPowerOn), 1);
}

TEST_F(Campaign2Test, TheInventoryPreviewsTheSelectedTurretWithItsLevelsAndClearsItOnClose) {
  LoadScene();
  TurretSpot& spot = *Module(1).listSpots[0];
  UIWidget::Instance()->Open(&spot);
  InventoryWindow2& inventory = *engine::UIPath::Find("Hud/Inventory2", true)->GetComponent<InventoryWindow2>();
  auto stored = TurretSpot::RecordOf(*Module(0).listSpots[0]->turret);
  stored->lvlDamage = 3;
  Campaign().GetInventory().push_back(stored);
  inventory.Open();
  // Opening shows the spot's own turret.
  ASSERT_TRUE(inventory.turretPreview);
  EXPECT_EQ(inventory.turretPreview->gameObject()->name, spot.turret->gameObject()->name);
  EXPECT_EQ(inventory.turretPreview->GetComponent<SmartBot>(), nullptr);
  EXPECT_TRUE(inventory.preview->activeSelf());
  inventory.Click(inventory.listItems.front().Get());
  Frames(1);
  ASSERT_TRUE(inventory.turretPreview);
  EXPECT_EQ(inventory.turretPreview->gameObject()->name, *stored->turretName);
  EXPECT_EQ(inventory.turretPreview->TotalUpgrades(), stored->GetLevel());
  EXPECT_EQ(inventory.turretPreview->gameObject()->layer(), kPreviewLayer);
  inventory.Close();
  Frames(1);
  EXPECT_FALSE(inventory.turretPreview);
  EXPECT_FALSE(inventory.preview->activeSelf());
}

}  // namespace
}  // namespace spacetd::test
