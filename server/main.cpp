// spacetd-server: the room server of the game's multiplayer, on one UDP port until SIGINT/SIGTERM.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/net/server/RoomService.h"
#include "platform/netredis/RedisRoomDirectory.h"

namespace {

// These flags carry signals to the main thread. The handlers only store 1, since a handler may
// interrupt any code, even code holding the log mutex, and could not log or stop the service
// itself. The loop at the end of main polls both flags and does the real work.
volatile std::sig_atomic_t gStop = 0;
volatile std::sig_atomic_t gReport = 0;

void OnSignal(int) { gStop = 1; }
void OnReportSignal(int) { gReport = 1; }

void PrintUsage() {
  std::cout << "usage: spacetd-server [--port N] [--max-users N] [--bind ADDR] [--threads N]\n"
               "                      [--directory redis://HOST:PORT [--directory-auth FILE]]\n"
               "  --port N       UDP port to serve (default 5055; 0 picks a free one)\n"
               "  --max-rooms N  rooms across the server (default 1000)\n"
               "  --per-address N  connections, rooms and unfinished handshakes one address may hold\n"
               "                 (default 64, 16 and 8; one network, an IPv4 /24, holds at most 256\n"
               "                 connections and 64 rooms, or N when N is more: for load tests, whose\n"
               "                 clients all share one address)\n"
               "  --threads N    server threads (default: one per core); rooms are spread over them,\n"
               "                 the first on --port, the others on the ports after it\n"
               "  --advertise H  the host name clients are sent to for rooms (default: the one they used)\n"
               "  --max-users N  players in rooms across the server (default 500)\n"
               "  --bind ADDR    IPv4 address to bind (default 0.0.0.0)\n"
               "  --directory redis://HOST:PORT\n"
               "                 share the region with spacetd-server processes on other hosts through\n"
               "                 this Redis (default: this process is the whole region)\n"
               "  --directory-auth FILE\n"
               "                 the Redis password, on the file's first line\n"
               "SIGUSR1 prints the counters; they are printed at exit too.\n";
}

// Takes the whole argument or nothing, and leaves out untouched on refusal. With bounds 0 and
// 65535, "5055" passes, while "5055x" fails because end stops at the x, and "" fails because end
// never leaves text. A number too large for long comes back from strtol as the largest long, so
// the range check refuses it, given bounds below that.
bool ParseInt(const char* text, long low, long high, long& out) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return false;
  out = value;
  return true;
}

/// The region's directory in Redis, joined; null (with the reason printed) when it cannot be.
std::shared_ptr<engine::netserver::RedisRoomDirectory> OpenRegion(const std::string& url, const std::string& authFile,
                                                                  engine::netserver::RoomServerSettings& settings) {
  using engine::netserver::RedisRoomDirectory;
  RedisRoomDirectory::Options options;
  std::string error, warning;
  // Each step runs only while error is still empty, so the first failure is the one printed. The
  // caller also comes here with just a password file, which is why an empty url has to be caught.
  if (url.empty()) error = "--directory-auth needs --directory";
  if (error.empty()) RedisRoomDirectory::ParseAddress(url, options.host, options.port, error);
  if (error.empty() && !authFile.empty()) {
    RedisRoomDirectory::ReadPasswordFile(authFile, options.password, error, warning);
  }
  if (!error.empty()) {
    std::cerr << "spacetd-server: " << error << "\n";
    return nullptr;
  }
  // A warning does not stop the start. It goes through settings.log, so the caller must set that
  // before this call.
  if (!warning.empty()) settings.log("warning: " + warning);
  // Clients are sent here from other hosts: they need an address of this one.
  if (settings.advertisedHost.empty() && settings.bindAddress != "0.0.0.0") settings.advertisedHost = settings.bindAddress;
  // The host is still empty here only when neither --advertise nor a specific --bind address was
  // given.
  if (settings.advertisedHost.empty()) {
    settings.log("warning: no --advertise: clients sent here from another host of the region keep that host's name");
  }
  options.log = settings.log;
  auto region = std::make_shared<RedisRoomDirectory>(std::move(options));
  if (!region->Open()) return nullptr;
  return region;
}

}  // namespace

