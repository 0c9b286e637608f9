// Hostile clients against the built spacetd-server: each attack runs while an honest room plays
// on the same server, and that room's streams and calls keep arriving quickly.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <regex>

#include "HonestRoom.h"
#include "NetTestRig.h"
#include "ServerProcess.h"

namespace engine::nettest {
namespace {

/// Run on one server thread (the bounded work per service call keeps the honest room going) and
/// on two (the honest room's server is not the one the attacks land on).
///
/// A second honest room plays on a server of its own that nobody attacks: it measures what the
/// machine gives two players right now, so the attacked room is held to that, not to a clock
/// figure that a machine busy with other work would miss.
class HostileServer : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    const std::string path = SPACETD_BINARY_DIR "/spacetd-server";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not built";
    port_ = StartServer(server_, path);
    ASSERT_NE(port_, 0) << server_.Output();
    const uint16_t controlPort = StartServer(controlServer_, path);
    ASSERT_NE(controlPort, 0) << controlServer_.Output();
    honest_.Start(port_);
    control_.Start(controlPort);
    ASSERT_TRUE(honest_.WaitReady()) << server_.Output();
    ASSERT_TRUE(control_.WaitReady()) << controlServer_.Output();
  }

  static uint16_t StartServer(ServerProcess& process, const std::string& path) {
    if (!process.Start(path, {"--threads", std::to_string(GetParam())})) return 0;
    std::string port = process.WaitFor(std::regex("listening on 127\\.0\\.0\\.1:(\\d+)"), 5000);
    return port.empty() ? 0 : static_cast<uint16_t>(std::stoi(port));
  }

  /// The honest room kept playing through the attack (since the last check), and plays on
  /// for `seconds` more with the attackers still connected.
  void ExpectHonestRoomPlayedOn(double seconds) {
    // A second at least: over shorter windows a busy machine's scheduling alone moves the counts.
    seconds = std::max(seconds, 1.0);
    HonestRoom::Window during = honest_.Take();
    HonestRoom::Window controlDuring = control_.Take();
    ExpectQuick(during, controlDuring, "during the attack");
    PumpUntil([] { return false; }, static_cast<int>(seconds * 1000));
    // The window lasts until the quiet room has had a second's worth on an idle machine, so a
    // machine too busy to deliver much in that time lengthens the window rather than failing it.
    PumpUntil([&] {
      auto [streams, calls] = control_.Counts();
      return streams >= 400 && calls >= 20;
    });
    HonestRoom::Window window = honest_.Take();
    HonestRoom::Window controlWindow = control_.Take();
    for (const auto* w : {&during, &window}) {
      EXPECT_FALSE(w->hostDropped) << "the honest master was dropped\n" << server_.Output();
      EXPECT_FALSE(w->guestDropped);
    }
    // 40 objects at 10 Hz and a call every 50 ms, in both rooms over the same second. The calls
    // are reliable: the attacked room gets most of what the quiet one got. The stream updates are
    // not: ENet's throttle drops many for a while after an attack has moved the round trip times
    // (on a crowded machine four in five), so a tenth shows the room playing on; a starved room
    // gets none.
    EXPECT_GT(window.calls, controlWindow.calls * 6 / 10) << "of " << controlWindow.calls << " in the quiet room";
    EXPECT_GT(window.streams, controlWindow.streams / 10) << "of " << controlWindow.streams << " in the quiet room";
    EXPECT_GT(controlWindow.calls, 0u) << "the quiet room measured nothing";
    ExpectQuick(window, controlWindow, "after the attack");
  }

  /// The attacked room's 95th-percentile delay is within 20 ms of ten times the quiet room's over
  /// the same time: about 30 ms on an idle machine. On a crowded one a server busy with an attack
  /// waits far longer for a processor than an idle one (at a load of 90 on 15 cores: 82 ms against
  /// the quiet room's 8), while a server that stops serving the room for the attack's length
  /// gives it the whole length.
  static void ExpectQuick(const HonestRoom::Window& attacked, const HonestRoom::Window& quiet, const char* when) {
    EXPECT_LT(attacked.p95Ms, 20.0 + 10.0 * quiet.p95Ms)
        << "the honest room's latency " << when << " (the quiet room's: " << quiet.p95Ms << " ms)";
  }

  /// A bare connection that has greeted the server; pumped by `Pump`.
  RawPeer& Greeted() {
    raws_.push_back(std::make_unique<RawPeer>());
    RawPeer& raw = *raws_.back();
    raw.Connect(port_);
    PumpUntil([&] { return raw.connected || raw.disconnected; });
    raw.Send(wire::Encode(wire::HelloMsg{wire::kProtocolVersion, "8", 0.0}));
    PumpUntil([&] { return !raw.Of(wire::EOp::Welcome).empty() || raw.disconnected; });
    return raw;
  }

