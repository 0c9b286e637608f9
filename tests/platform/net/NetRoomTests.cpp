// Rooms against an in-process server: connecting, lobby, joining, failures, properties, master.
#include <gtest/gtest.h>

#include "NetTestRig.h"

namespace engine::nettest {
namespace {

// The first player in gets actor number 1 and the master role, the second gets 2 and no role.
// Creating and joining are told apart by createdRoom, which stays 0 for the guest.
TEST(NetRoom, UnnamedRoomGetsAServerNameAndOthersJoinItByName) {
  NetRig rig;
  ASSERT_TRUE(rig.Started());
  TestPeer& host = rig.AddClient("Host");
  TestPeer& guest = rig.AddClient("Guest");
  RoomOptions options;
  options.maxPlayers = 2;
  std::string name = rig.Host(host, options);
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(host.rec->createdRoom, 1);
  EXPECT_TRUE(host->IsMasterClient());
  EXPECT_EQ(host->LocalActorNumber(), 1);

  ASSERT_TRUE(rig.Join(guest, name));
  EXPECT_EQ(guest.rec->createdRoom, 0);
  EXPECT_EQ(guest->LocalActorNumber(), 2);
  EXPECT_FALSE(guest->IsMasterClient());
  const NetRoom* room = guest->CurrentRoom();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->maxPlayers, 2);
  ASSERT_EQ(room->players.size(), 2u);
  EXPECT_EQ(room->Player(1)->nickName, "Host");
  EXPECT_TRUE(room->Player(1)->isMaster);
  EXPECT_TRUE(room->Player(2)->isLocal);

