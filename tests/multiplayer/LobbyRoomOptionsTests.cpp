// A room made with the lobby's options on a real room server: the master-only keys and calls and
// the owner-only calls are refused from the other players.
#include <gtest/gtest.h>

#include <algorithm>

#include "multiplayer/NetLoader.h"
#include "multiplayer/ScriptableNetMode.h"
#include "platform/net/NetTestRig.h"

namespace spacetd {
namespace {

using engine::nettest::NetRig;

int Calls(const engine::nettest::Recorder& rec, const std::string& method) {
  return static_cast<int>(std::count_if(rec.rpcs.begin(), rec.rpcs.end(), [&](const auto& c) { return c.method == method; }));
}

TEST(LobbyRoomOptions, OnlyTheMasterStartsAndEndsAndOnlyTheOwnerChangesATurret) {
  NetRig rig;
  ASSERT_TRUE(rig.Started());
  auto& host = rig.AddClient("Host");
  auto& guest = rig.AddClient("Guest");
  ScriptableNetMode mode;
  mode.lobbyMode = ELobbyMode::WarpGates_2;
  const std::string room = rig.Host(host, NetLoader::MakeRoomOptions(mode, true));
  ASSERT_FALSE(room.empty());
  ASSERT_TRUE(rig.Join(guest, room));

  // The guest learnt the keys from the server and cannot write them.
  const auto& keys = guest->CurrentRoom()->masterOnlyProperties;
  for (const char* key : {"m", "bots", "start", "StartTime"}) EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
  EXPECT_FALSE(guest->SetRoomProperties({{"start", true}}));
  EXPECT_TRUE(host->SetRoomProperties({{"bots", false}}));
  ASSERT_TRUE(rig.PumpUntil([&] { return !guest.rec->roomProps.empty(); }));

  const int hostTurret = host->Instantiate("Turret", {}, {});
  ASSERT_NE(hostTurret, 0);
  ASSERT_TRUE(rig.PumpUntil([&] { return !guest.rec->instantiated.empty(); }));
  // The other player's turret and the match's end are not the guest's to call.
  guest->Rpc(hostTurret, "Change", engine::ERpcTarget::AllBuffered, {int32_t{3}});
  guest->Rpc(hostTurret, "Upg", engine::ERpcTarget::AllBuffered, {uint8_t{1}});
  guest->Rpc(hostTurret, "SkinBot", engine::ERpcTarget::OthersBuffered, {std::vector<uint8_t>{1, 2, 3}});
  guest->Rpc(hostTurret, "RPC_End", engine::ERpcTarget::All, {std::vector<uint8_t>{0, 0, 0, 0}});
  host->Rpc(hostTurret, "Change", engine::ERpcTarget::AllBuffered, {int32_t{2}});
  ASSERT_TRUE(rig.PumpUntil([&] { return Calls(*guest.rec, "Change") >= 2; }));  // its own at once, then the host's
  // Each refusal comes back to the guest, with what it sent, so it can undo what ran there.
  ASSERT_TRUE(rig.PumpUntil([&] { return guest.rec->refusals.size() == 4; }));
  EXPECT_EQ(guest.rec->refusals[0].method, "Change");
  EXPECT_EQ(guest.rec->refusals[0].args, std::vector<engine::NetValue>{int32_t{3}});
  EXPECT_EQ(guest.rec->refusals[2].method, "SkinBot");
  EXPECT_EQ(Calls(*host.rec, "Change"), 1);
  EXPECT_EQ(Calls(*host.rec, "Upg"), 0);
  EXPECT_EQ(Calls(*host.rec, "SkinBot"), 0);
  EXPECT_EQ(Calls(*host.rec, "RPC_End"), 0);
}

TEST(LobbyRoomOptions, InTheCoopVoyageEveryPlayerUpgradesTheMastersShipButOnlyTheMasterGrantsSeats) {
  NetRig rig;
  ASSERT_TRUE(rig.Started());
  auto& host = rig.AddClient("Host");
  auto& guest = rig.AddClient("Guest");
  ScriptableNetMode mode;
  mode.lobbyMode = ELobbyMode::RuzeRidiva;
  mode.noTtl = true;
  ASSERT_TRUE(rig.Join(guest, rig.Host(host, NetLoader::MakeRoomOptions(mode, true))));
  // The voyage's place and clocks are the master's: a member cannot move the crew elsewhere.
  for (const char* key : {"envId", "envTime", "skyTime"}) {
    const auto& keys = guest->CurrentRoom()->masterOnlyProperties;
    EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
  }
  EXPECT_FALSE(guest->SetRoomProperties({{"envId", int32_t(2)}}));
  const int ship = host->Instantiate("NetAurora", {}, {});
  const int seats = guest->Instantiate("NetShipPlayer", {}, {});
  ASSERT_TRUE(rig.PumpUntil([&] { return guest->FindView(ship) && host->FindView(seats); }));
  guest->Rpc(ship, "Upg", engine::ERpcTarget::AllBuffered, {uint8_t{0}, uint8_t{3}});
  guest->Rpc(ship, "StUpg", engine::ERpcTarget::AllBuffered, {uint8_t{10}});
  guest->Rpc(seats, "SetTur", engine::ERpcTarget::AllBuffered, {uint8_t{0}, int32_t{2}});
  guest->Rpc(seats, "ReqTur", engine::ERpcTarget::MasterClient, {uint8_t{1}});
  ASSERT_TRUE(rig.PumpUntil([&] { return Calls(*host.rec, "ReqTur") == 1 && !guest.rec->refusals.empty(); }));
  EXPECT_EQ(Calls(*host.rec, "Upg"), 1);
  EXPECT_EQ(Calls(*host.rec, "StUpg"), 1);
  EXPECT_EQ(Calls(*host.rec, "SetTur"), 0);
  ASSERT_EQ(guest.rec->refusals.size(), 1u);
  EXPECT_EQ(guest.rec->refusals[0].method, "SetTur");
}

}  // namespace
}  // namespace spacetd
