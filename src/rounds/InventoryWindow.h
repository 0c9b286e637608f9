// InventoryWindow: the turrets the player owns, one tile each with the turret's icon, its level
// and the slot it is mounted in. The player picks a slot (left, middle, right) and a turret and
// mounts the turret there, or sells a turret for its refund. Each tile is an InventoryItem.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/SaveRecord.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace spacetd {

class InventoryWindow;
class TabButton;
class TabGroup;
class TurretState;
class UpgradeTurret;

class InventoryItem : public engine::Component {
  ENGINE_COMPONENT(InventoryItem)
 public:
  engine::Ref<engine::Image> turretIcon, mountedIcon;
  engine::Ref<engine::Text> txtTurretLevel;
  engine::Ref<InventoryWindow> window;

  /// The record the tile shows (owned by the scene hub's inventory).
  const std::shared_ptr<TurretState>& Turret() const { return turret_; }
  /// The record's slot id: 0 unmounted, k mounted in slot k - 1; 0 without a record.
  int SlotId() const;

  /// Shows the record; a turret the catalogue does not know keeps the tile hidden.
  void SetTurret(std::shared_ptr<TurretState> record, InventoryWindow* owner);
  /// Redraws the tile from its record.
  void Refresh();
  /// Selects the tile's tab.
  void Select();
  /// Bound to the tile's tab.
  void ItemClick();
  TabButton* button();

  void Awake() override;

 private:
  std::shared_ptr<TurretState> turret_;
  engine::Ref<TabButton> button_;
};

class InventoryWindow : public engine::Component {
  ENGINE_COMPONENT(InventoryWindow)
 public:
  // [SECTION] Scene wiring
  /// Sprites marking a mounted turret's slot 1, 2, 3.
  std::string iconLeft, iconMiddle, iconRight;
  engine::Ref<engine::Text> textTurretName, textBarrelsAmount, textCredits, textCrystals;
  engine::Ref<engine::Button> butSell, butMount;
  /// Holds the tiles; carries the tiles' tab group.
  engine::Ref<engine::RectTransform> itemParent;
  engine::Ref<InventoryItem> tileTemplate;
  engine::Ref<TabButton> leftSlot, middleSlot, rightSlot;
  engine::Ref<engine::GameObject> preview;
  engine::Ref<engine::Transform> previewSpot;

  // [SECTION] Run-time
  std::vector<engine::Ref<InventoryItem>> listItems;
  engine::Ref<engine::GameObject> turretPreview;
  engine::Ref<InventoryItem> selectedItem;
  int selectedSlot = 0;
  engine::Ref<TabGroup> groupItems;

  // [SECTION] Bound to buttons
  void SelectSlot(int index);
  void MountTurret();
  void ClickSell();
  void SelectItem(InventoryItem* item);
  // The match: the player's own spots and the match inventory.
  void SelectNetSlot(int index);
  void MountNetTurret();
  void ClickNetSell();
  void CloseWindow();

  void BuildItems();
  InventoryItem* GetItem();
  /// The shown tile whose record is mounted in that slot (0..2), or null.
  InventoryItem* GetItemBySlot(int index) const;
  void PreparePreview();
  void UpdateButtons();
  void MakeRefund();
  const std::string& SlotIcon(int slotId) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void DestroyPreview();
  static int MountedSlotCount();
  /// The inventory the window shows: the match's in a match, else the scene hub's.
  static RecordList<TurretState>& Records();
};

}  // namespace spacetd
