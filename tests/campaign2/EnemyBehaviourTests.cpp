// Second-campaign enemy behaviours: rammers, the flock profiles around the player's ship, the
// flock follower, the obstacle queries of the chase, and the fighters' chase and fly-back cycle.
#include <algorithm>
#include <cmath>

#include "Campaign2Fixture.h"
#include "campaign2/C2FlockProfiles.h"
#include "campaign2/C2Profile.h"
#include "campaign2/SmartSpawner.h"
#include "campaign2/SmartOnCollision.h"
#include "campaign2/SmartShip.h"
#include "campaign2/SmartStates.h"
#include "enemies/FlockBehaviour.h"
#include "enemies/FlockGroup.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace spacetd::test {
namespace {

// A bare ship of three modules along z (lengths 10, 20, 10: centres at +15, 0 and -15), each a
// 4 x 4 box as long as the module, with 1000 health.
class EnemyShipTest : public Campaign2Test {
 protected:
  void SetUp() override {
    Campaign2Test::SetUp();
    Campaign2Assets::Register();
  }
  ModuleController* MakeShip() {
    engine::GameObject* root = engine::GameObject::Create("Ship");
    auto* ship = root->AddComponent<ModuleController>();
    root->AddComponent<ModularHealth>();
    for (float length : {10.0f, 20.0f, 10.0f}) {
      engine::GameObject* object = engine::GameObject::Create("M" + std::to_string(static_cast<int>(length)), root);
      object->AddComponent<engine::BoxCollider>()->SetSize({4, 4, length});
      object->AddComponent<ShipModule>()->length = length;
    }
    ship->InitInstance();
    ship->Init();
    Frames(1);
    ship->Health()->OnStart();  // a round starts: every module whole
    return ship;
  }

