// StarField.
#include "enemies/StarField.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Time.h"
#include "platform/math/Random.h"

namespace spacetd {

// Keeps a buffer of star particles around the object and hands the whole buffer to the particle
// system at the end of each physics step. FixedUpdate runs Start if it has not run, fills an empty
// buffer, checks one star through a cursor that wraps around, then drifts them all. Start must
// come before the first check, because both distance tests compare against the squares it
// computes. Copying takes the settings and references but not the buffer or the cursor.
StarField::StarField(const StarField& other)
    : engine::Component(other),
      starsMax(other.starsMax),
      starSize(other.starSize),
      starDistance(other.starDistance),
      starClipDistance(other.starClipDistance),
      ps(other.ps),
      direction(other.direction),
      moveSpeed(other.moveSpeed) {}

void StarField::Start() {
  starDistanceSqr_ = starDistance * starDistance;
  starClipDistanceSqr_ = starClipDistance * starClipDistance;
  // Recycled stars reappear at 0.9 of the radius, inside the limit: with starDistance 10 they land
  // at 9, and 81 is below the squared limit of 100.
  genStarDistance_ = 0.9f * starDistance;
  started_ = true;
}

void StarField::SetPoints(std::vector<engine::Particle> points) {
  points_ = std::move(points);
  particleIndex_ = 0;
}

void StarField::Build() {
  const engine::Vector3 centre = transform()->position();
  // A negative starsMax is raised to zero, as the cast would otherwise turn it into a huge size.
  points_.assign(static_cast<size_t>(std::max(0, starsMax)), engine::Particle{});
  for (engine::Particle& star : points_) {
    star.position = centre + engine::Random::InsideUnitSphere() * starDistance;
    star.startColor = White(1);
    star.startSize = starSize;
    star.startLifetime = star.remainingLifetime = 1e9f;
  }
  particleIndex_ = 0;
}

void StarField::CheckOne() {
  // Needs at least one star, for this index and for the modulo below; FixedUpdate ensures it.
  engine::Particle& star = points_[static_cast<size_t>(particleIndex_)];
  const engine::Vector3 centre = transform()->position();
  const float sqrDist = engine::Vec3::SqrMagnitude(star.position - centre);
  if (sqrDist > starDistanceSqr_) {
    star.position = centre + engine::Random::OnUnitSphere() * genStarDistance_;
    star.startColor = White(1);
  }
  // The clip test uses the distance before any recycling. Without a clip distance nothing fades
  // (and nothing is divided by it).
  if (starClipDistanceSqr_ > 0 && sqrDist <= starClipDistanceSqr_) {
    // This is a ratio of squares: at half the clip distance it is 0.25, giving a quarter of the
    // size and an alpha of 64/255.
    const float percent = sqrDist / starClipDistanceSqr_;
    star.startColor = White(std::round(std::clamp(percent, 0.0f, 1.0f) * 255.0f) / 255.0f);
    star.startSize = percent * starSize;
  }
  particleIndex_ = (particleIndex_ + 1) % static_cast<int>(points_.size());
}

void StarField::FixedUpdate() {
  if (!started_) Start();
  if (points_.empty()) {
    if (starsMax <= 0) return;
    Build();
  }
  CheckOne();
  if (engine::Transform* drift = direction.Get()) {
    const engine::Vector3 step = drift->forward() * moveSpeed * engine::Time::fixedDeltaTime();
    for (engine::Particle& star : points_) star.position += step;
  }
  if (engine::ParticleSystem* system = ps.Get()) system->SetParticles(points_);
}

void StarField::OnDisable() {
  // Alpha zero hides the stars without emptying the buffer.
  for (engine::Particle& star : points_) star.startColor = White(0);
  if (engine::ParticleSystem* system = ps.Get()) system->SetParticles(points_);
}

}  // namespace spacetd
