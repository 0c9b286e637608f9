// ModuleWidget: adding, buying, upgrading, replacing, fixing and selling ship modules.
#include "campaign2/ModuleWidget.h"

#include <cstdio>

#include "frontend/LocalizationNotice.h"
#include "campaign2/C2Floating.h"
#include "campaign2/Campaign2.h"
#include "campaign2/ModuleController.h"
#include "campaign2/RepairWidget.h"
#include "campaign2/ScriptableModulesShop.h"
#include "campaign2/ShipModule.h"
#include "core/Economy.h"
#include "rounds/PlayerController.h"
#include "core/SoundManager.h"
#include "platform/ui/RectTransform.h"

namespace spacetd {

namespace {
// A reference whose Get gives null is skipped, so a layout may leave out the optional parts that
// go through here.
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* own = object.Get()) own->SetActive(shown);
}
// The text's whole object is switched along with its value, which is how a zero crystal price or a
// module without turret spots drops its figure from the panel.
void SetText(const engine::Ref<engine::Text>& text, const std::string& value, bool shown = true) {
  if (engine::Text* own = text.Get()) {
    own->text = value;
    own->gameObject()->SetActive(shown);
  }
}
// Rounds to the nearest whole number, so 12.7 gives "13"; snprintf is bounded by the buffer and
// cuts a longer result short.
std::string Format0(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(value));
  return buffer;
}
void Click() {
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
}
void Money() {
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayMoney();
}
void Refuse() {
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayNegative();
}
// Share of a module's refund in credits that a fix costs. Without a RepairWidget it is 0.1, so a
// module with a refund of 200 is fixed for 20.
float RepairFactor() {
  RepairWidget* repair = RepairWidget::Instance();
  return repair ? repair->repairCostFactor : 0.1f;
}
}  // namespace

// [SECTION] Entries

void ButtonAddModule::Awake() {
  // The handler reads index when clicked, not when bound, so ShowPoints can number a copy after
  // creating it and renumber it later.
  if (auto* button = GetComponent<engine::Button>()) button->onClick.Subscribe([this] { OnClick(); }, this);
}

void ButtonModule::Awake() {
  if (auto* button = GetComponent<engine::Button>()) button->onClick.Subscribe([this] { OnClick(); }, this);
}

void ButtonAddModule::OnClick() {
  Click();
  if (ModuleWidget* editor = ModuleWidget::Instance()) editor->OpenShop(index);
}

// A null module leaves an empty label and an entry whose click only makes the sound.
void ButtonModule::SetInfo(ShipModule* shown, bool isOwned) {
  module = shown;
  owned = isOwned;
  Show(imagePurchased, isOwned);
  if (engine::Text* label = textName.Get()) label->text = shown ? LocalizationNotice::ModuleName(shown->gameObject()->name) : "";
}

void ButtonModule::OnClick() {
  Click();
  ModuleWidget* editor = ModuleWidget::Instance();
  if (editor && module) editor->SelectPrefabModule(*module, owned);
}

// [SECTION] Set-up

void ModuleWidget::Init() {
  instance_ = this;
  listModules = modulesProfile ? modulesProfile->SortedModules() : std::vector<ShipModule*>{};
  // The event is static and the handler holds this, so OnDestroy has to unsubscribe by the same
  // owner key before the widget goes away.
  Campaign2::OnCloseAll.Subscribe([this] {
    if (gameObject()->activeSelf()) gameObject()->SetActive(false);
  }, this);
  if (ModuleController* ship = ModuleController::Instance()) {
    ship->OnEmptyClick.Subscribe([this] { OnEmptyClick(); }, this);
    ship->OnModuleSelect.Subscribe([this](ShipModule* module) { OnModuleSelect(module); }, this);
  }
  // The two templates stay hidden and serve only as sources for copies; ShowPoints and ShowShop
  // switch on each copy they use.
  if (ButtonAddModule* add = addButtonPrefab.Get()) add->gameObject()->SetActive(false);
  if (ButtonModule* entry = buttonModulePrefab.Get()) entry->gameObject()->SetActive(false);
}

