// Particle systems: emission by rate, distance and bursts, stepping by game time, limits, seeds.
#include "RenderFixture.h"
#include "platform/math/Random.h"
#include "platform/render/ParticleSystem.h"

namespace rendertest {

// Steps ParticleSystem through world frames and compares counts, ages and positions with values
// worked out by hand. MakeSystem gives each system its own object, a rate and a lifetime. Tests
// that need particular particles pass a rate of 0 and call Emit; tests of emission set a rate,
// bursts or a distance rate and let frames do the work. Lifetimes matter to the counts: a total
// such as 30 + 10 holds only while none of the particles has died.
class ParticleTest : public RenderTest {
 protected:
  ParticleSystem* MakeSystem(float rate, float lifetime = 5.0f) {
    auto* ps = GameObject::Create("Effect")->AddComponent<ParticleSystem>();
    ps->emission.rateOverTime = rate;
    ps->main.startLifetime = lifetime;
    return ps;
  }
};

TEST_F(ParticleTest, RateOverTimeEmitsTheExpectedCountOverOneSecond) {
  struct Case {
    float rate;
    double dt;
    int expected;
  };
  // Fractions of a particle carry over between frames: at 10 per second a 1/60 s frame earns a
  // sixth of one, and 60 frames make 10. What is left at the end is not rounded up, so 7.5 gives 7
  // and 0.5 gives 0.
  for (const Case& c : {Case{10, 1.0 / 60, 10}, Case{25, 0.02, 25}, Case{7.5f, 0.25, 7}, Case{60, 1.0 / 60, 60}, Case{0.5f, 0.1, 0}}) {
    World::Reset();
    ParticleSystem* ps = MakeSystem(c.rate);
    Run(1.0, c.dt);
    EXPECT_EQ(ps->particleCount(), c.expected) << "rate " << c.rate << " dt " << c.dt;
  }
}

TEST_F(ParticleTest, EmissionOffEmitsNothingAndTurningItOnResumes) {
  ParticleSystem* ps = MakeSystem(20);
  ps->emission.enabled = false;
  ps->emission.bursts.push_back({0.0f, 30});
  Run(1.0, 0.05);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isEmitting()) << "emission off is not the same as stopped";
  ps->emission.enabled = true;
  Run(0.5, 0.05);
  // 20 per second for 0.5 s. Neither the second spent switched off nor the burst due at time 0 is
  // made up afterwards.
  EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(ParticleTest, SimulationSpeedScalesTheAgeAndTimeScaleZeroFreezes) {
  ParticleSystem* ps = MakeSystem(0, 10.0f);
  ps->main.simulationSpeed = 2.0f;
  ps->Emit(1);
  // 0.5 s at double speed ages the particle by 1 s.
  Run(0.5, 0.05);
  ASSERT_EQ(ps->particleCount(), 1);
  EXPECT_NEAR(ps->particles()[0].age(), 1.0f, 1e-4f);

  Time::SetTimeScale(0.0);
  Run(0.5, 0.05);
  EXPECT_NEAR(ps->particles()[0].age(), 1.0f, 1e-4f) << "effects run on game time";
  ps->main.useUnscaledTime = true;
  // With the time scale still 0, unscaled time keeps running and the simulation speed still
  // applies: 0.5 s x 2 takes the age from 1 to 2.
  Run(0.5, 0.05);
  EXPECT_NEAR(ps->particles()[0].age(), 2.0f, 1e-4f);
  // The time scale is shared by the whole program, so it is put back before another test runs.
  Time::SetTimeScale(1.0);
}

TEST_F(ParticleTest, ParticlesMoveAtTheirSpeedAndDieAtTheEndOfTheirLife) {
  ParticleSystem* ps = MakeSystem(0, 1.0f);
  ps->shape.enabled = false;  // straight along +z
  ps->main.startSpeed = 3.0f;
  ps->main.looping = false;
  ps->Emit(1);
  // Five steps of 0.1 s at speed 3 give z = 1.5.
  Run(0.5, 0.1);
  ASSERT_EQ(ps->particleCount(), 1);
  ExpectNear(ps->particles()[0].position, {0, 0, 1.5f}, 1e-4f);
  // Takes the total to 1.1 s, one frame beyond the 1 s life, so the result does not hang on
  // rounding at the exact moment of death.
  Run(0.6, 0.1);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, MaxParticlesCapsEveryWayOfAddingThem) {
  ParticleSystem* ps = MakeSystem(1000);
  // At 1000 per second a single 0.05 s frame would emit 50, so the cap is already reached in the
  // first frame.
  ps->main.maxParticles = 5;
  Run(0.5, 0.05);
  EXPECT_EQ(ps->particleCount(), 5);
  ps->Emit(10);
  EXPECT_EQ(ps->particleCount(), 5);
  // Twelve are handed over and five kept: replacing the list obeys the cap just as emission does.
  ps->SetParticles(std::vector<Particle>(12));
  EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(ParticleTest, BurstsFireAtTheirTimesAndRepeatEachLoop) {
  ParticleSystem* ps = MakeSystem(0, 10.0f);
  ps->main.duration = 1.0f;
  ps->emission.bursts.push_back({0.0f, 30});
  ps->emission.bursts.push_back({0.5f, 5, 3, 0.1f});  // at 0.5, 0.6 and 0.7
  World::Frame(0.05);
  EXPECT_EQ(ps->particleCount(), 30);
  // Ends between two repeats: those at 0.5 and 0.6 have fired, giving 30 + 5 + 5 = 40, and the one
  // at 0.7 has not.
  Run(0.6, 0.05);  // to 0.65
  EXPECT_EQ(ps->particleCount(), 40);
  Run(0.4, 0.05);  // past the loop's end
  // At 1.05 s the repeat at 0.7 has made it 45, and the new loop has fired its time-0 burst of 30
  // again.
  EXPECT_EQ(ps->particleCount(), 75);
}

TEST_F(ParticleTest, OneShotSystemStopsEmittingAfterItsDurationThenStopsPlaying) {
  ParticleSystem* ps = MakeSystem(10, 0.5f);
  ps->main.duration = 1.0f;
  ps->main.looping = false;
  Run(1.0, 0.25);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying()) << "particles still alive";
  const int emitted = ps->particleCount();
  // Longer than the 0.5 s lifetime, so even a particle emitted in the last frame of the duration
  // is gone.
  Run(0.6, 0.05);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  // Guards the zero above, which would mean nothing if no particle had been emitted in the first
  // place.
  EXPECT_GT(emitted, 0);
  ps->Play();
  EXPECT_TRUE(ps->isEmitting());
}

TEST_F(ParticleTest, StopKeepsOrClearsTheLiveParticlesAndPauseHoldsThem) {
  ParticleSystem* ps = MakeSystem(20);
  Run(0.5, 0.05);
  ps->Stop();
  EXPECT_EQ(ps->particleCount(), 10);
  // A stopped system counts as playing for as long as it has live particles; isEmitting is what
  // tells the two states apart.
  EXPECT_TRUE(ps->isPlaying());
  Run(0.5, 0.05);
  EXPECT_EQ(ps->particleCount(), 10) << "stopped systems emit no more";
  // Play has to come before Pause so that a running system is being held. Were it still stopped,
  // the unchanged age would prove less.
  ps->Play();
  ps->Pause();
  const float age = ps->particles()[0].age();
  Run(0.5, 0.05);
  EXPECT_FLOAT_EQ(ps->particles()[0].age(), age);
  ps->Stop(true, EParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleTest, PlayAndStopWithChildrenDriveTheChildSystems) {
  ParticleSystem* parent = MakeSystem(10);
  auto* child = GameObject::Create("Sparks", parent->gameObject())->AddComponent<ParticleSystem>();
  parent->Stop();
  EXPECT_FALSE(child->isEmitting());
  // With false only the parent starts, and the child stays stopped by the earlier Stop, which did
  // reach it.
  parent->Play(false);
  EXPECT_FALSE(child->isEmitting());
  // The parent is already playing at this point, yet the call must still pass on to the child.
  parent->Play();
  EXPECT_TRUE(child->isEmitting());
}

TEST_F(ParticleTest, WorldSpaceParticlesStayBehindAMovingEmitterAndLocalOnesFollow) {
  ParticleSystem* world = MakeSystem(0, 10.0f);
  ParticleSystem* local = MakeSystem(0, 10.0f);
  for (ParticleSystem* ps : {world, local}) {
    ps->shape.enabled = false;
    ps->main.startSpeed = 0.0f;
    ps->Emit(1);
  }
  world->main.simulationSpace = EParticleSimulationSpace::World;
  // Puts a particle at the world origin in place of the one emitted while the system was still
  // simulating in local space.
  world->SetParticles({Particle{Vector3(0.0f), Vector3(0.0f), Color::white, 1, 10, 10}});
  // Both emitters move once their particles exist: the stored position then stays put in world
  // space, but shifts by 5 with the local emitter.
  for (ParticleSystem* ps : {world, local}) ps->transform()->SetPosition({5, 0, 0});
  World::Frame(0.1);
  ExpectNear(world->WorldPosition(world->particles()[0]), {0, 0, 0}, 1e-5f);
  ExpectNear(local->WorldPosition(local->particles()[0]), {5, 0, 0}, 1e-5f);
}

TEST_F(ParticleTest, RateOverDistanceEmitsForTheDistanceTravelled) {
  ParticleSystem* ps = MakeSystem(0);
  ps->emission.rateOverDistance = 2.0f;
  World::Frame(0.1);  // takes the starting point
  for (int i = 1; i <= 10; ++i) {
    // Each step of half a unit at 2 per unit earns one particle per frame.
    ps->transform()->SetPosition({0.5f * static_cast<float>(i), 0, 0});
    World::Frame(0.1);
  }
  EXPECT_EQ(ps->particleCount(), 10);  // 5 units x 2 per unit
}

TEST_F(ParticleTest, SameSeedGivesTheSameParticlesWithoutTouchingTheGlobalRandom) {
  auto emitWith = [&](uint32_t seed) {
    ParticleSystem* ps = MakeSystem(0);
    ps->useAutoRandomSeed = false;
    ps->randomSeed = seed;
    ps->shape.shapeType = EParticleShape::Sphere;
    ps->main.startSpeed = MinMaxFloat(1.0f, 4.0f);
    ps->main.startColor = MinMaxColor(Color::red, Color::blue);
    ps->Stop();  // the seed is taken when the system starts playing
    ps->Play();
    ps->Emit(20);
    return ps->particles();
  };
  // Taken before the three runs and compared after them: a single draw from the global generator
  // by any of these systems would change it.
  const Random::State before = Random::GetState();
  const auto a = emitWith(7), b = emitWith(7), c = emitWith(8);
  EXPECT_EQ(Random::GetState(), before);
  ASSERT_EQ(a.size(), 20u);
  bool anyDifferent = false;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_EQ(a[i].velocity, b[i].velocity);
    EXPECT_EQ(a[i].startColor, b[i].startColor);
    // One differing velocity is enough, since two seeds may agree on some particle by chance.
    anyDifferent = anyDifferent || a[i].velocity != c[i].velocity;
  }
  EXPECT_TRUE(anyDifferent);
}

TEST_F(ParticleTest, AutoSeedsRepeatRunForRun) {
  auto run = [&] {
    // Both runs have to start from the same state for their automatic seeds to match, so world and
    // render state are reset and the fixture's backend is installed again, as in SetUp.
    World::Reset();
    RenderSystem::Reset();
    RenderSystem::SetBackend(backend);
    ParticleSystem* ps = MakeSystem(50);
    ps->shape.shapeType = EParticleShape::Cone;
    Run(0.5, 0.02);
    return ps->particles();
  };
  const auto first = run();
  const auto second = run();
  ASSERT_GT(first.size(), 0u);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].position, second[i].position);
}