  /// A rammer as the campaign builds it: a moving body, a capsule, the ram component and the
  /// rammer's animator, facing `lookAt`.
  static SmartShip* MakeRammer(const engine::Vector3& at, const engine::Vector3& lookAt, float hull) {
    engine::GameObject* root = engine::GameObject::Create("Rammer");
    root->SetActive(false);
    root->SetLayer(8);
    auto* body = root->AddComponent<engine::Rigidbody>();
    body->isKinematic = false;
    root->AddComponent<engine::SphereCollider>()->SetRadius(0.7f);
    auto* ship = root->AddComponent<SmartShip>();
    ship->shipType = EOwner::Suicider;
    ship->speedAtStart = false;
    ship->speed.value = 15;
    ship->turningSpeed = 120;
    ship->destroyOnDeath = false;
    ship->SetHull(hull);
    auto* ram = root->AddComponent<SmartOnCollision>();
    ram->ship = ship;
    auto* controller = engine::Resources::Load<engine::AnimatorController>("Campaign2/Animators/Rammer");
    EXPECT_NE(controller, nullptr);
    root->AddComponent<engine::Animator>()->SetController(controller);
    root->transform().SetPosition(at);
    root->transform().SetRotation(engine::Quat::LookRotation(lookAt - at, engine::Vec3::Up));
    root->SetActive(true);
    return ship;
  }
};

// A rammer flies at the ship by its animator; its touch takes its whole hull off the module it
// struck, once, and the rammer is gone with health 0 (a wreck, no bounty).
TEST_F(EnemyShipTest, ARamLandsItsHullOnTheModuleItStruckOnce) {
  struct Case {
    engine::Vector3 start;
    int struck;
  };
  const Case cases[] = {{{40, 0, 0}, 1}, {{3, 0, 60}, 0}, {{-3, 2, -60}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.start.x << ", " << c.start.y << ", " << c.start.z);
    ModuleController* ship = MakeShip();
    SmartShip* rammer = MakeRammer(c.start, {0, 0, 0}, 250);
    auto* ram = rammer->GetComponent<SmartOnCollision>();
    for (int i = 0; i < 60 * 12 && rammer->gameObject()->activeSelf(); ++i) Frames(1);
    ASSERT_FALSE(rammer->gameObject()->activeSelf()) << "the rammer never reached the ship";
    EXPECT_EQ(rammer->CurrentHealth(), 0);
    EXPECT_EQ(ram->rams, 1);
    Frames(30);  // nothing more lands afterwards
    for (int m = 0; m < 3; ++m) {
      float expected = m == c.struck ? 750.0f : 1000.0f;
      EXPECT_FLOAT_EQ(ship->Modules()[static_cast<size_t>(m)]->Health, expected) << "module " << m;
    }
    EXPECT_FLOAT_EQ(ship->Health()->CurrentHealth(), 2750);
    engine::DestroyImmediate(rammer->gameObject());
    engine::DestroyImmediate(ship->gameObject());
  }
}

// What a touch does by the layer of what was touched: hit and damage layers, hit only, neither.
TEST_F(Campaign2Test, ARamCountsOnlyOnItsLayersAndDamagesOnlyOnItsDamageLayers) {
  struct Case {
    const char* name;
    int layer;
    bool health;
    bool rammerGone;
    float healthLeft;
  };
  const Case cases[] = {
      {"damage layer", 0, true, true, 880},
      {"damage layer, nothing to damage", 0, false, true, 0},
      {"hit layer only", 3, true, true, 1000},
      {"other layer", 11, true, false, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* wall = engine::GameObject::Create("Wall");
    wall->SetLayer(c.layer);
    wall->AddComponent<engine::BoxCollider>()->SetSize({6, 6, 1});
    ZHealth* health = nullptr;
    if (c.health) {
      health = wall->AddComponent<ZHealth>();
      health->maxHealth = 1000;
    }
    engine::GameObject* root = engine::GameObject::Create("Rammer");
    root->SetActive(false);
    root->SetLayer(8);
    auto* body = root->AddComponent<engine::Rigidbody>();
    root->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    auto* ship = root->AddComponent<SpaceShip>();
    ship->speedAtStart = false;
    ship->SetHull(120);
    auto* ram = root->AddComponent<SmartOnCollision>();
    ram->ship = ship;
    ram->hitLayer = 1u | (1u << 3);
    ram->damageLayer = 1u;
    root->transform().SetPosition({0, 0, -10});
    root->SetActive(true);
    body->velocity = {0, 0, 20};
    Seconds(1.5);
    EXPECT_EQ(!root->activeSelf(), c.rammerGone);
    EXPECT_EQ(ram->rams, c.health && c.layer == 0 ? 1 : 0);
    if (health) {
      EXPECT_FLOAT_EQ(health->CurrentHealth(), c.healthLeft);
    }
    if (c.rammerGone) {
      EXPECT_EQ(ship->CurrentHealth(), 0);
    }
    engine::DestroyImmediate(root);
    engine::DestroyImmediate(wall);
  }
}

// [SECTION] Flock profiles

TEST_F(EnemyShipTest, TheProfilesAroundThePlayersShipFollowItsPositionAndFrame) {
  ModuleController* ship = MakeShip();
  ship->transform()->SetPosition({100, 0, 0});
  engine::GameObject* agentObject = engine::GameObject::Create("Agent");
  engine::Transform& agent = agentObject->transform();
  FlockBehaviour slots;
  std::vector<engine::Transform*> none;

  // Away from the ship: 1 at its centre, falling linearly in the squared distance to 0 at 120.
  C2FromPlayerShip from;
  struct Push {
    engine::Vector3 at;
    float length;
  };
  for (const Push& p : {Push{{100, 60, 0}, 0.75f}, Push{{100, 0, -90}, 1 - 8100.0f / 14400}, Push{{220, 0, 0}, 0},
                        Push{{100, 0, 200}, 0}}) {
    agent.SetPosition(p.at);
    engine::Vector3 push = from.CalcMove(agent, none, slots);
    EXPECT_NEAR(engine::Vec3::Magnitude(push), p.length, 1e-5f);
    if (p.length > 0) {
      EXPECT_NEAR(engine::Vec3::Dot(engine::Vec3::Normalized(push), engine::Vec3::Normalized(p.at - ship->transform()->position())), 1,
                  1e-5f);
    }
  }

  // At the ship: a unit vector, none on top of it.
  C2ToPlayerShip to;
  agent.SetPosition({100, 0, 30});
  engine::Vector3 toward = to.CalcMove(agent, none, slots);
  EXPECT_NEAR(toward.z, -1, 1e-6f);
  agent.SetPosition({100, 0, 0});
  EXPECT_EQ(engine::Vec3::SqrMagnitude(to.CalcMove(agent, none, slots)), 0);

  // Random points 75 units out in the ship's frame: drawn at once with a fresh timer, kept while
  // the timer runs even as the ship moves, and per behaviour.
  C2RandomForward random;
  random.maxSideAngle = 0;  // straight ahead of the ship, tilted up by at most 30 degrees
  ship->transform()->SetRotation(engine::Quat::Euler(0, 90, 0));  // the ship faces +x
  agent.SetPosition({100, 0, 0});
  slots.TimerRandForward.emplace();
  engine::Vector3 first = random.CalcMove(agent, none, slots);
  EXPECT_NEAR(engine::Vec3::Magnitude(first), 1, 1e-5f);
  EXPECT_GT(first.x, std::cos(30.0f * 3.14159265f / 180) - 1e-4f);  // ahead, along the ship's own forward
  EXPECT_GE(first.y, -1e-5f);
  EXPECT_NEAR(first.z, 0, 1e-5f);
  ship->transform()->SetPosition({0, 500, 0});
  EXPECT_EQ(random.CalcMove(agent, none, slots), first);
  FlockBehaviour other;
  other.TimerRandForward.emplace();
  engine::Vector3 second = random.CalcMove(agent, none, other);
  EXPECT_GT(second.y, 0.9f);  // toward the moved ship, while the first keeps its own
  EXPECT_EQ(random.CalcMove(agent, none, slots), first);
  engine::DestroyImmediate(agentObject);
}

// [SECTION] Flock follower and chase

// A group of three: the head hands over to the state of the group's last action, the others
// steer by the profile toward the head and query nothing while avoidance is off.
TEST_F(EnemyShipTest, TheHeadLeavesForTheGroupsActionAndMembersFollowIt) {
  MakeShip();
  auto group = std::make_shared<FlockGroup>(nullptr, 1);
  group->lastAction = "isFlyingBack";
  std::vector<SmartShip*> ships;
  std::vector<SmartBehaviour*> states;
  nlohmann::json controllerJson = {
      {"parameters", {{{"name", "isChasing"}, {"type", "bool"}}, {{"name", "isFlyingBack"}, {"type", "bool"}}}},
      {"start", "Flock"},
      {"states", {{{"name", "Flock"}, {"handlers", {{{"type", "SmartBehaviour"}, {"behaviour", "Campaign2/Flocks/Wing"}}}}}}},
      {"transitions", nlohmann::json::array()}};
  engine::AnimatorController controller;
  controller.Load(engine::JsonReader(controllerJson, "Flock.json"));
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* root = engine::GameObject::Create("F" + std::to_string(i));
    root->SetActive(false);
    root->AddComponent<engine::Rigidbody>()->isKinematic = true;
    auto* ship = root->AddComponent<SmartShip>();
    ship->speed.value = 10;
    ship->Group = group;
    root->AddComponent<engine::Animator>()->SetController(&controller);
    root->transform().SetPosition({200.0f + 20 * static_cast<float>(i), 0, 0});
    root->SetActive(true);
    ships.push_back(ship);
  }
  ASSERT_EQ(group->head.Get(), ships[0]->transform());
  engine::Vector3 start = ships[2]->transform()->position();
  Seconds(0.5);
  EXPECT_TRUE(ships[0]->GetComponent<engine::Animator>()->GetBool("isFlyingBack"));
  EXPECT_FALSE(ships[0]->GetComponent<engine::Animator>()->GetBool("isChasing"));
  for (int i = 1; i < 3; ++i) EXPECT_FALSE(ships[static_cast<size_t>(i)]->GetComponent<engine::Animator>()->GetBool("isFlyingBack"));
  // The last one closes toward the head, which flew straight on along +z.
  engine::Vector3 moved = ships[2]->transform()->position() - start;
  EXPECT_LT(moved.x, 0);
  for (SmartShip* ship : ships) {
    auto* state = ship->GetComponent<engine::Animator>()->GetBehaviour<SmartBehaviour>();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->queries, 0);
    EXPECT_EQ(engine::Vec3::SqrMagnitude(state->avoidance), 0);
  }
}

