// spacetd-server: the room server of the game's multiplayer, on one UDP port until SIGINT/SIGTERM.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/net/server/RoomServer.h"

namespace {

volatile std::sig_atomic_t gStop = 0;
volatile std::sig_atomic_t gReport = 0;

void OnSignal(int) { gStop = 1; }
void OnReportSignal(int) { gReport = 1; }

void PrintUsage() {
  std::cout << "usage: spacetd-server [--port N] [--max-users N] [--bind ADDR]\n"
               "  --port N       UDP port to serve (default 5055; 0 picks a free one)\n"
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

  engine::netserver::RoomServer server(settings);
  if (!server.Start()) return 1;
  while (!gStop) {
    server.Service(20);
    if (gReport) {
      gReport = 0;
      std::cout << server.Report() << std::endl;
    }
  }
  server.Stop();
  return 0;
}
