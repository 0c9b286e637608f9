// The worm: a struck cell's glow, the scare health, the mouth beam that starts only with the head
// at rest, the scare after a long bite, the fleeing worm that vanishes unpaid, and the body chain.
#include "EnemyFixture.h"
#include "core/Station.h"
#include "enemies/ShipPrefab.h"
#include "enemies/SuicideShip.h"
#include "enemies/WormBehavior.h"
#include "enemies/WormParts.h"
#include "enemies/WormShip.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace spacetd::test {
namespace {

// Assembles worms from parts and checks how hits, scares, biting, fleeing and the trailing body
// work over simulated time. A hit goes to the ship, which spends both hull and scare health and
// lights the cell whose collider was struck. The behaviour state decides when the worm shoots, and
// the mouth weapon follows that flag once its head has settled. Cells, colliders and glow items
// correspond by index, so a test can hit one collider and read the matching material. Worms are
// returned inactive, and a test finishes its setup before switching them on.
class WormTest : public EnemyTest {
 protected:
  /// An inactive worm with `cells` body cells (each a collider with a renderer of its own).
  WormShip* MakeWorm(int cells = 3, engine::Vector3 at = {0, 0, 0}) {
    WormShip* worm = MakeShip<WormShip>("Worm", at, true);
    worm->shipType = EOwner::Worm;
    worm->hull.value = 1000;
    for (int i = 0; i < cells; ++i) {
      engine::GameObject* cell = engine::GameObject::Create("Cell" + std::to_string(i), worm->gameObject());
      cell->transform().SetLocalPosition({0, 0, -1.5f * static_cast<float>(i + 1)});
      worm->listCollider.push_back(cell->AddComponent<engine::SphereCollider>());
      // A material for each cell is essential: the glow is written into it, so a shared one would
      // light the whole body at one hit.
      cell->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(engine::Material::Create("Standard", "WormCell"));
    }
    return worm;
  }
  static float Heat(WormShip& worm, int cell) {
    return worm.listItems[static_cast<size_t>(cell)].material->GetFloat("_HeatPower");
  }
  /// A hull ahead of `z` units: a big sphere collider on layer 0 with a station's health.
  static Station* MakeHull(float z) {
    engine::GameObject* object = engine::GameObject::Create("Hull");
    // The sphere's centre is 5 beyond z and its radius is 5, which puts the near surface exactly
    // at z.
    object->transform().SetPosition({0, 0, z + 5});
    object->AddComponent<engine::SphereCollider>()->SetRadius(5);
    auto* station = object->AddComponent<Station>();
    station->maxHealth = 1000;
    station->SetHealth(1000);
    return station;
  }
};

TEST_F(WormTest, AHitCellStaysLitThenFadesToDarkWhileOthersStayDark) {
  WormShip* worm = MakeWorm();
  worm->gameObject()->SetActive(true);
  Steps(3);
  // The glow holds at full for 0.2 s and then falls evenly to zero over 0.5 s. At 0.45 s it is 1 -
  // 0.25 / 0.5 = 0.5, and at 0.7 s it is out.
  const float t = Now();
  worm->AddDamage(EOwner::Player, EDamageType::Hit, 10, worm->listCollider[1].Get());
  const WormCellGlow& glow = worm->listItems[1];
  EXPECT_EQ(glow.GlowAt(t + 0.19f), 1.0f);
  EXPECT_NEAR(glow.GlowAt(t + 0.45f), 0.5f, 1e-4f);
  EXPECT_EQ(glow.GlowAt(t + 0.7f), 0.0f);
  // The material follows, sampled ten times a second.
  float highest = 0, midway = -1;
  // The 0.2 s window is two sampling periods long, so the material is sure to be refreshed while
  // the glow is still full.
  while (Now() < t + 0.2f) {
    Steps(1);
    highest = std::max(highest, Heat(*worm, 1));
  }
  EXPECT_EQ(highest, 1.0f);
  while (Now() < t + 0.8f) {
    Steps(1);
    const float heat = Heat(*worm, 1);
    // Records a value strictly between dark and full, which proves the material fades instead of
    // switching off.
    if (heat > 0 && heat < 1) midway = heat;
  }
  EXPECT_GT(midway, 0.0f);
  EXPECT_EQ(Heat(*worm, 1), 0.0f);
  EXPECT_EQ(Heat(*worm, 0), 0.0f);
  EXPECT_EQ(worm->index, 1);
  // The cells' idle animations are offset along the body.
  EXPECT_NEAR(worm->listItems[2].material->GetFloat("_AnimDelay"), 0.4f, 1e-5f);
}

TEST_F(WormTest, SpentScareHealthScaresAWormWithItsHullStillUpAndForeignHitsDoNotGlow) {
  WormShip* worm = MakeWorm();
  worm->wormHealth.value = 100;
  worm->gameObject()->SetActive(true);
  engine::GameObject* other = engine::GameObject::Create("Other");
  // This collider is not one of the worm's cells: the damage counts, but there is no cell to
  // light.
  worm->AddDamage(EOwner::Player, EDamageType::Hit, 60, other->AddComponent<engine::SphereCollider>());
  EXPECT_FALSE(worm->Scared);
  for (const WormCellGlow& glow : worm->listItems) EXPECT_EQ(glow.GlowAt(Now()), 0.0f);
  // 60 + 40 uses up the scare health of 100, while the hull of 1000 still has 900. A hit without a
  // collider counts in full too.
  worm->AddDamage(EOwner::Player, EDamageType::Hit, 40, nullptr);
  EXPECT_TRUE(worm->Scared);
  EXPECT_FLOAT_EQ(worm->CurrentHealth(), 900.0f);
  // Reactivation clears the scare and refills the scare health.
  worm->gameObject()->SetActive(false);
  worm->gameObject()->SetActive(true);
  EXPECT_FALSE(worm->Scared);
  EXPECT_FLOAT_EQ(worm->healthValue, 100.0f);
}

TEST_F(WormTest, TheBeamStartsOnlyWithTheHeadAtRestAndBurnsDamagePerSecond) {
  Station* hull = MakeHull(2);
  WormShip* worm = MakeWorm(1);
  worm->damage.value = 50;
  engine::GameObject* head = engine::GameObject::Create("Head", worm->gameObject());
  engine::GameObject* beam = engine::GameObject::Create("Beam");
  beam->AddComponent<engine::LineRenderer>();
  auto* weapon = head->AddComponent<WormWeapon>();
  weapon->laserPrefab = beam;
  weapon->headTransform = &head->transform();
  // Bit 0 selects layer 0, where the hull's collider is.
  weapon->hitMask = 1u;
  worm->gameObject()->SetActive(true);
  weapon->station = hull;  // no scene hub here to take it from
  // With the head turned 30 degrees away, the order to shoot must first bring it back to rest; no
  // damage may fall meanwhile.
  head->transform().SetLocalRotation(engine::Quat::Euler(0, 30, 0));
  worm->IsShooting = true;
  Steps(1);
  EXPECT_FALSE(weapon->BeamShown());
  EXPECT_FLOAT_EQ(hull->CurrentHealth(), 1000.0f);
  // Counts the steps spent waiting; the limit of 2000, 40 s, makes a beam that never starts fail
  // the test instead of hanging it.
  int steps = 0;
  while (!weapon->BeamShown() && steps++ < 2000) Steps(1);
  ASSERT_TRUE(weapon->BeamShown());
  EXPECT_GT(steps, 20);  // it had to turn back first
  const float before = hull->CurrentHealth();
  const float start = Now();
  while (Now() < start + 1.0f - 1e-4f) Steps(1);
  // 50 a second for one second. A step is worth 50 * 0.02 = 1 point, so the tolerance of 1.5
  // allows for one step more or less.
  EXPECT_NEAR(before - hull->CurrentHealth(), 50.0f, 1.5f);
  worm->IsShooting = false;
  Steps(1);
  EXPECT_FALSE(weapon->BeamShown());
}

class WormStateTest : public WormTest {
 protected:
  // Gives the worm an animator with a single state and takes one step so that the state has been
  // entered. Tests then overwrite its fields to begin in a chosen phase; doing so earlier would
  // risk being undone on entry.
  WormBehavior* Run(WormShip* worm) {
    controller_ = SingleState(std::make_unique<WormBehavior>(), {"isWorm"});
    engine::Animator* animator = AddAnimator(*worm, *controller_);
    worm->gameObject()->SetActive(true);
    Steps(1);
    return animator->GetBehaviour<WormBehavior>();
  }
  // Kept in the fixture because the animator is built on it by reference and goes on using it
  // after Run returns.
  std::unique_ptr<engine::AnimatorController> controller_;
};

TEST_F(WormStateTest, AWormBitingForThirtySecondsGetsScaredAndFlees) {
  WormShip* worm = MakeWorm(1);
  WormBehavior* state = Run(worm);
  ASSERT_NE(state, nullptr);
  state->stateIndex = WormBehavior::Bite;
  state->localHit = worm->transform()->position();
  state->localNormal = {0, 0, 1};
  // The phase was set by hand, so the timer that goes with a bite has to be armed by hand too.
  state->scaredTimer.Activate(state->scaredDelay);
  const float start = Now();
  // The phase is checked at every step up to 29.9 s, so an early scare is reported with its time.
  // The change must then come by 30.1 s.
  while (Now() < start + 29.9f) {
    Steps(1);
    ASSERT_EQ(state->stateIndex, WormBehavior::Bite) << "at " << Now() - start;
  }
  EXPECT_TRUE(worm->IsShooting);
  while (Now() < start + 30.1f) Steps(1);
  EXPECT_EQ(state->stateIndex, WormBehavior::Flee);
  EXPECT_TRUE(worm->Scared);
  EXPECT_FALSE(worm->IsShooting);
}

TEST_F(WormStateTest, DriftingNineUnitsOffStopsTheBiteAndSevenKeepsIt) {
  for (float off : {7.0f, 9.0f}) {
    NewRun();
    WormShip* worm = MakeWorm(1);
    worm->speed.value = 0;  // keep the drift where it is
    WormBehavior* state = Run(worm);
    state->stateIndex = WormBehavior::Bite;
    // The worm stays put and the bite point is moved instead, which produces the same gap of 7 or
    // 9 units. The outcome changes between the two, with 8 as the dividing line.
    state->localHit = worm->transform()->position() + engine::Vector3(off, 0, 0);
    // A freshly armed 30 s timer keeps the scare out of this single step.
    state->scaredTimer.Activate(30);
    Steps(1);
    EXPECT_EQ(state->stateIndex, off < 8 ? WormBehavior::Bite : WormBehavior::Climb) << off;
    EXPECT_EQ(worm->IsShooting, off < 8) << off;
    engine::World::Reset();
  }
}

TEST_F(WormStateTest, AFleeingWormBeyondItsRangeVanishesWithoutReward) {
  int deaths = 0;
  SpaceShip::OnDeath.Subscribe([&](EOwner, EOwner) { ++deaths; });
  // The start is 10 units inside the 250 range, so at speed 20 the worm leaves it soon; the loop
  // allows 30 s.
  WormShip* worm = MakeWorm(1, {0, 0, 240});
  worm->speed.value = 20;
  WormBehavior* state = Run(worm);
  state->stateIndex = WormBehavior::Flee;
  int steps = 0;
  while (worm->gameObject()->activeSelf() && steps++ < 50 * 30) Steps(1);
  EXPECT_FALSE(worm->gameObject()->activeSelf());
  EXPECT_GT(engine::Vec3::Magnitude(worm->transform()->position()), 250.0f);
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(PlayerController::Scores, 0);
  EXPECT_EQ(PlayerController::RoundCredits, 0);
  // Health above zero shows that the worm was switched off, not killed, which fits with no death
  // event, score or credits.
  EXPECT_GT(worm->CurrentHealth(), 0.0f);
}

TEST_F(WormTest, FiveSegmentsMakeFourCellsEachTrailingTheOneAhead) {
  engine::GameObject* root = engine::GameObject::Create("Body");
  root->SetActive(false);
  auto* chain = root->AddComponent<WormTransform>();
  // The list runs from head to tail. The first segment leads and has no cell, hence four cells for
  // five segments.
  for (int i = 0; i < 5; ++i) chain->transformList.push_back(&engine::GameObject::Create("Seg" + std::to_string(i))->transform());
  root->SetActive(true);
  ASSERT_EQ(chain->cellList.size(), 4u);
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(chain->transformList[static_cast<size_t>(i)]->position().z, -1.5f * static_cast<float>(i), 1e-5f);
  chain->transformList[0]->SetPosition({0, 0, 3});
  Steps(1);
  // Each follows where the one ahead stood at the end of the last step.
  EXPECT_NEAR(chain->transformList[1]->position().z, 1.5f, 1e-4f);
  // Segment 1 stood at -1.5 before the step, so segment 2 stays at -1.5 - 1.5 = -3. Using the new
  // place of segment 1, 1.5, would have given 0 and moved the whole body at once.
  EXPECT_NEAR(chain->transformList[2]->position().z, -3.0f, 1e-4f);
}

}  // namespace
}  // namespace spacetd::test

