// The game's network objects: the view and its instantiation data are in place when the object's
// components wake, and control changes and refused calls reach the view they are about.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "multiplayer/Network.h"
#include "platform/engine/World.h"
#include "platform/net/NetTestRig.h"

namespace spacetd {
namespace {

/// What a component of a network object finds of its view when it wakes and is enabled.
class ViewProbe : public engine::Component {
  ENGINE_COMPONENT(ViewProbe)
 public:
  int awakeView = 0, enabledView = 0;
  int32_t awakeData = -1, enabledData = -1;
  std::vector<std::string> refused;
  std::vector<std::pair<int, int>> owners;

  void Awake() override { Read(awakeView, awakeData); }
  void OnEnable() override { Read(enabledView, enabledData); }

 private:
  void Read(int& viewId, int32_t& data) {
    NetView* view = gameObject()->GetComponent<NetView>();
    if (!view) return;
    viewId = view->ViewId();
    data = view->info.data.empty() ? -1 : view->info.data[0].AsInt32(-1);
  }
};

class NetworkViews : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::World::Reset();
    Network::RegisterTemplate("Probe", [](const engine::NetViewInfo&) -> engine::GameObject* {
      engine::GameObject* object = Network::NewObject("Probe");
      auto* probe = object->AddComponent<ViewProbe>();
      auto* view = object->AddComponent<NetView>();
      engine::Ref<ViewProbe> to = probe;
      view->OnRefused.Subscribe([to](const engine::NetRefusal& refusal) {
        if (ViewProbe* p = to.Get()) p->refused.push_back(refusal.method + ":" + std::to_string(refusal.args.at(0).AsByte()));
      });
      view->OnOwnerChanged.Subscribe([to](int now, int before) {
        if (ViewProbe* p = to.Get()) p->owners.emplace_back(now, before);
      });
      return object;
    });
  }
  void TearDown() override {
    engine::World::Reset();
    Network::ResetClient();
  }

  engine::NetClient& Me() { return Network::Client(); }
  /// Frames of this game with the server and the other peers, until `done` (false after 5 s).
  bool Pump(engine::nettest::NetRig& rig, const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      rig.PumpOnce();
      engine::World::Frame(0.02);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  static ViewProbe* Probe() { return engine::World::FindObjectOfType<ViewProbe>(); }
};

TEST_F(NetworkViews, AnObjectsViewAndDataAreThereWhenItsComponentsWake) {
  ASSERT_TRUE(Me().SetOfflineMode(true));
  Me().Service();
  ASSERT_TRUE(Me().CreateRoom({}));
  Me().Service();
  ASSERT_TRUE(Me().InRoom());
  const int id = Me().Instantiate("Probe", {}, {}, 0, {int32_t(7), int32_t(2), false});
  ViewProbe* probe = Probe();
  ASSERT_NE(probe, nullptr);
  EXPECT_TRUE(probe->gameObject()->activeSelf()) << "activated once the view is attached";
  EXPECT_EQ(probe->awakeView, id);
  EXPECT_EQ(probe->awakeData, 7);
  EXPECT_EQ(probe->enabledView, id);
  EXPECT_EQ(probe->enabledData, 7);
  EXPECT_EQ(Network::FindView(id), probe->gameObject()->GetComponent<NetView>());
}

TEST_F(NetworkViews, RefusedCallsAndControlChangesReachTheirView) {
  engine::netserver::RoomServerSettings settings;
  settings.peerTimeoutMinMs = 200;
  settings.peerTimeoutMaxMs = 600;
  engine::nettest::NetRig rig(settings);
  ASSERT_TRUE(rig.Started());
  engine::nettest::TestPeer& owner = rig.AddClient("Owner");
  engine::RoomOptions options;
  options.playerTtlMs = 5000;
  options.cleanupCacheOnLeave = false;
  options.ownerOnlyMethods = {"Upg"};
  const std::string room = rig.Host(owner, options);
  ASSERT_TRUE(Me().ConnectToAddress("127.0.0.1", rig.Port()) && Pump(rig, [&] { return Me().IsConnectedAndReady(); }));
  ASSERT_TRUE(Me().JoinRoom(room) && Pump(rig, [&] { return Me().InRoom(); }));
  const int id = owner->Instantiate("Probe", {}, {}, 0, {int32_t(4)});
  ASSERT_TRUE(Pump(rig, [&] { return Probe() != nullptr; }));
  ViewProbe* probe = Probe();
  EXPECT_EQ(probe->awakeData, 4);

  // Not this peer's object: its upgrade ran here at once, and the refusal says which it was.
  ASSERT_TRUE(Me().Rpc(id, "Upg", engine::ERpcTarget::AllBuffered, {uint8_t(6)}));
  ASSERT_TRUE(Pump(rig, [&] { return !probe->refused.empty(); }));
  EXPECT_EQ(probe->refused, std::vector<std::string>{"Upg:6"});

  // The owner (the master) drops: this peer is the master now and controls the object.
  owner->SimulateConnectionLoss();
  ASSERT_TRUE(Pump(rig, [&] { return !probe->owners.empty(); }));
  EXPECT_EQ(probe->owners, (std::vector<std::pair<int, int>>{{2, 1}}));
  EXPECT_TRUE(probe->gameObject()->GetComponent<NetView>()->IsMine());
}

}  // namespace
}  // namespace spacetd
