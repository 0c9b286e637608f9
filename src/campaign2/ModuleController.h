// ModuleController: the player's modular ship as a whole, one per scene on the ship's root: a
// single row of modules along the ship's forward axis (one front, any middle, one back), their
// layout, energy, colours, codes, saving and loading.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "campaign2/Campaign2Types.h"
#include "campaign2/EnergyDistribution.h"
#include "core/ModularShipHull.h"
#include "frontend/CampaignState.h"
#include "platform/audio/AudioClip.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"
#include "platform/render/Material.h"

namespace spacetd {

class ModularHealth;
class ScriptableModulesShop;
class ShipModule;
class TurretSpot;
class ZPoolerObjects;

class ModuleController : public ModularShipHull {
  ENGINE_COMPONENT(ModuleController)
 public:
  static ModuleController* Instance() { return static_cast<ModuleController*>(Hull()); }

  // [SECTION] Designer values
  std::shared_ptr<engine::Material> shipMaterial;
  int maxModules = 5;
  EnergyDistribution baseDistribution;
  float explosionMinSize = 1;
  float explosionMaxSize = 2;
  /// A module's lights going off when it is lost, and on again when it is fixed.
  std::shared_ptr<engine::AudioClip> soundPowerOn, soundPowerOff;
  /// The catalogue the saves' module names are looked up in.
  ScriptableModulesShop* catalogue = nullptr;
  /// Marker templates: a selectable spot and the selected spot.
  engine::Ref<engine::GameObject> canSelect, selected;

  // [SECTION] State
  std::vector<engine::Ref<ShipModule>> listModules;
  EWidgetType WidgetType = EWidgetType::Turret;
  bool AllowSelectModule = true;
  std::shared_ptr<engine::Material> MyMaterial;
  engine::Color appliedMainColor{1, 1, 1, 1}, appliedSecondaryColor{1, 1, 1, 1};
  engine::Color defaultMainColor{1, 1, 1, 1}, defaultSecondaryColor{1, 1, 1, 1};
  std::string charCodes;

  engine::Event<ShipModule*> OnModuleSelect;
  engine::Event<ShipModule*> OnModuleDestroyed;
  engine::Event<ShipModule*> OnModuleFixed;
  engine::Event<const EnergyDistribution&> OnEnergyDistributionChanged;

  // [SECTION] Reads
  std::vector<ShipModule*> Modules() const;
  int CountModules() const { return static_cast<int>(listModules.size()); }
  float ShipLength() const { return shipLength_; }
  const EnergyDistribution& FixedDistribution() const { return fixedDistribution_; }
  ModularHealth* Health() const;
  ZHealth* HullHealth() const override;
  /// Turrets on undamaged modules; the defeat test reads it after every module loss.
  int GetAliveTurrets() const;
  /// A target module for enemy ships: one with health left, else any.
  ShipModule* GetRandomModule() const;
  /// The ship's modules as one character each, and its turrets as their catalogue codes.
  std::string GetCodedModules() const;
  std::string GetCodedTurrets() const;
  /// The slide limit the camera was given last (half the ship's length).
  float CameraSlideLimit() const { return shipLength_ / 2; }
  /// The marker pools (none without their templates).
  ZPoolerObjects* SelectPool() const { return selectPool_.get(); }
  ZPoolerObjects* SelectedPool() const { return selectedPool_.get(); }

  // [SECTION] Operations
  void InitInstance();
  void Init();
  void InitModules();
  void UpdateModulePositions(bool skipAnimation);
  void DestroyModule(ShipModule& module);
  void FixModule(ShipModule& module);
  void UpdateModuleDamage();
  void InvalidateEnergyDistribution(bool invokeChanged);
  void ShowEditMode(EWidgetType type);
  /// Every spot marker and fix button hidden (while a full-screen window is open).
  void HideEditMode();
  void SetMainColor(const engine::Color& color);
  void SetSecondaryColor(const engine::Color& color);
  void ApplyColors();
  void ResetColors();
  void SetDefaultColors();

