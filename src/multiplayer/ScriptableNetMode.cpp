// ScriptableNetMode.
#include "multiplayer/ScriptableNetMode.h"

#include "frontend/LanguageManager.h"
#include "frontend/LanguageProfileForge.h"
#include "frontend/LanguageProfileMenu.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/PlayerPrefs.h"

namespace spacetd {

// Keeps the player's choice of whether a multiplayer mode is offered, builds the mode's statistics
// text and fills the mode from JSON. The choice is stored in the player preferences under a key
// made from the object's name, so a renamed mode loses it. A mode with no stored choice counts as
// selected, while one in development is turned down before the preferences are read.
bool ScriptableNetMode::IsSelected() const {
  if (inDevelopment) return false;
  if (!engine::PlayerPrefs::HasKey(PrefKey())) return true;
  return engine::PlayerPrefs::GetInt(PrefKey()) == 1;
}

void ScriptableNetMode::SetSelected(bool selected) const { engine::PlayerPrefs::SetInt(PrefKey(), selected ? 1 : 0); }

std::string ScriptableNetMode::GetStats() const {
  const LanguageProfileForge& texts = LanguageManager::ForgeTexts();
  const std::string green = "<color=#00FF00>";
  std::string stats = LanguageManager::MenuTexts().titleSettings + "\n";
  // The players line shows modePostfix, such as 1x1, and not the maxPlayers limit.
  stats += texts.txtMaxPlayers + ": " + green + modePostfix + "</color>\n";
  stats += texts.txtTurretSlots + ": " + green + std::to_string(turretSpots) + "</color>\n";
  // Load takes any integer as the duration, so a value that is neither Long nor Fast gets no line
  // here.
  if (duration == EGameDuration::Long || duration == EGameDuration::Fast)
    stats += texts.txtGameDuration + ": " + green +
             (duration == EGameDuration::Long ? texts.txtLongDuration : texts.txtFastDuration) + "</color>\n";
  return stats;
}

void ScriptableNetMode::Load(const engine::JsonReader& reader) {
  const int mode = reader.Int("lobbyMode", 0);
  // The bound is the enumerator RuzeRidiva, so a lobby mode added after it is refused until this
  // line changes.
  if (mode < 0 || mode > static_cast<int>(ELobbyMode::RuzeRidiva)) reader.Fail("lobbyMode", "is not a lobby mode");
  lobbyMode = static_cast<ELobbyMode>(mode);
  inDevelopment = reader.Bool("inDevelopment");
  noTtl = reader.Bool("noTtl");
  canJoinAtPlay = reader.Bool("canJoinAtPlay");
  imagePreview = reader.String("imagePreview");
  previewBrightness = reader.Float("previewBrightness", 1.0f);
  maxPlayers = reader.Int("maxPlayers", 2);
  if (maxPlayers < 1 || maxPlayers > 255) reader.Fail("maxPlayers", "must be 1 to 255");
  turretSpots = reader.Int("turretSpots", 1);
  duration = static_cast<EGameDuration>(reader.Int("duration", static_cast<int>(EGameDuration::Long)));
  modeName = TurretLocalization::Read(reader.Object("modeName"));
  modePostfix = reader.String("modePostfix", "1x1");
  modeDescription = MemoLocalization::Read(reader.Object("modeDescription"));
  infoDescription = MemoLocalization::Read(reader.Object("infoDescription"));
}

}  // namespace spacetd
