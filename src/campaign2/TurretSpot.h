// TurretSpot: a mounting point of a ship module, with a size class and the side of the ship its
// turret guards. It mounts, moves, swaps and removes turrets, and gives every turret it holds its
// bot and priorities.
#pragma once
#include "campaign2/Campaign2Types.h"
#include "frontend/TurretState2.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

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
  engine::Vector3 localPosition{0, 0, 0};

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

 private:
  void Ready(UpgradeTurret& mounted);
};

}  // namespace spacetd
