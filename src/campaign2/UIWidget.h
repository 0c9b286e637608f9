// UIWidget: the small menu floating over the selected turret spot in warp: the mounted turret's
// name and level, and buttons to buy a turret for the spot, upgrade it, replace it from the
// inventory, take it over by hand, or sell it. In battle, opening it on a spot switches straight
// to that turret's view.
#pragma once
#include "campaign2/TurretSpot.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "rounds/SpotMenu.h"

namespace spacetd {

class TurretSpot;

class UIWidget : public SpotMenu {
  ENGINE_COMPONENT(UIWidget)
 public:
  static UIWidget* Instance() { return static_cast<UIWidget*>(Menu()); }

  engine::Ref<TurretSpot> spot;
  engine::Ref<engine::Text> textLevel, textName, textName2;
  engine::Ref<engine::GameObject> butAdd, butUpgrade, butReplace, butAim;
  /// The floating part that follows the spot.
  engine::Ref<engine::GameObject> rect;
  engine::Ref<engine::CanvasGroup> group;
  float sizeFactor = 5, minSize = 1, maxSize = 10;

  TurretSpot* SelectedSpot() const { return spot.Get(); }
  bool HasSelectedSpot() const override { return spot.Get() != nullptr; }
  UpgradeTurret* SelectedSpotTurret() const override;
  void MountInSelectedSpot(UpgradeTurret& bought) override;
  void ReopenOnSelectedSpot() override;
  bool IsDragging() const { return isDragging_; }
  void SetDragging(bool value);

  void Init();
  void Open(TurretSpot* turretSpot);
  void Close();
  void ButtonAimTurret();
  void ButtonAcceptSell();

  void OnDisable() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void FilterButtons();
  void FillInfo();
  bool isDragging_ = false;
  bool hiddenByWindow_ = false;
};

}  // namespace spacetd
