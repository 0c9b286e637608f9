// LineRenderer: a camera-facing strip through a list of points.
#pragma once
#include <vector>

#include "platform/math/AnimationCurve.h"
#include "platform/render/Gradient.h"
#include "platform/render/Renderer.h"

namespace engine {

/// Points are in world space (useWorldSpace, the default) or in the object's local space. The
/// width runs from startWidth at the first point to endWidth at the last (or follows widthCurve
/// over 0..1 when it has keys), times widthMultiplier; the colour follows colorGradient.
class LineRenderer : public Renderer {
  ENGINE_COMPONENT(LineRenderer)
 public:
  LineRenderer() = default;
  LineRenderer(const LineRenderer&) = default;
  ~LineRenderer() override;

  bool useWorldSpace = true;
  bool loop = false;
  float startWidth = 1.0f;
  float endWidth = 1.0f;
  float widthMultiplier = 1.0f;
  AnimationCurve widthCurve;
  Gradient colorGradient;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  /// Grows with copies of the last point (or zeros), or drops points from the end.
  void SetPositionCount(int count);
  void SetPosition(int index, const Vector3& position);
  Vector3 GetPosition(int index) const;
  void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
  const std::vector<Vector3>& positions() const { return positions_; }
  /// Point `index` in world space, whichever space the points are kept in.
  Vector3 WorldPosition(int index) const;

  /// The gradient's colour at the ends; setting one keeps the other end.
  Color startColor() const { return colorGradient.Evaluate(0.0f); }
  Color endColor() const { return colorGradient.Evaluate(1.0f); }
  void SetStartColor(const Color& color) { colorGradient = Gradient::TwoColors(color, endColor()); }
  void SetEndColor(const Color& color) { colorGradient = Gradient::TwoColors(startColor(), color); }
  void SetColors(const Color& start, const Color& end) { colorGradient = Gradient::TwoColors(start, end); }
  /// Sets the alpha of both ends, keeping their colours.
  void SetAlpha(float alpha) { SetColors(startColor().WithAlpha(alpha), endColor().WithAlpha(alpha)); }

  /// The width at `t` along the line (0 first point, 1 last), multiplier included.
  float WidthAt(float t) const;

  Bounds bounds() const override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<Vector3> positions_;
};

}  // namespace engine
