// Hostile traffic: garbage, truncation, huge counts, floods, forged requests, a lying server.
#include <gtest/gtest.h>

#include <random>

#include "NetTestRig.h"

namespace engine::nettest {
namespace {

/// Valid client packets of every kind, to be cut short and bit-flipped.
std::vector<std::vector<uint8_t>> SampleClientPackets(int viewId) {
  // Each message gets non-empty fields where it has room for them, so the prefixes cut from it end
  // inside names, property maps and value lists as well as inside fixed-size numbers.
  wire::CreateRoomMsg create;
  create.name = "x";
  wire::EncodeProps({{"k", int32_t(1)}}, nullptr, create.roomProps);
  create.lobbyKeys = {"k"};
  wire::InstantiateReqMsg inst;
  inst.viewId = viewId;
  inst.templateName = "T";
  wire::EncodeValues(std::vector<NetValue>{int32_t(1), "s"}, nullptr, inst.data);
  wire::RpcReqMsg rpc;
  rpc.viewId = viewId;
  rpc.method = "M";
  wire::EncodeValues(std::vector<NetValue>{std::vector<uint8_t>{1, 2}}, nullptr, rpc.args);
  wire::SetRoomPropsMsg props;
  wire::EncodeProps({{"a", 1.5f}}, nullptr, props.props);
  std::vector<uint8_t> payload = {1, 2, 3};
  return {
      wire::Encode(wire::HelloMsg{wire::kProtocolVersion, "8", 1.0}),
      wire::Encode(create),
      wire::Encode(wire::JoinRoomMsg{"x", "n", {}, 0, 0}),
      wire::Encode(props),
      wire::Encode(inst),
      wire::Encode(rpc),
      wire::Encode(wire::StreamReqMsg{viewId, 1, 0.0, payload}),
      wire::Encode(wire::DestroyReqMsg{viewId}),
      wire::Encode(wire::ClearRpcsReqMsg{viewId}),
      wire::Encode(wire::SetRoomFlagsMsg{wire::kRoomOpen, 0}),
      wire::Encode(wire::LoadLevelReqMsg{3}),
  };
}

/// Counts that promise far more than the packet holds.
std::vector<std::vector<uint8_t>> LyingCountPackets() {
  std::vector<std::vector<uint8_t>> packets;
  for (wire::EOp op : {wire::EOp::SetRoomProps, wire::EOp::SetPlayerProps}) {
    // The five bytes after the opcode are a count in groups of seven bits, lowest first: four
    // times 0xFF gives 28 set bits and 0x0F adds four more, so 2^32-1. Only one short key follows,
    // so a reader that reserves space from the count before checking what is left would try to
    // allocate billions of entries.
    std::vector<uint8_t> p = {static_cast<uint8_t>(op), 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 1, 'k'};
    packets.push_back(p);
  }
  // An RPC whose argument list claims 2^32-1 values, and one whose text claims 1 GiB.
  std::vector<uint8_t> rpc = {
      static_cast<uint8_t>(wire::EOp::RpcReq), 1, 0, 0, 0, 0, 1, 'M', 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
  packets.push_back(rpc);
  // The length sits where the method name starts. The four 0x80 bytes add nothing but shift the
  // last group by 28 bits, so 0x04 becomes 4 * 2^28 = 2^30 bytes, and no text follows it.
  std::vector<uint8_t> text = {static_cast<uint8_t>(wire::EOp::RpcReq), 1, 0, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x04};
  packets.push_back(text);
  return packets;
}

// Raises the rate and violation limits so far that hundreds of bad packets cannot get the sender
// disconnected. Otherwise the connection would close after the first few and the rest would never
// reach the parser.
netserver::RoomServerSettings TolerantServer() {
  netserver::RoomServerSettings settings;
  settings.maxViolations = 1000000;
  settings.messagesPerSecond = 1e9;
  settings.messageBurst = 1e9;
  settings.bytesPerSecond = 1e12;
  settings.byteBurst = 1e12;
  return settings;
}

TEST(NetAbuse, GarbageIsDroppedAndTheRoomPlaysOn) {
  NetRig rig(TolerantServer());
  TestPeer& host = rig.AddClient("Host");
  TestPeer& guest = rig.AddClient("Guest");
  std::string room = rig.Host(host);
  ASSERT_TRUE(rig.Join(guest, room));
  int view = host->Instantiate("Ship", {}, {});
  // The guest calls this view at the end of the test, so it has to know the view before the
  // hostile traffic starts.
  ASSERT_TRUE(rig.PumpUntil([&] { return guest->FindView(view) != nullptr; }));

  RawPeer raw;
  int rawActor = rig.RawJoin(raw, room);
  ASSERT_NE(rawActor, 0);
  // The fixed seed gives the same junk in each run, so a failure can be repeated.
  std::mt19937 random(1234);
  auto send = [&](const std::vector<uint8_t>& bytes, bool unsequenced) {
    if (bytes.empty()) return;
    raw.Send(bytes, unsequenced ? ETransportDelivery::Unsequenced : ETransportDelivery::Reliable);
  };
  for (int i = 0; i < 400; ++i) {
    std::vector<uint8_t> junk(1 + random() % 200);
    for (uint8_t& b : junk) b = static_cast<uint8_t>(random());
    send(junk, i % 2 == 1);
    if (i % 50 == 0) rig.PumpOnce();
  }
  // The view id lies in the raw peer's own range, so an undamaged id does not get the packet
  // turned down for belonging to someone else.
  for (const auto& packet : SampleClientPackets(rawActor * NetViewId::PerActor + 1)) {
    // Sends each proper prefix, from one byte up to one byte short of the whole; a 10-byte packet
    // gives nine. The complete packet is not sent here.
    for (size_t cut = 1; cut < packet.size(); ++cut) send({packet.begin(), packet.begin() + cut}, false);
    for (int flip = 0; flip < 20; ++flip) {
      std::vector<uint8_t> bent = packet;
      // The mask is between 1 and 255, never 0, so the chosen byte really changes. The result may
      // still be a well-formed packet with another value in it, which is why the malformed count
      // below is checked only against a lower bound.
      bent[random() % bent.size()] ^= static_cast<uint8_t>(1 + random() % 255);
      send(bent, flip % 2 == 1);
    }
    rig.PumpOnce();
  }
  for (const auto& packet : LyingCountPackets()) send(packet, false);
  send(std::vector<uint8_t>(70 * 1024, 0x0D), false);
  // The 71,680-byte packet goes out last, so waiting for its counter also gives the earlier ones
  // time to be handled. A timeout is not asserted here; the check on the oversized count reports
  // it.
  rig.PumpUntil([&] { return rig.Server().Stats().oversized > 0; }, 3000);

  const auto& stats = rig.Server().Stats();
  EXPECT_GT(stats.malformed, 100u);
  EXPECT_EQ(stats.oversized, 1u);
  EXPECT_EQ(host->Stats().droppedPackets, 0u) << "nothing malformed was passed on";
  EXPECT_EQ(guest->Stats().droppedPackets, 0u);

  // The room still works for its players.
  ASSERT_TRUE(host->InRoom());
  ASSERT_TRUE(guest->Rpc(view, "StillHere", ERpcTarget::Others, {int32_t(1)}));
  EXPECT_TRUE(rig.PumpUntil([&] {
    auto methods = host.rec->RpcMethods();
    // Looks for the name instead of counting calls, because a bent RPC from the raw peer may still
    // be valid and reach the host too.
    return std::find(methods.begin(), methods.end(), "StillHere") != methods.end();
  }));
  TestPeer& late = rig.AddClient("Late");
  EXPECT_TRUE(rig.Join(late, room));
}

// Shows that going over the message budget counts as violations, and that enough of them end the
// connection of the flooding peer while the room and its host carry on.
TEST(NetAbuse, FloodingClosesTheConnection) {
  netserver::RoomServerSettings settings;
  // These limits hold for the host as well, so its own traffic has to stay below 20 messages a
  // second for it to remain connected.
  settings.messagesPerSecond = 20;
  settings.messageBurst = 20;
  settings.maxViolations = 30;
  NetRig rig(settings);
  TestPeer& host = rig.AddClient("Host");
  std::string room = rig.Host(host);
  RawPeer raw;
  ASSERT_NE(rig.RawJoin(raw, room), 0);
  // The pings are queued with no pumping in between, so they arrive almost at once. About 20 fit
  // in the burst, and the remaining 180 or so are far more than the 30 violations allowed.
  for (int i = 0; i < 200; ++i) raw.Send(wire::Encode(wire::TimePingMsg{0.0}), ETransportDelivery::Unsequenced);
  ASSERT_TRUE(rig.PumpUntil([&] { return raw.disconnected; }));
  EXPECT_EQ(raw.disconnectCode, static_cast<uint32_t>(wire::EDisconnectCode::Abuse));
  EXPECT_EQ(rig.Server().Stats().kicked, 1u);
  EXPECT_GT(rig.Server().Stats().rateLimited, 0u);
  // The raw peer joined second, so it is actor 2.
  ASSERT_TRUE(rig.PumpUntil([&] { return host.rec->Saw("playerleft:2"); }));
  EXPECT_TRUE(host->InRoom());
}

TEST(NetAbuse, ForgedRequestsAreRefusedAndReachNobody) {
  NetRig rig;
  TestPeer& host = rig.AddClient("Host");
  std::string room = rig.Host(host);
  int hostView = host->Instantiate("Ship", {}, {});
  int roomView = host->InstantiateRoomObject("Derelict", {}, {});
  TestPeer& elsewhere = rig.AddClient("Elsewhere");
  std::string otherRoom = rig.Host(elsewhere);
  // Both hosts are actor 1 in their own rooms, so their first views share an id. This one uses up
  // that id, and the next view gets one that is unknown in the host's room.
  elsewhere->Instantiate("Near", {}, {});
  // Ids are per room: the host's room has no view with this one.
  int otherView = elsewhere->Instantiate("Far", {}, {});
  rig.PumpFor(50);

  RawPeer raw;
  int actor = rig.RawJoin(raw, room);
  // Later checks rely on this number, among them the expected last event "entered:2".
  ASSERT_EQ(actor, 2);
  wire::InstantiateReqMsg stolenId;
  stolenId.viewId = 1 * NetViewId::PerActor + 50;  // in the host's range
  stolenId.templateName = "Fake";
  wire::InstantiateReqMsg fakeRoomObject = stolenId;
  fakeRoomObject.viewId = 5000;  // room objects are the master's
  wire::InstantiateReqMsg duplicate = stolenId;
  duplicate.viewId = hostView;
  wire::RpcReqMsg otherRoomCall{otherView, static_cast<uint8_t>(ERpcTarget::All), "Hack", {}};
  // The id is in the sender's own range, so the refusal can only come from the view not existing.
  wire::RpcReqMsg missingView{actor * NetViewId::PerActor + 77, 0, "Nothing", {}};
  std::vector<uint8_t> payload = {1};

  struct Case {
    const char* what;
    std::vector<uint8_t> packet;
  };
  const std::vector<Case> cases = {
      {"instantiate in another actor's range", wire::Encode(stolenId)},
      {"room object from a non-master", wire::Encode(fakeRoomObject)},
      {"a view id that is taken", wire::Encode(duplicate)},
      {"destroy another's view", wire::Encode(wire::DestroyReqMsg{hostView})},
      {"clear another's calls", wire::Encode(wire::ClearRpcsReqMsg{hostView})},
      {"stream another's view", wire::Encode(wire::StreamReqMsg{hostView, 1, 0.0, payload})},
      {"stream a room view", wire::Encode(wire::StreamReqMsg{roomView, 1, 0.0, payload})},
      {"call a view of another room", wire::Encode(otherRoomCall)},
      {"call a view nobody made", wire::Encode(missingView)},
      {"load a level", wire::Encode(wire::LoadLevelReqMsg{2})},
      {"close the room", wire::Encode(wire::SetRoomFlagsMsg{wire::kRoomOpen, 0})},
  };
  for (const Case& test : cases) {
    // Packets go one at a time against a fresh snapshot, which ties a failure to its case. The
    // counter must rise by exactly one: a request counted twice would miss the equality and time
    // out.
    uint64_t refused = rig.Server().Stats().refused;
    raw.Send(test.packet);
    EXPECT_TRUE(rig.PumpUntil([&] { return rig.Server().Stats().refused == refused + 1; }, 1000)) << test.what;
  }
  // That nothing arrives cannot be waited for, so this gives anything wrongly forwarded time to
  // show up before the recorder is checked.
  rig.PumpFor(50);
  EXPECT_TRUE(host.rec->rpcs.empty());
  EXPECT_TRUE(host.rec->streams.empty());
  EXPECT_TRUE(host.rec->levels.empty());
  EXPECT_TRUE(host.rec->destroyed.empty());
  // The two are the host's own "Ship" and "Derelict".
  EXPECT_EQ(host.rec->instantiated.size(), 2u);
  EXPECT_TRUE(host->CurrentRoom()->isOpen);
  EXPECT_TRUE(elsewhere.rec->rpcs.empty());
  EXPECT_EQ(host.rec->events.back(), "entered:2");

  // What it may do arrives stamped with its own actor number, whatever it claims to be.
  raw.Send(wire::Encode(wire::RpcReqMsg{hostView, static_cast<uint8_t>(ERpcTarget::Others), "Hi", {}}));
  ASSERT_TRUE(rig.PumpUntil([&] { return !host.rec->rpcs.empty(); }));
  // The request has no sender field, so the number must come from what the server knows about the
  // connection.
  EXPECT_EQ(host.rec->rpcs[0].senderActor, actor);
}

// A peer that skips the greeting has its request counted as malformed and gets no answer, while
// one that greets with the wrong version is disconnected with a code that says why.
TEST(NetAbuse, StrangersAndOtherProtocolsAreTurnedAway) {
  NetRig rig;
  RawPeer early;
  rig.Track(early);
  early.Connect(rig.Port());
  ASSERT_TRUE(rig.PumpUntil([&] { return early.connected; }));
  uint64_t malformed = rig.Server().Stats().malformed;
  early.Send(wire::Encode(wire::JoinLobbyMsg{}));
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.Server().Stats().malformed > malformed; })) << "no greeting yet";
  EXPECT_TRUE(early.Of(wire::EOp::LobbyJoined).empty());

