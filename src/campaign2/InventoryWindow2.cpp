// InventoryWindow2: mounting, unmounting and selling the second campaign's stored turrets.
#include "campaign2/InventoryWindow2.h"

#include <algorithm>

#include "campaign2/Campaign2.h"
#include "campaign2/TurretSpot.h"
#include "campaign2/UIWidget.h"
#include "core/Economy.h"
#include "core/SoundManager.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "frontend/LanguageManager.h"
#include "frontend/LanguageProfileGame.h"
#include "rounds/TurretPreview.h"

namespace spacetd {

namespace {
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* own = object.Get()) own->SetActive(shown);
}
void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
  if (engine::Text* own = text.Get()) own->text = value;
}
// Looks a stored record up in the turret library by its name. The result is null when there is no
// library, when the record has no name or when the lookup finds nothing, so callers test it before
// use. What comes back is the library's own turret, which the window only reads or copies.
UpgradeTurret* Known(const TurretState2& state) {
  TurretLibrary* library = TurretLibrary::GetInstance();
  return library && state.turretName ? library->GetTurretByName(*state.turretName) : nullptr;
}
}  // namespace

// [SECTION] Rows

void InventoryItem2::UpdateInfo(UpgradeTurret* turret, InventoryWindow2& owner) {
  // A row stands for a mounted turret or for a stored record, never both, so each overload clears
  // the other field. The buttons, the details and the sale all choose their branch by which of the
  // two is set. With a null turret both are empty and the row shows a dash.
  state = nullptr;
  myTurret = turret;
  window = &owner;
  SetText(txtTurretLevel, turret ? std::to_string(turret->TotalUpgrades()) : "");
  SetText(txtTurretName, turret ? turret->LocalizationName() : "-");
  gameObject()->SetActive(true);
}

void InventoryItem2::UpdateInfo(const TurretState2Ptr& stored, InventoryWindow2& owner) {
  if (stored && stored->turretName) gameObject()->name = *stored->turretName;
  state = stored;
  myTurret = nullptr;
  window = &owner;
  UpgradeTurret* known = stored ? Known(*stored) : nullptr;
  // A record the library does not know gets no visible row. A row fresh from GetItem stays
  // inactive here, so the next GetItem call hands it out again, while the record itself remains in
  // the inventory.
  if (!known) return;
  SetText(txtTurretLevel, std::to_string(stored->GetLevel()));
  SetText(txtTurretName, known->LocalizationName());
  gameObject()->SetActive(true);
}

void InventoryItem2::Awake() {
  if (auto* button = GetComponent<engine::Button>()) button->onClick.Subscribe([this] { OnClick(); }, this);
}

void InventoryItem2::OnClick() {
  if (InventoryWindow2* own = window.Get()) own->Click(this);
}

// [SECTION] The window

std::vector<TurretState2Ptr>* InventoryWindow2::Inventory() const {
  Campaign2* campaign = Campaign2::Instance();
  return campaign ? &campaign->GetInventory() : nullptr;
}

void InventoryWindow2::Open() {
  if (Campaign2* campaign = Campaign2::Instance()) campaign->FullWindow(true);
  gameObject()->SetActive(true);
}

void InventoryWindow2::OnEnable() {
  UIWidget* menu = UIWidget::Instance();
  selectedSpot = menu ? menu->SelectedSpot() : nullptr;
  // The source row is hidden before the list is built because GetItem copies it, and a copy has to
  // start inactive to count as free until UpdateInfo fills it.
  if (InventoryItem2* source = itemPrefab.Get()) source->gameObject()->SetActive(false);
  BuildItems();
  TurretSpot* spot = selectedSpot.Get();
  if (InventoryItem2* fixed = mountedTurret.Get()) {
    fixed->UpdateInfo(spot ? spot->turret.Get() : nullptr, *this);
    // Click fills the details and the preview from the mounted row. The selection is then dropped,
    // so the window opens with those details showing and the three action buttons hidden until a
    // row is clicked.
    Click(fixed);
  }
  selectedItem = nullptr;
  UpdateButtons();
}

