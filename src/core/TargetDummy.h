// TargetDummy: a practice target for the battle scene until the enemy ships arrive: an "Enemy"
// with health that flies back and forth across the range and pays out like a ship when killed.
#pragma once
#include "core/ZHealth.h"

namespace spacetd {

class TargetDummy : public ZHealth {
  ENGINE_COMPONENT(TargetDummy)
 public:
  static constexpr const char* kTag = "Enemy";
  static constexpr int kLayer = 8;

  int killScore = 10;
  int bounty = 5;
  /// Flight along this axis at `speed`, turning back `range` units either side of the start.
  engine::Vector3 axis{1, 0, 0};
  float speed = 4;
  float range = 8;
  /// Seconds before a killed dummy comes back (0: it stays down).
  float respawnDelay = 3;

  int GetScores() const override { return killScore; }
  void OnKilled(bool nuclear) override;

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;

 private:
  engine::Vector3 home_{0, 0, 0};
  float direction_ = 1;
};

/// Brings killed dummies back after their delay.
class DummyRange : public engine::Component {
  ENGINE_COMPONENT(DummyRange)
 public:
  void Respawn(TargetDummy& dummy);
};

}  // namespace spacetd
