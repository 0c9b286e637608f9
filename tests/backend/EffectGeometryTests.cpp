// EffectGeometry: lines and trails face the camera with their widths and colours, beams get
// rounded caps, particles become quads (alpha-blended ones far to near).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "backend/gl/EffectGeometry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VolumetricLine.h"

namespace {

using namespace engine;
using backend::EffectCamera;
using backend::EffectGeometry;

// Checks the vertex and index lists that EffectGeometry fills from line, trail, beam and particle
// components. Each test puts one component on a new GameObject, hands it to the matching Add call
// with the fixture's camera, then reads the results back by their place in the lists. The camera
// stands at z = -10 looking along +z, so a greater z is farther away and widths on screen show up
// in x and y. The world's state is static, so it is reset before and after each test.
class EffectGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Reset();
    RenderSystem::Reset();
    camera.position = {0, 0, -10};  // looking along +z
  }
  void TearDown() override { World::Reset(); }
  EffectCamera camera;
  EffectGeometry geometry;
};

TEST_F(EffectGeometryTest, LineIsAStripAcrossTheViewWithItsWidthAndColours) {
  auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
  line->SetPositions({{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}});
  line->startWidth = 0.2f;
  line->endWidth = 0.6f;
  line->SetColors(Color::red, Color::blue);
  geometry.AddLine(*line, camera, true);
  // Each of the three points gives a pair of vertices, one on either side of the line; the two
  // segments between them take two triangles each, 2 * 6 = 12 indices.
  ASSERT_EQ(geometry.vertices.size(), 6u);
  EXPECT_EQ(geometry.indices.size(), 12u);
  // A horizontal line seen from the front widens up and down, not towards the camera.
  EXPECT_NEAR(geometry.vertices[1].position.y - geometry.vertices[0].position.y, 0.2f, 1e-5f);
  // Vertices 4 and 5 are the last point's pair, so they show endWidth, while the first pair shows
  // startWidth.
  EXPECT_NEAR(geometry.vertices[5].position.y - geometry.vertices[4].position.y, 0.6f, 1e-5f);
  EXPECT_NEAR(geometry.vertices[0].position.z, 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(geometry.vertices[0].color.r, 1.0f);
  EXPECT_FLOAT_EQ(geometry.vertices[5].color.b, 1.0f);
  // The middle point lies 2 units along a line of 4, hence u = 0.5; v tells the two sides apart
  // and is 1 on the second vertex of a pair.
  EXPECT_FLOAT_EQ(geometry.vertices[2].uv.x, 0.5f);
  EXPECT_FLOAT_EQ(geometry.vertices[3].uv.y, 1.0f);
}

TEST_F(EffectGeometryTest, TrailRunsFromTheObjectBackToItsOldestPoint) {
  GameObject* mover = GameObject::Create("Mover");
  auto* trail = mover->AddComponent<TrailRenderer>();
  // The mover advances a whole unit per record, far more than this, so none of the five points is
  // dropped for being too close to the one before.
  trail->minVertexDistance = 0.01f;
  trail->startWidth = 0.5f;
  trail->endWidth = 0.0f;
  for (int i = 0; i < 5; ++i) {
    mover->transform().SetPosition({static_cast<float>(i), 0, 0});
    trail->Record(static_cast<float>(i) * 0.1f);
  }
  // Moved without another Record: the head at 4.5 can only come from the object's own transform,
  // as the newest recorded point is at 4.
  mover->transform().SetPosition({4.5f, 0, 0});
  geometry.AddTrail(*trail, camera, false);
  ASSERT_EQ(geometry.vertices.size(), 12u);  // the object and five points
  EXPECT_NEAR(geometry.vertices[0].position.x, 4.5f, 1e-5f);
  // Full width at the object, none at the oldest point.
  EXPECT_NEAR(std::abs(geometry.vertices[1].position.y - geometry.vertices[0].position.y), 0.5f, 1e-5f);
  EXPECT_NEAR(geometry.vertices[11].position.y - geometry.vertices[10].position.y, 0.0f, 1e-5f);
}

TEST_F(EffectGeometryTest, BeamHasRoundedCapsBeyondItsEnds) {
  auto* beam = GameObject::Create("Beam")->AddComponent<VolumetricLine>();
  beam->SetStartAndEndPoints({-1, 0, 0}, {1, 0, 0});
  beam->lineWidth = 0.4f;
  geometry.AddBeam(*beam, camera);
  ASSERT_EQ(geometry.vertices.size(), 8u);
  // The caps reach half the width past the ends: 0.4 / 2 = 0.2, so -1 becomes -1.2 and 1 becomes
  // 1.2.
  EXPECT_NEAR(geometry.vertices[0].position.x, -1.2f, 1e-5f);
  EXPECT_NEAR(geometry.vertices[7].position.x, 1.2f, 1e-5f);
  EXPECT_FLOAT_EQ(geometry.vertices[0].uv.x, -1.0f);
  EXPECT_FLOAT_EQ(geometry.vertices[3].uv.x, 0.0f);
  EXPECT_FLOAT_EQ(geometry.vertices[7].uv.x, 1.0f);
}

TEST_F(EffectGeometryTest, ParticlesAreCameraFacingQuadsSortedFarToNear) {
  auto* system = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
  system->main.simulationSpace = EParticleSimulationSpace::World;
  std::vector<Particle> particles(3);
  particles[0].position = {0, 0, 5};
  particles[1].position = {0, 0, 20};
  particles[2].position = {0, 0, -5};
  for (auto& p : particles) p.startSize = 2.0f;
  system->SetParticles(particles);
  geometry.AddParticles(*system, camera, true);
  ASSERT_EQ(geometry.vertices.size(), 12u);
  // Seen from z = -10 the particles are 15, 30 and 5 away, so they come out as 20, 5, -5, with
  // four vertices each.
  EXPECT_NEAR(geometry.vertices[0].position.z, 20.0f, 1e-4f);
  EXPECT_NEAR(geometry.vertices[4].position.z, 5.0f, 1e-4f);
  EXPECT_NEAR(geometry.vertices[8].position.z, -5.0f, 1e-4f);
  // Vertices 0 and 2 are opposite corners of a quad, so they differ by the full startSize in both
  // x and y.
  EXPECT_NEAR(geometry.vertices[2].position.x - geometry.vertices[0].position.x, 2.0f, 1e-4f);
  EXPECT_NEAR(geometry.vertices[2].position.y - geometry.vertices[0].position.y, 2.0f, 1e-4f);
}

TEST_F(EffectGeometryTest, LowerQualityDrawsAShareOfTheParticlesAlwaysTheSameOnes) {
  auto* system = GameObject::Create("Sparks")->AddComponent<ParticleSystem>();
  // Lifetimes spread around the one second simulated below, so that some particles die and others
  // live on.
  system->main.startLifetime = MinMaxFloat(0.5f, 2.0f);
  system->main.maxParticles = 1000;
  // No particles may be born during Simulate: a newcomer's seed would be missing from the list
  // taken before.
  system->emission.rateOverTime = 0.0f;
  system->Emit(800);
  ASSERT_EQ(system->particleCount(), 800);
  EXPECT_EQ(geometry.AddParticles(*system, camera, false), 800);
  EXPECT_EQ(geometry.vertices.size(), 800u * 4);
  for (float share : {0.0f, 0.25f, 0.5f, 0.75f}) {
    geometry.Clear();
    const int drawn = geometry.AddParticles(*system, camera, true, share);
    // The choice is made particle by particle, so the count only comes near the share: 0.25 of 800
    // is 200, give or take 60.
    EXPECT_NEAR(drawn, 800 * share, 60) << share;
    EXPECT_EQ(geometry.vertices.size(), static_cast<size_t>(drawn) * 4);
  }

  // As particles die the survivors keep their places in the choice: none flickers in or out.
  auto chosen = [&](float share) {
    // Seeds name the particles here because an index may pass to another particle once some have
    // died.
    std::vector<uint32_t> seeds;
    for (size_t i = 0; i < system->particles().size(); ++i)
      if (EffectGeometry::Drawn(system->particles()[i], i, share)) seeds.push_back(system->particles()[i].randomSeed);
    return seeds;
  };
  const std::vector<uint32_t> before = chosen(0.5f);
  system->Simulate(1.0f);
  ASSERT_LT(system->particleCount(), 800);
  // With lifetimes from 0.5 to 2, about two thirds should outlive the second; the bounds ensure
  // that some died and enough remain to compare.
  ASSERT_GT(system->particleCount(), 100);
  for (size_t i = 0; i < system->particles().size(); ++i) {
    const Particle& p = system->particles()[i];
    const bool wasDrawn = std::find(before.begin(), before.end(), p.randomSeed) != before.end();
    EXPECT_EQ(EffectGeometry::Drawn(p, i, 0.5f), wasDrawn) << "particle " << p.randomSeed;
  }
}

TEST_F(EffectGeometryTest, ParticlesHandedInWholeAreChosenByTheirPlace) {
  auto* system = GameObject::Create("Stars")->AddComponent<ParticleSystem>();
  // These start out identical, so only their index can tell one from another when a share is
  // chosen.
  std::vector<Particle> stars(400);
  system->SetParticles(stars);
  const int drawn = geometry.AddParticles(*system, camera, false, 0.25f);
  EXPECT_NEAR(drawn, 100, 30);
  geometry.Clear();
  // Same particles, same share: the count must repeat exactly, or the picture would change from
  // frame to frame.
  EXPECT_EQ(geometry.AddParticles(*system, camera, false, 0.25f), drawn);
}

}  // namespace
