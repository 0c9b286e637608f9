// ModuleController: layout, energy, colours, codes, saving and loading of the modular ship.
#include "campaign2/ModuleController.h"

#include "campaign2/AlphanumericComparer.h"
#include "campaign2/Campaign2.h"
#include "campaign2/HeatWidget.h"
#include "campaign2/ModularHealth.h"
#include "campaign2/ModuleWidget.h"
#include "campaign2/RepairWidget.h"
#include "campaign2/ScriptableModulesShop.h"
#include "campaign2/ShipModule.h"
#include "campaign2/TurretSpot.h"
#include "core/Timer.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "core/ZPoolerObjects.h"
#include "core/SerializableColor.h"
#include "platform/math/Random.h"
#include "platform/render/ParticleSystem.h"

namespace spacetd {

namespace {
const char* const kMainColor = "_MainColor";
const char* const kSecondaryColor = "_SecondaryColor";

// A material without the property counts as white, so the colour fields filled from here hold a
// usable value with any shader.
engine::Color ColorOf(const engine::Material& material, const char* property) {
  return material.HasProperty(property) ? material.GetColor(property) : engine::Color(1, 1, 1, 1);
}
}  // namespace

// Returns a new list in ship order, front to back, leaving out references that no longer resolve.
// Being a copy, it can be walked while listModules itself changes.
std::vector<ShipModule*> ModuleController::Modules() const {
  std::vector<ShipModule*> modules;
  for (const auto& entry : listModules)
    if (ShipModule* module = entry.Get()) modules.push_back(module);
  return modules;
}

ModularHealth* ModuleController::Health() const { return GetComponent<ModularHealth>(); }

ZHealth* ModuleController::HullHealth() const { return Health(); }

// [SECTION] Start-up

void ModuleController::InitInstance() {
  instance_ = this;
  AllowSelectModule = true;
  charCodes = ScriptableModulesShop::CharCodes();
  if (engine::GameObject* marker = canSelect.Get()) selectPool_ = std::make_shared<ZPoolerObjects>(marker, 0);
  if (engine::GameObject* marker = selected.Get()) selectedPool_ = std::make_shared<ZPoolerObjects>(marker, 0);
  if (engine::GameObject* marker = moduleSpot.Get()) modulePool_ = std::make_shared<ZPoolerObjects>(marker, 0);
  // The controller paints its own copy of the material, so recolouring this ship leaves the
  // assigned shipMaterial as it was.
  MyMaterial = shipMaterial ? std::make_shared<engine::Material>(*shipMaterial) : engine::Material::Create("Standard", "Ship");
  appliedMainColor = ColorOf(*MyMaterial, kMainColor);
  appliedSecondaryColor = ColorOf(*MyMaterial, kSecondaryColor);
  // The defaults keep the colours of the untouched material. The applied pair starts out equal but
  // moves on with ApplyColors and with loading.
  defaultMainColor = appliedMainColor;
  defaultSecondaryColor = appliedSecondaryColor;
}

void ModuleController::Init() {
  // Each subscription names this controller as its owner, which is the key OnDestroy uses to
  // remove them. A further event subscribed here needs its own line there.
  Campaign2::OnCloseAll.Subscribe([this] { OnCloseAll(); }, this);
  Campaign2::OnEnd.Subscribe([this](EEndType type) { OnEnd(type); }, this);
  Campaign2::OnSave.Subscribe([this](tavro::CampaignState& s) { OnSave(s); }, this);
  Campaign2::OnLoad.Subscribe([this](tavro::CampaignState& s) { OnLoad(s); }, this);
  Campaign2::OnLoaded.Subscribe([this] { OnLoaded(); }, this);
  InitModules();
}

void ModuleController::InitModules() {
  listModules.clear();
  // Only active direct children count as modules, and their order under the ship becomes the order
  // from front to back. The list is complete before the first module is initialised.
  for (int i = 0; i < transform()->childCount(); ++i) {
    engine::GameObject* child = transform()->GetChild(i)->gameObject();
    if (!child->activeSelf()) continue;
    if (auto* module = child->GetComponent<ShipModule>()) listModules.emplace_back(module);
  }
  for (ShipModule* module : Modules()) module->Init(this);
  UpdateModulePositions(true);
  InvalidateEnergyDistribution(true);
}

// The ship is centred on its origin, index 0 at the front.
void ModuleController::UpdateModulePositions(bool skipAnimation) {
  shipLength_ = 0;
  for (ShipModule* module : Modules()) shipLength_ += module->length;
  // s is the front edge of the next module, and a module's centre lies half its length behind it.
  // With lengths 4, 2 and 6 the ship is 12 long and s starts at 6: the centres fall at 4, 1 and
  // -3, and s ends at -6, the rear edge.
  float s = shipLength_ / 2;
  for (ShipModule* module : Modules()) {
    module->SetPosition(engine::Vec3::Forward * (s - module->length / 2));
    if (skipAnimation) module->SkipPosAnimation();
    s -= module->length;
  }
}

// [SECTION] Losses and fixes

void ModuleController::DestroyModule(ShipModule& module) {
  // The module must already be marked as damaged when this is called, because the energy sum
  // leaves out modules by that mark. The sum is renewed before the event, so listeners that read
  // it find the loss included.
  Campaign2* campaign = Campaign2::Instance();
  if (campaign && campaign->CameraMode == ECameraMode::Ship) ShowEditMode(WidgetType);
  InvalidateEnergyDistribution(true);
  OnModuleDestroyed.Invoke(&module);
}

void ModuleController::FixModule(ShipModule& module) {
  InvalidateEnergyDistribution(true);
  OnModuleFixed.Invoke(&module);
}

int ModuleController::GetAliveTurrets() const {
  int alive = 0;
  for (ShipModule* module : Modules())
    if (!module->IsDamaged) alive += module->GetCountTurrets();
  return alive;
}

// Prefers modules with health left and falls back to the whole list when none has any. Null is
// returned only for a ship without modules, so the pool indexed below is never empty.
ShipModule* ModuleController::GetRandomModule() const {
  std::vector<ShipModule*> modules = Modules();
  if (modules.empty()) return nullptr;
  std::vector<ShipModule*> whole;
  for (ShipModule* module : modules)
    if (module->Health > 0) whole.push_back(module);
  const std::vector<ShipModule*>& pool = whole.empty() ? modules : whole;
  return pool[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pool.size())))];
}

