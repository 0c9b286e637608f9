// Warp portal timings, the ship's own portal, instanced mesh drawers, the star field, the tile
// scroller and the lightning.
#include <gtest/gtest.h>

#include <cmath>

#include "EnemyFixture.h"
#include "enemies/ActivateWarp.h"
#include "enemies/EffectsManager.h"
#include "enemies/IonLighting.h"
#include "enemies/MeshInstance.h"
#include "enemies/MeshManager.h"
#include "enemies/Move.h"
#include "enemies/PoolManager.h"
#include "enemies/StarField.h"
#include "platform/render/Graphics.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

namespace spacetd::test {
namespace {

// [SECTION] Portals

// A manager whose portal template carries a particle system, so that freezing shows.
class PortalTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    // The template is inactive, so the search in Only() can find a live copy instead of the
    // template itself.
    engine::GameObject* portal = engine::GameObject::Create("Portal");
    portal->SetActive(false);
    auto* timing = portal->AddComponent<WarpTime>();
    timing->warpParticle = engine::GameObject::Create("Swirl", portal)->AddComponent<engine::ParticleSystem>();
    manager = engine::GameObject::Create("Effects")->AddComponent<EffectsManager>();
    manager->warpEffect = portal;
  }
  // Returns the first live portal, or null when there is none; the tests using it open a single
  // one.
  WarpTime* Only() const {
    for (WarpTime* portal : engine::World::FindObjectsOfType<WarpTime>()) return portal;
    return nullptr;
  }
  /// Runs to `seconds` after the start.
  void RunTo(float seconds) { Steps(static_cast<int>(std::lround((seconds - Now()) / 0.02f))); }
  EffectsManager* manager = nullptr;
};

// A portal's own cycle takes 3 s. A longer life is made by holding the particles still in the
// middle: 5 - 3 = 2 s of freeze, starting at 2 s, with the last second played after it.
TEST_F(PortalTest, ATimedPortalOfFiveSecondsIsFrozenFromTwoToFourAndGoneAtFive) {
  manager->WarpEffect({0, 0, 100}, engine::Quat::Identity, 10, 5, engine::Color::cyan);
  WarpTime* portal = Only();
  ASSERT_NE(portal, nullptr);
  EXPECT_NEAR(portal->transform()->localScale().x, 10, 1e-5);
  struct Sample { float at; bool active; float speed; };
  // Samples lie 0.1 s, five steps, to either side of each change, so rounding to whole steps
  // cannot blur them. They must ascend, because RunTo can only move forward.
  for (Sample s : {Sample{1.9f, true, 1}, Sample{2.1f, true, 0}, Sample{3.9f, true, 0}, Sample{4.1f, true, 1},
                   Sample{4.9f, true, 1}, Sample{5.1f, false, 1}}) {
    RunTo(s.at);
    EXPECT_EQ(portal->gameObject()->activeSelf(), s.active) << s.at;
    EXPECT_EQ(portal->SimulationSpeed(), s.speed) << s.at;
  }
}

TEST_F(PortalTest, APortalOfThreeSecondsOrLessPlaysItsOwnCycleUnfrozen) {
  // Two seconds are asked for, yet the portal is still there at 2.5 s and goes after 3 s: a short
  // request does not cut the cycle.
  manager->WarpEffect({0, 0, 0}, engine::Quat::Identity, 1, 2, engine::Color::white);
  WarpTime* portal = Only();
  RunTo(2.5f);
  EXPECT_TRUE(portal->gameObject()->activeSelf());
  EXPECT_EQ(portal->SimulationSpeed(), 1);
  RunTo(3.1f);
  EXPECT_FALSE(portal->gameObject()->activeSelf());
}

