// ColorChanger: the theme recolouring of a screen. When created it puts one theme hue into the
// colours of the screen's buttons, images, tab groups and particle systems, optionally only until
// an end date; the saturation, value and alpha of every colour stay its own.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace spacetd {

class TabGroup;

/// `color` with its hue replaced by `hue`; the value is not clamped (bright colours stay bright).
engine::Color WithHue(const engine::Color& color, float hue);
float HueOf(const engine::Color& color);

/// A theme colour and the buttons whose normal colour takes its hue.
struct ButtonList {
  engine::Color color = engine::Color::white;
  std::vector<engine::Ref<engine::Button>> buttons;
  float origH = 0, h = 0, s = 0, v = 0;

  virtual ~ButtonList() = default;
  void ApplyColor();
  /// Recolours one button's colours (the normal colour only).
  virtual void ApplyColor(engine::ColorBlock& block);
  engine::Color UpdateHSVColor(const engine::Color& colorIn) const { return WithHue(colorIn, origH); }
};

struct ImageList {
  engine::Color color = engine::Color::white;
  std::vector<engine::Ref<engine::Image>> images;
  float origH = 0, h = 0, s = 0, v = 0;

  void ApplyColor();
  engine::Color UpdateHSVColor(const engine::Color& colorIn) const { return WithHue(colorIn, origH); }
};

/// Normal colours of the groups take the hue of `normalColor`; their selected colour becomes
/// `selectedColor` as it is.
struct TabGroupList {
  engine::Color normalColor = engine::Color::white;
  engine::Color selectedColor = engine::Color::white;
  std::vector<engine::Ref<TabGroup>> tabGroups;
  float normalH = 0, selectedH = 0, h = 0, s = 0, v = 0;

  void ApplyColor();
  engine::Color UpdateHSVColor(const engine::Color& colorIn, float hue) const { return WithHue(colorIn, hue); }
};

struct ParticleSystemList {
  engine::Color color = engine::Color::white;
  std::vector<engine::Ref<engine::ParticleSystem>> particles;
  float origH = 0, h = 0, s = 0, v = 0;

  void ApplyColor();
  engine::Color UpdateHSVColor(const engine::Color& colorIn) const { return WithHue(colorIn, origH); }
};

class ColorChanger : public engine::Component {
  ENGINE_COMPONENT(ColorChanger)
 public:
  bool checkDate = false;
  /// The end date, day.month.year.
  std::string date = "10.11.2020";
  bool activateChanger = true;
  ButtonList buttons;
  ImageList images;
  ImageList windows;
  ImageList scrolls;
  TabGroupList tabGroups;
  ParticleSystemList particles;

  /// False without the date check; otherwise true on or after the end date, or when the date
  /// does not read as "dd.MM.yyyy".
  bool IsExpired() const;
  /// The same against a given day (year, month 1..12, day 1..31).
  bool IsExpiredOn(int year, int month, int day) const;
  /// `colorIn` with the hue of `images.color`.
  engine::Color UpdateHSVColor(const engine::Color& colorIn) const;
  /// Recolours every list, in the order buttons, images, windows, scrolls, tab groups, particles.
  void ApplyTheme();

  void Awake() override;
};

}  // namespace spacetd