void InventoryWindow2::Close() {
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
  if (Campaign2* campaign = Campaign2::Instance()) campaign->FullWindow(false);
  Show(preview, false);
  if (UpgradeTurret* copy = turretPreview.Get()) engine::Destroy(copy->gameObject());
  turretPreview = nullptr;
  gameObject()->SetActive(false);
  UIWidget* menu = UIWidget::Instance();
  if (menu && selectedSpot) menu->Open(selectedSpot.Get());
}

// Rows are pooled, and an inactive one counts as free. The caller has to activate the row through
// UpdateInfo before asking again, or it gets the same one back. After five stored turrets and then
// three, two rows stay hidden for later use; a sixth turret would make a new copy.
InventoryItem2* InventoryWindow2::GetItem() {
  for (const auto& entry : listItems)
    if (InventoryItem2* item = entry.Get(); item && !item->gameObject()->activeSelf()) return item;
  InventoryItem2* source = itemPrefab.Get();
  if (!source) return nullptr;
  engine::GameObject* copy = engine::Instantiate(source->gameObject(), source->transform()->parent(), false);
  auto* item = copy->GetComponent<InventoryItem2>();
  listItems.emplace_back(item);
  return item;
}

// Hiding the existing rows first returns them to the pool, so the loop below refills them in
// inventory order instead of adding copies at every opening.
void InventoryWindow2::BuildItems() {
  for (const auto& entry : listItems)
    if (InventoryItem2* item = entry.Get()) item->gameObject()->SetActive(false);
  std::vector<TurretState2Ptr>* stored = Inventory();
  if (!stored) return;
  for (const TurretState2Ptr& state : *stored)
    if (InventoryItem2* item = GetItem()) item->UpdateInfo(state, *this);
}

void InventoryWindow2::Click(InventoryItem2* item) {
  selectedItem = item;
  UpdateButtons();
  ShowDetails();
}

// Selling needs a turret of either kind, mounting a stored record, unmounting a mounted turret.
// The mounted row of an empty spot has neither, so it offers no button.
void InventoryWindow2::UpdateButtons() {
  InventoryItem2* item = selectedItem.Get();
  Show(butSell, item && (item->myTurret || item->state));
  Show(butMount, item && item->state);
  Show(butUnmount, item && item->myTurret);
}

std::pair<int, int> InventoryWindow2::RefundOf(const TurretState2& state) {
  UpgradeTurret* known = Known(state);
  if (!known) return {0, 0};
  TurretRefund refund = known->RefundFor(state);
  return {refund.credits, refund.crystals};
}

void InventoryWindow2::ShowDetails() {
  InventoryItem2* item = selectedItem.Get();
  // A mounted row is described from the live turret, a stored one from the library turret its
  // record names.
  UpgradeTurret* turret = item ? (item->myTurret ? item->myTurret.Get() : (item->state ? Known(*item->state) : nullptr)) : nullptr;
  // The copy is made from the catalogue turret with the row's levels and skin: a copy of the
  // mounted turret itself would bring its bot along.
  TurretState2Ptr shown = item && item->myTurret ? TurretSpot::RecordOf(*item->myTurret) : item ? item->state : nullptr;
  PreparePreview(shown ? Known(*shown) : nullptr, shown.get());
  SetText(textTurretName, turret ? turret->LocalizationName() : "");
  SetText(textBarrelsAmount, turret ? LanguageManager::GameTexts().txtBarrelsAmount + ": " + std::to_string(turret->BarrelsAmount()) : "");
  std::pair<int, int> refund{0, 0};
  if (item && item->myTurret) refund = {item->myTurret->RefundCredits(), item->myTurret->RefundCrystals()};
  if (item && item->state) refund = RefundOf(*item->state);
  SetText(textCredits, std::to_string(refund.first));
  // Crystals are left blank at zero while credits are written out: a refund of 120 and 0 shows
  // "120" and an empty text.
  SetText(textCrystals, refund.second > 0 ? std::to_string(refund.second) : "");
}

