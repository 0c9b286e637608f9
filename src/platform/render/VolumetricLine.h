// VolumetricLine: a glowing beam between two points, drawn as a thick additive capsule-like strip.
#pragma once
#include "platform/math/Color.h"
#include "platform/render/Renderer.h"

namespace engine {

/// The two ends are in the object's local space (place the object at the origin with no
/// rotation and they are world positions). With no material the backend uses "Lines/Glow".
class VolumetricLine : public Renderer {
  ENGINE_COMPONENT(VolumetricLine)
 public:
  VolumetricLine() = default;
  VolumetricLine(const VolumetricLine&) = default;
  ~VolumetricLine() override;

  Vector3 startPos{0.0f, 0.0f, 0.0f};
  Vector3 endPos{0.0f, 0.0f, 1.0f};
  float lineWidth = 1.0f;
  Color lineColor = Color::white;
  /// How much of the beam's core is washed to white, 0..1.
  float lightSaberFactor = 0.8f;

  void SetStartAndEndPoints(const Vector3& start, const Vector3& end) {
    startPos = start;
    endPos = end;
  }
  Vector3 StartWorld() const { return transform()->TransformPoint(startPos); }
  Vector3 EndWorld() const { return transform()->TransformPoint(endPos); }

  Bounds bounds() const override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