void ModuleWidget::OnDestroy() {
  Campaign2::OnCloseAll.UnsubscribeOwner(this);
  if (ModuleController* ship = ModuleController::Instance()) {
    ship->OnEmptyClick.UnsubscribeOwner(this);
    ship->OnModuleSelect.UnsubscribeOwner(this);
  }
  // Cleared only while it still points here, so destroying an older widget does not drop a newer
  // one that has registered since.
  if (instance_.Get() == this) instance_ = nullptr;
}

// Exact, case-sensitive match over the catalogue list filled by Init; the first hit wins and an
// unknown name gives null.
ShipModule* ModuleWidget::GetPrefabByName(const std::string& name) const {
  for (ShipModule* module : listModules)
    if (module->gameObject()->name == name) return module;
  return nullptr;
}

void ModuleWidget::Open() {
  // Activation comes first because OnModuleSelect ignores selection events while this object is
  // inactive.
  gameObject()->SetActive(true);
  if (ModuleController* ship = ModuleController::Instance()) ship->SelectModule(nullptr);
}

// Leaving the editor takes every preview away.
void ModuleWidget::OnDisable() {
  ShowPoints(false);
  if (engine::GameObject* shop = shopContainer.Get(); shop && shop->activeSelf()) HideShop();
  if (ModuleController* ship = ModuleController::Instance()) {
    ship->CloseDemo();
    // ShowShop switches selection off and HideShop switches it back on only if the shop was open,
    // so it is restored here whatever the state.
    ship->AllowSelectModule = true;
    for (ShipModule* module : ship->Modules()) module->HideEditModules();
  }
  selectedModule = nullptr;
  Show(rect, false);
}

bool ModuleWidget::ShopOpen() const {
  engine::GameObject* shop = shopContainer.Get();
  return shop && shop->activeSelf();
}

// [SECTION] Selection

void ModuleWidget::OnModuleSelect(ShipModule* module) {
  if (!gameObject()->activeSelf()) return;
  // Stored before the calls below, since ShowShop reads Selected() to find which entry to mark as
  // owned.
  selectedModule = module;
  if (!module) {
    HideShop();
    HideInfo();
    // The joints are recomputed before the buttons are shown, because ShowPoints makes one button
    // for each entry of listPoints.
    UpdatePoints();
    ShowPoints(true);
    Show(rect, false);
    return;
  }
  ShowPoints(false);
  if (module->isTemplate)
    ShowShop(module->moduleType);
  else
    HideShop();
  // Must follow the shop calls: ShowShop hides the info panel, and so does HideShop when it closes
  // an open shop.
  ShowInfo(*module, module->isTemplate, false);
  Show(buttonReplace, !module->isTemplate);
  // Only middle modules can be sold, since the ship needs its one front and one back; a preview is
  // not bought yet and has nothing to sell.
  Show(buttonSell, !module->isTemplate && module->moduleType == EModuleType::Middle);
  Show(buttonFix, module->IsDamaged);
  if (module->IsDamaged) SetText(textFixCredits, FixPriceText(*module));
}

void ModuleWidget::OnEmptyClick() {
  // With the shop open a tap on nothing is ignored, so the module being previewed stays selected.
  if (!gameObject()->activeSelf() || ShopOpen()) return;
  if (ModuleController* ship = ModuleController::Instance()) ship->SelectModule(nullptr);
}

std::string ModuleWidget::FixPriceText(const ShipModule& module) {
  return Format0(RepairFactor() * static_cast<float>(module.RefundCredits()));
}

// [SECTION] Joints and add buttons

void ModuleWidget::UpdatePoints() {
  listPoints.clear();
  ModuleController* ship = ModuleController::Instance();
  if (!ship) return;
  std::vector<ShipModule*> modules = ship->Modules();
  // Writing i + 1 < size keeps an empty list from wrapping the unsigned count. Five modules give
  // four joints, each at the rear edge of module i: a centre at z 10 with length 6 puts the joint
  // at z 7, in the ship's own space.
  for (size_t i = 0; i + 1 < modules.size(); ++i)
    listPoints.push_back(modules[i]->Position() + engine::Vec3::Forward * (-modules[i]->length / 2));
}

