// UIWidget: the turret-spot menu.
#include "campaign2/UIWidget.h"

#include "campaign2/C2Floating.h"
#include "campaign2/Campaign2.h"
#include "campaign2/ModuleController.h"
#include "campaign2/TurretSpot.h"
#include "core/Economy.h"
#include "core/SoundManager.h"
#include "core/UpgradeTurret.h"

namespace spacetd {

namespace {
// Runs the menu that floats over a chosen turret spot. Open stores the spot, announces it as
// selected, fills in the buttons and texts and shows the menu, and LateUpdate then keeps it over
// the spot. Close only deactivates the object; OnDisable then announces the deselection. `spot`
// stays set after closing, so the shop and upgrade windows can still read its turret, mount a
// bought one or reopen the menu there.
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* own = object.Get()) own->SetActive(shown);
}
}  // namespace

void UIWidget::Init() {
  instance_ = this;
  Campaign2::OnCloseAll.Subscribe([this] { Close(); }, this);
  if (ModuleController* ship = ModuleController::Instance()) ship->OnEmptyClick.Subscribe([this] { Close(); }, this);
  gameObject()->SetActive(false);
}

void UIWidget::OnDestroy() {
  Campaign2::OnCloseAll.UnsubscribeOwner(this);
  if (ModuleController* ship = ModuleController::Instance()) ship->OnEmptyClick.UnsubscribeOwner(this);
  if (instance_.Get() == this) instance_ = nullptr;
}

// [SECTION] What the shop and upgrade windows ask of the spot

UpgradeTurret* UIWidget::SelectedSpotTurret() const {
  TurretSpot* selected = spot.Get();
  return selected ? selected->turret.Get() : nullptr;
}

void UIWidget::MountInSelectedSpot(UpgradeTurret& bought) {
  TurretSpot* selected = spot.Get();
  Campaign2* campaign = Campaign2::Instance();
  if (!selected || !campaign) return;
  // The old turret is recorded into the inventory first, because MountTurret destroys it.
  if (UpgradeTurret* old = selected->turret.Get()) campaign->GetInventory().push_back(TurretSpot::RecordOf(*old));
  selected->MountTurret(bought);
}

void UIWidget::ReopenOnSelectedSpot() {
  if (TurretSpot* selected = spot.Get()) Open(selected);
}

// [SECTION] The menu

void UIWidget::Open(TurretSpot* turretSpot) {
  Campaign2* campaign = Campaign2::Instance();
  // In battle the stored spot and the menu are left as they are; a spot without a turret does
  // nothing.
  if (campaign && campaign->Mode == ECampaignMode::Battle) {
    if (turretSpot && turretSpot->turret) campaign->SetTurretCamera(turretSpot->turret.Get());
    return;
  }
  // This must come before `spot` changes: ending a drag makes the spot that was being dragged
  // interactable again.
  SetDragging(false);
  spot = turretSpot;
  if (turretSpot) turretSpot->Select();
  FilterButtons();
  FillInfo();
  gameObject()->SetActive(true);
  // Cleared before the update below, which would otherwise announce the selection a second time.
  hiddenByWindow_ = false;
  // Run at once so that the menu does not first appear at its previous place.
  LateUpdate();
}

void UIWidget::Close() {
  if (gameObject()->activeSelf()) gameObject()->SetActive(false);
}

void UIWidget::OnDisable() {
  // Done here rather than in Close, so that the spot is deselected however the menu gets disabled.
  if (TurretSpot* own = spot.Get()) own->Deselect();
}

void UIWidget::SetDragging(bool value) {
  // Repeated values change nothing, so Open can end a drag without checking for one.
  if (value == isDragging_) return;
  isDragging_ = value;
  if (engine::CanvasGroup* own = group.Get()) {
    own->alpha = value ? 0.5f : 1.0f;
    own->interactable = !value;
    own->blocksRaycasts = !value;
  }
  if (TurretSpot* own = spot.Get()) own->SetInteractable(!value);
}

void UIWidget::ButtonAimTurret() {
  Campaign2* campaign = Campaign2::Instance();
  TurretSpot* own = spot.Get();
  if (campaign && own && own->turret) campaign->SetTurretCamera(own->turret.Get());
}

void UIWidget::ButtonAcceptSell() {
  TurretSpot* own = spot.Get();
  UpgradeTurret* turret = own ? own->turret.Get() : nullptr;
  // Without a turret there is no refund, so a second press after a sale pays nothing.
  if (!turret) return;
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayMoney();
  // The refund is worked out from the turret's own figures, so it has to come before the turret is
  // destroyed.
  Economy::Refund(turret->RefundCredits(), turret->RefundCrystals());
  own->DestroyTurret();
  // Reopening on the now empty spot refreshes the menu, hiding the upgrade and aim buttons.
  Open(own);
}

void UIWidget::FilterButtons() {
  TurretSpot* own = spot.Get();
  bool occupied = own && own->turret;
  Campaign2* campaign = Campaign2::Instance();
  bool stored = campaign && !campaign->GetInventory().empty();
  Show(butAdd, true);
  Show(butUpgrade, occupied);
  Show(butAim, occupied);
  // An empty spot can still be filled from the inventory; with nothing stored either, only
  // `butAdd` remains.
  Show(butReplace, occupied || stored);
}

void UIWidget::FillInfo() {
  TurretSpot* own = spot.Get();
  UpgradeTurret* turret = own ? own->turret.Get() : nullptr;
  if (engine::Text* name = textName.Get()) {
    // This label's object is hidden on an empty spot, while the other two texts are only blanked.
    name->gameObject()->SetActive(turret != nullptr);
    name->text = turret ? turret->LocalizationName() : "";
  }
  if (engine::Text* name = textName2.Get()) name->text = turret ? turret->LocalizationName() : "";
  if (engine::Text* level = textLevel.Get()) level->text = turret ? std::to_string(turret->TotalUpgrades()) : "";
}

// Over its spot while no full window is open; when one closes the spot is selected again.
void UIWidget::LateUpdate() {
  TurretSpot* own = spot.Get();
  engine::GameObject* floating = rect.Get();
  if (!own || !floating) return;
  bool shown = FloatOver(floating->transform(), own->transform()->position(), sizeFactor, minSize, maxSize);
  // Only the change from hidden to shown selects the spot, so the event is not sent every frame.
  if (shown && hiddenByWindow_) own->Select();
  hiddenByWindow_ = !shown;
}

}  // namespace spacetd