void ModuleController::UpdateModuleDamage() {
  for (ShipModule* module : Modules()) module->UpdateDamage();
}

// The edit modes: the spots' markers, the fix buttons in warp, the heat overlays in battle, the
// module editor in the module mode.
void ModuleController::ShowEditMode(EWidgetType type) {
  // The type is remembered so that the edit view can be rebuilt later for the same mode, as
  // DestroyModule does when a module is lost.
  WidgetType = type;
  ShowEditMode();
}

void ModuleController::ShowEditMode() {
  Campaign2* campaign = Campaign2::Instance();
  bool warp = campaign && campaign->Mode == ECampaignMode::Warp;
  RepairWidget* repair = RepairWidget::Instance();
  // Fix buttons and heat overlays are put away first, whatever the mode. Each case then only has
  // to open what it needs, and nothing lingers from the previous mode or from before a change
  // between warp and battle.
  if (repair) repair->HideButtons();
  if (HeatWidget* heat = HeatWidget::Instance()) heat->Close();
  switch (WidgetType) {
    case EWidgetType::Turret:
      if (warp && repair) repair->ShowButtons();
      if (!warp)
        if (HeatWidget* heat = HeatWidget::Instance()) heat->Open();
      for (ShipModule* module : Modules()) module->ShowEdit(true, warp);
      break;
    case EWidgetType::AI:
      if (warp && repair) repair->ShowButtons();
      for (ShipModule* module : Modules()) module->ShowEdit(true, false);
      break;
    case EWidgetType::Module:
      // The spot markers are cleared before the module editor opens, so the two kinds of markers
      // do not overlap.
      for (ShipModule* module : Modules()) module->ShowEdit(false, false);
      if (ModuleWidget* editor = ModuleWidget::Instance()) editor->Open();
      break;
    default:
      HideEditMode();
      break;
  }
}

void ModuleController::HideEditMode() {
  for (ShipModule* module : Modules()) {
    module->ShowEdit(false, false);
    module->HideEditModules();
  }
  if (RepairWidget* repair = RepairWidget::Instance()) repair->HideButtons();
  if (HeatWidget* heat = HeatWidget::Instance()) heat->Close();
}

// [SECTION] Energy

void ModuleController::InvalidateEnergyDistribution(bool invokeChanged) {
  // The sum starts again from the base value on every call, so repeated calls do not pile up.
  // Damaged modules and templates contribute nothing.
  fixedDistribution_ = baseDistribution;
  for (ShipModule* module : Modules())
    if (!module->IsDamaged && !module->isTemplate) fixedDistribution_.Add(module->energyDistribution);
  if (invokeChanged) OnEnergyDistributionChanged.Invoke(fixedDistribution_);
}

