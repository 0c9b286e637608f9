// RunTrace.
#include "host/RunTrace.h"

#include <cstring>
#include <iomanip>
#include <sstream>

#include "core/ZHealth.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "rounds/PlayerController.h"

namespace spacetd {

namespace {
constexpr uint64_t kOffset = 1469598103934665603ull;
constexpr uint64_t kPrime = 1099511628211ull;

void FoldBytes(uint64_t& hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= kPrime;
  }
}

template <class T>
void Fold(uint64_t& hash, T value) {
  FoldBytes(hash, &value, sizeof value);
}
}  // namespace

void RunTrace::Install() {
  Uninstall();
  hash_ = kOffset;
  steps_ = 0;
  // Last in the fixed step, after the physics and every other engine module.
  hook_ = engine::World::AddHook(engine::EPhase::FixedStep, 1 << 20, [] { FoldStep(); });
}

void RunTrace::Uninstall() {
  if (hook_ >= 0) engine::World::RemoveHook(hook_);
  hook_ = -1;
}

void RunTrace::FoldStep() {
  ++steps_;
  Fold(hash_, steps_);
  // Objects in creation order, which is the same in every run that repeats. Local poses hold
  // the same facts as world ones (a world pose is made of its chain of local ones) at a fraction
  // of the cost.
  for (const auto& object : engine::World::Objects()) {
    if (!object || !object->activeInHierarchy()) continue;
    engine::Vector3 p = object->transform().localPosition();
    engine::Quaternion q = object->transform().localRotation();
    for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) Fold(hash_, v);
  }
  for (ZHealth* health : engine::World::FindObjectsOfType<ZHealth>()) Fold(hash_, health->CurrentHealth());
  for (int v : {PlayerController::Credits, PlayerController::Crystals, PlayerController::Scores,
                PlayerController::RoundScores, PlayerController::RoundCredits, PlayerController::RoundCrystals,
                PlayerController::ShipsDestroyed, PlayerController::AmmoShots, PlayerController::AmmoHits})
    Fold(hash_, v);
  engine::Random::State random = engine::Random::GetState();
  for (uint32_t word : {random.s0, random.s1, random.s2, random.s3}) Fold(hash_, word);
}

void RunTrace::Report(std::ostream& out) {
  std::ostringstream hex;
  hex << std::hex << std::setw(16) << std::setfill('0') << hash_;
  out << "trace: " << steps_ << " fixed steps, hash " << hex.str() << "\n";
}

}  // namespace spacetd
