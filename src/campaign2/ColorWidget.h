// ColorWidget: the ship's palette. The player edits the main and the secondary colour in hue,
// saturation and value; each change shows on the ship at once, and only Apply makes it last:
// every way of closing the widget otherwise restores the applied colours.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"

namespace engine {
class Button;
class Image;
class Slider;
}

namespace spacetd {

enum class EColorButton { None = 0, Main = 1, Secondary = 2 };

class ColorWidget : public engine::Component {
  ENGINE_COMPONENT(ColorWidget)
 public:
  static ColorWidget* Instance() { return instance_.Get(); }

  engine::Ref<engine::GameObject> panel;
  engine::Ref<engine::GameObject> paletteObject;
  engine::Ref<engine::Image> imageMain, imageSecondary;
  engine::Ref<engine::Slider> sliderH, sliderS, sliderV;
  engine::Ref<engine::Button> butApply;

  engine::Color colorMain{1, 1, 1, 1}, colorSecondary{1, 1, 1, 1};
  EColorButton selectedButton = EColorButton::None;

  void InitInstance();
  void Open();
  void Close();
  void SelectMain() { Select(EColorButton::Main); }
  void SelectSecondary() { Select(EColorButton::Secondary); }
  void Defaults();
  void Apply();
  void OnHChanged(float value) { Changed(value, -1, -1); }
  void OnSChanged(float value) { Changed(-1, value, -1); }
  void OnVChanged(float value) { Changed(-1, -1, value); }
  bool IsShown() const;
  bool ApplyUsable() const;
  /// The sum of the squared differences of the four components below 1e-10.
  static bool SameColor(const engine::Color& a, const engine::Color& b);

  void OnDestroy() override;

 private:
  void Select(EColorButton button);
  void Changed(float h, float s, float v);
  void InitSliders(const engine::Color& color);
  void UpdateColorButtons();
  void SetApplyUsable(bool usable);
  /// Hiding always returns the ship to its applied colours.
  void Hide();

  static inline engine::Ref<ColorWidget> instance_;
};

}  // namespace spacetd
