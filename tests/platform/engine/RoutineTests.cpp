// Routines, fixed steps and time: the waits and their phases.
#include "EngineFixture.h"
#include "platform/engine/Event.h"

namespace enginetest {

// Checks when coroutine waits resume, how many fixed steps a frame runs and how event handlers are
// called, by driving the world forward by hand. Ticker supplies the routines: enabling it starts
// the endless counter, while the tests start the others themselves. The routines leave their mark
// in the log or the tick count, and a test compares those marks with the expected order after a
// known amount of time.
class Ticker : public Component {
  ENGINE_COMPONENT(Ticker)
 public:
  std::vector<std::string> log;
  int ticks = 0;
  RoutineHandle handle;

  // Overwritten on every enable, so a test that needs the handle of an earlier run must copy it
  // first.
  void OnEnable() override { handle = StartRoutine(Tick()); }
  Routine Tick() {
    log.push_back("first");
    for (;;) {
      // The count rises only after the wait, so 2.5 s of game time gives 2 ticks and not 3.
      co_await Wait::Seconds(1);
      ++ticks;
    }
  }
  Routine Sequence() {
    log.push_back("a");
    // Awaiting the child holds "c" back until the child has ended, not merely until it first
    // suspends.
    co_await Child();
    log.push_back("c");
  }
  Routine Child() {
    co_await Wait::NextFrame();
    log.push_back("b");
  }
  Routine RealWait() {
    co_await Wait::RealSeconds(0.5);
    log.push_back("real");
  }
  Routine FixedWait() {
    co_await Wait::NextFixed();
    log.push_back("fixed@" + std::to_string(Time::fixedStepCount()));
  }
};

TEST_F(EngineTest, RoutineRunsItsFirstSegmentBeforeStartReturns) {
  auto* t = GameObject::Create("T")->AddComponent<Ticker>();
  ASSERT_EQ(t->log.size(), 1u);  // OnEnable started it
  t->StartRoutine(t->Sequence());
  EXPECT_EQ(t->log.back(), "a");
  // One frame is enough for both entries: the child resumes and logs "b", and its end lets the
  // parent go on to "c" in the same frame.
  World::Frame(0.016);
  EXPECT_EQ(t->log, (std::vector<std::string>{"first", "a", "b", "c"}));
}

TEST_F(EngineTest, RoutineStopsForGoodOnDeactivationAndStartsAnewOnReuse) {
  auto* t = GameObject::Create("Pooled")->AddComponent<Ticker>();
  World::RunFor(2.5, 0.05);
  EXPECT_EQ(t->ticks, 2);
  RoutineHandle old = t->handle;
  t->gameObject()->SetActive(false);
  EXPECT_FALSE(t->IsRunning(old));
  World::RunFor(3, 0.05);
  EXPECT_EQ(t->ticks, 2);
  // Reused: OnEnable starts a fresh routine, which counts from its own start.
  t->gameObject()->SetActive(true);
  EXPECT_FALSE(t->IsRunning(old));
  EXPECT_TRUE(t->IsRunning(t->handle));
  // One 0.05 s step more than the full second leaves room for rounding in the summed steps; the
  // total becomes 2 + 1 = 3.
  World::RunFor(1.05, 0.05);
  EXPECT_EQ(t->ticks, 3);
}

TEST_F(EngineTest, RoutineRefusedOnInactiveObject) {
  auto* go = GameObject::Create("Off");
  go->SetActive(false);
  auto* t = go->AddComponent<Ticker>();
  // The empty log shows two things: adding the component did not run OnEnable, and the refused
  // routine did not even run its first segment.
  EXPECT_FALSE(t->StartRoutine(t->Sequence()).IsValid());
  EXPECT_TRUE(t->log.empty());
}

TEST_F(EngineTest, GameTimeWaitsStallAtScaleZeroWhileRealTimeWaitsGoOn) {
  auto* t = GameObject::Create("T")->AddComponent<Ticker>();
  t->StartRoutine(t->RealWait());
  Time::SetTimeScale(0);
  int64_t steps = Time::fixedStepCount();
  World::RunFor(2, 0.05);
  EXPECT_EQ(Time::fixedStepCount(), steps);  // no fixed steps at scale 0
  EXPECT_EQ(t->ticks, 0);
  EXPECT_EQ(t->log.back(), "real");
  Time::SetTimeScale(1);
  World::RunFor(1.05, 0.05);
  EXPECT_EQ(t->ticks, 1);
}

TEST_F(EngineTest, FixedStepsFollowScaledTimeAndTheStepCanChange) {
  auto* r = GameObject::Create("R")->AddComponent<Recorder>("r");
  World::Frame(0.1);
  EXPECT_EQ(r->fixedUpdates, 5);
  Time::SetTimeScale(0.5);
  World::Frame(0.1);
  EXPECT_EQ(r->fixedUpdates, 7);  // 0.05 s of game time more, and 0.01 s left over
  Time::SetTimeScale(1);
  Time::SetFixedDeltaTime(0.05);
  // The 0.01 s left over counts here: 0.11 s holds two steps of 0.05 s, so 7 becomes 9.
  World::Frame(0.1);
  EXPECT_EQ(r->fixedUpdates, 9);
  World::StepFixed(3);
  EXPECT_EQ(r->fixedUpdates, 12);
}

TEST_F(EngineTest, FixedWaitResumesAfterTheNextStep) {
  auto* t = GameObject::Create("T")->AddComponent<Ticker>();
  int64_t before = Time::fixedStepCount();
  t->StartRoutine(t->FixedWait());
  World::StepFixed(1);
  // The counter already includes the step when the routine resumes, hence before + 1.
  EXPECT_EQ(t->log.back(), "fixed@" + std::to_string(before + 1));
}

TEST_F(EngineTest, EventHandlerMayUnsubscribeItselfDuringTheRaise) {
  Event<int> event;
  std::vector<std::string> calls;
  Subscription self = 0;
  event.Subscribe([&](int v) { calls.push_back("first " + std::to_string(v)); });
  // The handler captures self by reference because the id is known only once Subscribe has
  // returned. Removing itself must not make the running raise skip the handler behind it.
  self = event.Subscribe([&](int v) {
    calls.push_back("once " + std::to_string(v));
    event.Unsubscribe(self);
  });
  event.Subscribe([&](int v) { calls.push_back("last " + std::to_string(v)); });
  event.Invoke(1);
  event.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "once 1", "last 1", "first 2", "last 2"}));
  EXPECT_EQ(event.Count(), 2u);
}

TEST_F(EngineTest, EventCopiesStartEmpty) {
  Event<> event;
  event.Subscribe([] {});
  Event<> copy = event;
  EXPECT_EQ(copy.Count(), 0u);
}

}  // namespace enginetest