  void Pump() {
    for (auto& raw : raws_) raw->Service();
    for (NetClient* client : clients_) client->Service();
  }
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    double end = SteadyNow() + timeoutMs / 1000.0;
    while (SteadyNow() < end) {
      Pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  /// A client pumped with the raw peers (not part of the honest room).
  NetClient& Client(const std::string& nick, Recorder& recorder) {
    owned_.push_back(std::make_unique<NetClient>(ClientSettings(nick, port_)));
    owned_.back()->AddListener(&recorder);
    clients_.push_back(owned_.back().get());
    return *owned_.back();
  }

  /// Whether a fresh player can still get into the honest room.
  bool NewcomerJoinsHonestRoom() {
    Recorder recorder;
    NetClient& newcomer = Client("Newcomer", recorder);
    bool joined = newcomer.ConnectToRegion("local") && PumpUntil([&] { return newcomer.IsConnectedAndReady(); }) &&
                  newcomer.JoinRoom("Honest") && PumpUntil([&] { return newcomer.InRoom(); });
    newcomer.RemoveListener(&recorder);
    newcomer.Disconnect();
    return joined;
  }

  static uint64_t Counter(const std::string& counters, const std::string& name) {
    std::smatch match;
    if (!std::regex_search(counters, match, std::regex(name + " (\\d+)"))) return 0;
    return std::stoull(match[1].str());
  }

  ServerProcess server_;
  ServerProcess controlServer_;
  uint16_t port_ = 0;
  HonestRoom honest_;
  HonestRoom control_;
  std::vector<std::unique_ptr<RawPeer>> raws_;
  std::vector<std::unique_ptr<NetClient>> owned_;
  std::vector<NetClient*> clients_;
};

TEST_P(HostileServer, HonestMasterStreamingFortyObjectsIsNotKicked) {
  // Before stream updates had their own budget this master was kicked within 4 to 8 seconds.
  ExpectHonestRoomPlayedOn(9.0);
  std::string counters = server_.Counters();
  EXPECT_EQ(Counter(counters, "kicked"), 0u);
  EXPECT_EQ(Counter(counters, "streams throttled"), 0u) << counters;
  // Its 3,600 updates and 180 calls came in batches: a few packets a tick, not one per object.
  EXPECT_LT(Counter(counters, "messages"), 1200u) << counters;
}

TEST_P(HostileServer, ACallBufferHogGetsItsShareOnlyAndLeavesNoMoreThanTheRoomsOwnShare) {
  Recorder hogRec;
  NetClient& hog = Client("Hog", hogRec);
  ASSERT_TRUE(hog.ConnectToRegion("local") && PumpUntil([&] { return hog.IsConnectedAndReady(); }));
  ASSERT_TRUE(hog.JoinRoom("Honest") && PumpUntil([&] { return hog.InRoom(); }));
  // A 64-place room gives each player (and the room itself) 1/65 of the 8 MB cache: 129 KB, two
  // of these calls.
  for (int i = 0; i < 12; ++i) {
    hog.Rpc(1, "Junk", ERpcTarget::OthersBuffered, {std::vector<uint8_t>(50 * 1024, 7)});
    PumpUntil([] { return false; }, 20);
  }
  std::string counters = server_.Counters();
  EXPECT_GE(Counter(counters, "refused player cache share"), 9u) << counters;

  // The other players' buffered calls and new objects still go through.
  std::atomic<int> newView{0};
  honest_.Post([&](NetClient& host, NetClient&) {
    host.Rpc(1, "Kept", ERpcTarget::AllBuffered, {int32_t(1)});
    newView = host.Instantiate("Station", {}, {});
  });
  ASSERT_TRUE(PumpUntil([&] {
    auto window = honest_.Take();
    return std::count(window.guestCalls.begin(), window.guestCalls.end(), "Kept") == 1 &&
           window.guestViews == HonestRoom::kObjects + 1;
  }));

  hog.LeaveRoom();
  // The client leaves its room at once; the server has moved the leaver's buffered calls only
  // when its answer is back (with several server threads the late joiner could come first).
  ASSERT_TRUE(PumpUntil([&] { return hog.State() == ENetClientState::ConnectedToMaster; }));
  Recorder lateRec;
  NetClient& late = Client("Late", lateRec);
  ASSERT_TRUE(late.ConnectToRegion("local") && PumpUntil([&] { return late.IsConnectedAndReady(); }));
  ASSERT_TRUE(late.JoinRoom("Honest") && PumpUntil([&] { return late.InRoom(); }));
  ASSERT_TRUE(PumpUntil([&] { return late.FindView(newView) != nullptr; }));
  auto methods = lateRec.RpcMethods();
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "Kept"), 1);
  // What a leaver buffered on an object that stays is the room's now, held to the room's own
  // share: a stream of hogs passing through cannot fill the cache for the players who stay.
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "Junk"), 2);
  ExpectHonestRoomPlayedOn(1.0);
}

