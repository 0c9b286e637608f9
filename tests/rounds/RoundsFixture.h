// Shared set-up of the round tests: the battle scene in a data folder of its own, levels made in
// code for the spawner to play, and helpers that end ships and run the clock.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../core/CombatFixture.h"
#include "enemies/SpaceShip.h"
#include "frontend/LanguageManager.h"
#include "host/ScriptRunner.h"
#include "platform/engine/Application.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Resources.h"
#include "platform/ui/UIPath.h"
#include "platform/ui/UITest.h"
#include "rounds/LevelLibrary.h"
#include "rounds/LevelProfile.h"
#include "rounds/PlayerUI.h"
#include "rounds/ResultsWindow.h"
#include "rounds/WaveSpawner.h"
#include "scenes/SceneTable.h"

namespace spacetd::test {

class FrameContext : public ScriptContext {
 public:
  void RunFrames(int count) override {
    for (int i = 0; i < count; ++i) engine::World::Frame(1.0 / 60.0);
  }
  void RunSeconds(double seconds) override { RunFrames(static_cast<int>(seconds * 60 + 0.5)); }
  std::ostream& Out() override { return out; }
  std::ostringstream out;
};

/// A level made in code: one ship kind per setup, every wave of `shipsPerWave` ships (the
/// count rule adds one, so the wave points are one less), a fixed delay and no random one.
inline std::unique_ptr<LevelProfile> MakeLevel(const std::string& name, int maxRounds,
                                                std::vector<std::string> ships = {"Ships/Fighter"}) {
  auto level = std::make_unique<LevelProfile>();
  level->name = name;
  level->localization.english = name;
  level->startTransition.english.message = name + " begins";
  level->finishTransition.english.message = name + " is won";
  level->maxRounds = maxRounds;
  level->roundPoints = 3;
  level->incRoundPoints = 0;
  level->wavePoints = 0;
  level->incWavePointsByRound = 0;
  level->maxActiveShips = 15;
  level->useLimitActiveShips = false;
  level->minActiveShips = 0;
  level->incMaxActiveShips = level->incMinActiveShips = 0;
  for (const std::string& ship : ships) {
    LevelShipSetup setup;
    setup.prefab = ship;
    setup.minDelay = setup.maxDelay = 0.5f;
    setup.addRandomDelay = 0;
    level->listShips.push_back(setup);
  }
  return level;
}

class RoundsTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
    // The HUD speaks the system language; the rounds are checked in English.
    engine::Application::SetSystemLanguage(engine::ESystemLanguage::English);
    LanguageManager::Reset();
    RegisterScenes();
    RegisterCoreScriptCommands();
    ASSERT_TRUE(engine::SceneManager::LoadScene(kBattleSceneIndex));
    context.RunFrames(2);
  }
  void TearDown() override {
    engine::AtomicFile::SetFaultForTests(engine::EAtomicWriteFault::None);
    CombatTest::TearDown();
    LanguageManager::Reset();
    engine::Resources::SetRoot("");
  }

  /// Plays these levels instead of the campaign's.
  void UseLevels(std::vector<std::unique_ptr<LevelProfile>> levels) {
    levels_ = std::move(levels);
    LevelLibrary* library = LevelLibrary::GetInstance();
    library->levelList.clear();
    for (const auto& level : levels_) library->levelList.push_back(level.get());
  }

  static WaveSpawner& Spawner() { return *WaveSpawner::Instance(); }
  static ResultsWindow& Results() { return *engine::UIPath::Find<ResultsWindow>("Hud/Results", true); }
  static bool ResultsShown() { return Results().gameObject()->activeInHierarchy(); }

  /// The wave ships and bosses of the round that are alive.
  static std::vector<SpaceShip*> LiveShips() {
    std::vector<SpaceShip*> live;
    for (const auto& entry : Spawner().ships)
      if (engine::GameObject* object = entry.Get(); object && object->activeSelf())
        live.push_back(object->GetComponent<SpaceShip>());
    return live;
  }
  /// Shoots down every live ship of the round, as the player's turrets would.
  static int KillAll() {
    int killed = 0;
    for (SpaceShip* ship : LiveShips()) killed += ship->AddDamage(EOwner::Player, EDamageType::Hit, 1e9f, nullptr) ? 1 : 0;
    return killed;
  }
  /// Runs the clock, killing every ship that comes, until the results window opens.
  bool PlayUntilResults(double limitSeconds = 600) {
    for (int frame = 0; frame < limitSeconds * 60; ++frame) {
      if (ResultsShown()) return true;
      KillAll();
      context.RunFrames(1);
    }
    return ResultsShown();
  }
  void Seconds(double seconds) { context.RunSeconds(seconds); }
  void Tap(const std::string& path) {
    ASSERT_TRUE(engine::UITest::Click(path)) << path;
    context.RunFrames(1);
  }
  /// Closes the level's story message that opens with the scene, and the unlock notice that may
  /// follow it.
  void CloseStory() {
    if (engine::GameObject* story = engine::UIPath::Find("Hud/Transition", true); story && story->activeSelf())
      Tap("Hud/Transition/Close");
    if (engine::GameObject* notice = engine::UIPath::Find("Hud/NewItems", true); notice && notice->activeSelf())
      Tap("Hud/NewItems/Close");
  }

  FrameContext context;

 private:
  std::vector<std::unique_ptr<LevelProfile>> levels_;
};

}  // namespace spacetd::test
