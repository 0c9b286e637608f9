// Host: boots the platform for a run (data folder, assets, seed, device id, loop hooks, script
// commands) and runs the headless loop. The scene table is registered by the caller, which knows
// the scenes.
#pragma once
#include <ostream>

#include "host/HostOptions.h"

namespace spacetd {

class Host {
 public:
  /// Sets up everything a run needs; the window backend calls it too.
  static void Boot(const HostOptions& options);
  /// Loads the first scene, runs the script and the time asked for, prints the result.
  /// Returns the process exit code.
  static int RunHeadless(const HostOptions& options, std::ostream& out);
  /// Saves preferences and tells components the run ends.
  static void Shutdown();
  /// The per-install device id from the data folder, made on first use.
  static std::string LoadOrCreateDeviceId();
};

}  // namespace spacetd