TEST_F(ParticleTest, ShapesEmitWithinTheirVolumeAndDirections) {
  ParticleSystem* ps = MakeSystem(0);
  ps->shape.radius = 2.0f;
  ps->shape.angle = 30.0f;
  // No frame runs between Emit and the checks, so positions are points of birth: a disc of radius
  // 2 at z = 0, with directions at most 30 degrees from +z.
  ps->Emit(200);
  ASSERT_EQ(ps->particles().size(), 200u);
  for (const Particle& p : ps->particles()) {
    EXPECT_NEAR(p.position.z, 0.0f, 1e-6f);
    EXPECT_LE(Vec2::Magnitude(Vector2(p.position.x, p.position.y)), 2.0f + 1e-4f);
    EXPECT_LE(Vec3::Angle(p.velocity, Vec3::Forward), 30.0f + 1e-2f);
  }
  // Removes the 200 cone particles, so the next count and loop see the sphere's alone.
  ps->Clear();
  ps->shape.shapeType = EParticleShape::Sphere;
  ps->shape.radiusThickness = 0.0f;
  ps->Emit(200);
  ASSERT_EQ(ps->particles().size(), 200u);
  for (const Particle& p : ps->particles()) EXPECT_NEAR(Vec3::Magnitude(p.position), 2.0f, 1e-4f) << "surface only";
}

