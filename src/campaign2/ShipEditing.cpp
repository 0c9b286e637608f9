// Ship editing: the edit modes' markers, picking spots and modules under the pointer, previews of
// modules not bought yet, and the two drag gestures (a turret from spot to spot, a middle module
// along the ship's axis).
#include <algorithm>

#include "campaign2/AiSettings.h"
#include "campaign2/Campaign2.h"
#include "campaign2/ModuleController.h"
#include "campaign2/ShipModule.h"
#include "campaign2/TurretSpot.h"
#include "campaign2/UIWidget.h"
#include "core/UpgradeTurret.h"
#include "core/ZPoolerObjects.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

namespace spacetd {

namespace {
// Pointer input is routed by WidgetType: CheckDrag and OnClickDown pick a target by raycast and
// note in clickHandled whether the press was used, OnDragging moves the target, and OnDragUp or
// OnClickUp ends the gesture. Previews stand in listModules beside owned modules, marked by
// isTemplate, and an owned module that a preview covers stays hidden behind its replace reference
// until the preview is mounted, removed or closed. A change to listModules must be followed by
// UpdateModulePositions; PlaceNewDemo leaves that call to its callers.
constexpr float kRayLength = 1000;

bool PointerRay(const engine::Vector2& screen, engine::Ray& ray) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return false;
  ray = camera->ScreenPointToRay(screen);
  return true;
}

bool InBattle() {
  Campaign2* campaign = Campaign2::Instance();
  return campaign && campaign->Mode == ECampaignMode::Battle;
}
}  // namespace

// [SECTION] Modules' side

void ShipModule::ShowEdit(bool show, bool showEmpty) {
  Campaign2* campaign = Campaign2::Instance();
  // No campaign counts as warp. Outside warp a damaged module's spots stay hidden even when show
  // is true.
  bool warp = !campaign || campaign->Mode == ECampaignMode::Warp;
  for (const auto& spot : listSpots)
    if (TurretSpot* own = spot.Get()) own->ShowEdit(show && (!IsDamaged || warp), showEmpty);
}

void ShipModule::HideEditModules() {
  DrawMesh(false);
  ShowModuleSelect(false);
}

void ShipModule::ShowModuleSelect(bool show) {
  if (!show) {
    // The marker is detached before the reference is dropped, so that the pool's object does not
    // remain a child of a module that may be destroyed.
    if (engine::GameObject* marker = canSelect.Get()) {
      marker->SetActive(false);
      marker->transform().SetParent(nullptr, false);
    }
    canSelect = nullptr;
    return;
  }
  if (canSelect) return;
  ModuleController* owner = controller.Get();
  ZPoolerObjects* pool = owner ? owner->ModulePool() : nullptr;
  engine::GameObject* marker = pool ? pool->GetPooledObject() : nullptr;
  if (!marker) return;
  marker->transform().SetParent(transform(), false);
  marker->transform().SetLocalPosition({0, 0, 0});
  marker->SetActive(true);
  canSelect = marker;
}

// The outline is drawn as a brighter glow of the module's lights.
void ShipModule::DrawMesh(bool isSelected) {
  if (outlined == isSelected) return;
  outlined = isSelected;
  // A damaged module only records the flag, and its light level is left alone. Otherwise an
  // emission of 2 becomes 6 while selected.
  if (!IsDamaged) SetIntensity(isSelected ? emission * 3 : emission);
}

// Three cases: the chosen module is outlined and has no marker, another module shows neither, and
// with null the outline goes and the marker appears.
void ShipModule::OnModuleSelect(ShipModule* module) {
  DrawMesh(module == this);
  ShowModuleSelect(module == nullptr);
}

void ShipModule::InitTemplate(ModuleController* owner) {
  // This flag is how ReplaceModule, RemoveModule and CloseDemo tell a preview, which they may
  // simply destroy, from a module the player owns.
  isTemplate = true;
  BaseInit(owner);
  RestoreHealth();
  for (const auto& spot : listSpots)
    if (TurretSpot* own = spot.Get()) {
      own->Init(owner);
      own->PlaceDemoTurret();
    }
}

void ShipModule::Mount() {
  isTemplate = false;
  // After this the module no longer knows what it replaced, so MountDemoModule has to deal with
  // the old module before calling Mount.
  replace = nullptr;
  for (const auto& spot : listSpots)
    if (TurretSpot* own = spot.Get()) own->ClearDemo();
  if (ModuleController* owner = controller.Get()) owner->InvalidateEnergyDistribution(true);
}