  RawPeer old;
  rig.Track(old);
  old.Connect(rig.Port());
  ASSERT_TRUE(rig.PumpUntil([&] { return old.connected; }));
  // The cast is needed because the addition yields an int, which braces would refuse to narrow to
  // 16 bits.
  old.Send(wire::Encode(wire::HelloMsg{static_cast<uint16_t>(wire::kProtocolVersion + 1), "8", 0.0}));
  ASSERT_TRUE(rig.PumpUntil([&] { return old.disconnected; }));
  EXPECT_EQ(old.disconnectCode, static_cast<uint32_t>(wire::EDisconnectCode::ProtocolMismatch));
}

TEST(NetAbuse, SilentConnectionsAreClosed) {
  netserver::RoomServerSettings settings;
  settings.helloTimeoutSeconds = 0.2;
  NetRig rig(settings);
  RawPeer silent;
  rig.Track(silent);
  silent.Connect(rig.Port());
  ASSERT_TRUE(rig.PumpUntil([&] { return silent.connected; }));
  // The transport connection is up but no Hello is sent, so only the greeting timeout can end it.
  ASSERT_TRUE(rig.PumpUntil([&] { return silent.disconnected; }, 2000));
  EXPECT_EQ(silent.disconnectCode, static_cast<uint32_t>(wire::EDisconnectCode::Idle));
  EXPECT_EQ(rig.Server().ConnectionCount(), 0u);
}

