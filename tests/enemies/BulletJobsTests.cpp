// The bullet job demo: the box wrap, the steering rule of both variants, the switch between them,
// and the job step giving the same flight whatever the number of worker threads.
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "enemies/BulletManager.h"
#include "platform/jobs/Jobs.h"
#include "platform/physics/Collider.h"

namespace spacetd::test {
namespace {

// Flies bullets through a small world and checks where they end up. The fixture builds a box 20
// units wide around the origin, so its faces lie at -10 and 10, with a rock of radius 3 in the
// middle and a manager of 200 bullets. DemoSimple and DemoJobs switch the manager between its two
// variants. After that a test either lets the world run with Steps, or places a bullet by hand and
// calls JobStep or FixedUpdate itself to get exactly one move.
class BulletJobsTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    engine::GameObject* box = engine::GameObject::Create("Box");
    box->transform().SetLocalScale({20, 20, 20});
    engine::GameObject* simple = engine::GameObject::Create("Simple");
    simple->SetActive(false);
    simple->AddComponent<SimpleBullet>();
    engine::GameObject* job = engine::GameObject::Create("Job");
    job->SetActive(false);
    engine::GameObject* holder = engine::GameObject::Create("Bullets");
    // Kept inactive until the manager's fields are filled, so that nothing run on activation finds
    // them empty.
    holder->SetActive(false);
    manager = holder->AddComponent<BulletManager>();
    manager->maxCount = 200;
    manager->spawnBox = &box->transform();
    manager->simpleBullet = simple;
    manager->jobBullet = job;
    holder->SetActive(true);
    engine::GameObject* rock = engine::GameObject::Create("Rock");
    rock->SetLayer(8);
    rock->AddComponent<engine::SphereCollider>()->SetRadius(3);
  }
  void TearDown() override {
    // The worker count is shared by the whole process. Putting it back here keeps a count of 4
    // from reaching later tests, even when an assertion ends the test early.
    engine::Jobs::SetWorkerCount(0);
    EnemyTest::TearDown();
  }
  std::vector<engine::Vector3> Positions() const {
    std::vector<engine::Vector3> out;
    for (const auto& bullet : manager->listBullets) out.push_back(bullet->transform()->position());
    return out;
  }
  BulletManager* manager = nullptr;
};

TEST_F(BulletJobsTest, ABulletLeavingThroughAFaceComesBackAtTheOppositeOne) {
  const engine::Vector3 lo(-10), hi(10);
  struct Case { engine::Vector3 in, out; };
  // The overshoot is dropped, not carried over: x = 10.5 comes back at exactly -10, not at -9.5.
  // The last case is inside and must stay unchanged.
  for (Case c : {Case{{10.5f, 2, 3}, {-10, 2, 3}}, Case{{1, -10.5f, 3}, {1, 10, 3}}, Case{{1, 2, 3}, {1, 2, 3}}})
    EXPECT_NEAR(engine::Vec3::Distance(WrapInBox(c.in, lo, hi), c.out), 0, 1e-5);
}

TEST_F(BulletJobsTest, StartingTheJobsRemovesTheSimpleBulletsAndEveryBulletStaysInTheBox) {
  manager->DemoSimple();
  EXPECT_EQ(engine::World::FindObjectsOfType<SimpleBullet>().size(), 200u);
  Steps(50);
  manager->DemoJobs();
  engine::World::Frame(0.0);
  EXPECT_TRUE(engine::World::FindObjectsOfType<SimpleBullet>().empty());
  Steps(100);
  EXPECT_EQ(manager->ActiveBullets(), 200);
  EXPECT_GT(manager->respawns(), 0);  // the rock at the centre is hit now and then
  for (const engine::Vector3& p : Positions())
    EXPECT_TRUE(p.x >= -10 && p.x <= 10 && p.y >= -10 && p.y <= 10 && p.z >= -10 && p.z <= 10);
}

TEST_F(BulletJobsTest, ABulletAtItsTargetFliesStraightOnInBothVariants) {
  manager->DemoJobs();
  JobBullet* first = manager->listBullets[0].Get();
  first->transform()->SetPositionAndRotation({5, 5, 5}, engine::Quat::Identity);
  // The target is 0.5 away along z while the velocity points along x, so steering would show up as
  // a change in z. Flying straight for 0.5 s at speed 1 gives x = 5 + 0.5 = 5.5.
  manager->targets[0] = {5, 5, 5.5f};  // squared distance 0.25
  manager->velocities[0] = {1, 0, 0};
  manager->speeds[0] = 1;
  manager->JobStep(0.5f);
  EXPECT_NEAR(engine::Vec3::Distance(first->transform()->position(), {5.5f, 5, 5}), 0, 1e-5);

  manager->DemoSimple();
  SimpleBullet* simple = manager->listSimple[0].Get();
  simple->transform()->SetPositionAndRotation({5, 5, 5}, engine::Quat::Identity);
  simple->pos = {5, 5, 5};
  simple->target = {5.5f, 5, 5};
  // One FixedUpdate adds this whole vector, so y goes from 5 to 5.1 although the target lies along
  // x.
  simple->dirSpeed = {0, 0.1f, 0};
  simple->FixedUpdate();
  EXPECT_NEAR(engine::Vec3::Distance(simple->transform()->position(), {5, 5.1f, 5}), 0, 1e-5);
}

TEST_F(BulletJobsTest, TheJobStepFliesTheSameOnOneThreadAsOnFour) {
  engine::Random::InitState(7);
  const engine::Random::State start = engine::Random::GetState();
  std::vector<std::vector<engine::Vector3>> runs;
  for (int workers : {1, 4}) {
    engine::Jobs::SetWorkerCount(workers);
    // Both runs must draw the same random numbers, so the state is restored before DemoJobs sets
    // the bullets up again.
    engine::Random::SetState(start);
    manager->DemoJobs();
    for (int step = 0; step < 40; ++step) manager->JobStep(0.02f);
    runs.push_back(Positions());
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  // Bullets are compared by index, so both runs must also keep them in the same order.
  for (size_t i = 0; i < runs[0].size(); ++i) EXPECT_NEAR(engine::Vec3::Distance(runs[0][i], runs[1][i]), 0, 1e-4) << i;
}

}  // namespace
}  // namespace spacetd::test
