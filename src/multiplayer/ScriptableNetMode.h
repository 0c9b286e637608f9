// ScriptableNetMode: the designer asset of one multiplayer mode, shared by the menu and the
// match: its lobby mode, player limit, how the menu shows it, and whether the player offers it.
#pragma once
#include <cstdint>
#include <string>

#include "frontend/MemoLocalization.h"
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

/// The value of the room property "m".
enum class ELobbyMode : uint8_t { None = 0, WarpGates_2 = 1, WarpGates_3 = 2, StationFight = 3, RuzeRidiva = 4 };
enum class EGameDuration : int { Fast = 0, Long = 1 };

class ScriptableNetMode : public engine::ScriptableObject {
 public:
  ScriptableNetMode() = default;
  /// A mode known by its lobby mode and English name alone (boards without the asset).
  ScriptableNetMode(ELobbyMode mode, std::string englishName) : lobbyMode(mode) { modeName.english = std::move(englishName); }

  ELobbyMode lobbyMode = ELobbyMode::None;
  bool inDevelopment = false;
  bool noTtl = false;
  bool canJoinAtPlay = false;
  std::string imagePreview;
  float previewBrightness = 1;
  int maxPlayers = 2;
  int turretSpots = 1;
  EGameDuration duration = EGameDuration::Long;
  TurretLocalization modeName;
  std::string modePostfix = "1x1";
  MemoLocalization modeDescription;
  MemoLocalization infoDescription;

  const std::string& GetModeName() const { return modeName.GetText(); }
  /// Offered in the menu: never while in development; else as the player last chose (yes at first).
  bool IsSelected() const;
  void SetSelected(bool selected) const;
  /// The mode chooser's block of settings lines.
  std::string GetStats() const;
  /// The preference key of the player's choice.
  std::string PrefKey() const { return "mode_" + name; }

  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
