// InventoryWindow and InventoryItem.
#include "rounds/InventoryWindow.h"

#include <algorithm>

#include "core/Economy.h"
#include "core/MatchHub.h"
#include "core/SmartCamera.h"
#include "rounds/PlayerController.h"
#include "core/SoundManager.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "frontend/LanguageManager.h"
#include "frontend/TabButton.h"
#include "frontend/TabGroup.h"
#include "core/TurretState.h"
#include "rounds/PlayerUI.h"
#include "rounds/TurretPreview.h"

namespace spacetd {

namespace {

// Shows the owned turret records as tiles and moves them between storage and the station's slots.
// Opening refreshes the inventory, builds the tiles, then picks a slot and the tile mounted in it;
// every later action works on that pair, selectedSlot and selectedItem. The records are shared
// with the inventory, so writing a slotId here changes the inventory's own data. Slots count from
// 0 and slotId from 1, with 0 for unmounted, hence the many + 1 and - 1. Solo play and the match
// have separate mount and sell methods but share tiles, preview and refund.
void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* found = label.Get()) found->text = text;
}

// Gives null as soon as the catalogue, the record, its name or the matching entry is missing, so
// callers need just one check before they use both the record and the entry.
UpgradeTurret* CatalogueTurret(const TurretState* record) {
  TurretLibrary* catalogue = TurretLibrary::GetInstance();
  if (!catalogue || !record || !record->turretName) return nullptr;
  return catalogue->GetTurretByName(*record->turretName);
}

}  // namespace

// [SECTION] Tiles

int InventoryItem::SlotId() const { return turret_ ? turret_->slotId : 0; }

TabButton* InventoryItem::button() {
  if (!button_) button_ = GetComponent<TabButton>();
  return button_.Get();
}

// Each tile binds its own tab when it first shows.
void InventoryItem::Awake() {
  TabButton* tab = button();
  if (!tab) return;
  // The handler keeps a Ref and resolves it on each click instead of capturing `this`, so a click
  // does nothing once the tile no longer resolves.
  engine::Ref<InventoryItem> self = this;
  tab->onClick.Subscribe([self] {
    if (InventoryItem* item = self.Get()) item->ItemClick();
  });
}

void InventoryItem::SetTurret(std::shared_ptr<TurretState> record, InventoryWindow* owner) {
  turret_ = std::move(record);
  // The owner has to be set before Refresh, which asks it for the slot's sprite.
  window = owner;
  Refresh();
}

void InventoryItem::Refresh() {
  if (turret_ && turret_->turretName) gameObject()->name = *turret_->turretName;
  // A null record also ends up here as unknown, so past this check turret_ can be dereferenced.
  UpgradeTurret* known = CatalogueTurret(turret_.get());
  if (!known) {
    gameObject()->SetActive(false);
    return;
  }
  if (engine::Text* level = txtTurretLevel.Get()) level->text = std::to_string(turret_->GetLevel());
  if (engine::Image* icon = turretIcon.Get()) {
    icon->sprite = known->icon;
    icon->gameObject()->SetActive(!known->icon.empty());
  }
  if (engine::Image* mounted = mountedIcon.Get()) {
    int slot = SlotId();
    mounted->gameObject()->SetActive(slot > 0);
    if (InventoryWindow* owner = window.Get()) mounted->sprite = owner->SlotIcon(slot);
    if (auto* number = mounted->gameObject()->GetComponentInChildren<engine::Text>(true))
      number->text = slot > 0 ? std::to_string(slot) : std::string();
  }
  // Shown last, once the content is in place. This also brings back a tile that was hidden for
  // reuse.
  gameObject()->SetActive(true);
}

void InventoryItem::Select() {
  if (TabButton* tab = button()) tab->Select();
}

void InventoryItem::ItemClick() {
  if (InventoryWindow* owner = window.Get()) owner->SelectItem(this);
}

// [SECTION] Opening and closing

void InventoryWindow::Awake() {
  if (engine::RectTransform* parent = itemParent.Get()) groupItems = parent->gameObject()->GetComponent<TabGroup>();
}

