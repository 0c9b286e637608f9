// The animator's state machine: entering, transitions on parameters, updates once per fixed step.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/anim/Animator.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/storage/AssetError.h"
#include "platform/storage/AssetRegistry.h"
#include "platform/storage/JsonReader.h"

namespace {

using namespace engine;

// Handlers attached to states append a line to one shared list whenever the animator enters,
// updates or leaves a state, and the tests compare that list with the exact sequence they expect.
// A controller is built from JSON text, handed to an animator on a fresh object, and driven by
// stepping the world by hand, so the number of steps decides how far the sequence gets. Handler
// types must be registered by name before a controller that mentions them is loaded. The last test
// feeds in broken JSON and checks the error text instead.
std::vector<std::string> trace;

class TraceState : public StateMachineBehaviour {
  ENGINE_STATE_HANDLER(TraceState)
 public:
  std::string tag;
  std::string finishBool;
  int finishAfter = -1;
  int updates = 0;
  void Load(const JsonReader& reader) override {
    tag = reader.RequiredString("tag");
    finishBool = reader.String("finish");
    finishAfter = reader.Int("finishAfter", -1);
  }
  void OnStateEnter(Animator&, const AnimatorStateInfo&) override { trace.push_back("enter " + tag); }
  void OnStateUpdate(Animator& animator, const AnimatorStateInfo&) override {
    trace.push_back("update " + tag);
    // The count goes up before the comparison, so with finishAfter 2 the second update sets the
    // parameter. The default of -1 is never reached, which leaves a handler without that setting
    // purely recording. Entering the state does not reset the count.
    if (++updates == finishAfter) animator.SetBool(finishBool, true);
  }
  void OnStateExit(Animator& animator, const AnimatorStateInfo&) override {
    trace.push_back("exit " + tag);
    // The tag doubles as a parameter name: leaving Approach clears "approach", which the tests
    // read back to see that the exit handler reached the animator's parameters.
    animator.SetBool(tag, false);
  }
};

// "approach" starts true and "hold" gives no default. Approach's handler raises "hold" on its
// second update, and that is the sole condition for moving to Hold.
const char* kController = R"({
  "parameters": [{"name": "approach", "type": "bool", "default": true}, {"name": "hold", "type": "bool"}],
  "start": "Approach",
  "states": [
    {"name": "Approach", "handlers": [{"type": "TraceState", "tag": "approach", "finish": "hold", "finishAfter": 2}]},
    {"name": "Hold", "handlers": [{"type": "TraceState", "tag": "hold"}]}
  ],
  "transitions": [{"from": "Approach", "to": "Hold", "conditions": [{"parameter": "hold", "mode": "if"}]}]
})";

// The caller has to keep the returned pointer while it steps the world, since animators are given
// only the raw pointer.
std::unique_ptr<AnimatorController> Controller(const std::string& text) {
  auto json = nlohmann::json::parse(text);
  auto controller = std::make_unique<AnimatorController>();
  controller->Load(JsonReader(json, "Animators/Test.json"));
  return controller;
}

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Reset();
    trace.clear();
    // Controllers refer to handlers by this string, and loading one with an unregistered type
    // throws, as the "Nope" case below shows.
    AssetRegistry::Register<TraceState>("TraceState");
  }
};

TEST_F(AnimatorTest, EntersUpdatesAndLeavesOncePerFixedStep) {
  auto controller = Controller(kController);
  auto* animator = GameObject::Create("Ship")->AddComponent<Animator>();
  animator->SetController(controller.get());
  // Step 1 enters Approach, steps 2 and 3 update it, step 4 leaves it and enters Hold, and step 5
  // updates Hold. A step that changes state therefore runs no update.
  World::StepFixed(5);
  EXPECT_EQ(trace, (std::vector<std::string>{"enter approach", "update approach", "update approach",
                                             "exit approach", "enter hold", "update hold"}));
  EXPECT_TRUE(animator->IsInState("Hold"));
  EXPECT_FALSE(animator->GetBool("approach"));
}

TEST_F(AnimatorTest, ReEnablingStartsOverWithDefaultsButKeepsItsHandlers) {
  auto controller = Controller(kController);
  auto* animator = GameObject::Create("Ship")->AddComponent<Animator>();
  animator->SetController(controller.get());
  // Four steps end just after Hold was entered, with "approach" false and "hold" true, so both
  // parameters differ from their defaults before the restart.
  World::StepFixed(4);
  auto* handler = animator->GetBehaviour<TraceState>();
  animator->gameObject()->SetActive(false);
  animator->gameObject()->SetActive(true);
  trace.clear();
  World::StepFixed(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"enter approach"}));
  EXPECT_TRUE(animator->GetBool("approach"));
  EXPECT_FALSE(animator->GetBool("hold"));
  EXPECT_EQ(animator->GetBehaviour<TraceState>(), handler);
}

