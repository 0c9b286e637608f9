// Several room servers behind one region address: rooms spread over them, clients follow the
// room to its server unnoticed, and the lobby and its limits span all of them.
#include <gtest/gtest.h>

#include "NetTestRig.h"

namespace engine::nettest {
namespace {

int RoomsOn(NetRig& rig, size_t server) { return static_cast<int>(rig.Server(server).RoomCount()); }

TEST(NetShardTest, RoomsSpreadAndPlayersFollowTheirRoomWithCallsStreamsAndLobby) {
  NetRig rig({}, 3);
  ASSERT_TRUE(rig.Started());
  TestPeer& a = rig.AddClient("A");
  TestPeer& b = rig.AddClient("B");
  TestPeer& watcher = rig.AddClient("Watcher");
  RoomOptions first;
  first.name = "First";
  RoomOptions second;
  second.name = "Second";
  ASSERT_EQ(rig.Host(a, first), "First");
  ASSERT_EQ(rig.Host(b, second), "Second");
  // Each room on a server of its own, neither on the front that carries the lobby.
  EXPECT_EQ(RoomsOn(rig, 0), 0);
  EXPECT_EQ(RoomsOn(rig, 1), 1);
  EXPECT_EQ(RoomsOn(rig, 2), 1);
  // What a listener sees is a plain create: no extra connects, disconnects or lobby events.
  EXPECT_EQ(a.rec->events, (std::vector<std::string>{"connected", "created", "joined"}));

  // The lobby on the front lists rooms of every server, and follows their changes.
  ASSERT_TRUE(rig.Connect(watcher) && watcher->JoinLobby());
  ASSERT_TRUE(rig.PumpUntil([&] { return watcher->RoomList().size() == 2; }));
  TestPeer& c = rig.AddClient("C");
  ASSERT_TRUE(rig.Join(c, "Second"));
  EXPECT_EQ(c.rec->events, (std::vector<std::string>{"connected", "joined"}));
  ASSERT_TRUE(rig.PumpUntil([&] {
    for (const RoomInfo& info : watcher->RoomList()) {
      if (info.name == "Second" && info.playerCount == 2) return true;
    }
    return false;
  }));

  // Calls and streams flow on the room's server.
  int view = b->Instantiate("Ship", {}, {});
  b->SetStreamWriter(view, EStreamDelivery::UnreliableSequenced, [](std::vector<uint8_t>& out) {
    out = {1, 2, 3};
    return true;
  });
  b->Rpc(view, "Hello", ERpcTarget::OthersBuffered, {int32_t(7)});
  ASSERT_TRUE(rig.PumpUntil([&] { return !c.rec->rpcs.empty() && c.rec->streams.size() >= 3; }));
  EXPECT_EQ(c.rec->rpcs.front().method, "Hello");

  // Leaving keeps the player on that server; its next room may still go anywhere.
  ASSERT_TRUE(c->LeaveRoom());
  ASSERT_TRUE(rig.PumpUntil([&] { return c.rec->leftRoom == 1; }));
  ASSERT_TRUE(c->JoinRoom("First"));
  ASSERT_TRUE(rig.PumpUntil([&] { return c->InRoom() && c->CurrentRoom()->name == "First"; }));
  ASSERT_TRUE(rig.PumpUntil([&] { return a.rec->entered.size() == 1; }));

  // A lobby member whose join fails on the room's server is still in the lobby there, and its
  // list still follows every server's rooms.
  RoomOptions tiny;
  tiny.name = "Tiny";
  tiny.maxPlayers = 1;
  TestPeer& filler = rig.AddClient("Filler");
  ASSERT_FALSE(rig.Host(filler).empty());
  EXPECT_EQ(RoomsOn(rig, 0), 1) << "each server holds one now";
  TestPeer& loner = rig.AddClient("Loner");
  ASSERT_EQ(rig.Host(loner, tiny), "Tiny");
  ASSERT_EQ(rig.Server(0).HasRoom("8", "Tiny"), false);
  ASSERT_TRUE(rig.PumpUntil([&] { return watcher->RoomList().size() == 4; }));
  ASSERT_TRUE(watcher->JoinRoom("Tiny"));
  ASSERT_TRUE(rig.PumpUntil([&] { return watcher.rec->joinFailCode != 0; }));
  EXPECT_EQ(watcher.rec->joinFailCode, NetError::RoomFull);
  EXPECT_TRUE(watcher->InLobby());
  EXPECT_EQ(watcher.rec->joinedLobby, 1);
  ASSERT_TRUE(loner->LeaveRoom());
  ASSERT_TRUE(rig.PumpUntil([&] { return watcher->RoomList().size() == 3; }, 5000));

  // A room's name is the region's: taken on one server, taken on all.
  TestPeer& d = rig.AddClient("D");
  ASSERT_TRUE(rig.Connect(d) && d->CreateRoom(first));
  ASSERT_TRUE(rig.PumpUntil([&] { return d.rec->createFailCode != 0; }));
  EXPECT_EQ(d.rec->createFailCode, NetError::RoomNameTaken);
  // The server time is one clock for all of them.
  EXPECT_NEAR(a->ServerTime(), watcher->ServerTime(), 0.05);
}

TEST(NetShardTest, ARejoinAfterADropComesBackToTheRoomsServer) {
  NetRig rig({}, 2);
  ASSERT_TRUE(rig.Started());
  TestPeer& host = rig.AddClient("Host");
  TestPeer& guest = rig.AddClient("Guest");
  RoomOptions options;
  options.name = "Keep";
  options.playerTtlMs = 60000;
  ASSERT_EQ(rig.Host(host, options), "Keep");
  ASSERT_EQ(RoomsOn(rig, 1), 1);
  ASSERT_TRUE(rig.Join(guest, "Keep"));
  int actor = guest->LocalActorNumber();
  int view = guest->Instantiate("Turret", {}, {});
  ASSERT_TRUE(rig.PumpUntil([&] { return host.rec->instantiated.size() == 1; }));

  guest->SimulateConnectionLoss();
  ASSERT_TRUE(rig.PumpUntil([&] { return !guest.rec->disconnects.empty(); }));
  ASSERT_TRUE(guest->ReconnectAndRejoin());
  ASSERT_TRUE(rig.PumpUntil([&] { return guest->InRoom(); }, 5000)) << guest.rec->events.back();
  EXPECT_EQ(guest->LocalActorNumber(), actor);
  EXPECT_NE(guest->FindView(view), nullptr) << "its objects come back with the room's cache";
}

TEST(NetShardTest, LimitsAreTheRegionsAndClientsThatCannotFollowStayWhereTheyAre) {
  netserver::RoomServerSettings settings;
  settings.maxRoomsPerAddress = 2;
  settings.maxUsers = 3;
  NetRig rig(settings, 2);
  ASSERT_TRUE(rig.Started());
  TestPeer& a = rig.AddClient("A");
  TestPeer& b = rig.AddClient("B");
  TestPeer& c = rig.AddClient("C");
  ASSERT_FALSE(rig.Host(a).empty());
  ASSERT_FALSE(rig.Host(b).empty());
  // Two rooms from this address, on two servers: the third is refused whichever server it would take.
  ASSERT_TRUE(rig.Connect(c) && c->CreateRoom({}));
  ASSERT_TRUE(rig.PumpUntil([&] { return c.rec->createFailCode != 0; }));
  EXPECT_EQ(c.rec->createFailCode, NetError::MaxUsersReached);
  EXPECT_EQ(RoomsOn(rig, 0) + RoomsOn(rig, 1), 2);

  // A greeting without the redirect feature (an older client) is served where it connected:
  // rooms elsewhere are not found, and its own room is made right there.
  RawPeer raw;
  ASSERT_TRUE(rig.Greet(raw));
  wire::JoinRoomMsg join;
  join.name = a->CurrentRoom()->name;
  raw.Send(wire::Encode(join));
  ASSERT_TRUE(rig.PumpUntil([&] { return !raw.Of(wire::EOp::JoinFailed).empty(); }));
  wire::JoinFailedMsg failed;
  ASSERT_TRUE(wire::Decode(raw.Of(wire::EOp::JoinFailed).front(), failed));
  EXPECT_EQ(failed.code, NetError::RoomNotFound);
  EXPECT_TRUE(raw.Of(wire::EOp::Redirect).empty());

  // Players count across servers: two in rooms, one more fits, then the region is full.
  TestPeer& d = rig.AddClient("D");
  ASSERT_TRUE(rig.Join(d, a->CurrentRoom()->name));
  TestPeer& e = rig.AddClient("E");
  ASSERT_TRUE(rig.Connect(e) && e->JoinRoom(b->CurrentRoom()->name));
  ASSERT_TRUE(rig.PumpUntil([&] { return e.rec->joinFailCode != 0; }));
  EXPECT_EQ(e.rec->joinFailCode, NetError::MaxUsersReached);
}

}  // namespace
}  // namespace engine::nettest
