// The game's web page addresses from pages.json.
#include "frontend/PageSettings.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/storage/SettingsFile.h"

namespace spacetd {

namespace {

using Slot = engine::SettingsSlot<PageSettings>;

// Reads and checks the game's page addresses. ReadFile loads the JSON object and passes each
// page's field through ReadPage, which takes only what IsPageAddress accepts; that in turn needs a
// host from HostOf. A bad field costs only its own page, while an unreadable file gives no
// settings at all. The current settings live in the slot that the last four methods forward to.
void ReadPage(const nlohmann::json& doc, const char* name, std::string& out) {
  auto it = doc.find(name);
  // A field left out is no mistake, so it stays empty without a warning.
  if (it == doc.end()) return;
  if (!it->is_string() || !PageSettings::IsPageAddress(it->get<std::string>())) {
    engine::Log::Warning(std::string(PageSettings::kFileName) + ": " + name +
                         " is not an http:// or https:// address; that page is not set");
    return;
  }
  out = it->get<std::string>();
}

}  // namespace

bool PageSettings::IsPageAddress(const std::string& url) {
  if (url.size() > kMaxAddress || !engine::Application::IsWebUrl(url)) return false;
  // Unsigned, because as negative chars the bytes above 0x7f would fall under the blank test and
  // be refused.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '\\' || c == '<' || c == '>') return false;
  return !HostOf(url).empty();
}

std::string PageSettings::HostOf(const std::string& url) {
  if (!engine::Application::IsWebUrl(url)) return {};
  size_t start = url.find("://");
  if (start == std::string::npos) return {};
  start += 3;
  size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // A user part ("trusted.org@elsewhere") would make the host read differently.
  if (authority.find('@') != std::string::npos) return {};
  std::string host = authority.substr(0, authority.find(':'));
  // std::tolower is undefined for negative values, hence the unsigned char parameter.
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  return host;
}

std::optional<PageSettings> PageSettings::ReadFile(const std::string& path, std::string& error) {
  auto doc = engine::SettingsFile::ReadObject(path, kFileName, kMaxFileBytes, error);
  if (!doc) return std::nullopt;
  PageSettings settings;
  ReadPage(*doc, "storePage", settings.storePage);
  ReadPage(*doc, "privacyPage", settings.privacyPage);
  return settings;
}

void PageSettings::Missing(const std::string& error) {
  engine::Log::Info("The store and privacy pages are not set (" + error + ")");
}

void PageSettings::Load() { Slot::Load(); }
const PageSettings& PageSettings::Current() { return Slot::Current(); }
void PageSettings::Set(const PageSettings& settings) { Slot::Set(settings); }
void PageSettings::Reset() { Slot::Reset(); }

}  // namespace spacetd