// Copies a record of each turret into the inventory but leaves the turrets on their spots. Callers
// destroy the module right afterwards; calling this twice on a living module would add the records
// twice.
void ShipModule::RemoveTurrets() {
  Campaign2* campaign = Campaign2::Instance();
  if (!campaign) return;
  for (const auto& spot : listSpots) {
    TurretSpot* own = spot.Get();
    UpgradeTurret* turret = own ? own->turret.Get() : nullptr;
    if (turret) campaign->GetInventory().push_back(TurretSpot::RecordOf(*turret));
  }
}

// [SECTION] Selection

void ModuleController::ShowModuleSelect(bool show) {
  for (ShipModule* module : Modules()) module->ShowModuleSelect(show);
}

void ModuleController::SelectModule(ShipModule* module) {
  // Set before the event, so a listener that reads selectedModule already sees the new choice.
  selectedModule = module;
  OnModuleSelect.Invoke(module);
}

void ModuleController::OnCloseAll() {
  if (WidgetType != EWidgetType::Module) return;
  for (ShipModule* module : Modules()) module->HideEditModules();
}

int ModuleController::IndexOf(const ShipModule* module) const {
  for (size_t i = 0; i < listModules.size(); ++i)
    if (listModules[i].Get() == module) return static_cast<int>(i);
  return -1;
}

TurretSpot* ModuleController::RaycastSpot(const engine::Vector2& screen) const {
  engine::Ray ray;
  engine::RaycastResult hit;
  if (!PointerRay(screen, ray) || !engine::Physics::Raycast(ray, hit, kRayLength, spotLayer)) return nullptr;
  engine::Transform* parent = hit.transform()->parent();
  return parent ? parent->gameObject()->GetComponent<TurretSpot>() : nullptr;
}

// Hulls are solid colliders; the spot markers and other triggers are looked through.
ShipModule* ModuleController::RaycastModule(const engine::Vector2& screen) const {
  engine::Ray ray;
  engine::RaycastResult hit;
  if (!PointerRay(screen, ray) ||
      !engine::Physics::Raycast(ray, hit, kRayLength, moduleLayer, engine::QueryTriggerInteraction::Ignore))
    return nullptr;
  engine::Transform* parent = hit.transform()->parent();
  if (!parent) return nullptr;
  // A hull collider may sit on a child of the module or, like the box from BuildTemplate, on the
  // module itself. In the second case the parent is not the module, so the hit object is tried
  // next.
  if (auto* module = parent->gameObject()->GetComponent<ShipModule>()) return module;
  return hit.transform()->gameObject()->GetComponent<ShipModule>();
}

// [SECTION] Pointer

bool ModuleController::CheckDrag(const engine::Vector2& screen) {
  draggingModule = nullptr;
  draggingSpot = nullptr;
  if (WidgetType == EWidgetType::Module) {
    ShipModule* module = RaycastModule(screen);
    draggingModule = module;
    if (!module) return false;
    // While choosing is locked, only the module already selected can be dragged, and only if it is
    // a middle one.
    if (!AllowSelectModule) return module == selectedModule.Get() && module->moduleType == EModuleType::Middle;
    // The press selects at once by running the click code. OnClickUp ends by clearing
    // clickHandled, so it is set again afterwards: for a front or back module it keeps the coming
    // release from selecting a second time.
    clickHandled = false;
    OnClickUp(screen);
    bool middle = module->moduleType == EModuleType::Middle;
    clickHandled = !middle;
    return middle;
  }
  if (WidgetType == EWidgetType::Turret) {
    TurretSpot* spot = RaycastSpot(screen);
    if (!spot) return false;
    bool drag = !InBattle() && spot->turret;
    if (UIWidget* menu = UIWidget::Instance()) {
      menu->Open(spot);
      menu->SetDragging(drag);
    }
    draggingSpot = spot;
    // The press has already picked a spot, so the release must not count as a click on empty
    // space, even when the pointer has left the spot.
    clickHandled = true;
    return drag;
  }
  return false;
}

