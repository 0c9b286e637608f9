// Network objects, remote calls, streams and scene loads between clients of one room.
#include <gtest/gtest.h>

#include "NetTestRig.h"

namespace engine::nettest {
namespace {

// Runs two or more clients against the rig's server and compares what each one's recorder heard.
// Calls such as Instantiate and Rpc take effect on the caller at once where it is a target, and
// reach the others through the server, so checks on receivers come after pumping. PumpUntil waits
// for something that must arrive; PumpFor gives time for something that must not. Clients that
// join late show what the server's cache kept. ShipList is the payload for the tests of custom
// argument types.
struct ShipList {
  std::vector<uint16_t> ids;
};

// Registration belongs to one client, so each side that sends or reads a ShipList needs its own
// call. One test leaves it out on the guest to get a type the receiver cannot read.
void RegisterShipList(NetClient& client) {
  client.RegisterCustomType<ShipList>(
      123,
      [](const ShipList& list, std::vector<uint8_t>& out) {
        wire::WireWriter w(out);
        // The count goes first so that the reader can check the length before it takes any id. The
        // ids {1, 2, 65535} become a count of 3 and six bytes.
        w.I32(static_cast<int32_t>(list.ids.size()));
        for (uint16_t id : list.ids) w.U16(id);
      },
      [](std::span<const uint8_t> bytes) -> std::optional<ShipList> {
        wire::WireReader r(bytes);
        int32_t count = r.I32();
        // The count comes from the sender and is checked before the loop uses it. The negative
        // test must come first, because the cast would turn -1 into a huge size. The rest must
        // match exactly: a count of 3 needs 6 bytes left, and 5 or 7 give nullopt.
        if (count < 0 || static_cast<size_t>(count) * 2 != r.Remaining()) return std::nullopt;
        ShipList list;
        for (int32_t i = 0; i < count; ++i) list.ids.push_back(r.U16());
        return list;
      });
}

/// A host and a guest in one room.
struct Pair {
  // Stays above the two references: members are initialised in declaration order, and AddClient
  // needs a finished rig.
  NetRig rig;
  TestPeer& host;
  TestPeer& guest;
  std::string room;

