// Module health bars: during a battle round one bar per ship module with its icon, its health in
// points and in percent, and a fill whose damage trail closes smoothly. Each bar is mirrored so
// that its icon and the start of its fill stand on the screen edge the list is placed at, which
// follows the left- or right-handed layout.
#pragma once
#include <vector>

#include "campaign2/ShipModule.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace spacetd {

class ShipModule;

class UIModuleHealth : public engine::Component {
  ENGINE_COMPONENT(UIModuleHealth)
 public:
  float addSpeed = 0.58f, fillSpeed = 0.05f;
  engine::Ref<engine::RectTransform> handle;
  engine::Ref<engine::Image> imageFill, imageMaskIcon;
  engine::Ref<engine::Text> textHull, textPercent;
  float hFactor = 0, hFactor2 = 0;
  engine::Ref<ShipModule> module;
  float lastValue = -1;

  /// `mirrored`: the bar is turned about its middle (its texts turned back so that they read).
  void Init(ShipModule& shown, bool mirrored);
  /// Whether bars are mirrored in a layout: the list stands across from the thumb controls, on the
  /// screen's right for a left-handed player, and the template is laid out for the left edge.
  static bool MirroredFor(bool leftHanded) { return leftHanded; }
  void InitSlider();
  void UpdateSlider(float fast, float slow);
  void UpdateText();
  void FixedUpdate() override;
};

class UIModulesHealth : public engine::Component {
  ENGINE_COMPONENT(UIModulesHealth)
 public:
  static UIModulesHealth* Instance() { return instance_.Get(); }

  engine::Ref<UIModuleHealth> healthPrefab;
  engine::Ref<engine::GameObject> grid;
  std::vector<engine::Ref<UIModuleHealth>> list;
  std::vector<engine::Ref<ShipModule>> listModules;
  float spacing = 52;

  void InitInstance();
  void Init();
  void Show(const std::vector<ShipModule*>& modules);
  void Hide();
  int ShownBars() const;
  void OnDestroy() override;

 private:
  void ShowHealth();
  void ClearHealth();
  bool leftHanded_ = false;
  static inline engine::Ref<UIModulesHealth> instance_;
};

}  // namespace spacetd