void ModuleWidget::ShowPoints(bool show) {
  ModuleController* ship = ModuleController::Instance();
  // Only a request to show stops here when the ship is missing or full; a request to hide goes on
  // and clears the buttons.
  if (show && (!ship || !ship->CanAddModule())) return;
  if (ship) ship->ShowModuleSelect(show);
  // All earlier buttons go off first, as there may now be fewer joints than buttons made before.
  for (const auto& button : listAddButton)
    if (ButtonAddModule* own = button.Get()) own->gameObject()->SetActive(false);
  if (!show) return;
  ButtonAddModule* source = addButtonPrefab.Get();
  if (!source) return;
  for (size_t i = 0; i < listPoints.size(); ++i) {
    // The buttons are a pool that only grows: a copy is made when the loop passes the end of the
    // list, so listAddButton[i] exists below.
    if (i == listAddButton.size()) {
      engine::GameObject* copy = engine::Instantiate(source->gameObject(), transform(), false);
      copy->name = "Add " + std::to_string(i);
      listAddButton.emplace_back(copy->GetComponent<ButtonAddModule>());
    }
    ButtonAddModule* button = listAddButton[i].Get();
    button->index = static_cast<int>(i);
    button->gameObject()->SetActive(true);
  }
  // Places the new buttons at once, so they do not appear for a frame where they last stood.
  LateUpdate();
}

void ModuleWidget::LateUpdate() {
  ModuleController* ship = ModuleController::Instance();
  engine::Camera* camera = engine::Camera::main();
  if (!ship || !camera) return;
  engine::Transform* shipTransform = ship->transform();
  for (const auto& button : listAddButton) {
    ButtonAddModule* own = button.Get();
    if (!own || !own->gameObject()->activeSelf() || own->index >= static_cast<int>(listPoints.size())) continue;
    // Takes the joint from the ship's space to the world each frame, so the buttons follow a
    // turning or moving ship.
    engine::Vector3 world = shipTransform->rotation() * listPoints[static_cast<size_t>(own->index)] + shipTransform->position();
    engine::Vector3 screen = camera->WorldToScreenPoint(world);
    bool shown = screen.z > 0 && !Campaign2::WindowOpened;
    // Hidden by zero scale, not by deactivation: the active flag marks a button as in use, and the
    // test above would skip a deactivated one for good. A z of zero or less means the joint is not
    // in front of the camera.
    own->transform()->SetLocalScale(engine::Vector3(shown ? 1.0f : 0.0f));
    if (shown) own->transform()->SetPosition({screen.x, screen.y, 0});
  }
  engine::GameObject* frame = rect.Get();
  ShipModule* module = Selected();
  if (!frame) return;
  if (!module || ShopOpen()) {
    frame->SetActive(false);
    return;
  }
  engine::Vector3 screen = camera->WorldToScreenPoint(module->transform()->position());
  // The frame can be deactivated outright, because its state is worked out afresh here each frame
  // from the selected module.
  frame->SetActive(screen.z > 0 && !Campaign2::WindowOpened);
  if (!frame->activeSelf()) return;
  // The frame's square side depends on the camera's distance to the module, with minSize and
  // maxSize handed over as the limits.
  float distance = engine::Vec3::Magnitude(camera->transform()->position() - module->transform()->position());
  float side = FloatingSize(sizeFactor, distance, minSize, maxSize);
  frame->transform().SetPosition({screen.x, screen.y, 0});
  if (auto* box = engine::RectTransform::Of(frame)) box->SetSizeDelta({side, side});
}

// [SECTION] Shop

void ModuleWidget::OpenShop(int pointIndex) {
  // With no module selected, ShowShop marks no entry as owned and SelectPrefabModule takes its
  // adding branch, which uses the joint index kept here.
  selectedModule = nullptr;
  selectedPointIndex = pointIndex;
  ShowPoints(false);
  // A joint always has a module on both sides, so only a middle module fits.
  ShowShop(EModuleType::Middle);
}

void ModuleWidget::OpenShop(ShipModule& toReplace) {
  // The module stays selected, so a pick replaces it, and the shop lists only its own kind: a
  // front can be swapped only for a front.
  selectedModule = &toReplace;
  selectedPointIndex = -1;
  ShowPoints(false);
  ShowShop(toReplace.moduleType);
}

