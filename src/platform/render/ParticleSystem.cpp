// ParticleSystem: emission, shapes and stepping.
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSystem.h"

namespace engine {

namespace {

// Emits particles from a shape, ages and moves them, and tracks whether the system is playing.
// Advance picks the clock and calls Simulate, which moves the existing particles, drops the
// expired ones and then emits by time, burst and distance through EmitNow. Three flags steer this:
// emitting_ means new particles are due, playing_ that there is still something to step, and
// paused_ holds Advance back. Random values come from one generator per system, so a fixed seed
// with the same settings and steps repeats the same effect.
const Vector3 kWorldGravity(0.0f, -9.81f, 0.0f);
uint32_t autoSeedCounter = 0;

// A well-mixed seed from a counter (the MurmurHash3 finaliser), so neighbouring systems differ.
uint32_t MixSeed(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

}  // namespace

// Copies the settings only. Live particles, the generator and the play state are left out, so a
// copy starts idle and empty.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other),
      main(other.main),
      emission(other.emission),
      shape(other.shape),
      colorOverLifetime(other.colorOverLifetime),
      sizeOverLifetime(other.sizeOverLifetime),
      renderer(other.renderer),
      randomSeed(other.randomSeed),
      useAutoRandomSeed(other.useAutoRandomSeed) {}

ParticleSystem::~ParticleSystem() { RenderRegistry::Remove(this); }

// Restarts the counter, so systems seeded afterwards in the same order get the same automatic
// seeds again.
void ParticleSystem::ResetAutoSeeds() { autoSeedCounter = 0; }

void ParticleSystem::OnEnable() {
  RenderSystem::Install();
  RenderRegistry::Add(this);
  if (main.playOnAwake) {
    // Stopping first clears emitting_; otherwise StartPlaying would return early and a re-enabled
    // system would carry on mid-loop.
    Stop(false, EParticleStopBehavior::StopEmittingAndClear);
    Play(false);
  }
}

void ParticleSystem::OnDisable() { RenderRegistry::Remove(this); }

// [SECTION] Playback

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
  std::vector<ParticleSystem*> targets{this};
  if (!withChildren) return targets;
  // The search can return this system too, and it is already first in the list.
  for (ParticleSystem* child : GetComponentsInChildren<ParticleSystem>())
    if (child != this) targets.push_back(child);
  return targets;
}

void ParticleSystem::Seed() {
  const uint32_t seed = useAutoRandomSeed ? MixSeed(++autoSeedCounter) : randomSeed;
  // Masking the top bit keeps the seed non-negative as a signed integer.
  random_.emplace(static_cast<int32_t>(seed & 0x7FFFFFFFu));
}

// Needs a generator, so Seed must have run first; EmitNow sees to that.
float ParticleSystem::Draw() { return random_->NextFloat(); }

void ParticleSystem::StartPlaying() {
  paused_ = false;
  // A system still emitting is only unpaused: its loop time, remainders and generator carry on.
  // Otherwise emission starts afresh, while particles still alive are kept.
  if (emitting_) return;
  emitting_ = true;
  playing_ = true;
  loopTime_ = 0.0f;
  rateRemainder_ = 0.0;
  distanceRemainder_ = 0.0;
  lastEmitterPosition_.reset();
  Seed();
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* system : Targets(withChildren)) system->StartPlaying();
}

void ParticleSystem::Stop(bool withChildren, EParticleStopBehavior behavior) {
  for (ParticleSystem* system : Targets(withChildren)) {
    system->emitting_ = false;
    system->paused_ = false;
    if (behavior == EParticleStopBehavior::StopEmittingAndClear) system->particles_.clear();
    // With particles left, playing_ stays true so that they live out their time; Simulate clears
    // it after the last one.
    if (system->particles_.empty()) system->playing_ = false;
  }
}

void ParticleSystem::Pause(bool withChildren) {
  for (ParticleSystem* system : Targets(withChildren))
    if (system->playing_) system->paused_ = true;
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* system : Targets(withChildren)) {
    system->particles_.clear();
    if (!system->emitting_) system->playing_ = false;
  }
}

void ParticleSystem::Emit(int count) { EmitNow(count); }

// [SECTION] Particles

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
  out = particles_;
  return particleCount();
}

void ParticleSystem::SetParticles(const std::vector<Particle>& particles, int count) {
  // A negative count means all of them. The result is also capped by maxParticles, with a negative
  // maximum taken as 0.
  size_t n = count < 0 ? particles.size() : std::min(particles.size(), static_cast<size_t>(count));
  n = std::min(n, static_cast<size_t>(std::max(main.maxParticles, 0)));
  particles_.assign(particles.begin(), particles.begin() + static_cast<std::ptrdiff_t>(n));
  if (!particles_.empty()) playing_ = true;
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
  if (!colorOverLifetime.enabled) return p.startColor;
  // A particle without a lifetime, possible through SetParticles, counts as being at the end of
  // its life, which avoids a division by zero.
  const float t = p.startLifetime > 0 ? p.age() / p.startLifetime : 1.0f;
  return p.startColor * colorOverLifetime.color.Evaluate(t);
}