// Closing at 1 s leaves the rest of the 3 s cycle to play, which is 2 s. By 10 s the portal is
// being held open, so closing it releases the freeze and leaves just the final second.
TEST_F(PortalTest, AnOpenPortalClosedAfterOneSecondGoesTwoLaterAndAfterTenOneLater) {
  struct Case { float closeAt, goneAfter; };
  for (Case c : {Case{1, 2}, Case{10, 1}}) {
    SCOPED_TRACE(c.closeAt);
    // The second case begins where the first ended, so its times are counted from here and not
    // from zero.
    const float start = Now();
    WarpTime* portal = manager->OpenWarp({0, 0, 0}, engine::Quat::Identity, 5, engine::Color::white);
    RunTo(start + c.closeAt);
    EXPECT_TRUE(portal->gameObject()->activeSelf());
    portal->CloseWarp();
    EXPECT_EQ(portal->SimulationSpeed(), 1);
    RunTo(start + c.closeAt + c.goneAfter - 0.1f);
    EXPECT_TRUE(portal->gameObject()->activeSelf());
    RunTo(start + c.closeAt + c.goneAfter + 0.1f);
    EXPECT_FALSE(portal->gameObject()->activeSelf());
  }
  EXPECT_EQ(manager->openedPortals, 2);
  EXPECT_EQ(manager->closedPortals, 2);
  EXPECT_EQ(manager->warpPooler()->list().size(), 1u);  // the one portal was reused
}

TEST_F(PortalTest, AShipSixtyLongGetsItsPortalThirtyAheadAndATenthOfThatInSize) {
  SpaceShip* ship = MakeShip("Long", {0, 0, 50});
  engine::GameObject* hull = engine::GameObject::Create("Hull", ship->gameObject());
  // The hull is in place before the ship is activated, because the portal's distance is measured
  // from the ship's size when the component starts.
  hull->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::MeshLibrary::Get("Cube"));
  hull->AddComponent<engine::MeshRenderer>();
  hull->transform().SetLocalScale({6, 6, 60});
  auto* warp = ship->gameObject()->AddComponent<ActivateWarp>();
  ship->gameObject()->SetActive(true);
  EXPECT_NEAR(warp->dist(), 30.3f, 0.05f);  // |(6, 6, 60)| / 2
  // A third of the distance: 30.3 / 3 = 10.1.
  EXPECT_NEAR(warp->WarpSize(), 10.1f, 0.02f);
  WarpTime* portal = Only();
  ASSERT_NE(portal, nullptr);
  // The ship stands at z = 50 facing along z, so the portal opens near 80.3.
  EXPECT_NEAR(portal->transform()->position().z, 50 + warp->dist(), 0.01f);
  EXPECT_EQ(manager->timedPortals, 1);
}

// [SECTION] Instanced drawing

class MeshDrawerTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    manager = engine::GameObject::Create("Meshes")->AddComponent<MeshManager>();
    mesh = engine::MeshLibrary::Get("Cube");
    material = engine::Material::Create("Standard", "Rock");
  }
  // A rock registers with the manager when it is switched on, so mesh and material must be set
  // before that. Without a material of its own it uses the shared one and joins the same drawer as
  // its siblings.
  engine::GameObject* Rock(engine::Vector3 at, std::shared_ptr<engine::Material> with = nullptr) {
    engine::GameObject* rock = engine::GameObject::Create("Rock");
    rock->SetActive(false);
    rock->transform().SetPosition(at);
    auto* instance = rock->AddComponent<MeshInstance>();
    instance->mesh = mesh;
    instance->material = with ? with : material;
    rock->SetActive(true);
    return rock;
  }
  MeshManager* manager = nullptr;
  std::shared_ptr<engine::Mesh> mesh;
  std::shared_ptr<engine::Material> material;
};

TEST_F(MeshDrawerTest, OneDrawerPerMeshAndMaterialAndRemovingTheMiddleKeepsTheListsInStep) {
  engine::GameObject* a = Rock({1, 0, 0});
  engine::GameObject* b = Rock({2, 0, 0});
  engine::GameObject* c = Rock({3, 0, 0});
  // The same mesh with a different material cannot share a drawer, which makes the second one.
  Rock({4, 0, 0}, engine::Material::Create("Standard", "Ice"));
  ASSERT_EQ(manager->listInstances().size(), 2u);
  MeshDrawer& drawer = *manager->listInstances()[0];
  // Switching a rock off takes it out of its drawer. The transform and matrix lists are parallel,
  // so both must lose the same entry.
  b->SetActive(false);
  EXPECT_EQ(drawer.listTransform.size(), 2u);
  EXPECT_EQ(drawer.listMatrix.size(), 2u);
  Steps(1);
  // Column 3 of a matrix holds the translation: x = 1 for the first rock and x = 3 for the last,
  // with nothing left at 2.
  EXPECT_NEAR(drawer.listMatrix[0][3].x, a->transform().position().x, 1e-5);
  EXPECT_NEAR(drawer.listMatrix[1][3].x, c->transform().position().x, 1e-5);
  manager->Update();
  ASSERT_FALSE(engine::Graphics::queued().empty());
  EXPECT_EQ(engine::Graphics::queued().front().matrices.size(), 2u);
}

