// Timers read the game clock; pools hand out free copies and grow; the registry shares pools by
// template; pooled effects end themselves only during their own use.
#include "core/SfxManager.h"
#include "core/Timer.h"
#include "core/ZLifeTime.h"
#include "core/ZPoolLifeTime.h"
#include "core/ZPoolerObjects.h"
#include "CombatFixture.h"

namespace spacetd::test {
namespace {

class TimerTest : public CombatTest {};

// A timer that was never activated must read as finished, so a caller can test it before its first
// use.
TEST_F(TimerTest, ANewTimerIsFinishedWithFullProgress) {
  Timer timer;
  EXPECT_TRUE(timer.IsFinished());
  EXPECT_FALSE(timer.IsActive());
  EXPECT_EQ(timer.Progress(), 1.0f);
}

TEST_F(TimerTest, AZeroDurationFinishesAtOnce) {
  // The clock is moved off zero first, so the result does not depend on the timer starting at time
  // 0.
  Steps(3);
  Timer timer;
  timer.Activate(0);
  EXPECT_TRUE(timer.IsFinished());
  // There is no duration to divide by here, yet the progress must still read as a full 1.
  EXPECT_EQ(timer.Progress(), 1.0f);
}

TEST_F(TimerTest, StartingPartWayReadsThatProgressAndEndsWhenTheRestHasPassed) {
  Timer timer;
  // A quarter of 4 s counts as already passed, which leaves 3 s, or 150 steps of 0.02 s.
  timer.Activate(4, 0.25f);
  EXPECT_FLOAT_EQ(timer.Progress(), 0.25f);
  Steps(149);  // 2.98 s
  EXPECT_TRUE(timer.IsActive());
  // One step before the end the timer stands at (1 + 2.98) / 4 = 0.995.
  EXPECT_NEAR(timer.Progress(), 0.995f, 1e-4);
  Steps(1);
  EXPECT_TRUE(timer.IsFinished());
  EXPECT_EQ(timer.Progress(), 1.0f);
}

TEST_F(TimerTest, PausedGameTimeHoldsTheCountdown) {
  Timer timer;
  timer.Activate(1);
  engine::Time::SetTimeScale(0);
  // These frames add up to two seconds, twice the duration, yet none of it is game time, so the
  // progress stays exactly 0.
  for (int i = 0; i < 120; ++i) engine::World::Frame(1.0 / 60.0);
  EXPECT_TRUE(timer.IsActive());
  EXPECT_EQ(timer.Progress(), 0.0f);
  // The time scale is global, so it goes back to 1 before the test ends.
  engine::Time::SetTimeScale(1);
}

class PoolTest : public CombatTest {
 protected:
  // The template is inactive and so are its copies, which is what marks them as free in the pool.
  engine::GameObject* Template() {
    engine::GameObject* original = engine::GameObject::Create("Effect");
    original->SetActive(false);
    return original;
  }
};

TEST_F(PoolTest, AnEmptyPoolMakesACopyAndReusesItOnceReturned) {
  ZPoolerObjects pool(Template(), 0);
  engine::GameObject* first = pool.GetPooledObject();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->activeSelf());
  // The caller activates what it is handed. A copy left inactive still counts as free, and the
  // next request would return it again.
  first->SetActive(true);
  engine::GameObject* second = pool.GetPooledObject();
  EXPECT_NE(second, first);
  second->SetActive(true);
  // Deactivating a copy is all it takes to return it; there is no separate call.
  first->SetActive(false);
  EXPECT_EQ(pool.GetPooledObject(), first);
  EXPECT_EQ(pool.list().size(), 2u);
}

TEST_F(PoolTest, ExcludingTheOnlyFreeCopyMakesANewOne) {
  ZPoolerObjects pool(Template(), 1);
  engine::GameObject* only = pool.list().front().Get();
  engine::GameObject* other = pool.GetPooledObject(only);
  EXPECT_NE(other, only);
  EXPECT_EQ(pool.list().size(), 2u);
}

TEST_F(PoolTest, CopiesDestroyedElsewhereAreSkipped) {
  ZPoolerObjects pool(Template(), 2);
  engine::GameObject* doomed = pool.list()[0].Get();
  engine::DestroyImmediate(doomed);
  engine::GameObject* handed = pool.GetPooledObject();
  // The destroyed copy's entry keeps its place in the list, so the survivor is still found at
  // index 1.
  EXPECT_EQ(handed, pool.list()[1].Get());
}

TEST_F(PoolTest, TheRegistrySharesOnePoolPerTemplateAndClearsOnlyClearablePools) {
  SfxManager* registry = SfxManager::GetInstance();
  engine::GameObject* playerShot = Template();
  engine::GameObject* enemyShot = Template();
  ZPoolerObjects* player = registry->GetPool(playerShot, 3, false);
  // The first request fixes a pool's size and whether it can be cleared. This second one, with 10
  // and true, gets the same pool of 3, which Clear then leaves alone.
  EXPECT_EQ(registry->GetPool(playerShot, 10, true), player);
  EXPECT_EQ(player->list().size(), 3u);
  ZPoolerObjects* enemy = registry->GetPool(enemyShot, 2, true);
  registry->Clear();
  EXPECT_EQ(player->list().size(), 3u);
  EXPECT_TRUE(enemy->list().empty());
  EXPECT_NE(enemy->GetPooledObject(), nullptr);  // refills on demand
}

TEST_F(PoolTest, ARegistryPlacedInTheSceneTakesOverAndItsEndClearsTheInstance) {
  SfxManager* made = SfxManager::GetInstance();
  auto* placed = engine::GameObject::Create("Effects")->AddComponent<SfxManager>();
  EXPECT_EQ(SfxManager::Instance(), placed);
  EXPECT_NE(made, placed);
  engine::DestroyImmediate(placed->gameObject());
  // Instance() only reports, so it returns null once the placed registry is gone, and the earlier
  // one does not come back.
  EXPECT_EQ(SfxManager::Instance(), nullptr);
}

class LifeTimeTest : public CombatTest {};

TEST_F(LifeTimeTest, AStaleScheduleDoesNotEndTheNextUse) {
  engine::GameObject* effect = engine::GameObject::Create("Spark");
  effect->SetActive(false);
  effect->AddComponent<ZPoolLifeTime>()->lifeTime = 1;
  effect->SetActive(true);
  Steps(25);  // half a second in, the pool takes it back early
  effect->SetActive(false);
  effect->SetActive(true);
  // The first use began 55 steps, or 1.1 s, ago and its one second is over, but the second use is
  // only 0.6 s old and must go on.
  Steps(30);  // past the first schedule's end
  EXPECT_TRUE(effect->activeSelf());
  // Now the second use is 1.1 s old, and its own schedule has ended it.
  Steps(25);
  EXPECT_FALSE(effect->activeSelf());
}

TEST_F(LifeTimeTest, NoLifeKeepsTheEffectAndRemoveParentDetachesItInPlace) {
  engine::GameObject* muzzle = engine::GameObject::Create("Muzzle");
  muzzle->transform().SetPosition({1, 2, 3});
  engine::GameObject* flash = engine::GameObject::Create("Flash", muzzle);
  flash->SetActive(false);
  auto* life = flash->AddComponent<ZPoolLifeTime>();
  // A lifetime of 0 means no scheduled end, so the flash outlasts the four seconds of steps below.
  life->lifeTime = 0;
  life->removeParent = true;
  flash->SetActive(true);
  Steps(200);
  EXPECT_TRUE(flash->activeSelf());
  // Destroy() here takes the effect out of use without deleting it: the object is deactivated and
  // detached, and keeps the world position it had under the muzzle.
  life->Destroy();
  EXPECT_FALSE(flash->activeSelf());
  EXPECT_EQ(flash->parent(), nullptr);
  EXPECT_EQ(flash->transform().position(), engine::Vector3(1, 2, 3));
}

TEST_F(LifeTimeTest, ZLifeTimeDestroysItsObjectAfterItsTime) {
  engine::GameObject* debris = engine::GameObject::Create("Debris");
  debris->SetActive(false);
  debris->AddComponent<ZLifeTime>()->maxLifeTime = 0.5f;
  debris->SetActive(true);
  // The Ref turns false once its object is destroyed, so it can be tested afterwards, which a raw
  // pointer could not.
  engine::Ref<engine::GameObject> ref = debris;
  // Half a second is 25 steps; the checks stand one step to either side of it.
  Steps(24);
  EXPECT_TRUE(ref);
  Steps(2);
  EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace spacetd::test

namespace spacetd::test {
namespace {

// The pool hands out the first free copy in its list, skipping the excluded one; it tracks the
// free copies itself, so it is checked here against a plain walk over the list.
TEST_F(PoolTest, HandsOutTheFirstFreeCopyInListOrderWhateverHappensToTheCopies) {
  engine::GameObject* original = Template();
  ZPoolerObjects pool(original, 6);
  // This is the reference rule: the first copy in list order that still exists, is not excluded,
  // is inactive and is not waiting to be destroyed.
  auto firstFree = [&pool](engine::GameObject* exclude) -> engine::GameObject* {
    for (const auto& entry : pool.list())
      if (engine::GameObject* copy = entry.Get();
          copy && copy != exclude && !copy->activeSelf() && !copy->IsDestroying())
        return copy;
    return nullptr;
  };
  // The fixed seed repeats the same sequence on every run, so the step number in a failure message
  // is enough to find it again.
  uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short cycles, so they are dropped before the
    // value is reduced to a small range.
    return seed >> 8;
  };
  for (int i = 0; i < 600; ++i) {
    const auto& list = pool.list();
    engine::GameObject* some = list[next() % list.size()].Get();
    uint32_t roll = next() % 10;
    // Rolls 0 to 3 ask for a copy, 0 with an exclusion; 4 to 7 return one, 8 destroys at once and
    // 9 destroys later. An entry whose copy is gone can only lead to a request.
    if (roll < 4 || !some) {
      engine::GameObject* exclude = roll == 0 ? some : nullptr;
      engine::GameObject* expected = firstFree(exclude);
      // `list` refers to the pool's own list, so its size is taken before the call that may grow
      // it.
      size_t before = list.size();
      engine::GameObject* handed = pool.GetPooledObject(exclude);
      if (expected) {
        ASSERT_EQ(handed, expected) << "step " << i;
      } else {
        ASSERT_EQ(pool.list().size(), before + 1) << "step " << i;
        ASSERT_EQ(handed, pool.list().back().Get());
      }
      handed->SetActive(true);
    } else if (roll < 8) {
      some->SetActive(false);
    } else if (roll == 8) {
      engine::DestroyImmediate(some);
    } else {
      // A delayed destroy leaves the copy in place but marked. A frame follows only about half the
      // time, so later requests also meet copies still waiting to go.
      engine::Destroy(some);
      if (next() % 2) engine::World::Frame(0.02);
    }
  }
}

}  // namespace
}  // namespace spacetd::test
