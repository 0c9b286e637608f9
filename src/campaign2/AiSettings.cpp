// AiSettings: click-numbered target priorities of one turret's bot, and copying them.
#include "campaign2/AiSettings.h"

#include "campaign2/BotPriority.h"
#include "campaign2/C2Floating.h"
#include "campaign2/Campaign2.h"
#include "campaign2/ModuleController.h"
#include "campaign2/ShipModule.h"
#include "campaign2/TurretSpot.h"
#include "core/SoundManager.h"
#include "core/UpgradeTurret.h"

namespace spacetd {

// Edits the target priorities of one turret. Open selects the spot, InitPriority loads the list
// from the turret's BotPriority and FillInfo shows it; ButClick then changes the list and hands it
// straight back, while the copy buttons send it to other turrets through ApplySettingsTo. Closing,
// OnCloseAll and OnEmptyClick all hide the panel by deactivating its object, which leaves the
// deselecting to OnDisable. The subscriptions made here are owned by this component, and OnDestroy
// removes them by that owner.
void AiSettings::Init() {
  instance_ = this;
  Campaign2::OnCloseAll.Subscribe([this] { gameObject()->SetActive(false); }, this);
  if (ModuleController* ship = ModuleController::Instance())
    ship->OnEmptyClick.Subscribe([this] { gameObject()->SetActive(false); }, this);
}

void AiSettings::OnDestroy() {
  Campaign2::OnCloseAll.UnsubscribeOwner(this);
  if (ModuleController* ship = ModuleController::Instance()) ship->OnEmptyClick.UnsubscribeOwner(this);
  // The instance is cleared only if it is still this panel, so destroying an old one does not wipe
  // out a newer one.
  if (instance_.Get() == this) instance_ = nullptr;
}

void AiSettings::Open(TurretSpot* turretSpot) {
  selectedSpot = turretSpot;
  if (turretSpot) turretSpot->Select();
  InitPriority();
  FillInfo();
  gameObject()->SetActive(true);
  // Called by hand so the title is placed over the new spot at once, not at the next frame's
  // update.
  LateUpdate();
  SetCopyButtons(true);
}

void AiSettings::Close() {
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
  gameObject()->SetActive(false);
  // Cleared only after hiding, because OnDisable needs selectedSpot to deselect the spot.
  selectedSpot = nullptr;
}

void AiSettings::OnEnable() {
  if (engine::GameObject* title = rectTitle.Get()) title->SetActive(true);
}

void AiSettings::OnDisable() {
  if (TurretSpot* spot = selectedSpot.Get()) spot->Deselect();
  if (engine::GameObject* title = rectTitle.Get()) title->SetActive(false);
}

void AiSettings::Toggle(std::vector<int>& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  int& entry = list[static_cast<size_t>(index)];
  if (entry != 0) {
    entry = 0;
    return;
  }
  // Clearing a class leaves a gap that the next click fills: {1, 2, 3} with the second cleared is
  // {1, 0, 3}, and the next class clicked gets 2, not 4. The loop ends, since a list of n entries
  // with this one at 0 holds at most n - 1 numbers.
  for (int number = 1;; ++number) {
    bool taken = false;
    for (int value : list) taken = taken || value == number;
    if (!taken) {
      entry = number;
      return;
    }
  }
}

void AiSettings::ButClick(int index) {
  Toggle(priorityList, index);
  if (index >= 0 && index < static_cast<int>(classLabels.size()))
    if (engine::Text* label = classLabels[static_cast<size_t>(index)].Get()) {
      int value = priorityList[static_cast<size_t>(index)];
      label->text = value ? std::to_string(value) : "";
    }
  if (BotPriority* own = priority.Get()) own->SetPriority(priorityList);
  // The list has changed, so copies made earlier are out of date and both copy buttons work again.
  SetCopyButtons(true);
}

void AiSettings::ClickSameTurretTypes() {
  // The button stays off until the next class click or the next Open, as the same list would only
  // be copied again.
  if (engine::Button* button = buttonSameTurretTypes.Get()) button->SetInteractable(false);
  ApplySettingsTo(false);
}

void AiSettings::ClickAllTurrets() {
  if (engine::Button* button = buttonAllTurrets.Get()) button->SetInteractable(false);
  ApplySettingsTo(true);
}

void AiSettings::SetCopyButtons(bool interactable) {
  for (auto* button : {&buttonSameTurretTypes, &buttonAllTurrets})
    if (engine::Button* own = button->Get()) own->SetInteractable(interactable);
}

void AiSettings::InitPriority() {
  TurretSpot* spot = selectedSpot.Get();
  UpgradeTurret* turret = spot ? spot->turret.Get() : nullptr;
  priority = nullptr;
  // The list is zeroed before the turret is looked up, so a spot without a turret shows empty
  // labels and not the previous turret's numbers.
  priorityList.assign(BotPriority::kCount, 0);
  if (!turret) return;
  BotPriority* own = turret->GetComponent<BotPriority>();
  // A turret opened for the first time may have no BotPriority yet; it gets one with default
  // values, so the list read below is never missing.
  if (!own) {
    own = turret->gameObject()->AddComponent<BotPriority>();
    own->SetDefaultValues();
  }
  priority = own;
  priorityList = own->GetPriorityList();
}

void AiSettings::FillInfo() {
  // Stops at the shorter of the two lists. A class numbered 0 has no priority and shows an empty
  // label.
  for (size_t i = 0; i < classLabels.size() && i < priorityList.size(); ++i)
    if (engine::Text* label = classLabels[i].Get()) label->text = priorityList[i] ? std::to_string(priorityList[i]) : "";
  TurretSpot* spot = selectedSpot.Get();
  UpgradeTurret* turret = spot ? spot->turret.Get() : nullptr;
  std::string name = turret ? turret->LocalizationName() : "";
  if (engine::Text* level = textLevel.Get()) level->text = turret ? std::to_string(turret->TotalUpgrades()) : "";
  for (auto* text : {&textName, &textName2})
    if (engine::Text* own = text->Get()) own->text = name;
}

void AiSettings::ApplySettingsTo(bool allTurrets) {
  TurretSpot* selected = selectedSpot.Get();
  UpgradeTurret* turret = selected ? selected->turret.Get() : nullptr;
  ModuleController* ship = ModuleController::Instance();
  if (!ship) return;
  for (ShipModule* module : ship->Modules())
    for (const auto& entry : module->listSpots) {
      TurretSpot* spot = entry.Get();
      UpgradeTurret* other = spot ? spot->turret.Get() : nullptr;
      // Empty spots are skipped, and so is the selected one, whose turret already got the list in
      // ButClick.
      if (!other || spot == selected) continue;
      // Turrets are of the same kind when their object names are equal. With no turret selected,
      // nothing counts as the same kind.
      if (!allTurrets && (!turret || other->gameObject()->name != turret->gameObject()->name)) continue;
      BotPriority* target = other->GetComponent<BotPriority>();
      if (!target) target = other->gameObject()->AddComponent<BotPriority>();
      target->SetPriority(priorityList);
    }
}

void AiSettings::LateUpdate() {
  TurretSpot* spot = selectedSpot.Get();
  engine::GameObject* title = rectTitle.Get();
  if (!spot || !title) return;
  FloatOver(title->transform(), spot->transform()->position(), sizeFactor, minSize, maxSize, true);
}

}  // namespace spacetd
