// The asteroid field of the co-op voyage. NetAsteroidsField is the one network object that
// carries every rock: the master keeps a pool per rock template, gives every placed rock a
// 16-bit id and streams them all, with the ids of the rocks destroyed since the last message;
// every other peer merges each message into its replicas by id and plays the destructions (with
// their bounties) itself. AsteroidGenerator keeps a number of rocks placed on a sphere around
// the shared ship on the master and places again the ones that drift too far.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/net/NetTypes.h"
#include "voyage/AsteroidWire.h"

namespace spacetd {

class Asteroid;
class NetView;

/// One rock template of the field: its inactive template and whether it sends its rotation.
struct AsteroidTemplate {
  engine::Ref<engine::GameObject> prefab;
  bool syncRotation = false;
};

class NetAsteroidsField : public engine::Component {
  ENGINE_COMPONENT(NetAsteroidsField)
 public:
  static constexpr const char* kTemplate = "NetAsteroidsField";
  /// The stream travels reliably: a destroyed rock's id goes in one message only, and a full
  /// field is larger than one datagram, which the reliable channel sends in fragments.
  static constexpr engine::EStreamDelivery kDelivery = engine::EStreamDelivery::Reliable;
  static NetAsteroidsField* Instance() { return instance_.Get(); }

  float TimeSinceUpdate = 0;
  std::vector<AsteroidTemplate> listPrefabs;
  uint16_t _objectIdCounter = 0;
  /// Master: placed rocks in registration (id) order; others: replicas in the master's order.
  std::vector<engine::Ref<Asteroid>> listSync;
  /// Master: ids destroyed since the last message; others: the ids of the last message.
  std::vector<uint16_t> listDeleted;
  engine::Ref<NetView> view;
  double _sentServerTime = 0;
  /// Destructions played here for the master's reports (other peers), for tests and prints.
  int destroyedApplied = 0;
  /// Rocks that exploded on this peer (each paid its bounty here).
  int explosions = 0;

  AsteroidWire::Templates Templates() const;
  /// Master: a pooled, inactive rock of the template (not `excluded`); none for a template that
  /// is not there.
  Asteroid* GetMasterAsteroid(uint8_t prefabId, const Asteroid* excluded = nullptr);
  /// Master: a new inactive rock of the template outside the pools (a generator keeps it).
  Asteroid* GetNewMasterAsteroid(uint8_t prefabId);
  /// Other peers: the replica for a new record, from the template's pool.
  Asteroid* GetClientAsteroid(const AsteroidWire::Record& record);

  void RegisterAsteroid(Asteroid& asteroid);
  /// `destroyed`: shot or rammed, so its id is reported; a rock taken away for distance is not.
  void DeregisterAsteroid(Asteroid& asteroid, bool destroyed);
  int ActiveCount() const;

  /// Master: the stream's message; the reported ids then go.
  std::vector<uint8_t> Serialize();
  /// Other peers: one received message (already decoded) with its send time.
  void Deserialize(const AsteroidWire::List& list, double sentServerTime);
  void ClientStep(double serverNow, int roundTripMs);

  /// The field's network template, built with `configure` (its rock templates) on every peer.
  static void RegisterTemplate(std::function<void(NetAsteroidsField&)> configure);
  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  Asteroid* MakeCopy(uint8_t prefabId);
  bool IsMine() const;
  std::vector<std::vector<engine::Ref<engine::GameObject>>> listPoolers_;
  std::vector<engine::Ref<engine::GameObject>> loose_;
  std::vector<engine::Ref<Asteroid>> scratch_;
  static inline engine::Ref<NetAsteroidsField> instance_;
};

class AsteroidGenerator : public engine::Component {
  ENGINE_COMPONENT(AsteroidGenerator)
 public:
  static std::vector<engine::Ref<AsteroidGenerator>> ListInstances;

  /// The field's network template, made when no field exists yet.
  std::string asteroidField = NetAsteroidsField::kTemplate;
  std::vector<uint8_t> listPrefabIds;
  uint32_t asteroidLayer = 0;
  float spawnDistance = 220;
  float dissapearDistance = 250;
  int maxAsteroids = 20;
  uint8_t minSize = 1;
  uint8_t maxSize = 7;
  float maxForce = 2;
  float maxTorque = 1;

  float _sqrDissapear = 0;
  /// The shared ship (found when the generator wakes, unless set).
  engine::Ref<engine::GameObject> ship;
  std::vector<engine::Ref<Asteroid>> _asteroids;
  std::vector<engine::Ref<Asteroid>> _splittedAsteroids;
  /// A rock whose place overlapped something, kept for the next pass.
  engine::Ref<Asteroid> _held;
  engine::Ref<NetAsteroidsField> netField;

  /// Master: starts every generator; stops their placement (placed rocks stay).
  static void StartSpawn();
  static void StopSpawn();
  void DoStart();
  void DoStop();
  bool IsSpawning() const { return IsRunning(routine_); }

  Asteroid* GetChildAsteroid(const Asteroid* excluded);
  Asteroid* GetNewAsteroid();
  int GetActiveAsteroids() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine Spawning();
  /// Places `asteroid` on the sphere around the ship; false when the place overlaps something.
  bool Place(Asteroid& asteroid);
  engine::Vector3 ShipPosition() const;
  engine::RoutineHandle routine_{};
};

}  // namespace spacetd