/// A server that says what a test tells it to, to a real NetClient.
struct FakeServer {
  NetTransport transport;
  // Set when a peer connects, so Send is of use only after Service has seen that event.
  uint32_t client = 0;
  // Never cleared, so Got tells whether an opcode has arrived at any time since the start.
  std::vector<std::vector<uint8_t>> received;

  bool Start() { return transport.Listen("127.0.0.1", 0, 4, TransportLimits{}); }
  // Drains all waiting events, then flushes, so replies queued since the last round go out.
  void Service() {
    TransportEvent event;
    while (transport.Poll(event)) {
      if (event.kind == TransportEvent::EKind::Connected) client = event.peer;
      if (event.kind == TransportEvent::EKind::Received) received.push_back(event.bytes);
    }
    transport.Flush();
  }
  void Send(const std::vector<uint8_t>& bytes) { transport.Send(client, ETransportDelivery::Reliable, bytes); }
  bool Got(wire::EOp op) const {
    for (const auto& p : received) {
      if (wire::OpcodeOf(p) == static_cast<uint8_t>(op)) return true;
    }
    return false;
  }
};

/// A real client in a room the fake server made up.
struct FakeRoom {
  FakeServer fake;
  NetClient client;
  Recorder rec;

  // Settings is static, so it can be called while the members are still being constructed.
  FakeRoom() : client(Settings()) { client.AddListener(&rec); }

