// The headless host: the demo scene repeats with its seed, and scripts are checked line by line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "rounds/PlayerController.h"
#include "core/ZHealth.h"
#include "host/HostOptions.h"
#include "host/RunTrace.h"
#include "host/ScriptRunner.h"
#include "host/UIScriptCommands.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "scenes/DemoScene.h"
#include "scenes/SceneTable.h"

namespace {

using namespace spacetd;

// Plays the demo scene in a fresh world and returns its trace hash. The seed is set before the
// scene loads, so random values drawn during loading come from it too. The load is checked with
// EXPECT because gtest's ASSERT macros need a function that returns void.
uint64_t RunDemo(uint32_t seed, int frames) {
  engine::World::Reset();
  engine::Random::InitState(seed);
  RegisterScenes();
  EXPECT_TRUE(engine::SceneManager::LoadScene(kDemoSceneIndex));
  // The step is a constant, not measured time, so machine speed cannot change the trace: 240
  // frames are always 4 seconds of game time.
  for (int i = 0; i < frames; ++i) engine::World::Frame(1.0 / 60.0);
  // Read before the reset below, which leaves an empty world to the next run.
  uint64_t hash = DemoTraceHash();
  engine::World::Reset();
  return hash;
}

TEST(DemoScene, SameSeedGivesTheSameTraceAndAnotherSeedDoesNot) {
  // Both hashes for seed 42 come from the same process, so this also shows that nothing left over
  // from the first run leaks into the second.
  uint64_t first = RunDemo(42, 240);
  EXPECT_EQ(first, RunDemo(42, 240));
  EXPECT_NE(first, RunDemo(43, 240));
}

// The run trace sees every part of the state it promises to fold: a change to any one of them,
// made before the first step, gives another hash; the same run gives the same one.
TEST(RunTrace, EveryFoldedPartOfTheStateChangesTheHash) {
  enum class Change { None, Position, Rotation, Health, Credits, Random };
  // Builds the same small world each time, applies one change and returns the report text, so two
  // runs can be compared as strings.
  auto run = [](Change change) {
    engine::World::Reset();
    engine::Random::InitState(3);
    PlayerController::Credits = 100;
    engine::GameObject* ship = engine::GameObject::Create("Ship");
    auto* health = ship->AddComponent<ZHealth>();
    // This step runs before the trace is installed and is not counted: the report says 3 steps,
    // not 4.
    engine::World::StepFixed(1);
    RunTrace::Install();
    switch (change) {
      case Change::None: break;
      // A thousandth of a unit is enough: the fold must not round small drifts away.
      case Change::Position: ship->transform().SetPosition({0, 0, 0.001f}); break;
      case Change::Rotation: ship->transform().SetRotation(engine::Quat::Euler(0, 1, 0)); break;
      case Change::Health: health->SetHealth(99); break;
      case Change::Credits: PlayerController::Credits = 101; break;
      // The drawn value is dropped; only the generator's state moves on.
      case Change::Random: engine::Random::Value(); break;
    }
    engine::World::StepFixed(3);
    RunTrace::Uninstall();
    std::ostringstream out;
    // The report is still available after Uninstall, and it is taken before the world goes.
    RunTrace::Report(out);
    engine::World::Reset();
    // Credits is a static that the world reset is not relied on to clear, so it is put back by
    // hand for later tests.
    PlayerController::Credits = 0;
    return out.str();
  };
  const std::string base = run(Change::None);
  // rfind with position 0 matches only at the start of the text. The hash itself is not pinned,
  // just the step count before it.
  EXPECT_EQ(base.rfind("trace: 3 fixed steps, hash ", 0), 0u) << base;
  EXPECT_EQ(run(Change::None), base);
  for (Change change : {Change::Position, Change::Rotation, Change::Health, Change::Credits, Change::Random})
    EXPECT_NE(run(change), base) << "change " << static_cast<int>(change);
}

// Counts frames instead of running them, so a test can tell how far a script got without any
// world.
class NullContext : public ScriptContext {
 public:
  int frames = 0;
  std::ostringstream out;
  void RunFrames(int count) override { frames += count; }
  // Adding 0.5 before the cast rounds to the nearest frame: 0.5 seconds gives 30.5, cut to 30.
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

// Every value is checked before the first frame, so a bad line cannot stop a run half-way.
TEST(TimeScale, StaysBetweenZeroAndTheMaximum) {
  // 2 is neither a bound nor the normal speed, so finding it again after the NaN proves the call
  // was ignored rather than clamped or reset.
  engine::Time::SetTimeScale(2);
  engine::Time::SetTimeScale(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(engine::Time::timeScale(), 2) << "NaN leaves the clock as it was";
  engine::Time::SetTimeScale(std::numeric_limits<double>::infinity());
  EXPECT_EQ(engine::Time::timeScale(), engine::Time::kMaxTimeScale);
  engine::Time::SetTimeScale(1e6);
  EXPECT_EQ(engine::Time::timeScale(), engine::Time::kMaxTimeScale);
  engine::Time::SetTimeScale(-3);
  EXPECT_EQ(engine::Time::timeScale(), 0);
  // The scale is shared by the whole process; later tests expect normal speed.
  engine::Time::SetTimeScale(1);
}

TEST(ScriptRunner, EveryValueIsCheckedBeforeTheFirstFrame) {
  RegisterCoreScriptCommands();
  // Without these, "tap" and "moveby" would fail as unknown commands before their values were
  // looked at.
  RegisterUIScriptCommands();
  struct Case {
    const char* text;
    const char* error;
  };
  // The first case has three good lines before the bad one, yet loading already refuses it. 1e400
  // overflows a double, so it is reported as not finite, while 1e9 is finite and merely out of
  // range. Unprintable bytes are shown escaped.
  const Case cases[] = {
      {"wait 1\nlog a\nframes 2\nwait -1\n", "s.txt:4: -1 is out of range: expected a number from 0 to 86400"},
      {"wait 1e9\n", "s.txt:1: 1e9 is out of range: expected a number from 0 to 86400"},
      {"wait nan\n", "s.txt:1: \"nan\" is not a finite number"},
      {"frames 2.5\n", "s.txt:1: 2.5 is out of range: expected a whole number from 0 to 1e+07"},
      {"timescale inf\n", "s.txt:1: \"inf\" is not a finite number"},
      {"timescale 1e6\n", "s.txt:1: 1e6 is out of range: expected a number from 0 to 100"},
      {"timescale nan\n", "s.txt:1: \"nan\" is not a finite number"},
      {"scene 1e10\n", "s.txt:1: 1e10 is out of range: expected a whole number from 0 to 1e+06"},
      {"tap 1e400 3\n", "s.txt:1: \"1e400\" is not a finite number"},
      {"moveby 1 2 1e12\n", "s.txt:1: 1e12 is out of range: expected a number from -1e+09 to 1e+09"},
      {"\x01\xff\n", "s.txt:1: unknown command \"\\x01\\xff\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScriptRunner runner;
    std::string error;
    EXPECT_FALSE(runner.LoadText(c.text, "s.txt", error));
    EXPECT_EQ(error, c.error);
  }
  // Free text is not read as numbers.
  ScriptRunner runner;
  std::string error;
  EXPECT_TRUE(runner.LoadText("log inf nan 1e999\n", "s.txt", error)) << error;
}

// Only a regular text file of bounded size is a script.
TEST(ScriptRunner, AScriptFileMustBeABoundedTextFile) {
  RegisterCoreScriptCommands();
  // The process id keeps test programs running at the same time out of each other's folder.
  const std::string dir = std::filesystem::temp_directory_path() / ("spacetd-script-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The length is given because the string would otherwise end at the first zero byte, after 7
  // characters. 11 covers those 7, the three odd bytes and the literal's own closing zero.
  std::ofstream(dir + "/binary.txt", std::ios::binary) << std::string("wait 1\n\0\x7f\x80", 11);
  // One byte over the limit, so the bound itself is tested.
  std::ofstream(dir + "/huge.txt") << std::string(ScriptRunner::kMaxScriptBytes + 1, '#');
  struct Case {
    std::string path;
    std::string error;
  };
  // /dev/zero never ends, so it has to be refused by its kind, not by reading it until the size
  // limit or the end.
  const Case cases[] = {
      {dir, dir + ": is a folder, not a script file"},
      {"/dev/zero", "/dev/zero: is not a regular file"},
      {dir + "/binary.txt", dir + "/binary.txt: is not a text file (a script is lines of UTF-8 text)"},
      {dir + "/huge.txt", dir + "/huge.txt: the script is larger than 1024 KiB"},
      {dir + "/none.txt", dir + "/none.txt: cannot read the script: No such file or directory"},
  };
  for (const Case& c : cases) {
    ScriptRunner runner;
    std::string error;
    EXPECT_FALSE(runner.LoadFile(c.path, error));
    EXPECT_EQ(error, c.error);
  }
  std::filesystem::remove_all(dir);
}

// Numbers on the command line are finite and in range, or refused with the reason.
TEST(HostOptions, NumbersMustBeFiniteAndInRange) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // empty: accepted
  };
  // The last case takes the largest seed, 4294967295, which is the top of 32 bits.
  const Case cases[] = {
      {{"--seconds", "1e300"}, "--seconds needs a number of seconds from 0 to 86400"},
      {{"--seconds", "nan"}, "--seconds needs a number of seconds from 0 to 86400"},
      {{"--scene", "1e10"}, "--scene needs a build index (a whole number from 0)"},
      {{"--scene", "2.5"}, "--scene needs a build index (a whole number from 0)"},
      {{"--fps", "nan"}, "--fps needs a frame rate between 1 and 1000"},
      {{"--fps", "inf"}, "--fps needs a frame rate between 1 and 1000"},
      {{"--seed", "nan"}, "--seed needs a whole number from 0 to 4294967295"},
      {{"--seed", "1e19"}, "--seed needs a whole number from 0 to 4294967295"},
      {{"--data-dir", ""}, "--data-dir needs a folder name"},
      {{"--script", ""}, "--script needs a file name"},
      {{"--seconds", "2.5", "--scene", "3", "--seed", "4294967295", "--fps", "30"}, ""},
  };
  for (const Case& c : cases) {
    // Parse gets what main would get, with the program's name first.
    std::vector<std::string> words = {"spacetd"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so they are taken only once words is complete,
    // and it must outlive Parse.
    for (std::string& word : words) argv.push_back(word.data());
    HostOptions options;
    std::string error;
    SCOPED_TRACE(c.args.front() + " " + c.args[1]);
    // Parse must succeed exactly when the case expects no error text.
    EXPECT_EQ(options.Parse(static_cast<int>(argv.size()), argv.data(), error), *c.error == '\0');
    EXPECT_EQ(error, c.error);
  }
}

TEST(ScriptRunner, RunsCommandsInOrderAndStopsAtTheFirstFailure) {
  RegisterCoreScriptCommands();
  ScriptRunner runner;
  std::string error;
  // A command that can only fail while the run is under way (its values are fine).
  ScriptRunner::Register("refuse", {0, 0, "refuse", [](const ScriptLine&, ScriptContext&, std::string& e) {
                                      // The comma expression stores the message and then yields
                                      // false, which is what makes Run stop.
                                      return e = "refused", false;
                                    }});
  // Command names are looked up while loading, so "refuse" had to be registered first.
  ASSERT_TRUE(runner.LoadText("frames 3\nlog hello there\nwait 0.5\nrefuse\nframes 9\n", "s.txt", error));
  NullContext context;
  EXPECT_FALSE(runner.Run(context, error));
  EXPECT_EQ(error, "s.txt:4: refused");
  // 3 frames plus 30 for the half second; the 9 after the failed line are not added.
  EXPECT_EQ(context.frames, 33);
  EXPECT_EQ(context.out.str(), "hello there\n");
}

// Widget names may hold blanks: a word in double quotes keeps them.
TEST(ScriptRunner, AQuotedWordKeepsItsBlanks) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(ScriptRunner::Split("tap \"Hud/Items/Twin Blaster\" 3"), (Words{"tap", "Hud/Items/Twin Blaster", "3"}));
  // A closing quote ends the word even with no blank after it, so the touching quoted parts become
  // two words. Tabs separate words as blanks do.
  EXPECT_EQ(ScriptRunner::Split("  print\t\"a  b\"\"c\" d "), (Words{"print", "a  b", "c", "d"}));
  // A quote left open runs to the end of the line and is no error.
  EXPECT_EQ(ScriptRunner::Split("expect \"open ended"), (Words{"expect", "open ended"}));
  // Empty quotes still make a word, so an empty argument can be passed.
  EXPECT_EQ(ScriptRunner::Split("tap \"\""), (Words{"tap", ""}));
}

// Unlike NullContext, this one advances the world, which a tap needs to reach its button.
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
  // The handler holds references to this test's locals, so the world must be reset before they go
  // out of scope.
  button->onClick.Subscribe([&] { count->text = std::to_string(++presses); });

  ScriptRunner runner;
  std::string error;
  ASSERT_TRUE(runner.LoadText("frames 2\ntap Canvas/Start\ntap Canvas/Start\nprint \"Canvas/Press Count\"\n"
                              "expect \"Canvas/Press Count\" 2\nexpect \"Canvas/Press Count\" 3\n",
                              "ui.txt", error));
  FrameContext context;
  EXPECT_FALSE(runner.Run(context, error));
  // Two taps in a row on the same widget count as two separate presses.
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(context.out.str(), "Canvas/Press Count: 2\n");
  EXPECT_EQ(error, "ui.txt:6: expected \"3\" at Canvas/Press Count, found \"2\"");
  engine::World::Reset();
}

}  // namespace
