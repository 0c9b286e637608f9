// One region over two spacetd-server processes that share their room directory through a
// redis-server of the test's own: one lobby, joins through redirects across processes, names and
// per-address limits region-wide, and the faults (a killed process, Redis gone for a while).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "platform/net/HonestRoom.h"
#include "platform/net/NetTestRig.h"
#include "platform/net/ServerProcess.h"
#include "platform/netredis/RedisServerProcess.h"

namespace engine::nettest {
namespace {

namespace fs = std::filesystem;

uint64_t Counter(const std::string& counters, const std::string& name) {
  std::smatch match;
  if (!std::regex_search(counters, match, std::regex(name + " (\\d+)"))) return 0;
  return std::stoull(match[1].str());
}

std::set<std::string> Names(const std::vector<RoomInfo>& rooms) {
  std::set<std::string> names;
  for (const RoomInfo& room : rooms) names.insert(room.name);
  return names;
}

/// A redis-server with a password on a free loopback port, and two spacetd-server processes
/// ("A" and "B", two threads each) that share a region through it. Clients are pumped by the test.
class RedisRegion : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RedisServerProcess::Find().empty()) GTEST_SKIP() << "redis-server is not installed (scripts/packages.txt lists it)";
    serverPath_ = SPACETD_BINARY_DIR "/spacetd-server";
    if (!fs::exists(serverPath_)) GTEST_SKIP() << serverPath_ << " is not built";
    ASSERT_TRUE(redis_.Start()) << redis_.Output();
  }

  void TearDown() override {
    for (ServerProcess* server : {&a_, &b_}) {
      EXPECT_EQ(server->Output().find(redis_.Password()), std::string::npos) << "a server logged the password";
      server->Kill();
    }
  }

  /// Starts a server of the region; its front port (0 if it did not come up).
  uint16_t StartServer(ServerProcess& server, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--threads", "2", "--directory", redis_.Url(), "--directory-auth",
                                     redis_.AuthFile()};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!server.Start(serverPath_, args)) return 0;
    std::string port = server.WaitFor(std::regex("listening on 127\\.0\\.0\\.1:(\\d+)"), 20000);
    if (port.empty() || server.WaitFor(std::regex("serving on"), 20000).empty()) return 0;
    return static_cast<uint16_t>(std::stoi(port));
  }

  void StartBoth(std::vector<std::string> extra = {}) {
    portA_ = StartServer(a_, extra);
    ASSERT_NE(portA_, 0) << a_.Output();
    portB_ = StartServer(b_, extra);
    ASSERT_NE(portB_, 0) << b_.Output();
  }

  /// A client of the region's server on `port`, pumped by the test.
  TestPeer& Client(const std::string& nick, uint16_t port) {
    auto peer = std::make_unique<TestPeer>();
    peer->client = std::make_unique<NetClient>(ClientSettings(nick, port));
    peer->rec = std::make_unique<Recorder>();
    peer->client->AddListener(peer->rec.get());
    peers_.push_back(std::move(peer));
    return *peers_.back();
  }

  TestPeer& Connected(const std::string& nick, uint16_t port) {
    TestPeer& peer = Client(nick, port);
    EXPECT_TRUE(peer->ConnectToRegion("local") && PumpUntil([&] { return peer->IsConnectedAndReady(); }));
    return peer;
  }

  TestPeer& InLobby(const std::string& nick, uint16_t port) {
    TestPeer& peer = Connected(nick, port);
    EXPECT_TRUE(peer->JoinLobby() && PumpUntil([&] { return peer->InLobby(); }));
    return peer;
  }

  /// A bare connection that has greeted the server on `port` (or been turned away: see `disconnected`).
  RawPeer& Greeted(uint16_t port) {
    raws_.push_back(std::make_unique<RawPeer>());
    RawPeer& raw = *raws_.back();
    raw.Connect(port);
    PumpUntil([&] { return raw.connected || raw.disconnected; });
    raw.Send(wire::Encode(wire::HelloMsg{wire::kProtocolVersion, "8", 0.0}));
    PumpUntil([&] { return !raw.Of(wire::EOp::Welcome).empty() || raw.disconnected; });
    return raw;
  }

  void Pump() {
    for (auto& peer : peers_) peer->client->Service();
    for (auto& raw : raws_) raw->Service();
  }
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 15000) {
    double end = SteadyNow() + timeoutMs / 1000.0;
    while (SteadyNow() < end) {
      Pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  void PumpFor(double seconds) {
    PumpUntil([] { return false; }, static_cast<int>(seconds * 1000));
  }

  /// Rooms both processes hold, from their counters.
  uint64_t RoomsOn(ServerProcess& server) { return Counter(server.Counters(), "rooms"); }

  /// The room kept playing over the last window: its guest got the master's streams and calls.
  static void ExpectPlayed(HonestRoom::Window window, double seconds, const std::string& what) {
    EXPECT_FALSE(window.hostDropped) << what;
    EXPECT_FALSE(window.guestDropped) << what;
    // 40 objects at 10 Hz and a call every 50 ms; a loaded machine may lose some.
    EXPECT_GT(window.streams, static_cast<size_t>(HonestRoom::kObjects * 10 * seconds * 0.5)) << what;
    EXPECT_GT(window.calls, static_cast<size_t>(20 * seconds * 0.5)) << what;
  }

  std::string serverPath_;
  RedisServerProcess redis_;
  ServerProcess a_, b_;
  uint16_t portA_ = 0, portB_ = 0;
  std::vector<std::unique_ptr<TestPeer>> peers_;
  std::vector<std::unique_ptr<RawPeer>> raws_;
};

TEST_F(RedisRegion, OneLobbyJoinsThroughTheRedirectAndNamesAreTheRegions) {
  StartBoth();
  // With no rooms anywhere a room goes to a thread of the process it was asked of.
  HonestRoom alpha("Alpha");
  alpha.Start(portA_);
  ASSERT_TRUE(alpha.WaitReady(20000)) << a_.Output();
  HonestRoom beta("Beta");
  beta.Start(portB_);
  ASSERT_TRUE(beta.WaitReady(20000)) << b_.Output();
  ASSERT_EQ(RoomsOn(a_), 1u);
  ASSERT_EQ(RoomsOn(b_), 1u);

  // A lobby member of either process sees both processes' rooms.
  TestPeer& watcherA = InLobby("WatcherA", portA_);
  TestPeer& watcherB = InLobby("WatcherB", portB_);
  const std::set<std::string> both = {"Alpha", "Beta"};
  ASSERT_TRUE(PumpUntil([&] { return Names(watcherA->RoomList()) == both && Names(watcherB->RoomList()) == both; }))
      << Names(watcherA->RoomList()).size() << " and " << Names(watcherB->RoomList()).size();

  // A player of A joins B's room through the redirect, unnoticed, and plays with its players.
  TestPeer& crosser = Connected("Crosser", portA_);
  ASSERT_TRUE(crosser->JoinRoom("Beta"));
  ASSERT_TRUE(PumpUntil([&] { return crosser->InRoom(); })) << crosser.rec->events.back();
  ASSERT_GE(crosser.rec->events.size(), 2u);
  EXPECT_EQ(crosser.rec->events[0], "connected");
  EXPECT_EQ(crosser.rec->events[1], "joined");
  EXPECT_TRUE(crosser.rec->disconnects.empty());
  EXPECT_EQ(crosser->CurrentRoom()->ActivePlayerCount(), 3);
  ASSERT_TRUE(PumpUntil([&] { return crosser.rec->streams.size() >= 20; })) << "the master's streams reach it";
  EXPECT_EQ(crosser.rec->streams.front().sender, 1);
  int view = crosser->Instantiate("Ship", {}, {});
  crosser->Rpc(view, "Hello", ERpcTarget::Others, {int32_t(7)});
  ASSERT_TRUE(PumpUntil([&] {
    auto calls = beta.Take().guestCalls;
    return std::count(calls.begin(), calls.end(), "Hello") == 1;
  })) << "its call reaches the room's other players";
  EXPECT_EQ(Counter(b_.Counters(), "users"), 3u);
  ASSERT_TRUE(PumpUntil([&] {
    for (const RoomInfo& room : watcherA->RoomList()) {
      if (room.name == "Beta" && room.playerCount == 3) return true;
    }
    return false;
  })) << "A's lobby follows B's room";
  // The region keeps one clock: time samples stay good across the move.
  EXPECT_NEAR(crosser->ServerTime(), watcherA->ServerTime(), 0.25);
  EXPECT_NEAR(crosser->ServerTime(), watcherB->ServerTime(), 0.25);

  // A name taken on one process is taken on the other, for clients that follow redirects and
  // for those that make their rooms where they are.
  TestPeer& copycat = Connected("Copycat", portB_);
  RoomOptions taken;
  taken.name = "Alpha";
  ASSERT_TRUE(copycat->CreateRoom(taken));
  ASSERT_TRUE(PumpUntil([&] { return copycat.rec->createFailCode != 0; }));
  EXPECT_EQ(copycat.rec->createFailCode, NetError::RoomNameTaken);
  RawPeer& raw = Greeted(portB_);
  wire::CreateRoomMsg create;
  create.name = "Beta";
  raw.Send(wire::Encode(create));
  ASSERT_TRUE(PumpUntil([&] { return !raw.Of(wire::EOp::JoinFailed).empty(); }));
  wire::JoinFailedMsg failed;
  ASSERT_TRUE(wire::Decode(raw.Of(wire::EOp::JoinFailed).front(), failed));
  EXPECT_EQ(failed.code, NetError::RoomNameTaken);
  EXPECT_EQ(RoomsOn(a_) + RoomsOn(b_), 2u);

  // A clean exit takes the process's rooms out of the region at once.
  EXPECT_EQ(a_.Terminate(10000), 0) << a_.Output();
  EXPECT_NE(a_.WaitFor(std::regex("left the region"), 1000), "") << a_.Output();
  EXPECT_TRUE(PumpUntil([&] { return Names(watcherB->RoomList()) == std::set<std::string>{"Beta"}; }));
}

TEST_F(RedisRegion, AHostileAddressIsCountedAcrossBothProcesses) {
  StartBoth({"--per-address", "12"});
  // Connections: twelve from this address across the region, whichever process they reach.
  std::vector<RawPeer*> admitted;
  int refused = 0;
  for (int i = 0; i < 14; ++i) {
    RawPeer& raw = Greeted(i % 2 == 0 ? portA_ : portB_);
    if (raw.Of(wire::EOp::Welcome).empty()) {
      EXPECT_TRUE(raw.disconnected);
      EXPECT_EQ(raw.disconnectCode, static_cast<uint32_t>(wire::EDisconnectCode::ServerFull));
      ++refused;
    } else {
      admitted.push_back(&raw);
    }
  }
  EXPECT_EQ(admitted.size(), 12u);
  EXPECT_EQ(refused, 2);
  std::string countersA = a_.Counters(), countersB = b_.Counters();
  EXPECT_EQ(Counter(countersA, "peers") + Counter(countersB, "peers"), 12u) << countersA << "\n" << countersB;
  EXPECT_EQ(Counter(countersA, "refused connections per address") + Counter(countersB, "refused connections per address"),
            2u);

  // Lobby requests: five a connection pass each connection's own budget, six connections on
  // each process; 60 in all against the address's 40 (and 10 a second).
  double start = SteadyNow();
  for (RawPeer* raw : admitted) {
    for (int i = 0; i < 5; ++i) raw->Send(wire::Encode(wire::JoinLobbyMsg{}));
  }
  auto answered = [&] {
    size_t joined = 0;
    for (RawPeer* raw : admitted) joined += raw->Of(wire::EOp::LobbyJoined).size();
    return joined;
  };
  uint64_t refusedLobby = 0;
  ASSERT_TRUE(PumpUntil([&] {
    refusedLobby = Counter(a_.Counters(), "refused lobby requests per address") +
                   Counter(b_.Counters(), "refused lobby requests per address");
    return answered() + refusedLobby == 60;
  })) << answered() << " answered, " << refusedLobby << " refused";
  double seconds = SteadyNow() - start;
  // Neither process alone saw more than the address's burst: only counting both refuses any.
  uint64_t refill = static_cast<uint64_t>(seconds * 10.0) + 1;
  EXPECT_LE(answered(), 40u + refill);
  EXPECT_GE(refusedLobby + refill, 20u) << "over " << seconds << " s";

  // Rooms: twelve alive from this address across the region. Each connection makes one where it
  // is (they do not follow redirects); the rooms outlive their makers, who then ask for more.
  auto createRoom = [&](RawPeer& raw, const std::string& name) {
    wire::CreateRoomMsg create;
    create.name = name;
    create.emptyRoomTtlMs = 60000;
    raw.received.clear();
    raw.Send(wire::Encode(create));
    EXPECT_TRUE(PumpUntil([&] { return !raw.Of(wire::EOp::JoinedRoom).empty() || !raw.Of(wire::EOp::JoinFailed).empty(); }));
    bool joined = !raw.Of(wire::EOp::JoinedRoom).empty();
    if (joined) {
      raw.Send(wire::Encode(wire::LeaveRoomMsg{}));
      EXPECT_TRUE(PumpUntil([&] { return !raw.Of(wire::EOp::LeftRoom).empty(); }));
    }
    return joined;
  };
  int made = 0;
  for (size_t i = 0; i < admitted.size(); ++i) made += createRoom(*admitted[i], "Room" + std::to_string(i)) ? 1 : 0;
  EXPECT_EQ(made, 12);
  EXPECT_FALSE(createRoom(*admitted[0], "MoreA"));
  EXPECT_FALSE(createRoom(*admitted[1], "MoreB"));
  wire::JoinFailedMsg failed;
  ASSERT_TRUE(wire::Decode(admitted[1]->Of(wire::EOp::JoinFailed).front(), failed));
  EXPECT_EQ(failed.message, "too many rooms from this address");
  countersA = a_.Counters();
  countersB = b_.Counters();
  EXPECT_EQ(Counter(countersA, "rooms"), 6u) << countersA;
  EXPECT_EQ(Counter(countersB, "rooms"), 6u) << countersB;
  EXPECT_EQ(Counter(countersA, "refused rooms per address") + Counter(countersB, "refused rooms per address"), 2u);
}

/// Redis out of reach for five seconds: stopped and started again empty, or paused (SIGSTOP), so
/// that calls to it hang until their time-out.
class RedisOutage : public RedisRegion, public ::testing::WithParamInterface<bool> {
 protected:
  bool Paused() const { return GetParam(); }
  void BeginOutage() {
    if (Paused()) {
      redis_.Signal(SIGSTOP);
    } else {
      redis_.Kill();
    }
  }
  bool EndOutage() {
    if (!Paused()) return redis_.Start();
    redis_.Signal(SIGCONT);
    return true;
  }
};

TEST_P(RedisOutage, MatchesPlayThroughItAndAKilledProcessLeavesTheList) {
  StartBoth();
  HonestRoom alpha("Alpha");
  alpha.Start(portA_);
  ASSERT_TRUE(alpha.WaitReady(20000)) << a_.Output();
  HonestRoom beta("Beta");
  beta.Start(portB_);
  ASSERT_TRUE(beta.WaitReady(20000)) << b_.Output();
  TestPeer& watcherA = InLobby("WatcherA", portA_);
  TestPeer& watcherB = InLobby("WatcherB", portB_);
  const std::set<std::string> both = {"Alpha", "Beta"};
  ASSERT_TRUE(PumpUntil([&] { return Names(watcherA->RoomList()) == both && Names(watcherB->RoomList()) == both; }));

  BeginOutage();
  alpha.Take();
  beta.Take();
  double outageStart = SteadyNow();
  TestPeer& during = Connected("During", portB_);
  RoomOptions gamma;
  gamma.name = "Gamma";
  ASSERT_TRUE(during->CreateRoom(gamma));
  ASSERT_TRUE(PumpUntil([&] { return during.rec->createFailCode != 0; }));
  EXPECT_EQ(during.rec->createFailCode, NetError::MaxUsersReached) << "new rooms are refused, with a reason";
  EXPECT_NE(b_.WaitFor(std::regex("lost redis://"), 5000), "") << b_.Output();
  // The lobby still shows the list as last read.
  TestPeer& lateWatcher = InLobby("LateWatcher", portA_);
  EXPECT_TRUE(PumpUntil([&] { return Names(lateWatcher->RoomList()) == both; }));
  PumpFor(5.0 - (SteadyNow() - outageStart));
  double outage = SteadyNow() - outageStart;
  ExpectPlayed(alpha.Take(), outage, "Alpha during the outage");
  ExpectPlayed(beta.Take(), outage, "Beta during the outage");

  // Back (empty, when it was stopped): both processes publish themselves again, and the lobby
  // works within 3 s.
  size_t markA = a_.Mark(), markB = b_.Mark();
  ASSERT_TRUE(EndOutage()) << redis_.Output();
  double back = SteadyNow();
  ASSERT_NE(a_.WaitFor(std::regex("back at redis://"), 15000, markA), "") << a_.Output();
  ASSERT_NE(b_.WaitFor(std::regex("back at redis://"), 15000, markB), "") << b_.Output();
  during.rec->createFailCode = 0;
  ASSERT_TRUE(during->CreateRoom(gamma));
  ASSERT_TRUE(PumpUntil([&] { return during->InRoom() || during.rec->createFailCode != 0; }));
  ASSERT_TRUE(during->InRoom()) << during.rec->createFailCode;
  const std::set<std::string> three = {"Alpha", "Beta", "Gamma"};
  ASSERT_TRUE(PumpUntil([&] { return Names(watcherA->RoomList()) == three && Names(watcherB->RoomList()) == three; }));
  TestPeer& newcomer = InLobby("Newcomer", portA_);
  ASSERT_TRUE(PumpUntil([&] { return Names(newcomer->RoomList()) == three; }));
  double recovered = SteadyNow() - back;
  EXPECT_LT(recovered, 3.0) << "the lobby worked again " << recovered << " s after Redis came back";
  ExpectPlayed(alpha.Take(), SteadyNow() - outageStart - outage, "Alpha after the outage");

  // A killed process: its rooms leave the list within 3 s, and the other's keep streaming.
  beta.Take();
  a_.Kill();
  double killed = SteadyNow();
  ASSERT_TRUE(PumpUntil([&] { return Names(watcherB->RoomList()) == std::set<std::string>{"Beta", "Gamma"}; }));
  double gone = SteadyNow() - killed;
  EXPECT_LT(gone, 3.0) << "its rooms left the list " << gone << " s after the kill";
  // Its rooms are never served again: a join does not send the player to the dead process.
  TestPeer& late = Connected("Late", portB_);
  ASSERT_TRUE(late->JoinRoom("Alpha"));
  ASSERT_TRUE(PumpUntil([&] { return late.rec->joinFailCode != 0; }));
  EXPECT_EQ(late.rec->joinFailCode, NetError::RoomNotFound);
  PumpFor(std::max(0.0, 1.0 - (SteadyNow() - killed)));
  ExpectPlayed(beta.Take(), SteadyNow() - killed, "Beta after the kill");
}

INSTANTIATE_TEST_SUITE_P(Redis, RedisOutage, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Paused" : "Stopped"; });

}  // namespace
}  // namespace engine::nettest
