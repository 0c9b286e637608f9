// MatchHub: the multiplayer match's hub as the combat core and the enemies see it. While a match
// runs, its hub (LobbyManager) is the one instance; the turret spots, enemy aim points, the
// player's own turrets, the selected turret and weapon, the score multiplier and the mode live
// here, written by the match and read by turrets, weapons, enemies and the station.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/ELobbyMode.h"
#include "core/SaveRecord.h"
#include "platform/math/Color.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace spacetd {

class ScriptableBasicSkin;
class StationSetup;
class TurretState;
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
  /// The player's turrets of this match: a record with slotId k is mounted on own spot k - 1,
  /// slotId 0 is in storage. Made on first use; kept across a reconnect.
  static inline RecordList<TurretState> inventory;
  /// The own spot the player aims from.
  static inline int CurrentTurretIndex = 0;
  /// A turret or station level changed in the match: open upgrade windows refresh.
  static inline engine::Event<> OnUpgradesChanged;

  /// The station model the match's station wears.
  engine::Ref<StationSetup> stationSetup;

  /// A kill's bounty, paid to every bot in the match: each draws from the ranges.
  virtual void GiveBotPleasure(int creditsMin, int creditsMax, int crystalsMin, int crystalsMax) {
    (void)creditsMin, (void)creditsMax, (void)crystalsMin, (void)crystalsMax;
  }
  /// The selected weapon's heat changed; the match shows it and sends it to the other players.
  virtual void HeatChanged(float heat, float heat2) { (void)heat; (void)heat2; }

  // [SECTION] What the shop, upgrade and inventory windows do in a match (the match's hub
  // overrides these; the defaults do nothing)
  /// The player's own spots.
  virtual int SpotsPerPlayer() const { return 1; }
  /// The player's own spot of that index, or none.
  virtual engine::Transform* OwnSpot(int localSpotIndex) const { (void)localSpotIndex; return nullptr; }
  virtual void SelectSpot(int localSpotIndex) { (void)localSpotIndex; }
  /// Mounts the catalogue turret on an own spot (another model on a taken one) for every player.
  virtual void MountPlayerTurret(int localSpotIndex, UpgradeTurret* catalogueTurret) {
    (void)localSpotIndex, (void)catalogueTurret;
  }
  virtual void UnmountTurret(int localSpotIndex) { (void)localSpotIndex; }
  virtual void UpdateInventory() {}
  virtual void InventoryAddNew(int localSpotIndex, UpgradeTurret* turret) { (void)localSpotIndex, (void)turret; }
  /// A paid turret upgrade (0..9) of the selected turret, or station upgrade (10, 11), applied by
  /// every player; false when the match could not send it.
  virtual bool UpgradeTurretNet(uint8_t upgradeId) { (void)upgradeId; return false; }
  virtual bool UpgradeStationNet(uint8_t upgradeId) { (void)upgradeId; return false; }
  /// The turret's skin choice, sent to the other players.
  virtual void SyncSkin(UpgradeTurret& turret, ScriptableBasicSkin* skin, bool useColor, const engine::Color& color,
                        const engine::Color& emission) {
    (void)turret, (void)skin, (void)useColor, (void)color, (void)emission;
  }
  /// A stored record's levels and skin on the mounted turret, for every player.
  virtual void SyncState(UpgradeTurret& turret, const TurretState& state) { (void)turret, (void)state; }
  /// What the mode offers in its windows.
  virtual bool AllowsTurretUpgrades() const { return true; }
  virtual bool AllowsStationUpgrades() const { return true; }
  virtual bool AllowsSkins() const { return true; }
  virtual bool ShowsSwitchTurret() const { return true; }

 protected:
  static inline engine::Ref<MatchHub> instance_;
};

}  // namespace spacetd