void InventoryWindow::OnEnable() {
  PlayerUI::SetWindowEnabled(true, true);
  // The template only serves as a source for copies. Hidden, it does not appear as a turret of its
  // own, and its copies start hidden until Refresh shows them.
  if (InventoryItem* source = tileTemplate.Get(); source && source->gameObject()->activeSelf())
    source->gameObject()->SetActive(false);
  if (MatchHub* match = MatchHub::Instance()) {
    const int spots = match->SpotsPerPlayer();
    const engine::Ref<TabButton>* tabs[] = {&leftSlot, &middleSlot, &rightSlot};
    // With two spots, i = 0 and 1 pass, so left and middle are shown and right is hidden.
    for (int i = 0; i < 3; ++i)
      if (TabButton* tab = tabs[i]->Get()) tab->gameObject()->SetActive(spots > i);
    match->UpdateInventory();
    BuildItems();
    SelectNetSlot(MatchHub::CurrentTurretIndex);
  } else {
    PlayerController* hub = PlayerController::GetInstance();
    if (hub) hub->UpdateInventory();
    BuildItems();
    SelectSlot(PlayerController::currentIndex);
  }
  // Needs both steps above: the tiles must exist and selectedSlot must be settled. An empty slot
  // gives null, which leaves nothing selected and the preview blank.
  InventoryItem* mounted = GetItemBySlot(selectedSlot);
  if (mounted) mounted->Select();
  selectedItem = mounted;
  PreparePreview();
  UpdateButtons();
}

void InventoryWindow::OnDisable() {
  PlayerUI::SetWindowEnabled(false, true);
  if (engine::GameObject* shown = preview.Get()) shown->SetActive(false);
  DestroyPreview();
}

void InventoryWindow::CloseWindow() {
  SoundManager::GetInstance()->PlayButtonClick();
  gameObject()->SetActive(false);
}

// Removes just the turret copy; the `preview` object around it is switched on and off and stays.
void InventoryWindow::DestroyPreview() {
  if (engine::GameObject* shown = turretPreview.Get()) engine::Destroy(shown);
  turretPreview = nullptr;
}

// [SECTION] Tiles

void InventoryWindow::BuildItems() {
  // GetItem hands out hidden tiles only, so hiding them all first makes the old ones available
  // again. Surplus tiles stay hidden for a later build.
  for (const auto& entry : listItems)
    if (InventoryItem* item = entry.Get()) item->gameObject()->SetActive(false);
  if (!Records()) return;
  for (const auto& record : *Records())
    if (record)
      if (InventoryItem* item = GetItem()) item->SetTurret(record, this);
}

InventoryItem* InventoryWindow::GetItem() {
  // Prefers a hidden tile that never had a record, then takes any hidden one, and copies the
  // template only when none is left. A tile left hidden by an unknown turret is therefore reused
  // for the next record.
  for (const auto& entry : listItems)
    if (InventoryItem* item = entry.Get(); item && !item->gameObject()->activeSelf() && !item->Turret()) return item;
  for (const auto& entry : listItems)
    if (InventoryItem* item = entry.Get(); item && !item->gameObject()->activeSelf()) return item;
  InventoryItem* source = tileTemplate.Get();
  engine::RectTransform* parent = itemParent.Get();
  if (!source || !parent) return nullptr;
  engine::GameObject* copy = engine::Instantiate(source->gameObject(), parent->transform(), false);
  auto* item = copy->GetComponent<InventoryItem>();
  listItems.push_back(item);
  return item;
}

// Hidden tiles are skipped because they keep their last record, as after a sale, and could still
// claim the slot. Index 0 looks for slotId 1, so an unmounted record with 0 never matches a valid
// index.
InventoryItem* InventoryWindow::GetItemBySlot(int index) const {
  for (const auto& entry : listItems)
    if (InventoryItem* item = entry.Get(); item && item->gameObject()->activeSelf() && item->SlotId() == index + 1)
      return item;
  return nullptr;
}

const std::string& InventoryWindow::SlotIcon(int slotId) const {
  switch (slotId) {
    case 1:
      return iconLeft;
    case 2:
      return iconMiddle;
    // Slot id 0 falls in here too, but Refresh hides the mark for an unmounted turret.
    default:
      return iconRight;
  }
}

// [SECTION] Choosing

void InventoryWindow::SelectItem(InventoryItem* item) {
  selectedItem = item;
  PreparePreview();
  UpdateButtons();
}

void InventoryWindow::SelectSlot(int index) {
  // An index out of range lands on the nearest end slot, which keeps later uses of selectedSlot as
  // an array index within bounds.
  selectedSlot = std::clamp(index, 0, PlayerController::kSlotCount - 1);
  TabButton* tab = selectedSlot == 1 ? middleSlot.Get() : selectedSlot != 0 ? rightSlot.Get() : leftSlot.Get();
  if (tab) tab->Select();
  UpdateButtons();
}