  // The host enters first, so it is actor 1 and the master, and the guest is actor 2. The tests
  // below use these numbers as constants.
  explicit Pair(RoomOptions options = {}) : host(rig.AddClient("Host")), guest(rig.AddClient("Guest")) {
    room = rig.Host(host, options);
    rig.Join(guest, room);
    // The guest can be in the room before the host has heard of it, so this waits for the host's
    // player list to show both. The result is not asserted, since gtest's ASSERT macros cannot be
    // used in a constructor; a failed setup shows in the test's own checks.
    rig.PumpUntil([&] { return host->CurrentRoom() && host->CurrentRoom()->players.size() == 2; });
  }
};

TEST(NetObjects, InstantiateReachesEveryPeerWithTheSameIdOwnerAndData) {
  Pair p;
  ASSERT_TRUE(p.guest->InRoom());
  std::vector<NetValue> data = {int32_t(7), int32_t(2), true};
  int id = p.host->Instantiate("Turret", {1.0f, 2.0f, 3.0f}, {0.0f, 0.7071f, 0.0f, 0.7071f}, 0, data);
  ASSERT_GT(id, 0);
  // The creator sees its own object inside the call.
  ASSERT_EQ(p.host.rec->instantiated.size(), 1u);
  EXPECT_EQ(p.host.rec->instantiated[0].viewId, id);
  EXPECT_TRUE(p.host->IsMine(id));

  ASSERT_TRUE(p.rig.PumpUntil([&] { return !p.guest.rec->instantiated.empty(); }));
  const NetViewInfo& seen = p.guest.rec->instantiated[0];
  EXPECT_EQ(seen.viewId, id);
  EXPECT_EQ(seen.creatorActor, 1);
  EXPECT_EQ(p.guest->OwnerOf(id), 1);
  EXPECT_FALSE(p.guest->IsMine(id));
  EXPECT_EQ(seen.templateName, "Turret");
  EXPECT_FLOAT_EQ(seen.position.y, 2.0f);
  EXPECT_FLOAT_EQ(seen.rotation.w, 0.7071f);
  ASSERT_EQ(seen.data.size(), 3u);
  EXPECT_EQ(seen.data[0].AsInt32(), 7);
  EXPECT_TRUE(seen.data[2].AsBool());
  EXPECT_NE(p.guest->FindView(id), nullptr);

  // View ids are grouped by actor, starting from actor x NetViewId::PerActor. The guest can
  // therefore pick an id by itself without meeting the host's, and the creator can be read back
  // from the number.
  int guestView = p.guest->Instantiate("Turret", {}, {});
  EXPECT_NE(guestView, id);
  EXPECT_EQ(NetViewId::CreatorOf(guestView), 2);
}

TEST(NetObjects, CallToAllRunsHereAtOnceAndElsewhereWithTheSender) {
  Pair p;
  int id = p.host->Instantiate("Bot", {}, {});
  ASSERT_TRUE(p.rig.PumpUntil([&] { return !p.guest.rec->instantiated.empty(); }));

  ASSERT_TRUE(p.guest->Rpc(id, "Change", ERpcTarget::All, {int32_t(4)}));
  ASSERT_EQ(p.guest.rec->rpcs.size(), 1u) << "ran inside the call";
  EXPECT_EQ(p.guest.rec->rpcs[0].senderActor, 2);
  ASSERT_TRUE(p.rig.PumpUntil([&] { return !p.host.rec->rpcs.empty(); }));
  const NetRpcCall& call = p.host.rec->rpcs[0];
  EXPECT_EQ(call.viewId, id);
  EXPECT_EQ(call.method, "Change");
  EXPECT_EQ(call.senderActor, 2);
  EXPECT_EQ(call.args.at(0).AsInt32(), 4);
  // Leaves time for an echo to arrive. Without the wait the next check could pass just because the
  // echo was still on its way.
  p.rig.PumpFor(50);
  EXPECT_EQ(p.guest.rec->rpcs.size(), 1u) << "not echoed back";
}

TEST(NetObjects, CallsGoToTheirTargets) {
  NetRig rig;
  TestPeer& a = rig.AddClient("A");
  TestPeer& b = rig.AddClient("B");
  TestPeer& c = rig.AddClient("C");
  std::string room = rig.Host(a);
  ASSERT_TRUE(rig.Join(b, room));
  ASSERT_TRUE(rig.Join(c, room));
  int id = a->Instantiate("Ship", {}, {});
  ASSERT_TRUE(rig.PumpUntil([&] { return b.rec->instantiated.size() == 1 && c.rec->instantiated.size() == 1; }));

  // A peer listed in runOn must run the call, and a peer left out must not, so one row checks both
  // directions.
  struct Case {
    TestPeer* caller;
    ERpcTarget target;
    std::string method;
    std::vector<TestPeer*> runOn;
  };
  const std::vector<Case> cases = {
      {&b, ERpcTarget::Others, "OthersFromB", {&a, &c}},
      {&b, ERpcTarget::MasterClient, "ReqTur", {&a}},
      {&a, ERpcTarget::MasterClient, "MasterToSelf", {&a}},
      {&c, ERpcTarget::All, "AllFromC", {&a, &b, &c}},
      {&c, ERpcTarget::OthersBuffered, "OthersBufferedFromC", {&a, &b}},
  };
  // The calls are sent together and checked afterwards. That works because each row has its own
  // method name, by which a recorder can tell them apart.
  for (const Case& test : cases) {
    ASSERT_TRUE((*test.caller)->Rpc(id, test.method, test.target, {uint8_t(9)})) << test.method;
  }
  // A fixed wait, because the rows also say where a call must not turn up, and there is no
  // condition to wait for in that case.
  rig.PumpFor(150);
  for (const Case& test : cases) {
    for (TestPeer* peer : {&a, &b, &c}) {
      auto methods = peer->rec->RpcMethods();
      // Exactly one: a target that ran the call locally and then again from the server would count
      // 2 and fail.
      bool ran = std::count(methods.begin(), methods.end(), test.method) == 1;
      bool expected = std::find(test.runOn.begin(), test.runOn.end(), peer) != test.runOn.end();
      EXPECT_EQ(ran, expected) << test.method << " on " << peer->client->NickName();
    }
  }
}

TEST(NetObjects, MasterOnlyCallsFromAnyoneElseAreDropped) {
  RoomOptions options;
  options.masterOnlyMethods = {"RPC_End"};
  Pair p(options);
  int id = p.host->Instantiate("Hub", {}, {});
  ASSERT_TRUE(p.rig.PumpUntil([&] { return !p.guest.rec->instantiated.empty(); }));
  // Rpc returns true although the call will be dropped, so the caller learns nothing from the
  // result. The drop shows in what the host hears.
  ASSERT_TRUE(p.guest->Rpc(id, "RPC_End", ERpcTarget::Others, {}));
  // Sent after RPC_End by the same peer. Its arrival shows that the guest's calls do get through,
  // so the count of 0 for RPC_End is not a matter of a slow link.
  ASSERT_TRUE(p.guest->Rpc(id, "Chat", ERpcTarget::Others, {}));
  ASSERT_TRUE(p.host->Rpc(id, "RPC_End", ERpcTarget::Others, {}));
  p.rig.PumpFor(150);
  auto hostHeard = p.host.rec->RpcMethods();
  EXPECT_EQ(std::count(hostHeard.begin(), hostHeard.end(), "RPC_End"), 0);
  EXPECT_EQ(std::count(hostHeard.begin(), hostHeard.end(), "Chat"), 1);
  auto guestHeard = p.guest.rec->RpcMethods();
  EXPECT_EQ(std::count(guestHeard.begin(), guestHeard.end(), "RPC_End"), 1);
}

TEST(NetObjects, ArgumentsKeepTheirTypesIncludingCustomOnes) {
  Pair p;
  RegisterShipList(*p.host.client);
  RegisterShipList(*p.guest.client);
  int id = p.host->Instantiate("ShipManager", {}, {});
  ShipList ships{{1, 2, 65535}};
  // The values make a mixed-up type visible: 200 read as a signed byte would be -56, and -300 does
  // not fit in one byte. 65535 in the ship list does the same for a signed 16-bit read.
  std::vector<NetValue> args = {int32_t(-5),
                                uint8_t(200),
                                true,
                                1.5f,
                                2.25,
                                "Con",
                                std::vector<uint8_t>{9, 8},
                                int16_t(-300),
                                NetValue::Custom(123, ships)};
  ASSERT_TRUE(p.host->Rpc(id, "Sync", ERpcTarget::Others, args));
  ASSERT_TRUE(p.rig.PumpUntil([&] { return !p.guest.rec->rpcs.empty(); }));
  const auto& got = p.guest.rec->rpcs[0].args;
  ASSERT_EQ(got.size(), args.size());
  // Stops one short of the end, because the custom value is unpacked and compared by its ids
  // below.
  for (size_t i = 0; i + 1 < args.size(); ++i) EXPECT_TRUE(got[i] == args[i]) << "argument " << i;
  const ShipList* list = got.back().GetCustom<ShipList>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->ids, ships.ids);

