// A hostile peer in a running warp-gate match: the built spacetd-server and a headless master
// play Warp gates (3); a bare connection that speaks the room protocol by hand joins mid-match
// and sends forged traffic: ship lists on the master's ship manager (a count beyond its bytes,
// a compression bomb), a station health and gate health of zero, "StUpg" 12, "RPC_End" from a
// non-master, "Con"/"Dis" with markup; and on a turret of its own, "Change" to an index past the
// turret catalogue and "Skn" with skin 127. The match plays on to its victory, the master never
// applies any of it, and each drop is logged once, with its count.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <thread>

#include "multiplayer/GameProcess.h"
#include "platform/net/NetTestRig.h"
#include "platform/net/ServerProcess.h"
#include "platform/net/WireProtocol.h"
#include "platform/net/WireWriter.h"
#include "platform/serial/Deflate.h"

namespace spacetd::mptest {
namespace {

using namespace engine;

const std::string kGame = SPACETD_BINARY_DIR "/spacetd";
const std::string kServer = SPACETD_BINARY_DIR "/spacetd-server";

/// The bytes of a forged custom value, carried as they are.
struct ForgedBytes {
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> ValueBytes(const std::vector<NetValue>& values) {
  NetCustomTypes types;
  types.Register<ForgedBytes>(
      123, [](const ForgedBytes& v, std::vector<uint8_t>& out) { out = v.bytes; },
      [](std::span<const uint8_t> b) { return std::optional<ForgedBytes>(ForgedBytes{{b.begin(), b.end()}}); });
  wire::RawValueList list;
  EXPECT_TRUE(wire::EncodeValues(values, &types, list));
  std::vector<uint8_t> out;
  wire::WireWriter w(out);
  wire::WriteValueList(w, list);
  return out;
}

wire::RawValueList Args(const std::vector<NetValue>& values) {
  wire::RawValueList list;
  EXPECT_TRUE(wire::EncodeValues(values, nullptr, list));
  return list;
}

class HostilePeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kGame) || !std::filesystem::exists(kServer)) GTEST_SKIP() << "programs not built";
    dir_ = std::filesystem::temp_directory_path() / ("spacetd-hostile-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // One server thread, so the bare connection finds the room on the port it greets.
    ASSERT_TRUE(server_.Start(kServer, {"--max-users", "10", "--threads", "1"}));
    port_ = server_.WaitFor(std::regex("listening on 127\\.0\\.0\\.1:(\\d+)"), 5000);
    ASSERT_FALSE(port_.empty()) << server_.Output();
  }
  void TearDown() override {
    if (server_.Alive()) server_.Terminate(3000);
    std::filesystem::remove_all(dir_);
  }
  /// Pumps the bare connection until `done` (false after `ms`).
  bool Pump(nettest::RawPeer& raw, const std::function<bool()>& done, int ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      raw.Service();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  std::filesystem::path dir_;
  std::string port_;
  nettest::ServerProcess server_;
};

TEST_F(HostilePeerTest, ForgedTrafficIsDroppedAndLoggedOnceWhileTheMatchPlaysOn) {
  std::string script = R"(mp realtime
mp connect 127.0.0.1 PORT Alpha
mp wait 10 connected
mp create 2 3 0
mp wait 10 room
mp ready
mp wait 20 ready
mp start
mp wait 20 started
warp wait 20 spun
warp wait 40 ships 1
hud print
hud guard 60 0.25 2 until players 2
hud guard 6 0.25 2
hud sync
turrets print
warp hit gate 0 10000000
warp hit gate 1 10000000
warp hit gate 2 10000000
warp hit gate 3 10000000
warp hit gate 4 10000000
warp sweep 90 0.5
mp wait 10 results
mp print
hud sync
)";
  script.replace(script.find("PORT"), 4, port_);
  std::ofstream(dir_ / "host.txt") << script;
  GameProcess host;
  ASSERT_TRUE(host.Start({kGame, "--headless", "--scene", "0", "--script", (dir_ / "host.txt").string(), "--data-dir",
                          (dir_ / "host").string()}));
  std::string room = host.WaitFor(std::regex("room: ([^\\n]+)"), 90000);
  ASSERT_FALSE(room.empty()) << host.Output();

  // The hostile peer joins as a plain player would.
  nettest::RawPeer raw;
  raw.Connect(static_cast<uint16_t>(std::stoi(port_)));
  ASSERT_TRUE(Pump(raw, [&] { return raw.connected; }));
  raw.Send(wire::Encode(wire::HelloMsg{wire::kProtocolVersion, "8", 0.0}));
  ASSERT_TRUE(Pump(raw, [&] { return !raw.Of(wire::EOp::Welcome).empty(); }));
  wire::JoinRoomMsg join;
  join.name = room;
  join.nickName = "Mallory";
  raw.Send(wire::Encode(join));
  ASSERT_TRUE(Pump(raw, [&] { return !raw.Of(wire::EOp::JoinedRoom).empty(); })) << server_.Output();
  wire::JoinedRoomMsg joined;
  ASSERT_TRUE(wire::Decode(raw.Of(wire::EOp::JoinedRoom).front(), joined));
  // The room's objects come with the join: find the master's views by template.
  std::map<std::string, int32_t> views;
  ASSERT_TRUE(Pump(raw, [&] {
    for (const auto& packet : raw.Of(wire::EOp::Instantiate)) {
      wire::InstantiateMsg made;
      if (wire::Decode(packet, made)) views[made.templateName] = made.viewId;
    }
    return views.count("ShipManager") && views.count("NetStation") && views.count("NetScores") && views.count("GatesCarrier");
  })) << "views seen: " << views.size();

