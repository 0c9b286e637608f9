// spacetd-server: the room server of the game's multiplayer, on one UDP port until SIGINT/SIGTERM.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/net/server/RoomService.h"

namespace {

volatile std::sig_atomic_t gStop = 0;
volatile std::sig_atomic_t gReport = 0;

void OnSignal(int) { gStop = 1; }
void OnReportSignal(int) { gReport = 1; }

void PrintUsage() {
  std::cout << "usage: spacetd-server [--port N] [--max-users N] [--bind ADDR] [--threads N]\n"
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
               "SIGUSR1 prints the counters; they are printed at exit too.\n";
}

bool ParseInt(const char* text, long low, long high, long& out) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < low || value > high) return false;
  out = value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  engine::netserver::RoomServerSettings settings;
  int threads = engine::netserver::RoomService::DefaultThreads();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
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
    } else {
      std::cerr << "spacetd-server: bad argument \"" << arg << "\"\n";
      PrintUsage();
      return 2;
    }
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGUSR1, OnReportSignal);

  // Every thread logs through this, one whole line at a time.
  std::mutex logMutex;
  settings.log = [&logMutex](const std::string& line) {
    std::lock_guard lock(logMutex);
    std::cout << line << std::endl;
  };
  engine::netserver::RoomService service;
  if (!service.Start(settings, threads)) return 1;
  settings.log("serving on " + std::to_string(threads) + " thread" + (threads == 1 ? "" : "s"));
  while (!gStop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (gReport) {
      gReport = 0;
      settings.log(service.Report());
    }
  }
  service.Stop();
  return 0;
}
