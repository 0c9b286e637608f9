// PowerWidget: the player's split of the ship's variable energy among damage, repair and cooling,
// and the three factors it gives: the turrets' damage factor, the modules' repair rate in battle
// and the turrets' cooling rate. Each module adds fixed energy to the channels and to the pool; a
// module lost in battle shrinks the pool and the split is rescaled at once.
#pragma once
#include <array>
#include <string>

#include "frontend/CampaignState.h"
#include "campaign2/EnergyDistribution.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace spacetd {

using FloatHandler = engine::Event<float>;

class PowerWidget : public engine::Component {
  ENGINE_COMPONENT(PowerWidget)
 public:
  static PowerWidget* Instance() { return instance_.Get(); }

  float DamageFactor = 1;
  float RepairValue = 10;
  float CoolingRate = 30;
  FloatHandler OnDamageChange, OnRepairChange, OnCoolingChange;

  /// Health points a second per 100 energy, and heat a second per 100 energy.
  float baseRepair = 3;
  float baseCooling = 30;

  /// The panel and its parts (each optional: the split works without them). Per channel: three
  /// bars on one vertical scale (the most the channel can take, what it has, its fixed energy),
  /// a slider whose rectangle spans what the player may choose, and two read-outs.
  engine::Ref<engine::GameObject> panel;
  engine::Ref<engine::Text> textPowerValue;
  engine::Ref<engine::Image> damageMax, damageCurrent, damageFixed;
  engine::Ref<engine::Image> repairMax, repairCurrent, repairFixed;
  engine::Ref<engine::Image> coolingMax, coolingCurrent, coolingFixed;
  engine::Ref<engine::Slider> damageSlider, repairSlider, coolingSlider;
  engine::Ref<engine::Text> textDamageValue, textDamageUsed, textRepairValue, textRepairUsed, textCoolingValue,
      textCoolingUsed;
  /// The sliders' rectangles, anchored on the channels' common scale.
  engine::Ref<engine::RectTransform> damageRect, repairRect, coolingRect;
  bool skipEvents = false;

  float maxPower = 0;
  EnergyDistribution energyDistribution;
  EnergyDistribution playerDistribution;
  EnergyDistribution loadedDistribution;

  void InitInstance();
  void Init();
  void InvalidateEnergyDistribution(const EnergyDistribution& fixed);
  void ButDefault();
  void OnDamage(float value);
  void OnRepair(float value);
  void OnCooling(float value);
  void Open();
  void Close();
  bool IsShown() const;

  /// Channel totals: the fixed energy plus the player's share.
  float DamageChannel() const { return energyDistribution.DamageEnergy + playerDistribution.DamageEnergy; }
  float RepairChannel() const { return energyDistribution.RepairEnergy + playerDistribution.RepairEnergy; }
  float CoolingChannel() const { return energyDistribution.CoolingEnergy + playerDistribution.CoolingEnergy; }
  /// The largest value a channel's slider may take now.
  float SliderMax(float fixed, float share) const { return fixed + share + playerDistribution.VariableEnergy; }
  /// "120 %" for 1.2.
  static std::string Percent(float fraction);
  /// "1.2" for 1.2.
  static std::string OneDecimal(float value);

  void OnSave(tavro::CampaignState& state);
  void OnLoad(tavro::CampaignState& state);
  void OnLoaded();
  void OnDestroy() override;

 private:
  void ResetPlayerDistribution();
  void ScalePlayerDistribution();
  void InvalidateNewPowerParams();
  void Moved(float& share, float fixed, float value);
  void RefreshTexts();
  void InvalidateSliders();
  void InvalidateIndicators();
  void AnchorSlider(engine::RectTransform* rect, float min, float max) const;
  void SetSliderMaxima();
  /// The three channels' sliders and slider areas with their fixed energy and the player's share.
  struct Channel {
    engine::Slider* slider;
    engine::RectTransform* rect;
    float fixed, share;
  };
  std::array<Channel, 3> Channels() const;

  static inline engine::Ref<PowerWidget> instance_;
};

}  // namespace spacetd
