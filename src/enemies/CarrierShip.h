// CarrierShip: an enemy ship that launches smaller ships from a left and a right hangar while it
// crosses in front of the station. It keeps its own pool of launched ships, launches at most
// ShipLimit of them per crossing, can put one crossing's ships into one flock group, and reports
// them to the survival spawner.
//
// HangarShip sits on every ship a carrier made: it keeps the ship clear of collisions for a
// moment after each launch and counts it among the campaign spawner's ships in flight.
// ForceForward pushes its object forward every physics step and lets its ship fire.
#pragma once
#include <memory>
#include <vector>

#include "core/Timer.h"
#include "enemies/SpaceShip.h"
#include "platform/engine/Routine.h"

namespace engine {
class Rigidbody;
}

namespace spacetd {

class RoundDirector;
class FlockGroup;

class CarrierShip : public SpaceShip {
  ENGINE_COMPONENT(CarrierShip)
 public:
  // [SECTION] Designer data
  LevelAttr shipLimit;        ///< ships launched per crossing, by level
  LevelAttr shipLaunchDelay;  ///< seconds between launches, by level
  engine::Ref<engine::GameObject> hangarShipPrefab;
  bool useFlock = false;  ///< one crossing's ships share a new flock group
  engine::Ref<engine::Transform> leftHangar, rightHangar;
  float collisionDelay = 1;
  float initLaunchDelay = 5;

  // [SECTION] Run-time
  int ShipLimit = 0;
  float ShipLaunchDelay = 0;
  Timer timer;
  std::vector<engine::Ref<engine::GameObject>> pooledShips;
  engine::Ref<engine::GameObject> go;  ///< the last launched ship
  std::shared_ptr<FlockGroup> flockGroup;
  int shipsCounter = 0;
  engine::Ref<RoundDirector> dynSpawner;
  float hangarShipHP = 0;

  /// Starts a crossing: the first launch after initLaunchDelay, the counter from 0.
  void InitHangar();
  /// Launches the next ship when the countdown allows; a negative side uses the left hangar.
  void CheckAndLaunchShip(int sideDirection);
  /// A free ship of the pool, a new one while the pool has none, or none at the crossing's limit.
  engine::GameObject* GetPooledShip();
  void FillShipData(engine::GameObject* object, engine::Transform* hangar);

  void UpdateWithLvl() override;
  void Awake() override;
  void OnDestroy() override;
};

class HangarShip : public engine::Component {
  ENGINE_COMPONENT(HangarShip)
 public:
  engine::Ref<CarrierShip> Carrier;
  float collisionDelay = 1;
  bool alive = false;
  engine::Ref<engine::Rigidbody> rb;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine RestoreCollisions();
};

class ForceForward : public engine::Component {
  ENGINE_COMPONENT(ForceForward)
 public:
  float speed = 10;
  engine::Ref<SpaceShip> ship;
  engine::Ref<engine::Rigidbody> rb;

  void Start() override;
  void FixedUpdate() override;
};

}  // namespace spacetd
