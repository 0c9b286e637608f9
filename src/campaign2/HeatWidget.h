// Heat bars of the second campaign: in battle a small fill bar over every working turret of the
// ship (HeatWidget, one HeatWidgetItem per turret), and the HUD bar of the hand-aimed turret
// (HeatUpdater), which smooths its heat and cools its weapon, the bot being off.
#pragma once
#include <vector>

#include "campaign2/TurretSpot.h"
#include "core/UpgradeTurret.h"
#include "core/ZWeapon.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"

namespace spacetd {

class HeatSlider;
class TurretSpot;
class UpgradeTurret;
class ZWeapon;

class HeatWidget;

class HeatWidgetItem : public engine::Component {
  ENGINE_COMPONENT(HeatWidgetItem)
 public:
  engine::Ref<engine::Image> imageHeat;
  float sizeFactor = 5000;
  engine::Ref<UpgradeTurret> turret;
  engine::Ref<ZWeapon> weapon;

  void Init(HeatWidget& widget, UpgradeTurret& shown);
  void LateUpdate() override;
};

class HeatWidget : public engine::Component {
  ENGINE_COMPONENT(HeatWidget)
 public:
  static HeatWidget* Instance() { return instance_.Get(); }

  engine::Ref<HeatWidgetItem> itemPrefab;
  std::vector<engine::Ref<HeatWidgetItem>> listItems;
  bool isOpened = false;

  void InitInstance();
  void Init();
  void Open();
  void Close();
  void OnSpotSelect(TurretSpot* spot);
  int ShownItems() const;
  void OnDestroy() override;

 private:
  void ShowItems();
  void HideItems();
  static inline engine::Ref<HeatWidget> instance_;
};

class HeatUpdater : public engine::Component {
  ENGINE_COMPONENT(HeatUpdater)
 public:
  engine::Ref<HeatSlider> heatSlider;
  float addSpeed = 0.58f;
  float fillSpeed = 0.05f;
  float factor = 0, factor2 = 0;

  /// One step of the smoothing toward a heat fraction.
  void Step(float heatFraction);
  void FixedUpdate() override;
};

}  // namespace spacetd