  // A value of an unregistered type cannot be sent.
  EXPECT_FALSE(p.host->Rpc(id, "Bad", ERpcTarget::Others, {NetValue::Custom(77, 5)}));
}

TEST(NetObjects, ACallWithATypeTheReceiverDoesNotKnowIsDropped) {
  Pair p;
  RegisterShipList(*p.host.client);
  int id = p.host->Instantiate("ShipManager", {}, {});
  // The host knows type 123, so the call is sent. The guest has no reader for it and has to give
  // up this one call without losing the connection or the calls behind it.
  ASSERT_TRUE(p.host->Rpc(id, "Ships", ERpcTarget::Others, {NetValue::Custom(123, ShipList{{4}})}));
  ASSERT_TRUE(p.host->Rpc(id, "After", ERpcTarget::Others, {int32_t(1)}));
  // Calls of one sender arrive in order, so once After is here, Ships has already been dealt with
  // and no further wait is needed.
  ASSERT_TRUE(p.rig.PumpUntil([&] { return !p.guest.rec->rpcs.empty(); }));
  EXPECT_EQ(p.guest.rec->RpcMethods(), std::vector<std::string>{"After"});
  EXPECT_EQ(p.guest->Stats().droppedPackets, 1u);
}

TEST(NetObjects, LateJoinerGetsTheCacheInSendOrderAfterEachView) {
  Pair p;
  int ship = p.host->Instantiate("Ship", {}, {});
  // Sent right after instantiation on the same channel: "Con" must never arrive before its view.
  p.host->Rpc(ship, "Con", ERpcTarget::AllBuffered, {"Host"});
  p.host->Rpc(ship, "Upg", ERpcTarget::OthersBuffered, {uint8_t(1)});
  // Reaches the guest, where it is the third call awaited below, but is not buffered, so the late
  // joiner must not hear it.
  p.host->Rpc(ship, "NotKept", ERpcTarget::Others, {});
  // The server orders the cache as calls reach it; wait for each sender's batch to land.
  ASSERT_TRUE(p.rig.PumpUntil([&] { return p.guest.rec->rpcs.size() == 3; }));
  int turret = p.guest->Instantiate("Turret", {}, {});
  p.guest->Rpc(turret, "Skn", ERpcTarget::AllBuffered, {std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7}});
  // The host's two calls are Con, which it ran itself, and Skn from the guest. Its own Upg and
  // NotKept went to the others and are not in its recorder.
  ASSERT_TRUE(p.rig.PumpUntil([&] { return p.host.rec->rpcs.size() == 2; }));
  p.host->Rpc(ship, "Upg", ERpcTarget::AllBuffered, {uint8_t(2)});
  ASSERT_TRUE(p.rig.PumpUntil([&] { return p.guest.rec->rpcs.size() == 4; }));

