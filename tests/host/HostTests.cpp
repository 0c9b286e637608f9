// The headless host: the demo scene repeats with its seed, and scripts are checked line by line.
#include <gtest/gtest.h>

#include <sstream>

#include "core/PlayerController.h"
#include "core/ZHealth.h"
#include "host/RunTrace.h"
#include "host/ScriptRunner.h"
#include "host/UIScriptCommands.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "scenes/DemoScene.h"
#include "scenes/SceneTable.h"

namespace {

using namespace spacetd;

uint64_t RunDemo(uint32_t seed, int frames) {
  engine::World::Reset();
  engine::Random::InitState(seed);
  RegisterScenes();
  EXPECT_TRUE(engine::SceneManager::LoadScene(kDemoSceneIndex));
  for (int i = 0; i < frames; ++i) engine::World::Frame(1.0 / 60.0);
  uint64_t hash = DemoTraceHash();
  engine::World::Reset();
  return hash;
}

TEST(DemoScene, SameSeedGivesTheSameTraceAndAnotherSeedDoesNot) {
  uint64_t first = RunDemo(42, 240);
  EXPECT_EQ(first, RunDemo(42, 240));
  EXPECT_NE(first, RunDemo(43, 240));
}

// The run trace sees every part of the state it promises to fold: a change to any one of them,
// made before the first step, gives another hash; the same run gives the same one.
TEST(RunTrace, EveryFoldedPartOfTheStateChangesTheHash) {
  enum class Change { None, Position, Rotation, Health, Credits, Random };
  auto run = [](Change change) {
    engine::World::Reset();
    engine::Random::InitState(3);
    PlayerController::Credits = 100;
    engine::GameObject* ship = engine::GameObject::Create("Ship");
    auto* health = ship->AddComponent<ZHealth>();
    engine::World::StepFixed(1);
    RunTrace::Install();
    switch (change) {
      case Change::None: break;
      case Change::Position: ship->transform().SetPosition({0, 0, 0.001f}); break;
      case Change::Rotation: ship->transform().SetRotation(engine::Quat::Euler(0, 1, 0)); break;
      case Change::Health: health->SetHealth(99); break;
      case Change::Credits: PlayerController::Credits = 101; break;
      case Change::Random: engine::Random::Value(); break;
    }
    engine::World::StepFixed(3);
    RunTrace::Uninstall();
    std::ostringstream out;
    RunTrace::Report(out);
    engine::World::Reset();
    PlayerController::Credits = 0;
    return out.str();
  };
  const std::string base = run(Change::None);
  EXPECT_EQ(base.rfind("trace: 3 fixed steps, hash ", 0), 0u) << base;
  EXPECT_EQ(run(Change::None), base);
  for (Change change : {Change::Position, Change::Rotation, Change::Health, Change::Credits, Change::Random})
    EXPECT_NE(run(change), base) << "change " << static_cast<int>(change);
}

class NullContext : public ScriptContext {
 public:
  int frames = 0;
  std::ostringstream out;
  void RunFrames(int count) override { frames += count; }
  void RunSeconds(double seconds) override { frames += static_cast<int>(seconds * 60 + 0.5); }
  std::ostream& Out() override { return out; }
};

TEST(ScriptRunner, BadLinesAreNamedByFileAndLine) {
  RegisterCoreScriptCommands();
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"wait 1\nfly away\n", "demo.txt:2: unknown command \"fly\""},
      {"# a comment\n\nframes\n", "demo.txt:3: usage: frames <count>"},
      {"wait 1 2\n", "demo.txt:1: usage: wait <seconds>"},
  };
  for (const Case& c : cases) {
    ScriptRunner runner;
    std::string error;
    EXPECT_FALSE(runner.LoadText(c.text, "demo.txt", error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(ScriptRunner, RunsCommandsInOrderAndStopsAtTheFirstFailure) {
  RegisterCoreScriptCommands();
  ScriptRunner runner;
  std::string error;
  ASSERT_TRUE(runner.LoadText("frames 3\nlog hello there\nwait 0.5\nwait soon\nframes 9\n", "s.txt", error));
  NullContext context;
  EXPECT_FALSE(runner.Run(context, error));
  EXPECT_EQ(error, "s.txt:4: \"soon\" is not a number");
  EXPECT_EQ(context.frames, 33);
  EXPECT_EQ(context.out.str(), "hello there\n");
}

// Widget names may hold blanks: a word in double quotes keeps them.
TEST(ScriptRunner, AQuotedWordKeepsItsBlanks) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(ScriptRunner::Split("tap \"Hud/Items/Twin Blaster\" 3"), (Words{"tap", "Hud/Items/Twin Blaster", "3"}));
  EXPECT_EQ(ScriptRunner::Split("  print\t\"a  b\"\"c\" d "), (Words{"print", "a  b", "c", "d"}));
  EXPECT_EQ(ScriptRunner::Split("expect \"open ended"), (Words{"expect", "open ended"}));
  EXPECT_EQ(ScriptRunner::Split("tap \"\""), (Words{"tap", ""}));
}

class FrameContext : public ScriptContext {
 public:
  std::ostringstream out;
  void RunFrames(int count) override {
    for (int i = 0; i < count; ++i) engine::World::Frame(1.0 / 60.0);
  }
  void RunSeconds(double seconds) override { RunFrames(static_cast<int>(seconds * 60 + 0.5)); }
  std::ostream& Out() override { return out; }
};

TEST(ScriptRunner, TapsPressWidgetsThroughTheEventSystemAndPrintReadsThem) {
  engine::World::Reset();
  RegisterCoreScriptCommands();
  RegisterUIScriptCommands();
  engine::UIFactory::CreateEventSystem();
  engine::Canvas* canvas = engine::UIFactory::CreateCanvas("Canvas");
  engine::Button* button = engine::UIFactory::CreateButton(canvas->gameObject(), "Start", "Start");
  engine::Text* count = engine::UIFactory::CreateText(canvas->gameObject(), "Press Count", "0");
  count->transform()->SetLocalPosition({0, -100, 0});
  int presses = 0;
  button->onClick.Subscribe([&] { count->text = std::to_string(++presses); });

  ScriptRunner runner;
  std::string error;
  ASSERT_TRUE(runner.LoadText("frames 2\ntap Canvas/Start\ntap Canvas/Start\nprint \"Canvas/Press Count\"\n"
                              "expect \"Canvas/Press Count\" 2\nexpect \"Canvas/Press Count\" 3\n",
                              "ui.txt", error));
  FrameContext context;
  EXPECT_FALSE(runner.Run(context, error));
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(context.out.str(), "Canvas/Press Count: 2\n");
  EXPECT_EQ(error, "ui.txt:6: expected \"3\" at Canvas/Press Count, found \"2\"");
  engine::World::Reset();
}

}  // namespace
