// The voyage's step sequence: the master advances and publishes, the others follow the room, a
// late joiner enters the running step at the master's start time.
#include <gtest/gtest.h>

#include "frontend/FrontendFixture.h"
#include "multiplayer/LobbyManager.h"
#include "voyage/EnviromentManager.h"

namespace spacetd {
namespace {

// An in-memory room in which the test picks the role and the time. It counts write calls, so a
// test can prove that a peer published nothing.
struct FakeRoom : EnviromentManager::Room {
  bool master = true;
  double now = 10;
  engine::NetProperties props;
  int writes = 0;
  bool IsMaster() const override { return master; }
  double ServerTime() const override { return now; }
  const engine::NetProperties* Properties() const override { return &props; }
  void SetProperties(const engine::NetProperties& changed) override {
    ++writes;
    // Changes are merged key by key, so a key that is not in the update keeps its old value.
    for (const auto& [key, value] : changed) props[key] = value;
  }
};

// Records its calls in a log shared by all steps, which shows the order across steps and not just
// within one. The log pointer must be set before activation, as it is not checked.
struct Step : ScriptableEnviroment {
  std::vector<std::string>* log = nullptr;
  std::string id;
  double started = -1;
  int ticks = 0;
  void Activate(double startTime) override {
    // The base call comes first, so its own start-up work is done before the test's records are
    // made.
    ScriptableEnviroment::Activate(startTime);
    started = startTime;
    log->push_back("on " + id);
  }
  void Deactivate() override { log->push_back("off " + id); }
  void Tick() override { ++ticks; }
};

class VoyageSteps : public test::FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    saved_ = EnviromentManager::room;
    EnviromentManager::room = &room;
    for (int i = 0; i < 3; ++i) {
      steps[i].log = &log;
      steps[i].id = std::to_string(i);
    }
  }
  void TearDown() override {
    // The fake room is a member of this fixture, so the static pointer may not outlive it.
    EnviromentManager::room = saved_;
    FrontendTest::TearDown();
  }
  // Fills the step list while the object is inactive and then activates it, which enters a step at
  // once. A test that needs other room values or another role has to set them before calling this.
  EnviromentManager* Make() {
    engine::GameObject* object = engine::GameObject::Create("Voyage");
    object->SetActive(false);
    auto* manager = object->AddComponent<EnviromentManager>();
    manager->listEnviroments = {&steps[0], &steps[1], &steps[2]};
    object->SetActive(true);
    return manager;
  }

  FakeRoom room;
  Step steps[3];
  std::vector<std::string> log;
  EnviromentManager::Room* saved_ = nullptr;
};

// A step ends only when a fixed step finds IsCompleted set. The master then switches the old step
// off, starts the next one and publishes its index with the current server time, so step 1 carries
// 20 and not 10.
TEST_F(VoyageSteps, TheMasterAdvancesAndPublishesUntilTheLastStep) {
  EnviromentManager* manager = Make();
  EXPECT_EQ(room.props.at("envId").AsInt32(), 0);
  EXPECT_EQ(room.props.at("envTime").AsDouble(), 10.0f);
  engine::World::StepFixed();
  EXPECT_EQ(steps[0].ticks, 1);
  steps[0].IsCompleted = true;
  room.now = 20;
  engine::World::StepFixed();
  EXPECT_EQ(manager->_activeEnviroment, &steps[1]);
  EXPECT_EQ(room.props.at("envId").AsInt32(), 1);
  EXPECT_EQ(room.props.at("envTime").AsDouble(), 20.0f);
  EXPECT_TRUE(manager->IsNextEvent(&steps[2]));
  EXPECT_FALSE(manager->IsNextEvent(&steps[1]));
  steps[1].IsCompleted = true;
  engine::World::StepFixed();
  steps[2].IsCompleted = true;
  // Taken just before the last step ends, so leaving it is covered too: with no next step, nothing
  // may be published.
  int writes = room.writes;
  engine::World::StepFixed();
  EXPECT_EQ(manager->_activeEnviroment, nullptr);
  engine::World::StepFixed(3);
  EXPECT_EQ(room.writes, writes) << "nothing more is written after the last step";
  EXPECT_EQ(log, (std::vector<std::string>{"on 0", "off 0", "on 1", "off 1", "on 2", "off 2"}));
}

// The peer enters at index 1 and never logs step 0. From then on only OnPropsUpdate moves it.
TEST_F(VoyageSteps, OthersFollowTheRoomAndALateJoinerEntersTheRunningStep) {
  room.master = false;
  room.props = {{"envId", int32_t(1)}, {"envTime", 4.5}};
  EnviromentManager* manager = Make();
  EXPECT_EQ(manager->_activeEnviroment, &steps[1]);
  EXPECT_EQ(steps[1].started, 4.5f) << "the master's start time, not this peer's";
  EXPECT_EQ(room.writes, 0);
  // A completed step keeps ticking until the master's next index comes.
  steps[1].IsCompleted = true;
  engine::World::StepFixed();
  EXPECT_EQ(manager->_activeEnviroment, &steps[1]);
  EXPECT_EQ(steps[1].ticks, 1);
  // The same index again changes nothing; a new one moves on with its time (or the last one).
  LobbyManager::OnPropsUpdate.Invoke({{"envId", int32_t(1)}});
  EXPECT_EQ(log, (std::vector<std::string>{"on 1"}));
  // This update carries no time, so the step starts with the 4.5 already known.
  LobbyManager::OnPropsUpdate.Invoke({{"envId", int32_t(2)}});
  EXPECT_EQ(steps[2].started, 4.5f);
  // With three steps, index 9 is out of range; the running step must stay active even though a new
  // time comes along.
  LobbyManager::OnPropsUpdate.Invoke({{"envId", int32_t(9)}, {"envTime", 7.0}});
  EXPECT_EQ(manager->_activeEnviroment, &steps[2]) << "an index past the list is ignored";
  EXPECT_EQ(log, (std::vector<std::string>{"on 1", "off 1", "on 2"}));
}

}  // namespace
}  // namespace spacetd
