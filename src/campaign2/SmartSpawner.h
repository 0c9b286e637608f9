// SmartSpawner: the round director of the second campaign. When a round starts it spends the
// chapter's round points on waves of enemy ships, keeps the number of live enemies between the
// chapter's two bounds, scales each new ship by the round's growth and by two adaptive factors
// that follow the ship's health and how fast the player destroys enemies, and ends the round
// once the points are spent and the last enemy is gone. It keeps the live lists by kind that the
// turret bots choose their targets from.
#pragma once
#include <vector>

#include "campaign2/C2Part.h"
#include "core/EOwner.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"

namespace spacetd {

namespace tavro {
class CampaignState;
}

class C2Profile;
class C2ShipProfile;
class SmartShip;

using SmartShipList = std::vector<engine::Ref<SmartShip>>;

/// One row of an adaptive table: at or above `maxPercent` the factors apply.
struct SmartParam1 {
  float maxPercent = 0;
  float healthFactor = 1;
  float damageFactor = 1;
  float defaultPercent = 0;
  void Init() { defaultPercent = maxPercent; }
  void AdjustPercent(int level, float value);
};

class SmartSpawner : public C2Part {
  ENGINE_COMPONENT(SmartSpawner)
 public:
  static SmartSpawner* Instance() { return instance_.Get(); }
  /// Raised when a round is over and its results are due (after the 3 s pause).
  static engine::Event<> OnRoundFinished;

  int adjustLevel = 0;
  float healthFactor = 1, damageFactor = 1;
  float playerHealth = 1;
  float shipDamage = 0;
  float dpsFactor = 0;
  float roundFactor = 1;
  int adjustEveryWave = 3;
  float basePower = 1.02f;
  float adjustValue = 1.025f;
  std::vector<SmartParam1> listHpAdjust, listDpsAdjust;
  SmartShipList listFighters, listFrigates, listCruisers, listCarriers, listSuiciders, listWorms, listStructures;
  SmartShipList listActive;
  engine::Vector3 viewPosition{0, 0, 0};
  float genDist = 0, savedDist = 0, maxDistance = 60;
  C2Profile* campaign = nullptr;
  int roundIndex = 0;
  float prevDPS = 0, prevTime = 0;
  /// Waves started this round, and ships spawned (read by the HUD and traces).
  int waveCounter = 0;
  int spawnedShips = 0;
  /// Ships that withdrew at the end of this round (see kWithdrawDelay).
  int withdrawnShips = 0;
  bool roundRunning = false;

  /// Seconds a ship may stay out of every turret's reach before it closes in.
  static constexpr float kCloseInDelay = 8;
  /// Each closing-in step keeps this share of the post distance, down to kMinPostScale.
  static constexpr float kCloseInStep = 0.7f;
  static constexpr float kMinPostScale = 0.25f;
  /// Once every wave is out, the ships left withdraw when this long passes without a loss.
  static constexpr float kWithdrawDelay = 60;

  void InitInstance() override;
  void FixedUpdate() override;
  /// Counts the time each live ship spends out of every turret's reach; past kCloseInDelay the
  /// ship's post comes nearer (and, once as near as it goes, moves to the other side).
  void CheckReach(float seconds);
  void Init() override;
  void OnDestroy() override;

  void OnRoundSet(C2Profile* chapter, int round);
  void OnStart();
  void OnSave(tavro::CampaignState& state);
  void OnLoad(tavro::CampaignState& state);
  void Register(SmartShip* ship);
  void Deregister(SmartShip* ship);
  SmartShipList* GetShipsByType(EOwner kind);
  int RoundIndex() const { return roundIndex; }
  int LiveCount() const { return static_cast<int>(listActive.size()); }
  void DecreaseDifficult() { adjustLevel += 2; }
  void SetAdjust(int level);
  void AdjustByHealth();
  void AdjustByDPS();

  // Spawn geometry.
  void GenViewPosition();
  void GenSpawnDist();
  void RestoreSpawnDist();
  engine::Vector3 GetSpawnPosition() const;
  void SetSpawnInFront(const C2ShipProfile& wave, engine::Transform& ship) const;
  /// Where a viewport point (x, y in viewport units, z the distance) lies, at least 250 units
  /// from the ship.
  engine::Vector3 PushOut(const engine::Vector3& world) const;

 private:
  engine::Routine RoundRoutine();
  void SpawnOne(C2ShipProfile& wave);
  void DeactivateAll();
  float CurrentZoom() const;
  float reachClock_ = 0;

  static inline engine::Ref<SmartSpawner> instance_;
};

}  // namespace spacetd