// A new copy for each selection, turning by itself; a stored turret's copy carries its levels.
void InventoryWindow2::PreparePreview(UpgradeTurret* turret, const TurretState2* state) {
  // The previous copy goes before the null check, so selecting an empty row leaves the preview
  // area open with nothing standing in it.
  if (UpgradeTurret* old = turretPreview.Get()) engine::Destroy(old->gameObject());
  turretPreview = nullptr;
  Show(preview, true);
  if (!turret) return;
  UpgradeTurret* copy = MakeTurretPreview(turret, previewSpot.Get());
  if (!copy) return;
  if (state) copy->LoadDataFromState2(*state);
  turretPreview = copy;
}

void InventoryWindow2::ButtonMount() {
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
  InventoryItem2* item = selectedItem.Get();
  TurretSpot* spot = selectedSpot.Get();
  std::vector<TurretState2Ptr>* stored = Inventory();
  if (!item || !item->state || !spot || !stored) return;
  TurretState2Ptr state = item->state;
  UpgradeTurret* known = Known(*state);
  // Nothing has been changed up to this point, so a record without a known turret leaves both the
  // spot and the inventory as they were.
  if (!known) return;
  UpgradeTurret* old = spot->turret.Get();
  // The old turret is recorded before MountTurret replaces it on the spot. Mounting in turn has to
  // precede the exchange below, which overwrites the very record that MountTurret reads.
  TurretState2Ptr oldRecord = old ? TurretSpot::RecordOf(*old) : nullptr;
  spot->MountTurret(*known, *state);
  if (oldRecord) {
    // The two turrets change places: the stored record now holds the one taken off.
    *state = *oldRecord;
    item->UpdateInfo(state, *this);
  } else {
    // The records are compared as pointers, so only the selected one leaves the inventory, even if
    // another holds the same turret with the same levels.
    stored->erase(std::remove(stored->begin(), stored->end(), state), stored->end());
    item->gameObject()->SetActive(false);
    selectedItem = nullptr;
    UpdateButtons();
  }
  if (InventoryItem2* fixed = mountedTurret.Get()) fixed->UpdateInfo(spot->turret.Get(), *this);
  // After an exchange the row is still selected and the details describe the turret just taken
  // off. After a plain mount nothing is selected, so the name is empty and the credits read 0.
  ShowDetails();
}

void InventoryWindow2::ButtonUnmount() {
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
  TurretSpot* spot = selectedSpot.Get();
  std::vector<TurretState2Ptr>* stored = Inventory();
  UpgradeTurret* turret = spot ? spot->turret.Get() : nullptr;
  if (!turret || !stored) return;
  // The record is made while the turret still exists; DestroyTurret below removes the object it is
  // read from.
  TurretState2Ptr record = TurretSpot::RecordOf(*turret);
  stored->push_back(record);
  if (InventoryItem2* item = GetItem()) item->UpdateInfo(record, *this);
  spot->DestroyTurret();
  if (InventoryItem2* fixed = mountedTurret.Get()) fixed->UpdateInfo(nullptr, *this);
  UpdateButtons();
}

void InventoryWindow2::ButtonConfirmSell() {
  InventoryItem2* item = selectedItem.Get();
  if (!item) return;
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayMoney();
  if (item->state) {
    // The refund is worked out and paid while the record or turret is still there, and only then
    // is it removed.
    std::pair<int, int> refund = RefundOf(*item->state);
    Economy::Refund(refund.first, refund.second);
    if (std::vector<TurretState2Ptr>* stored = Inventory())
      stored->erase(std::remove(stored->begin(), stored->end(), item->state), stored->end());
    item->gameObject()->SetActive(false);
  } else if (UpgradeTurret* turret = item->myTurret.Get()) {
    Economy::Refund(turret->RefundCredits(), turret->RefundCrystals());
    if (TurretSpot* spot = selectedSpot.Get()) spot->DestroyTurret();
    // A plain nullptr selects the turret overload, which turns the mounted row into that of an
    // empty spot.
    item->UpdateInfo(nullptr, *this);
  }
  selectedItem = nullptr;
  UpdateButtons();
}

}  // namespace spacetd