RecordList<TurretState>& InventoryWindow::Records() {
  // Returns the shared list itself, not a copy, so an erase in MakeRefund removes the turret from
  // the inventory. The list may be empty of content, so callers test it first.
  return MatchHub::Instance() ? MatchHub::inventory : PlayerController::inventory;
}

int InventoryWindow::MountedSlotCount() {
  if (MatchHub::Instance())
    return static_cast<int>(std::count_if(MatchHub::PlayerTurrets.begin(), MatchHub::PlayerTurrets.end(),
                                          [](const auto& spot) { return static_cast<bool>(spot); }));
  return static_cast<int>(std::count_if(PlayerController::turretArray.begin(), PlayerController::turretArray.end(),
                                        [](const auto& slot) { return static_cast<bool>(slot); }));
}

void InventoryWindow::UpdateButtons() {
  InventoryItem* item = selectedItem.Get();
  bool sell = false, mount = false;
  if (item && item->Turret()) {
    int slot = item->SlotId();
    // An unmounted turret can be sold at any time, a mounted one only while another is mounted.
    // With a single turret in slotId 2 and selectedSlot 0, selling is off and mounting is on,
    // since 2 differs from 0 + 1.
    sell = slot <= 0 || MountedSlotCount() > 1;
    mount = slot != selectedSlot + 1;
  }
  if (engine::Button* button = butSell.Get()) button->SetInteractable(sell);
  if (engine::Button* button = butMount.Get()) button->SetInteractable(mount);
}

// [SECTION] Preview and refunds

void InventoryWindow::PreparePreview() {
  // The old copy goes first, on every path, so that two turrets never share the spot and an empty
  // selection leaves none behind.
  DestroyPreview();
  if (engine::GameObject* shown = preview.Get()) shown->SetActive(true);
  InventoryItem* item = selectedItem.Get();
  const TurretState* record = item ? item->Turret().get() : nullptr;
  UpgradeTurret* known = CatalogueTurret(record);
  if (!known) {
    SetText(textTurretName, "");
    SetText(textBarrelsAmount, "");
    SetText(textCredits, "");
    if (engine::Text* label = textCrystals.Get()) label->gameObject()->SetActive(false);
    return;
  }
  UpgradeTurret* copy = MakeTurretPreview(known, previewSpot.Get());
  if (copy) {
    // The copy comes from the catalogue entry, so the record's own state has to be loaded onto it.
    copy->LoadDataFromState(*record, false);
    turretPreview = copy->gameObject();
  }
  SetText(textTurretName, known->LocalizationName());
  SetText(textBarrelsAmount,
          LanguageManager::GameTexts().txtBarrelsAmount + ": " + std::to_string(known->BarrelsAmount()));
  TurretRefund refund = known->RefundFor(*record);
  if (engine::Text* label = textCrystals.Get()) {
    label->gameObject()->SetActive(refund.crystals > 0);
    label->text = std::to_string(refund.crystals);
  }
  SetText(textCredits, std::to_string(refund.credits));
}

// Pays out and forgets the selected record, without touching the station: sellers of a mounted
// turret must unmount it before they call this. The amount comes from the same RefundFor as the
// preview, so it matches what the window showed for that record.
void InventoryWindow::MakeRefund() {
  InventoryItem* item = selectedItem.Get();
  // This shared pointer keeps the record alive while it is erased from the list.
  std::shared_ptr<TurretState> record = item ? item->Turret() : nullptr;
  UpgradeTurret* known = CatalogueTurret(record.get());
  if (!known) return;
  TurretRefund refund = known->RefundFor(*record);
  Economy::Refund(refund.credits, refund.crystals);
  PlayerUI::UpdateUI();
  item->gameObject()->SetActive(false);
  // Compares pointers, so just this record goes, even when the player owns another turret of the
  // same name.
  if (Records()) std::erase(*Records(), record);
  selectedItem = nullptr;
  UpdateButtons();
}

// [SECTION] Mounting and selling

