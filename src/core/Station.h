// Station: the player's station, the thing the enemies attack and the player loses with. Its
// maximum health comes from a paid hull upgrade, and it regenerates one point at a time at a rate
// set by a paid repair upgrade. When its health reaches zero it raises the defeat once and, while
// defeated, keeps setting off small and big explosions at random points of its model.
#pragma once
#include <cstdint>

#include "core/Timer.h"
#include "core/UpgradeAttr.h"
#include "core/ZBoozinga.h"
#include "core/ZHealth.h"
#include "platform/engine/Event.h"

namespace spacetd {

struct BotPurse;
class PlayerState;
class Station;
class StationSetup;

using StationDestroyedHandler = engine::Event<Station*>;

/// When and how big one kind of death explosion goes off.
struct ExplosionSettings {
  float minDelay = 0;
  float maxDelay = 0.2f;
  float minSize = 1;
  float maxSize = 2;
};

class Station : public ZHealth {
  ENGINE_COMPONENT(Station)
 public:
  /// Network upgrade ids of the station's two attributes.
  static constexpr uint8_t kHullUpgradeId = 10;
  static constexpr uint8_t kRepairUpgradeId = 11;

  /// Raised once when the station dies in a match.
  static StationDestroyedHandler OnDestroyed;

  // [SECTION] Designer data
  UpgradeAttr hull;    ///< maximum health by level
  UpgradeAttr repair;  ///< health points regenerated per second by level
  ESmallExplosion smallExplosion = ESmallExplosion::small;
  ExplosionSettings smallSettings;
  EBigExplosion bigExplosion = EBigExplosion::big;
  ExplosionSettings bigSettings;

  // [SECTION] Run-time
  float Hull = 0;    ///< the maximum health the hull upgrade gives
  float Repair = 0;  ///< the regeneration rate

  // [SECTION] Upgrades
  /// Buys the next level when the balance allows it; false, changing nothing, otherwise.
  bool UpgradeHull(bool fakeUpgrade);
  bool UpgradeRepair(bool fakeUpgrade);
  /// Enough credits and crystals for the next level, below the top level, and the attribute exists.
  static bool CanDoUpgrade(const UpgradeAttr& attribute);
  static bool CanBotUpgrade(const BotPurse& bot, const UpgradeAttr& attribute);
  /// An upgrade received from the match: id 10 raises the hull a level, 11 the repair (unpaid,
  /// never past the top level); other ids do nothing.
  void ApplyNet(uint8_t upgradeId);
  void ApplyHull();
  void ApplyRepair();
  void ApplyUpgrades();
  /// Shifts the repair range so that it starts at `value` (a survival difficulty's base rate).
  void InitMinRegen(float value);

  // [SECTION] Saves
  void SaveDataToState(PlayerState& state) const;
  void LoadDataFromState(const PlayerState& state);
  void ResetUpgrades();

  bool died() const { return died_; }
  bool IsRegenerating() const { return IsRunning(regeneration_); }
  /// The explosion boxes taken at death.
  const std::vector<engine::Ref<engine::Transform>>& spawners() const { return spawners_; }

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

 private:
  void StartRegeneration();
  void StopRegeneration();
  engine::Routine Regeneration();
  void HealthChanged();
  StationSetup* CurrentSetup() const;
  /// A random point in a random explosion box; the world origin without boxes.
  engine::Vector3 RandomPoint();

  std::vector<engine::Ref<engine::Transform>> spawners_;
  engine::RoutineHandle regeneration_;
  bool died_ = false;
  Timer timerSmall_;
  Timer timerBig_;
  engine::Vector3 pos_{0, 0, 0};
  int index_ = 0;
  engine::Subscription healthSubscription_ = 0;
};

}  // namespace spacetd
