// The command line of spacetd.
#pragma once
#include <optional>
#include <string>

namespace spacetd {

struct HostOptions {
  /// The longest run --seconds (and a script's wait) may ask for: one day of the virtual clock.
  static constexpr double kMaxSeconds = 86400;

  bool headless = false;
  bool demo = false;
  int scene = 0;
  std::optional<double> seconds;  ///< headless: how long to run (after the script, if any)
  std::string script;             ///< headless: an input script
  std::string dataDir;
  std::optional<unsigned> seed;
  double frameRate = 60;  ///< headless: frames per second of the virtual clock
  bool help = false;
  bool quiet = false;
  bool trace = false;  ///< headless: fold the state after every fixed step and print its hash

  /// Fills the options from argv; false with `error` set for a bad command line.
  bool Parse(int argc, char** argv, std::string& error);
  static const char* Usage();
};

}  // namespace spacetd
