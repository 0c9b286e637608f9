// Application, Screen and QualitySettings.
#include "platform/engine/Application.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"

namespace engine {

// Keeps application, screen and quality state in static members whose defaults hold until
// something sets them. Clipboard and address opening go through optional function hooks: without
// them the clipboard is a string kept here, and an accepted address is only recorded. A quit
// request is latched and passed to World once. The language comes from an override when one is
// set, otherwise from the environment.
std::string Application::version = "1.0";
std::string Application::identifier = "com.spacetd.game";
std::string Application::deviceUniqueIdentifier = "n/a";
std::function<std::string()> Application::clipboardGet;
std::function<void(const std::string&)> Application::clipboardSet;
std::function<void(const std::string&)> Application::urlOpener;
int Application::targetFrameRate = -1;
bool Application::runInBackground = true;
bool Application::quitRequested_ = false;
// This flag decides whether the override counts; the English stored beside it means nothing while
// it is false.
bool Application::hasOverride_ = false;
ESystemLanguage Application::languageOverride_ = ESystemLanguage::English;
std::string Application::clipboard_;
std::string Application::lastOpenedUrl_;

int Screen::width = 1920;
int Screen::height = 1080;
bool Screen::fullScreen = false;
float Screen::dpi = 160;

int QualitySettings::level_ = 3;
bool QualitySettings::shadows = true;

bool Application::isQuitting() { return World::isQuitting(); }

void Application::Quit() {
  if (quitRequested_) return;
  // Set before World is told, so a Quit made from within World::Quit returns at once instead of
  // recursing.
  quitRequested_ = true;
  World::Quit();
}

// Only the first two characters count, in either case: "de_DE.UTF-8" gives German. An empty, short
// or unlisted code gives English.
ESystemLanguage Application::LanguageFromLocale(const std::string& locale) {
  std::string code = locale.substr(0, 2);
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
  if (code == "de") return ESystemLanguage::German;
  if (code == "it") return ESystemLanguage::Italian;
  if (code == "ru") return ESystemLanguage::Russian;
  return ESystemLanguage::English;
}

ESystemLanguage Application::systemLanguage() {
  if (hasOverride_) return languageOverride_;
  // First usable variable wins, in the usual POSIX order. C and POSIX name no language and are
  // passed over, so LC_ALL=C with LANG=it_IT gives Italian; an unlisted language stops the search
  // and gives English.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value && std::string(value) != "C" && std::string(value) != "POSIX") return LanguageFromLocale(value);
  }
  return ESystemLanguage::English;
}

std::string Application::systemCopyBuffer() { return clipboardGet ? clipboardGet() : clipboard_; }

void Application::SetSystemCopyBuffer(const std::string& text) {
  // Stored even when a hook takes the text, so systemCopyBuffer can still return it if no
  // clipboardGet is set.
  clipboard_ = text;
  if (clipboardSet) clipboardSet(text);
}

bool Application::IsWebUrl(const std::string& url) {
  std::string lower = url.substr(0, 8);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  bool scheme = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
  // No control characters or spaces: the address is handed to a browser as one argument.
  bool clean = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
  return scheme && clean && url.size() < 4096;
}

bool Application::OpenURL(const std::string& url) {
  if (!IsWebUrl(url)) {
    Log::Warning("Refused to open a non-web address");
    return false;
  }
  // Recorded with or without a hook, so true means the address was accepted, not that a browser
  // opened.
  lastOpenedUrl_ = url;
  if (urlOpener) urlOpener(url);
  return true;
}

// Out-of-range levels are pulled to the nearest end, so -1 selects 0. Only the index is stored
// here.
void QualitySettings::SetQualityLevel(int level) { level_ = std::clamp(level, 0, kLevelCount - 1); }

const QualityLevel& QualitySettings::Level(int level) {
  // The low levels draw the phone's bloom (a quarter and an eighth of the screen), hard shadows
  // from a small map and fewer particles; multisampling starts at High.
  static const QualityLevel levels[kLevelCount] = {
      {"Very Low", 0, 0.25f, 4, 2, 512, 40.0f, 1},
      {"Low", 0, 0.5f, 4, 2, 1024, 60.0f, 1},
      {"Medium", 0, 0.75f, 2, 3, 1024, 80.0f, 2},
      {"High", 2, 1.0f, 2, 4, 1024, 100.0f, 2},
      {"Very High", 4, 1.0f, 2, 5, 2048, 120.0f, 2},
      {"Ultra", 4, 1.0f, 2, 6, 2048, 150.0f, 3},
  };
  // Clamped again because callers may pass any number, not just the stored level. The table is
  // static, so the reference stays valid.
  return levels[std::clamp(level, 0, kLevelCount - 1)];
}

const char* QualitySettings::LevelName(int level) { return Level(level).name; }

}  // namespace engine