TEST_F(MeshDrawerTest, RemovingAStrangerOrFromAnEmptyListChangesNothing) {
  MeshDrawer drawer(mesh, material, false, {1, 1, 1});
  engine::GameObject* stranger = engine::GameObject::Create("Stranger");
  // Tried on an empty list first, then with one rock registered, where a careless removal could
  // take the wrong entry.
  drawer.Deregister(&stranger->transform());
  EXPECT_TRUE(drawer.listTransform.empty() && drawer.listMatrix.empty());
  engine::GameObject* rock = engine::GameObject::Create("Rock");
  drawer.Register(&rock->transform());
  drawer.Deregister(&stranger->transform());
  EXPECT_EQ(drawer.listTransform.size(), 1u);
  EXPECT_EQ(drawer.listMatrix.size(), 1u);
  // Refreshing rewrites matrices in place; appending would break the match with the transforms.
  drawer.RefreshMatrices();
  EXPECT_EQ(drawer.listMatrix.size(), 1u);
}

TEST_F(MeshDrawerTest, PooledCopiesFollowTheWorldPlaceButTakeTheLocalScale) {
  engine::GameObject* parent = engine::GameObject::Create("Parent");
  parent->transform().SetLocalScale(engine::Vector3(3));
  engine::GameObject* rock = engine::GameObject::Create("Rock", parent);
  rock->transform().SetLocalScale(engine::Vector3(2));
  MeshDrawer drawer(mesh, material, true, {1, 1, 1});
  ASSERT_TRUE(drawer.pooled());
  drawer.Register(&rock->transform());
  // The parent moves after registration, so the copy can reach x = 5 only through the sync. With
  // scales 3 and 2 the world scale is 6, but the copy takes the local 2.
  parent->transform().SetPosition({5, 0, 0});
  drawer.SyncCopies();
  engine::Transform* copy = drawer.pooledList.front().t2.Get();
  EXPECT_NEAR(copy->position().x, 5, 1e-5);
  EXPECT_NEAR(copy->localScale().x, 2, 1e-5);
  // Removal switches the pooled copy off and does not destroy it here, so the pointer can still be
  // read.
  drawer.Deregister(&rock->transform());
  EXPECT_FALSE(copy->gameObject()->activeSelf());
  drawer.Clear();
}

// [SECTION] Star field

class StarFieldTest : public EnemyTest {
 protected:
  // The values are set before the first step because the field is built in it. Tests call
  // SetPoints afterwards, replacing the generated star with one at a known distance.
  StarField* Field(float clip) {
    engine::GameObject* holder = engine::GameObject::Create("Stars");
    auto* field = holder->AddComponent<StarField>();
    field->starsMax = 1;
    field->starSize = 2;
    field->starDistance = 10;
    field->starClipDistance = clip;
    Steps(1);  // starts and builds the field
    return field;
  }
  static engine::Particle At(float distance) {
    engine::Particle star;
    star.position = {distance, 0, 0};
    return star;
  }
};

TEST_F(StarFieldTest, AStarOutsideIsRecycledOntoTheInnerSphereAndANearOneFades) {
  StarField* field = Field(4);
  // 10.5 lies beyond the field's radius of 10. The new direction is not fixed, so the test checks
  // the distance from the centre, which must be 9.
  field->SetPoints({At(10.5f)});
  Steps(1);
  EXPECT_NEAR(engine::Vec3::Magnitude(field->points()[0].position), 9, 1e-4);
  field->SetPoints({At(2)});
  Steps(1);
  // 0.25 * 255 is 63.75, stored as the whole value 64. The size fades by the same factor: 2 * 0.25
  // = 0.5.
  EXPECT_NEAR(field->points()[0].startColor.a * 255, 64, 1e-3);  // (2 / 4)^2 = 0.25 of 255
  EXPECT_NEAR(field->points()[0].startSize, 0.5f, 1e-5);
}

