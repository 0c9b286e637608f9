// TargetDummy.
#include "core/TargetDummy.h"

#include "core/PlayerEconomy.h"
#include "platform/engine/World.h"
#include "platform/physics/Rigidbody.h"

namespace spacetd {

// Flies a dummy back and forth by setting its body's velocity, and pays the player when it is
// killed. The start position is stored once in Awake, and OnEnable returns the dummy there, so a
// respawn is simply a reactivation by DummyRange.
void TargetDummy::Awake() { home_ = transform()->position(); }

void TargetDummy::OnEnable() {
  ZHealth::OnEnable();
  direction_ = 1;
  transform()->SetPosition(home_);
  if (auto* body = GetComponent<engine::Rigidbody>()) body->velocity = engine::Vec3::Normalized(axis) * speed;
}

void TargetDummy::FixedUpdate() {
  auto* body = GetComponent<engine::Rigidbody>();
  if (!body) return;
  engine::Vector3 along = engine::Vec3::Normalized(axis);
  float offset = engine::Vec3::Dot(transform()->position() - home_, along);
  // Multiplying by the direction makes each end count only while flying towards it. With range 8,
  // an offset of 8.1 flips the direction to -1; the next product is about -8.1, so it does not
  // flip straight back.
  if (offset * direction_ >= range) direction_ = -direction_;
  body->velocity = along * (speed * direction_);
}

void TargetDummy::OnKilled(bool) {
  ++PlayerEconomy::ShipsDestroyed;
  PlayerEconomy::Scores += killScore;
  PlayerEconomy::RoundScores += killScore;
  PlayerEconomy::RoundCredits += bounty;
  if (respawnDelay <= 0) return;
  if (auto* range = engine::World::FindObjectOfType<DummyRange>()) range->Respawn(*this);
}

void DummyRange::Respawn(TargetDummy& dummy) {
  // A reference rather than a pointer, because the dummy may be destroyed before the delay ends.
  engine::Ref<engine::GameObject> target = dummy.gameObject();
  Invoke(
      [target] {
        if (engine::GameObject* object = target.Get()) object->SetActive(true);
      },
      dummy.respawnDelay);
}

}  // namespace spacetd