TEST_F(AnimatorTest, CopiesGetTheirOwnHandlers) {
  auto controller = Controller(kController);
  auto* animator = GameObject::Create("Ship")->AddComponent<Animator>();
  animator->SetController(controller.get());
  GameObject* copy = Instantiate(animator->gameObject());
  auto* copied = copy->GetComponent<Animator>();
  EXPECT_NE(copied->GetBehaviour<TraceState>(), animator->GetBehaviour<TraceState>());
  World::StepFixed(1);
  // Two entries from one step show that the copy runs its own state machine beside the original,
  // although both use the same controller.
  EXPECT_EQ(trace, (std::vector<std::string>{"enter approach", "enter approach"}));
}

/// Traces by its object's name and lets a test meddle with the world from inside a step.
class NamedState : public StateMachineBehaviour {
  ENGINE_STATE_HANDLER(NamedState)
 public:
  // Static, so one hook serves every instance. It runs after the update is recorded, so "update A"
  // is in the trace before the hook changes anything.
  static inline std::function<void(const std::string&)> onUpdate;
  void OnStateEnter(Animator& animator, const AnimatorStateInfo&) override {
    trace.push_back("enter " + animator.gameObject()->name);
  }
  void OnStateUpdate(Animator& animator, const AnimatorStateInfo&) override {
    trace.push_back("update " + animator.gameObject()->name);
    if (onUpdate) onUpdate(animator.gameObject()->name);
  }
};

TEST_F(AnimatorTest, AStepWalksTheAnimatorsEnabledWhenItBegan) {
  AssetRegistry::Register<NamedState>("NamedState");
  auto controller = Controller(R"({"states": [{"name": "Only", "handlers": [{"type": "NamedState"}]}]})");
  std::map<std::string, GameObject*> objects;
  for (const char* name : {"A", "B", "C", "D", "E"}) {
    objects[name] = GameObject::Create(name);
    // Deactivated before the animator is added, so D has never been enabled when the first step
    // runs.
    if (std::string(name) == "D") objects[name]->SetActive(false);
    objects[name]->AddComponent<Animator>()->SetController(controller.get());
  }
  World::StepFixed(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"enter A", "enter B", "enter C", "enter E"}));

  // From inside A's update: C is disabled, D enabled, E destroyed, B disabled and enabled again.
  NamedState::onUpdate = [&objects](const std::string& name) {
    if (name != "A") return;
    objects["C"]->SetActive(false);
    objects["D"]->SetActive(true);
    DestroyImmediate(objects["E"]);
    objects["B"]->SetActive(false);
    objects["B"]->SetActive(true);
  };
  trace.clear();
  World::StepFixed(1);
  // The hook holds a reference to the local map, so it must not outlive this test.
  NamedState::onUpdate = nullptr;
  // B starts over; C is skipped, D waits for the next step and E is gone.
  EXPECT_EQ(trace, (std::vector<std::string>{"update A", "enter B"}));
  trace.clear();
  World::StepFixed(1);
  // D was activated before B came back, yet B still runs first.
  EXPECT_EQ(trace, (std::vector<std::string>{"update A", "update B", "enter D"}));
}

TEST_F(AnimatorTest, NoStepsAtTimeScaleZero) {
  auto controller = Controller(kController);
  GameObject::Create("Ship")->AddComponent<Animator>()->SetController(controller.get());
  Time::SetTimeScale(0);
  World::Frame(1);
  // Not even the first state is entered, since entering also happens in a fixed step.
  EXPECT_TRUE(trace.empty());
}

TEST_F(AnimatorTest, BadControllersNameTheField) {
  // Each case breaks one rule: no states, a start state that does not exist, an unregistered
  // handler type, and a condition on an undeclared parameter. The field is the path expected in
  // the message, with indices counted from zero.
  struct Case {
    const char* json;
    const char* field;
  };
  const Case cases[] = {
      {R"({"states": []})", "states"},
      {R"({"states": [{"name": "A"}], "start": "B"})", "start"},
      {R"({"states": [{"name": "A", "handlers": [{"type": "Nope"}]}]})", "states[0].handlers[0]"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "x"}]}]})",
       "transitions[0].conditions[0].parameter"},
  };
  for (const Case& c : cases) {
    try {
      Controller(c.json);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Animators/Test.json"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
