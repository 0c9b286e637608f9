// Death effects: break-up stages, the suicider's ram and blast, dissolve copies, explosion sizes
// and the explosion manager's lifetime.
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "core/ZPoolLifeTime.h"
#include "enemies/DissolveActivator.h"
#include "enemies/DissolveManager.h"
#include "enemies/DissolveOnEnable.h"
#include "enemies/ExplodeOnDeath.h"
#include "enemies/ExplosionBlast.h"
#include "enemies/ShipDestruction.h"
#include "enemies/SuicideShip.h"
#include "core/ZBoozinga.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"

namespace spacetd::test {
namespace {

// Base of the ram, dissolve and explosion fixtures below. Its helpers damage ships through
// ZHealth, so the effects under test start from an ordinary health change or death instead of
// being called by hand.
class DeathEffectsTest : public EnemyTest {
 protected:
  // The amount is in hull points, not a share. Ships from MakeShip have hull 100 unless a test
  // changes it, so a blow of 1000 is a sure kill.
  static void Hit(ZHealth& health, float amount) { health.AddDamage(EOwner::Player, EDamageType::Hit, amount, nullptr); }

  /// A ship of hull 100 with `parts` breakable parts (children named "Part i").
  static ShipDestruction* BreakingShip(int parts) {
    // MakeShip returns the ship switched off. The component and its whole part list have to be in
    // place before the activation at the end, because enabling is what makes the parts whole and
    // sets the number left to break.
    SpaceShip* ship = MakeShip("Cruiser");
    auto* breakUp = ship->gameObject()->AddComponent<ShipDestruction>();
    for (int i = 0; i < parts; ++i) {
      DestructItem item;
      item.objectToHide = engine::GameObject::Create("Part " + std::to_string(i), ship->gameObject());
      breakUp->items.push_back(item);
    }
    ship->gameObject()->SetActive(true);
    return breakUp;
  }
  // Counts the broken flags, not the hidden objects: a part is flagged at the hit but its object
  // disappears only after a delay, so the two counts differ for a while.
  static int Broken(const ShipDestruction& breakUp) {
    int count = 0;
    for (const DestructItem& item : breakUp.items) count += item.IsDestructed ? 1 : 0;
    return count;
  }
};

// [SECTION] Break-up

TEST_F(DeathEffectsTest, ThreePartsLosingSixtyPercentBreakOneAtOnceAndASecondOnTheNextChange) {
  ShipDestruction* breakUp = BreakingShip(3);
  auto& health = *breakUp->GetComponent<ZHealth>();
  Hit(health, 60);  // the steps are 0.75, 0.5 and 0.25: two crossed, but one part per event
  EXPECT_EQ(Broken(*breakUp), 1);
  // This hit takes health from 40 to 39 and crosses no step of its own. It only gives the break-up
  // another health event, in which the step left over from the first blow is served.
  Hit(health, 1);
  EXPECT_EQ(Broken(*breakUp), 2);
  Steps(30);  // 0.6 s: past the hide delay
  int hidden = 0;
  for (const DestructItem& item : breakUp->items) hidden += item.IsDestructed && !item.objectToHide->activeSelf() ? 1 : 0;
  EXPECT_EQ(hidden, 2);
}

TEST_F(DeathEffectsTest, SmallHitsToZeroBreakEveryPartOnceAndTheLastStepsRemainderDiesCleanly) {
  // With 4, 6, 8, 11 or 12 parts the float steps leave the last threshold a hair above 0, so
  // the killing blow crosses one more step than there are parts.
  for (int parts : {3, 4, 6, 8, 11, 12}) {
    SCOPED_TRACE(parts);
    // Each part count gets a fresh world and an empty death event. Without the reset, the
    // subscription of the previous pass would stay, holding a reference to a `deaths` counter that
    // has gone out of scope.
    NewRun();
    ResetEnemyStatics();
    int deaths = 0;
    SpaceShip::OnDeath.Subscribe([&](EOwner, EOwner) { ++deaths; });
    ShipDestruction* breakUp = BreakingShip(parts);
    auto& health = *breakUp->GetComponent<ZHealth>();
    // One hundred hits of 1 bring hull 100 to exactly 0, as whole numbers of this size are exact
    // in float. With 4 parts that is 25 hits a step on paper, with rounding deciding which hit
    // crosses it.
    for (int i = 0; i < 100; ++i) Hit(health, 1);
    EXPECT_EQ(Broken(*breakUp), parts);
    // maxRandom has run down to 0 with the last part, and the extra step must not take it below
    // that or pick from an empty choice.
    EXPECT_EQ(breakUp->maxRandom(), 0);
    EXPECT_EQ(deaths, 1);
  }
}

TEST_F(DeathEffectsTest, EnablingTheShipAgainMakesEveryPartWhole) {
  ShipDestruction* breakUp = BreakingShip(2);
  // A single blow to 0. MakeShip sets disableOnDeath and clears destroyOnDeath, so the dead ship
  // is switched off but still exists, and the next line is a real off-to-on change as when a
  // pooled ship is reused.
  Hit(*breakUp->GetComponent<ZHealth>(), 100);
  breakUp->gameObject()->SetActive(true);
  EXPECT_EQ(Broken(*breakUp), 0);
  EXPECT_EQ(breakUp->maxRandom(), 2);
  for (const DestructItem& item : breakUp->items) EXPECT_TRUE(item.objectToHide->activeSelf());
}

// [SECTION] The suicider's ram and blast

class RamTest : public DeathEffectsTest {
 protected:
  // Builds a station of 500 health and a suicider of mass 100. Both are configured while switched
  // off, so their components find the final values when they are enabled.
  void SetUp() override {
    DeathEffectsTest::SetUp();
    station = engine::GameObject::Create("Station");
    station->SetActive(false);
    station->SetTag("Station");
    stationHealth = station->AddComponent<ZHealth>();
    stationHealth->maxHealth = 500;
    station->SetActive(true);
    suicider = MakeShip<SuicideShip>("Suicider");
    suicider->shipType = EOwner::Suicider;
    suicider->GetComponent<engine::Rigidbody>()->mass = 100;
    blast = suicider->gameObject()->AddComponent<ExplodeOnDeath>();
    // A bit mask, not a layer number: 1 << 8 selects layer 8, where MakeShip puts its ships. The
    // station gets no collider here, so the blast cannot find it and any damage it takes comes
    // from the ram alone.
    blast->hitLayer = 1u << 8;
    blast->addExplosionDamage = true;
    suicider->gameObject()->SetActive(true);
    // Written after activation, so nothing that runs on enabling can replace the 40 that the ram
    // test expects to see taken off.
    suicider->ExplosionDamage = 40;
  }
  engine::GameObject* station = nullptr;
  ZHealth* stationHealth = nullptr;
  SuicideShip* suicider = nullptr;
  ExplodeOnDeath* blast = nullptr;
};

TEST_F(RamTest, RammingTheStationDealsTheExplosionDamageAndPaysNoReward) {
  engine::GameObject* hull = engine::GameObject::Create("Hull", station);
  engine::Collision contact;
  contact.gameObject = hull;  // a child: the root's tag counts
  // The contact is built by hand and delivered directly, so no physics step is needed and the
  // outcome depends only on the tag lookup and the ram rule. 500 - 40 leaves 460.
  blast->OnCollisionEnter(contact);
  EXPECT_FLOAT_EQ(stationHealth->CurrentHealth(), 460);
  EXPECT_FALSE(suicider->gameObject()->activeSelf());
  EXPECT_TRUE(blast->collided());
  // The suicider is gone, but ramming is not a kill by the player, so the destroyed count stays at
  // 0.
  EXPECT_EQ(PlayerController::ShipsDestroyed, 0);
}

TEST_F(RamTest, TouchingAnythingNotTaggedStationNeitherHurtsNorExplodes) {
  // Same station and same kind of contact as in a ram that counts; the tag is the only difference,
  // so it alone decides.
  station->SetTag("Untagged");
  engine::Collision contact;
  contact.gameObject = station;
  blast->OnCollisionEnter(contact);
  EXPECT_FLOAT_EQ(stationHealth->CurrentHealth(), 500);
  EXPECT_TRUE(suicider->gameObject()->activeSelf());
}

TEST_F(RamTest, AMassOfAHundredBlastsEightUnitsWithTwoThousandAndHalfDamageAtFour) {
  ExplosionBlast rule;
  rule.mass = 100;
  rule.damage = 50;
  EXPECT_FLOAT_EQ(rule.Radius(), 8);
  EXPECT_FLOAT_EQ(rule.Force(), 2000);
  struct Case { float distance, damage; };
  // The samples lie on a straight fall over the radius: 50 x (1 - 4/8) = 25. At 12 units the same
  // line would give -25, so the last case checks that damage stops at 0 and never heals.
  for (Case c : {Case{0, 50}, Case{4, 25}, Case{8, 0}, Case{12, 0}}) EXPECT_FLOAT_EQ(rule.DamageAt(c.distance), c.damage) << c.distance;

  // Through the ship: a body 4 units off takes half of 100 x 0.5 and is pushed away.
  SpaceShip* near = MakeShip("Near", {4, 0, 0});
  SpaceShip* far = MakeShip("Far", {20, 0, 0});
  near->gameObject()->SetActive(true);
  far->gameObject()->SetActive(true);
  // Both ships were placed without a physics step since. The sync brings their colliders to the
  // new positions before the killing blow, whose blast looks for bodies at once.
  engine::Physics::SyncTransforms();
  Hit(*suicider, 1000);
  EXPECT_NEAR(near->CurrentHealth(), near->MaxHealth() - 25, 1e-3);
  EXPECT_GT(near->GetComponent<engine::Rigidbody>()->velocity.x, 0);
  EXPECT_FLOAT_EQ(far->CurrentHealth(), far->MaxHealth());
  // Only the near ship counts. The far one is outside the 8 units, and the dying ship, though on
  // the same layer, is not counted as its own victim.
  EXPECT_EQ(blast->lastBlastReach(), 1);
}

// [SECTION] Dissolve copies

class DissolveTest : public DeathEffectsTest {
 protected:
  // Sets up the chain the tests follow: the ship's DissolveActivator names a template, the
  // DissolveManager keeps a pool for it, and a death brings out a copy whose DissolveOnEnable does
  // the rest.
  void SetUp() override {
    DeathEffectsTest::SetUp();
    copyTemplate = engine::GameObject::Create("Dissolve.Fighter");
    // The template stays off, so its own DissolveOnEnable does not start and Copy() does not find
    // it; only copies that have been switched on are found.
    copyTemplate->SetActive(false);
    copyTemplate->AddComponent<engine::Rigidbody>();
    engine::GameObject* hull = engine::GameObject::Create("Hull", copyTemplate);
    hull->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::MeshLibrary::Get("Capsule"));
    hull->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(engine::Material::Create("Standard", "Hull"));
    dissolve = copyTemplate->AddComponent<DissolveOnEnable>();
    dissolve->addExplosionDamage = true;
    // With both explosion kinds off, no explosion manager is needed in this scene.
    dissolve->smallExplosion = ESmallExplosion::none;
    dissolve->bigExplosion = EBigExplosion::none;
    engine::GameObject* services = engine::GameObject::Create("Dissolves");
    manager = services->AddComponent<DissolveManager>();
    manager->dissolvePrefabs.emplace_back(copyTemplate);
    dummy = engine::GameObject::Create("Dummy");
    dummy->SetActive(false);
    dummy->AddComponent<engine::Rigidbody>();
    dummy->AddComponent<ZPoolLifeTime>();
    manager->dissolveDummy = dummy;

