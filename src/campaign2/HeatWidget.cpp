// Heat bars over the turrets and on the HUD.
#include "campaign2/HeatWidget.h"

#include <algorithm>

#include "campaign2/C2Floating.h"
#include "campaign2/ModuleController.h"
#include "campaign2/PowerWidget.h"
#include "campaign2/ShipModule.h"
#include "campaign2/TurretSpot.h"
#include "core/UpgradeTurret.h"
#include "core/ZWeapon.h"
#include "multiplayer/LobbyManager.h"
#include "platform/engine/Time.h"
#include "rounds/HeatSlider.h"

namespace spacetd {

// Open puts a bar over each turret in the ship's undamaged modules, taking bars from a pool that
// grows on demand, and each shown bar then follows its turret and reads its weapon's heat in
// LateUpdate. InitInstance empties that pool, so it belongs before the first Open. Picking a
// turret spot closes the display through the event that Init subscribes to and OnDestroy releases.
// HeatUpdater works apart from the pool: each fixed step it smooths the selected weapon's heat for
// the HUD bar, then cools that weapon.
void HeatWidgetItem::Init(HeatWidget&, UpgradeTurret& shown) {
  turret = &shown;
  weapon = shown.Weapon();
  gameObject()->SetActive(true);
}

void HeatWidgetItem::LateUpdate() {
  UpgradeTurret* own = turret.Get();
  // Once its turret is gone the bar switches itself off but stays in the pool, where ShowItems can
  // bind it to another.
  if (!own) {
    gameObject()->SetActive(false);
    return;
  }
  // The bar grows as the camera comes closer, without limits.
  if (!FloatOver(*transform(), own->transform()->position(), sizeFactor, 0, 1e9f)) return;
  if (engine::Image* fill = imageHeat.Get())
    if (ZWeapon* gun = weapon.Get()) fill->SetFillAmount(gun->HeatFactor);
}

void HeatWidget::InitInstance() {
  instance_ = this;
  isOpened = false;
  listItems.clear();
  // The template is itself the first bar of the pool, so copies are needed only from the second
  // turret on.
  if (itemPrefab) listItems.push_back(itemPrefab);
}

void HeatWidget::Init() {
  TurretSpot::OnSelect.Subscribe([this](TurretSpot* spot) { OnSpotSelect(spot); }, this);
  HideItems();
}

void HeatWidget::OnDestroy() {
  TurretSpot::OnSelect.UnsubscribeOwner(this);
  if (instance_.Get() == this) instance_ = nullptr;
}

void HeatWidget::Open() {
  isOpened = true;
  ShowItems();
  if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
}

void HeatWidget::Close() {
  if (isOpened) HideItems();
  isOpened = false;
}

void HeatWidget::OnSpotSelect(TurretSpot* spot) {
  if (!spot || !isOpened) return;
  HideItems();
  isOpened = false;
}

int HeatWidget::ShownItems() const {
  int shown = 0;
  for (const auto& item : listItems)
    if (HeatWidgetItem* own = item.Get(); own && own->gameObject()->activeSelf()) ++shown;
  return shown;
}

void HeatWidget::HideItems() {
  for (const auto& item : listItems)
    if (HeatWidgetItem* own = item.Get()) own->gameObject()->SetActive(false);
}

void HeatWidget::ShowItems() {
  HideItems();
  ModuleController* ship = ModuleController::Instance();
  HeatWidgetItem* source = itemPrefab.Get();
  if (!ship || !source) return;
  size_t next = 0;
  for (ShipModule* module : ship->Modules()) {
    if (module->IsDamaged) continue;
    for (const auto& entry : module->listSpots) {
      TurretSpot* spot = entry.Get();
      UpgradeTurret* turret = spot ? spot->turret.Get() : nullptr;
      if (!turret) continue;
      // With three bars pooled and five turrets, the last two turrets add copies; a later, shorter
      // pass leaves the surplus hidden by HideItems.
      if (next == listItems.size()) {
        engine::GameObject* copy = engine::Instantiate(source->gameObject(), transform(), false);
        listItems.emplace_back(copy->GetComponent<HeatWidgetItem>());
      }
      if (HeatWidgetItem* item = listItems[next++].Get()) item->Init(*this, *turret);
    }
  }
}

void HeatUpdater::Step(float heatFraction) {
  // The second value chases the first and so lags: from zero with full heat and the default
  // speeds, one step gives 0.58 and 0.029.
  factor += addSpeed * (heatFraction - factor);
  factor2 += fillSpeed * (factor - factor2);
  if (HeatSlider* bar = heatSlider.Get()) bar->UpdateSlider(factor, factor2);
}

// The hand-aimed turret cools at the power split's rate, as the bots cool theirs.
void HeatUpdater::FixedUpdate() {
  ZWeapon* weapon = LobbyManager::SelectedWeapon.Get();
  if (!weapon) return;
  // A weapon without heat capacity counts as cold, which avoids dividing by zero.
  Step(weapon->heatCapacity > 0 ? weapon->HeatValue() / weapon->heatCapacity : 0);
  PowerWidget* power = PowerWidget::Instance();
  weapon->DoCooling((power ? power->CoolingRate : 0) * engine::Time::fixedDeltaTime());
}

}  // namespace spacetd
