// Player time-to-live: dropped players stay inactive, rejoin as the same actor, or leave at expiry.
#include <gtest/gtest.h>

#include "NetTestRig.h"

namespace engine::nettest {
namespace {

// Drops players from a room, brings them back and follows this from both ends. The client and the
// server notice a lost link separately; after that the server keeps the place as inactive until
// playerTtlMs runs out. What ReconnectAndRejoin achieves depends on which of these points has been
// passed. The two helpers here set how quickly they come, and the host's recorder shows them as
// "playerleft:2:inactive", "playerleft:2" and "entered:2". The last test uses the same setup for
// calls reserved to an object's owner.
netserver::RoomServerSettings QuickDropServer() {
  netserver::RoomServerSettings settings;
  // Notice dead links within about a second.
  settings.peerTimeoutMinMs = 200;
  settings.peerTimeoutMaxMs = 600;
  return settings;
}

// With a playerTtlMs of 0 a leaver is gone at once. The cleanup flag decides about its objects at
// that final point: true removes them from the room and the cache, false leaves them to the
// master.
RoomOptions TtlRoom(uint32_t playerTtlMs, bool cleanup) {
  RoomOptions options;
  options.playerTtlMs = playerTtlMs;
  options.emptyRoomTtlMs = 1000;
  options.cleanupCacheOnLeave = cleanup;
  return options;
}

// Copies the events from index from onwards, which must not be past the end. It separates what
// followed a rejoin from what the same recorder had collected before.
std::vector<std::string> After(const std::vector<std::string>& events, size_t from) {
  return {events.begin() + static_cast<std::ptrdiff_t>(from), events.end()};
}

// A master alone in its room hears nothing but the time pongs, and a jittery link can thin those
// out for seconds: the server acknowledging its traffic is enough to stay.
TEST(NetRejoin, APlayerTheServerHasNothingToTellStaysConnected) {
  NetRig rig;
  TestPeer& host = rig.AddClient("Host", "8", [](NetClientSettings& s) {
    s.disconnectTimeoutMs = 400;
    s.timePingSeconds = 60;  // after the first quick samples, no pong for a minute
  });
  ASSERT_FALSE(rig.Host(host).empty());
  // More than seven times the 400 ms time-out, while the next pong is a minute away. A client that
  // counted messages alone would have given up by now.
  rig.PumpFor(3000);
  EXPECT_TRUE(host.rec->disconnects.empty());
  EXPECT_TRUE(host->InRoom());
}

TEST(NetRejoin, DroppedPlayerRejoinsAsTheSameActorWithTheFullCache) {
  NetRig rig(QuickDropServer());
  TestPeer& host = rig.AddClient("Host");
  TestPeer& guest = rig.AddClient("Guest");
  // 5000 ms leaves ample time to come back after the server notices the loss, and with cleanup off
  // the guest's objects stay cached either way.
  std::string room = rig.Host(host, TtlRoom(5000, false));
  ASSERT_TRUE(rig.Join(guest, room));
  int ship = host->Instantiate("Ship", {}, {});
  host->Rpc(ship, "Con", ERpcTarget::AllBuffered, {"Host"});
  ASSERT_TRUE(rig.PumpUntil([&] { return guest.rec->rpcs.size() == 1; }));
  int turret = guest->Instantiate("Turret", {}, {}, 0, {int32_t(3), int32_t(1), false});
  guest->Rpc(turret, "Skn", ERpcTarget::OthersBuffered, {std::vector<uint8_t>{5}});
  ASSERT_TRUE(guest->SetPlayerProperties({{"ready", true}}));
  // The call and the property must have passed through the server before the link is cut, or they
  // would be missing after the rejoin. The host's two calls are its own Con and the guest's Skn.
  ASSERT_TRUE(rig.PumpUntil([&] { return host.rec->rpcs.size() == 2 && !host.rec->playerProps.empty(); }));

  // Cuts the link without a goodbye, so each side has to find out through its own time-out. That
  // is why the guest and the host are awaited separately.
  guest->SimulateConnectionLoss();
  ASSERT_TRUE(rig.PumpUntil([&] { return !guest.rec->disconnects.empty(); }));
  EXPECT_EQ(guest.rec->disconnects[0], EDisconnectCause::ClientTimeout);
  ASSERT_TRUE(rig.PumpUntil([&] { return host.rec->Saw("playerleft:2:inactive"); }, 3000));
  const NetPlayer* inactive = host->CurrentRoom()->Player(2);
  ASSERT_NE(inactive, nullptr) << "an inactive player stays in the room";
  EXPECT_TRUE(inactive->isInactive);
  EXPECT_NE(host->FindView(turret), nullptr);

  // The cache will send the guest its old views again, its own included, so the old copies are
  // dropped first.
  guest->DestroyAllLocal();
  // Taken after DestroyAllLocal, so that whatever it recorded stays out of the comparison below.
  size_t mark = guest.rec->events.size();
  ASSERT_TRUE(guest->ReconnectAndRejoin());
  // The recorder still holds the ship and the turret from before the loss, so the two replayed
  // ones bring it to 4.
  ASSERT_TRUE(rig.PumpUntil([&] { return guest->InRoom() && guest.rec->instantiated.size() >= 4; }));
  rig.PumpFor(50);
  EXPECT_EQ(guest->LocalActorNumber(), 2);
  EXPECT_EQ(After(guest.rec->events, mark),
            (std::vector<std::string>{"joined", "inst:" + std::to_string(ship), "rpc:Con",
                                      "inst:" + std::to_string(turret), "rpc:Skn"}))
      << "the whole cache, own objects and calls included";
  EXPECT_EQ(guest.rec->instantiated.back().data.at(0).AsInt32(), 3);
  EXPECT_TRUE(guest->LocalPlayer().properties.at("ready").AsBool()) << "properties kept with the place";
  EXPECT_TRUE(guest->IsMine(turret));

  ASSERT_TRUE(rig.PumpUntil([&] { return host.rec->Saw("entered:2"); }));
  EXPECT_FALSE(host->CurrentRoom()->Player(2)->isInactive);
  int another = guest->Instantiate("Turret", {}, {});
  EXPECT_GT(another, turret) << "a rejoiner's new views never reuse its old ids";
  ASSERT_TRUE(rig.PumpUntil([&] { return host->FindView(another) != nullptr; }));
}

// Places kept for rejoin cost the server memory and places, so one address keeps at most so
// many: with a limit of two, the first two players from here who step out keep theirs and the
// third leaves for good.
TEST(NetRejoin, PlacesKeptForRejoinStopAtTheLimitPerAddress) {
  netserver::RoomServerSettings settings;
  settings.maxKeptPlacesPerAddress = 2;
  NetRig rig(settings);
  TestPeer& host = rig.AddClient("Host");
  // A minute keeps the places from expiring during the test. An expired one would free a place
  // under the limit, and the third guest could then keep its own.
  std::string room = rig.Host(host, TtlRoom(60000, false));
  std::vector<TestPeer*> guests;
  for (const char* nick : {"Ann", "Ben", "Cid"}) {
    guests.push_back(&rig.AddClient(nick));
    ASSERT_TRUE(rig.Join(*guests.back(), room)) << nick;
  }
  struct Step {
    int actor;
    bool kept;
  };
  // The host is actor 1 and the guests join in turn, which makes them 2, 3 and 4.
  const Step steps[] = {{2, true}, {3, true}, {4, false}};
  for (size_t i = 0; i < guests.size(); ++i) {
    TestPeer& guest = *guests[i];
    ASSERT_EQ(guest->LocalActorNumber(), steps[i].actor);
    // The argument true asks for the place to be kept, unlike the plain LeaveRoom(), which gives
    // it up. The call succeeds for the third guest too; the limit shows in what the host is told.
    ASSERT_TRUE(guest->LeaveRoom(true));
    const std::string left = "playerleft:" + std::to_string(steps[i].actor);
    // Waits for either form of the event, so a wrong outcome fails at the comparison below and not
    // as a time-out.
    ASSERT_TRUE(rig.PumpUntil([&] { return host.rec->Saw(left) || host.rec->Saw(left + ":inactive"); })) << left;
    EXPECT_EQ(host.rec->Saw(left + ":inactive"), steps[i].kept) << left;
    const NetPlayer* player = host->CurrentRoom()->Player(steps[i].actor);
    EXPECT_EQ(player != nullptr, steps[i].kept) << left;
  }
}

TEST(NetRejoin, RejoinBeforeTheServerNoticesTakesOverTheOldConnection) {
  NetRig rig;  // default time-outs: the server would need seconds to notice
  TestPeer& host = rig.AddClient("Host");
  TestPeer& guest = rig.AddClient("Guest");
  std::string room = rig.Host(host, TtlRoom(120000, false));
  ASSERT_TRUE(rig.Join(guest, room));
  guest->SimulateConnectionLoss();
  ASSERT_TRUE(rig.PumpUntil([&] { return !guest.rec->disconnects.empty(); }));
  ASSERT_TRUE(guest->ReconnectAndRejoin());
  // The short limit is part of the test: the rejoin has to replace the old connection without
  // waiting for it to time out.
  ASSERT_TRUE(rig.PumpUntil([&] { return guest->InRoom(); }, 2000));
  EXPECT_EQ(guest->LocalActorNumber(), 2);
  ASSERT_TRUE(rig.PumpUntil([&] { return host.rec->Saw("entered:2"); }));
  // The host still hears that the player went inactive, so code that pairs leaving with entering
  // works for a takeover as well.
  EXPECT_TRUE(host.rec->Saw("playerleft:2:inactive"));
  // The old connection is no longer counted; with it there would be 3.
  EXPECT_EQ(rig.Server().UserCount(), 2);
}

TEST(NetRejoin, DroppedMasterHandsOverAndDoesNotTakeItBackOnRejoin) {
  NetRig rig(QuickDropServer());
  TestPeer& host = rig.AddClient("Host");
  TestPeer& guest = rig.AddClient("Guest");
  std::string room = rig.Host(host, TtlRoom(5000, false));
  ASSERT_TRUE(rig.Join(guest, room));
  host->SimulateConnectionLoss();
  // The role moves when the server notices the loss, not when the place expires: the wait of 3000
  // ms is shorter than the 5000 ms the place is kept.
  ASSERT_TRUE(rig.PumpUntil([&] { return guest->IsMasterClient(); }, 3000));
  EXPECT_EQ(guest.rec->masterSwitches, std::vector<int>{2});
  // The host must have noticed its own loss as well, because ReconnectAndRejoin refuses while the
  // client still counts as connected.
  ASSERT_TRUE(rig.PumpUntil([&] { return !host.rec->disconnects.empty(); }));
  ASSERT_TRUE(host->ReconnectAndRejoin());
  ASSERT_TRUE(rig.PumpUntil([&] { return host->InRoom(); }));
  // The room has a working master by now, so the rejoined host takes the role from the room like
  // any other member.
  EXPECT_EQ(host->CurrentRoom()->masterActor, 2);
  EXPECT_FALSE(host->IsMasterClient());
}

TEST(NetRejoin, TimeToLiveExpiryRemovesThePlayerAndWithCleanupItsObjects) {
  NetRig rig(QuickDropServer());
  TestPeer& host = rig.AddClient("Host");
  TestPeer& guest = rig.AddClient("Guest");
  // Short enough to expire within the test; the 4000 ms wait below covers both the time to notice
  // the loss and these 300 ms.
  std::string room = rig.Host(host, TtlRoom(300, true));
  ASSERT_TRUE(rig.Join(guest, room));
  int turret = guest->Instantiate("Turret", {}, {});
  int hostShip = host->Instantiate("Ship", {}, {});
  // Gives the cache a call whose sender will leave while its view stays, the mixed case that the
  // last check looks at.
  guest->Rpc(hostShip, "Upg", ERpcTarget::AllBuffered, {uint8_t(1)});
  ASSERT_TRUE(rig.PumpUntil([&] { return host->FindView(turret) && !host.rec->rpcs.empty(); }));

  guest->SimulateConnectionLoss();
  // Without the suffix this is the final departure, which comes after the inactive one.
  ASSERT_TRUE(rig.PumpUntil([&] { return host.rec->Saw("playerleft:2"); }, 4000));
  EXPECT_TRUE(host.rec->Saw("playerleft:2:inactive")) << "inactive first, then gone";
  EXPECT_EQ(host->CurrentRoom()->Player(2), nullptr);
  EXPECT_EQ(host.rec->destroyed, std::vector<int>{turret});

  // Starts without complaint, since the client still remembers its room. That the place has
  // expired is known to the server, so the refusal comes as a failed join.
  ASSERT_TRUE(guest->ReconnectAndRejoin());
  ASSERT_TRUE(rig.PumpUntil([&] { return guest.rec->joinFailCode != 0; }));
  EXPECT_EQ(guest.rec->joinFailCode, NetError::RejoinNotPossible);

  TestPeer& late = rig.AddClient("Late");
  ASSERT_TRUE(rig.Join(late, room));
  rig.PumpFor(100);
  EXPECT_EQ(late.rec->instantiated.size(), 1u) << "the leaver's objects are gone from the cache";
  // Its upgrade of the host's ship is the ship's state now, which stays.
  EXPECT_EQ(late.rec->RpcMethods(), std::vector<std::string>{"Upg"});
}

TEST(NetRejoin, WithoutCleanupALeaversObjectsStayUnderTheMaster) {
  NetRig rig;
  TestPeer& host = rig.AddClient("Host");
  TestPeer& guest = rig.AddClient("Guest");
  std::string room = rig.Host(host, TtlRoom(0, false));
  ASSERT_TRUE(rig.Join(guest, room));
  int turret = guest->Instantiate("Turret", {}, {});
  ASSERT_TRUE(rig.PumpUntil([&] { return host->FindView(turret) != nullptr; }));
  guest->LeaveRoom();
  ASSERT_TRUE(rig.PumpUntil([&] { return host.rec->Saw("playerleft:2"); }));
  EXPECT_NE(host->FindView(turret), nullptr);
  // With actor 2 gone the master controls the turret, and this is also what lets it destroy the
  // object on the next line.
  EXPECT_TRUE(host->IsMine(turret));
  EXPECT_TRUE(host->Destroy(turret));
}

TEST(NetRejoin, RejoinNeedsSomethingToRejoin) {
  NetRig rig;
  TestPeer& fresh = rig.AddClient("Fresh");
  EXPECT_FALSE(fresh->ReconnectAndRejoin()) << "never in a room";
  TestPeer& host = rig.AddClient("Host");
  rig.Host(host, TtlRoom(5000, false));
  EXPECT_FALSE(host->ReconnectAndRejoin()) << "still connected";
  // Gives up the place although the room would keep it for 5000 ms, so the client has nothing left
  // to return to.
  host->LeaveRoom();
  ASSERT_TRUE(rig.PumpUntil([&] { return host.rec->leftRoom == 1; }));
  host->Disconnect();
  // Lets the disconnect finish, so that the refusal below does not come from still being
  // connected.
  rig.PumpFor(20);
  EXPECT_FALSE(host->ReconnectAndRejoin()) << "left for good";
}

}  // namespace
}  // namespace engine::nettest