TEST_P(HostileServer, CreateAndLeaveLoopsCannotFillTheServer) {
  RawPeer& raw = Greeted();
  // Rooms that outlive their creator, half of them keeping its place for a rejoin.
  for (int i = 0; i < 200; ++i) {
    wire::CreateRoomMsg create;
    create.emptyRoomTtlMs = 300000;
    create.playerTtlMs = i % 2 == 0 ? 600000 : 0;
    raw.Send(wire::Encode(create));
    raw.Send(wire::Encode(wire::LeaveRoomMsg{1}));
  }
  ASSERT_TRUE(PumpUntil([&] { return raw.Of(wire::EOp::JoinFailed).size() + raw.Of(wire::EOp::LeftRoom).size() >= 200; }));
  std::string counters = server_.Counters();
  // The honest room came from this address too.
  EXPECT_LE(Counter(counters, "rooms"), 16u) << counters;
  EXPECT_GT(Counter(counters, "refused rooms per address"), 150u) << counters;
  EXPECT_LE(Counter(counters, "users"), 2u + 16u) << counters;
  EXPECT_TRUE(NewcomerJoinsHonestRoom());
  ExpectHonestRoomPlayedOn(0.5);
}

TEST_P(HostileServer, AConnectionFloodFromOneAddressIsCappedAndPassesWhenItEnds) {
  for (int i = 0; i < 100; ++i) {
    raws_.push_back(std::make_unique<RawPeer>());
    raws_.back()->Connect(port_);
  }
  auto settled = [&] {
    return std::all_of(raws_.begin(), raws_.end(), [](const auto& raw) {
      return raw->connected || raw->disconnected;
    });
  };
  ASSERT_TRUE(PumpUntil(settled, 120000));
  // The honest room's two and 62 of these make the address's 64; the other 38 are refused, by
  // the cap as they connect or, when a busy machine holds their handshakes past the half-open
  // time, as half-open connections. Either way each is counted once it is closed.
  std::string counters;
  auto refused = [&] {
    return Counter(counters, "refused connections per address") + Counter(counters, "refused half-open connections");
  };
  EXPECT_TRUE(PumpUntil([&] {
    counters = server_.Counters(5000);
    return refused() >= 38;
  }, 60000)) << counters;
  EXPECT_LE(Counter(counters, "peers"), 64u) << counters;
  EXPECT_GT(Counter(counters, "refused connections per address"), 0u) << counters;
  ExpectHonestRoomPlayedOn(0.5);
  for (auto& raw : raws_) raw->transport.DisconnectNow(raw->peer, 0);
  PumpUntil([&] { return Counter(server_.Counters(200), "peers") <= 2; }, 5000);
  EXPECT_TRUE(NewcomerJoinsHonestRoom());
}

TEST_P(HostileServer, HandshakesThatNeverCompleteDoNotHoldTheSlots) {
  // Connection requests that are sent once and never answered: the transport is not serviced again.
  std::vector<std::unique_ptr<NetTransport>> halfOpen;
  for (int i = 0; i < 40; ++i) {
    halfOpen.push_back(std::make_unique<NetTransport>());
    ASSERT_TRUE(halfOpen.back()->Open(1, TransportLimits{}));
    halfOpen.back()->Connect("127.0.0.1", port_);
    halfOpen.back()->Flush();
  }
  std::string counters;
  EXPECT_TRUE(PumpUntil([&] {
    counters = server_.Counters(200);
    return Counter(counters, "refused half-open connections") >= 32;
  }))
      << counters;
  EXPECT_TRUE(NewcomerJoinsHonestRoom());
  ExpectHonestRoomPlayedOn(0.5);
}

TEST_P(HostileServer, JoinAndLeaveCyclesNeverUseUpARoomsPlayerNumbers) {
  RawPeer& owner = Greeted();
  wire::CreateRoomMsg create;
  create.name = "Cycle";
  owner.Send(wire::Encode(create));
  ASSERT_TRUE(PumpUntil([&] { return !owner.Of(wire::EOp::JoinedRoom).empty(); }));
  // Past the 2,146 numbers a room can hand out, from 8 connections that stay within their rates.
  constexpr int kConnections = 8;
  constexpr int kCycles = 280;
  std::vector<RawPeer*> cyclers;
  for (int c = 0; c < kConnections; ++c) cyclers.push_back(&Greeted());
  wire::JoinRoomMsg join;
  join.name = "Cycle";
  // About the pace of the real attack (2,144 cycles in 15 s), a little faster.
  for (int i = 0; i < kCycles; ++i) {
    for (RawPeer* raw : cyclers) {
      raw->Send(wire::Encode(join));
      raw->Send(wire::Encode(wire::LeaveRoomMsg{0}));
    }
    PumpUntil([] { return false; }, 10);
  }
  ASSERT_TRUE(PumpUntil(
      [&] {
        return std::all_of(cyclers.begin(), cyclers.end(), [](RawPeer* raw) {
          return raw->Of(wire::EOp::LeftRoom).size() >= static_cast<size_t>(kCycles);
        });
      },
      15000));
  for (RawPeer* raw : cyclers) EXPECT_TRUE(raw->Of(wire::EOp::JoinFailed).empty());
  RawPeer& last = Greeted();
  last.Send(wire::Encode(join));
  ASSERT_TRUE(PumpUntil([&] { return !last.Of(wire::EOp::JoinedRoom).empty(); }));
  wire::JoinedRoomMsg joined;
  ASSERT_TRUE(wire::Decode(last.Of(wire::EOp::JoinedRoom).front(), joined));
  EXPECT_GT(joined.localActor, 1);
  ExpectHonestRoomPlayedOn(0.5);
}