float ParticleSystem::CurrentSize(const Particle& p) const {
  if (!sizeOverLifetime.enabled || sizeOverLifetime.size.length() == 0) return p.startSize;
  const float t = p.startLifetime > 0 ? p.age() / p.startLifetime : 1.0f;
  return p.startSize * sizeOverLifetime.size.Evaluate(t);
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  if (main.simulationSpace == EParticleSimulationSpace::World) return p.position;
  return transform()->TransformPoint(p.position);
}

Bounds ParticleSystem::bounds() const {
  // Starts as a point at the object, so the bounds include its position even without particles.
  // Each particle then adds a box reaching half its current size.
  Bounds out{transform()->position(), Vector3(0.0f)};
  for (const Particle& p : particles_) {
    Bounds one{WorldPosition(p), Vector3(CurrentSize(p) * 0.5f)};
    out.Encapsulate(one);
  }
  return out;
}

// [SECTION] Emission

void ParticleSystem::EmitNow(int count) {
  if (count <= 0) return;
  // Emit may come before any Play, when there is no generator yet.
  if (!random_) Seed();
  const bool world = main.simulationSpace == EParticleSimulationSpace::World;
  const size_t limit = static_cast<size_t>(std::max(main.maxParticles, 0));
  for (int i = 0; i < count && particles_.size() < limit; ++i) {
    Vector3 position(0.0f);
    Vector3 direction(0.0f, 0.0f, 1.0f);
    if (shape.enabled) {
      const float thickness = Mathf::Clamp01(shape.radiusThickness);
      // Three values are drawn whatever the shape, and four more follow below, so each particle
      // uses the same number of draws. Adding or reordering draws changes every effect with a
      // fixed seed.
      const float u = Draw(), v = Draw(), w = Draw();
      switch (shape.shapeType) {
        case EParticleShape::Sphere:
        case EParticleShape::Hemisphere: {
          // Uniform z and angle spread directions evenly over the sphere. The cube root fills the
          // volume evenly at thickness 1, while thickness 0 puts every particle on the surface. At
          // thickness 0.5 and w = 0.125 the distance is 0.5 + 0.5 * 0.5 = 0.75 of the radius.
          const float z = 2.0f * u - 1.0f;
          const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
          const float phi = 2.0f * Mathf::PI * v;
          direction = {ring * std::cos(phi), ring * std::sin(phi), z};
          if (shape.shapeType == EParticleShape::Hemisphere) direction.z = std::abs(direction.z);
          position = direction * (shape.radius * (1.0f - thickness + thickness * std::cbrt(w)));
          break;
        }
        case EParticleShape::Cone: {
          // The squared inner radius: thickness 0.5 gives 0.25, so r runs from 0.5 to 1.
          const float inner = (1.0f - thickness) * (1.0f - thickness);
          const float r = std::sqrt(inner + (1.0f - inner) * u);  // uniform over the ring's area
          const float phi = 2.0f * Mathf::PI * v;
          const Vector2 d(r * std::cos(phi), r * std::sin(phi));
          // The tilt grows with r: a particle at the centre flies straight along z, one at the rim
          // leans out by the full angle.
          const float spread = std::sin(shape.angle * Mathf::Deg2Rad);
          position = {d.x * shape.radius, d.y * shape.radius, 0.0f};
          direction = Vec3::Normalized({d.x * spread, d.y * spread, std::cos(shape.angle * Mathf::Deg2Rad)});
          break;
        }
        case EParticleShape::Box:
          position = {(u - 0.5f) * shape.boxSize.x, (v - 0.5f) * shape.boxSize.y, (w - 0.5f) * shape.boxSize.z};
          break;
      }
    }
    Particle p;
    p.randomSeed = ++emitted_;
    // Skips 0 when the counter wraps round, so no emitted particle has seed 0.
    if (p.randomSeed == 0) p.randomSeed = ++emitted_;
    const float speed = main.startSpeed.Evaluate(Draw());
    p.startLifetime = std::max(1e-4f, main.startLifetime.Evaluate(Draw()));
    p.remainingLifetime = p.startLifetime;
    p.startSize = main.startSize.Evaluate(Draw());
    p.startColor = main.startColor.Evaluate(Draw());
    // In world space the particle is placed once at birth and no longer follows the object. In
    // local space it stays relative, and WorldPosition converts it when asked.
    if (world) {
      p.position = transform()->TransformPoint(position);
      p.velocity = transform()->TransformDirection(direction) * speed;
    } else {
      p.position = position;
      p.velocity = direction * speed;
    }
    particles_.push_back(p);
  }
  // Lets Advance step particles from a bare Emit, without starting regular emission.
  if (!particles_.empty()) playing_ = true;
}

