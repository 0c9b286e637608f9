// The window module's entry point: spacetd loads this module and calls it when it opens a window.
#include "backend/WindowHost.h"
#include "host/HostOptions.h"

extern "C" __attribute__((visibility("default"))) int spacetd_window_main(const spacetd::HostOptions* options) {
  if (!options) return 2;
  backend::WindowHost host(*options);
  return host.Run();
}
