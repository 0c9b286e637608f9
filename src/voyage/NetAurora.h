// NetAurora: the network object of the shared ship, made and owned by the master. The master
// flies the ship (an automatic drift, or a course a step steers) and streams its position,
// rotation, the station's health and the heat of every seat nobody holds; every other peer
// moves its ship smoothly toward the stream, and all peers park the ship far above the field
// while the warp is on. It also carries the voyage's calls: the commander's speeches and the
// turret and station upgrades.
#pragma once
#include <cstdint>
#include <vector>

#include "core/Timer.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetTypes.h"
#include "voyage/AuroraWire.h"

namespace spacetd {

class NetView;
class PlayerShip;
class ScriptableSpeech;
class Station;

enum class EAuroraMoveMode : uint8_t { Automatic = 0, Custom = 1 };

class NetAurora : public engine::Component {
  ENGINE_COMPONENT(NetAurora)
 public:
  static constexpr const char* kTemplate = "NetAurora";
  static constexpr const char* kSpeechMethod = "Spch";
  static constexpr const char* kUpgradeMethod = "Upg";
  static constexpr const char* kStationUpgradeMethod = "StUpg";
  /// The master's upgrade levels of one seat (255: the station), for a player who joined late.
  static constexpr const char* kLevelsMethod = "UpgLv";
  /// The boss: a module destroyed (its index), the warp build-up and the arrival flash.
  static constexpr const char* kModuleMethod = "MdlExp";
  static constexpr const char* kChargeMethod = "Charge";
  static constexpr const char* kBossMethod = "Boss";
  static constexpr uint8_t kStationSeat = 255;
  /// The master's count of the crew a rescue saved, for every peer and the results.
  static constexpr const char* kSavedCrewMethod = "SvdCrw";
  /// Where the ship waits while the warp is on.
  static constexpr float kWarpHeight = 5000;
  static constexpr float kSecondsBetweenPackets = 0.1f;

  static NetAurora* Instance() { return instance_.Get(); }

  engine::Ref<NetView> View;
  EAuroraMoveMode MoveMode = EAuroraMoveMode::Automatic;
  std::vector<const ScriptableSpeech*> listSpeeches;

  // [SECTION] Run-time
  float _shipSpeed = 5;
  engine::Ref<PlayerShip> _playerShip;
  engine::Ref<Station> _station;
  float _timeSinceUpdate = 0;
  double _sentServerTime = 0;
  engine::Vector3 _angles{0, 0, 0};
  bool _initHyperEnter = false, _initHyperExit = false;
  bool m_initialized = false;
  engine::Vector3 m_NetPosition{0, 0, 0}, m_NetPrevPosition{0, 0, 0};
  engine::Quaternion m_NetRotation = engine::Quat::Identity;
  engine::Vector3 m_Direction{0, 0, 1};
  float m_Speed = 0, m_CurrentSpeed = 0;
  engine::Quaternion _desiredRotation = engine::Quat::Identity;
  Timer _timer;

  /// "Spch" to every peer: each plays that line of the list.
  void PlaySpeech(int speechId);
  /// Plays that line on this peer only.
  void PlayDirect(int speechId);
  void SetMode(EAuroraMoveMode newMode);
  /// Master: "Charge" (`charging`) or "Boss" to every peer, each running its boss warp animation.
  void BossWarp(bool charging);
  /// Master: "MdlExp" to every peer, buffered for joiners: that boss module is destroyed.
  void ModuleExploded(int moduleIndex);
  /// Master: "SvdCrw" to the other peers, buffered for those who join later.
  void SyncSavedCrew(int savedCrew);
  /// Master: every seat's and the station's upgrade levels to the other peers. The upgrades come
  /// as buffered calls of the players who bought them, and a player's calls leave the room with
  /// that player; a late joiner takes the levels from here.
  void SendLevels();
  /// A received "UpgLv": levels (capped at the top level) for a seat or the station.
  void ApplyLevels(uint8_t seat, const std::vector<uint8_t>& levels);

  /// Master: the state the stream sends.
  AuroraWire::ShipState CollectState() const;
  /// Other peers: a received state with its send time.
  void ApplyState(const AuroraWire::ShipState& state, double sentServerTime);
  /// Other peers, one fixed step: the ship eased toward the stream, or parked in the warp.
  void ClientStep(double serverNow, int roundTripMs);
  /// Master, one fixed step.
  void MasterStep();
  /// A received call (after the room's checks); `sender` is the calling actor.
  void OnCall(const engine::NetRpcCall& call);

  static void RegisterTemplate(std::vector<const ScriptableSpeech*> speeches);
  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  bool InWarp() const;
  void Drift();
  void NewHeading(const engine::Quaternion& from);
  void ApplyUpgrade(int sender, uint8_t seat, uint8_t upgradeId);
  void CoolEmptySeats(float value);
  bool IsMine() const;
  uint64_t coolingSubscription_ = 0;
  static inline engine::Ref<NetAurora> instance_;
};

}  // namespace spacetd
