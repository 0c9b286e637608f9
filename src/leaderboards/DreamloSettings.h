// DreamloSettings: where the web leaderboards live and the codes of each board. They are the
// deployment's own (the write codes are the service's credentials), so they are never built in
// and never logged: they are read once per run from boards.json in the data folder, whose fields
// have the names below. Without the file every request fails at once and the packaged cached
// boards still show.
#pragma once
#include <optional>
#include <string>

namespace spacetd {

struct DreamloSettings {
  static constexpr const char* kFileName = "boards.json";
  static constexpr double kDefaultTimeoutSeconds = 10;
  /// The largest boards.json read.
  static constexpr size_t kMaxFileBytes = 64u << 10;

  /// The service's board interface, "http://host/lb/"; a request is this text, a board code and
  /// the operation path.
  std::string dreamloURL;
  std::string publicCampaignCode, privateCampaignCode;
  std::string publicEasyCode, privateEasyCode;
  std::string publicMediumCode, privateMediumCode;
  std::string publicHardCode, privateHardCode;
  std::string publicRoundsCode, privateRoundsCode;
  std::string publicAuroraCode, privateAuroraCode;
  std::string publicC2Code, privateC2Code;
  /// The ban list, which also holds the last published version.
  std::string publicBan;
  /// How long one request may take, in seconds.
  double timeoutSeconds = kDefaultTimeoutSeconds;

  /// A service address is set.
  bool online() const { return !dreamloURL.empty(); }

  /// The settings of this run: loaded from the data folder on first use.
  static const DreamloSettings& Current();
  /// Reads `path`; nothing (and the reason in `error`) when it is missing or unusable. A code
  /// with characters other than letters, digits, "-" and "_" is dropped with a warning, so no
  /// setting can change the shape of a request.
  static std::optional<DreamloSettings> ReadFile(const std::string& path, std::string& error);
  /// Logs why online boards are off when boards.json gives no settings.
  static void Missing(const std::string& error);
  /// Loads boards.json from the data folder for this run, saying once when online boards are off.
  static void Load();
  /// Replaces this run's settings (tests, tools).
  static void Set(const DreamloSettings& settings);
  /// Forgets them; the next use loads the file again (tests).
  static void Reset();
};

}  // namespace spacetd
