// Flock profiles whose reference point is the player's modular ship: keep away from it
// (C2FromPlayerShip), fly at it (C2ToPlayerShip), and fly toward random points around it
// (C2RandomForward, whose per-ship timer and direction live in the calling behaviour).
#pragma once
#include "enemies/FlockProfile.h"
#include "platform/math/Math.h"

namespace spacetd {

class C2FromPlayerShip : public FlockProfile {
 public:
  float minSqrDistance = 14400;
  engine::Vector3 CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                           FlockBehaviour& behaviour) override;
  void Load(const engine::JsonReader& reader) override;
};

class C2ToPlayerShip : public FlockProfile {
 public:
  engine::Vector3 CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                           FlockBehaviour& behaviour) override;
};

class C2RandomForward : public FlockProfile {
 public:
  float minTime = 3, maxTime = 5, maxUpAngle = 30, maxSideAngle = 100;
  engine::Vector3 CalcMove(engine::Transform& agent, const std::vector<engine::Transform*>& boids,
                           FlockBehaviour& behaviour) override;
  void Load(const engine::JsonReader& reader) override;
};

/// unit(v), or zero for a vector of length 1e-5 or less.
engine::Vector3 SafeUnit(const engine::Vector3& v);

}  // namespace spacetd