  TestPeer& late = p.rig.AddClient("Late");
  ASSERT_TRUE(p.rig.Join(late, p.room));
  ASSERT_TRUE(p.rig.PumpUntil([&] { return late.rec->rpcs.size() == 4; }));
  p.rig.PumpFor(50);
  // The second Upg comes after the turret although it belongs to the ship. The cache is one list
  // in order of arrival and is not grouped by view, so calls on different views keep their order
  // for a joiner.
  std::vector<std::string> expected = {"connected", "joined",  "inst:" + std::to_string(ship),
                                       "rpc:Con",   "rpc:Upg", "inst:" + std::to_string(turret),
                                       "rpc:Skn",   "rpc:Upg"};
  EXPECT_EQ(late.rec->events, expected);
  // Replayed calls carry the actor who first sent them, which lets a joiner treat them like live
  // ones.
  EXPECT_EQ(late.rec->rpcs[0].senderActor, 1);
  EXPECT_EQ(late.rec->rpcs[2].senderActor, 2);
  EXPECT_EQ(late.rec->rpcs[3].args.at(0).AsByte(), 2);
}

TEST(NetObjects, ClearingAViewsBufferedCallsKeepsTheViewForJoiners) {
  Pair p;
  int a = p.host->Instantiate("A", {}, {});
  int b = p.host->Instantiate("B", {}, {});
  p.host->Rpc(a, "Old", ERpcTarget::AllBuffered, {});
  p.host->Rpc(b, "Kept", ERpcTarget::AllBuffered, {});
  // Drops what has been buffered for this view so far. The view stays in the cache, and calls made
  // afterwards are buffered again, as New shows.
  ASSERT_TRUE(p.host->ClearBufferedRpcs(a));
  p.host->Rpc(a, "New", ERpcTarget::AllBuffered, {});
  // Only the owner or the master may clear: the guest's attempt changes nothing.
  p.guest->ClearBufferedRpcs(b);
  // The guest's request has to reach the server before Late joins. Otherwise Kept could be
  // replayed merely because the request had not been handled yet.
  p.rig.PumpFor(100);

  TestPeer& late = p.rig.AddClient("Late");
  ASSERT_TRUE(p.rig.Join(late, p.room));
  ASSERT_TRUE(p.rig.PumpUntil([&] { return late.rec->rpcs.size() == 2; }));
  p.rig.PumpFor(50);
  EXPECT_EQ(late.rec->instantiated.size(), 2u);
  EXPECT_EQ(late.rec->RpcMethods(), (std::vector<std::string>{"Kept", "New"}));
}

