// The engine log: one line per entry to stderr, and to any listeners (the game's text log, tests).
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class ELogLevel { Info, Warning, Error };

class Log {
 public:
  static void Info(const std::string& message) { Write(ELogLevel::Info, message); }
  static void Warning(const std::string& message) { Write(ELogLevel::Warning, message); }
  static void Error(const std::string& message) { Write(ELogLevel::Error, message); }
  static void Write(ELogLevel level, const std::string& message);

  using Listener = std::function<void(ELogLevel, const std::string&)>;
  static int AddListener(Listener listener);
  static void RemoveListener(int id);
  /// Lines at or above this level go to stderr (default Warning; the host may lower it).
  static void SetEchoLevel(ELogLevel level) { echoLevel_ = level; }
  static void SetEcho(bool on) { echo_ = on; }

 private:
  static ELogLevel echoLevel_;
  static bool echo_;
};

/// Collects log lines while alive (tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<std::string>& Lines() const { return lines_; }
  bool Contains(const std::string& text) const;

 private:
  std::vector<std::string> lines_;
  int id_;
};

}  // namespace engine
