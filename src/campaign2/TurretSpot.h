// TurretSpot: a mounting point of a ship module, with a size class and the side of the ship its
// turret guards. It mounts, moves, swaps and removes turrets, and gives every turret it holds its
// bot and priorities.
#pragma once
#include "campaign2/Campaign2Types.h"
#include "core/TurretState2.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace engine {
class SphereCollider;
}

namespace spacetd {

class ModuleController;
class UpgradeTurret;

class TurretSpot : public engine::Component {
  ENGINE_COMPONENT(TurretSpot)
 public:
  /// A spot was selected, or the selection was cleared (null).
  static engine::Event<TurretSpot*> OnSelect;

  engine::Ref<UpgradeTurret> turret;
  ETurretPrefab prefabType = ETurretPrefab::Small;
  EEnemySide targetSide = EEnemySide::None;
  float maxAngle = 90;
  engine::Ref<ModuleController> controller;
  /// The marker shown on the spot (selectable or selected), or none.
  engine::Ref<engine::GameObject> selectable;
  bool isSelected = false;
  /// The marker's collider, used for picking and dropping.
  engine::Ref<engine::SphereCollider> collider;
  engine::Vector3 localPosition{0, 0, 0};
  /// The dummy turret of the spot's size shown while its module is a preview, or none.
  engine::Ref<engine::GameObject> demo;

  /// The record of a mounted turret as the inventory and the saves keep it, priorities included.
  static TurretState2Ptr RecordOf(UpgradeTurret& turret);

  /// Takes the turret found under the spot, if any, and readies it.
  void Init(ModuleController* owner);
  /// A new copy of the catalogue turret on this spot (the old one destroyed).
  UpgradeTurret* MountTurret(const UpgradeTurret& catalogueTurret);
  /// The same, then the saved levels, skin and priorities put on it.
  UpgradeTurret* MountTurret(const UpgradeTurret& catalogueTurret, const TurretState2& state);
  void DestroyTurret();
  void SwapWith(TurretSpot& anotherSpot);
  void MoveTurret(UpgradeTurret& movedTurret, TurretSpot& targetSpot);
  void Select() { OnSelect.Invoke(this); }
  void Deselect() { OnSelect.Invoke(nullptr); }

  /// Follows a dragging finger to the world point; without its collider, the drop target stays
  /// where the spot was.
  void SetOffset(const engine::Vector3& value, bool withCollider);
  void ResetOffset();
  /// The parent's position plus the start-up local position (unrotated).
  engine::Vector3 OriginalPosition() const;
  bool Interactable() const;
  void SetInteractable(bool value);
  /// The edit modes' markers: cleared, then, when shown, selectable on a spot with a turret (or
  /// on every spot with showEmpty).
  void ShowEdit(bool show, bool showEmpty);
  void ShowSelected() { ShowMarker(true); }
  void ShowSelectable() { ShowMarker(false); }
  void ClearSelectable();
  /// A copy of the scene's dummy turret for the spot's size, at the spot (nothing without one).
  void PlaceDemoTurret();
  void ClearDemo();

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Ready(UpgradeTurret& mounted);
  void OnSelected(TurretSpot* spot);
  void ShowMarker(bool selected);
};

/// The scene's dummy turrets, one a size class, that module previews carry on their spots.
class TurretTypes : public engine::Component {
  ENGINE_COMPONENT(TurretTypes)
 public:
  static TurretTypes* Instance() { return instance_.Get(); }
  engine::Ref<engine::GameObject> smallType, mediumType, largeType;
  /// `Medium` and `Small` their own; any other the large one.
  engine::GameObject* GetPrefab(ETurretPrefab type) const;
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<TurretTypes> instance_;
};

}  // namespace spacetd
