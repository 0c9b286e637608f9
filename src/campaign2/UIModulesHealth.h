// Module health bars: during a battle round one bar per ship module with its name, its health in
// points and in percent, and a fill whose damage trail closes smoothly. Mirrored for left-handed
// players.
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
  engine::Ref<engine::Image> imageFill;
  engine::Ref<engine::Text> textHull, textPercent, textName;
  float hFactor = 0, hFactor2 = 0;
  engine::Ref<ShipModule> module;
  float lastValue = -1;

  void Init(ShipModule& shown, bool leftHanded);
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