// The chase steers away from what is near it, but not from its own collider or its wingmen.
TEST_F(Campaign2Test, TheChaseAvoidsStrangersButNotItselfOrItsWingmen) {
  auto group = std::make_shared<FlockGroup>(nullptr, 1);
  auto make = [](const char* name, const engine::Vector3& at) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->SetLayer(8);
    object->AddComponent<engine::Rigidbody>()->isKinematic = true;
    object->AddComponent<engine::SphereCollider>()->SetRadius(1);
    object->transform().SetPosition(at);
    return object;
  };
  engine::GameObject* self = make("Self", {0, 0, 0});
  engine::GameObject* wingman = make("Wingman", {0, 4, 0});
  engine::GameObject* stranger = make("Stranger", {5, 0, 0});
  group->Register(&self->transform(), nullptr);
  group->Register(&wingman->transform(), nullptr);
  engine::Physics::SyncTransforms();
  const engine::Collider* own = self->GetComponent<engine::Collider>();
  engine::Vector3 away = AvoidanceOutsideGroup({0, 0, 0}, 10, 1u << 8, own, group.get());
  EXPECT_NEAR(away.x, -1, 1e-5f);
  EXPECT_NEAR(away.y, 0, 1e-5f);
  // Without a group the wingman counts too; off the query's layers nothing does.
  away = AvoidanceOutsideGroup({0, 0, 0}, 10, 1u << 8, own, nullptr);
  EXPECT_NEAR(engine::Vec3::Dot(away, engine::Vec3::Normalized(engine::Vector3(-5, -4, 0))), 1, 1e-5f);
  EXPECT_EQ(engine::Vec3::SqrMagnitude(AvoidanceOutsideGroup({0, 0, 0}, 10, 1u << 3, own, nullptr)), 0);
  stranger->SetActive(false);
  EXPECT_EQ(engine::Vec3::SqrMagnitude(AvoidanceOutsideGroup({0, 0, 0}, 10, 1u << 8, own, group.get())), 0);
}

