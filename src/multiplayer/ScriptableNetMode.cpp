// ScriptableNetMode.
#include "multiplayer/ScriptableNetMode.h"

#include "frontend/LanguageManager.h"
#include "platform/storage/PlayerPrefs.h"

namespace spacetd {

bool ScriptableNetMode::IsSelected() const {
  if (inDevelopment) return false;
  if (!engine::PlayerPrefs::HasKey(PrefKey())) return true;
  return engine::PlayerPrefs::GetInt(PrefKey()) == 1;
}

void ScriptableNetMode::SetSelected(bool selected) const { engine::PlayerPrefs::SetInt(PrefKey(), selected ? 1 : 0); }

std::string ScriptableNetMode::GetStats() const {
  const auto& texts = LanguageManager::ForgeTexts();
  const std::string green = "<color=#00FF00>", end = "</color>";
  std::string out = LanguageManager::MenuTexts().titleSettings + "\n";
  out += texts.txtMaxPlayers + ": " + green + modePostfix + end + "\n";
  out += texts.txtTurretSlots + ": " + green + std::to_string(turretSpots) + end + "\n";
  if (duration == EGameDuration::Long || duration == EGameDuration::Fast)
    out += texts.txtGameDuration + ": " + green +
           (duration == EGameDuration::Long ? texts.txtLongDuration : texts.txtFastDuration) + end + "\n";
  return out;
}

void ScriptableNetMode::Load(const engine::JsonReader& reader) {
  int mode = reader.Int("lobbyMode", 0);
  if (mode < 0 || mode > static_cast<int>(ELobbyMode::RuzeRidiva)) reader.Fail("lobbyMode", "is no lobby mode (0-4)");
  lobbyMode = static_cast<ELobbyMode>(mode);
  inDevelopment = reader.Bool("inDevelopment", inDevelopment);
  noTtl = reader.Bool("noTtl", noTtl);
  canJoinAtPlay = reader.Bool("canJoinAtPlay", canJoinAtPlay);
  imagePreview = reader.String("imagePreview", imagePreview);
  previewBrightness = reader.Float("previewBrightness", previewBrightness);
  maxPlayers = reader.Int("maxPlayers", maxPlayers);
  if (maxPlayers < 1 || maxPlayers > 16) reader.Fail("maxPlayers", "must be 1 to 16");
  turretSpots = reader.Int("turretSpots", turretSpots);
  duration = static_cast<EGameDuration>(reader.Int("duration", static_cast<int>(duration)));
  if (reader.Has("modeName")) modeName = TurretLocalization::Read(reader.Object("modeName"));
  modePostfix = reader.String("modePostfix", modePostfix);
  if (reader.Has("modeDescription")) modeDescription = MemoLocalization::Read(reader.Object("modeDescription"));
  if (reader.Has("infoDescription")) infoDescription = MemoLocalization::Read(reader.Object("infoDescription"));
}

}  // namespace spacetd
