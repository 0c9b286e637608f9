// WarpGatesSpawner: the warp-gate modes' spawner. On every player it lays out the seeded ring of
// gates when it wakes and follows the gates' deaths (each raises the match level); on the master
// it makes the ship manager and directs the waves: a weighted draw of a ship row (never the same
// twice running), a wave sized by the level's budget, ships out of active gates one after the
// other, holding once the live ships reach the ceiling until they fall to the floor, an extra wave
// at each gate's death, and victory once no gate and no ship is left.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "enemies/LevelAttr.h"
#include "multiplayer/ShipSetup.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Random.h"
#include "platform/ui/Text.h"

namespace spacetd {

class FlockGroup;
class ShipManager;
class WarpGate;

class WarpGatesSpawner : public engine::Component {
  ENGINE_COMPONENT(WarpGatesSpawner)
 public:
  // [SECTION] The gate ring (designer data)
  engine::Ref<engine::GameObject> prefabGate;
  int gatesAmount = 5;
  float spawnAngle = 80;
  float distance = 400;
  float minHeight = 0, maxHeight = 100;
  float randomAngle = 20;
  float randomDistance = 50;
  int startGateLevel = 0;
  engine::Ref<engine::Text> textGatesAmount;

  // [SECTION] Waves (designer data)
  std::string prefabShipManager = "ShipManager";
  LevelAttr resourceMultiplier;
  LevelAttr scoresMultiplier;
  float firstSpawnDelay = 2;
  float wavePoints = 30;
  float incWavePointsByLevel = 5;
  int minActiveShips = 5, incMinActiveShips = 2, limitMinActiveShips = 15;
  int maxActiveShips = 10, incMaxActiveShips = 4, limitMaxActiveShips = 30;
  std::vector<ShipSetup> listShips;
  int startShipLevel = 0;

  // [SECTION] Run-time
  int MinActiveShips = 5, MaxActiveShips = 10;
  float WavePoints = 30;
  int currentGatesAmount = 0;
  int currentLevel = 0;
  /// The director is holding new waves back until the ships fall to the floor.
  bool holding = false;
  /// The row of the last wave (-1 before the first).
  int currentSetup = -1;
  bool directorRunning = false;

  /// The gates' kill-reward multiplier, read by the kill rewards; 1 until a level is applied.
  static float ResourceMultiplier();

  /// Master: makes the ship manager by network instantiation.
  void Init();
  /// Game start on every player: the level's numbers, the gates spun up (mortal on the master
  /// only); the master starts the director.
  void StartGame();
  void UpdateSpawnStats(int level);
  ShipManager* GetShipManager() const;

  // [SECTION] Pieces of the rules
  /// The gates ring for a seed: positions and rotations, in creation order.
  struct GatePlace {
    engine::Vector3 position;
    engine::Quaternion rotation;
  };
  std::vector<GatePlace> RingPlaces(int32_t seed) const;
  /// Builds the ring into the hub's gate list (every player, at wake).
  void BuildRing();
  /// A draw by weight among every row but the current one; the last row when the draw falls past.
  int ChooseSetup() const;
  /// A draw by weight among the rows marked for a gate's death; -1 when there is none.
  int ChooseGateDeathSetup() const;
  /// The n-th active gate of a uniform draw over the live count; the last active one seen when
  /// fewer are active.
  int PickGate() const;
  void OnGateDestroyed();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine Director();
  engine::Routine Wave(int setupIndex, bool gateDeath);
  engine::Routine EndPhase();
  bool IsMaster() const;
  void ShowCounter();

  engine::Subscription gateSubscription_ = 0;
  bool directorOwner_ = false;
};

}  // namespace spacetd