TEST(NetObjects, DestroyReachesEveryoneAndLeavesTheCache) {
  Pair p;
  int id = p.host->Instantiate("Ship", {}, {});
  p.host->Rpc(id, "Buffered", ERpcTarget::AllBuffered, {});
  // The guest must know the view before it tries to destroy it, so that the refusal below is about
  // its rights and not about an unknown id.
  ASSERT_TRUE(p.rig.PumpUntil([&] { return p.guest->FindView(id) != nullptr; }));
  EXPECT_FALSE(p.guest->Destroy(id)) << "not the owner, not the master";
  ASSERT_TRUE(p.host->Destroy(id));
  EXPECT_EQ(p.host.rec->destroyed, std::vector<int>{id});
  ASSERT_TRUE(p.rig.PumpUntil([&] { return !p.guest.rec->destroyed.empty(); }));
  EXPECT_EQ(p.guest->FindView(id), nullptr);

  TestPeer& late = p.rig.AddClient("Late");
  ASSERT_TRUE(p.rig.Join(late, p.room));
  // Nothing should come, so there is no condition to wait for. The pause gives leftovers in the
  // cache time to show.
  p.rig.PumpFor(100);
  EXPECT_TRUE(late.rec->instantiated.empty());
  EXPECT_TRUE(late.rec->rpcs.empty());
}

TEST(NetObjects, DestroyAllLocalForgetsViewsHereOnly) {
  Pair p;
  int mine = p.host->Instantiate("Mine", {}, {});
  p.guest->Instantiate("Theirs", {}, {});
  ASSERT_TRUE(p.rig.PumpUntil([&] { return p.host.rec->instantiated.size() == 2; }));
  // Takes views of both owners from the host's table, hence 2 destroyed. The guest is not told, so
  // this suits a client that clears its own scene, not the removal of an object from the room.
  p.host->DestroyAllLocal();
  EXPECT_EQ(p.host.rec->destroyed.size(), 2u);
  EXPECT_EQ(p.host->FindView(mine), nullptr);
  p.rig.PumpFor(100);
  EXPECT_TRUE(p.guest.rec->destroyed.empty());
  EXPECT_NE(p.guest->FindView(mine), nullptr);
}

TEST(NetObjects, RoomObjectsPassToTheNextMaster) {
  Pair p;
  EXPECT_EQ(p.guest->InstantiateRoomObject("Derelict", {}, {}), 0) << "master only";
  int derelict = p.host->InstantiateRoomObject("Derelict", {}, {});
  // Room objects have a range of their own, above the scene views and below PerActor, where the
  // ids of actor 1 begin. The range tells a room object from a player's object by number alone.
  ASSERT_GT(derelict, NetViewId::MaxSceneView);
  EXPECT_LT(derelict, NetViewId::PerActor);
  ASSERT_TRUE(p.rig.PumpUntil([&] { return p.guest->FindView(derelict) != nullptr; }));
  EXPECT_TRUE(p.guest->FindView(derelict)->IsRoomObject());
  // Actor 1 is the owner as the current master, not as the creator. That is why the object changes
  // hands below without a separate transfer.
  EXPECT_EQ(p.guest->OwnerOf(derelict), 1);

  p.host->LeaveRoom();
  ASSERT_TRUE(p.rig.PumpUntil([&] { return p.guest->IsMasterClient(); }));
  EXPECT_TRUE(p.guest->IsMine(derelict));
  EXPECT_NE(p.guest->FindView(derelict), nullptr) << "room objects outlive their creator";
  int next = p.guest->InstantiateRoomObject("Wreck", {}, {});
  // The new master must count on from the ids already used, since the first object is still in the
  // room and in the cache.
  EXPECT_GT(next, derelict);

  TestPeer& late = p.rig.AddClient("Late");
  ASSERT_TRUE(p.rig.Join(late, p.room));
  ASSERT_TRUE(p.rig.PumpUntil([&] { return late.rec->instantiated.size() == 2; }));
}

