// MatchHub: the multiplayer match's hub as the combat core and the enemies see it. While a match
// runs, its hub (LobbyManager) is the one instance; the turret spots, enemy aim points, the
// player's own turrets, the selected turret and weapon, the score multiplier and the mode live
// here, written by the match and read by turrets, weapons, enemies and the station.
#pragma once
#include <vector>

#include "core/ELobbyMode.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace spacetd {

class StationSetup;
class UpgradeTurret;
class ZWeapon;

class MatchHub : public engine::Component {
 public:
  /// The match hub while a match runs; none in the single-player scenes.
  static MatchHub* Instance() { return instance_.Get(); }

  // [SECTION] The match's shared state (reset when a hub is created)
  static inline ELobbyMode LobbyMode = ELobbyMode::None;
  static inline std::vector<engine::Ref<engine::Transform>> EnemyTargets;
  /// Every turret spot; a player's spot has the index PlayerIndex * spots per player + local spot.
  static inline std::vector<engine::Ref<engine::Transform>> AllSpots;
  /// The player's own match turrets, one entry per own spot (none for an empty spot).
  static inline std::vector<engine::Ref<UpgradeTurret>> PlayerTurrets;
  static inline engine::Ref<UpgradeTurret> SelectedTurret;
  static inline engine::Ref<ZWeapon> SelectedWeapon;
  static inline float ScoresMultiplier = 1;
  /// The gate modes' kill-reward multiplier for the match level, written by the gate spawner
  /// (1 until it applies a level); the kill reward reads it.
  static inline float ResourceMultiplier = 1;
  /// The co-op voyage's kill-reward multiplier, the voyage spawner's bounty multiplier (1 until
  /// a spawner runs); the kill reward reads it in the voyage.
  static inline float CoopResourceMultiplier = 1;

  /// The station model the match's station wears.
  engine::Ref<StationSetup> stationSetup;

  /// A kill's bounty, paid to every bot in the match: each draws from the ranges.
  virtual void GiveBotPleasure(int creditsMin, int creditsMax, int crystalsMin, int crystalsMax) {
    (void)creditsMin, (void)creditsMax, (void)crystalsMin, (void)crystalsMax;
  }
  /// The selected weapon's heat changed; the match shows it and sends it to the other players.
  virtual void HeatChanged(float heat, float heat2) { (void)heat; (void)heat2; }

 protected:
  static inline engine::Ref<MatchHub> instance_;
};

}  // namespace spacetd
