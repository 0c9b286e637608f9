// ShipManagerV2: the one network object that carries the co-op voyage's enemy ships. The master
// keeps a pool per ship template, gives every active ship a 16-bit id and streams them all with
// the ids of the ships killed since the last message (reliably, so each kill arrives once);
// every other peer merges each message into its replicas by id and runs the kills itself, so
// each player earns the rewards on its own machine.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/EOwner.h"
#include "core/NetShipRegistry.h"
#include "platform/net/NetTypes.h"
#include "voyage/AuroraWire.h"

namespace spacetd {

class NetShipV2;
class NetView;

/// One ship template of the voyage: its inactive template and whether it sends rotation.
struct VoyageShipTemplate {
  engine::Ref<engine::GameObject> prefab;
  bool syncRotation = false;
};

class ShipManagerV2 : public NetShipRegistry {
  ENGINE_COMPONENT(ShipManagerV2)
 public:
  static constexpr const char* kTemplate = "ShipManagerV2";
  static ShipManagerV2* Instance() { return dynamic_cast<ShipManagerV2*>(NetShipRegistry::Instance()); }

  std::vector<VoyageShipTemplate> listPrefabs;
  engine::Ref<NetView> view;
  float TimeSinceUpdate = 0;
  uint16_t _objectIdCounter = 0;
  /// Master: active ships in registration (id) order; others: replicas in the master's order.
  std::vector<engine::Ref<NetShipV2>> listSync;
  std::vector<engine::Ref<NetShipV2>> _shipFighters, _shipFrigates, _shipCruisers, _shipWorms;
  /// Master: ids killed since the last message.
  std::vector<AuroraWire::KillRecord> _listKilled;
  double _sentServerTime = 0;
  /// Kills run here (other peers) / kills sent (master), for tests and the report.
  int killsApplied = 0;
  int killsReported = 0;

  AuroraWire::Templates Templates() const;
  /// Master: a pooled, inactive ship of the template, bound to this manager; none for a template
  /// that is not there.
  NetShipV2* GetMasterShip(uint8_t prefabId);
  float GetShipHull(uint8_t prefabId) const;
  std::vector<engine::Ref<NetShipV2>>* GetShipsByType(EOwner type);
  engine::Transform* GetShipById(uint16_t shipId) const override;
  int ActiveCount() const;

  /// Master: a ship became active / went (killed or not).
  void Register(NetShipV2& ship);
  void Deregister(NetShipV2& ship, bool killed);

  /// Destroys every pool's ships, active ones too (which go without a kill), one pool per
  /// frame, all but the pool of `exceptId`.
  engine::Routine ReleasePools(int exceptId);

  /// Master: the message the stream sends; the killed ids then go.
  std::vector<uint8_t> Serialize();
  /// Other peers: one received message (already decoded) with its send time.
  void Apply(const AuroraWire::ShipList& list, double sentServerTime);
  void ClientStep(double serverNow, int roundTripMs);

  static void RegisterTemplate(std::function<void(ShipManagerV2&)> configure);
  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  NetShipV2* TakeFromPool(uint8_t prefabId);
  bool IsMine() const;
  std::vector<std::vector<engine::Ref<engine::GameObject>>> pools_;
  std::vector<engine::Ref<NetShipV2>> scratch_;
};

}  // namespace spacetd