  // The guest's join can finish before the host hears of it, so the host's side is awaited
  // separately.
  ASSERT_TRUE(rig.PumpUntil([&] { return !host.rec->entered.empty(); }));
  EXPECT_EQ(host.rec->entered[0].actorNumber, 2);
  EXPECT_EQ(host.rec->entered[0].nickName, "Guest");
}

// Room-specific failures come first, while the server is already at its limit of users, which
// shows that a missing, closed or full room is reported as such and not as MaxUsersReached. Only
// then does a joinable room give the user limit as the reason.
TEST(NetRoom, JoinFailuresCarryTheirCodes) {
  netserver::RoomServerSettings settings;
  // Users are counted by being in a room: Host, Second and Closer make three. Other and Big can
  // still connect, because a connection outside a room takes no place.
  settings.maxUsers = 3;
  NetRig rig(settings);
  TestPeer& host = rig.AddClient("Host");
  RoomOptions small;
  small.maxPlayers = 2;
  std::string smallRoom = rig.Host(host, small);
  ASSERT_FALSE(smallRoom.empty());
  TestPeer& second = rig.AddClient("Second");
  ASSERT_TRUE(rig.Join(second, smallRoom));

  TestPeer& closedHost = rig.AddClient("Closer");
  RoomOptions closed;
  closed.isOpen = false;
  std::string closedRoom = rig.Host(closedHost, closed);
  ASSERT_FALSE(closedRoom.empty());
  // Three players now fill the server's user limit.
  TestPeer& other = rig.AddClient("Other");
  TestPeer& big = rig.AddClient("Big");
  std::string bigRoomName = "roomy";

  struct Case {
    std::string room;
    int code;
  };
  const Case cases[] = {
      {"no-such-room", NetError::RoomNotFound},
      {closedRoom, NetError::RoomClosed},
      {smallRoom, NetError::RoomFull},
  };
  ASSERT_TRUE(rig.Connect(other));
  for (const Case& c : cases) {
    // The wait below ends on any code other than 0, so the last case's code has to be cleared or
    // it would end at once with a stale answer.
    other.rec->joinFailCode = 0;
    ASSERT_TRUE(other->JoinRoom(c.room)) << c.room;
    ASSERT_TRUE(rig.PumpUntil([&] { return other.rec->joinFailCode != 0; })) << c.room;
    EXPECT_EQ(other.rec->joinFailCode, c.code) << c.room;
    // A refused join puts the client back where it can try again, which the next turn of the loop
    // depends on.
    EXPECT_EQ(other->State(), ENetClientState::ConnectedToMaster);
  }

  // An open room with space still refuses once the server holds its limit of users.
  ASSERT_TRUE(rig.Connect(big));
  // Opening the room takes away its own reason to refuse, which leaves the user limit as the one
  // that applies.
  closedHost->SetRoomOpen(true);
  ASSERT_TRUE(rig.PumpUntil([&] { return closedHost->CurrentRoom()->isOpen; }));
  other.rec->joinFailCode = 0;
  ASSERT_TRUE(other->JoinRoom(closedRoom));
  ASSERT_TRUE(rig.PumpUntil([&] { return other.rec->joinFailCode != 0; }));
  EXPECT_EQ(other.rec->joinFailCode, NetError::MaxUsersReached);
  // Creating a room needs a user place just as joining does, even under a name nobody holds.
  RoomOptions named;
  named.name = bigRoomName;
  ASSERT_TRUE(big->CreateRoom(named));
  ASSERT_TRUE(rig.PumpUntil([&] { return big.rec->createFailCode != 0; }));
  EXPECT_EQ(big.rec->createFailCode, NetError::MaxUsersReached);

  // A place freed is a place to take.
  second->LeaveRoom();
  // Second leaving brings the users from three to two, so Other can become the third. It is the
  // same join that was refused above.
  ASSERT_TRUE(rig.PumpUntil([&] { return second.rec->leftRoom == 1; }));
  ASSERT_TRUE(other->JoinRoom(closedRoom));
  EXPECT_TRUE(rig.PumpUntil([&] { return other->InRoom(); }));
}

TEST(NetRoom, CreatingANameThatExistsFails) {
  NetRig rig;
  TestPeer& a = rig.AddClient("A");
  TestPeer& b = rig.AddClient("B");
  RoomOptions named;
  named.name = "alpha";
  ASSERT_EQ(rig.Host(a, named), "alpha");
  ASSERT_TRUE(rig.Connect(b));
  // The request itself is accepted and returns true; the clash over the name comes back later as a
  // failure code from the server.
  ASSERT_TRUE(b->CreateRoom(named));
  ASSERT_TRUE(rig.PumpUntil([&] { return b.rec->createFailCode != 0; }));
  EXPECT_EQ(b.rec->createFailCode, NetError::RoomNameTaken);
}

// Clients are kept apart by the version given to AddClient. Lists, joins by name and the names
// themselves are separate, so a name taken under "8" is unknown and free under "9".
TEST(NetRoom, VersionsNeverSeeEachOther) {
  NetRig rig;
  TestPeer& eight = rig.AddClient("Eight", "8");
  TestPeer& nine = rig.AddClient("Nine", "9");
  RoomOptions named;
  named.name = "shared-name";
  ASSERT_EQ(rig.Host(eight, named), "shared-name");

  ASSERT_TRUE(rig.Connect(nine));
  ASSERT_TRUE(nine->JoinLobby());
  ASSERT_TRUE(rig.PumpUntil([&] { return nine.rec->roomLists.size() >= 1; }));
  // An empty list right after the first push would prove little, so the rig runs on for 150 ms to
  // let a wrongly shared room show up.
  rig.PumpFor(150);
  EXPECT_TRUE(nine->RoomList().empty());
  ASSERT_TRUE(nine->JoinRoom("shared-name"));
  ASSERT_TRUE(rig.PumpUntil([&] { return nine.rec->joinFailCode != 0; }));
  EXPECT_EQ(nine.rec->joinFailCode, NetError::RoomNotFound);

  // The same name is free in the other version.
  nine.rec->createdRoom = 0;
  ASSERT_TRUE(nine->CreateRoom(named));
  EXPECT_TRUE(rig.PumpUntil([&] { return nine.rec->createdRoom == 1; }));
}

// The watcher stays in the lobby while the host changes its room, so what it sees comes from
// pushes and not from a new request.
TEST(NetRoom, LobbyGetsRoomListPushesWithListedPropertiesAndRemovals) {
  NetRig rig;
  TestPeer& watcher = rig.AddClient("Watcher");
  TestPeer& host = rig.AddClient("Host");
  ASSERT_TRUE(rig.Connect(watcher));
  ASSERT_TRUE(watcher->JoinLobby());
  ASSERT_TRUE(rig.PumpUntil([&] { return watcher->InLobby(); }));

  RoomOptions options;
  options.maxPlayers = 3;
  // Four properties are set but only three are named for the lobby. The list entry must hold
  // exactly those three, and "secret" must not reach the watcher.
  options.customProperties = {{"m", int32_t(2)}, {"bots", true}, {"start", false}, {"secret", "hidden"}};
  options.lobbyProperties = {"m", "bots", "start"};
  std::string name = rig.Host(host, options);
  ASSERT_FALSE(name.empty());
  ASSERT_TRUE(rig.PumpUntil([&] { return watcher->RoomList().size() == 1; }));
  RoomInfo info = watcher->RoomList()[0];
  EXPECT_EQ(info.name, name);
  EXPECT_EQ(info.playerCount, 1);
  EXPECT_EQ(info.maxPlayers, 3);
  EXPECT_TRUE(info.isOpen);
  EXPECT_FALSE(info.removed);
  EXPECT_EQ(info.properties.size(), 3u);
  EXPECT_EQ(info.properties.at("m").AsInt32(), 2);
  EXPECT_TRUE(info.properties.at("bots").AsBool());
  EXPECT_EQ(info.properties.count("secret"), 0u);

  // A listed property change and a closed room show up in the list.
  host->SetRoomProperties({{"start", true}});
  host->SetRoomOpen(false);
  // The property and the closing are two requests and may arrive in separate pushes, so the wait
  // is for both to hold. Checking the size first keeps list[0] from being read on an empty list.
  ASSERT_TRUE(rig.PumpUntil([&] {
    const auto& list = watcher->RoomList();
    return list.size() == 1 && list[0].properties.at("start").AsBool() && !list[0].isOpen;
  }));

  // Hiding the room removes it from the list, with the removed flag in the push.
  host->SetRoomVisible(false);
  ASSERT_TRUE(rig.PumpUntil([&] { return watcher->RoomList().empty(); }));
  // The push and the list differ here: the push still carries one entry, flagged as removed, while
  // the client's own list has dropped the room.
  const auto& last = watcher.rec->roomLists.back();
  ASSERT_EQ(last.size(), 1u);
  EXPECT_TRUE(last[0].removed);
  EXPECT_EQ(last[0].name, name);
}

// The room is full and settled before the late client enters the lobby, so its entry comes from
// the list sent on entry. A room at 2 of 2 players is still listed.
TEST(NetRoom, NewLobbyMemberGetsTheWholeListAndFullRoomsStay) {
  NetRig rig;
  TestPeer& host = rig.AddClient("Host");
  TestPeer& guest = rig.AddClient("Guest");
  RoomOptions options;
  options.maxPlayers = 2;
  std::string name = rig.Host(host, options);
  ASSERT_TRUE(rig.Join(guest, name));
  rig.PumpFor(100);

  TestPeer& late = rig.AddClient("Late");
  ASSERT_TRUE(rig.Connect(late));
  ASSERT_TRUE(late->JoinLobby());
  ASSERT_TRUE(rig.PumpUntil([&] { return late->RoomList().size() == 1; }));
  EXPECT_EQ(late->RoomList()[0].playerCount, 2);
  EXPECT_EQ(late->RoomList()[0].maxPlayers, 2);
}

// Two limits work together: the cap bounds what one room adds to the list, and the part size
// bounds one message. Rooms of about 120 bytes fit two to a part of 300, so six rooms need three
// parts.
TEST(NetRoom, ALongRoomListArrivesInPartsAndListedPropertiesAreCapped) {
  netserver::RoomServerSettings settings;
  settings.roomListPartBytes = 300;
  settings.maxListedPropertyBytes = 120;
  NetRig rig(settings);
  std::vector<TestPeer*> hosts;
  for (int i = 0; i < 6; ++i) {
    TestPeer& host = rig.AddClient("Host" + std::to_string(i));
    RoomOptions options;
    // A note of 100 characters fits under the cap of 120 bytes with its key, while the 200
    // characters tried below do not. Each host uses its own letter, from 'a' to 'f'.
    options.customProperties = {{"note", std::string(100, static_cast<char>('a' + i))}};
    options.lobbyProperties = {"note"};
    ASSERT_FALSE(rig.Host(host, options).empty());
    hosts.push_back(&host);
  }
  // Growing a listed property past the cap is refused, and its sender told.
  ASSERT_TRUE(hosts[0]->client->SetRoomProperties({{"note", std::string(200, 'z')}}));
  ASSERT_TRUE(rig.PumpUntil([&] { return !hosts[0]->rec->refusals.empty(); }));
  EXPECT_EQ(hosts[0]->rec->refusals[0].request, "room properties");
  // Unlisted properties are not held to it.
  ASSERT_TRUE(hosts[0]->client->SetRoomProperties({{"big", std::string(200, 'z')}}));
  // Exactly one recorded change means that the refused one left no trace in the host's record.
  ASSERT_TRUE(rig.PumpUntil([&] { return hosts[0]->rec->roomProps.size() == 1; }));

  TestPeer& late = rig.AddClient("Late");
  ASSERT_TRUE(rig.Connect(late));
  ASSERT_TRUE(late->JoinLobby());
  ASSERT_TRUE(rig.PumpUntil([&] { return late->RoomList().size() == 6; }));
  // Runs on a little after the sixth room appears, so that a late part adding or removing rooms
  // would show in the count.
  rig.PumpFor(50);
  EXPECT_EQ(late->RoomList().size(), 6u);
  EXPECT_GE(late.rec->roomLists.size(), 3u) << "six rooms of about 120 bytes in parts of 300";
  for (const RoomInfo& info : late->RoomList()) {
    // The length is still 100 for the first host's room too, so the refused growth to 200 did not
    // reach the list.
    EXPECT_EQ(info.properties.at("note").AsString().size(), 100u);
    EXPECT_EQ(info.properties.count("big"), 0u);
  }
}

// Asking for a room does not end lobby membership; entering one does. The list goes with the
// membership, so it is empty once the watcher is in the room.
TEST(NetRoom, AFailedJoinKeepsTheLobbyAndAJoinLeavesIt) {
  NetRig rig;
  TestPeer& watcher = rig.AddClient("Watcher");
  TestPeer& host = rig.AddClient("Host");
  ASSERT_TRUE(rig.Connect(watcher));
  ASSERT_TRUE(watcher->JoinLobby());
  ASSERT_TRUE(rig.PumpUntil([&] { return watcher->InLobby(); }));
  ASSERT_TRUE(watcher->JoinRoom("missing"));
  ASSERT_TRUE(rig.PumpUntil([&] { return watcher.rec->joinFailCode != 0; }));
  EXPECT_TRUE(watcher->InLobby());
  // The room is created after the failed join, so its appearance shows that the watcher still gets
  // pushes and does not merely hold an old list.
  std::string name = rig.Host(host);
  ASSERT_TRUE(rig.PumpUntil([&] { return watcher->RoomList().size() == 1; })) << "the list still updates";
  ASSERT_TRUE(watcher->JoinRoom(name));
  ASSERT_TRUE(rig.PumpUntil([&] { return watcher->InRoom(); }));
  EXPECT_FALSE(watcher->InLobby());
  EXPECT_TRUE(watcher->RoomList().empty());
}

TEST(NetRoom, ConnectionsPastTheServersSlotsAreTurnedAway) {
  netserver::RoomServerSettings settings;
  settings.maxConnections = 1;
  NetRig rig(settings);
  TestPeer& first = rig.AddClient("First");
  TestPeer& second = rig.AddClient("Second");
  ASSERT_TRUE(rig.Connect(first));
  // Returns true because the attempt has begun; the refusal follows as a disconnect. The rig's
  // Connect helper is no use here, as its result stands for a connection made.
  ASSERT_TRUE(second->ConnectToRegion("local"));
  ASSERT_TRUE(rig.PumpUntil([&] { return !second.rec->disconnects.empty(); }));
  EXPECT_EQ(second.rec->disconnects[0], EDisconnectCause::MaxUsersReached);
  // The client was turned away before it ever counted as connected, so no connected callback may
  // come first.
  EXPECT_EQ(second.rec->connected, 0);
}

TEST(NetRoom, PropertiesArriveTypedWithTheirChangedKeys) {
  NetRig rig;
  TestPeer& host = rig.AddClient("Host");
  TestPeer& guest = rig.AddClient("Guest");
  RoomOptions options;
  options.customProperties = {{"m", int32_t(1)}};
  std::string name = rig.Host(host, options);
  ASSERT_TRUE(rig.Join(guest, name));
  EXPECT_EQ(guest->CurrentRoom()->properties.at("m").AsInt32(), 1);

  // Six entries of different types, the last a Null for a key that exists. 12.5f and 0.1 differ in
  // width on purpose of the type checks below: a float must arrive as Float32 and a double as
  // Float64.
  NetProperties change = {
      {"StartTime", 12.5f}, {"start", true}, {"label", "go"}, {"precise", 0.1}, {"blob", std::vector<uint8_t>{1, 2, 3}},
      {"m", NetValue()}};
  ASSERT_TRUE(host->SetRoomProperties(change));
  // The sender gets the change back like the other player, so both are held to the same checks.
  for (TestPeer* peer : {&host, &guest}) {
    ASSERT_TRUE(rig.PumpUntil([&] { return !peer->rec->roomProps.empty(); }));
    const NetProperties& got = peer->rec->roomProps.back();
    // The Null entry is part of the reported change, which therefore has six keys, although the
    // room's own properties no longer hold "m" afterwards.
    EXPECT_EQ(got.size(), change.size());
    EXPECT_EQ(got.at("StartTime").Type(), ENetValueType::Float32);
    EXPECT_FLOAT_EQ(got.at("StartTime").AsFloat(), 12.5f);
    EXPECT_EQ(got.at("precise").Type(), ENetValueType::Float64);
    EXPECT_EQ(got.at("blob").AsBytes(), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(got.at("m").IsNull());
    const NetProperties& now = peer->client->CurrentRoom()->properties;
    EXPECT_EQ(now.count("m"), 0u) << "a Null value removes the key";
    EXPECT_EQ(now.at("label").AsString(), "go");
  }

  ASSERT_TRUE(guest->SetPlayerProperties({{"ready", true}, {"color", "FF8800"}}));
  ASSERT_TRUE(rig.PumpUntil([&] { return !host.rec->playerProps.empty(); }));
  // Player property changes are recorded as a pair of actor number and changed keys; 2 is the
  // guest.
  EXPECT_EQ(host.rec->playerProps.back().first, 2);
  EXPECT_EQ(host.rec->playerProps.back().second.size(), 2u);
  EXPECT_TRUE(host->CurrentRoom()->Player(2)->properties.at("ready").AsBool());
  // The guest's own copy is checked only after its own callback, not straight after the call.
  ASSERT_TRUE(rig.PumpUntil([&] { return !guest.rec->playerProps.empty(); }));
  EXPECT_EQ(guest->LocalPlayer().properties.at("color").AsString(), "FF8800");
}

TEST(NetRoom, PlayerPropertiesSetBeforeJoiningTravelWithTheJoin) {
  NetRig rig;
  TestPeer& host = rig.AddClient("Host");
  TestPeer& guest = rig.AddClient("Guest");
  std::string name = rig.Host(host);
  // Set while the guest is not yet connected, the properties have to be kept by the client and
  // sent with the join. The host finds them in the entered event itself, without a separate
  // property change.
  ASSERT_TRUE(guest->SetPlayerProperties({{"rdy", false}, {"color", "00FF00"}}));
  ASSERT_TRUE(rig.Join(guest, name));
  ASSERT_TRUE(rig.PumpUntil([&] { return !host.rec->entered.empty(); }));
  EXPECT_EQ(host.rec->entered[0].properties.at("color").AsString(), "00FF00");
}

// The rule is enforced twice: the client refuses its own player at once, and the server refuses a
// message that did not pass through that check. The master may still change the same keys.
TEST(NetRoom, MasterOnlyKeysAreRefusedFromOthers) {
  NetRig rig;
  TestPeer& host = rig.AddClient("Host");
  TestPeer& guest = rig.AddClient("Guest");
  RoomOptions options;
  options.masterOnlyProperties = {"StartTime", "envId"};
  std::string name = rig.Host(host, options);
  ASSERT_TRUE(rig.Join(guest, name));

  EXPECT_FALSE(guest->SetRoomProperties({{"envId", int32_t(3)}})) << "refused locally";
  // A client that skips the local check is refused by the server.
  RawPeer raw;
  ASSERT_NE(rig.RawJoin(raw, name), 0);
  // Builds the wire message by hand and sends it through the raw peer, so SetRoomProperties and
  // its local check are not involved.
  wire::SetRoomPropsMsg forged;
  wire::EncodeProps({{"StartTime", 99.0f}}, nullptr, forged.props);
  raw.Send(wire::Encode(forged));
  uint64_t refused = rig.Server().Stats().refused;
  ASSERT_TRUE(rig.PumpUntil([&] { return rig.Server().Stats().refused > refused; }));
  // No change has reached the host, so neither the guest's attempt nor the forged message was
  // passed on.
  EXPECT_TRUE(host.rec->roomProps.empty());

  ASSERT_TRUE(host->SetRoomProperties({{"envId", int32_t(3)}}));
  ASSERT_TRUE(rig.PumpUntil([&] { return !guest.rec->roomProps.empty(); }));
  EXPECT_EQ(guest->CurrentRoom()->properties.at("envId").AsInt32(), 3);
  EXPECT_EQ(guest->CurrentRoom()->properties.count("StartTime"), 0u);
}

TEST(NetRoom, MasterHandsOverToTheLowestActiveActorWhenItLeaves) {
  NetRig rig;
  TestPeer& a = rig.AddClient("A");
  TestPeer& b = rig.AddClient("B");
  TestPeer& c = rig.AddClient("C");
  std::string name = rig.Host(a);
  ASSERT_TRUE(rig.Join(b, name));
  ASSERT_TRUE(rig.Join(c, name));
  // A leaves only once it knows of all three players, so the hand-over happens in a settled room.
  ASSERT_TRUE(rig.PumpUntil([&] { return a->CurrentRoom()->players.size() == 3; }));

  a->LeaveRoom();
  for (TestPeer* peer : {&b, &c}) {
    ASSERT_TRUE(rig.PumpUntil([&] { return !peer->rec->masterSwitches.empty(); }));
    // Compares the whole record: there must be exactly one switch, straight to actor 2, on both
    // remaining peers.
    EXPECT_EQ(peer->rec->masterSwitches, std::vector<int>{2});
    EXPECT_EQ(peer->client->CurrentRoom()->masterActor, 2);
    EXPECT_EQ(peer->client->CurrentRoom()->players.count(1), 0u);
  }
  EXPECT_TRUE(b->IsMasterClient());
  EXPECT_TRUE(b->CurrentRoom()->Player(2)->isMaster);
  EXPECT_TRUE(c.rec->Saw("playerleft:1"));

  // A newcomer does not take the master role from a running master.
  TestPeer& d = rig.AddClient("D");
  ASSERT_TRUE(rig.Join(d, name));
  EXPECT_EQ(d->CurrentRoom()->masterActor, 2);
  // Actor 1 has left, yet its number is not given out again: D gets 4, the next after A, B and C.
  // Events and objects tagged with an old number therefore cannot be mistaken for a newcomer's.
  EXPECT_EQ(d->LocalActorNumber(), 4) << "actor numbers only grow";
}

// Checks the lifetime from both ends: the room is still there about 100 ms after it empties, and
// it is gone no sooner than 300 ms after the host asked to leave.
TEST(NetRoom, EmptyRoomLivesForItsTimeToLiveThenGoes) {
  NetRig rig;
  TestPeer& host = rig.AddClient("Host");
  TestPeer& other = rig.AddClient("Other");
  RoomOptions options;
  options.emptyRoomTtlMs = 300;
  std::string name = rig.Host(host, options);
  ASSERT_TRUE(rig.Connect(other));
  ASSERT_TRUE(other->JoinLobby());
  ASSERT_TRUE(rig.PumpUntil([&] { return other->RoomList().size() == 1; }));

  // Taken before the request to leave, so the measured time includes the whole time-to-live and
  // the lower bound of 300 ms holds however long the leaving takes.
  auto left = std::chrono::steady_clock::now();
  host->LeaveRoom();
  ASSERT_TRUE(rig.PumpUntil([&] { return host.rec->leftRoom == 1; }));
  rig.PumpFor(100);
  EXPECT_TRUE(rig.Server().HasRoom("8", name)) << "kept within its time-to-live";
  ASSERT_TRUE(rig.PumpUntil([&] { return !rig.Server().HasRoom("8", name); }, 2000));
  EXPECT_GE(std::chrono::steady_clock::now() - left, std::chrono::milliseconds(300));
  // The lobby learns of the expiry as it does of a hidden room, through an entry flagged as
  // removed.
  ASSERT_TRUE(rig.PumpUntil([&] { return other->RoomList().empty(); }));
  EXPECT_TRUE(other.rec->roomLists.back().at(0).removed);

  ASSERT_TRUE(other->JoinRoom(name));
  ASSERT_TRUE(rig.PumpUntil([&] { return other.rec->joinFailCode != 0; }));
  EXPECT_EQ(other.rec->joinFailCode, NetError::RoomNotFound);
}

TEST(NetRoom, RoomWithoutTimeToLiveGoesWithItsLastPlayer) {
  NetRig rig;
  TestPeer& host = rig.AddClient("Host");
  std::string name = rig.Host(host);
  host->LeaveRoom();
  // Under default options nothing holds the empty room, so it goes as soon as the server has
  // handled the leave. The user count has to fall back to 0 with it.
  ASSERT_TRUE(rig.PumpUntil([&] { return !rig.Server().HasRoom("8", name); }));
  EXPECT_EQ(rig.Server().UserCount(), 0);
}

TEST(NetRoom, ConnectionFailuresAreNamed) {
  NetRig rig;
  TestPeer& lost = rig.AddClient("Lost", "8", [](NetClientSettings& s) {
    // An entry on the local machine where no server is expected to answer, with a short timeout so
    // that the failure comes within the wait.
    s.regions.Add(Region{"dead", "127.0.0.1", 9});
    s.connectTimeoutMs = 400;
  });
  // A region that is not in the list fails at once with false. A listed one that does not answer
  // starts normally, returns true and fails later through a disconnect.
  EXPECT_FALSE(lost->ConnectToRegion("nowhere")) << "unknown region";
  ASSERT_TRUE(lost->ConnectToRegion("dead"));
  ASSERT_TRUE(rig.PumpUntil([&] { return !lost.rec->disconnects.empty(); }));
  EXPECT_EQ(lost.rec->disconnects[0], EDisconnectCause::ExceptionOnConnect);
  EXPECT_EQ(lost->State(), ENetClientState::Disconnected);

  // A server going down tells its clients.
  TestPeer& client = rig.AddClient("Client");
  ASSERT_TRUE(rig.Connect(client));
  rig.Server().Stop();
  ASSERT_TRUE(rig.PumpUntil([&] { return !client.rec->disconnects.empty(); }));
  EXPECT_EQ(client.rec->disconnects[0], EDisconnectCause::DisconnectByServer);
}

TEST(NetRoom, ClientDisconnectIsReportedAsItsOwn) {
  NetRig rig;
  TestPeer& client = rig.AddClient("Client");
  std::string name = rig.Host(client);
  client->Disconnect();
  // The state changes within the call, while the callback with its cause arrives through pumping,
  // so only the second needs a wait.
  EXPECT_EQ(client->State(), ENetClientState::Disconnected);
  ASSERT_TRUE(rig.PumpUntil([&] { return !client.rec->disconnects.empty(); }));
  EXPECT_EQ(client.rec->disconnects[0], EDisconnectCause::DisconnectByClientLogic);
  ASSERT_TRUE(rig.PumpUntil([&] { return !rig.Server().HasRoom("8", name); }));
}

// Both regions are measured before one is chosen. The silent one must not hold up or spoil the
// choice; it stays in the results with a ping of -1.
TEST(NetRoom, BestRegionIsTheOneThatAnswers) {
  NetRig rig;
  TestPeer& client = rig.AddClient("Client", "8", [](NetClientSettings& s) {
    s.regions.Add(Region{"far", "127.0.0.1", 9});
    s.regionPingTimeoutMs = 600;
  });
  ASSERT_TRUE(client->ConnectToBestRegion());
  ASSERT_TRUE(rig.PumpUntil([&] { return client.rec->connected == 1; }));
  EXPECT_EQ(client->CurrentRegion(), "local");
  ASSERT_EQ(client->RegionPings().size(), 2u);
  for (const RegionPing& ping : client->RegionPings()) {
    if (ping.code == "local") {
      EXPECT_GE(ping.pingMs, 0);
    } else {
      EXPECT_EQ(ping.pingMs, -1);
    }
  }
  // After the measuring the client is connected for normal use, so a lobby request is accepted.
  EXPECT_TRUE(client->JoinLobby());
}

// Uses a second rig as a live server for another region, so one measurement covers the client's
// own region, one that answers and one that does not.
TEST(NetRoom, RegionsArePingedWhileConnectedWithoutLeavingTheRoom) {
  NetRig rig;
  NetRig other;
  TestPeer& host = rig.AddClient("Host", "8", [&](NetClientSettings& settings) {
    settings.regions.Add(Region{"far", "127.0.0.1", other.Port()});
    settings.regions.Add(Region{"gone", "127.0.0.1", 9});
    settings.regionPingTimeoutMs = 500;
  });
  EXPECT_FALSE(host->PingRegions()) << "not while disconnected";
  std::string room = rig.Host(host);
  ASSERT_FALSE(room.empty());
  ASSERT_TRUE(host->PingRegions());
  EXPECT_FALSE(host->PingRegions()) << "one measurement at a time";
  // PumpUntil drives only the rig it is called on, so the condition pumps the other one on each
  // check. Without that, "far" would get no chance to answer and would look just like "gone".
  auto pumpBoth = [&] {
    other.PumpOnce();
    return !host->PingingRegions();
  };
  ASSERT_TRUE(rig.PumpUntil(pumpBoth, 3000));
  const auto& pings = host->RegionPings();
  ASSERT_EQ(pings.size(), 3u);
  // Compares two truths: a ping of 0 or more must go with a region other than "gone", and -1 with
  // "gone" alone.
  for (const RegionPing& ping : pings) EXPECT_EQ(ping.pingMs >= 0, ping.code != "gone") << ping.code;
  EXPECT_TRUE(host->InRoom());
  EXPECT_TRUE(host.rec->disconnects.empty());
}

TEST(NetRoom, ServerTimeIsSharedAndStartsNearZero) {
  NetRig rig;
  TestPeer& a = rig.AddClient("A");
  TestPeer& b = rig.AddClient("B");
  ASSERT_TRUE(rig.Connect(a));
  ASSERT_TRUE(rig.Connect(b));
  // Gives both clients time to exchange clock readings with the server before their estimates are
  // compared.
  rig.PumpFor(300);
  double server = rig.Server().ServerTime();
  // Server time is in seconds and counts from near the server's start; a wall clock would be far
  // above 60.
  EXPECT_LT(server, 60.0);
  // Each client is held to within 50 ms of the server and of the other client, so a shared start
  // time means nearly the same moment to both.
  EXPECT_NEAR(a->ServerTime(), server, 0.05);
  EXPECT_NEAR(b->ServerTime(), a->ServerTime(), 0.05);
  EXPECT_GE(a->RoundTripTime(), 0);
  EXPECT_LT(a->RoundTripTime(), 200);
  double before = a->ServerTime();
  rig.PumpFor(50);
  // Later clock corrections must not turn the client's time back, so a second reading is at least
  // as large as the first.
  EXPECT_GE(a->ServerTime(), before);
}

}  // namespace
}  // namespace engine::nettest