TEST_F(StarFieldTest, WithoutAClipDistanceAStarAtTheCentreStaysWhole) {
  // With a clip distance of 0 the fade ratio would be 0 / 0 for a star at the centre, so fading
  // has to be skipped altogether.
  StarField* field = Field(0);
  field->SetPoints({At(0)});
  Steps(1);
  EXPECT_FLOAT_EQ(field->points()[0].startColor.a, 1);
  EXPECT_FLOAT_EQ(field->points()[0].startSize, 1);  // untouched (a test star starts at 1)
  EXPECT_FALSE(std::isnan(field->points()[0].startSize));
}

// [SECTION] Scroller and lightning

TEST_F(EnemyTest, AScrollerWithOneTileLaysItAgainInsteadOfSearchingForever) {
  engine::GameObject::Create("Pools")->AddComponent<PoolManager>();
  engine::GameObject* tile = engine::GameObject::Create("Tile");
  tile->SetActive(false);
  engine::GameObject* ship = engine::GameObject::Create("Mover");
  ship->SetActive(false);
  auto* move = ship->AddComponent<Move>();
  move->Tiles.emplace_back(tile);
  move->speed = 100;
  ship->SetActive(true);
  Steps(60);
  EXPECT_GE(move->zPos, 200);
  // Pools are keyed by the template's instance id; both laid copies must come from this one.
  const auto* copies = PoolManager::Instance()->PoolOf(tile->GetInstanceID());
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(copies->size(), 2u);
}

TEST_F(EnemyTest, AScrollerNeverLaysTheSameOfTwoTilesTwiceInARow) {
  engine::GameObject::Create("Pools")->AddComponent<PoolManager>();
  engine::GameObject* mover = engine::GameObject::Create("Mover");
  mover->SetActive(false);
  auto* move = mover->AddComponent<Move>();
  for (const char* name : {"A", "B"}) {
    engine::GameObject* tile = engine::GameObject::Create(name);
    tile->SetActive(false);
    move->Tiles.emplace_back(tile);
  }
  mover->SetActive(true);
  // Activation may already have laid a tile, so the comparison starts from the choice in force
  // now.
  int previous = move->prevRand;
  // With two tiles the rule means strict alternation. A free random pick would survive 20 rounds
  // about once in a million runs.
  for (int i = 0; i < 20; ++i) {
    move->LayTile();
    EXPECT_NE(move->prevRand, previous);
    previous = move->prevRand;
  }
}

TEST_F(EnemyTest, AFlashWithAFlatCurveKeepsTheSkyAndSetsTheAmbientToTwiceItsExposure) {
  auto sky = engine::Material::Create("Skybox/Space", "Sky");
  sky->SetFloat("_Exposure", 0.8f);
  engine::RenderSettings::skybox = sky;
  engine::GameObject* holder = engine::GameObject::Create("Lightning");
  holder->SetActive(false);
  auto* flashes = holder->AddComponent<IonLighting>();
  // Equal limits remove the randomness: the flash comes after 1 s, and 60 steps, 1.2 s, leave no
  // time for another.
  flashes->minLightingDelay = flashes->maxLightingDelay = 1;
  // A curve that stays at 0 adds nothing to the exposure, so the sky keeps 0.8 and the ambient
  // becomes 2 * 0.8 = 1.6.
  flashes->exposureCurve = engine::AnimationCurve::Constant(0, 1, 0);
  holder->SetActive(true);
  Steps(60);
  EXPECT_EQ(flashes->flashes, 1);
  EXPECT_FLOAT_EQ(sky->GetFloat("_Exposure"), 0.8f);
  EXPECT_FLOAT_EQ(engine::RenderSettings::ambientIntensity, 1.6f);
  // Render settings are global, so the sky and ambient are put back for the tests that follow.
  engine::RenderSettings::Reset();
}

}  // namespace
}  // namespace spacetd::test
