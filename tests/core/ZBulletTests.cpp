// Projectiles: the ray one and a half steps ahead, the side rule, damage at the root's health,
// the firing object ignored, the player's hits and kills counted, piercing and lingering.
#include "CombatFixture.h"
#include "core/HitscanBullet.h"
#include "core/TrailCleaner.h"
#include "core/ZPiercingBullet.h"
#include "core/ZTargetBullet.h"
#include "core/PlayerStats.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/TrailRenderer.h"

namespace spacetd::test {
namespace {

/// Scores 7 a kill.
class ScoredHealth : public ZHealth {
  ENGINE_COMPONENT(ScoredHealth)
 public:
  int GetScores() const override { return 7; }
};

// What the player gains from a shot is checked in two places: the static count in PlayerController
// and the `stats` record that Fire hands to each projectile.
class BulletTest : public CombatTest {
 protected:
  /// Launches a projectile of `T` from the origin along +z at `speed`.
  template <class T = ZBullet>
  T* Fire(float speed, float damage = 25, EOwner side = EOwner::Player) {
    engine::GameObject* object = engine::GameObject::Create("Shot");
    // The object stays inactive while its fields are set, so what the projectile reads on being
    // enabled is already final. A lifeTime changed later needs another off and on, as in the
    // end-of-life test.
    object->SetActive(false);
    auto* bullet = object->AddComponent<T>();
    bullet->speed = speed;
    bullet->damage = damage;
    bullet->lifeTime = 5;
    bullet->DamageOwner = side;
    bullet->playerStats = stats;
    object->SetActive(true);
    return bullet;
  }
  // The shots of one test share this record; googletest builds a new fixture object, and so a new
  // record, for each test.
  std::shared_ptr<PlayerStats> stats = std::make_shared<PlayerStats>();
};

TEST_F(BulletTest, TheRayReachesHalfAStepBeyondTheNextPosition) {
  struct Case {
    float distance;
    bool hitThisStep;
  };
  // Speed 100 at 0.02 s: 2 units a step, a ray of 3; the sphere's near side is 0.5 closer.
  for (const Case& c : {Case{3.4f, true}, Case{3.6f, false}}) {
    // The first case's target survives its hit with 75 health and would stand at 3.4 in the second
    // shot's way, so each case needs a world of its own.
    NewRun();
    ZHealth* target = MakeTarget("Target", {0, 0, c.distance});
    ZBullet* bullet = Fire(100);
    Steps(1);
    // The near side lies at 3.4 - 0.5 = 2.9, inside the ray of 3, or at 3.6 - 0.5 = 3.1, just
    // beyond it. A ray of one plain step, 2 units, would miss both.
    EXPECT_EQ(target->CurrentHealth() < 100, c.hitThisStep) << c.distance;
    EXPECT_EQ(!bullet->gameObject()->activeSelf(), c.hitThisStep) << c.distance;
  }
}

TEST_F(BulletTest, ThePlayerSideHurtsOnlyEnemiesAndTheEnemySideOnlyTheRest) {
  struct Case {
    EOwner side;
    const char* tag;
    bool hurts;
  };
  // The untagged row shows that the player's side looks for the Enemy tag rather than merely
  // sparing the Station one.
  for (const Case& c : {Case{EOwner::Player, "Enemy", true}, Case{EOwner::Player, "Station", false},
                        Case{EOwner::Player, "Untagged", false}, Case{EOwner::Fighter, "Enemy", false},
                        Case{EOwner::Fighter, "Station", true}}) {
    NewRun();
    ZHealth* target = MakeTarget("Target", {0, 0, 1}, c.tag);
    ZBullet* bullet = Fire(100, 25, c.side);
    Steps(1);
    EXPECT_FALSE(bullet->gameObject()->activeSelf()) << c.tag;  // stopped either way
    EXPECT_EQ(target->CurrentHealth(), c.hurts ? 75.0f : 100.0f) << c.tag << static_cast<int>(c.side);
  }
}

TEST_F(BulletTest, AChildColliderPassesTheHitToTheRootHealth) {
  engine::GameObject* ship = engine::GameObject::Create("Ship");
  ship->SetTag("Enemy");
  auto* health = ship->AddComponent<ZHealth>();
  engine::GameObject* wing = engine::GameObject::Create("Wing", ship);
  // Root and wing carry the same tag, so this test does not settle which of the two the side rule
  // reads.
  wing->SetTag("Enemy");
  wing->SetLayer(8);
  wing->transform().SetPosition({0, 0, 1.5f});
  // The only collider is on the child and the only health on the root, so the damage has to climb
  // the hierarchy. The sphere's near side is at 1.5 - 0.5 = 1, well within the first ray.
  wing->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
  Fire(100);
  Steps(1);
  EXPECT_EQ(health->CurrentHealth(), 75.0f);
  EXPECT_EQ(PlayerController::AmmoHits, 1);
}

TEST_F(BulletTest, TheFiringObjectIsIgnoredAndTheShotFliesOn) {
  ZHealth* self = MakeTarget("Self", {0, 0, 1}, "Enemy", 0.4f);
  // A fighter's shot would spare an Enemy's health anyway, so unchanged health alone proves
  // nothing. The proof is that the shot stays active and covers its full 2 units; the side rule by
  // itself would have stopped it at the hull.
  ZBullet* bullet = Fire(100, 25, EOwner::Fighter);
  // Set after the shot is enabled but before the first step, so the owner has to be read when the
  // ray is cast and not when the shot wakes.
  bullet->owner = self->gameObject();
  Steps(1);
  EXPECT_TRUE(bullet->gameObject()->activeSelf());
  EXPECT_NEAR(bullet->transform()->position().z, 2, 1e-4);
  EXPECT_EQ(self->CurrentHealth(), 100.0f);
}

TEST_F(BulletTest, AKillingHitCountsOneHitOneKillAndTheScore) {
  engine::GameObject* object = engine::GameObject::Create("Ship");
  object->SetTag("Enemy");
  object->transform().SetPosition({0, 0, 1});
  object->AddComponent<engine::SphereCollider>();
  auto* health = object->AddComponent<ScoredHealth>();
  health->maxHealth = 20;
  Fire(100, 25);
  Steps(1);
  EXPECT_EQ(PlayerController::AmmoHits, 1);
  EXPECT_EQ(stats->ammoHits, 1);
  EXPECT_EQ(stats->kills, 1);
  EXPECT_EQ(stats->Scores, 14);  // no shots yet: twice the score
}

TEST_F(BulletTest, AHitOnSomethingWithoutHealthOnlyStopsTheShot) {
  engine::GameObject* rock = engine::GameObject::Create("Rock");
  // With the Enemy tag the side rule would allow damage, which leaves the missing health component
  // as the reason the hit count stays at zero.
  rock->SetTag("Enemy");
  rock->transform().SetPosition({0, 0, 1});
  rock->AddComponent<engine::SphereCollider>();
  ZBullet* bullet = Fire(100);
  Steps(1);
  EXPECT_FALSE(bullet->gameObject()->activeSelf());
  EXPECT_EQ(PlayerController::AmmoHits, 0);
}

TEST_F(BulletTest, ALingeringShotWaitsHiddenAtTheHitPointBeforeItEnds) {
  MakeTarget("Target", {0, 0, 2});
  ZBullet* bullet = Fire(100);
  // The delay is read at the moment of the hit, so setting it on a shot already launched is early
  // enough.
  bullet->disableDelay = 0.5f;
  Steps(1);
  ASSERT_TRUE(bullet->gameObject()->activeSelf());
  EXPECT_FALSE(bullet->ammoEnabled);
  // The shot is placed on the near side, 2 - 0.5 = 1.5, and not at the 2 units a free step would
  // have taken it to.
  EXPECT_NEAR(bullet->transform()->position().z, 1.5f, 1e-3);
  // Twenty steps are 0.4 s, still inside the delay of 0.5; the unchanged position shows that a
  // spent shot no longer moves.
  Steps(20);
  EXPECT_NEAR(bullet->transform()->position().z, 1.5f, 1e-3);
  EXPECT_TRUE(bullet->gameObject()->activeSelf());
  // Six more steps bring the wait to 0.52 s, just past the delay.
  Steps(6);
  EXPECT_FALSE(bullet->gameObject()->activeSelf());
}

TEST_F(BulletTest, AShotEndsAtTheEndOfItsLife) {
  ZBullet* bullet = Fire(10);
  bullet->lifeTime = 0.5f;
  // Fire already enabled the shot with a life of 5 s; switching it off and on starts the count
  // again with 0.5.
  bullet->gameObject()->SetActive(false);
  bullet->gameObject()->SetActive(true);
  // 29 frames of 1/60 s make 0.483 s, and the two further ones 0.517 s, so the end is pinned
  // between them.
  for (int i = 0; i < 29; ++i) engine::World::Frame(1.0 / 60.0);
  EXPECT_TRUE(bullet->gameObject()->activeSelf());
  for (int i = 0; i < 2; ++i) engine::World::Frame(1.0 / 60.0);
  EXPECT_FALSE(bullet->gameObject()->activeSelf());
}

TEST_F(BulletTest, APiercingShotLosesAThirdAtEachShipAndCountsOneHit) {
  std::vector<ZHealth*> ships;
  for (int i = 0; i < 3; ++i) {
    ZHealth* ship = MakeTarget("Ship" + std::to_string(i), {0, 0, 3.0f + 4.0f * static_cast<float>(i)});
    ship->maxHealth = 500;
    // The maximum is raised first because SetHealth clamps to it.
    ship->SetHealth(500);
    ships.push_back(ship);
  }
  Fire<ZPiercingBullet>(100, 90);
  // Ten steps cover 20 units, enough to pass all three ships at 3, 7 and 11.
  Steps(10);
  EXPECT_NEAR(500 - ships[0]->CurrentHealth(), 90, 1e-3);
  // Each ship leaves 0.67 of the damage for the next: 90, then 90 x 0.67 = 60.3, then 60.3 x 0.67
  // = 40.401. An exact third off would give 60 and 40.
  EXPECT_NEAR(500 - ships[1]->CurrentHealth(), 60.3, 1e-3);
  EXPECT_NEAR(500 - ships[2]->CurrentHealth(), 40.401, 1e-3);
  EXPECT_EQ(PlayerController::AmmoHits, 1);
  EXPECT_EQ(stats->ammoHits, 1);
}

TEST_F(BulletTest, AStationSeekingShotPassesEverythingButTheStation) {
  ZHealth* ship = MakeTarget("Ship", {0, 0, 1}, "Enemy");
  ZHealth* station = MakeTarget("Station", {0, 0, 5}, "Station", 0.5f, 0);
  // The ship at 1 is in the direct line, where an ordinary shot would stop, so the damage to the
  // station behind it proves the passage. The station's near side at 4.5 comes within reach in the
  // second step.
  ZTargetBullet* shot = Fire<ZTargetBullet>(100, 30, EOwner::Fighter);
  Steps(3);
  EXPECT_EQ(ship->CurrentHealth(), 100.0f);
  EXPECT_EQ(station->CurrentHealth(), 70.0f);
  EXPECT_FALSE(shot->gameObject()->activeSelf());
}

class HitscanTest : public BulletTest {
 protected:
  // The beam casts its ray while being enabled, so it returns with its hit and line already
  // settled; targets have to exist before this call.
  HitscanBullet* FireBeam(float life) {
    engine::GameObject* object = engine::GameObject::Create("Beam");
    object->SetActive(false);
    auto* line = object->AddComponent<engine::LineRenderer>();
    line->useWorldSpace = false;
    line->SetPositionCount(2);
    auto* beam = object->AddComponent<HitscanBullet>();
    // Assigned before activation, because the beam draws its line right then. Point 0 is the end
    // it moves.
    beam->lineRenderer = line;
    beam->lifeTime = life;
    beam->damage = 40;
    object->SetActive(true);
    return beam;
  }
  static float Alpha(HitscanBullet& beam) { return beam.lineRenderer->material()->color().a; }
};

TEST_F(HitscanTest, AMissDrawsTheFullLineAndFadesOverItsLife) {
  HitscanBullet* beam = FireBeam(1);
  engine::LineRenderer* line = beam->lineRenderer.Get();
  EXPECT_EQ(line->GetPosition(0), engine::Vector3(0, 0, 1000));
  // The texture repeats once per 10 units of line: 1000 / 10 = 100 here, and 49 / 10 = 4.9 in the
  // hit test.
  EXPECT_FLOAT_EQ(line->material()->mainTextureScale().x, 100);
  EXPECT_FLOAT_EQ(Alpha(*beam), 1);
  // 25 steps are 0.5 s, half of the life of 1, hence half the alpha; the tolerance of 0.03 allows
  // for one step of 0.02.
  Steps(25);
  EXPECT_NEAR(Alpha(*beam), 0.5f, 0.03f);
  EXPECT_EQ(beam->transform()->position(), engine::Vector3(0, 0, 0));
  for (int i = 0; i < 62; ++i) engine::World::Frame(1.0 / 60.0);
  EXPECT_FALSE(beam->gameObject()->activeSelf());
}

TEST_F(HitscanTest, AHitEndsTheLineAtTheTargetAndDamagesItAtOnce) {
  ZHealth* target = MakeTarget("Target", {0, 0, 50}, "Enemy", 1);
  HitscanBullet* beam = FireBeam(0.5f);
  EXPECT_EQ(target->CurrentHealth(), 60.0f);
  // The sphere has radius 1, so its near side is at 50 - 1 = 49. No step has run since the beam
  // was fired.
  EXPECT_NEAR(beam->lineRenderer->GetPosition(0).z, 49, 1e-3);
  EXPECT_NEAR(beam->lineRenderer->material()->mainTextureScale().x, 4.9f, 1e-4);
  EXPECT_EQ(PlayerController::AmmoHits, 1);
}

TEST_F(BulletTest, AReusedProjectileStartsWithoutItsOldTrail) {
  engine::GameObject* object = engine::GameObject::Create("Shot");
  auto* trail = object->AddComponent<engine::TrailRenderer>();
  object->AddComponent<TrailCleaner>()->trail = trail;
  for (int i = 0; i < 10; ++i) {
    object->transform().SetPosition({0, 0, static_cast<float>(i)});
    engine::World::Frame(1.0 / 60.0);
  }
  // Without points to begin with, the empty trail at the end would prove nothing.
  ASSERT_GT(trail->points().size(), 0u);
  // Off and on is how a reused object comes back, and it is what makes the cleaner drop the
  // points.
  object->SetActive(false);
  object->SetActive(true);
  EXPECT_EQ(trail->points().size(), 0u);
}

}  // namespace
}  // namespace spacetd::test