TEST(NetObjects, StreamsArriveInOrderWithSendTimeFromTheOwnerOnly) {
  // Each delivery mode gets a fresh room, so recorded streams and sequence numbers start from
  // nothing.
  for (EStreamDelivery delivery : {EStreamDelivery::Reliable, EStreamDelivery::UnreliableSequenced}) {
    Pair p;
    int id = p.host->Instantiate("Turret", {}, {});
    ASSERT_TRUE(p.rig.PumpUntil([&] { return p.guest->FindView(id) != nullptr; }));
    uint8_t counter = 0;
    p.host->SetStreamWriter(id, delivery, [&](std::vector<uint8_t>& out) {
      out = {++counter, 0xAB};
      return true;
    });
    // The guest writes for a view it does not control: nothing of it may reach the host.
    p.guest->SetStreamWriter(id, delivery, [](std::vector<uint8_t>& out) {
      out = {0xEE};
      return true;
    });
    ASSERT_TRUE(p.rig.PumpUntil([&] { return p.guest.rec->streams.size() >= 5; }));
    const auto& streams = p.guest.rec->streams;
    for (size_t i = 0; i < streams.size(); ++i) {
      EXPECT_EQ(streams[i].viewId, id);
      EXPECT_EQ(streams[i].sender, 1);
      EXPECT_EQ(streams[i].bytes.size(), 2u);
      if (i > 0) {
        // Greater, not greater by one: with UnreliableSequenced a message may be lost, but an
        // older one must not follow a newer one.
        EXPECT_GT(streams[i].bytes[0], streams[i - 1].bytes[0]);
        EXPECT_GE(streams[i].sendTime, streams[i - 1].sendTime);
      }
      EXPECT_LE(streams[i].sendTime, p.rig.Server().ServerTime());
    }
    // About ten a second: five messages take roughly 0.4 s of send time.
    EXPECT_NEAR(streams[4].sendTime - streams[0].sendTime, 0.4, 0.15);
    EXPECT_TRUE(p.host.rec->streams.empty());
  }
}

TEST(NetObjects, ServerDropsStreamsOfOthersAndStaleOnes) {
  Pair p;
  int id = p.host->Instantiate("Turret", {}, {});
  // Sends wire messages directly, so the test can choose the view id and the sequence number of a
  // stream itself.
  RawPeer raw;
  int rawActor = p.rig.RawJoin(raw, p.room);
  ASSERT_NE(rawActor, 0);
  ASSERT_TRUE(p.rig.PumpUntil([&] { return !raw.Of(wire::EOp::Instantiate).empty(); }));

  auto stream = [&](int viewId, uint32_t seq, uint8_t tag) {
    // The tag is the whole payload and identifies the message at the receiver. Unsequenced keeps
    // the transport from sorting or discarding by age, which leaves that decision to the sequence
    // number the server reads.
    std::vector<uint8_t> payload = {tag};
    raw.Send(wire::Encode(wire::StreamReqMsg{viewId, seq, 0.0, payload}), ETransportDelivery::Unsequenced);
  };
  // The total so far, so that the wait below looks for a rise and does not depend on earlier
  // refusals.
  uint64_t refused = p.rig.Server().Stats().refused;
  stream(id, 1, 0x01);  // the host's view
  ASSERT_TRUE(p.rig.PumpUntil([&] { return p.rig.Server().Stats().refused > refused; }));

  // An id in the raw peer's own range: for actor 3 it is 3 x PerActor + 1.
  int own = rawActor * NetViewId::PerActor + 1;
  wire::InstantiateReqMsg inst;
  inst.viewId = own;
  inst.templateName = "Raw";
  raw.Send(wire::Encode(inst));
  ASSERT_TRUE(p.rig.PumpUntil([&] { return p.guest->FindView(own) != nullptr; }));
  // Starts at 5 to leave a lower number for the stale message. After 5 the server drops 4 and
  // passes on 6.
  stream(own, 5, 0x05);
  // 5 must have been passed on before 4 is sent. Unsequenced messages may overtake each other, and
  // a 4 that came first would not be stale.
  p.rig.PumpUntil([&] { return !p.guest.rec->streams.empty(); });
  stream(own, 4, 0x04);  // older than one already passed on
  stream(own, 6, 0x06);
  ASSERT_TRUE(p.rig.PumpUntil([&] { return p.guest.rec->streams.size() >= 2; }));
  p.rig.PumpFor(50);
  std::vector<uint8_t> tags;
  for (const auto& s : p.guest.rec->streams) tags.push_back(s.bytes.at(0));
  EXPECT_EQ(tags, (std::vector<uint8_t>{0x05, 0x06}));
  EXPECT_EQ(p.rig.Server().Stats().staleStreams, 1u);
  EXPECT_TRUE(p.host.rec->streams.size() == 2u);
}

