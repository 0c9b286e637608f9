// InventoryWindow2: the turrets the player owns but has not mounted, opened from the spot menu's
// replace button for the menu's spot. It lists the stored turrets beside the spot's own one, and
// mounts a stored turret on the spot (the old one taking its place in the inventory), unmounts the
// spot's turret, or sells either for its refund.
#pragma once
#include <vector>

#include "core/TurretState2.h"
#include "campaign2/TurretSpot.h"
#include "core/UpgradeTurret.h"
#include "core/ZWeapon.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace spacetd {

class InventoryWindow2;
class TurretSpot;
class UpgradeTurret;

class InventoryItem2 : public engine::Component {
  ENGINE_COMPONENT(InventoryItem2)
 public:
  engine::Ref<engine::Text> txtTurretLevel, txtTurretName;
  engine::Ref<UpgradeTurret> myTurret;
  TurretState2Ptr state;
  engine::Ref<InventoryWindow2> window;

  void UpdateInfo(UpgradeTurret* turret, InventoryWindow2& owner);
  void UpdateInfo(const TurretState2Ptr& stored, InventoryWindow2& owner);
  void OnClick();
  void Awake() override;
};

class InventoryWindow2 : public engine::Component {
  ENGINE_COMPONENT(InventoryWindow2)
 public:
  engine::Ref<TurretSpot> selectedSpot;
  std::vector<engine::Ref<InventoryItem2>> listItems;
  engine::Ref<InventoryItem2> itemPrefab, mountedTurret, selectedItem;
  engine::Ref<engine::Text> textTurretName, textBarrelsAmount, textCredits, textCrystals;
  engine::Ref<engine::GameObject> butSell, butMount, butUnmount;
  /// The turning copy of the selected turret: the preview area (with its own camera), the spot
  /// the copy stands on, and the copy itself.
  engine::Ref<engine::GameObject> preview;
  engine::Ref<engine::Transform> previewSpot;
  engine::Ref<UpgradeTurret> turretPreview;

  void Open();
  void Close();
  void Click(InventoryItem2* item);
  void ButtonMount();
  void ButtonUnmount();
  void ButtonConfirmSell();
  /// The refund of a stored turret: a turret of its kind carrying its levels.
  static std::pair<int, int> RefundOf(const TurretState2& state);

  void OnEnable() override;

 private:
  void BuildItems();
  InventoryItem2* GetItem();
  void UpdateButtons();
  void ShowDetails();
  void PreparePreview(UpgradeTurret* turret, const TurretState2* state);
  std::vector<TurretState2Ptr>* Inventory() const;
};

}  // namespace spacetd
