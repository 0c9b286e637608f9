// The command line of spacetd.
#include "host/HostOptions.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace spacetd {

namespace {
// A finite number in [low, high], whole when asked; anything else (NaN, inf, 1e300) is refused.
bool ParseNumber(std::string_view text, double& out, double low, double high, bool whole = false) {
  char* end = nullptr;
  // strtod needs a terminating NUL, which a string_view does not promise.
  std::string copy(text);
  out = std::strtod(copy.c_str(), &end);
  // The whole text has to be used up: "12x" stops at the x. "1e999" is used up but overflows to
  // infinity.
  if (copy.empty() || !end || *end != '\0' || !std::isfinite(out)) return false;
  if (out < low || out > high) return false;
  // Whole is judged by value, so "3.0" and "1e3" pass and "2.5" does not.
  return !whole || out == std::floor(out);
}
}  // namespace

const char* HostOptions::Usage() {
  return "usage: spacetd [--headless] [--scene N] [--seconds T] [--script FILE] [--data-dir DIR] [--seed S]\n"
         "               [--fps F] [--demo] [--quiet] [--trace]\n"
         "  without --headless the game opens a window; --headless runs the same scenes on a virtual\n"
         "  clock without window or sound. Either way an input script drives the run when one is\n"
         "  given, and --seconds ends it after that much time. --trace prints a hash of the state after\n"
         "  every fixed step, the same in every run with the same seed and script.\n";
}

// Reads the options left to right, storing each as it goes: a repeated option keeps its last
// value, and on failure those before the bad one stay set.
bool HostOptions::Parse(int argc, char** argv, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Moves the loop's own i on to the value, so it is not read as an option next: for "--scene 2
    // --quiet" i goes from 1 to 2 and the loop resumes at 3. At the end of argv it sets the error
    // and gives null.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        error = std::string(name) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    double number = 0;
    if (arg == "--headless") {
      headless = true;
    } else if (arg == "--demo") {
      demo = true;
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--trace") {
      trace = true;
    } else if (arg == "--help" || arg == "-h") {
      // Just noted: the arguments after it are still parsed and can still fail.
      help = true;
    } else if (arg == "--scene") {
      const char* v = value("--scene");
      if (!v) return false;
      // The upper bound keeps the cast to int below in range.
      if (!ParseNumber(v, number, 0, 1000000, true)) {
        error = "--scene needs a build index (a whole number from 0)";
        return false;
      }
      scene = static_cast<int>(number);
    } else if (arg == "--seconds") {
      const char* v = value("--seconds");
      if (!v) return false;
      if (!ParseNumber(v, number, 0, kMaxSeconds)) {
        error = "--seconds needs a number of seconds from 0 to " + std::to_string(static_cast<int>(kMaxSeconds));
        return false;
      }
      // Being optional, a given 0 stays distinct from no --seconds, for which RunHeadless picks
      // its own length.
      seconds = number;
    } else if (arg == "--fps") {
      const char* v = value("--fps");
      if (!v) return false;
      // The lower bound of 1 matters to RunHeadless, which divides by the rate.
      if (!ParseNumber(v, number, 1, 1000)) {
        error = "--fps needs a frame rate between 1 and 1000";
        return false;
      }
      frameRate = number;
    } else if (arg == "--seed") {
      const char* v = value("--seed");
      if (!v) return false;
      // The limit is the largest 32-bit unsigned value, which a double holds exactly, so the cast
      // loses nothing.
      if (!ParseNumber(v, number, 0, 4294967295.0, true)) {
        error = "--seed needs a whole number from 0 to 4294967295";
        return false;
      }
      seed = static_cast<unsigned>(number);
    } else if (arg == "--script") {
      const char* v = value("--script");
      if (!v) return false;
      if (!*v) {
        error = "--script needs a file name";
        return false;
      }
      script = v;
    } else if (arg == "--data-dir") {
      const char* v = value("--data-dir");
      if (!v) return false;
      // An empty name would quietly mean the player's own data folder.
      if (!*v) {
        error = "--data-dir needs a folder name";
        return false;
      }
      dataDir = v;
    } else {
      error = "unknown option " + std::string(arg);
      return false;
    }
  }
  return true;
}

}  // namespace spacetd
