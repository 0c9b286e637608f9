// Level 4's last round against the cube boss, played with every other ship shot down at once:
// the boss is immune while its chargers live, calls its healers once at a fifth of its health,
// splits into four cubes at its death, and the round ends only when the last fragment is gone.
#include "RoundsFixture.h"
#include "enemies/ZazuShip.h"
#include "rounds/LevelLibrary.h"

namespace spacetd::test {
namespace {

class CubeBossRoundTest : public RoundsTest {
 protected:
  static ZazuBoss* Boss() {
    for (ZazuBoss* boss : engine::World::FindObjectsOfType<ZazuBoss>()) return boss;
    return nullptr;
  }
  template <class T>
  static int KillEvery() {
    int killed = 0;
    for (T* ship : engine::World::FindObjectsOfType<T>())
      if (!dynamic_cast<ZazuBoss*>(ship)) killed += ship->AddDamage(EOwner::Player, EDamageType::Hit, 1e9f, nullptr) ? 1 : 0;
    return killed;
  }
};

TEST_F(CubeBossRoundTest, TheLastRoundOfLevelFourIsWonAgainstTheCubeBoss) {
  LevelLibrary* library = LevelLibrary::GetInstance();
  ASSERT_GE(library->Count(), 4);
  const LevelProfile* level = library->GetLevel(3);
  ASSERT_EQ(level->bossPrefab, "Ships/CubeBoss");
  CloseStory();
  WaveSpawner::levelIndex = 3;
  WaveSpawner::roundIndex = level->maxRounds - 1;
  Tap("Hud/Start");

  // The waves go down as they come until the boss arrives.
  ASSERT_FALSE(ResultsShown());
  ZazuBoss* boss = nullptr;
  for (int frame = 0; frame < 600 * 60 && !boss; ++frame) {
    KillEvery<SpaceShip>();  // the cubes' fragments and the carriers' ships too
    context.RunFrames(1);
    boss = Boss();
  }
  ASSERT_NE(boss, nullptr);
  const float full = boss->MaxHealth();

  // Behind its shield while the chargers live.
  Seconds(8);
  ASSERT_GT(engine::World::FindObjectsOfType<ZazuCharger>().size(), 0u);
  EXPECT_FALSE(boss->AddDamage(EOwner::Player, EDamageType::Hit, full / 10, nullptr));
  EXPECT_FLOAT_EQ(boss->CurrentHealth(), full);
  KillEvery<ZazuCharger>();
  Seconds(2.2);
  EXPECT_FALSE(boss->shieldObj->activeSelf());

  // Down to a fifth: the healers come, once.
  boss->AddDamage(EOwner::Player, EDamageType::Hit, full * 0.8f, nullptr);
  Seconds(4);
  const size_t healers = engine::World::FindObjectsOfType<ZazuHealer>().size();
  EXPECT_EQ(healers, static_cast<size_t>(boss->healerAmount));
  KillEvery<ZazuHealer>();
  boss->AddDamage(EOwner::Player, EDamageType::Hit, boss->CurrentHealth() / 2, nullptr);
  Seconds(4);
  EXPECT_TRUE(engine::World::FindObjectsOfType<ZazuHealer>().empty());

  // Its death splits it into four cubes that keep the round open.
  WaveSpawner::zorgsAmount = 0;
  boss->AddDamage(EOwner::Player, EDamageType::Hit, 1e9f, nullptr);
  EXPECT_EQ(WaveSpawner::zorgsAmount, boss->childsLimit);
  Seconds(1);
  EXPECT_FALSE(ResultsShown());
  for (int frame = 0; frame < 120 * 60 && !ResultsShown(); ++frame) {
    KillEvery<SpaceShip>();
    context.RunFrames(1);
  }
  EXPECT_TRUE(ResultsShown());
  EXPECT_EQ(WaveSpawner::zorgsAmount, 0);
}

}  // namespace
}  // namespace spacetd::test