namespace spacetd::test {
namespace {

TEST_F(WormTest, TheWormAndSuiciderAssetsBuildShipsThatFlyIn) {
  engine::GameObject* shipTemplate = ShipPrefab::TemplateOf("Ships/Worm");
  ASSERT_NE(shipTemplate, nullptr);
  engine::GameObject* copy = engine::Instantiate(shipTemplate);
  // Placed and turned towards the origin before activation, so the ship starts its approach from
  // here.
  copy->transform().SetPositionAndRotation({0, 20, 250}, engine::Quat::LookRotation({0, 0, -1}));
  copy->SetActive(true);
  auto* worm = copy->GetComponent<WormShip>();
  ASSERT_NE(worm, nullptr);
  EXPECT_EQ(worm->shipType, EOwner::Worm);
  ASSERT_GE(worm->listCollider.size(), 8u);
  // Hits are matched to glow items by index, so the asset must give one item, with a material, for
  // each collider.
  ASSERT_EQ(worm->listItems.size(), worm->listCollider.size());
  for (const WormCellGlow& glow : worm->listItems) EXPECT_NE(glow.material, nullptr);
  EXPECT_GT(worm->healthValue, 0);
  EXPECT_NE(copy->GetComponentInChildren<WormWeapon>(), nullptr);
  auto* chain = copy->GetComponent<WormTransform>();
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->cellList.size(), worm->listCollider.size());
  Steps(1);
  EXPECT_TRUE(copy->GetComponent<engine::Animator>()->IsInState("Worm"));
  Steps(100);
  EXPECT_NE(copy->transform().position(), engine::Vector3(0, 20, 250));
  // The tail follows the head.
  EXPECT_NEAR(engine::Vec3::Magnitude(chain->transformList[1]->position() - copy->transform().position()), chain->distance, 0.05f);

  engine::GameObject* suicider = engine::Instantiate(ShipPrefab::TemplateOf("Ships/Suicider"));
  suicider->transform().SetPositionAndRotation({0, 0, 200}, engine::Quat::LookRotation({0, 0, -1}));
  suicider->SetActive(true);
  ASSERT_NE(suicider->GetComponent<SuicideShip>(), nullptr);
  // The animator needs a step to enter its first state before it can be asked about it.
  Steps(1);
  EXPECT_TRUE(suicider->GetComponent<engine::Animator>()->IsInState("Charge"));
}

}  // namespace
}  // namespace spacetd::test
