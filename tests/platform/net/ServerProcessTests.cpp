// The built spacetd-server program: started on a free port, two clients play a room on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "NetTestRig.h"
#include "ServerProcess.h"

namespace engine::nettest {
namespace {

// Runs the built server as a child process and takes two clients in this process through
// connecting, creating, joining and a buffered call. The server prints the port it got, and that
// goes into each client's region table, so its output must be read before a client is made. The
// clients advance only while pumped here. At the end the server is stopped, and both the clients'
// records and its output are checked.
TEST(ServerProcess, TwoClientsPlayARoomOnTheRealServer) {
  const std::string path = SPACETD_BINARY_DIR "/spacetd-server";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not built";
  ServerProcess server;
  ASSERT_TRUE(server.Start(path));
  std::string port = server.WaitFor(std::regex("listening on 127\\.0\\.0\\.1:(\\d+)"), 5000);
  ASSERT_FALSE(port.empty()) << server.Output();

  auto makeClient = [&](const std::string& nick) {
    NetClientSettings settings;
    settings.nickName = nick;
    settings.regions.Add(Region{"local", "127.0.0.1", static_cast<uint16_t>(std::stoi(port))});
    settings.log = TestLog(nick);
    return std::make_unique<NetClient>(settings);
  };
  auto host = makeClient("Host");
  auto guest = makeClient("Guest");
  Recorder hostRec, guestRec;
  host->AddListener(&hostRec);
  guest->AddListener(&guestRec);
  auto pumpUntil = [&](const std::function<bool()>& done) {
    // The limit counts passes, not time: 3000 passes with a sleep of at least 1 ms each come to
    // three seconds or more.
    for (int i = 0; i < 3000 && !done(); ++i) {
      host->Service();
      guest->Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  };

  ASSERT_TRUE(host->ConnectToBestRegion());
  ASSERT_TRUE(guest->ConnectToRegion("local"));
  ASSERT_TRUE(pumpUntil([&] { return hostRec.connected && guestRec.connected; }));
  RoomOptions options;
  options.maxPlayers = 2;
  options.customProperties = {{"m", int32_t(1)}};
  ASSERT_TRUE(host->CreateRoom(options));
  ASSERT_TRUE(pumpUntil([&] { return host->InRoom(); }));
  int view = host->Instantiate("Station", {}, {});
  // Sent before the guest joins, so the guest can get it only from the room's buffer.
  host->Rpc(view, "StUpg", ERpcTarget::AllBuffered, {uint8_t(10)});
  ASSERT_TRUE(guest->JoinRoom(host->CurrentRoom()->name));
  ASSERT_TRUE(pumpUntil([&] { return guestRec.rpcs.size() == 1; }));
  EXPECT_EQ(guestRec.instantiated.at(0).viewId, view);
  EXPECT_EQ(guestRec.rpcs[0].senderActor, 1);
  EXPECT_EQ(guest->CurrentRoom()->properties.at("m").AsInt32(), 1);

  EXPECT_EQ(server.Terminate(3000), 0) << server.Output();
  // Nobody pumps the clients while Terminate waits, so they notice the disconnect only in this
  // loop.
  ASSERT_TRUE(pumpUntil([&] { return !hostRec.disconnects.empty() && !guestRec.disconnects.empty(); }));
  EXPECT_EQ(hostRec.disconnects[0], EDisconnectCause::DisconnectByServer);
  EXPECT_NE(server.WaitFor(std::regex("stopped"), 1000), "");
  EXPECT_NE(server.WaitFor(std::regex("counters: rooms 1, peers 2"), 1000), "") << "the counters are printed at exit";
}

}  // namespace
}  // namespace engine::nettest