  void OnEnd(EEndType endType);
  /// The back module's engine effects (its particle systems), front to back in the hierarchy.
  std::vector<engine::Transform*> EngineEffects() const;
  /// The engine effects back at full size.
  void SetEngines(int unused = 0);
  void OnSave(tavro::CampaignState& state);
  void OnLoad(tavro::CampaignState& state);
  void OnLoaded();

  void OnDestroy() override;

  // [SECTION] Editing: selection, previews and the two drag gestures (ShipEditing.cpp)
  /// Layer masks of the spots' pick markers, of the surface a dragged turret follows and of the
  /// modules' hulls.
  uint32_t spotLayer = 1u << 12;
  uint32_t spotDragLayer = 2048;
  uint32_t moduleLayer = 0xFFFFFFFFu;
  /// The marker template of a selectable module.
  engine::Ref<engine::GameObject> moduleSpot;
  float minGlueDistance = 4;
  engine::Ref<ShipModule> selectedModule;
  engine::Ref<TurretSpot> draggingSpot, dropSpot;
  engine::Ref<ShipModule> draggingModule;
  bool clickHandled = false;
  bool dragInitiated = false;
  int glueIndex = -1;
  /// A tap on nothing (no spot, no module) in an edit mode that listens for one.
  engine::Event<> OnEmptyClick;

  ZPoolerObjects* ModulePool() const { return modulePool_.get(); }
  bool CanAddModule() const { return CountModules() < maxModules; }
  void ShowEditMode();
  void ShowModuleSelect(bool show);
  void SelectModule(ShipModule* module);
  void OnCloseAll();
  // Pointer handlers, fed by the ship camera with the pointer's screen position.
  bool CheckDrag(const engine::Vector2& screen);
  void OnClickDown(const engine::Vector2& screen);
  void OnClickUp(const engine::Vector2& screen);
  void OnDragging(const engine::Vector2& screen);
  void OnDragUp(const engine::Vector2& screen);
  TurretSpot* RaycastSpot(const engine::Vector2& screen) const;
  ShipModule* RaycastModule(const engine::Vector2& screen) const;
  // Previews of modules not bought yet.
  ShipModule* PlaceNewDemoModule(ShipModule& moduleTemplate, int index);
  ShipModule* ReplaceModule(ShipModule& oldModule, ShipModule& moduleTemplate);
  void MountDemoModule(ShipModule& preview);
  void RemoveModule(ShipModule& module);
  void CloseDemo();
  /// The closest points of two lines (through p1 along u, through p2 along v); false when parallel.
  static bool ClosestPointsOnTwoLines(const engine::Vector3& p1, const engine::Vector3& u, const engine::Vector3& p2,
                                      const engine::Vector3& v, engine::Vector3& point1, engine::Vector3& point2);
  /// The first inner module (never the first or last) whose slot is within the glue distance.
  int GetNearestModule(const engine::Vector3& localPosition) const;
  void InsertModule(int index, ShipModule& module);

 private:
  engine::Routine StopEngines(float delay);
  engine::RoutineHandle corEngines_;
  ShipModule* PlaceNewDemo(ShipModule& moduleTemplate, int index);
  int IndexOf(const ShipModule* module) const;
  void InitModuleDrag(const engine::Ray& ray);
  void OnDragModule(const engine::Vector2& screen);
  void OnDragTurret(const engine::Vector2& screen);
  void TryHighlightDropSpot(const engine::Vector2& screen);
  void OnDragEndTurret(const engine::Vector2& screen);
  bool AxisPoint(const engine::Ray& ray, float& localZ) const;

  std::shared_ptr<ZPoolerObjects> modulePool_;
  engine::Vector3 dragOffset_{0, 0, 0};
  float offsetDistance_ = 0;
  engine::Vector3 moduleOffset_{0, 0, 0};

  void LoadModules(const std::vector<std::shared_ptr<tavro::ModuleState>>& records);

  std::shared_ptr<ZPoolerObjects> selectPool_, selectedPool_;
  EnergyDistribution fixedDistribution_;
  float shipLength_ = 0;
};

}  // namespace spacetd
