// The room protocol over a link that loses, reorders and duplicates datagrams.
#include <gtest/gtest.h>

#include <cstring>

#include "NetTestRig.h"

namespace engine::nettest {
namespace {

/// A server with a lossy link in front of it; clients reach the server only through the link.
class LossyLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rig_.Started());
    ASSERT_TRUE(link_.Start("127.0.0.1", rig_.Port(), LinkFaults{}));
    rig_.Track(link_);
    host = &Client("Host");
    guest = &Client("Guest");
  }

  TestPeer& Client(const std::string& nick) {
    uint16_t port = link_.Port();
    return rig_.AddClient(nick, "8", [port](NetClientSettings& s) {
      s.regions = RegionTable({Region{"local", "127.0.0.1", port}});
    });
  }

  /// A host in room "Lossy" with a guest, set up over a clean link; then the faults begin.
  void MeetInARoom(const LinkFaults& faults) {
    RoomOptions options;
    options.name = "Lossy";
    options.playerTtlMs = 60000;
    ASSERT_EQ(rig_.Host(*host, options), "Lossy");
    ASSERT_TRUE(rig_.Join(*guest, "Lossy"));
    link_.SetFaults(faults);
  }

  static LinkFaults Bad(uint64_t seed) {
    LinkFaults faults;
    faults.loss = 0.1;
    faults.reorder = 0.15;
    faults.duplicate = 0.1;
    faults.maxDelayMs = 40;
    faults.seed = seed;
    return faults;
  }

  NetRig rig_;
  LossyLink link_;
  TestPeer* host = nullptr;
  TestPeer* guest = nullptr;
};

TEST_F(LossyLinkTest, ReliableCallsArriveOnceAndInOrderAndStreamsNeverGoBackwards) {
  for (uint64_t seed : {1u, 7u}) {
    SCOPED_TRACE(seed);
    if (seed == 1) MeetInARoom(Bad(seed));
    link_.SetFaults(Bad(seed));
    const LossyLink::Counts before = link_.Stats();
    int view = (*host)->Instantiate("Ship", {}, {});
    uint32_t counter = 0;
    (*host)->SetStreamWriter(view, EStreamDelivery::UnreliableSequenced, [&counter](std::vector<uint8_t>& out) {
      ++counter;
      out.resize(sizeof(counter));
      std::memcpy(out.data(), &counter, sizeof(counter));
      return true;
    });
    (*host)->SetSendRate(60);
    guest->rec->rpcs.clear();
    guest->rec->streams.clear();
    constexpr int kCalls = 60;
    for (int i = 0; i < kCalls; ++i) {
      ASSERT_TRUE((*host)->Rpc(view, "Seq", ERpcTarget::Others, {int32_t(i)}));
      rig_.PumpFor(3);
    }
    // Over this link ENet resends with growing delays, which a busy machine stretches further:
    // the test waits for the calls (or for a peer to lose its connection), and the bound is
    // one that no run that is merely slow comes near.
    auto dropped = [&] { return !host->rec->disconnects.empty() || !guest->rec->disconnects.empty(); };
    ASSERT_TRUE(rig_.PumpUntil([&] { return guest->rec->rpcs.size() >= kCalls || dropped(); }, 180000));
    ASSERT_FALSE(dropped()) << "a peer lost its connection: host " << host->rec->events.back() << ", guest "
                            << guest->rec->events.back();
    // Streams go on until enough have passed to show their order and the link has shown each
    // of its faults.
    auto ourStreams = [&] {
      size_t count = 0;
      for (const auto& stream : guest->rec->streams)
        if (stream.viewId == view && stream.bytes.size() == sizeof(uint32_t)) ++count;
      return count;
    };
    ASSERT_TRUE(rig_.PumpUntil(
        [&] {
          const LossyLink::Counts& now = link_.Stats();
          return (ourStreams() >= 2 && now.dropped > before.dropped && now.reordered > before.reordered &&
                  now.duplicated > before.duplicated) ||
                 dropped();
        },
        180000));
    ASSERT_FALSE(dropped());
    ASSERT_EQ(guest->rec->rpcs.size(), static_cast<size_t>(kCalls)) << "each call once";
    for (int i = 0; i < kCalls; ++i) {
      const int32_t* arg = guest->rec->rpcs[i].args.at(0).Get<int32_t>();
      ASSERT_NE(arg, nullptr);
      EXPECT_EQ(*arg, i);
    }

    // Sequenced streams: some lost, none older than one already delivered.
    uint32_t last = 0;
    size_t ours = 0;
    for (const auto& stream : guest->rec->streams) {
      if (stream.viewId != view || stream.bytes.size() != sizeof(uint32_t)) continue;
      uint32_t value = 0;
      std::memcpy(&value, stream.bytes.data(), sizeof(value));
      EXPECT_GT(value, last);
      last = value;
      ++ours;
    }
    // ENet's packet throttle cuts unreliable traffic hard while the round trip jitters, so only
    // a few of the ~50 updates get through this link; enough to see their order.
    EXPECT_GE(ours, 2u) << "of " << counter;
    EXPECT_LT(ours, static_cast<size_t>(counter)) << "a lossy link loses some updates";
    const LossyLink::Counts& after = link_.Stats();
    EXPECT_GT(after.dropped, before.dropped);
    EXPECT_GT(after.reordered, before.reordered);
    EXPECT_GT(after.duplicated, before.duplicated);
    (*host)->ClearStreamWriter(view);
  }
}

TEST_F(LossyLinkTest, ADroppedGuestRejoinsOverTheLossyLink) {
  MeetInARoom(Bad(3));
  int actor = (*guest)->LocalActorNumber();
  int view = (*guest)->Instantiate("Turret", {}, {});
  (*host)->Rpc(1, "Kept", ERpcTarget::AllBuffered, {int32_t(5)});
  // Bounds that no run that is merely slow comes near: the waits end on the events.
  ASSERT_TRUE(rig_.PumpUntil([&] { return host->rec->instantiated.size() == 1 && guest->rec->rpcs.size() == 1; },
                             120000));
  (*guest)->SimulateConnectionLoss();
  ASSERT_TRUE(rig_.PumpUntil([&] { return !guest->rec->disconnects.empty(); }, 60000));
  guest->rec->rpcs.clear();
  ASSERT_TRUE((*guest)->ReconnectAndRejoin());
  auto settled = [&] {
    return (*guest)->InRoom() || guest->rec->joinFailCode != 0 || guest->rec->disconnects.size() > 1;
  };
  ASSERT_TRUE(rig_.PumpUntil(settled, 120000)) << guest->rec->events.back();
  ASSERT_TRUE((*guest)->InRoom()) << guest->rec->events.back();
  EXPECT_EQ((*guest)->LocalActorNumber(), actor);
  ASSERT_TRUE(rig_.PumpUntil([&] { return (*guest)->FindView(view) && guest->rec->rpcs.size() == 1; }, 120000));
  EXPECT_EQ(guest->rec->rpcs.front().method, "Kept");
}

}  // namespace
}  // namespace engine::nettest
