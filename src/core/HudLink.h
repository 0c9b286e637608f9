// HudLink: the single-player HUD as the combat core sees it: the heat bar's smoothing rates and
// updates, and the defeat window. The HUD (PlayerUI) is the one instance; without it these do
// nothing.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace spacetd {

class HudLink : public engine::Component {
 public:
  /// Smoothing rates of the heat bar, read by the weapons' heat smoothing.
  static inline float HeatAddSpeed = 0.5f;
  static inline float HeatFillSpeed = 0.2f;

  static void UpdateHeatUI(float value, float value2) {
    if (HudLink* hud = instance_.Get()) hud->ShowHeat(value, value2);
  }
  /// Shows the defeat window after its delay.
  static void ShowDefeatWindow() {
    if (HudLink* hud = instance_.Get()) hud->ShowDefeat();
  }

 protected:
  virtual void ShowHeat(float value, float value2) = 0;
  virtual void ShowDefeat() = 0;

  static inline engine::Ref<HudLink> instance_;
};

}  // namespace spacetd
