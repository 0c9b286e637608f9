// Two headless games meet on the real room server: one creates a room from the multiplayer screen,
// the other finds it in the room list and joins, both mark ready, and both load the match scene.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <string>

#include "platform/net/ServerProcess.h"

namespace spacetd {
namespace {

struct GameRun {
  int status = -1;
  std::string output;
};

// The game with a script, its output (both streams) gathered; killed after 90 s at the latest.
GameRun RunGame(const std::string& script, const std::string& dataDir, const std::string& regions) {
  std::filesystem::remove_all(dataDir);
  const std::string command = "SPACETD_ASSETS='" SPACETD_SOURCE_DIR "/assets' SPACETD_REGIONS='" + regions +
                              "' timeout 90 '" SPACETD_BINARY_DIR "/spacetd' --headless --scene 0 --script '" + script +
                              "' --data-dir '" + dataDir + "' 2>&1";
  GameRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  run.status = pclose(pipe);
  return run;
}

TEST(LobbyProcess, TwoGamesMeetInARoomAndLoadTheMatchTogether) {
  const std::string server = SPACETD_BINARY_DIR "/spacetd-server";
  const std::string game = SPACETD_BINARY_DIR "/spacetd";
  if (!std::filesystem::exists(server) || !std::filesystem::exists(game)) GTEST_SKIP() << "the programs are not built";
  engine::nettest::ServerProcess process;
  ASSERT_TRUE(process.Start(server));
  const std::string port = process.WaitFor(std::regex("listening on 127\\.0\\.0\\.1:(\\d+)"), 5000);
  ASSERT_FALSE(port.empty()) << process.Output();

  const std::string dir = SPACETD_BINARY_DIR "/test-data/lobby-process";
  std::filesystem::create_directories(dir);
  const std::string regions = dir + "/regions.txt";
  std::ofstream(regions) << "eu 127.0.0.1:" << port << "\n";

  const std::string scripts = SPACETD_SOURCE_DIR "/tests/multiplayer/";
  auto host = std::async(std::launch::async, RunGame, scripts + "LobbyHost.txt", dir + "/host", regions);
  auto guest = std::async(std::launch::async, RunGame, scripts + "LobbyGuest.txt", dir + "/guest", regions);
  const GameRun h = host.get();
  const GameRun g = guest.get();

  EXPECT_EQ(h.status, 0) << h.output;
  EXPECT_EQ(g.status, 0) << g.output;
  // The creator's region settings: both rows pinged; the region chosen is stored and connected to
  // again, and the best-region row forgets it.
  EXPECT_TRUE(std::regex_search(h.output, std::regex("Regions/List/Auto: Auto\n \\([0-9]+ms\\)\nMenu/Multiplayer/Regions/List/eu: "
                                                     "Europe\n \\([0-9]+ms\\)\nnet reached lobby\nnet: connected, region eu, "
                                                     "stored region eu[^\n]*\nnet reached lobby\nnet: connected, region eu, stored region none")))
      << h.output;
  // The creator: a room of the plain mode, two players, the start button once both are ready.
  EXPECT_NE(h.output.find("Menu/Multiplayer/Lobby/Title: Warp gates"), std::string::npos) << h.output;
  EXPECT_NE(h.output.find("Menu/Multiplayer/Lobby/PlayersCount: Players (2/2):"), std::string::npos) << h.output;
  EXPECT_NE(h.output.find("Menu/Multiplayer/Lobby/Start: active=yes"), std::string::npos) << h.output;
  // The guest's markup in its nickname and chat line shows as written, in its own colour.
  EXPECT_TRUE(std::regex_search(h.output, std::regex("\n<color=#[0-9A-F]{6}><noparse><</noparse>b>Guest<noparse><</noparse>/b></color> : "
                                                     "<noparse><</noparse>color=#FF0000>hello<noparse><</noparse>/color>\n")))
      << h.output;
  // The joiner: the room in the list as an open lobby, no start button of its own.
  EXPECT_NE(g.output.find("Rooms/Warp gates/Players: 1/2"), std::string::npos) << g.output;
  EXPECT_NE(g.output.find("Rooms/Warp gates/Status: Lobby"), std::string::npos) << g.output;
  EXPECT_NE(g.output.find("Menu/Multiplayer/Lobby/Start: active=no"), std::string::npos) << g.output;
  // Both followed the master into the match scene, still in the room that is now started.
  for (const GameRun* run : {&h, &g}) {
    EXPECT_NE(run->output.find("net reached scene 2"), std::string::npos) << run->output;
    EXPECT_TRUE(std::regex_search(run->output, std::regex("net: connected, region eu, stored region none; room of 2/2[^\n]*start on; player 1 ready; player [0-9]+ ready")))
        << run->output;
    EXPECT_NE(run->output.find("scene Match:"), std::string::npos) << run->output;
  }
}

}  // namespace
}  // namespace spacetd