  auto stream = [&](int32_t view, std::vector<uint8_t> payload) {
    wire::StreamReqMsg message;
    message.viewId = view;
    message.sequence = 1;
    message.payload = payload;
    raw.Send(wire::Encode(message), ETransportDelivery::Reliable);
  };
  auto call = [&](int32_t view, const std::string& method, std::vector<NetValue> args) {
    raw.Send(wire::Encode(wire::RpcReqMsg{view, static_cast<uint8_t>(ERpcTarget::AllBuffered), method, Args(args)}));
  };
  // A ship list that says 1000 ships and carries one; a deflate stream that inflates to far more
  // than any list (zeros compress about a thousandfold).
  std::vector<uint8_t> shortList = {0xE8, 0x03, 0, 0, 1, 0, 0x10, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> bomb = Deflate::Compress(std::vector<uint8_t>(8 << 20, 0), 9);
  stream(views["ShipManager"], ValueBytes({NetValue::Custom(123, ForgedBytes{shortList})}));
  stream(views["ShipManager"], ValueBytes({NetValue::Custom(123, ForgedBytes{bomb})}));
  stream(views["NetStation"], {0, 0, 0, 0});
  stream(views["GatesCarrier"], {0, 0, 0, 0, 0});
  call(views["NetStation"], "StUpg", {uint8_t(12)});
  call(views["NetScores"], "RPC_End", {std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0}});
  call(views["ShipManager"], "Con", {std::string("<color=#FF0000><size=90>Admin</size></color>")});
  call(views["ShipManager"], "Dis", {std::string("Alpha</color><b>")});

  // A turret of its own, on its own place (the second: spot 1), made as a player makes one; then
  // a change to a turret the catalogue does not have and a skin byte of 127 (the catalogue has a
  // handful). Both are the owner's calls, so the server passes them and the receivers must drop them.
  wire::InstantiateReqMsg turret;
  turret.viewId = joined.localActor * NetViewId::PerActor + static_cast<int32_t>(joined.nextViewSerial);
  turret.templateName = "Turret";
  turret.data = Args({int32_t(1), int32_t(0), false});
  raw.Send(wire::Encode(turret));
  Pump(raw, [] { return false; }, 500);
  call(turret.viewId, "Change", {int32_t(1000)});
  call(turret.viewId, "Skn", {std::vector<uint8_t>{127, 255, 0, 0, 0, 255, 0}});
  Pump(raw, [] { return false; }, 1500);

  EXPECT_EQ(host.Wait(180000), 0) << host.Output();
  const std::string out = host.Output();
  const std::string served = server_.Output();
  if (std::getenv("SPACETD_MATCH_DUMP")) std::cout << "--- host\n" << out << "--- server\n" << served;
  // The match played on to its own victory, with nothing forged applied.
  EXPECT_NE(out.find("results: victory"), std::string::npos) << out;
  EXPECT_EQ(out.find("hull 1"), std::string::npos) << "no upgrade was applied";
  EXPECT_EQ(out.find("Admin"), std::string::npos) << "no forged feed line";
  EXPECT_EQ(out.find("match: the master ends the match in defeat"), std::string::npos);
  // The forged player's turret stands on spot 1 as it was made: the catalogue's first (cheapest)
  // turret, the Twin Blaster, with no skin.
  EXPECT_NE(out.find("turret: spot 1 Twin Blaster levels 0,0,0,0,0,0,0,0,0,0 skin 0\n"), std::string::npos) << out;
  // Each drop once, with its count: on the server what it refuses, on the master what reaches it.
  auto count = [](const std::string& text, const std::string& pattern) {
    std::regex re(pattern);
    return std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator());
  };
  EXPECT_EQ(count(served, "refused stream from a non-controller \\(1\\)"), 1) << served;
  EXPECT_EQ(count(served, "refused stream from a non-controller \\(4\\)"), 1) << served;
  EXPECT_EQ(count(served, "refused master-only call \\(1\\)"), 1) << served;
  EXPECT_EQ(count(served, "refused master-only call \\(3\\)"), 1) << served;
  EXPECT_EQ(count(out, "match: dropped a station upgrade that cannot apply \\(1 so far\\): id 12"), 1) << out;
  EXPECT_EQ(count(out, "dropped a station upgrade"), 1) << out;
  EXPECT_EQ(count(out, "match: dropped a turret change past the catalogue \\(1 so far\\): index 1000"), 1) << out;
  EXPECT_EQ(count(out, "dropped a turret change"), 1) << out;
  EXPECT_EQ(count(out, "match: dropped a turret skin past the catalogue \\(1 so far\\): 7 bytes"), 1) << out;
  EXPECT_EQ(count(out, "dropped a turret skin"), 1) << out;
}

}  // namespace
}  // namespace spacetd::mptest
