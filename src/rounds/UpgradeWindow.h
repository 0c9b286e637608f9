// UpgradeWindow: raises the ten upgrade attributes of a mounted turret and the hull and repair of
// the station, and dresses a turret in a skin, a skin colour and a glow colour, with a turning
// preview of the turret. The switch buttons choose among the station's three turret slots and
// the station itself. What the window shows is static, so the rows' upgrade buttons always act
// on it.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace spacetd {

class AttributeUI;
class ColorElement;
class ScriptableBasicSkin;
class SkinElement;
class Station;
class TurretLibrary;
class UpgradeTurret;
struct TurretStat;
struct UpgradeAttr;

class UpgradeWindow : public engine::Component {
  ENGINE_COMPONENT(UpgradeWindow)
 public:
  /// Index of the station among the switch buttons.
  static constexpr int kStationButton = 3;

  /// At most one of the two is set.
  static engine::Ref<UpgradeTurret> selectedTurret;
  static engine::Ref<Station> selectedStation;

  // [SECTION] Scene wiring
  engine::Ref<Station> station;
  engine::Ref<AttributeUI> rowTemplate;
  engine::Ref<engine::RectTransform> statsContainer;
  engine::Ref<engine::ScrollRect> scrollRect;
  engine::Ref<engine::Text> textTurretName, textBarrelsAmount;
  engine::Ref<engine::GameObject> statsView, skinsView;
  engine::Ref<engine::GameObject> butOpenSkins;
  engine::Ref<engine::Text> txtOpenSkins;
  engine::Ref<engine::GameObject> colorsTitle, colorsPanel, emissionTitle, emissionPanel;
  engine::Ref<engine::RectTransform> skinContent, colorContent, emissionContent;
  /// Also the no-skin, no-colour and skin's-own-glow choices; the other choices are copies.
  engine::Ref<SkinElement> skinElement;
  engine::Ref<ColorElement> colorElement, emissionElement;
  engine::Ref<engine::GameObject> preview;
  engine::Ref<engine::Transform> previewSpot;
  /// 0 left, 1 middle, 2 right slot, 3 station; each button's icon is the image on its first child.
  engine::Ref<engine::Button> buttonLeft, buttonMiddle, buttonRight, buttonStation;
  engine::Color colorSelectedSwitch{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};

  // [SECTION] Run-time
  engine::Ref<AttributeUI> totalDamage, damage, dps, accuracy, ammoSpeed, ammoTurningSpeed, rotateSpeed, fireRate,
      heatCapacity, heatPerShot, heatPerSecond, stationHull, stationRepair;
  engine::Ref<engine::Image> lastButtonIcon;
  engine::Ref<TurretLibrary> turretLibrary;
  engine::Ref<engine::GameObject> turretPreview;
  engine::Ref<UpgradeTurret> previewUpgrade;
  std::optional<std::vector<ScriptableBasicSkin*>> listSkins;
  std::vector<engine::Ref<SkinElement>> skinElements;
  std::vector<engine::Ref<ColorElement>> colorElements, emissionElements;
  ScriptableBasicSkin* selectedSkin = nullptr;
  bool selectedNoColor = true;
  engine::Color selectedColor{0, 0, 0, 1};
  engine::Color selectedEmission = engine::Color::white;

  // [SECTION] Bound to buttons
  /// Shows the turret of a slot (0..2) or the station (3).
  void SwitchButton(int index);
  void CloseWindow();
  // The second campaign: the turret of the spot chosen in the ship's spot menu.
  void Open2();
  void CloseWindow2();
  void ApplySelectedSkin2();
  void OpenTurret(UpgradeTurret* turret);
  void ToggleShowSkins();
  /// Dresses the selected turret in the chosen skin, colour and glow.
  void ApplySelectedSkin();
  // The match: the player's own turrets (0..2) and the shared station (3).
  void SwitchNetButton(int index);
  /// Dresses the selected turret and sends the choice to the other players.
  void ApplyNetSkin();
  /// Shows the switch buttons the mode and the player's spots allow.
  void NetButtonsState();
  /// A level changed in the match: the rows of what the window shows are filled again.
  void OnMatchUpgrade();

  // [SECTION] Called by the skin and colour elements
  void SelectSkin(ScriptableBasicSkin* skin);
  void SelectColor(bool noColor, const engine::Color& color);
  void SelectEmission(const engine::Color& color);

  /// Buys one level of what the window shows: upgrade ids 0..9 are the selected turret's
  /// attributes, 10 the station's hull and 11 its repair. False, with the refusal sound and no
  /// change, when the attribute is disabled, at its top level or not affordable.
  static bool ClickUpgrade(int upgradeIndex);
  /// The attribute an upgrade id names in what the window shows; null for none.
  static const UpgradeAttr* SelectedAttribute(int upgradeIndex);
  /// The catalogue's range of the attribute an upgrade id names; null for the station's.
  static const TurretStat* Limit(int upgradeIndex);

  void UpdateAttributes(UpgradeTurret* turret);
  void UpdateTotalDamage();
  void PreparePreview();
  void InitSkinView();
  void PrepareSkinsPanel();

  bool skinsShown() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Init();
  AttributeUI* MakeRow();
  std::vector<AttributeUI*> Rows() const;
  engine::Button* SwitchButtonAt(int index) const;
  static engine::Image* IconOf(engine::Button* button);
  void ShowStats();
  void ScrollToTop();
  engine::Routine ScrollToTopNextFrame();
  void DestroyPreview();
  SkinElement* GetSkinElement();
  ColorElement* GetColorElement();
  ColorElement* GetEmissionElement();
  void UpdateColorsPanel(ScriptableBasicSkin* skin);
  void UpdateEmissionPanel(ScriptableBasicSkin* skin);

  bool initiated_ = false;
  engine::Subscription matchUpgrades_ = 0;
};

}  // namespace spacetd
