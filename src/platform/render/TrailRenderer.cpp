// TrailRenderer: laying and ageing points.
#include "platform/render/TrailRenderer.h"

#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSystem.h"

namespace engine {

// A copy is a new trail where the copy stands, without the original's points.
TrailRenderer::TrailRenderer(const TrailRenderer& other)
    : Renderer(other),
      time(other.time),
      minVertexDistance(other.minVertexDistance),
      startWidth(other.startWidth),
      endWidth(other.endWidth),
      widthMultiplier(other.widthMultiplier),
      widthCurve(other.widthCurve),
      colorGradient(other.colorGradient),
      emitting(other.emitting) {}

// OnEnable hands the registry this raw pointer, so it has to come out before the object dies, even
// if OnDisable never ran.
TrailRenderer::~TrailRenderer() { RenderRegistry::Remove(this); }

void TrailRenderer::OnEnable() {
  RenderSystem::Install();
  RenderRegistry::Add(this);
}

void TrailRenderer::OnDisable() { RenderRegistry::Remove(this); }

Vector3 TrailRenderer::GetPosition(int index) const {
  // Index 0 is the oldest point; an index outside the trail gives the origin.
  if (index < 0 || index >= positionCount()) return Vector3(0.0f);
  return points_[static_cast<size_t>(index)].position;
}

float TrailRenderer::WidthAt(float t) const {
  // A curve with keys replaces startWidth and endWidth altogether; with no keys, widths 1 and 0 at
  // t = 0.25 give 0.75 before the multiplier.
  const float base = widthCurve.length() > 0 ? widthCurve.Evaluate(t) : Mathf::Lerp(startWidth, endWidth, t);
  return base * widthMultiplier;
}

// Points are laid in time order, so ageing can stop at the first young one; it comes before the
// emitting check so that a trail no longer emitting still fades.
void TrailRenderer::Record(float now) {
  while (!points_.empty() && now - points_.front().time > time) points_.pop_front();
  if (!emitting) return;
  const Vector3 here = transform()->position();
  // Distance is measured from the last laid point, not the last frame, so slow movement adds up:
  // steps of 0.04 against a minimum of 0.1 lay a point on the third.
  if (lastLaid_ && Vec3::Distance(*lastLaid_, here) < minVertexDistance) return;
  points_.push_back({here, now});
  lastLaid_ = here;
}

Bounds TrailRenderer::bounds() const {
  Bounds out{transform()->position(), Vector3(0.0f)};
  for (const TrailPoint& p : points_) out.Encapsulate(p.position);
  out.Expand(Mathf::Max(WidthAt(0.0f), WidthAt(1.0f)));
  return out;
}

}  // namespace engine
