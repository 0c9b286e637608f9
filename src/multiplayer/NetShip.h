// NetShip: an enemy ship of the warp-gate modes as the ship list sees it. On the master the ship
// flies its behaviours and reports itself into its record before each stream write; on the other
// players it is a mirror: immortal, kinematic, its behaviours off, moved a fifth of the way each
// fixed step toward where the master last reported it, firing (for show) while the master says
// it fires, and killed here when the master's list no longer holds it.
#pragma once
#include <cstdint>

#include "multiplayer/ShipList.h"
#include "platform/engine/GameObject.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

namespace spacetd {

class ChargeEngines;
class ExplodeOnDeath;
class NetView;
class ObjectCursor;
class ShipManager;
class SpaceShip;

class NetShip : public engine::Component {
  ENGINE_COMPONENT(NetShip)
 public:
  // [SECTION] Designer data
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Rigidbody> rigidbody;
  engine::Ref<SpaceShip> spaceShip;
  engine::Ref<ObjectCursor> objectCursor;
  engine::Ref<ExplodeOnDeath> explodeOnDeath;
  engine::Ref<ChargeEngines> chargeEngines;
  /// A mirror's speed comes from the reported movement (else the ship's own speed).
  bool calcSpeed = true;
  /// That speed is not capped at the ship's own.
  bool noSpeedLimit = false;
  /// The ship runs its behaviours on this peer (the master).
  bool isAnimated = false;

  // [SECTION] Run-time
  uint16_t shipId = 0;
  engine::Ref<NetView> View;
  bool isMine = false;
  bool syncRotation = false;
  engine::Ref<ShipManager> manager;
  ShipData shipData;

  // [SECTION] Mirror state
  engine::Vector3 m_NetPosition{0, 0, 0};
  engine::Vector3 m_NetPrevPosition{0, 0, 0};
  engine::Vector3 m_Direction{0, 0, 1};
  engine::Quaternion m_NetRotation = engine::Quat::Identity;
  float m_Speed = 0;
  bool m_isCharging = false;
  float dist = 0;

  /// Before activation: whose ship it is, its manager and the record it comes from.
  void Init(bool mine, ShipManager& owner, const ShipData& record);
  /// Master: the ship's state into its record.
  void UpdateData();
  /// A mirror takes a received record.
  void Serialize(const ShipData& record);
  /// One smoothing step of a mirror.
  void Sync();
  void UpdateNetPosition();
  /// A mirror the master no longer lists: dies here, paying this peer's reward.
  void KillShip();
  /// The behaviours started the engine charge; the mirrors start theirs from the record.
  void StartCharge() { shipData.data |= ShipList::kChargingBit; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool templateKinematic_ = false;
  bool awakeDone_ = false;
};

}  // namespace spacetd