void ModuleWidget::ShowShop(EModuleType kind) {
  std::string ownedName;
  if (ShipModule* module = Selected()) {
    // For a preview, the owned entry is the module it would replace, not the preview itself; a
    // preview that replaces nothing marks none.
    ShipModule* replaced = module->isTemplate ? module->replace.Get() : module;
    if (replaced) ownedName = replaced->gameObject()->name;
  }
  HideInfo();
  for (const auto& entry : listShopButtons)
    if (ButtonModule* own = entry.Get()) own->gameObject()->SetActive(false);
  size_t count = 0;
  ButtonModule* source = buttonModulePrefab.Get();
  engine::GameObject* container = shopContainer.Get();
  for (ShipModule* module : listModules) {
    if (module->moduleType != kind || !module->ShopEnabled() || !source || !container) continue;
    // Entries are reused between openings and copied only when this kind needs more than were made
    // before; the surplus stays hidden from the loop above.
    if (count == listShopButtons.size()) {
      engine::GameObject* copy = engine::Instantiate(source->gameObject(), source->transform()->parent(), false);
      listShopButtons.emplace_back(copy->GetComponent<ButtonModule>());
    }
    ButtonModule* entry = listShopButtons[count++].Get();
    entry->gameObject()->name = module->gameObject()->name;
    // Ownership is compared by object name, so it relies on a ship's module carrying the name of
    // its catalogue entry.
    entry->SetInfo(module, module->gameObject()->name == ownedName);
    entry->gameObject()->SetActive(true);
  }
  Show(shopContainer, true);
  // Taps on the ship select nothing while the shop is open; HideShop or OnDisable lifts this.
  if (ModuleController* ship = ModuleController::Instance()) ship->AllowSelectModule = false;
  gridConstraintCount = static_cast<int>(count) / maxElementsInRow + 1;
}

void ModuleWidget::HideShop() {
  // Does nothing when the shop is already closed, so callers may call it freely without losing an
  // info panel on view.
  if (!ShopOpen()) return;
  Show(shopContainer, false);
  HideInfo();
  if (ModuleController* ship = ModuleController::Instance()) ship->AllowSelectModule = true;
}

void ModuleWidget::SelectPrefabModule(ShipModule& catalogueModule, bool owned) {
  ModuleController* ship = ModuleController::Instance();
  if (!ship) return;
  ShipModule* module = Selected();
  // Adding needs a free slot and no selection. Joint 0 lies between modules 0 and 1, so the
  // preview goes in at index 1. It then becomes the selection, and the next pick takes the
  // replacing branch, which has no slot test.
  if (ship->CanAddModule() && !module) {
    selectedModule = ship->PlaceNewDemoModule(catalogueModule, selectedPointIndex + 1);
  } else if (module) {
    selectedModule = ship->ReplaceModule(*module, catalogueModule);
  }
  ShowInfo(catalogueModule, true, owned);
}

// [SECTION] Information

void ModuleWidget::HideInfo() { Show(moduleInfo, false); }

void ModuleWidget::ShowInfo(ShipModule& module, bool isTemplate, bool owned) {
  Show(moduleInfo, true);
  Show(imageBuy, isTemplate);
  if (engine::Text* inc = hullTextInc.Get()) inc->gameObject()->SetActive(!isTemplate);
  Show(hullIncGroup, isTemplate || !module.hull.HasMaxLevel());
  const EnergyDistribution& energy = module.energyDistribution;
  SetText(damageText, "+" + Format0(energy.DamageEnergy) + "%");
  SetText(repairText, "+" + Format0(energy.RepairEnergy) + "%");
  SetText(coolingText, "+" + Format0(energy.CoolingEnergy) + "%");
  SetText(powerText, "+" + Format0(energy.VariableEnergy) + "%");
  // A preview or catalogue module shows its base hull, number of spots and purchase price; a
  // mounted one shows its current hull, turrets over spots such as "2/3", and the price of the
  // next hull level.
  if (isTemplate) {
    SetText(hullText, Format0(module.hull.BaseValue()));
    SetText(turretsText, std::to_string(module.CountSpots()), module.CountSpots() > 0);
    SetText(hullCredits, std::to_string(module.credits));
    SetText(hullCrystals, std::to_string(module.crystals), module.crystals > 0);
    // Buying is blocked for an entry already owned in that place.
    if (engine::Button* buy = buttonBuy.Get()) buy->SetInteractable(!owned);
    return;
  }
  // Undoes the block an owned entry may have left on this shared button.
  if (engine::Button* buy = buttonBuy.Get()) buy->SetInteractable(true);
  SetText(turretsText, std::to_string(module.GetCountTurrets()) + "/" + std::to_string(module.CountSpots()),
          module.CountSpots() > 0);
  SetText(hullText, Format0(module.hull.CurrentValue));
  if (!module.hull.HasMaxLevel()) {
    SetText(hullTextInc, "<color=#00FF00>+" + Format0(module.hull.IncValue()) + "</color>");
    SetText(hullCredits, std::to_string(module.hull.Credits));
    SetText(hullCrystals, std::to_string(module.hull.Crystals), module.hull.Crystals > 0);
  }
}