void ModuleController::OnClickDown(const engine::Vector2& screen) {
  if (WidgetType == EWidgetType::AI) {
    clickHandled = false;
    if (TurretSpot* spot = RaycastSpot(screen)) {
      if (AiSettings* editor = AiSettings::Instance()) editor->Open(spot);
      clickHandled = true;
    }
  } else if (WidgetType == EWidgetType::Turret) {
    clickHandled = false;
  }
}

void ModuleController::OnClickUp(const engine::Vector2& screen) {
  switch (WidgetType) {
    case EWidgetType::Module:
      if (clickHandled) break;
      if (ShipModule* module = RaycastModule(screen); module && AllowSelectModule)
        SelectModule(module);
      else
        OnEmptyClick.Invoke();
      break;
    case EWidgetType::Turret:
      if (UIWidget* menu = UIWidget::Instance()) menu->SetDragging(false);
      [[fallthrough]];
    case EWidgetType::AI:
      if (!RaycastSpot(screen) && !clickHandled) OnEmptyClick.Invoke();
      break;
    default:
      break;
  }
  clickHandled = false;
}

void ModuleController::OnDragging(const engine::Vector2& screen) {
  if (WidgetType == EWidgetType::Module) OnDragModule(screen);
  if (WidgetType == EWidgetType::Turret) OnDragTurret(screen);
}

void ModuleController::OnDragUp(const engine::Vector2& screen) {
  dragInitiated = false;
  if (WidgetType == EWidgetType::Module) UpdateModulePositions(false);
  if (WidgetType == EWidgetType::Turret) OnDragEndTurret(screen);
}

// [SECTION] Module drag

bool ModuleController::ClosestPointsOnTwoLines(const engine::Vector3& p1, const engine::Vector3& u,
                                               const engine::Vector3& p2, const engine::Vector3& v,
                                               engine::Vector3& point1, engine::Vector3& point2) {
  // Solves for s and t so that the segment between the two points is at right angles to both
  // lines; d is 0 when they are parallel and there is no single answer. With p1 (-4, 2, 3), u (1,
  // 0, 0), p2 at the origin and v (0, 0, 1), s is 4 and t is 3, giving (0, 2, 3) and (0, 0, 3).
  float a = engine::Vec3::Dot(u, u);
  float b = engine::Vec3::Dot(u, v);
  float e = engine::Vec3::Dot(v, v);
  float d = a * e - b * b;
  if (d == 0.0f) return false;
  engine::Vector3 r = p1 - p2;
  float c = engine::Vec3::Dot(u, r);
  float f = engine::Vec3::Dot(v, r);
  float s = (b * f - c * e) / d;
  float t = (a * f - c * b) / d;
  point1 = p1 + u * s;
  point2 = p2 + v * t;
  return true;
}

// The forward component, in the ship's frame, of where the pointer's ray passes the ship's axis.
bool ModuleController::AxisPoint(const engine::Ray& ray, float& localZ) const {
  engine::Vector3 onRay, onAxis;
  if (!ClosestPointsOnTwoLines(ray.origin, ray.direction, transform()->position(), transform()->forward(), onRay, onAxis))
    return false;
  localZ = (engine::Quat::Inverse(transform()->rotation()) * (onAxis - transform()->position())).z;
  return true;
}

void ModuleController::InitModuleDrag(const engine::Ray& ray) {
  dragInitiated = true;
  moduleOffset_ = engine::Vector3(0, 0, 0);
  ShipModule* module = draggingModule.Get();
  float z = 0;
  if (!module || !AxisPoint(ray, z)) return;
  float moduleZ = (engine::Quat::Inverse(transform()->rotation()) * (module->transform()->position() - transform()->position())).z;
  // Keeps the module from jumping to the pointer: grabbed at 13 with its centre at 10, the offset
  // is 3, and a pointer at 20 later asks for 17.
  moduleOffset_ = engine::Vector3(0, 0, z - moduleZ);
}

int ModuleController::GetNearestModule(const engine::Vector3& localPosition) const {
  // The first and last modules are left out, so the ends of the ship are not offered as slots:
  // with five modules only 1 to 3 are tried. The first slot within minGlueDistance wins, in list
  // order; -1 means that none is near.
  for (int i = 1; i + 1 < CountModules(); ++i) {
    ShipModule* module = listModules[static_cast<size_t>(i)].Get();
    if (module && engine::Vec3::SqrMagnitude(module->Position() - localPosition) <= minGlueDistance * minGlueDistance)
      return i;
  }
  return -1;
}

