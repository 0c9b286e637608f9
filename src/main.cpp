// spacetd: the game's executable. Opens a window, or with --headless runs the same scenes on a
// virtual clock without window or sound.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "host/Host.h"
#include "host/HostOptions.h"
#include "platform/engine/HeapPages.h"
#include "scenes/SceneTable.h"

namespace {

std::string ExecutableDir(const char* argv0) {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  std::string path = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string(argv0);
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The window backend lives in its own module so that a headless run never loads SDL or GL.
int RunWindowed(const spacetd::HostOptions& options, const char* argv0) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland)) {
    std::cerr << "spacetd: no display found; run with --headless to play without a window\n";
    return 1;
  }
  std::string module = ExecutableDir(argv0) + "/spacetd_window.so";
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::cerr << "spacetd: the window backend could not be loaded (" << dlerror() << "); run with --headless\n";
    return 1;
  }
  using Entry = int (*)(const spacetd::HostOptions*);
  auto entry = reinterpret_cast<Entry>(dlsym(handle, "spacetd_window_main"));
  if (!entry) {
    std::cerr << "spacetd: " << module << " has no entry point\n";
    return 1;
  }
  return entry(&options);
}

}  // namespace

int main(int argc, char** argv) {
  engine::HeapPages::Prefer();
  spacetd::HostOptions options;
  std::string error;
  if (!options.Parse(argc, argv, error)) {
    std::cerr << "spacetd: " << error << "\n" << spacetd::HostOptions::Usage();
    return 2;
  }
  if (options.help) {
    std::cout << spacetd::HostOptions::Usage();
    return 0;
  }
  if (!options.headless) return RunWindowed(options, argv[0]);
  spacetd::Host::Boot(options);
  spacetd::RegisterScenes();
  return spacetd::Host::RunHeadless(options, std::cout);
}