// Counts bursts from `from` up to but not including `to`, so neighbouring windows don't count one
// twice. With time 0, interval 0.5 and count 10, the window 0 to 0.5 gives 10, and the burst at
// 0.5 falls in the next. Cycles of 0 or less repeat without end, so the interval needs its lower
// limit for the loop to reach `to`.
int ParticleSystem::BurstCountIn(float from, float to) const {
  int total = 0;
  for (const ParticleBurst& burst : emission.bursts) {
    const float interval = std::max(burst.repeatInterval, 1e-4f);
    for (int cycle = 0; burst.cycles <= 0 || cycle < burst.cycles; ++cycle) {
      const float at = burst.time + static_cast<float>(cycle) * interval;
      if (at >= to) break;
      if (at >= from) total += burst.count;
    }
  }
  return total;
}

// Emission over `seconds` of one loop from `from`. The rate uses the step itself, not the
// difference of loop times, which loses float precision as the loop time grows.
void ParticleSystem::EmitWindow(float from, float seconds) {
  if (!emission.enabled) return;
  // The fraction carries over between steps: at rate 10 and steps of 0.25, the first adds 2.5 and
  // emits 2, the next reaches 3.0 and emits 3.
  rateRemainder_ += static_cast<double>(emission.rateOverTime) * seconds;
  // A hair of tolerance so a rate times a whole second of frames gives the whole count.
  const int byRate = static_cast<int>(std::floor(rateRemainder_ + 1e-6));
  rateRemainder_ -= byRate;
  EmitNow(byRate + BurstCountIn(from, from + seconds));
}

// [SECTION] Stepping

void ParticleSystem::Simulate(float seconds) {
  // Written this way round, the test also turns away NaN.
  if (!(seconds > 0.0f)) return;
  Vector3 gravity = kWorldGravity * main.gravityModifier;
  // Local particles need gravity in the object's axes, so that they still fall down in the world
  // when it is rotated.
  if (main.simulationSpace == EParticleSimulationSpace::Local) gravity = transform()->InverseTransformDirection(gravity);
  // Runs before emission, so particles born in this step are not aged or moved until the next.
  // Velocity changes before position, so the new speed already counts in this step.
  for (Particle& p : particles_) {
    p.remainingLifetime -= seconds;
    p.velocity += gravity * seconds;
    p.position += p.velocity * seconds;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.remainingLifetime <= 0.0f; }),
                   particles_.end());

  const Vector3 here = transform()->position();
  if (emitting_) {
    const float duration = std::max(main.duration, 1e-3f);
    float remaining = seconds;
    // Splits a step at the loop's end so that each loop fires its own bursts. With duration 1,
    // loop time 0.75 and a step of 0.5, it emits for 0.25, wraps to 0 and emits for another 0.25.
    // Without looping, the rest of the step emits nothing by time.
    while (remaining > 0.0f && emitting_) {
      const float step = std::min(remaining, duration - loopTime_);
      EmitWindow(loopTime_, step);
      loopTime_ += step;
      remaining -= step;
      if (loopTime_ < duration) continue;
      if (main.looping) {
        loopTime_ = 0.0f;
      } else {
        loopTime_ = duration;
        emitting_ = false;
      }
    }
    // The first step after a start has no earlier position, so a move made before it emits
    // nothing.
    if (emission.enabled && emission.rateOverDistance > 0.0f && lastEmitterPosition_) {
      distanceRemainder_ += static_cast<double>(Vec3::Distance(*lastEmitterPosition_, here)) * emission.rateOverDistance;
      const int byDistance = static_cast<int>(std::floor(distanceRemainder_ + 1e-6));
      distanceRemainder_ -= byDistance;
      EmitNow(byDistance);
    }
  }
  lastEmitterPosition_ = here;
  // Stays playing after emission ends until the last particle has gone.
  if (!emitting_ && particles_.empty()) playing_ = false;
}

// Pausing only blocks this path; a direct call to Simulate still steps the system. A
// simulationSpeed of 0 freezes it, since Simulate ignores a step of 0.
void ParticleSystem::Advance(float gameDeltaTime, float realDeltaTime) {
  if (paused_ || !playing_) return;
  Simulate((main.useUnscaledTime ? realDeltaTime : gameDeltaTime) * main.simulationSpeed);
}

}  // namespace engine