  static NetClientSettings Settings() {
    NetClientSettings settings;
    settings.log = TestLog("client");
    return settings;
  }

  bool PumpUntil(const std::function<bool()>& done) {
    // Both ends run in turn on this thread. With at least 1 ms of sleep per round, failure takes
    // two seconds or more, and the condition is tested once more at the end to decide the result.
    for (int i = 0; i < 2000 && !done(); ++i) {
      fake.Service();
      client.Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  void PumpFor(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The 2000-round cap applies here too, so waits much longer than two seconds may end early.
    PumpUntil([&] { return std::chrono::steady_clock::now() >= end; });
  }

  /// Greets the client and puts it in room "R" as actor 1 with epoch 3.
  bool Enter() {
    // The order matters: each reply is sent only after the client's matching request has arrived,
    // and a room is requested only once the listener has reported the connection.
    if (!fake.Start() || !client.ConnectToAddress("127.0.0.1", fake.transport.LocalPort())) return false;
    if (!PumpUntil([&] { return fake.Got(wire::EOp::Hello); })) return false;
    fake.Send(wire::Encode(wire::WelcomeMsg{wire::kProtocolVersion, 5.0, 0.0}));
    if (!PumpUntil([&] { return rec.connected == 1; }) || !client.CreateRoom(RoomOptions{})) return false;
    if (!PumpUntil([&] { return fake.Got(wire::EOp::CreateRoom); })) return false;
    fake.Send(Joined());
    return PumpUntil([&] { return client.InRoom(); });
  }

  static std::vector<uint8_t> Joined() {
    wire::JoinedRoomMsg joined;
    joined.name = "R";
    joined.localActor = 1;
    // The client itself starts as master, so scene views are not under actor 2's control until a
    // master change says so.
    joined.masterActor = 1;
    joined.epoch = 3;
    joined.players = {wire::PlayerWire{1, "me", 0, {}}, wire::PlayerWire{2, "you", 0, {}}};
    return wire::Encode(joined);
  }
};

TEST(NetAbuse, ClientSurvivesAServerThatSendsGarbage) {
  FakeRoom room;
  ASSERT_TRUE(room.Enter());
  wire::InstantiateMsg inst{2000001, 2, 1.0, "T", {}, 0, {}};
  wire::RpcMsg rpc{2000001, 2, 1.0, "Hello", {}};
  wire::RoomListMsg list;
  list.rooms.push_back(wire::RoomListEntry{"A", 1, 2, 0, {}});
  std::vector<std::vector<uint8_t>> valid = {
      FakeRoom::Joined(), wire::Encode(inst),
      wire::Encode(rpc),  wire::Encode(wire::PlayerLeftMsg{2, 0}),
      wire::Encode(list), wire::Encode(wire::StreamMsg{3, 2000001, 2, 1, 1.0, {}})};
  std::mt19937 random(99);
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> junk(1 + random() % 100);
    for (uint8_t& b : junk) b = static_cast<uint8_t>(random());
    // Keeps the low five bits and sets the top one, so 0xE7 becomes 0x87 and each opcode falls
    // between 0x80 and 0x9F.
    junk[0] = static_cast<uint8_t>(0x80 | (junk[0] & 0x1F));  // mostly server opcodes
    room.fake.Send(junk);
  }
  for (const auto& packet : valid) {
    // Only prefixes go out, so the PlayerLeft message never takes effect and two players are still
    // expected at the end.
    for (size_t cut = 1; cut < packet.size(); ++cut) room.fake.Send({packet.begin(), packet.begin() + cut});
  }
  // A joined-room message whose player count claims 2^32-1 entries.
  wire::JoinedRoomMsg empty;
  empty.name = "R";
  empty.localActor = 1;
  std::vector<uint8_t> lying = wire::Encode(empty);
  lying.pop_back();  // the player count, 0
  for (uint8_t b : {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}) lying.push_back(b);
  room.fake.Send(lying);
  // Sent last on the reliable path, so its arrival shows that the client has worked through
  // everything before it. Its view was never instantiated, as that message went out only in
  // pieces, yet the call is expected to reach the listener.
  room.fake.Send(wire::Encode(rpc));
  ASSERT_TRUE(room.PumpUntil([&] {
    auto methods = room.rec.RpcMethods();
    return std::find(methods.begin(), methods.end(), "Hello") != methods.end();
  }));
  EXPECT_GT(room.client.Stats().droppedPackets, 100u);
  EXPECT_TRUE(room.client.InRoom());
  EXPECT_EQ(room.client.CurrentRoom()->players.size(), 2u);
}

TEST(NetAbuse, ClientDropsStaleAndStrayStreams) {
  FakeRoom room;
  ASSERT_TRUE(room.Enter());
  room.fake.Send(wire::Encode(wire::InstantiateMsg{2000001, 2, 1.0, "Turret", {}, 0, {}}));
  auto stream = [&](uint8_t epoch, int viewId, uint32_t seq, int sender = 2) {
    // The payload repeats the sequence number in one byte, so the recorded streams show which ones
    // got through. Numbers must stay below 256.
    std::vector<uint8_t> payload = {static_cast<uint8_t>(seq)};
    room.fake.Send(wire::Encode(wire::StreamMsg{epoch, viewId, sender, seq, 1.0, payload}));
  };
  stream(3, 2000001, 5);
  stream(3, 2000001, 4);  // older than one delivered
  // Were this accepted, its number 9 would make the later 6 look old, so the arrival of 6 also
  // shows that this one left no trace.
  stream(2, 2000001, 9);  // from an earlier room
  stream(3, 2000002, 1);  // a view this client has not seen
  stream(3, 2000001, 6);
  // Number 7 is newer than 6, so only the check on the sender can reject it.
  stream(3, 2000001, 7, 3);  // from a client that does not control the view
  stream(3, 7, 1);           // a scene view is the master's: not actor 2's yet
  room.fake.Send(wire::Encode(wire::MasterChangedMsg{2}));
  stream(3, 7, 2);  // scene views need no instantiation
  ASSERT_TRUE(room.PumpUntil([&] { return room.rec.streams.size() >= 3; }));
  // Leaves time for a fourth stream to turn up before the exact comparison.
  room.PumpFor(50);
  std::vector<std::pair<int, uint8_t>> got;
  for (const auto& s : room.rec.streams) got.emplace_back(s.viewId, s.bytes.at(0));
  EXPECT_EQ(got, (std::vector<std::pair<int, uint8_t>>{{2000001, 5}, {2000001, 6}, {7, 2}}));
  // Eight streams are sent and three delivered; these two counters account for three of the five
  // that are dropped.
  EXPECT_EQ(room.client.Stats().staleStreams, 1u);
  EXPECT_EQ(room.client.Stats().foreignStreams, 2u);
}

}  // namespace
}  // namespace engine::nettest