TEST(NetObjects, MasterLoadsALevelMembersFollowAndLateJoinersGetIt) {
  Pair p;
  EXPECT_FALSE(p.guest->LoadLevel(2)) << "master only";
  ASSERT_TRUE(p.host->LoadLevel(2));
  // The master's own load runs inside the call, while the guest's waits for the message, hence the
  // pump in between.
  EXPECT_EQ(p.host.rec->levels, std::vector<int>{2});
  ASSERT_TRUE(p.rig.PumpUntil([&] { return !p.guest.rec->levels.empty(); }));
  EXPECT_EQ(p.guest.rec->levels, std::vector<int>{2});
  EXPECT_EQ(p.guest->CurrentRoom()->levelIndex, 2);

  int id = p.host->Instantiate("Station", {}, {});
  p.host->Rpc(id, "StUpg", ERpcTarget::AllBuffered, {uint8_t(10)});
  p.rig.PumpFor(50);

  // The late joiner pauses its queue while "loading"; the cache waits for it.
  TestPeer& late = p.rig.AddClient("Late");
  struct Loader : NetListener {
    NetClient* client = nullptr;
    // Pausing inside the callback stops the queue right behind the level message. If the test
    // paused after its wait, the cached objects could already have been delivered.
    void OnLevelLoad(int) override { client->SetMessageQueueRunning(false); }
  } loader;
  // Must be set before the join, because OnLevelLoad uses the pointer as soon as the cached level
  // arrives.
  loader.client = late.client.get();
  late->AddListener(&loader);
  ASSERT_TRUE(p.rig.Join(late, p.room));
  ASSERT_TRUE(p.rig.PumpUntil([&] { return !late.rec->levels.empty(); }));
  // Long enough for the cached view and call to arrive while paused. They must be kept, not lost:
  // the event list at the end shows them in order after the queue runs again.
  p.rig.PumpFor(100);
  EXPECT_TRUE(late.rec->instantiated.empty()) << "held while the scene loads";
  late->SetMessageQueueRunning(true);
  ASSERT_TRUE(p.rig.PumpUntil([&] { return !late.rec->rpcs.empty(); }));
  EXPECT_EQ(late.rec->events,
            (std::vector<std::string>{"connected", "joined", "level:2", "inst:" + std::to_string(id), "rpc:StUpg"}));
}

TEST(NetObjects, SceneViewsTakeCallsWithoutInstantiation) {
  Pair p;
  // A scene view has a fixed number known to both sides beforehand, so neither client creates it
  // before the call.
  const int chat = 5;
  ASSERT_TRUE(p.guest->Rpc(chat, "MyMsg", ERpcTarget::OthersBuffered, {"hello"}));
  ASSERT_TRUE(p.rig.PumpUntil([&] { return !p.host.rec->rpcs.empty(); }));
  EXPECT_EQ(p.host.rec->rpcs[0].args.at(0).AsString(), "hello");
  EXPECT_EQ(p.host->OwnerOf(chat), 1) << "scene views belong to the master";
}

}  // namespace
}  // namespace engine::nettest
