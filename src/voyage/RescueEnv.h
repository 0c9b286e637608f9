// The rescue of a derelict's crew, a field step of the voyage. On the master a routine places
// the derelict ahead of the shared ship, flies the ship to it, parks beside it and launches two
// dropships that ferry the survivors to the ship's docks while an enemy wave attacks; it counts
// the crew delivered, raises the score multiplier by the share saved, leaves the derelict's wreck
// and flies the ship away. Nobody saved loses the match. The other peers set the scenery and the
// bar; they follow the ship, the dropships and the derelict through the room.
//
// The derelict and its wreck are room objects: they belong to the room, so they stay when the
// master changes and every peer that joins later gets them from the room, the wreck included.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/MemoLocalization.h"
#include "core/Timer.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"
#include "voyage/Docks.h"
#include "voyage/FieldSteps.h"

namespace spacetd {

class NetAurora;

/// The derelict of a rescue: its model, collider and docks, and the wreck it leaves.
class DerelictShip : public engine::ScriptableObject {
 public:
  nlohmann::json parts = nlohmann::json::array();
  float colliderRadius = 12;
  float dockDistance = 50;
  std::vector<DockData> docks;
  nlohmann::json wreckParts = nlohmann::json::array();

  void Load(const engine::JsonReader& reader) override;
};

/// Makes its replacement where it stands: on the master, as a room object. A call buffered on
/// the derelict's view would leave the room with the derelict, and a player who joined after it
/// would never see the wreck; a room object stays in the room for everyone who comes.
class CreateOnDestroy : public engine::Component {
  ENGINE_COMPONENT(CreateOnDestroy)
 public:
  /// The network template of the replacement.
  std::string prefab;
  /// The view of the replacement made, 0 for none yet.
  int createdView = 0;
  void CreateObj();
};

/// The rescue line under the objective bar: the crew saved of the crew aboard.
class RescueCrewLine : public engine::Component {
  ENGINE_COMPONENT(RescueCrewLine)
 public:
  engine::Ref<engine::GameObject> label;
  int maxCrew = 200;
  std::string line;
  void Update() override;
};

class RescueFieldEnv : public FieldEnv {
 public:
  /// The shared ship's displacement in the last fixed step of the parking approach.
  static inline engine::Vector3 ShipSpeed{0, 0, 0};
  /// The crew saved in this match (set on every peer at the rescue's end).
  static inline int SavedCrew = 0;
  /// The derelict on this peer, once the room made it.
  static inline engine::Ref<engine::GameObject> Derelict;
  /// The ship template of the dropships and of the rescue's scripted wave.
  static constexpr uint8_t kDropshipPrefab = 3;
  static constexpr uint8_t kWavePrefab = 4;
  /// Speeches of the ship's list.
  static constexpr int kSpeechDerelict = 3, kSpeechDropship = 4, kSpeechAllSaved = 5, kSpeechParked = 6, kSpeechCrewLeft = 8;

  // [SECTION] Designer data
  float randomShipAngle = 10;
  float sideDistance = 50;
  float approachDistance = 120;
  float slowDistance = 60;
  float minSpeed = 0.1f;
  /// The derelict's asset; its network template has the same name.
  std::string auroraPrefab = "Voyage/Rescue/Derelict";
  float spawnDistance = 500;
  float maxSpawnAngle = 30;
  engine::Color indicatorColor{0.4f, 1, 0.55f, 1};
  int maxCrew = 200;
  int crewInDrop = 10;
  /// The bar's text lines; entry 0 is the rescue's.
  std::vector<TurretLocalization> texts;

  // [SECTION] Run-time
  int savedCrew = 0;
  Timer _timer;
  float _passedTime = 0;
  bool _initiated = false;
  int _stage = 0;
  engine::Ref<ShipDock> auroraDock, playerDock;
  engine::Ref<NetAurora> netAurora;
  engine::Ref<engine::Transform> shipTransform, auroraTransform;
  std::vector<engine::Ref<engine::GameObject>> listDrops;
  engine::Vector3 parkingPoint{0, 0, 0};
  engine::Vector3 lastDerelictPosition{0, 0, 0};

  void Activate(double startTime) override;
  void Deactivate() override;
  bool HasCoroutine() override;
  engine::Routine CustomCoroutine() override;
  void Load(const engine::JsonReader& reader) override;

  /// A dropship docked at the shared ship: the crew it brings, and whether the dock set lets it go again.
  void OnDocked();
  int ActiveDropships() const;
  void CreateDropship();
  /// Subscribes OnDocked to the shared ship's docks / takes it off again.
  void ListenToDocks(ShipDock* dock);
  void StopListening();
  /// The end of the rescue on the master: the speech, and the defeat (false) when nobody was
  /// saved; else the count to every peer, the multiplier, the wreck, the derelict gone.
  bool FinishRescue();

  /// The score factor for a rescue: 1 + saved / aboard.
  static float RewardFactor(int saved, int aboard);
  /// A direction within `maxAngle` degrees of the heading of `rotation`: turned by `angle01` of
  /// the bound about an axis across the heading picked by `around01` (both from 0 to 1).
  static engine::Vector3 SpawnDirection(const engine::Quaternion& rotation, float maxAngle, float angle01, float around01);
  /// The parking point beside the derelict, on its right (`right`) or left as the ship comes.
  static engine::Vector3 ParkingPoint(const engine::Vector3& ship, const engine::Vector3& derelict, const engine::Vector3& up,
                                      bool right, float sideDistance);
  /// A received "SvdCrw" (the master's count): bounded to the crew a rescue can hold.
  static void ApplySavedCrew(int saved);

 private:
  engine::GameObject* MakeDerelict(const engine::Vector3& position, const engine::Quaternion& rotation);
  void ShowCrewLine();
  uint64_t dockSubscription_ = 0;
  bool listening_ = false;
};

/// Registers the derelict and wreck templates of every rescue step among `steps` with the network.
void RegisterRescueTemplates(const std::vector<ScriptableEnviroment*>& steps);
/// Builds a derelict (or, with `wreck`, its wreck) object from its asset, inactive.
engine::GameObject* BuildDerelictObject(const DerelictShip& asset, const std::string& name, bool wreck);

}  // namespace spacetd
