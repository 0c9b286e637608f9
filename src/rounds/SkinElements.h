// SkinElement and ColorElement: the choice buttons of the upgrade window's skin page. A skin
// element offers one skin (or, without a skin, the turret's own look); a colour element offers a
// skin colour or a glow colour (or, as the first of its row, none). Each sits on a tab button of
// its row, which shows the choice made.
#pragma once
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/ui/Image.h"

namespace spacetd {

class ScriptableBasicSkin;
class TabButton;
class UpgradeWindow;

class SkinElement : public engine::Component {
  ENGINE_COMPONENT(SkinElement)
 public:
  ScriptableBasicSkin* skin = nullptr;  ///< none: the turret's own look
  engine::Ref<UpgradeWindow> upgradeWindow;
  engine::Ref<engine::Image> iconImage;
  engine::Ref<TabButton> button;

  void SetSkin(UpgradeWindow* window, ScriptableBasicSkin* shown, const std::string& icon);
  void Select();
  /// Bound to the element's tab: the window chooses its skin.
  void Click();
  ScriptableBasicSkin* Skin() const { return skin; }

  void Awake() override;
};

class ColorElement : public engine::Component {
  ENGINE_COMPONENT(ColorElement)
 public:
  engine::Ref<engine::Image> iconImage;
  bool noColor = false;
  engine::Color skinColor{0, 0, 0, 1};
  engine::Ref<UpgradeWindow> window;
  engine::Ref<TabButton> button;
  /// The element chooses a glow colour rather than a skin colour.
  bool emissionChoice = false;

  bool WasHided() const { return wasHided_; }
  /// The icon takes the colour, or stays white for no colour.
  void SetColor(UpgradeWindow* owner, bool none, const engine::Color& color);
  /// Hidden because the row offers this colour elsewhere.
  void Hide();
  void SetIcon(const std::string& icon);
  void Select();
  /// Bound to a skin colour's tab.
  void Click();
  /// Bound to a glow colour's tab.
  void SelectEmission();
  const engine::Color& SkinColor() const { return skinColor; }

  void Awake() override;

 private:
  bool wasHided_ = false;
};

}  // namespace spacetd
