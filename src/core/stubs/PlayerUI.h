// PlayerUI: stand-in for the battle HUD. Its static operations do nothing without a HUD, so
// weapons and windows can call them in every scene; the heat bar keeps the last values it got.
#pragma once

namespace spacetd {

class PlayerUI {
 public:
  /// Smoothing rates of the heat bar, read by the weapons' cooling.
  static float HeatAddSpeed;
  static float HeatFillSpeed;

  /// The selected weapon's two smoothed heat factors.
  static void UpdateHeatUI(float value, float value2) {
    lastHeat = value;
    lastHeat2 = value2;
  }
  static void UpdateUI() {}
  static void ShowDefeatWindow() {}

  static float lastHeat;
  static float lastHeat2;
};

}  // namespace spacetd