namespace engine::nettest {
namespace {

// The guest owns the turret and the host is the master, so the host's calls show whether a right
// comes from owning the view or from the role. They are tried once with the owner present and once
// after it has dropped.
TEST(NetOwnership, OwnerOnlyCallsComeFromTheControllerAndADroppedOwnersObjectsPassAtOnce) {
  NetRig rig(QuickDropServer());
  TestPeer& host = rig.AddClient("Host");
  TestPeer& guest = rig.AddClient("Guest");
  RoomOptions options = TtlRoom(5000, false);
  options.ownerOnlyMethods = {"Upg", "Sync"};
  std::string room = rig.Host(host, options);
  ASSERT_TRUE(rig.Join(guest, room));
  int turret = guest->Instantiate("Turret", {}, {});
  ASSERT_TRUE(rig.PumpUntil([&] { return host->FindView(turret) != nullptr; }));

  // The master is not the owner: its upgrade of the guest's turret is refused, and it is told.
  ASSERT_TRUE(host->Rpc(turret, "Upg", ERpcTarget::AllBuffered, {uint8_t(3)}));
  // AllBuffered has already run on the host when the server refuses it. The refusal therefore
  // brings back the view, the method and the arguments, enough to find that call and reverse it.
  ASSERT_TRUE(rig.PumpUntil([&] { return !host.rec->refusals.empty(); }));
  EXPECT_EQ(host.rec->refusals[0].request, "call");
  EXPECT_EQ(host.rec->refusals[0].viewId, turret);
  EXPECT_EQ(host.rec->refusals[0].method, "Upg");
  EXPECT_EQ(host.rec->refusals[0].args, std::vector<NetValue>{uint8_t(3)}) << "so the sender can undo it";
  // Other calls on the view stay open to anyone.
  ASSERT_TRUE(host->Rpc(turret, "Other", ERpcTarget::Others, {}));
  ASSERT_TRUE(guest->Rpc(turret, "Upg", ERpcTarget::Others, {uint8_t(4)}));
  ASSERT_TRUE(rig.PumpUntil([&] { return host.rec->Saw("rpc:Upg"); }));
  // Other was sent after the refused Upg by the same peer. Once it is here, an Upg that had been
  // let through would be here too.
  ASSERT_TRUE(rig.PumpUntil([&] { return guest.rec->Saw("rpc:Other"); }));
  EXPECT_EQ(guest.rec->RpcMethods(), (std::vector<std::string>{"Other"})) << "the refused call reached nobody";
  EXPECT_TRUE(guest.rec->refusals.empty());

  // The owner drops: its turret is the master's at once, on the server and on the master's client.
  guest->SimulateConnectionLoss();
  ASSERT_TRUE(rig.PumpUntil([&] { return host.rec->Saw("playerleft:2:inactive"); }, 3000));
  EXPECT_TRUE(host->IsMine(turret));
  // Counted here because the earlier refusal stays in the list; the check below must see that
  // nothing is added to it.
  size_t refused = host.rec->refusals.size();
  // Sync is reserved to the owner just like Upg, which this same peer was refused on this same
  // view. It passes now because the owner is inactive, even though the guest's place is still
  // kept.
  ASSERT_TRUE(host->Rpc(turret, "Sync", ERpcTarget::Others, {int32_t(1)}));
  rig.PumpFor(100);
  EXPECT_EQ(host.rec->refusals.size(), refused) << "the master may now make the owner's calls";
}

}  // namespace
}  // namespace engine::nettest
