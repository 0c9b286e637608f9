// StarField: a cloud of star particles around its own object. One star per physics step is
// checked: a star that drifted out of the field is put back on a sphere just inside it, and a star
// nearer than the clip distance fades and shrinks, so the field stays full at a constant cost.
#pragma once
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/render/ParticleSystem.h"

namespace spacetd {

class StarField : public engine::Component {
  ENGINE_COMPONENT(StarField)
 public:
  StarField() = default;
  /// A copy builds its own stars.
  StarField(const StarField& other);

  int starsMax = 100;
  float starSize = 1;
  float starDistance = 10;
  float starClipDistance = 0;
  engine::Ref<engine::ParticleSystem> ps;
  /// Optional: all stars drift along its forward direction.
  engine::Ref<engine::Transform> direction;
  float moveSpeed = 50;

  const std::vector<engine::Particle>& points() const { return points_; }
  int particleIndex() const { return particleIndex_; }
  /// Replaces the stars (a test sets up a field by hand).
  void SetPoints(std::vector<engine::Particle> points);

  void Start() override;
  void FixedUpdate() override;
  void OnDisable() override;

 private:
  void Build();
  void CheckOne();
  static engine::Color White(float alpha) { return {1, 1, 1, alpha}; }

  std::vector<engine::Particle> points_;
  int particleIndex_ = 0;
  float starDistanceSqr_ = 0, starClipDistanceSqr_ = 0, genStarDistance_ = 0;
  bool started_ = false;
};

}  // namespace spacetd
