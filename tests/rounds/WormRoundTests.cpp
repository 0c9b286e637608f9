// Level 6's last round against the worm, played with every other ship shot down at once: the worm
// comes for the station and bites it, flees when hurt enough, and the round ends once it has
// left the scene, unpaid; or it is killed outright.
#include "RoundsFixture.h"
#include "rounds/PlayerController.h"
#include "core/Station.h"
#include "enemies/WormBehavior.h"
#include "enemies/WormShip.h"
#include "rounds/LevelLibrary.h"

namespace spacetd::test {
namespace {

class WormRoundTest : public RoundsTest {
 protected:
  static WormShip* Worm() {
    for (WormShip* worm : engine::World::FindObjectsOfType<WormShip>()) return worm;
    return nullptr;
  }
  static void KillAllButTheWorm() {
    for (SpaceShip* ship : engine::World::FindObjectsOfType<SpaceShip>())
      if (!dynamic_cast<WormShip*>(ship)) ship->AddDamage(EOwner::Player, EDamageType::Hit, 1e9f, nullptr);
  }
  WormShip* PlayToTheWorm() {
    LevelLibrary* library = LevelLibrary::GetInstance();
    if (library->Count() < 6) return nullptr;
    const LevelProfile* level = library->GetLevel(5);
    EXPECT_EQ(level->bossPrefab, "Ships/Worm");
    CloseStory();
    WaveSpawner::levelIndex = 5;
    WaveSpawner::roundIndex = level->maxRounds - 1;
    Tap("Hud/Start");
    WormShip* worm = nullptr;
    for (int frame = 0; frame < 600 * 60 && !worm; ++frame) {
      KillAllButTheWorm();
      context.RunFrames(1);
      worm = Worm();
    }
    return worm;
  }
  void PlayOut() {
    for (int frame = 0; frame < 180 * 60 && !ResultsShown(); ++frame) {
      KillAllButTheWorm();
      context.RunFrames(1);
    }
  }
};

TEST_F(WormRoundTest, TheWormBitesTheStationThenIsScaredOffAndTheRoundEnds) {
  WormShip* worm = PlayToTheWorm();
  ASSERT_NE(worm, nullptr);
  auto* state = worm->GetComponent<engine::Animator>()->GetBehaviour<WormBehavior>();
  ASSERT_NE(state, nullptr);
  Station* station = PlayerController::instance()->station.Get();
  ASSERT_NE(station, nullptr);
  // It hunts the station: it comes in, climbs and latches on.
  bool bit = false;
  for (int frame = 0; frame < 150 * 60 && !bit; ++frame) {
    KillAllButTheWorm();
    context.RunFrames(1);
    bit = state->stateIndex == WormBehavior::Bite && worm->IsShooting;
  }
  EXPECT_TRUE(bit) << "stage " << state->stateIndex;
  const float before = station->CurrentHealth();
  Seconds(2);
  if (bit) {
    EXPECT_LT(station->CurrentHealth(), before);
  }

  // Enough damage scares it off; it leaves the scene alive and the round ends.
  int wormDeaths = 0;
  SpaceShip::OnDeath.Subscribe([&](EOwner type, EOwner) { wormDeaths += type == EOwner::Worm ? 1 : 0; });
  worm->AddDamage(EOwner::Player, EDamageType::Hit, worm->healthValue + 1, nullptr);
  EXPECT_TRUE(worm->Scared);
  EXPECT_GT(worm->CurrentHealth(), 0);
  Seconds(0.5);
  EXPECT_EQ(state->stateIndex, WormBehavior::Flee);
  EXPECT_FALSE(worm->IsShooting);
  PlayOut();
  EXPECT_TRUE(ResultsShown());
  EXPECT_FALSE(worm->gameObject()->activeSelf());
  EXPECT_EQ(wormDeaths, 0);  // fled, not killed
}

TEST_F(WormRoundTest, AWormKilledOutrightEndsTheRound) {
  WormShip* worm = PlayToTheWorm();
  ASSERT_NE(worm, nullptr);
  Seconds(3);
  EXPECT_TRUE(worm->AddDamage(EOwner::Player, EDamageType::Hit, 1e9f, nullptr));
  PlayOut();
  EXPECT_TRUE(ResultsShown());
}

}  // namespace
}  // namespace spacetd::test