// The index is the module's place in the finished row, as it is taken out first: in A, B, C, D
// moving B to 2 gives A, C, B, D. Routines on the module are stopped after the layout, so that one
// started there does not compete with the drag.
void ModuleController::InsertModule(int index, ShipModule& module) {
  int from = IndexOf(&module);
  if (from < 0) return;
  listModules.erase(listModules.begin() + from);
  listModules.insert(listModules.begin() + index, engine::Ref<ShipModule>(&module));
  UpdateModulePositions(false);
  module.StopAllRoutines();
}

void ModuleController::OnDragModule(const engine::Vector2& screen) {
  ShipModule* module = draggingModule.Get();
  engine::Ray ray;
  if (!module || module->moduleType != EModuleType::Middle || !PointerRay(screen, ray)) return;
  if (!dragInitiated) InitModuleDrag(ray);
  float z = 0;
  if (!AxisPoint(ray, z)) return;
  engine::Vector3 target = engine::Vector3(0, 0, z) - moduleOffset_;
  glueIndex = GetNearestModule(target);
  if (glueIndex >= 0) {
    if (glueIndex != IndexOf(module)) InsertModule(glueIndex, *module);
    // Read after InsertModule has laid the row out anew, so the module heads for its new slot and
    // not for the pointer.
    target = module->Position();
  }
  engine::Vector3 now = module->transform()->localPosition();
  // Covers a share of the gap each frame: at 0.02 seconds a frame it is 0.02 * 5, a tenth, so the
  // module eases towards the target.
  module->transform()->SetLocalPosition(now + (target - now) * (engine::Time::deltaTime() * 5));
}

// [SECTION] Turret drag

void ModuleController::OnDragTurret(const engine::Vector2& screen) {
  TurretSpot* dragged = draggingSpot.Get();
  engine::Ray ray;
  if (!dragged || !dragged->turret || InBattle() || !PointerRay(screen, ray)) return;
  // Not tested for null because PointerRay has just succeeded, which it does only with a main
  // camera.
  engine::Camera* camera = engine::Camera::main();
  if (!dragInitiated) {
    dropSpot = nullptr;
    dragInitiated = true;
    offsetDistance_ = engine::Vec3::Magnitude(dragged->transform()->position() - camera->transform()->position());
  }
  engine::RaycastResult hit;
  if (engine::Physics::Raycast(ray, hit, kRayLength, spotDragLayer)) {
    // The last hit distance is kept, so that when the ray leaves the drag layer the turret stays
    // at that depth.
    offsetDistance_ = hit.distance;
    dragOffset_ = hit.point;
  } else {
    dragOffset_ = ray.origin + ray.direction * offsetDistance_;
  }
  TryHighlightDropSpot(screen);
  if (TurretSpot* drop = dropSpot.Get())
    dragged->SetOffset(drop->OriginalPosition(), true);
  else
    dragged->SetOffset(dragOffset_, true);
}

void ModuleController::TryHighlightDropSpot(const engine::Vector2& screen) {
  TurretSpot* dragged = draggingSpot.Get();
  TurretSpot* under = RaycastSpot(screen);
  if (under == dragged) under = nullptr;
  TurretSpot* previous = dropSpot.Get();
  // A spot the pointer has left goes back to its place. A newly entered one is moved to the
  // dragged spot's original position, which previews the swap, and staying over the same spot
  // changes nothing.
  if (previous && previous != under) previous->ResetOffset();
  if (under && under != previous && dragged) under->SetOffset(dragged->OriginalPosition(), false);
  dropSpot = under;
}

// The drop target is looked up while the dragged spot's own pick collider is still off, so that
// the spot the turret hovers over is found, not the dragged spot itself.
void ModuleController::OnDragEndTurret(const engine::Vector2& screen) {
  TurretSpot* dragged = draggingSpot.Get();
  if (dragged) TryHighlightDropSpot(screen);
  if (UIWidget* menu = UIWidget::Instance()) menu->SetDragging(false);
  if (!dragged) return;
  dragged->ResetOffset();
  TurretSpot* drop = dropSpot.Get();
  // Both fields are cleared before the swap and the menu call, so nothing reached from there finds
  // a drag still in progress.
  dropSpot = nullptr;
  draggingSpot = nullptr;
  if (!drop) return;
  drop->ResetOffset();
  dragged->SwapWith(*drop);
  if (UIWidget* menu = UIWidget::Instance()) menu->Open(drop);
}