// [SECTION] Buttons

bool ModuleWidget::CheckCanBuy(const ShipModule& preview) const {
  // Each currency has to suffice by itself. With a refund of 300 and 250 credits in the purse, a
  // preview priced 500 passes, as 550 covers it.
  const ShipModule* replaced = preview.replace.Get();
  int credits = (replaced ? replaced->RefundCredits() : 0) + PlayerController::Credits;
  int crystals = (replaced ? replaced->RefundCrystals() : 0) + PlayerController::Crystals;
  return credits >= preview.credits && crystals >= preview.crystals;
}

void ModuleWidget::Refund(const ShipModule& module) { Economy::Refund(module.RefundCredits(), module.RefundCrystals()); }

void ModuleWidget::ButtonUpgrade() {
  ShipModule* module = Selected();
  ModuleController* ship = ModuleController::Instance();
  if (!module || !ship) return;
  if (module->isTemplate) {
    if (!CheckCanBuy(*module)) {
      Refuse();
      return;
    }
    Money();
    // CheckCanBuy counted this refund towards the price, so it is paid out before the price is
    // taken.
    if (ShipModule* replaced = module->replace.Get()) Refund(*replaced);
    PlayerController::Credits -= module->credits;
    PlayerController::Crystals -= module->crystals;
    HideShop();
    ship->MountDemoModule(*module);
    return;
  }
  if (module->hull.HasMaxLevel()) return;
  if (PlayerController::Credits < module->hull.Credits || PlayerController::Crystals < module->hull.Crystals) {
    Refuse();
    return;
  }
  Money();
  // The price is taken before DoUpgrade, so the amount charged is the one just tested; ShowInfo
  // then redraws the figures.
  PlayerController::Credits -= module->hull.Credits;
  PlayerController::Crystals -= module->hull.Crystals;
  module->hull.DoUpgrade();
  ShowInfo(*module, false, false);
}

void ModuleWidget::ButtonReplace() {
  Click();
  if (ShipModule* module = Selected()) OpenShop(*module);
}

void ModuleWidget::ButtonFix() {
  ShipModule* module = Selected();
  if (!module) return;
  // The cast drops the fraction, so 12.8 costs 12; a fix takes credits only, never crystals.
  int cost = static_cast<int>(RepairFactor() * static_cast<float>(module->RefundCredits()));
  if (PlayerController::Credits < cost) {
    Refuse();
    return;
  }
  Money();
  PlayerController::Credits -= cost;
  module->FixIt();
  // Nothing above tests IsDamaged, so hiding the button is what keeps a second press from charging
  // again.
  Show(buttonFix, false);
}

void ModuleWidget::ButtonSell() {
  ShipModule* module = Selected();
  ModuleController* ship = ModuleController::Instance();
  if (!module || !ship) return;
  Money();
  // Refunded before removal, because the amounts are read from the module itself.
  Refund(*module);
  ship->RemoveModule(*module);
}

void ModuleWidget::ButtonCancel() {
  Click();
  ShipModule* module = Selected();
  ModuleController* ship = ModuleController::Instance();
  if (!ship) return;
  // Three cases: nothing picked yet, so the shop closes and the selection is cleared; a preview,
  // which is taken off the ship unpaid; or a mounted module, which stays selected and gets its
  // info back after HideShop hid it.
  if (!module) {
    HideShop();
    ship->SelectModule(nullptr);
  } else if (module->isTemplate) {
    HideShop();
    ship->RemoveModule(*module);
  } else {
    HideShop();
    ShowInfo(*module, false, false);
  }
}

}  // namespace spacetd
