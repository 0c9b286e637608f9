// PageSettings: the addresses of the game's own web pages, its page in the app store (Rate now,
// Update) and its privacy policy. They belong to whoever publishes the game, so none is built in:
// they are read once per run from pages.json in the data folder. Without the file, or without a
// usable address in it, that page is not set and its buttons say so.
#pragma once
#include <optional>
#include <string>

namespace spacetd {

struct PageSettings {
  static constexpr const char* kFileName = "pages.json";
  /// The largest pages.json read.
  static constexpr size_t kMaxFileBytes = 16u << 10;
  /// The longest address taken.
  static constexpr size_t kMaxAddress = 2048;

  /// The game's page in the app store, whole ("https://store.example/app?id=...").
  std::string storePage;
  /// The privacy-policy page.
  std::string privacyPage;

  /// The settings of this run: loaded from the data folder on first use.
  static const PageSettings& Current();
  /// Reads `path`; nothing (and the reason in `error`) when it is missing or not a JSON object.
  /// A field that is not an http:// or https:// address (at most kMaxAddress characters, no
  /// blanks or control characters) is dropped with a warning naming it, and that page stays unset.
  static std::optional<PageSettings> ReadFile(const std::string& path, std::string& error);
  /// An address the game may open from a setting.
  static bool IsPageAddress(const std::string& url);
  /// The host of an http or https address, in lower case; empty for anything else.
  static std::string HostOf(const std::string& url);
  /// Logs why the pages are not set when pages.json gives no settings.
  static void Missing(const std::string& error);
  /// Loads pages.json from the data folder for this run.
  static void Load();
  /// Replaces this run's settings (tests).
  static void Set(const PageSettings& settings);
  /// Forgets them; the next use loads the file again (tests, a new run).
  static void Reset();
};

}  // namespace spacetd
