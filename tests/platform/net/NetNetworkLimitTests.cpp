// Limits that one client holding many addresses cannot slip past: rooms and connections counted
// by network as well as by address, and a short life for an empty room nobody else ever joined.
#include <gtest/gtest.h>

#include "NetTestRig.h"

namespace engine::nettest {
namespace {

// Checks the network limits at three depths: the function that turns an address into its network
// key, the room directory counted directly, and a whole server with real clients. The directory
// takes its limits with each call and answers through return values and two flags. The server
// reads them from RoomServerSettings, so they are set before the rig is built, and its refusals
// are awaited by pumping.
TEST(NetNetworkLimits, AddressesCountInTheirNetwork) {
  struct Case {
    std::string host, network;
  };
  // IPv4 keeps its first three numbers and IPv6 its first three groups. A "::" is expanded to
  // zeros before the cut, so 2001:db8::5 gives 2001:db8:0 and ::1 gives 0:0:0.
  for (const Case& c : {Case{"192.168.7.42", "192.168.7.0/24"}, Case{"10.0.0.1", "10.0.0.0/24"},
                        Case{"2001:db8:1:2::5", "2001:db8:1::/48"}, Case{"2001:db8::5", "2001:db8:0::/48"},
                        Case{"::1", "0:0:0::/48"}})
    EXPECT_EQ(netserver::NetworkOf(c.host), c.network) << c.host;
}

TEST(NetNetworkLimits, SixtyFourAddressesOfOneNetworkShareItsRoomsAndConnections) {
  netserver::LocalRoomDirectory directory;
  auto host = [](int network, int n) { return "10.0." + std::to_string(network) + "." + std::to_string(n); };
  int connections = 0, rooms = 0;
  bool perAddress = false, perNetwork = false;
  for (int n = 1; n <= 64; ++n) {
    // No address tries a 65th connection, so its own limit of 64 is not exceeded. Four addresses
    // fill the network, 4 x 64 = 256, and the other 60 meet the network limit.
    for (int i = 0; i < 64; ++i)
      if (directory.AddConnection(host(0, n), 100000, 64, 256, perAddress, perNetwork)) ++connections;
    // The same holds for rooms: 4 x 16 = 64 are added, and later ones must answer PerNetwork.
    for (int i = 0; i < 16; ++i) {
      auto added = directory.AddRoom("r" + std::to_string(n) + "_" + std::to_string(i), 0, host(0, n), 100000, 16, 64);
      if (added == netserver::RoomDirectory::EAddRoom::Added) ++rooms;
      else EXPECT_EQ(added, netserver::RoomDirectory::EAddRoom::PerNetwork);
    }
  }
  EXPECT_EQ(connections, 256);
  EXPECT_TRUE(perNetwork);
  EXPECT_FALSE(perAddress);
  EXPECT_EQ(rooms, 64);
  // Another network is not held back; the first gets a place back when one goes.
  EXPECT_TRUE(directory.AddConnection(host(1, 1), 100000, 64, 256, perAddress, perNetwork));
  EXPECT_EQ(directory.AddRoom("other", 0, host(1, 1), 100000, 16, 64), netserver::RoomDirectory::EAddRoom::Added);
  // The place is freed by .1 and taken by .64, which had been refused throughout, so the count
  // belongs to the network.
  directory.RemoveConnection(host(0, 1));
  EXPECT_TRUE(directory.AddConnection(host(0, 64), 100000, 64, 256, perAddress, perNetwork));
  directory.RemoveRoom("r1_0");
  EXPECT_EQ(directory.AddRoom("again", 0, host(0, 64), 100000, 16, 64), netserver::RoomDirectory::EAddRoom::Added);
}

TEST(NetNetworkLimits, TheServerRefusesPastTheNetworksLimits) {
  netserver::RoomServerSettings settings;
  // The rig's clients share one network, and high per-address limits keep those from refusing
  // first.
  settings.maxConnectionsPerAddress = 100;
  settings.maxRoomsPerAddress = 100;
  settings.maxConnectionsPerNetwork = 3;
  settings.maxRoomsPerNetwork = 2;
  NetRig rig(settings);
  TestPeer& a = rig.AddClient("A");
  TestPeer& b = rig.AddClient("B");
  TestPeer& c = rig.AddClient("C");
  ASSERT_FALSE(rig.Host(a).empty());
  ASSERT_FALSE(rig.Host(b).empty());
  // C is the third connection and still fits, so its room, the third against a limit of 2, is what
  // fails.
  ASSERT_TRUE(rig.Connect(c) && c->CreateRoom({}));
  ASSERT_TRUE(rig.PumpUntil([&] { return c.rec->createFailCode != 0; }));
  EXPECT_EQ(c.rec->createFailCode, NetError::MaxUsersReached);
  EXPECT_EQ(rig.Server().Stats().refusedBy.at("rooms per network"), 1u);

  TestPeer& d = rig.AddClient("D");
  ASSERT_TRUE(d->ConnectToRegion("local"));
  ASSERT_TRUE(rig.PumpUntil([&] { return !d.rec->disconnects.empty(); }));
  EXPECT_EQ(rig.Server().Stats().refusedBy.at("connections per network"), 1u);
}

TEST(NetNetworkLimits, AnEmptyRoomNobodyElseJoinedGoesSoonWhateverItAskedFor) {
  netserver::RoomServerSettings settings;
  // Both rooms ask for 60000 ms, far beyond the 5000 ms wait below, so a removal in that time
  // comes from this cap.
  settings.maxUnjoinedEmptyRoomTtlMs = 200;
  NetRig rig(settings);
  RoomOptions options;
  options.emptyRoomTtlMs = 60000;
  TestPeer& lonely = rig.AddClient("Lonely");
  const std::string unjoined = rig.Host(lonely, options);
  TestPeer& host = rig.AddClient("Host");
  TestPeer& guest = rig.AddClient("Guest");
  const std::string played = rig.Host(host, options);
  ASSERT_TRUE(rig.Join(guest, played));
  for (TestPeer* peer : {&lonely, &host, &guest}) (*peer)->LeaveRoom();
  ASSERT_TRUE(rig.PumpUntil([&] { return lonely.rec->leftRoom == 1 && host.rec->leftRoom == 1 && guest.rec->leftRoom == 1; }));

  ASSERT_TRUE(rig.PumpUntil([&] { return !rig.Server().HasRoom("8", unjoined); }, 5000));
  EXPECT_TRUE(rig.Server().HasRoom("8", played)) << "a room others played in keeps its time-to-live";
}

}  // namespace
}  // namespace engine::nettest