// OnLoad recalculates the energy without raising the event; listeners receive the result here,
// when the campaign reports that loading is done.
void ModuleController::OnLoaded() { OnEnergyDistributionChanged.Invoke(fixedDistribution_); }

// [SECTION] Colours

// The main colour is also the hull's base colour, which is what the renderer paints.
void ModuleController::SetMainColor(const engine::Color& color) {
  // This only paints: the applied colour stays as it was, so ResetColors can undo a choice that
  // was merely tried. Modules with a material of their own do not follow MyMaterial and are
  // painted separately.
  if (MyMaterial) {
    MyMaterial->SetColor(kMainColor, color);
    MyMaterial->SetColor(color);
  }
  for (ShipModule* module : Modules())
    if (module->moduleMaterial) {
      module->moduleMaterial->SetColor(kMainColor, color);
      module->moduleMaterial->SetColor(color);
    }
}

void ModuleController::SetSecondaryColor(const engine::Color& color) {
  if (MyMaterial) MyMaterial->SetColor(kSecondaryColor, color);
  for (ShipModule* module : Modules())
    if (module->moduleMaterial) module->moduleMaterial->SetColor(kSecondaryColor, color);
}

// Confirms the colours now on the ship by reading them back from its material. From here on they
// are what ResetColors restores and what OnSave writes.
void ModuleController::ApplyColors() {
  appliedMainColor = ColorOf(*MyMaterial, kMainColor);
  appliedSecondaryColor = ColorOf(*MyMaterial, kSecondaryColor);
}

void ModuleController::ResetColors() {
  SetMainColor(appliedMainColor);
  SetSecondaryColor(appliedSecondaryColor);
}

// The default colours are painted like any other choice; they become the saved ones only after
// ApplyColors.
void ModuleController::SetDefaultColors() {
  SetMainColor(defaultMainColor);
  SetSecondaryColor(defaultSecondaryColor);
}

// [SECTION] Codes

std::string ModuleController::GetCodedModules() const {
  std::string code;
  std::vector<ShipModule*> sorted = catalogue ? catalogue->SortedModules() : std::vector<ShipModule*>{};
  for (ShipModule* module : Modules()) {
    // A module's character is chosen by its place among the catalogue modules of its own type. If
    // the sorted catalogue holds A, B and C, with A and C of one type, then C has one predecessor
    // of its type and takes charCodes[1]. A place beyond the end of charCodes adds no character.
    size_t count = 0;
    for (ShipModule* entry : sorted) {
      if (entry->gameObject()->name == module->gameObject()->name) break;
      if (entry->moduleType == module->moduleType) ++count;
    }
    if (count < charCodes.size()) code += charCodes[count];
  }
  return code;
}

std::string ModuleController::GetCodedTurrets() const {
  std::string code;
  TurretLibrary* library = TurretLibrary::GetInstance();
  for (ShipModule* module : Modules())
    for (const auto& spot : module->listSpots) {
      TurretSpot* own = spot.Get();
      UpgradeTurret* turret = own ? own->turret.Get() : nullptr;
      // Empty spots and turrets the library does not know add nothing, so the code lists turrets
      // in ship order without telling which spot each stands on.
      if (!turret || !library) continue;
      if (UpgradeTurret* known = library->GetTurretByName(turret->gameObject()->name)) code += known->uniqueChar;
    }
  return code;
}

// [SECTION] Rounds and saves

// On defeat the engines die down over 2 s.
void ModuleController::OnEnd(EEndType endType) {
  if (endType != EEndType::Defeat) return;
  // An earlier fade is stopped first, so that two routines never scale the same effects.
  StopRoutine(corEngines_);
  corEngines_ = StartRoutine(StopEngines(2));
}

std::vector<engine::Transform*> ModuleController::EngineEffects() const {
  std::vector<engine::Transform*> effects;
  if (listModules.empty()) return effects;
  // The engines belong to the last module of the list, the rear one. Inactive particle systems are
  // included, so effects that are switched off at the moment are scaled as well.
  ShipModule* back = listModules.back().Get();
  if (!back) return effects;
  for (engine::ParticleSystem* particles : back->gameObject()->GetComponentsInChildren<engine::ParticleSystem>(true))
    effects.push_back(particles->transform());
  return effects;
}

