// The co-op spawner's numbers: the profile's derived values and their adaptation, wave sizes
// and the weighted draw.
#include <gtest/gtest.h>

#include <set>

#include "enemies/EnemyAssets.h"
#include "frontend/FrontendFixture.h"
#include "platform/anim/AnimatorController.h"
#include "platform/storage/Resources.h"
#include "platform/math/Random.h"
#include "voyage/AuroraSpawner.h"
#include "voyage/AuroraSpawnerProfile.h"
#include "voyage/CoopFlockStates.h"
#include "voyage/VoyageContent.h"

namespace spacetd {
namespace {

// Checks the derived values for a fresh profile, then their growth by round. The minimum of active
// ships gains one every two rounds from 3 and stops at 5; the maximum gains one a round from 10
// and stops at 15. Wave points have no such stop within these rounds: 1 + 0.5 * 9 = 5.5.
TEST(AuroraSpawnerProfile, ANewProfileGivesTheDefaultsRoundByRound) {
  AuroraSpawnerProfile profile;
  profile.Initialize(0);
  EXPECT_FLOAT_EQ(profile.GoldMultiplier, 0.55f);   // 0.5 + 0.5 * 10 / 100
  EXPECT_FLOAT_EQ(profile.BountyMultiplier, 1.1f);  // 0.55 * 2
  EXPECT_FLOAT_EQ(profile.RoundPoints, 14);         // 10 + 1 * 1 + 10 * 30 / 100
  EXPECT_FLOAT_EQ(profile.GetEnemyHP(100), 52);     // (0 + 100) * 0.5 + 20 * 10 / 100
  struct Bounds {
    int round, min, max;
    float wavePoints;
  };
  for (Bounds b : {Bounds{0, 3, 10, 1}, Bounds{2, 4, 12, 2}, Bounds{4, 5, 14, 3}, Bounds{5, 5, 15, 3.5f}, Bounds{9, 5, 15, 5.5f}}) {
    // The same profile is initialized again for each row, so Initialize must derive its values
    // from the round it is given and not add to the previous ones.
    profile.Initialize(b.round);
    EXPECT_EQ(profile.MinActiveShips, b.min) << "round " << b.round;
    EXPECT_EQ(profile.MaxActiveShips, b.max) << "round " << b.round;
    EXPECT_FLOAT_EQ(profile.WavePoints, b.wavePoints) << "round " << b.round;
  }
}

// One health row and one speed row that match anything, so a change shows whether they applied.
AuroraSpawnerProfile Adapting() {
  // The tables are filled before Initialize, which has to leave them in place for the later
  // updates.
  AuroraSpawnerProfile profile;
  profile.listHealthInc = {{100, 0.2f, 0.1f, 0.05f, 3, 1, 0.5f}};
  profile.listDpsInc = {{-1000, 0.1f, 0, 0, 5}};
  profile.Initialize(0);
  return profile;
}

TEST(AuroraSpawnerProfile, TheFirstRoundNeverAdaptsAndLaterOnesTakeOneRowOfEachTable) {
  AuroraSpawnerProfile profile = Adapting();
  // The first update only records a baseline: the round moves to 1 and 50 is kept as the previous
  // speed, while the multiplier stays at its starting 0.5.
  profile.UpdateMultipliers(0.2f, 50);
  EXPECT_EQ(profile.CurrentRound, 1);
  EXPECT_FLOAT_EQ(profile.hpMultiplier, 0.5f);
  EXPECT_FLOAT_EQ(profile.prevRealDps, 50);

  // The change is (25 - 50) / 50 = -50 %, above the speed row's bound of -1000, so that row
  // applies along with the health row. Their first increments, 0.2 and 0.1, add up on the same
  // multiplier.
  profile.UpdateMultipliers(0.2f, 25);  // the speed halved: -50 %
  EXPECT_EQ(profile.CurrentRound, 2);
  EXPECT_FLOAT_EQ(profile.hpMultiplier, 0.8f);  // 0.5 + 0.2 + 0.1
  EXPECT_FLOAT_EQ(profile.hpInc, 3);
  EXPECT_FLOAT_EQ(profile.difficult, 15);
  EXPECT_FLOAT_EQ(profile.shipLevel, 0.5f);
}

// The health row takes 5 from the values, which would leave them negative without a floor.
// Starting at round 1 avoids the first round's exemption, and a previous speed of 0 would make the
// percentage change a division by zero. The speed row still applies, as the +1 on gold shows.
TEST(AuroraSpawnerProfile, MultipliersStayAboveTheirFloorAndARoundWithoutKillsDividesByNothing) {
  AuroraSpawnerProfile profile;
  profile.listHealthInc = {{100, -5, -5, -5, -5, -5, -5}};
  profile.listDpsInc = {{0, 1, 1, 1, 1}};
  profile.Initialize(1);
  profile.prevRealDps = 0;
  profile.UpdateMultipliers(1, 10);
  EXPECT_FLOAT_EQ(profile.goldMultiplier, 0.5f + 1);  // floored at 0.5 by health, then +1 by speed
  EXPECT_FLOAT_EQ(profile.hpInc, 0);
  EXPECT_TRUE(std::isfinite(profile.hpMultiplier));
}

// The largest wave is points / shipPoints, at least 1 and cut to limitAmount only when useLimit is
// set. The smallest is a whole third of that plus one: 3 ships give 3 / 3 + 1 = 2, and 40 points
// cut to 10 give 10 / 3 + 1 = 4.
TEST(AuroraWave, WaveSizesRunFromAThirdOfThePointsToAllOfThem) {
  engine::Random::InitState(7);
  struct Case {
    float points, shipPoints;
    bool useLimit;
    int limit, min, max;
  };
  const Case cases[] = {{0.5f, 1, false, 10, 1, 1}, {3, 1, false, 10, 2, 3}, {40, 1, true, 10, 4, 10}, {9, 3, false, 10, 2, 3}};
  for (const Case& c : cases) {
    AuroraShipSpawn setup;
    setup.shipPoints = c.shipPoints;
    setup.useLimit = c.useLimit;
    setup.limitAmount = c.limit;
    std::set<int> seen;
    // The set is sorted, so its first and last elements are the extremes seen. 400 draws over at
    // most seven sizes make missing either end very unlikely.
    for (int i = 0; i < 400; ++i) seen.insert(AuroraWave::WaveSize(c.points, setup));
    EXPECT_EQ(*seen.begin(), c.min) << c.points;
    EXPECT_EQ(*seen.rbegin(), c.max) << c.points;
  }
}

class SpawnerDraw : public test::FrontendTest {};

TEST_F(SpawnerDraw, OneWaveRepeatsAndTwoAlternate) {
  engine::GameObject* object = engine::GameObject::Create("Spawner");
  // The spawner is never activated, so the test sets its waves and chances by hand.
  object->SetActive(false);
  auto* spawner = object->AddComponent<AuroraSpawner>();
  AuroraShipSpawn a, b;
  a.chanceToSpawn = 1;
  b.chanceToSpawn = 5;
  // The vector gets its final size before element addresses are taken; growing it afterwards would
  // leave the pointers in _currentWaves dangling.
  spawner->_listWaves.resize(2);
  spawner->_listWaves[0].Setup = &a;
  spawner->_listWaves[1].Setup = &b;
  spawner->_currentWaves = {&spawner->_listWaves[0]};
  // Must equal the sum of the current waves' chances: 1 for the first wave alone, then 1 + 5 = 6
  // with both.
  spawner->_totalChance = 1;
  // The previous wave is normally excluded from the draw, but when it is the only one it has to be
  // returned again.
  EXPECT_EQ(spawner->GetRandomWave(&spawner->_listWaves[0]), &spawner->_listWaves[0]);
  spawner->_currentWaves.push_back(&spawner->_listWaves[1]);
  spawner->_totalChance = 6;
  AuroraWave* current = spawner->GetRandomWave(nullptr);
  for (int i = 0; i < 50; ++i) {
    // Even with weights of 1 and 5 the draw has to alternate strictly, because excluding the
    // previous wave leaves a single candidate.
    AuroraWave* next = spawner->GetRandomWave(current);
    EXPECT_NE(next, current) << "draw " << i;
    current = next;
  }
}

// The head of a swarm leaves the swarm by switching its bool on; an animator without a way out
// on that bool keeps the head flying straight ahead for ever, out of every turret's reach, and a
// step that waits for the last kill never ends.
class VoyageAnimators : public test::FrontendTest {};

// Runs over the shipped content, so a faulty animator fails here under its own name. The classes
// are registered before the load, since the loader needs them to build the content and its state
// handlers.
TEST_F(VoyageAnimators, EverySwarmHeadHasAStateToLeadFrom) {
  EnemyAssets::Register();
  VoyageContent::RegisterClasses();
  const VoyageContent* content = engine::Resources::TryLoad<VoyageContent>("Voyage/Content");
  ASSERT_NE(content, nullptr);
  int swarms = 0;
  for (const VoyageContent::ShipTemplate& row : content->ships) {
    if (row.animator.empty()) continue;
    SCOPED_TRACE(row.animator);
    const engine::AnimatorController* animator = engine::Resources::TryLoad<engine::AnimatorController>(row.animator);
    ASSERT_NE(animator, nullptr);
    for (size_t s = 0; s < animator->states.size(); ++s)
      for (const auto& handler : animator->states[s].handlers) {
        const auto* swarm = dynamic_cast<const StateSwarmFlock*>(handler.get());
        if (!swarm) continue;
        ++swarms;
        const int bool_ = animator->ParameterIndex(swarm->onDefaultAction);
        ASSERT_GE(bool_, 0) << "no parameter " << swarm->onDefaultAction;
        bool leaves = false;
        for (const engine::AnimatorTransition& t : animator->transitions) {
          // A transition counts when it starts in this state or in any state, which is written as
          // -1. One that leads back to the same state is no way out.
          if ((t.from != static_cast<int>(s) && t.from != -1) || t.to == static_cast<int>(s)) continue;
          // The condition must fire when the bool is true, and the target state must have a
          // handler; a state without one would give the head nothing to do.
          for (const engine::AnimatorCondition& c : t.conditions)
            if (c.parameter == bool_ && c.mode == engine::EConditionMode::If && !animator->states[t.to].handlers.empty()) leaves = true;
        }
        EXPECT_TRUE(leaves) << animator->states[s].name << " has no way out on " << swarm->onDefaultAction;
      }
  }
  // Without this check the test would pass on content where the loop found no swarm state at all.
  EXPECT_GT(swarms, 0) << "the voyage fields no swarm";
}

}  // namespace
}  // namespace spacetd
