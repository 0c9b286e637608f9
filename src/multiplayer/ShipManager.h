// ShipManager: the one network object of a warp-gate match that owns the enemy ships. On the
// master it makes ships at the gates from pooled templates, keeps the live ones in id order and
// streams the whole list (custom type 123) each stream tick (a large fleet's on some ticks only,
// see ShipListPacing); on every other player it merges each received list into its mirrors by
// id, kills the mirrors of ships the master no longer lists (each player earns its rewards here)
// and smooths the rest every step.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/EOwner.h"
#include "core/NetShipRegistry.h"
#include "multiplayer/ShipList.h"
#include "multiplayer/ShipPool.h"
#include "platform/engine/Event.h"
#include "platform/math/Random.h"
#include "platform/net/NetTypes.h"

namespace spacetd {

class FlockGroup;
class NetShip;
class NetView;
class WarpGate;

class ShipManager : public NetShipRegistry {
  ENGINE_COMPONENT(ShipManager)
 public:
  static constexpr const char* kTemplate = "ShipManager";
  static constexpr const char* kConnectMethod = "Con";
  static constexpr const char* kDisconnectMethod = "Dis";
  static constexpr float kListInterval = 0.1f;
  /// The longest gap between two lists that a mirror's speed is taken over.
  static constexpr float kLongestListInterval = 1.0f;

  static ShipManager* Instance() { return dynamic_cast<ShipManager*>(NetShipRegistry::Instance()); }
  /// The live manager's pools (the type-123 reader's table); empty without a manager.
  static const std::vector<ShipPool>& ShipPools() { return shipPools_; }
  /// What a received list is checked against: the pools and the gates of the live manager.
  static ShipListTables ReaderTables();
  /// A feed line from the master: (nickname, connected or left).
  static engine::Event<const std::string&, bool> OnFeedLine;

  // [SECTION] Designer data
  bool compressData = false;
  std::vector<ShipPool> shipPools;

  // [SECTION] Run-time
  /// Seconds since the master wrote the list last received (other players).
  float TimeSinceUpdate = 0;
  std::vector<engine::Ref<WarpGate>> listGates;
  engine::Ref<NetView> view;
  /// Other players: the list last received (a new object for each message).
  std::shared_ptr<const ShipList> syncShips;
  /// The list last merged.
  const ShipList* prevSyncShips = nullptr;
  /// Live ships in ascending id order.
  std::vector<engine::Ref<NetShip>> activeShips;
  double sentServerTime = 0;
  /// Other players: seconds between the master's sending of the two lists last received, the
  /// time a mirror took for its last move (the stream's tenth of a second until two have come).
  float listInterval = kListInterval;
  /// Master: when the list goes (a large fleet's list skips some stream ticks).
  ShipListPacing pacing;
  /// Master only, by kind, for the bots' target priorities.
  std::vector<engine::Ref<NetShip>> shipFighters, shipFrigates, shipCruisers, shipSuiciders;
  /// The next ship's id.
  uint16_t shipId = 0;

  /// Master: a ship of `shipType` at gate `gateIndex`; null (logged) for a type or gate not there.
  NetShip* SpawnGateShip(uint8_t gateIndex, uint8_t shipType, int shipLevel, std::shared_ptr<FlockGroup> group);
  int ShipsAmount() const { return static_cast<int>(activeShips.size()); }
  engine::Transform* GetShipById(uint16_t id) const override;
  NetShip* FindShip(uint16_t id) const;
  std::vector<engine::Ref<NetShip>>& GetShipsByType(EOwner kind);
  void RemoveShip(NetShip& ship);
  std::vector<engine::Ref<NetShip>>& GetActiveShipList() { return activeShips; }
  /// A gate from the room-seeded generator (nothing in the match calls it).
  WarpGate* GetRandomGate();
  /// The match's gates (the hub's list).
  const std::vector<engine::Ref<WarpGate>>& Gates();
  /// This peer writes the list (the master's manager).
  bool IsMine() const;

  /// Master: every live ship's state into its record, and the list as the stream sends it.
  ShipList CollectList();
  /// Master: one stream tick; the list's bytes when it goes now (see `ShipListPacing`).
  std::optional<std::vector<uint8_t>> WriteList(int ticksPerSecond);
  /// Other players: a received list (already checked) and its send time.
  void ReceiveList(ShipList list, double sendTime);
  /// Other players: one fixed step (a merge when a new list came, else smoothing only).
  void ClientStep(double serverNow, int roundTripMs);

  /// Registers type 123 with the run's client (once per client).
  static void RegisterShipListType();
  /// Registers the network object's template.
  static void RegisterTemplate(std::function<void(ShipManager&)> configure);

  void Awake() override;
  void OnDisable() override;
  void FixedUpdate() override;

 private:
  void OnStream(const engine::NetStreamMessage& message);
  void OnRpc(const engine::NetRpcCall& call);
  /// A ship object from its type's pool at the record's place, set up and activated.
  /// `list` takes the ship into the live list before it is activated.
  NetShip* CreateShip(const ShipData& record, const engine::Quaternion& rotation, int level,
                      std::shared_ptr<FlockGroup> group, const std::function<void(NetShip&)>& list);
  bool CreateMirror(const ShipData& record, engine::Ref<NetShip>& made);

  static inline std::vector<ShipPool> shipPools_;
  engine::SeededRandom random_{0};
  std::vector<engine::Ref<NetShip>> scratch_;
};

}  // namespace spacetd
