// ScriptableNetMode: one multiplayer mode as the menu and the match know it: the lobby mode it
// stands for, its player limit, how the menu shows it, and whether the player wants it offered.
#pragma once
#include <cstdint>
#include <string>

#include "core/ELobbyMode.h"
#include "core/MemoLocalization.h"
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

/// The value of the room property "m".
enum class EGameDuration : int { Fast = 0, Long = 1 };

class ScriptableNetMode : public engine::ScriptableObject {
 public:
  ScriptableNetMode() = default;
  /// A mode known by its lobby mode and name alone (the boards' co-op entry).
  ScriptableNetMode(ELobbyMode mode, const std::string& englishName) : lobbyMode(mode) {
    modeName.english = modeName.russian = modeName.deutch = modeName.italian = englishName;
  }
  ELobbyMode lobbyMode = ELobbyMode::None;
  /// Shown but not playable: never selected, and the create button stays off.
  bool inDevelopment = false;
  /// Rooms of this mode keep no player or empty-room time-to-live.
  bool noTtl = false;
  /// Players may join after the match started; the room stays listed then.
  bool canJoinAtPlay = false;
  std::string imagePreview;
  float previewBrightness = 1.0f;
  int maxPlayers = 2;
  int turretSpots = 1;
  EGameDuration duration = EGameDuration::Long;
  TurretLocalization modeName;
  std::string modePostfix = "1x1";
  MemoLocalization modeDescription;
  MemoLocalization infoDescription;

  /// The mode's name in the current language.
  const std::string& GetModeName() const { return modeName.GetText(); }
  /// Never for a mode in development; otherwise true unless the player switched it off.
  bool IsSelected() const;
  void SetSelected(bool selected) const;
  /// The statistics block of the mode chooser: settings title, players, turret slots, duration.
  std::string GetStats() const;
  /// The preference key of the selection.
  std::string PrefKey() const { return "mode_" + name; }

  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
