// NetShipV2: an enemy ship of the co-op voyage as the ship stream sees it. On the master it
// registers under a 16-bit id while active and reports its state; on every other peer it is a
// replica: immortal, kinematic, its behaviours off, eased toward the reported positions, firing
// for show while the master says it fires, and killed here when the master reports it killed.
#pragma once
#include <cstdint>

#include "enemies/SpaceShip.h"
#include "platform/engine/GameObject.h"
#include "voyage/AuroraWire.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

namespace spacetd {

class ExplodeOnDeath;
class ObjectCursor;
class ShipManagerV2;

class NetShipV2 : public engine::Component {
  ENGINE_COMPONENT(NetShipV2)
 public:
  bool IsMaster = false;
  uint16_t ObjectId = 0;
  uint8_t PrefabId = 0;

  // [SECTION] Designer data
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Rigidbody> rigidbody;
  engine::Ref<SpaceShip> spaceShip;  ///< a FlockShip for the flocking templates
  engine::Ref<ObjectCursor> objectCursor;
  engine::Ref<ExplodeOnDeath> explodeOnDeath;
  bool syncRotation = false;
  bool cursorCalcSpeed = true;
  bool useUpFromPlayer = true;

  // [SECTION] Replica state
  engine::Ref<ShipManagerV2> _manager;
  engine::Vector3 m_NetPosition{0, 0, 0}, m_NetPrevPosition{0, 0, 0};
  engine::Vector3 m_direction{0, 0, 1};
  float m_speed = 0;
  engine::Quaternion m_NetRotation = engine::Quat::Identity;
  uint8_t m_health = 100;
  bool registered = false;
  /// Game time of the last activation.
  float activeSince = 0;

  SpaceShip* Ship() const { return spaceShip.Get(); }
  uint8_t PercentHealth() const;

  void InitManager(ShipManagerV2& manager, uint8_t prefabId);
  void InitMaster(const engine::Vector3& position, const engine::Quaternion& rotation);
  void InitClient(ShipManagerV2& manager, const AuroraWire::ShipRecord& record);
  void DisableAI();
  /// The master's record of this ship.
  AuroraWire::ShipRecord Serialize() const;
  /// A replica takes a received record.
  void Deserialize(const AuroraWire::ShipRecord& record);
  void Tick(float timeSinceUpdate);
  /// The master killed it: health 0 and the kill (reward, score, death event) here.
  void KillShip();
  /// It left the master's list without a kill: it only goes.
  void Vanish();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool templateKinematic_ = false;
  bool awakeDone_ = false;
};

}  // namespace spacetd
