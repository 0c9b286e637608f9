// TrailRenderer: a strip left behind a moving object, whose points age out after `time` seconds.
#pragma once
#include <deque>
#include <optional>

#include "platform/math/AnimationCurve.h"
#include "platform/render/Gradient.h"
#include "platform/render/Renderer.h"

namespace engine {

struct TrailPoint {
  Vector3 position;
  float time = 0.0f;  ///< game time the point was laid
};

/// Once a frame (in the render step, on game time) points older than `time` are dropped and,
/// while emitting, the object's world position is laid as a new point when it has moved at
/// least minVertexDistance from where the last point was laid. The strip runs from the oldest point through
/// the newest to the object itself. Width and colour run from start (at the object) to end (at
/// the oldest point). An object that stops leaves its trail to fade where it is.
class TrailRenderer : public Renderer {
  ENGINE_COMPONENT(TrailRenderer)
 public:
  TrailRenderer() = default;
  TrailRenderer(const TrailRenderer& other);
  ~TrailRenderer() override;

  float time = 5.0f;
  float minVertexDistance = 0.1f;
  float startWidth = 1.0f;
  float endWidth = 0.0f;
  float widthMultiplier = 1.0f;
  AnimationCurve widthCurve;
  Gradient colorGradient;
  bool emitting = true;

  /// Forgets every point (a pooled object moved far away, say).
  void Clear() {
    points_.clear();
    lastLaid_.reset();
  }
  int positionCount() const { return static_cast<int>(points_.size()); }
  Vector3 GetPosition(int index) const;
  /// Oldest first.
  const std::deque<TrailPoint>& points() const { return points_; }

  Color startColor() const { return colorGradient.Evaluate(0.0f); }
  Color endColor() const { return colorGradient.Evaluate(1.0f); }
  void SetColors(const Color& start, const Color& end) { colorGradient = Gradient::TwoColors(start, end); }
  /// Width at `t` from the object (0) to the oldest point (1), multiplier included.
  float WidthAt(float t) const;

  /// Ages points out and lays a new one; the render step calls it once a frame.
  void Record(float now);

  Bounds bounds() const override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::deque<TrailPoint> points_;
  std::optional<Vector3> lastLaid_;  // kept when the points age out, so a still object lays no more
};

}  // namespace engine
