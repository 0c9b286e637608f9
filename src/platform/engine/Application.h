// Application: version, quitting, device facts, the clipboard and opening web pages.
#pragma once
#include <functional>
#include <string>

namespace engine {

/// Languages by the numbers the game stores for them.
enum class ESystemLanguage {
  English = 10,
  German = 15,
  Italian = 21,
  Russian = 30,
  Unknown = 42,
};

class Application {
 public:
  static std::string version;     ///< shown in menus and compared with the published one
  static std::string identifier;  ///< the store identifier
  /// A random id per install (no "_"), set by the host from the data folder.
  static std::string deviceUniqueIdentifier;

  static bool isQuitting();
  /// Asks the host to end the run after this frame; components get OnApplicationQuit.
  static void Quit();
  static bool quitRequested() { return quitRequested_; }

  /// From LC_ALL, LC_MESSAGES or LANG ("de_DE.UTF-8" is German); English for anything else.
  static ESystemLanguage systemLanguage();
  static void SetSystemLanguage(ESystemLanguage language) { languageOverride_ = language; hasOverride_ = true; }
  static ESystemLanguage LanguageFromLocale(const std::string& locale);

  static std::string systemCopyBuffer();
  static void SetSystemCopyBuffer(const std::string& text);
  /// Opens http and https addresses only; anything else is refused and logged.
  static bool OpenURL(const std::string& url);
  static bool IsWebUrl(const std::string& url);
  static const std::string& lastOpenedUrl() { return lastOpenedUrl_; }

  /// Window backends plug the real clipboard and browser in here.
  static std::function<std::string()> clipboardGet;
  static std::function<void(const std::string&)> clipboardSet;
  static std::function<void(const std::string&)> urlOpener;

  static int targetFrameRate;  ///< -1: no cap
  static bool runInBackground;

 private:
  static bool quitRequested_;
  static bool hasOverride_;
  static ESystemLanguage languageOverride_;
  static std::string clipboard_;
  static std::string lastOpenedUrl_;
};

/// The screen (window or virtual headless screen) in pixels.
class Screen {
 public:
  static int width;
  static int height;
  static bool fullScreen;
  static float dpi;
};

/// What one graphics quality level asks of the renderer. The window backend reads the current
/// level's values every frame; the null backend ignores them.
struct QualityLevel {
  const char* name = "";
  /// Samples per pixel of the scene picture's multisampling (0: none).
  int antiAliasing = 0;
  /// Share of each particle system's particles that is drawn (all are still simulated).
  float particleShare = 1.0f;
  /// The bloom's picture chain: the first picture is the screen divided by this, each further
  /// one half the one before; more levels spread the glow wider.
  int bloomDownsample = 2;
  int bloomLevels = 5;
  /// Side of the sun's shadow map in texels, how far from the camera shadows reach, and the
  /// filter of soft shadows (samples per side: 1 hard, 2 or 3 soft).
  int shadowResolution = 1024;
  float shadowDistance = 80.0f;
  int shadowFilter = 2;
};

/// Graphics quality levels and the related switches.
class QualitySettings {
 public:
  static constexpr int kLevelCount = 6;

  static int GetQualityLevel() { return level_; }
  /// Levels outside 0..5 are taken as the nearest one.
  static void SetQualityLevel(int level);
  static int levelCount() { return kLevelCount; }
  static const char* LevelName(int level);
  /// The preset of a level (clamped to 0..5) and of the current one.
  static const QualityLevel& Level(int level);
  static const QualityLevel& current() { return Level(level_); }
  /// Shadows at all: off, no light casts any, whatever the level.
  static bool shadows;

 private:
  static int level_;
};

}  // namespace engine
