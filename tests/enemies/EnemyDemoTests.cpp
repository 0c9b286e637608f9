// The enemy demonstration scene: a seeded battle plays out the same every time, and ships of every
// kind come in, fight through their states and are shot down.
#include <sstream>

#include "EnemyFixture.h"
#include "platform/engine/SceneManager.h"
#include "platform/storage/Resources.h"
#include "scenes/SceneTable.h"

namespace spacetd::test {
namespace {

class EnemyDemoTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
  }
  void TearDown() override {
    engine::Resources::SetRoot("");
    EnemyTest::TearDown();
  }

  struct Outcome {
    std::string report;
    std::vector<engine::Vector3> ships;
  };
  Outcome Play(uint32_t seed, double seconds) {
    NewRun();
    ResetEnemyStatics();
    // Flock profiles keep their smoothing in the asset: a repeat starts from fresh assets.
    engine::Resources::UnloadAll();
    engine::Random::InitState(seed);
    RegisterScenes();
    EXPECT_TRUE(engine::SceneManager::LoadScene(kEnemyDemoSceneIndex));
    engine::World::RunFor(seconds);
    Outcome outcome;
    std::ostringstream out;
    ReportRun(out);
    outcome.report = out.str();
    for (SpaceShip* ship : engine::World::FindObjectsOfType<SpaceShip>()) outcome.ships.push_back(ship->transform()->position());
    return outcome;
  }
};

TEST_F(EnemyDemoTest, ASeededBattleRepeatsExactly) {
  Outcome first = Play(5, 40);
  Outcome again = Play(5, 40);
  EXPECT_EQ(first.report, again.report);
  EXPECT_EQ(first.ships, again.ships);
  EXPECT_FALSE(first.ships.empty());
  EXPECT_NE(first.ships, Play(6, 40).ships);
}

TEST_F(EnemyDemoTest, EveryKindIsShotDownAndEachDeathIsReportedOnce) {
  Outcome outcome = Play(1, 70);
  EXPECT_NE(outcome.report.find("every death raised one ship-death event and paid"), std::string::npos) << outcome.report;
  for (const char* kind : {"Fighter ", "Frigate ", "Cruiser "}) {
    size_t at = outcome.report.find(std::string(", ") + kind);
    ASSERT_NE(at, std::string::npos) << kind;
    EXPECT_NE(outcome.report[at + 2 + std::string(kind).size()], '0') << kind << " none down\n" << outcome.report;
  }
  EXPECT_GT(PlayerController::ShipsDestroyed, 0);
  EXPECT_GT(PlayerController::RoundCredits, 0);
  EXPECT_GT(PlayerController::Scores, 0);
}

}  // namespace
}  // namespace spacetd::test
