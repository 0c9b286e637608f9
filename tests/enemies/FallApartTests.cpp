// The break-apart death: parts burst off, the core goes last, and a reused copy is whole again.
#include <gtest/gtest.h>

#include "EnemyFixture.h"
#include "core/SfxManager.h"
#include "enemies/FallApart.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"

namespace spacetd::test {
namespace {

// Checks when the pieces of a break-apart death go and what state they are left in. Template
// builds an inactive wreck with one core and a chosen number of parts; the first two tests
// instantiate it, call Activate with a ship's transform and count steps of 0.02 s. With no parts
// the core starts at once, otherwise it starts after the last part. The last test goes through a
// ship's own death instead and counts the wrecks found in the world.
class FallApartTest : public EnemyTest {
 protected:
  /// A break-apart template with `parts` parts, each a body under the root with its mesh beside it.
  static engine::GameObject* Template(int parts) {
    engine::GameObject* root = engine::GameObject::Create("Wreck");
    root->SetActive(false);
    auto* breaking = root->AddComponent<FallApart>();
    breaking->rigidbody = root->AddComponent<engine::Rigidbody>();
    breaking->baseDestructDelay = 0;
    // Equal bounds leave the delay one possible value, 1.2 s, so the reuse test can expect
    // unfinished parts at 1.1 s and the core at 1.2 s.
    breaking->minDestructionDelay = breaking->maxDestructionDelay = 1.2f;
    engine::GameObject* core = Shown("Core", root);
    breaking->midMesh = &core->transform();
    breaking->midCollider = &core->transform();
    breaking->renderers.emplace_back(core->GetComponent<engine::MeshRenderer>());
    for (int i = 0; i < parts; ++i) {
      engine::GameObject* body = engine::GameObject::Create("Part " + std::to_string(i), root);
      // Body and mesh start as siblings with the body switched off. Bursting puts the mesh under
      // the body, and reuse must bring back exactly this layout.
      body->SetActive(false);
      FallApartItem item;
      item.part = &body->transform();
      item.rb = body->AddComponent<engine::Rigidbody>();
      item.collider = &body->transform();
      item.explosionPoint = &body->transform();
      engine::GameObject* mesh = Shown("Mesh " + std::to_string(i), root);
      item.mesh = &mesh->transform();
      item.renderers.emplace_back(mesh->GetComponent<engine::MeshRenderer>());
      breaking->items.push_back(item);
    }
    return root;
  }
  static engine::GameObject* Shown(const std::string& name, engine::GameObject* parent) {
    engine::GameObject* shown = engine::GameObject::Create(name, parent);
    shown->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::MeshLibrary::Get("Cube"));
    shown->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(engine::Material::Create("Standard", name));
    return shown;
  }
};

TEST_F(FallApartTest, WithoutPartsTheCoreGoesAtOnceAndTheCopyEndsAfterIt) {
  auto* copy = engine::Instantiate(Template(0))->GetComponent<FallApart>();
  engine::GameObject* owner = engine::GameObject::Create("Ship");
  copy->Activate(owner->transform(), nullptr, nullptr);
  Steps(1);
  // The tolerance is one and a half steps of 0.02 s, so a start noticed one step late still
  // passes.
  EXPECT_NEAR(copy->coreStartedAt(), 0, 0.03f);
  Steps(69);  // 1.4 s: half dissolved
  EXPECT_NEAR(copy->baseItem().Dissolve(), 0.5f, 0.02f);
  Steps(175);  // 4.9 s
  EXPECT_TRUE(copy->gameObject()->activeSelf());
  // 1 + 69 + 175 steps make 4.9 s and ten more make 5.1 s, so the copy must end between the two.
  Steps(10);
  EXPECT_FALSE(copy->gameObject()->activeSelf());
}

TEST_F(FallApartTest, TheCoreWaitsForTheLastPartAndAReusedCopyIsWholeAgain) {
  auto* copy = engine::Instantiate(Template(2))->GetComponent<FallApart>();
  engine::GameObject* owner = engine::GameObject::Create("Ship");
  copy->Activate(owner->transform(), nullptr, nullptr);
  Steps(55);  // 1.1 s
  // A negative start time means the core has not begun.
  EXPECT_LT(copy->coreStartedAt(), 0);
  EXPECT_FALSE(copy->PartsExploded());
  Steps(10);  // 1.3 s
  EXPECT_TRUE(copy->PartsExploded());
  EXPECT_NEAR(copy->coreStartedAt(), 1.2f, 0.03f);
  for (FallApartItem& item : copy->items) {
    EXPECT_EQ(item.part->parent(), nullptr);  // flying on its own, carrying its mesh
    EXPECT_EQ(item.mesh->parent(), item.part.Get());
  }
  Steps(100);
  // Switching off and on stands for a trip through the pool, here 3.3 s in, while the parts are
  // loose.
  copy->gameObject()->SetActive(false);
  copy->gameObject()->SetActive(true);
  for (FallApartItem& item : copy->items) {
    EXPECT_EQ(item.part->parent(), copy->transform());
    EXPECT_EQ(item.mesh->parent(), copy->transform());
    EXPECT_FALSE(item.part->gameObject()->activeSelf());
    EXPECT_FALSE(item.Exploded);
    EXPECT_FLOAT_EQ(item.Dissolve(), 0);
  }
}

TEST_F(FallApartTest, AShipDyingBreaksIntoACopyAndOneSwitchedOffAliveIntoNothing) {
  engine::GameObject::Create("Sfx")->AddComponent<SfxManager>();
  engine::GameObject* wreck = Template(1);
  SpaceShip* ship = MakeShip("Frigate");
  ship->gameObject()->AddComponent<SplitShipActivator>()->fallApartPrefab = wreck;
  // Switched off while alive, the ship must leave no wreck. The search comes back empty although
  // the template exists, because the template is inactive.
  ship->gameObject()->SetActive(true);
  ship->gameObject()->SetActive(false);
  EXPECT_TRUE(engine::World::FindObjectsOfType<FallApart>().empty());
  ship->gameObject()->SetActive(true);
  ship->AddDamage(EOwner::Player, EDamageType::Hit, 1000, nullptr);
  EXPECT_EQ(engine::World::FindObjectsOfType<FallApart>().size(), 1u);
}

}  // namespace
}  // namespace spacetd::test
