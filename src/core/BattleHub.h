// BattleHub: the single-player battle's hub as the combat core and the enemies see it: the
// station with its model and the enemy aim points, the three turret slots with the selected
// turret, its barrel and lead speed, the fire button's target. PlayerController is the one hub;
// it builds all of this at start-up.
#pragma once
#include <array>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/math/Math.h"

namespace spacetd {

class PredictCursorUI;
class Station;
class StationSetup;
class UpgradeTurret;

class BattleHub : public engine::Component {
 public:
  static constexpr int kSlotCount = 3;

  // [SECTION] The selection, process-wide
  /// The fire button is held.
  static inline bool IsShooting = false;
  /// The lead marker under the aim cursor.
  static inline engine::Ref<PredictCursorUI> aimCursor;
  /// The selected weapon's lead speed; 0 means no lead.
  static inline float AmmoSpeed = 0;
  /// The selected turret's barrel, from which leads are computed.
  static inline engine::Ref<engine::Transform> ShooterTransform;
  static inline std::array<engine::Ref<UpgradeTurret>, kSlotCount> turretArray;
  static inline int currentIndex = 1;
  static inline engine::Ref<UpgradeTurret> currentTurret;

  /// Changes the lead speed, but never gives a lead to a weapon that has none.
  static void UpdateAmmoSpeed(float speed) {
    if (AmmoSpeed != 0) AmmoSpeed = speed;
  }
  static bool IsPointerOverUIObject(const engine::Vector2& screenPosition);

  /// The scene's hub, registered when it woke.
  static BattleHub* Hub() { return instance_.Get(); }
  /// The scene's hub, found and started up on first use.
  static BattleHub* FindHub();

  // [SECTION] The scene
  engine::Ref<Station> station;
  engine::Ref<StationSetup> stationSetup;
  /// The enemy aim points "Target 1".."Target 3", 3 units below the slots.
  std::vector<engine::Ref<engine::Transform>> listEnemyTargets;

  /// The hub's start-up; runs once.
  virtual void Init() = 0;
  /// Starts or stops firing the selected weapon.
  virtual void DoShoot(bool fire) = 0;

 protected:
  static inline engine::Ref<BattleHub> instance_;
};

}  // namespace spacetd
