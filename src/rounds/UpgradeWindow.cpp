// UpgradeWindow.
#include "rounds/UpgradeWindow.h"

#include "core/PlayerController.h"
#include "core/SoundManager.h"
#include "core/Station.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "core/stubs/DynamicSpawner.h"
#include "core/stubs/LobbyManager.h"
#include "frontend/LanguageManager.h"
#include "rounds/AttributeUI.h"
#include "rounds/LevelLibrary.h"
#include "rounds/LevelProfile.h"
#include "rounds/PlayerUI.h"
#include "rounds/TurretPreview.h"
#include "rounds/WaveSpawner.h"

namespace spacetd {

engine::Ref<UpgradeTurret> UpgradeWindow::selectedTurret;
engine::Ref<Station> UpgradeWindow::selectedStation;

namespace {

void Show(const engine::Ref<engine::GameObject>& part, bool shown) {
  if (engine::GameObject* object = part.Get()) object->SetActive(shown);
}

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* found = label.Get()) found->text = text;
}

// The upgrade id each turret row shows, in the rows' order after the total damage row.
struct TurretRow {
  engine::Ref<AttributeUI> UpgradeWindow::*row;
  int id;
  std::string LanguageProfileGame::*text;
  bool ownsTotal;  // the row's purchases change the total damage
};

const TurretRow kTurretRows[] = {
    {&UpgradeWindow::damage, 1, &LanguageProfileGame::txtDamagePerShot, true},
    {&UpgradeWindow::dps, 2, &LanguageProfileGame::txtDamagePerSec, true},
    {&UpgradeWindow::accuracy, 0, &LanguageProfileGame::txtAccuracy, false},
    {&UpgradeWindow::ammoSpeed, 3, &LanguageProfileGame::txtAmmoSpeed, false},
    {&UpgradeWindow::ammoTurningSpeed, 4, &LanguageProfileGame::txtAmmoTurningSpeed, false},
    {&UpgradeWindow::rotateSpeed, 5, &LanguageProfileGame::txtRotateSpeed, false},
    {&UpgradeWindow::fireRate, 6, &LanguageProfileGame::txtFireRate, true},
    {&UpgradeWindow::heatCapacity, 7, &LanguageProfileGame::txtHeatCapacity, false},
    {&UpgradeWindow::heatPerShot, 8, &LanguageProfileGame::txtHeatPerShot, false},
    {&UpgradeWindow::heatPerSecond, 9, &LanguageProfileGame::txtHeatPerSec, false},
};

// A first-campaign level is being played (not survival, not a match) and it exists.
LevelProfile* CampaignLevel() {
  if (DynamicSpawner::IsSurvival() || LobbyManager::Instance()) return nullptr;
  LevelLibrary* library = LevelLibrary::GetInstance();
  return library ? library->GetLevel(WaveSpawner::levelIndex) : nullptr;
}

}  // namespace

// [SECTION] Opening and closing

void UpgradeWindow::Init() {
  if (initiated_) return;
  initiated_ = true;
  turretLibrary = TurretLibrary::GetInstance();
  for (engine::Ref<AttributeUI>* row : {&totalDamage, &damage, &dps, &accuracy, &ammoSpeed, &ammoTurningSpeed, &rotateSpeed,
                                        &fireRate, &heatCapacity, &heatPerShot, &heatPerSecond, &stationHull, &stationRepair})
    *row = MakeRow();
}

AttributeUI* UpgradeWindow::MakeRow() {
  AttributeUI* source = rowTemplate.Get();
  engine::RectTransform* container = statsContainer.Get();
  if (!source || !container) return nullptr;
  engine::GameObject* copy = engine::Instantiate(source->gameObject(), container->transform(), false);
  copy->SetActive(true);
  return copy->GetComponent<AttributeUI>();
}

std::vector<AttributeUI*> UpgradeWindow::Rows() const {
  return {totalDamage.Get(),      damage.Get(),      dps.Get(),          accuracy.Get(),     ammoSpeed.Get(),
          ammoTurningSpeed.Get(), rotateSpeed.Get(), fireRate.Get(),     heatCapacity.Get(), heatPerShot.Get(),
          heatPerSecond.Get(),    stationHull.Get(), stationRepair.Get()};
}