TEST_F(ParticleTest, ColourAndSizeOverLifetimeScaleTheStartValues) {
  ParticleSystem* ps = MakeSystem(0, 2.0f);
  ps->main.startColor = Color{1, 1, 1, 1};
  ps->main.startSize = 4.0f;
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.color = Gradient::TwoColors(Color::white, Color::clear);
  ps->sizeOverLifetime.enabled = true;
  // Falls from 1 at birth to 0 at death. Halfway through the 2 s life the factor is 0.5, so a
  // start size of 4 reads 2, and the alpha likewise reads 0.5.
  ps->sizeOverLifetime.size = AnimationCurve::Linear(0, 1, 1, 0);
  ps->Emit(1);
  Run(1.0, 0.1);
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(ps->CurrentColor(p).a, 0.5f, 1e-4f);
  EXPECT_NEAR(ps->CurrentSize(p), 2.0f, 1e-4f);
}

TEST_F(ParticleTest, PlayOnAwakeRestartsEachTimeTheObjectIsEnabled) {
  ParticleSystem* ps = MakeSystem(20);
  Run(0.5, 0.05);
  ps->gameObject()->SetActive(false);
  // Deactivating keeps the particles; it is the activation below that empties the system and
  // begins again from time 0.
  EXPECT_EQ(ps->particleCount(), 10);
  ps->gameObject()->SetActive(true);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isEmitting());
  EXPECT_FLOAT_EQ(ps->time(), 0.0f);
}

}  // namespace rendertest
