// AmmoData: one rocket of the match's projectile register: its id, its kind, the rocket it stands
// for on the master and the pose last written or read. Outside a match no projectile has one.
#pragma once
#include <cstdint>

#include "platform/engine/GameObject.h"
#include "platform/math/Math.h"

namespace spacetd {

class ProjectileRegistry;

class AmmoData {
 public:
  /// The master's rocket (master only).
  engine::Ref<engine::Transform> owner;
  /// The register that issued it.
  engine::Ref<ProjectileRegistry> manager;
  uint16_t ammoId = 0;
  /// Index into the register's pool list.
  uint8_t ammoType = 0;
  /// The pose received (other players).
  engine::Quaternion rotation = engine::Quat::Identity;
  engine::Vector3 pos{0, 0, 0};
  /// The Euler angles last written or read, in degrees.
  engine::Vector3 angles{0, 0, 0};

  /// Takes the record out of its register, once; `hitted` also reports the hit to the others.
  void Remove(bool hitted);
  bool Removed() const { return removed_; }

 private:
  bool removed_ = false;
};

}  // namespace spacetd
