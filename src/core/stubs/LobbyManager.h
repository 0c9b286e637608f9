// LobbyManager: stand-in for the match hub until the multiplayer match lands. Outside a match
// there is no instance; the statics that every scene hub writes exist in every scene.
#pragma once
#include <cstdint>
#include <vector>

#include "multiplayer/ScriptableNetMode.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class ZWeapon;
class UpgradeTurret;
class StationSetup;

/// A computer player of a match: its own purse.
class IneBot : public engine::Component {
  ENGINE_COMPONENT(IneBot)
 public:
  int BotIndex = 0;
  int Credits = 0;
  int Crystals = 0;
};

class LobbyManager : public engine::Component {
  ENGINE_COMPONENT(LobbyManager)
 public:
  /// The match hub while a match runs; none in the single-player scenes.
  static LobbyManager* Instance() { return instance_.Get(); }

  /// The weapon the local player aims; written by every scene hub when a slot is selected.
  static engine::Ref<ZWeapon> SelectedWeapon;
  static engine::Ref<UpgradeTurret> SelectedTurret;
  /// The player's own match turrets, one entry per own spot (none for an empty spot).
  static std::vector<engine::Ref<UpgradeTurret>> PlayerTurrets;
  static ELobbyMode LobbyMode;
  static float ScoresMultiplier;
  /// The points enemy ships attack in a match.
  static std::vector<engine::Ref<engine::Transform>> EnemyTargets;
  /// Every turret spot of the match station.
  static std::vector<engine::Ref<engine::Transform>> AllSpots;

  /// The match station's spot layout.
  engine::Ref<StationSetup> stationSetup;
  /// The match's computer players, in registration order.
  std::vector<engine::Ref<IneBot>> bots;

  /// Adds to every bot a random amount from each [min, max) range (min when the bounds meet).
  void GiveBotPleasure(int creditsMin, int creditsMax, int crystalsMin, int crystalsMax);

  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::Ref<LobbyManager> instance_;
};

/// The match's heat display; none outside a match.
class NetController : public engine::Component {
  ENGINE_COMPONENT(NetController)
 public:
  static NetController* Instance() { return instance_.Get(); }
  void DoHeatUpdate(float value, float value2) { (void)value, (void)value2; }

 private:
  static engine::Ref<NetController> instance_;
};

}  // namespace spacetd
