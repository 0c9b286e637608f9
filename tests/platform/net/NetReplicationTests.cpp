// What replicated play needs of the room: control that passes with an event, reliable streams
// that the stream budget never drops, and the state a player who leaves for good leaves behind.
#include <gtest/gtest.h>

#include "NetTestRig.h"

namespace engine::nettest {
namespace {

// Room options for players who may drop and come back: a lost player's place is kept for 5 s, far
// longer than the 200 to 600 ms peer timeouts the first test sets, so a rejoin finds it still
// there. The caller picks only whether a leaver's cached events are cleaned up.
RoomOptions KeepingRoom(bool cleanup) {
  RoomOptions options;
  options.playerTtlMs = 5000;
  options.emptyRoomTtlMs = 1000;
  options.cleanupCacheOnLeave = cleanup;
  return options;
}

// Spells an ownership change as the recorder logs it, new controller first: Owner(7, 1, 2) gives
// "owner:7:1:2", view 7 passing from actor 2 to actor 1. Swapping the last two arguments would
// wait for the opposite hand-over.
std::string Owner(int viewId, int now, int before) {
  return "owner:" + std::to_string(viewId) + ":" + std::to_string(now) + ":" + std::to_string(before);
}

/// Every peer writes the room object's stream with its own actor number: only the controller's
/// reaches anyone.
void WriteActorNumber(TestPeer& peer, int viewId) {
  NetClient* client = peer.client.get();
  client->SetStreamWriter(viewId, EStreamDelivery::UnreliableSequenced, [client](std::vector<uint8_t>& out) {
    out = {static_cast<uint8_t>(client->LocalActorNumber())};
    return true;
  });
}

// Actor numbers follow the order of joining, so A is 1 and the first master, B is 2 and C is 3.
// The ownership strings below rely on that order.
TEST(NetControl, ControlPassesWithAnEventOnEveryPeerAndStreamWritersFollowIt) {
  netserver::RoomServerSettings settings;
  settings.peerTimeoutMinMs = 200;
  settings.peerTimeoutMaxMs = 600;
  NetRig rig(settings);
  TestPeer& a = rig.AddClient("A");
  TestPeer& b = rig.AddClient("B");
  TestPeer& c = rig.AddClient("C");
  std::string room = rig.Host(a, KeepingRoom(false));
  ASSERT_TRUE(rig.Join(b, room));
  ASSERT_TRUE(rig.Join(c, room));
  const int station = a->InstantiateRoomObject("Station", {}, {});
  const int turret = b->Instantiate("Turret", {}, {});
  ASSERT_TRUE(rig.PumpUntil([&] { return c->FindView(station) && c->FindView(turret) && a->FindView(turret); }));
  // A, B and C all install a writer for the station, though only one controls it at a time. That
  // way control can move without the new controller having to set up a stream first.
  for (TestPeer* peer : {&a, &b, &c}) WriteActorNumber(*peer, station);
  ASSERT_TRUE(rig.PumpUntil([&] { return !c.rec->streams.empty(); }));

  // The turret's owner drops: the master controls its turret until it comes back.
  b->SimulateConnectionLoss();
  ASSERT_TRUE(rig.PumpUntil([&] { return a.rec->Saw(Owner(turret, 1, 2)) && c.rec->Saw(Owner(turret, 1, 2)); }));
  EXPECT_TRUE(a->IsMine(turret));
  ASSERT_TRUE(rig.PumpUntil([&] { return !b.rec->disconnects.empty(); }));
  // B clears its own copies before it rejoins, since the rejoin builds the room's objects again.
  b->DestroyAllLocal();
  ASSERT_TRUE(b->ReconnectAndRejoin());
  ASSERT_TRUE(rig.PumpUntil([&] { return a.rec->Saw(Owner(turret, 2, 1)) && c.rec->Saw(Owner(turret, 2, 1)); }));
  ASSERT_TRUE(rig.PumpUntil([&] { return b->InRoom() && b->FindView(station) && b->IsMine(turret); }));
  // The rejoin brought the objects anew; the game sets their writers up again as it builds them.
  WriteActorNumber(b, station);

  // The master leaves for good: the room object is the new master's, which streams it now.
  a->LeaveRoom();
  ASSERT_TRUE(rig.PumpUntil([&] { return b.rec->Saw(Owner(station, 2, 1)) && c.rec->Saw(Owner(station, 2, 1)); }));
  ASSERT_TRUE(rig.PumpUntil([&] { return !c.rec->streams.empty() && c.rec->streams.back().sender == 2; }));
  // Find gives an index into the recorded events, while afterEvents is compared with it as a
  // count. With the hand-over at index 5, a message marked 6 came after it and one marked 5 came
  // before.
  const size_t handOver = c.rec->Find(Owner(station, 2, 1));
  for (const auto& message : c.rec->streams) {
    EXPECT_EQ(message.bytes.at(0), message.sender) << "each message is its sender's";
    if (message.afterEvents > handOver) {
      EXPECT_EQ(message.sender, 2) << "none from the old master after the hand-over";
    }
  }
  EXPECT_TRUE(c->OwnerOf(turret) == 2 && b->IsMine(turret)) << "the master change leaves a present owner's objects";
}

// Both streams are written at the same rate under the same small budget, so the delivery mode is
// what sets them apart. Each writer numbers its messages, which turns a lost one into a visible
// gap.
TEST(NetControl, ReliableStreamsAreNeverDroppedByTheStreamBudget) {
  netserver::RoomServerSettings settings;
  // A stream budget far below what the host sends.
  settings.streamsPerSecond = 2.0;
  settings.streamBurst = 2.0;
  NetRig rig(settings);
  TestPeer& host = rig.AddClient("Host");
  TestPeer& guest = rig.AddClient("Guest");
  ASSERT_TRUE(rig.Join(guest, rig.Host(host)));
  const int list = host->Instantiate("ShipManager", {}, {});
  const int aim = host->Instantiate("Turret", {}, {});
  ASSERT_TRUE(rig.PumpUntil([&] { return guest->FindView(list) && guest->FindView(aim); }));
  host->SetSendRate(60);
  // A serial advances only when its writer runs. The check of the list stream compares it with a
  // plain index, so the count has to stay below 256, where a uint8_t wraps; the wait ends soon
  // after 40.
  uint8_t listSerial = 0, aimSerial = 0;
  host->SetStreamWriter(list, EStreamDelivery::Reliable, [&](std::vector<uint8_t>& out) {
    out = {listSerial++};
    return true;
  });
  host->SetStreamWriter(aim, EStreamDelivery::UnreliableSequenced, [&](std::vector<uint8_t>& out) {
    out = {aimSerial++};
    return true;
  });
  auto received = [&](int viewId) {
    std::vector<uint8_t> serials;
    for (const auto& message : guest.rec->streams)
      if (message.viewId == viewId) serials.push_back(message.bytes.at(0));
    return serials;
  };
  ASSERT_TRUE(rig.PumpUntil([&] { return received(list).size() >= 40; }, 5000));
  const std::vector<uint8_t> lists = received(list);
  for (size_t i = 0; i < lists.size(); ++i) ASSERT_EQ(lists[i], i) << "every reliable message, in order";
  EXPECT_GT(rig.Server().Stats().streamsThrottled, 0u) << "the unreliable ones were held to the budget";
  // With 40 reliable messages received, fewer than 20 of the aim stream may have arrived, although
  // both writers were set at the same send rate.
  EXPECT_LT(received(aim).size(), lists.size() / 2);
  // Going over the stream budget costs messages, not the connection.
  EXPECT_EQ(rig.Server().Stats().kicked, 0u);
}

// The leaver makes two buffered calls, one on the host's station and one on its own turret.
// Cleanup on leave takes the turret together with the call on it, but the call on the station
// belongs to an object that stays, so a late joiner gets it in both cases.
TEST(NetLeaver, WhatALeaverBufferedOnObjectsThatStayIsReplayedToLateJoiners) {
  struct Case {
    bool cleanup;
    std::vector<std::string> lateSees;  // after "joined", with the leaver's turret as "turret"
  };
  const Case cases[] = {
      // Its turret stays, with its model change; its station upgrade stays either way.
      {false, {"inst:station", "rpc:StUpg", "inst:turret", "rpc:Change", "rpc:Marker"}},
      {true, {"inst:station", "rpc:StUpg", "rpc:Marker"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.cleanup ? "cleanup" : "no cleanup");
    // A fresh rig for each case keeps view ids, actor numbers and cached events from carrying
    // over; the wait for "playerleft:2" needs the leaver to be actor 2 again.
    NetRig rig;
    TestPeer& host = rig.AddClient("Host");
    TestPeer& leaver = rig.AddClient("Leaver");
    std::string room = rig.Host(host, KeepingRoom(test.cleanup));
    ASSERT_TRUE(rig.Join(leaver, room));
    const int station = host->Instantiate("Station", {}, {});
    ASSERT_TRUE(rig.PumpUntil([&] { return leaver->FindView(station) != nullptr; }));
    leaver->Rpc(station, "StUpg", ERpcTarget::AllBuffered, {uint8_t(10)});
    const int turret = leaver->Instantiate("Turret", {}, {});
    leaver->Rpc(turret, "Change", ERpcTarget::AllBuffered, {int32_t(3)});
    // The turret's call is the last thing the leaver sends, so the test waits for it to reach the
    // host before the leaver goes.
    ASSERT_TRUE(rig.PumpUntil([&] { return host.rec->Saw("rpc:Change"); }));
    leaver->LeaveRoom();
    ASSERT_TRUE(rig.PumpUntil([&] { return host.rec->Saw("playerleft:2"); }));
    // Buffered after the leaver has gone, the marker closes the replay. Once the late joiner sees
    // it, whatever was to be replayed before it has arrived, and a missing event is really
    // missing.
    host->Rpc(station, "Marker", ERpcTarget::AllBuffered, {});

    TestPeer& late = rig.AddClient("Late");
    ASSERT_TRUE(rig.Join(late, room));
    ASSERT_TRUE(rig.PumpUntil([&] { return late.rec->Saw("rpc:Marker"); }));
    std::vector<std::string> seen;
    // Compares the whole sequence after "joined", so an extra or misplaced event fails as well as
    // a missing one. View ids are only known at run time and are swapped for fixed names first.
    for (size_t i = late.rec->Find("joined") + 1; i < late.rec->events.size(); ++i) {
      std::string event = late.rec->events[i];
      if (event == "inst:" + std::to_string(station)) event = "inst:station";
      if (event == "inst:" + std::to_string(turret)) event = "inst:turret";
      seen.push_back(event);
    }
    EXPECT_EQ(seen, test.lateSees);
  }
}

// Nine cached events split over two places and the room make 9 / (2 + 1) = 3 a share. The first
// visitor's three calls fill what the room may keep for leavers, so the second's two find no
// space.
TEST(NetLeaver, LeaversTogetherKeepNoMoreThanTheRoomsOwnShare) {
  netserver::RoomServerSettings settings;
  // Two places and the room: three events a share.
  settings.maxCachedEventsPerRoom = 9;
  NetRig rig(settings);
  TestPeer& host = rig.AddClient("Host");
  RoomOptions options = KeepingRoom(false);
  options.maxPlayers = 2;
  std::string room = rig.Host(host, options);
  const int station = host->Instantiate("Station", {}, {});
  // One visitor's whole stay: join, send the upgrades, wait until the host has them, leave. The
  // list must not be empty, because its last element is read. With two places in the room, a
  // visitor has to be gone before the next can join.
  auto visit = [&](const std::string& nick, std::vector<uint8_t> upgrades) {
    TestPeer& visitor = rig.AddClient(nick);
    ASSERT_TRUE(rig.Join(visitor, room));
    ASSERT_TRUE(rig.PumpUntil([&] { return visitor->FindView(station) != nullptr; }));
    for (uint8_t id : upgrades) visitor->Rpc(station, "Upg", ERpcTarget::AllBuffered, {id});
    // The size test comes first and keeps back() from being called on an empty list.
    ASSERT_TRUE(rig.PumpUntil([&] { return host.rec->rpcs.size() >= upgrades.size() &&
                                           host.rec->rpcs.back().args.at(0).AsByte() == upgrades.back(); }));
    visitor->LeaveRoom();
    ASSERT_TRUE(rig.PumpUntil([&] { return visitor.rec->leftRoom == 1; }));
    // Clearing the host's record lets the next visit count its own calls from zero.
    host.rec->rpcs.clear();
  };
  visit("First", {1, 2, 3});  // a whole share: the room keeps it all
  visit("Second", {4, 5});    // the room's share is full: these go, counted
  const auto& refusedBy = rig.Server().Stats().refusedBy;
  ASSERT_TRUE(rig.PumpUntil([&] { return refusedBy.count("left-behind calls over the room's share") == 1; }));

  TestPeer& late = rig.AddClient("Late");
  ASSERT_TRUE(rig.Join(late, room));
  // The late player is already in the room, so the marker needs no buffering here. It is sent
  // after the join and marks the end of the replay.
  host->Rpc(station, "Marker", ERpcTarget::Others, {});
  ASSERT_TRUE(rig.PumpUntil([&] { return late.rec->Saw("rpc:Marker"); }));
  std::vector<uint8_t> replayed;
  for (const NetRpcCall& call : late.rec->rpcs)
    if (call.method == "Upg") replayed.push_back(call.args.at(0).AsByte());
  EXPECT_EQ(replayed, (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace engine::nettest
