// Leaderboard settings from boards.json.
#include "leaderboards/DreamloSettings.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/storage/SettingsFile.h"

namespace spacetd {

namespace {

using Slot = engine::SettingsSlot<DreamloSettings>;

// The character ranges are spelled out rather than left to isalnum, so the result does not depend
// on the locale. An empty code fails here, so a field present as "" is warned about, while an
// absent one is not. 128 characters pass, 129 do not.
bool IsCode(const std::string& code) {
  if (code.empty() || code.size() > 128) return false;
  for (char c : code) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// The scheme test must come first: it proves the text is not empty before back() reads its last
// character. A "?" or "#" is refused because the board code and operation are appended to this
// text and would land in the query or fragment instead of the path.
bool IsServiceUrl(const std::string& url) {
  // With position 0, rfind can match at the very start only, which makes it a prefix test.
  auto starts = [&](const char* scheme) { return url.rfind(scheme, 0) == 0; };
  return (starts("http://") || starts("https://")) && url.back() == '/' &&
         url.find_first_of(" ?#\r\n") == std::string::npos;
}

// Reads one text field; a missing field stays empty, a bad code is dropped (by name only: the
// value is a credential).
void ReadCode(const nlohmann::json& doc, const char* name, std::string& out) {
  auto it = doc.find(name);
  if (it == doc.end()) return;
  // The type test guards get<std::string>(), which throws on a number, null or other non-string
  // value.
  if (!it->is_string() || !IsCode(it->get<std::string>())) {
    engine::Log::Warning(std::string("boards.json: ") + name + " is not a board code; that board is off");
    return;
  }
  out = it->get<std::string>();
}

}  // namespace

// Only the address is required: without a usable one the whole file is rejected. A bad code or
// timeout costs just that field, and the rest of the settings are still returned.
std::optional<DreamloSettings> DreamloSettings::ReadFile(const std::string& path, std::string& error) {
  auto parsed = engine::SettingsFile::ReadObject(path, kFileName, kMaxFileBytes, error);
  if (!parsed) return std::nullopt;
  const nlohmann::json& doc = *parsed;
  DreamloSettings settings;
  auto url = doc.find("dreamloURL");
  if (url == doc.end() || !url->is_string() || !IsServiceUrl(url->get<std::string>())) {
    error = std::string(kFileName) + ": dreamloURL must be an http:// or https:// address ending in \"/\"";
    return std::nullopt;
  }
  settings.dreamloURL = url->get<std::string>();
  // Pairs each JSON name with the member it fills. A new code field needs a row here, or it stays
  // empty whatever the file says.
  const std::pair<const char*, std::string DreamloSettings::*> codes[] = {
      {"publicCampaignCode", &DreamloSettings::publicCampaignCode},
      {"privateCampaignCode", &DreamloSettings::privateCampaignCode},
      {"publicEasyCode", &DreamloSettings::publicEasyCode},
      {"privateEasyCode", &DreamloSettings::privateEasyCode},
      {"publicMediumCode", &DreamloSettings::publicMediumCode},
      {"privateMediumCode", &DreamloSettings::privateMediumCode},
      {"publicHardCode", &DreamloSettings::publicHardCode},
      {"privateHardCode", &DreamloSettings::privateHardCode},
      {"publicRoundsCode", &DreamloSettings::publicRoundsCode},
      {"privateRoundsCode", &DreamloSettings::privateRoundsCode},
      {"publicAuroraCode", &DreamloSettings::publicAuroraCode},
      {"privateAuroraCode", &DreamloSettings::privateAuroraCode},
      {"publicC2Code", &DreamloSettings::publicC2Code},
      {"privateC2Code", &DreamloSettings::privateC2Code},
      {"publicBan", &DreamloSettings::publicBan},
  };
  for (const auto& [name, member] : codes) ReadCode(doc, name, settings.*member);
  auto timeout = doc.find("timeoutSeconds");
  if (timeout != doc.end()) {
    // Zero is excluded and 120 included: 120 is kept, while 0, 121 or "10" in quotes leave the
    // default of 10 in place.
    if (timeout->is_number() && timeout->get<double>() > 0 && timeout->get<double>() <= 120)
      settings.timeoutSeconds = timeout->get<double>();
    else
      engine::Log::Warning("boards.json: timeoutSeconds must be a number of seconds from 0 to 120; using the default");
  }
  return settings;
}

// The reason is placed in parentheses mid-sentence, so error texts read best without a final full
// stop.
void DreamloSettings::Missing(const std::string& error) {
  engine::Log::Info("Online leaderboards are off (" + error + "); only the packaged boards are shown");
}

// These four forward to the same slot type, so the struct itself holds no shared state.
void DreamloSettings::Load() { Slot::Load(); }
const DreamloSettings& DreamloSettings::Current() { return Slot::Current(); }
void DreamloSettings::Set(const DreamloSettings& settings) { Slot::Set(settings); }
void DreamloSettings::Reset() { Slot::Reset(); }

}  // namespace spacetd