void UpgradeWindow::OnEnable() {
  Init();
  PlayerUI::SetWindowEnabled(true, true);
  for (int i = 0; i < PlayerController::kSlotCount; ++i) {
    engine::Button* button = SwitchButtonAt(i);
    if (!button) continue;
    button->SetInteractable(static_cast<bool>(PlayerController::turretArray[static_cast<size_t>(i)]));
    if (engine::Image* icon = IconOf(button))
      icon->color = button->interactable() ? engine::Color::white : button->colors.disabledColor;
  }
  if (engine::Image* icon = IconOf(buttonStation.Get())) icon->color = engine::Color::white;
  ShowStats();
  SwitchButton(PlayerController::currentIndex);
  StartRoutine(ScrollToTopNextFrame());
}

void UpgradeWindow::OnDisable() { DestroyPreview(); }

void UpgradeWindow::CloseWindow() {
  SoundManager::GetInstance()->PlayButtonClick();
  PlayerUI::SetWindowEnabled(false, true);
  Show(preview, false);
  gameObject()->SetActive(false);
  DestroyPreview();
}

void UpgradeWindow::DestroyPreview() {
  if (engine::GameObject* shown = turretPreview.Get()) engine::Destroy(shown);
  turretPreview = nullptr;
  previewUpgrade = nullptr;
}

engine::Routine UpgradeWindow::ScrollToTopNextFrame() {
  co_await engine::Wait::NextFrame();
  ScrollToTop();
}

void UpgradeWindow::ScrollToTop() {
  if (engine::ScrollRect* view = scrollRect.Get()) {
    view->StopMovement();
    view->SetVerticalNormalizedPosition(1);
  }
}

// [SECTION] Pages

void UpgradeWindow::ShowStats() {
  SetText(txtOpenSkins, LanguageManager::GameTexts().butSkins);
  Show(statsView, true);
  Show(skinsView, false);
}

bool UpgradeWindow::skinsShown() const {
  engine::GameObject* page = skinsView.Get();
  return page && page->activeSelf();
}

void UpgradeWindow::ToggleShowSkins() {
  SoundManager::GetInstance()->PlayButtonClick();
  if (skinsShown()) {
    ShowStats();
    return;
  }
  Show(statsView, false);
  Show(skinsView, true);
  SetText(txtOpenSkins, LanguageManager::GameTexts().butUpgrades);
}

// [SECTION] Switching

engine::Button* UpgradeWindow::SwitchButtonAt(int index) const {
  switch (index) {
    case 0: return buttonLeft.Get();
    case 1: return buttonMiddle.Get();
    case 2: return buttonRight.Get();
    default: return buttonStation.Get();
  }
}

engine::Image* UpgradeWindow::IconOf(engine::Button* button) {
  if (!button || button->transform()->childCount() == 0) return nullptr;
  return button->transform()->GetChild(0)->gameObject()->GetComponent<engine::Image>();
}

void UpgradeWindow::SwitchButton(int index) {
  if (engine::Image* last = lastButtonIcon.Get()) last->color = engine::Color::white;
  engine::Image* icon = IconOf(SwitchButtonAt(index));
  if (icon) icon->color = colorSelectedSwitch;
  lastButtonIcon = icon;
  SoundManager::GetInstance()->PlayButtonClick();
  if (index >= kStationButton || index < 0) {
    Show(butOpenSkins, false);
    SetText(txtOpenSkins, LanguageManager::GameTexts().butSkins);
    selectedTurret = nullptr;
    selectedStation = station;
    UpdateAttributes(nullptr);
    if (skinsShown()) ShowStats();
    PreparePreview();
  } else {
    selectedStation = nullptr;
    selectedTurret = PlayerController::turretArray[static_cast<size_t>(index)];
    UpdateAttributes(selectedTurret.Get());
    PreparePreview();
  }
  ScrollToTop();
}

// [SECTION] Rows

