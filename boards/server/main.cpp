// spacetd-boards: a local board server for the game's leaderboards, for the tests and for play
// on a network without the internet. It keeps its boards in one SQLite file, makes the game's
// eight boards with fresh codes on first start, and can write the players' boards.json for them.
// That file holds every code the game uses and nothing more: the ban board's write code stays
// in the database, and the admin commands write that board.
//
//   spacetd-boards --db boards.sqlite [--port 8042] [--bind 127.0.0.1] [--write-config boards.json]
//                  [--url http://host:port/lb/] [--capacity N]
//   spacetd-boards --db boards.sqlite --ban DEVICE_ID | --unban DEVICE_ID | --last-version TEXT
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "BoardServer.h"
#include "BoardStore.h"
#include "GuardedServer.h"

namespace {

struct Options {
  std::string db;
  std::string bind = "127.0.0.1";
  int port = 8042;
  std::string writeConfig;
  std::string url;
  int capacity = boards::BoardStore::kDefaultCapacity;
  // Admin commands: run against the database, then the program ends.
  std::string ban, unban, lastVersion;
};

// The game's boards and the settings names their codes go under in boards.json; a board the
// game only reads has no write field.
struct BoardName {
  const char* board;
  const char* publicField;
  const char* privateField;
};
constexpr BoardName kBoards[] = {
    {"campaign", "publicCampaignCode", "privateCampaignCode"}, {"easy", "publicEasyCode", "privateEasyCode"},
    {"medium", "publicMediumCode", "privateMediumCode"},       {"hard", "publicHardCode", "privateHardCode"},
    {"rounds", "publicRoundsCode", "privateRoundsCode"},       {"aurora", "publicAuroraCode", "privateAuroraCode"},
    {"c2", "publicC2Code", "privateC2Code"},                   {"ban", "publicBan", nullptr},
};

int Usage(const char* why) {
  std::cerr << "spacetd-boards: " << why << "\n"
            << "usage: spacetd-boards --db FILE [--port N] [--bind ADDRESS] [--write-config FILE] [--url URL] "
               "[--capacity N]\n"
               "       spacetd-boards --db FILE --ban DEVICE_ID | --unban DEVICE_ID | --last-version TEXT\n";
  return 2;
}

bool ParseInt(const char* text, int low, int high, int& out) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (!end || *end || value < low || value > high) return false;
  out = static_cast<int>(value);
  return true;
}

// The players' boards.json holds write codes: written whole, readable by its owner only.
bool WriteConfig(const std::string& path, const std::string& url, const std::vector<boards::BoardCodes>& codes) {
  nlohmann::json doc = {{"dreamloURL", url}};
  for (const BoardName& name : kBoards) {
    for (const boards::BoardCodes& board : codes) {
      if (board.name != name.board) continue;
      doc[name.publicField] = board.publicCode;
      if (name.privateField) doc[name.privateField] = board.privateCode;
    }
  }
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    if (!out) return false;
    ::chmod(temp.c_str(), 0600);
    out << doc.dump(2) << "\n";
    out.flush();
    if (!out) return false;
  }
  std::error_code error;
  std::filesystem::rename(temp, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!value) return Usage(("missing value after " + arg).c_str());
    ++i;
    if (arg == "--db") options.db = value;
    else if (arg == "--bind") options.bind = value;
    else if (arg == "--write-config") options.writeConfig = value;
    else if (arg == "--url") options.url = value;
    else if (arg == "--ban") options.ban = value;
    else if (arg == "--unban") options.unban = value;
    else if (arg == "--last-version") options.lastVersion = value;
    else if (arg == "--port") {
      if (!ParseInt(value, 0, 65535, options.port)) return Usage("--port takes 0 to 65535 (0: any free port)");
    } else if (arg == "--capacity") {
      // More entries at the name and text limits would make a board the game cannot load.
      if (!ParseInt(value, 1, boards::BoardServer::kMaxCapacity, options.capacity))
        return Usage(("--capacity takes 1 to " + std::to_string(boards::BoardServer::kMaxCapacity)).c_str());
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (options.db.empty()) return Usage("--db is required");

  boards::BoardStore store;
  std::string error;
  std::vector<std::string> names;
  for (const BoardName& name : kBoards) names.push_back(name.board);
  if (!store.Open(options.db, error) || !store.EnsureBoards(names, error)) {
    std::cerr << "spacetd-boards: " << options.db << ": " << error << "\n";
    return 1;
  }
  store.SetCapacity(options.capacity);
  boards::BoardServer boardServer(store);

  if (!options.ban.empty() || !options.unban.empty() || !options.lastVersion.empty()) {
    auto failed = [&](const char* option) {
      std::cerr << "spacetd-boards: " << option << ": " << error << "\n";
      return 1;
    };
    if (!options.ban.empty() && !boardServer.Ban(options.ban, error)) return failed("--ban");
    if (!options.unban.empty() && !boardServer.Unban(options.unban, error)) return failed("--unban");
    if (!options.lastVersion.empty() && !boardServer.SetLastVersion(options.lastVersion, error))
      return failed("--last-version");
    std::cout << "spacetd-boards: the ban board is written" << std::endl;
    return 0;
  }

  // SIGTERM and SIGINT are taken by a thread of their own, which stops the server cleanly.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  boards::GuardedServer server;
  boardServer.Mount(server);
  const int port = server.Bind(options.bind, options.port);
  if (port <= 0) {
    std::cerr << "spacetd-boards: cannot listen on " << options.bind << ":" << options.port << "\n";
    return 1;
  }
  const std::string url = options.url.empty() ? "http://" + options.bind + ":" + std::to_string(port) + "/lb/" : options.url;
  if (!options.writeConfig.empty() && !WriteConfig(options.writeConfig, url, store.Boards())) {
    std::cerr << "spacetd-boards: cannot write " << options.writeConfig << "\n";
    return 1;
  }
  std::thread stopper([&server, stopSignals] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
  });
  std::cout << "spacetd-boards listening on " << url << std::endl;
  server.listen_after_bind();
  // The server stopped for another reason than a signal: wake the signal thread to let it end.
  if (stopper.joinable()) {
    kill(getpid(), SIGTERM);
    stopper.join();
  }
  std::cout << "spacetd-boards stopped" << std::endl;
  return 0;
}