// [SECTION] Previews

ShipModule* ModuleController::PlaceNewDemo(ShipModule& moduleTemplate, int index) {
  engine::GameObject* copy = engine::Instantiate(moduleTemplate.gameObject(), transform(), false);
  copy->name = moduleTemplate.gameObject()->name;
  copy->transform().SetLocalRotation(engine::Quat::Identity);
  copy->SetActive(true);
  auto* preview = copy->GetComponent<ShipModule>();
  index = std::clamp(index, 0, CountModules());
  listModules.insert(listModules.begin() + index, engine::Ref<ShipModule>(preview));
  preview->InitTemplate(this);
  preview->BuildColliders();
  preview->ApplyMaterial(MyMaterial);
  return preview;
}

ShipModule* ModuleController::PlaceNewDemoModule(ShipModule& moduleTemplate, int index) {
  ShipModule* preview = PlaceNewDemo(moduleTemplate, index);
  UpdateModulePositions(false);
  // Comes after the layout has given the preview its slot, so it appears there directly.
  // ReplaceModule instead starts its preview where the old module stood.
  preview->SkipPosAnimation();
  SelectModule(preview);
  return preview;
}

ShipModule* ModuleController::ReplaceModule(ShipModule& oldModule, ShipModule& moduleTemplate) {
  engine::Vector3 at = oldModule.transform()->localPosition();
  int index = IndexOf(&oldModule);
  if (index < 0) return nullptr;
  listModules.erase(listModules.begin() + index);
  ShipModule* replaced = nullptr;
  // Replacing a preview hands on what that preview had replaced. If owned A is covered by preview
  // B and then by C, B is destroyed and C.replace is A, so closing C still brings A back. An owned
  // module is only hidden, never destroyed here.
  if (oldModule.isTemplate) {
    replaced = oldModule.replace.Get();
    engine::DestroyImmediate(oldModule.gameObject());
  } else {
    replaced = &oldModule;
    oldModule.HideEditModules();
    oldModule.gameObject()->SetActive(false);
  }
  ShipModule* preview = PlaceNewDemo(moduleTemplate, index);
  preview->transform()->SetLocalPosition(at);
  preview->replace = replaced;
  SelectModule(preview);
  UpdateModulePositions(false);
  return preview;
}

void ModuleController::MountDemoModule(ShipModule& preview) {
  // The order matters: the turrets' records are saved while the old module still exists, and the
  // old module is dealt with before Mount clears the replace reference.
  if (ShipModule* old = preview.replace.Get()) {
    old->RemoveTurrets();
    engine::DestroyImmediate(old->gameObject());
  }
  preview.Mount();
  UpdateModulePositions(false);
  preview.SkipPosAnimation();
  SelectModule(&preview);
}

void ModuleController::RemoveModule(ShipModule& module) {
  int index = IndexOf(&module);
  if (index < 0) return;
  listModules.erase(listModules.begin() + index);
  ShipModule* restored = nullptr;
  if (!module.isTemplate) {
    module.RemoveTurrets();
  } else if (ShipModule* old = module.replace.Get()) {
    listModules.insert(listModules.begin() + index, engine::Ref<ShipModule>(old));
    old->gameObject()->SetActive(true);
    restored = old;
  }
  engine::DestroyImmediate(module.gameObject());
  UpdateModulePositions(false);
  if (restored) restored->SkipPosAnimation();
  SelectModule(nullptr);
  InvalidateEnergyDistribution(true);
}

void ModuleController::CloseDemo() {
  bool found = false;
  for (size_t i = 0; i < listModules.size(); ++i) {
    ShipModule* module = listModules[i].Get();
    if (!module || !module->isTemplate) continue;
    found = true;
    ShipModule* old = module->replace.Get();
    if (old) {
      listModules[i] = old;
      old->gameObject()->SetActive(true);
    } else {
      listModules.erase(listModules.begin() + static_cast<std::ptrdiff_t>(i));
      // The next entry has moved into this index, so the loop has to visit it again. At i = 0 the
      // unsigned value wraps round and the loop's ++i brings it back to 0.
      --i;
    }
    engine::DestroyImmediate(module->gameObject());
  }
  if (found) UpdateModulePositions(false);
}

}  // namespace spacetd