void UpgradeWindow::UpdateAttributes(UpgradeTurret* turret) {
  const LanguageProfileGame& texts = LanguageManager::GameTexts();
  std::vector<AttributeUI*> rows = Rows();
  if (turret) {
    SetText(textTurretName, turret->LocalizationName());
    SetText(textBarrelsAmount, texts.txtBarrelsAmount + ": " + std::to_string(turret->BarrelsAmount()));
    for (const TurretRow& entry : kTurretRows)
      if (AttributeUI* row = (this->*entry.row).Get())
        row->UpdateData(*turret->Attribute(entry.id), texts.*entry.text, entry.id, Limit(entry.id),
                        entry.ownsTotal ? this : nullptr);
    for (AttributeUI* row : {stationHull.Get(), stationRepair.Get()})
      if (row) row->gameObject()->SetActive(false);
    UpdateTotalDamage();
    return;
  }
  Station* shown = selectedStation.Get();
  for (AttributeUI* row : rows)
    if (row) row->gameObject()->SetActive(false);
  if (!shown) {
    SetText(textTurretName, "");
    SetText(textBarrelsAmount, "");
    return;
  }
  LevelProfile* level = CampaignLevel();
  SetText(textTurretName, level ? level->stationName.GetText() : texts.txtDefStationName);
  SetText(textBarrelsAmount, "");
  if (AttributeUI* row = stationHull.Get()) row->UpdateData(shown->hull, texts.txtStationHull, Station::kHullUpgradeId, nullptr, nullptr);
  if (AttributeUI* row = stationRepair.Get())
    row->UpdateData(shown->repair, texts.txtStationRepair, Station::kRepairUpgradeId, nullptr, nullptr);
}

void UpgradeWindow::UpdateTotalDamage() {
  UpgradeTurret* turret = selectedTurret.Get();
  TurretLibrary* catalogue = turretLibrary.Get();
  AttributeUI* row = totalDamage.Get();
  if (!turret || !catalogue || !row) return;
  row->UpdateTotalDamage(turret->DPS, turret->damage, turret->fireRate, catalogue->limitTotalDamage, turret->BarrelsAmount());
}

const UpgradeAttr* UpgradeWindow::SelectedAttribute(int upgradeIndex) {
  if (upgradeIndex >= 0 && upgradeIndex < UpgradeTurret::kAttributeCount) {
    UpgradeTurret* turret = selectedTurret.Get();
    return turret ? turret->Attribute(upgradeIndex) : nullptr;
  }
  Station* shown = selectedStation.Get();
  if (!shown) return nullptr;
  if (upgradeIndex == Station::kHullUpgradeId) return &shown->hull;
  if (upgradeIndex == Station::kRepairUpgradeId) return &shown->repair;
  return nullptr;
}

const TurretStat* UpgradeWindow::Limit(int upgradeIndex) {
  TurretLibrary* catalogue = TurretLibrary::GetInstance();
  return catalogue ? catalogue->Limit(upgradeIndex) : nullptr;
}

// [SECTION] Buying a level

bool UpgradeWindow::ClickUpgrade(int upgradeIndex) {
  // In a match the purchase only pays; the level comes back from the match for every player.
  const bool fake = LobbyManager::Instance() != nullptr;
  UpgradeTurret* turret = selectedTurret.Get();
  Station* shown = selectedStation.Get();
  bool bought = false;
  if (turret) {
    switch (upgradeIndex) {
      case 0: bought = turret->UpgradeAccuracy(fake); break;
      case 1: bought = turret->UpgradeDamage(fake); break;
      case 2: bought = turret->UpgradeDPS(fake); break;
      case 3: bought = turret->UpgradeAmmoSpeed(fake); break;
      case 4: bought = turret->UpgradeAmmoTurningSpeed(fake); break;
      case 5: bought = turret->UpgradeRotateSpeed(fake); break;
      case 6: bought = turret->UpgradeFireRate(fake); break;
      case 7: bought = turret->UpgradeHeatCapacity(fake); break;
      case 8: bought = turret->UpgradeHeatPerShot(fake); break;
      case 9: bought = turret->UpgradeHeatPerSecond(fake); break;
      default: break;
    }
  }
  if (shown && upgradeIndex == Station::kHullUpgradeId) bought = shown->UpgradeHull(fake);
  if (shown && upgradeIndex == Station::kRepairUpgradeId) bought = shown->UpgradeRepair(fake);
  if (!bought) {
    SoundManager::GetInstance()->PlayNegative();
    return false;
  }
  SoundManager::GetInstance()->PlayButtonClick();
  PlayerUI::UpdateUI();
  return true;
}

// [SECTION] Preview

void UpgradeWindow::PreparePreview() {
  DestroyPreview();
  Show(preview, true);
  UpgradeTurret* turret = selectedTurret.Get();
  if (selectedStation || !turret) return;
  previewUpgrade = MakeTurretPreview(turret, previewSpot.Get());
  if (UpgradeTurret* copy = previewUpgrade.Get()) turretPreview = copy->gameObject();
}

}  // namespace spacetd
