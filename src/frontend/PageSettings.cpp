// The game's web page addresses from pages.json.
#include "frontend/PageSettings.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/DataFolder.h"

namespace spacetd {

namespace {

struct Loaded {
  PageSettings settings;
  bool loaded = false;
};

Loaded& State() {
  static Loaded state;
  return state;
}

void ReadPage(const nlohmann::json& doc, const char* name, std::string& out) {
  auto it = doc.find(name);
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
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  return host;
}

std::optional<PageSettings> PageSettings::ReadFile(const std::string& path, std::string& error) {
  std::string why;
  auto text = engine::AtomicFile::Read(path, &why, kMaxFileBytes);
  if (!text) {
    error = why == "there is no such file" ? "no " + std::string(kFileName) + " in the data folder"
                                           : std::string(kFileName) + " in the data folder cannot be read: " + why;
    return std::nullopt;
  }
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = std::string(kFileName) + " is not a JSON object";
    return std::nullopt;
  }
  PageSettings settings;
  ReadPage(doc, "storePage", settings.storePage);
  ReadPage(doc, "privacyPage", settings.privacyPage);
  return settings;
}

void PageSettings::Load() {
  Loaded& state = State();
  state.loaded = true;
  state.settings = PageSettings();
  std::string error;
  if (auto settings = ReadFile(engine::DataFolder::File(kFileName), error)) {
    state.settings = *settings;
    return;
  }
  engine::Log::Info("The store and privacy pages are not set (" + error + ")");
}

const PageSettings& PageSettings::Current() {
  if (!State().loaded) Load();
  return State().settings;
}

void PageSettings::Set(const PageSettings& settings) {
  State().settings = settings;
  State().loaded = true;
}

void PageSettings::Reset() {
  State().settings = PageSettings();
  State().loaded = false;
}

}  // namespace spacetd