    ship = MakeShip("Fighter", {0, 0, 0}, true);
    ship->hull.value = 300;
    ship->GetComponent<engine::Rigidbody>()->mass = 100;
    ship->gameObject()->AddComponent<DissolveActivator>()->dissolveShip = copyTemplate;
    ship->gameObject()->SetActive(true);
  }
  // Returns the first active copy, or null if there is none. With several copies alive it does not
  // say which one comes first, so use it for identity only while there is a single death.
  DissolveOnEnable* Copy() const {
    for (DissolveOnEnable* copy : engine::World::FindObjectsOfType<DissolveOnEnable>()) return copy;
    return nullptr;
  }
  engine::GameObject* copyTemplate = nullptr;
  engine::GameObject* dummy = nullptr;
  DissolveOnEnable* dissolve = nullptr;
  DissolveManager* manager = nullptr;
  SpaceShip* ship = nullptr;
};

TEST_F(DissolveTest, AKinematicShipDyingAtThirtyLeavesACopyFlyingOnWithAThirdOfItsHealthAsBlast) {
  // A kinematic body is not driven by its velocity, so the speed the copy inherits has to come
  // from NetSpeed, along the ship's forward direction.
  ship->NetSpeed = 30;
  SpaceShip* target = MakeShip("Target", {4, 0, 0}, true);  // half the blast radius of a mass of 100
  // A standing target keeps its 4 units from the origin for the whole run; the expected damage of
  // 99 x (1 - 4/8) = 49.5 depends on that distance.
  target->speed.value = 0;
  target->gameObject()->SetActive(true);
  Hit(*ship, 1000);
  DissolveOnEnable* copy = Copy();
  ASSERT_NE(copy, nullptr);
  EXPECT_NEAR(copy->damage, 99, 1e-4);  // 300 x 0.33
  auto* body = copy->GetComponent<engine::Rigidbody>();
  EXPECT_NEAR(engine::Vec3::Distance(body->velocity, ship->transform()->forward() * 30.0f), 0, 1e-4);
  body->isKinematic = true;  // keep it at the blast point for the damage check
  body->velocity = engine::Vector3(0, 0, 0);
  copy->transform()->SetPosition({0, 0, 0});
  struct Sample { int steps; float slice; };
  // 0.5 at 2 s, climbing to 1.5 by 2.8 s, then held at 1; switched off at 5 s.
  for (Sample s : {Sample{50, 0.25f}, Sample{50, 0.5f}, Sample{10, 0.75f}, Sample{30, 1.0f}}) {
    // Steps of 0.02 s add up to 1, 2, 2.2 and 2.8 s. The third sample is a quarter of the way
    // through the climb: 0.5 + 0.2/0.8 x 1 = 0.75.
    Steps(s.steps);
    EXPECT_NEAR(copy->SliceAmount(), s.slice, 0.02f);
  }
  EXPECT_NEAR(target->CurrentHealth(), target->MaxHealth() - 49.5f, 0.01f);
  // 2.3 s more make 5.1 s in all, just past the switch-off time.
  Steps(115);
  EXPECT_FALSE(copy->gameObject()->activeSelf());
}

TEST_F(DissolveTest, AShipSwitchedOffAliveMakesNoCopyAndClearedPoolsStillServe) {
  ship->gameObject()->SetActive(false);
  EXPECT_EQ(Copy(), nullptr);
  ship->gameObject()->SetActive(true);
  Hit(*ship, 1000);
  ASSERT_NE(Copy(), nullptr);
  manager->ClearPools();
  // A frame of zero length lets the world finish pending work without moving time on. Afterwards
  // the pool must still be there, only empty.
  engine::World::Frame(0.0);
  EXPECT_EQ(manager->GetDissolvePool(copyTemplate)->pooledList.size(), 0u);
  ship->gameObject()->SetActive(true);
  Hit(*ship, 1000);
  EXPECT_NE(Copy(), nullptr);
}

TEST_F(DissolveTest, TwoTemplatesWithOneMeshFindTheFirst) {
  // The clone shares the first template's mesh, so a lookup by mesh has two candidates. The
  // earlier entry of dissolvePrefabs wins, which makes list order matter.
  engine::GameObject* second = engine::Instantiate(copyTemplate);
  manager->dissolvePrefabs.emplace_back(second);
  auto mesh = engine::MeshLibrary::Get("Capsule");
  EXPECT_EQ(manager->GetDissolvePool(mesh), manager->GetDissolvePool(copyTemplate));
}

// [SECTION] Explosion pools

class ExplosionTest : public DeathEffectsTest {
 protected:
  void SetUp() override {
    DeathEffectsTest::SetUp();
    holder = engine::GameObject::Create("Booms");
    // The tag is set before the component is added, and the replacement manager in the last test
    // follows the same order.
    holder->SetTag(ZBoozinga::kTag);
    booms = holder->AddComponent<ZBoozinga>();
    engine::GameObject* effect = engine::GameObject::Create("Boom");
    effect->SetActive(false);
    // Small and big explosions share one switched-off template. The boss explosion is deliberately
    // left unset for the case with no template.
    booms->smallExplosion = effect;
    booms->bigExplosion = effect;
  }
  engine::GameObject* holder = nullptr;
  ZBoozinga* booms = nullptr;
};

TEST_F(ExplosionTest, UnderAParentOfScaleTwoTheRangeFormDoublesAndTheFixedFormKeepsItsSize) {
  engine::GameObject* parent = engine::GameObject::Create("Wreck");
  parent->transform().SetLocalScale(engine::Vector3(2));
  // Equal range ends take the chance out of the size: 3 under a parent of scale 2 gives 6 in the
  // world. The three-argument overload on the next line works against the parent's scale, so its 3
  // stays 3.
  engine::GameObject* ranged = ZBoozinga::ActivateSmallBoom({1, 2, 3}, 3, 3, &parent->transform());
  engine::GameObject* fixed = ZBoozinga::ActivateSmallBoom({1, 2, 3}, 3.0f, &parent->transform());
  ASSERT_NE(ranged, nullptr);
  ASSERT_NE(fixed, nullptr);
  EXPECT_NEAR(ranged->transform().lossyScale().x, 6, 1e-4);
  EXPECT_NEAR(fixed->transform().lossyScale().x, 3, 1e-4);
  EXPECT_NEAR(engine::Vec3::Distance(fixed->transform().position(), {1, 2, 3}), 0, 1e-4);
  EXPECT_EQ(ZBoozinga::ActivateBig(EBigExplosion::none, {0, 0, 0}, 1, 2), nullptr);
  EXPECT_EQ(ZBoozinga::ActivateBossBoom({0, 0, 0}, 1, 2), nullptr);  // no template: nothing
}

TEST_F(ExplosionTest, TheManagerIsClearedWithItsSceneAndTheNextOneServes) {
  ASSERT_NE(ZBoozinga::ActivateSmallBoom({0, 0, 0}, 1, 1), nullptr);
  // Immediate destruction matters here: the very next line expects the instance to be gone, with
  // no frame in between. Requests made without a manager return null instead of failing.
  engine::DestroyImmediate(holder);
  EXPECT_EQ(ZBoozinga::GetInstance(), nullptr);
  EXPECT_EQ(ZBoozinga::ActivateSmallBoom({0, 0, 0}, 1, 1), nullptr);
  engine::GameObject* next = engine::GameObject::Create("Booms 2");
  next->SetTag(ZBoozinga::kTag);
  auto* manager = next->AddComponent<ZBoozinga>();
  engine::GameObject* effect = engine::GameObject::Create("Boom");
  effect->SetActive(false);
  manager->smallExplosion = effect;
  EXPECT_EQ(ZBoozinga::GetInstance(), manager);
  EXPECT_NE(ZBoozinga::ActivateSmallBoom({0, 0, 0}, 1, 1), nullptr);
}

}  // namespace
}  // namespace spacetd::test
