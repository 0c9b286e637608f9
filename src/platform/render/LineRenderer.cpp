// LineRenderer: points, widths and bounds.
#include "platform/render/LineRenderer.h"

#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSystem.h"

namespace engine {

// Stores a line's points and derives its world positions, widths and bounds from them on request.
// Points are kept as given; WorldPosition applies the object's transform unless useWorldSpace is
// set, and bounds() builds on it.
LineRenderer::~LineRenderer() { RenderRegistry::Remove(this); }

void LineRenderer::OnEnable() {
  RenderSystem::Install();
  RenderRegistry::Add(this);
}

void LineRenderer::OnDisable() { RenderRegistry::Remove(this); }

void LineRenderer::SetPositionCount(int count) {
  if (count < 0) count = 0;
  // New points repeat the last one, so growing the line adds no visible jump to the origin. The
  // value is copied before the resize.
  const Vector3 fill = positions_.empty() ? Vector3(0.0f) : positions_.back();
  positions_.resize(static_cast<size_t>(count), fill);
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
  if (index < 0 || index >= positionCount()) return;
  positions_[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return Vector3(0.0f);
  return positions_[static_cast<size_t>(index)];
}

Vector3 LineRenderer::WorldPosition(int index) const {
  const Vector3 p = GetPosition(index);
  return useWorldSpace ? p : transform()->TransformPoint(p);
}

float LineRenderer::WidthAt(float t) const {
  // A width curve with keys replaces startWidth and endWidth entirely; widthMultiplier scales
  // either.
  const float base = widthCurve.length() > 0 ? widthCurve.Evaluate(t) : Mathf::Lerp(startWidth, endWidth, t);
  return base * widthMultiplier;
}

Bounds LineRenderer::bounds() const {
  if (positions_.empty()) return {transform()->position(), Vector3(0.0f)};
  // Starts at the first point because a box begun at the origin would include it.
  Bounds out{WorldPosition(0), Vector3(0.0f)};
  for (int i = 1; i < positionCount(); ++i) out.Encapsulate(WorldPosition(i));
  out.Expand(Mathf::Max(WidthAt(0.0f), WidthAt(1.0f)));
  return out;
}

}  // namespace engine