TEST_P(HostileServer, ABurstOfJoinsAndLeavesInOneGoDoesNotHoldUpAnotherRoom) {
  RawPeer& owner = Greeted();
  wire::CreateRoomMsg create;
  create.name = "Burst";
  owner.Send(wire::Encode(create));
  ASSERT_TRUE(PumpUntil([&] { return !owner.Of(wire::EOp::JoinedRoom).empty(); }));
  std::vector<RawPeer*> cyclers;
  for (int c = 0; c < 8; ++c) cyclers.push_back(&Greeted());
  honest_.Take();
  // About 4,500 messages sent at once, each connection within its burst allowance.
  wire::JoinRoomMsg join;
  join.name = "Burst";
  auto joinBytes = wire::Encode(join);
  auto leaveBytes = wire::Encode(wire::LeaveRoomMsg{0});
  for (RawPeer* raw : cyclers) {
    for (int i = 0; i < 280; ++i) {
      raw->Send(joinBytes);
      raw->Send(leaveBytes);
    }
  }
  ASSERT_TRUE(PumpUntil(
      [&] {
        return std::all_of(cyclers.begin(), cyclers.end(),
                           [](RawPeer* raw) { return raw->Of(wire::EOp::LeftRoom).size() >= 280; });
      },
      15000));
  ExpectHonestRoomPlayedOn(0.5);
}

TEST_P(HostileServer, LobbyListsStaySmallAndLobbyFloodsAreRefused) {
  RawPeer& raw = Greeted();
  wire::CreateRoomMsg big;
  big.name = "Big";
  wire::EncodeProps({{"blob", std::string(4000, 'x')}}, nullptr, big.roomProps);
  big.lobbyKeys = {"blob"};
  raw.Send(wire::Encode(big));
  ASSERT_TRUE(PumpUntil([&] { return !raw.Of(wire::EOp::JoinFailed).empty(); }));
  wire::JoinFailedMsg failed;
  ASSERT_TRUE(wire::Decode(raw.Of(wire::EOp::JoinFailed).front(), failed));
  EXPECT_EQ(failed.code, NetError::InvalidRequest);

  // Rooms with listed properties just under the cap still list, whole, in parts.
  for (int i = 0; i < 12; ++i) {
    RawPeer& creator = Greeted();
    wire::CreateRoomMsg room;
    room.name = "Listed" + std::to_string(i);
    room.emptyRoomTtlMs = 60000;
    wire::EncodeProps({{"blob", std::string(900, 'y')}}, nullptr, room.roomProps);
    room.lobbyKeys = {"blob"};
    creator.Send(wire::Encode(room));
  }
  Recorder lobbyRec;
  NetClient& lobby = Client("Lobby", lobbyRec);
  ASSERT_TRUE(lobby.ConnectToRegion("local") && PumpUntil([&] { return lobby.IsConnectedAndReady(); }));
  PumpUntil([] { return false; }, 300);
  ASSERT_TRUE(lobby.JoinLobby());
  EXPECT_TRUE(PumpUntil([&] { return lobby.RoomList().size() == 13; })) << lobby.RoomList().size();

  // A hundred lobby requests in a second: a few are answered, the rest refused and counted.
  for (int i = 0; i < 100; ++i) {
    raw.Send(wire::Encode(wire::JoinLobbyMsg{}));
    PumpUntil([] { return false; }, 10);
  }
  PumpUntil([] { return false; }, 200);
  std::string counters = server_.Counters();
  EXPECT_GE(Counter(counters, "refused lobby requests"), 85u) << counters;
  EXPECT_LE(raw.Of(wire::EOp::LobbyJoined).size(), 15u);
  ExpectHonestRoomPlayedOn(1.0);
}

INSTANTIATE_TEST_SUITE_P(Threads, HostileServer, ::testing::Values(1, 2));

}  // namespace
}  // namespace engine::nettest