// One effect a fixed step is set to the share of the delay still to run; at the end all are gone.
engine::Routine ModuleController::StopEngines(float delay) {
  // The routine runs over many steps, during which an effect may be destroyed. References are kept
  // instead of raw pointers and are checked again at each use.
  std::vector<engine::Ref<engine::Transform>> effects;
  for (engine::Transform* effect : EngineEffects()) effects.emplace_back(effect);
  if (effects.empty()) co_return;
  Timer timer;
  timer.Activate(delay);
  size_t next = 0;
  while (timer.IsActive()) {
    // The effects take turns: with four of them, each is resized at every fourth step. Halfway
    // through a delay of 2 s the size written is 0.5.
    if (engine::Transform* effect = effects[next % effects.size()].Get()) {
      float size = 1 - timer.Progress();
      effect->SetLocalScale(engine::Vector3(size, size, size));
    }
    ++next;
    co_await engine::Wait::NextFixed();
  }
  // Because of the turns, the effects end the loop at slightly different small sizes; this brings
  // them to exactly zero.
  for (const auto& effect : effects)
    if (engine::Transform* own = effect.Get()) own->SetLocalScale(engine::Vector3(0, 0, 0));
  corEngines_ = {};
}

void ModuleController::SetEngines(int) {
  // A running fade has to stop before the scale is restored, or its next step would shrink the
  // engines again.
  StopRoutine(corEngines_);
  corEngines_ = {};
  for (engine::Transform* effect : EngineEffects()) effect->SetLocalScale(engine::Vector3(1, 1, 1));
}

void ModuleController::OnSave(tavro::CampaignState& state) {
  auto ship = std::make_shared<tavro::ModulesState>();
  ship->maxModules = maxModules;
  std::vector<std::shared_ptr<tavro::ModuleState>> modules;
  for (ShipModule* module : Modules()) modules.push_back(module->GetState());
  ship->modules = std::move(modules);
  // The applied colours are saved, not those on the material, so a colour being tried but not
  // confirmed stays out of the save.
  ship->mainColor = SerializableColor::FromColor(appliedMainColor);
  ship->secondaryColor = SerializableColor::FromColor(appliedSecondaryColor);
  state.modulesState = ship;
}

void ModuleController::OnLoad(tavro::CampaignState& state) {
  const tavro::ModulesState* ship = state.modulesState.get();
  // A save without a ship part leaves the present ship untouched. A ship part without a module
  // list, however, is loaded as a ship with no modules.
  if (!ship) return;
  maxModules = ship->maxModules;
  LoadModules(ship->modules ? *ship->modules : std::vector<std::shared_ptr<tavro::ModuleState>>{});
  if (ship->mainColor) appliedMainColor = ship->mainColor->GetColor();
  if (ship->secondaryColor) appliedSecondaryColor = ship->secondaryColor->GetColor();
  // The colours are painted after the modules are replaced, so that the new modules' own materials
  // receive them too. A colour missing from the save keeps the value applied before.
  ResetColors();
  SetEngines();
  InvalidateEnergyDistribution(false);
}

// Every module is replaced; a saved name the catalogue lacks is left out and the others close up.
void ModuleController::LoadModules(const std::vector<std::shared_ptr<tavro::ModuleState>>& records) {
  // At once, so that no replaced module still hears the round's events.
  for (ShipModule* module : Modules()) engine::DestroyImmediate(module->gameObject());
  listModules.clear();
  for (const auto& record : records) {
    if (!record || !record->name || !catalogue) continue;
    ShipModule* known = catalogue->GetModuleByName(*record->name);
    if (!known) continue;
    engine::GameObject* copy = engine::Instantiate(known->gameObject(), transform(), false);
    // GetCodedModules matches modules to the catalogue by object name, so the copy gets the saved
    // name instead of whatever name copying gave it.
    copy->name = *record->name;
    copy->transform().SetLocalPosition({0, 0, 0});
    copy->transform().SetLocalRotation(engine::Quat::Identity);
    copy->SetActive(true);
    auto* module = copy->GetComponent<ShipModule>();
    listModules.emplace_back(module);
    // The mark is cleared because the energy sum skips templates. BaseInit ties the module to this
    // ship before LoadState puts the saved values on top.
    module->isTemplate = false;
    module->BaseInit(this);
    module->LoadState(*record);
  }
  UpdateModulePositions(true);
}

void ModuleController::OnDestroy() {
  Campaign2::OnCloseAll.UnsubscribeOwner(this);
  Campaign2::OnEnd.UnsubscribeOwner(this);
  Campaign2::OnSave.UnsubscribeOwner(this);
  Campaign2::OnLoad.UnsubscribeOwner(this);
  Campaign2::OnLoaded.UnsubscribeOwner(this);
  // The shared instance is cleared only if it is still this controller, so destroying an old one
  // does not drop a newer one that has taken its place.
  if (instance_.Get() == this) instance_ = nullptr;
}

}  // namespace spacetd