void InventoryWindow::MountTurret() {
  SoundManager::GetInstance()->PlayButtonClick();
  InventoryItem* item = selectedItem.Get();
  std::shared_ptr<TurretState> record = item ? item->Turret() : nullptr;
  PlayerController* hub = PlayerController::GetInstance();
  UpgradeTurret* known = CatalogueTurret(record.get());
  if (!record || !hub || !known) return;
  const int wanted = selectedSlot + 1;
  // The turret already in the slot goes back to storage: its record stays in the inventory with
  // slotId 0. The test against `item` keeps a turret that is remounted in its own slot from being
  // treated as its own occupant.
  if (InventoryItem* occupant = GetItemBySlot(selectedSlot); occupant && occupant != item) {
    occupant->Turret()->slotId = 0;
    occupant->Refresh();
  }
  hub->MountTurret(selectedSlot, known);
  // Read after the mount, because the slot must hold the new turret before the record's state is
  // loaded into it.
  if (UpgradeTurret* mounted = PlayerController::turretArray[static_cast<size_t>(selectedSlot)].Get())
    mounted->LoadDataFromState(*record, false);
  // Read before slotId is overwritten, or the old slot would be lost. Moving from slotId 3 to
  // selectedSlot 0 gives wanted 1, frees index 2 and stores 1.
  int previous = record->slotId;
  if (previous > 0 && previous != wanted) hub->UnmountTurret(previous - 1);
  record->slotId = wanted;
  item->Refresh();
  UpdateButtons();
}

void InventoryWindow::ClickSell() {
  SoundManager::GetInstance()->PlayButtonClick();
  InventoryItem* item = selectedItem.Get();
  PlayerController* hub = PlayerController::GetInstance();
  if (!item || !item->Turret() || !hub) return;
  // Becomes -1 for an unmounted turret, which needs no work on the station and goes straight to
  // the refund.
  int slot = item->SlotId() - 1;
  if (slot < 0) {
    MakeRefund();
    return;
  }
  // The station keeps at least one turret.
  if (MountedSlotCount() <= 1) return;
  // Decided before anything moves, since SwitchTurret can change currentIndex. The player is
  // switched off the turret before its slot is emptied.
  bool switched = slot == PlayerController::currentIndex;
  if (switched) hub->SwitchTurret();
  hub->UnmountTurret(slot);
  MakeRefund();
  if (switched) {
    // currentIndex is read again here so that the window follows the turret the player now
    // controls.
    SelectSlot(PlayerController::currentIndex);
    selectedItem = nullptr;
    PreparePreview();
    UpdateButtons();
  }
}

}  // namespace spacetd

namespace spacetd {

// [SECTION] The match

void InventoryWindow::SelectNetSlot(int index) {
  MatchHub* match = MatchHub::Instance();
  if (!match) return;
  // The inner max keeps the upper bound at 0 or more, as std::clamp is undefined when the bounds
  // cross. With two spots, index 5 becomes 1.
  selectedSlot = std::clamp(index, 0, std::max(0, match->SpotsPerPlayer() - 1));
  if (engine::Transform* spot = match->OwnSpot(selectedSlot)) SmartCamera::CameraPosition = spot->position();
  TabButton* tab = selectedSlot == 1 ? middleSlot.Get() : selectedSlot != 0 ? rightSlot.Get() : leftSlot.Get();
  if (tab) tab->Select();
  UpdateButtons();
}

void InventoryWindow::MountNetTurret() {
  SoundManager::GetInstance()->PlayButtonClick();
  InventoryItem* item = selectedItem.Get();
  std::shared_ptr<TurretState> record = item ? item->Turret() : nullptr;
  MatchHub* match = MatchHub::Instance();
  UpgradeTurret* known = CatalogueTurret(record.get());
  if (!record || !match || !known) return;
  if (InventoryItem* occupant = GetItemBySlot(selectedSlot); occupant && occupant != item) {
    occupant->Turret()->slotId = 0;
    occupant->Refresh();
  }
  const int previous = record->slotId;
  // Unlike in MountTurret, the old spot is emptied before the new one is filled. A turret staying
  // in its own spot skips this.
  if (previous > 0 && previous != selectedSlot + 1) match->UnmountTurret(previous - 1);
  record->slotId = selectedSlot + 1;
  item->Refresh();
  match->MountPlayerTurret(selectedSlot, known);
  // The spot is selected before SelectedTurret is read below, so the record's state goes to the
  // turret of this spot.
  match->SelectSpot(selectedSlot);
  if (UpgradeTurret* mounted = MatchHub::SelectedTurret.Get()) match->SyncState(*mounted, *record);
  UpdateButtons();
}

void InventoryWindow::ClickNetSell() {
  SoundManager::GetInstance()->PlayButtonClick();
  InventoryItem* item = selectedItem.Get();
  MatchHub* match = MatchHub::Instance();
  if (!item || !item->Turret() || !match) return;
  const int slot = item->SlotId() - 1;
  // Only a mounted turret passes the minimum check and the unmounting; one in storage, with slot
  // -1, goes directly to the refund.
  if (slot >= 0) {
    // The player keeps at least one turret on the station.
    if (MountedSlotCount() <= 1) return;
    match->UnmountTurret(slot);
  }
  MakeRefund();
}

}  // namespace spacetd
