// WarpGatesSettings: the rules of the two warp-gate lobby modes, the mode settings the match hub
// calls. Every player shares one station (the mode's model mounted on the hub's station, with
// the spot set for the mode's player count) and owns one spot of it; the master makes the
// station, projectile, scores and gate objects when the players are ready; at the start the
// gates spin up and the master's director sends the waves. The match ends once: in victory when
// the director finds no gate and no ship left, in defeat when the station dies.
#pragma once
#include <string>

#include "multiplayer/NetModeSettings.h"
#include "platform/engine/Event.h"

namespace spacetd {

class NetScores;
class Station;
class WarpGatesSpawner;

class WarpGatesSettings : public NetModeSettings {
  ENGINE_COMPONENT(WarpGatesSettings)
 public:
  WarpGatesSettings();

  /// The station model mounted on the hub's station (none keeps the scene's).
  engine::Ref<engine::GameObject> stationPrefab;
  /// Templates of the network objects the master makes when the players are ready.
  std::string netStation = "NetStation";
  std::string ammoManagerPrefab = "NetAmmoManager";
  std::string netScores = "NetScores";
  std::string gatesCarrier = "GatesCarrier";
  engine::Ref<WarpGatesSpawner> spawner;
  engine::Ref<NetScores> _netScores;
  bool endTriggered = false;

  void Initialize() override;
  void PlayersAreReady() override;
  void StartGame() override;
  void Victory() override;
  /// The station died: on the master, once, the match ends in defeat.
  void OnStationDestroyed(Station* station);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void MountStation();
  void Finish(bool victory);
  engine::Subscription stationSubscription_ = 0;
};

}  // namespace spacetd