int main(int argc, char** argv) {
  engine::netserver::RoomServerSettings settings;
  int threads = engine::netserver::RoomService::DefaultThreads();
  std::string directoryUrl;
  std::string directoryAuth;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A missing or out-of-range value makes its branch's condition false, so the argument falls
    // through to the last else and is reported under the option's name, with exit code 2.
    bool hasValue = i + 1 < argc;
    long value = 0;
    if (arg == "--help" || arg == "-h") {
      PrintUsage();
      return 0;
    } else if (arg == "--port" && hasValue && ParseInt(argv[i + 1], 0, 65535, value)) {
      settings.port = static_cast<uint16_t>(value);
      ++i;
    } else if (arg == "--max-users" && hasValue && ParseInt(argv[i + 1], 1, 100000, value)) {
      settings.maxUsers = static_cast<int>(value);
      ++i;
    } else if (arg == "--per-address" && hasValue && ParseInt(argv[i + 1], 1, 100000, value)) {
      // One number sets all three per-address limits, but the network limits are only ever raised.
      // From the defaults in the usage text, 100 leaves 256 connections per network and lifts
      // rooms from 64 to 100; 300 lifts both to 300.
      settings.maxConnectionsPerAddress = static_cast<int>(value);
      settings.maxRoomsPerAddress = static_cast<int>(value);
      settings.maxHalfOpenPerAddress = static_cast<int>(value);
      settings.maxConnectionsPerNetwork = std::max(settings.maxConnectionsPerNetwork, static_cast<int>(value));
      settings.maxRoomsPerNetwork = std::max(settings.maxRoomsPerNetwork, static_cast<int>(value));
      ++i;
    } else if (arg == "--max-rooms" && hasValue && ParseInt(argv[i + 1], 1, 100000, value)) {
      settings.maxRooms = static_cast<int>(value);
      ++i;
    } else if (arg == "--threads" && hasValue && ParseInt(argv[i + 1], 1, 256, value)) {
      threads = static_cast<int>(value);
      ++i;
    } else if (arg == "--advertise" && hasValue) {
      settings.advertisedHost = argv[++i];
    } else if (arg == "--bind" && hasValue) {
      settings.bindAddress = argv[++i];
    } else if (arg == "--directory" && hasValue) {
      directoryUrl = argv[++i];
    } else if (arg == "--directory-auth" && hasValue) {
      directoryAuth = argv[++i];
    } else {
      std::cerr << "spacetd-server: bad argument \"" << arg << "\"\n";
      PrintUsage();
      return 2;
    }
  }

  // Installed before the service starts, so a stop signal during start-up is remembered and ends
  // the loop at its first check.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGUSR1, OnReportSignal);

  // Every thread logs through this, one whole line at a time.
  std::mutex logMutex;
  // The lambda holds logMutex by reference. The mutex is declared before region and service, so it
  // is destroyed after them and outlives their use of the log.
  settings.log = [&logMutex](const std::string& line) {
    std::lock_guard lock(logMutex);
    std::cout << line << std::endl;
  };
  std::shared_ptr<engine::netserver::RedisRoomDirectory> region;
  // Either option leads here, so a password file without a directory is refused instead of being
  // silently ignored.
  if (!directoryUrl.empty() || !directoryAuth.empty()) {
    region = OpenRegion(directoryUrl, directoryAuth, settings);
    if (!region) return 1;
    settings.directory = region;
  }
  engine::netserver::RoomService service;
  if (!service.Start(settings, threads)) return 1;
  settings.log("serving on " + std::to_string(threads) + " thread" + (threads == 1 ? "" : "s"));
  while (!gStop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (gReport) {
      // Cleared before the report is made, so a signal arriving meanwhile asks for another one.
      // Several signals within one 10 ms sleep give a single report.
      gReport = 0;
      settings.log(service.Report());
    }
  }
  // The service was started with the region as its directory, so it stops first and the region
  // closes after it.
  service.Stop();
  if (region) region->Close();
  return 0;
}
