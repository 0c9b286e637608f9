// ScriptRunner: drives a headless run from an input script, one command per line.
//
//   # comments and blank lines are skipped
//   wait 1.5              run frames for 1.5 s of the virtual clock
//   frames 10             run 10 frames
//   tap Canvas/Menu/Start tap a widget by its path, as a finger would
//   print Canvas/Hud/Score
//
// The whole script is checked before the run starts; a bad line stops it with a message that
// names the file and the line.
#pragma once
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace spacetd {

struct ScriptLine {
  int number = 0;
  std::string command;
  std::vector<std::string> args;
  std::string rest;  ///< everything after the command, as written
};

/// What commands can do to the run.
class ScriptContext {
 public:
  virtual ~ScriptContext() = default;
  virtual void RunFrames(int count) = 0;
  virtual void RunSeconds(double seconds) = 0;
  virtual std::ostream& Out() = 0;
};

class ScriptRunner {
 public:
  /// Returns false with `error` set when the command cannot be carried out.
  using Action = std::function<bool(const ScriptLine&, ScriptContext&, std::string& error)>;
  /// Checks a line's values before the first frame; false with `error` set.
  using Check = std::function<bool(const ScriptLine&, std::string& error)>;
  struct Command {
    int minArgs = 0;
    int maxArgs = 0;  ///< -1: any number (free text, whose words are not checked as numbers)
    std::string usage;
    Action action;
    Check check;  ///< optional; every word that reads as a number must be finite regardless
  };

  /// The largest script file read, and the largest number a script may write anywhere.
  static constexpr size_t kMaxScriptBytes = 1 << 20;
  static constexpr double kMaxNumber = 1e9;

  /// `text` as a finite number in [low, high] (whole when asked), or false with `error` saying why.
  static bool ParseNumber(const std::string& text, double low, double high, bool whole, double& out,
                          std::string& error);

  /// Adds (or replaces) a command; the game and the platform modules add theirs at start-up.
  static void Register(const std::string& name, Command command);
  static bool IsRegistered(const std::string& name);

  /// Reads and checks a script; false with `error` = "file:line: problem".
  bool LoadFile(const std::string& path, std::string& error);
  bool LoadText(const std::string& text, const std::string& fileName, std::string& error);
  /// Runs every line; false with `error` = "file:line: problem" at the first that fails.
  bool Run(ScriptContext& context, std::string& error);

  static std::vector<std::string> Split(const std::string& text);

 private:
  static std::map<std::string, Command>& Commands();
  std::string fileName_;
  std::vector<ScriptLine> lines_;
};

/// The commands that need nothing but the loop: wait, frames, timescale, log, scene, quit.
void RegisterCoreScriptCommands();

}  // namespace spacetd