// A fighter alone chases, turns away when close, and once far enough chases again, at a module
// that is still whole.
TEST_F(EnemyShipTest, AFighterChasesAgainAfterEachFlyBack) {
  ModuleController* ship = MakeShip();
  engine::GameObject* root = engine::GameObject::Create("Fighter");
  root->SetActive(false);
  root->SetLayer(8);
  root->AddComponent<engine::Rigidbody>()->isKinematic = true;
  auto* fighter = root->AddComponent<SmartShip>();
  fighter->speed.value = 16;
  fighter->turningSpeed = 110;
  auto* animator = root->AddComponent<engine::Animator>();
  animator->SetController(engine::Resources::Load<engine::AnimatorController>("Campaign2/Animators/Fighter"));
  root->transform().SetPosition({0, 0, 400});
  root->transform().SetRotation(engine::Quat::LookRotation({0, 0, -1}, engine::Vec3::Up));
  root->SetActive(true);
  Frames(10);
  ASSERT_TRUE(animator->IsInState("Chase")) << animator->CurrentStateName();
  // Module 0 is wrecked: every chase goes for another.
  ship->Modules()[0]->Health = 0;
  int chases = 0;
  std::string last = "Chase";
  for (int i = 0; i < 60 * 240 && chases < 3; ++i) {
    Frames(1);
    if (animator->CurrentStateName() != last) {
      last = animator->CurrentStateName();
      if (last == "Chase") {
        ++chases;
        engine::Transform* target = fighter->target.Get();
        ASSERT_NE(target, nullptr);
        EXPECT_NE(target, ship->Modules()[0]->transform());
      }
    }
  }
  EXPECT_EQ(chases, 3) << "the fighter stopped in " << last;
}

}  // namespace
}  // namespace spacetd::test

namespace spacetd::test {
namespace {

// The ship cruises on in battle while an enemy's shots fly: a gunship abreast of it, aiming at the
// Bow, must land its shots on the Bow and not on the module behind it.
TEST_F(Campaign2Test, ShotsAtAModuleOfTheCruisingShipLandOnThatModule) {
  LoadScene();
  Campaign().butWarp();
  Seconds(8);
  ASSERT_EQ(Campaign().Mode, ECampaignMode::Battle);
  C2ShipProfile* kind = nullptr;
  for (C2ShipProfile& entry : SmartSpawner::Instance()->campaign->listShips)
    if (entry.shipType == EOwner::Carrier) kind = &entry;
  ASSERT_NE(kind, nullptr);
  kind->shipsAmount = 1;
  SmartShip* gunship = kind->SpawnShip(1000, 1);
  ASSERT_GT(gunship->listTurrets.size(), 0u);
  ShipModule* bow = Ship().Modules()[0];
  ShipModule* hold = Ship().Modules()[1];
  gunship->target = bow->transform();
  gunship->GetComponent<engine::Animator>()->SetEnabled(false);
  gunship->transform()->SetPosition(Ship().transform()->position() + engine::Vector3(50, 0, 0));
  gunship->gameObject()->SetActive(true);
  float bowLost = 0, holdLost = 0;
  for (int second = 0; second < 10; ++second) {
    float bowBefore = bow->Health, holdBefore = hold->Health;
    gunship->transform()->SetPosition(Ship().transform()->position() + engine::Vector3(50, 0, 0));  // keeps abreast
    Seconds(1);
    bowLost += std::max(0.0f, bowBefore - bow->Health);
    holdLost += std::max(0.0f, holdBefore - hold->Health);
  }
  EXPECT_GT(bowLost, 50);
  EXPECT_LT(holdLost, bowLost / 4);
}

}  // namespace
}  // namespace spacetd::test
