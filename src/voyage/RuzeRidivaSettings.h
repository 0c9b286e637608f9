// RuzeRidivaSettings: the co-op voyage's mode settings. It mounts the shared ship in place of the
// station's turret layout, makes each peer's seat claim and, on the master, the ship's network
// object; fills free crew places with bots and swaps bots for players who come and go; has the
// commander warn when the hull runs low; and ends the match on the master: a defeat three
// seconds after the ship is destroyed, a victory when the voyage reaches its victory step.
#pragma once
#include <cstdint>

#include "multiplayer/NetModeSettings.h"

namespace spacetd {

class AvatarWindow;
class NetAurora;
class NetShipPlayer;
class PlayerShip;
class Station;
class ZHealth;

class RuzeRidivaSettings : public NetModeSettings {
  ENGINE_COMPONENT(RuzeRidivaSettings)
 public:
  /// Speeches of the ship's list that the mode plays.
  static constexpr int kSpeechHalfHull = 0;
  static constexpr int kSpeechLowHull = 1;
  static constexpr int kSpeechDestroyed = 2;
  /// Seconds from the ship's destruction to the defeat.
  static constexpr float kDefeatDelay = 3;
  /// Built-in bot names: bot indices stay below it.
  static constexpr int kBotNames = 3;

  RuzeRidivaSettings();

  float camHeight = 3.3f;
  /// The ship's template (inactive, its PlayerShip on the root).
  engine::Ref<engine::GameObject> playerShip;
  engine::Ref<AvatarWindow> avatarWindow;

  bool _endTriggered = false;
  engine::Ref<PlayerShip> _playerShip;
  bool isDied = false, is15 = false, is50 = false;
  /// Defeats and victories this peer started (one at most).
  int endsStarted = 0;

  NetShipPlayer* Player() const;

  void UpgradeTurret(uint8_t upgradeIndex) override;
  void UpgradeStation(uint8_t upgradeIndex) override;
  void Initialize() override;
  void CheckAndActivateBots() override;
  void PlayersAreReady() override;
  void Victory() override;
  void MountShip(engine::GameObject* shipPrefab);
  void MasterSetDefeat();
  /// The warnings for a health factor of the hub's station.
  void OnHealth(float factor);
  void OnStationDestroyed(Station* station);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void RegisterCrewBot(int botIndex);
  void OnPlayerJoined();
  void OnPlayerLeft();
  engine::Routine EndRoutine(bool victory);
  void Finish(bool victory);
  uint64_t stationSubscription_ = 0, healthSubscription_ = 0, joinSubscription_ = 0, leaveSubscription_ = 0;
  engine::Ref<ZHealth> watched_;
};

}  // namespace spacetd
