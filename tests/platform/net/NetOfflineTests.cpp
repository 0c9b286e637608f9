// Offline mode: the same API with a local room, this player as master, everything run locally.
#include <gtest/gtest.h>

#include "NetTestRig.h"

namespace engine::nettest {
namespace {

// Runs a NetClient with no server and checks that the usual calls still lead to the usual events.
// Connecting, rooms and properties are checked after a Service, while objects, calls and level
// loads are checked right after the call itself. OfflineClient supplies a recorder and a clock
// moved by hand. The last two tests work without it: one switches a connected client to offline
// and back, the other goes offline when a connection fails.
struct OfflineClient {
  // Must stay above client: the settings hold a reference to it, so it has to be initialised
  // before the client and outlive it.
  double clock = 100.0;
  NetClient client;
  Recorder rec;

  // The recorder is declared after the client, so it is added in the body, when both exist.
  OfflineClient() : client(Settings(clock)) { client.AddListener(&rec); }

  static NetClientSettings Settings(double& clock) {
    NetClientSettings settings;
    settings.nickName = "Solo";
    settings.clock = [&clock] { return clock; };
    settings.log = TestLog("offline");
    return settings;
  }
};

TEST(NetOffline, LocalRoomWithThisPlayerAsMasterRunsEverythingHere) {
  OfflineClient o;
  NetClient& c = o.client;
  ASSERT_TRUE(c.SetOfflineMode(true));
  c.Service();
  EXPECT_EQ(o.rec.connected, 1);
  ASSERT_TRUE(c.JoinLobby());
  c.Service();
  EXPECT_EQ(o.rec.joinedLobby, 1);
  EXPECT_TRUE(c.RoomList().empty());

  RoomOptions options;
  options.customProperties = {{"m", int32_t(2)}};
  ASSERT_TRUE(c.CreateRoom(options));
  c.Service();
  ASSERT_TRUE(c.InRoom());
  EXPECT_EQ(o.rec.createdRoom, 1);
  EXPECT_EQ(c.LocalActorNumber(), 1);
  EXPECT_TRUE(c.IsMasterClient());
  EXPECT_EQ(c.LocalPlayer().nickName, "Solo");
  EXPECT_EQ(c.CurrentRoom()->properties.at("m").AsInt32(), 2);

  int view = c.Instantiate("Station", {0, 0, 5}, {}, 0, {int32_t(1)});
  ASSERT_GT(view, 0);
  EXPECT_EQ(o.rec.instantiated.size(), 1u);
  EXPECT_TRUE(c.IsMine(view));
  int roomView = c.InstantiateRoomObject("Derelict", {}, {});
  EXPECT_TRUE(c.IsMine(roomView));

  struct Case {
    ERpcTarget target;
    std::string method;
    bool runsHere;
  };
  const Case cases[] = {
      {ERpcTarget::All, "All", true},
      {ERpcTarget::AllBuffered, "AllBuffered", true},
      {ERpcTarget::MasterClient, "Master", true},
      {ERpcTarget::Others, "Others", false},
      {ERpcTarget::OthersBuffered, "OthersBuffered", false},
  };
  for (const Case& test : cases) {
    // No Service comes between the two counts, so a call that was merely queued would fail the
    // row. Others has nobody to run on here, yet Rpc still returns true.
    size_t before = o.rec.rpcs.size();
    ASSERT_TRUE(c.Rpc(view, test.method, test.target, {uint8_t(1)}));
    EXPECT_EQ(o.rec.rpcs.size(), before + (test.runsHere ? 1 : 0)) << test.method;
  }
  EXPECT_EQ(o.rec.rpcs[0].senderActor, 1);

  ASSERT_TRUE(c.SetRoomProperties({{"start", true}}));
  ASSERT_TRUE(c.SetPlayerProperties({{"ready", true}}));
  c.Service();
  ASSERT_EQ(o.rec.roomProps.size(), 1u);
  EXPECT_TRUE(c.CurrentRoom()->properties.at("start").AsBool());
  ASSERT_EQ(o.rec.playerProps.size(), 1u);
  EXPECT_TRUE(c.LocalPlayer().properties.at("ready").AsBool());

  ASSERT_TRUE(c.LoadLevel(1));
  EXPECT_EQ(o.rec.levels, std::vector<int>{1});
  ASSERT_TRUE(c.Destroy(roomView));
  EXPECT_EQ(o.rec.destroyed, std::vector<int>{roomView});

  ASSERT_TRUE(c.LeaveRoom());
  c.Service();
  EXPECT_EQ(o.rec.leftRoom, 1);
  // The two are the room object destroyed above and Station, which goes when the room is left.
  EXPECT_EQ(o.rec.destroyed.size(), 2u) << "leaving forgets the room's views";
  EXPECT_EQ(c.State(), ENetClientState::ConnectedToMaster);
}

TEST(NetOffline, TimeIsLocalAndStartsAtZero) {
  OfflineClient o;
  ASSERT_TRUE(o.client.SetOfflineMode(true));
  // The clock stands at 100.0, so 0.0 means that time counts from the start of offline mode. After
  // the step it is 102.5 - 100.0 = 2.5.
  EXPECT_DOUBLE_EQ(o.client.ServerTime(), 0.0);
  o.clock += 2.5;
  EXPECT_DOUBLE_EQ(o.client.ServerTime(), 2.5);
  EXPECT_EQ(o.client.RoundTripTime(), 0);
}

TEST(NetOffline, JoiningByNameMakesTheLocalRoom) {
  OfflineClient o;
  ASSERT_TRUE(o.client.SetOfflineMode(true));
  o.client.Service();
  ASSERT_TRUE(o.client.JoinRoom("practice"));
  o.client.Service();
  ASSERT_TRUE(o.client.InRoom());
  EXPECT_EQ(o.client.CurrentRoom()->name, "practice");
  // The room is made on the spot but reported as joined, so code that sets up a room on the
  // created event does not run here.
  EXPECT_EQ(o.rec.createdRoom, 0);
  EXPECT_EQ(o.rec.joinedRoom, 1);
}

TEST(NetOffline, IsRefusedWhileConnectedAndEndsWithDisconnect) {
  NetRig rig;
  TestPeer& client = rig.AddClient("Client");
  ASSERT_TRUE(rig.Connect(client));
  EXPECT_FALSE(client->SetOfflineMode(true));
  client->Disconnect();
  ASSERT_TRUE(rig.PumpUntil([&] { return !client.rec->disconnects.empty(); }));
  ASSERT_TRUE(client->SetOfflineMode(true));
  EXPECT_FALSE(client->ConnectToRegion("local")) << "no connecting while offline";
  client->Disconnect();
  EXPECT_FALSE(client->OfflineMode());
  // The mode ends inside Disconnect, but its event needs pumping. It is the second one, after the
  // disconnect from the server.
  ASSERT_TRUE(rig.PumpUntil([&] { return client.rec->disconnects.size() == 2; }));
  EXPECT_EQ(client.rec->disconnects[1], EDisconnectCause::DisconnectByClientLogic);
}

TEST(NetOffline, MenuFallsBackToOfflineWhenTheServerCannotBeReached) {
  NetClientSettings settings;
  // The test needs a failed connection, so nothing may be listening on this local port. The 300 ms
  // limit ends the attempt if no answer comes.
  settings.regions.Add(Region{"eu", "127.0.0.1", 9});
  settings.connectTimeoutMs = 300;
  settings.log = TestLog("menu");
  NetClient client(settings);
  // What the menu does: on ExceptionOnConnect, play offline.
  struct Menu : Recorder {
    NetClient* client = nullptr;
    void OnDisconnected(EDisconnectCause cause) override {
      // The base records the event first, so the list keeps the true order even when the reaction
      // sets off further events.
      Recorder::OnDisconnected(cause);
      // Called from inside the disconnect callback, so the client must already count as
      // disconnected there, or the switch would be refused.
      if (cause == EDisconnectCause::ExceptionOnConnect) client->SetOfflineMode(true);
    }
    void OnConnectedToMaster() override {
      Recorder::OnConnectedToMaster();
      client->CreateRoom(RoomOptions{});
    }
  } menu;
  menu.client = &client;
  client.AddListener(&menu);
  ASSERT_TRUE(client.ConnectToRegion("eu/*"));
  // This client belongs to no rig and is serviced by hand. The limit of 3 s is ten times the
  // connect time-out, and a failure ends here without hanging.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!client.InRoom() && std::chrono::steady_clock::now() < end) {
    client.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(client.InRoom());
  EXPECT_TRUE(client.OfflineMode());
  EXPECT_EQ(menu.events,
            (std::vector<std::string>{"disconnected:ExceptionOnConnect", "connected", "created", "joined"}));
}

}  // namespace
}  // namespace engine::nettest
