// ScrollRect: bounds, dragging, the wheel, inertia and the elastic edges.
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Time.h"
#include "platform/ui/RectTransform.h"

namespace engine {

// Moves a content rectangle within a view by changing its anchored position. Both rectangles are
// first measured in the view's space, and the gap between their edges gives the correction that
// dragging, the wheel and the frame update apply according to the movement type. Drag events place
// the content directly and the wheel adds steps, while the late update handles coasting, elastic
// pull-back and the velocity gathered during a drag. The same update then tells listeners about a
// changed position, once per frame at most, however many input events moved the content.
RectTransform* ScrollRect::ViewRect() const {
  if (RectTransform* v = viewport.Get()) return v;
  return RectTransform::Of(gameObject());
}

// Measures the content through its screen corners, so its own scale, rotation and parents are
// accounted for. The result is the box around the four corners in view space. Without content both
// bounds are equal, which leaves nothing to scroll.
void ScrollRect::GetBounds(Bounds2& view, Bounds2& bounds) const {
  RectTransform* viewRect = ViewRect();
  Rect v = viewRect->rect();
  view = {v.min(), v.max()};
  RectTransform* c = content.Get();
  if (!c) {
    bounds = view;
    return;
  }
  Vector3 corners[4];
  c->GetWorldCorners(corners);
  // Starting from inverted infinities lets the first corner set both limits.
  bounds.min = Vector2(Mathf::Infinity);
  bounds.max = Vector2(Mathf::NegativeInfinity);
  for (const Vector3& corner : corners) {
    Vector2 local;
    if (!viewRect->ScreenToLocal({corner.x, corner.y}, local)) local = {0.0f, 0.0f};
    bounds.min = glm::min(bounds.min, local);
    bounds.max = glm::max(bounds.max, local);
  }
  // Content smaller than the view behaves as if it filled the view, about its pivot.
  Vector2 size = bounds.size();
  Vector2 center = (bounds.min + bounds.max) * 0.5f;
  for (int a = 0; a < 2; ++a) {
    float excess = view.size()[a] - size[a];
    if (excess > 0.0f) {
      // The padding goes to the side away from the pivot. With a view 100 wide, content 60 wide
      // and pivot 0, the excess is 40, the centre moves by +20 and the size becomes 100, so the
      // left edge stays where it was.
      center[a] -= excess * (c->pivot()[a] - 0.5f);
      size[a] = view.size()[a];
    }
  }
  bounds.min = center - size * 0.5f;
  bounds.max = center + size * 0.5f;
}

// The bounds are measured at the current position, so delta must be relative to that and not to
// the drag start. A disabled axis gives 0.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset{0.0f, 0.0f};
  if (movementType == EMovementType::Unrestricted) return offset;
  Bounds2 view, bounds;
  GetBounds(view, bounds);
  bool moves[2] = {horizontal, vertical};
  for (int a = 0; a < 2; ++a) {
    if (!moves[a]) continue;
    float min = bounds.min[a] + delta[a];
    float max = bounds.max[a] + delta[a];
    float maxOffset = view.max[a] - max;
    float minOffset = view.min[a] - min;
    // A gap at the lower edge is closed first. With the view at 0..100 and the content at 10..210
    // the offset is -10. The small tolerance keeps rounding errors from counting as a gap.
    if (minOffset < -0.001f)
      offset[a] = minOffset;
    else if (maxOffset > 0.001f)
      offset[a] = maxOffset;
  }
  return offset;
}

// Compresses an overshoot so that it grows ever more slowly and stays below the view size: with a
// view of 100, pulling 100 too far shows about 35.5. The sign of the input is kept.
float ScrollRect::RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0.0f) return 0.0f;
  return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * Mathf::Sign(overStretching);
}

// Disabled axes keep their present value here, so callers may compute both. An unchanged position
// is not written.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* c = content.Get();
  if (!c) return;
  Vector2 current = c->anchoredPosition();
  if (!horizontal) position.x = current.x;
  if (!vertical) position.y = current.y;
  if (position != current) c->SetAnchoredPosition(position);
}

Vector2 ScrollRect::normalizedPosition() const {
  Bounds2 view, bounds;
  GetBounds(view, bounds);
  Vector2 out;
  for (int a = 0; a < 2; ++a) {
    float hidden = bounds.size()[a] - view.size()[a];
    // With nothing hidden there is no range to divide by, so the answer is just one end or the
    // other. Otherwise a view at 0..100 over content at -50..150 has 100 hidden and gives 0.5.
    if (hidden <= 0.0f)
      out[a] = view.min[a] > bounds.min[a] ? 1.0f : 0.0f;
    else
      out[a] = (view.min[a] - bounds.min[a]) / hidden;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
  SetNormalizedAxis(value.x, 0);
  SetNormalizedAxis(value.y, 1);
}

// Inverts the normalized formula: with 100 units hidden, 0.5 puts the content's lower edge 50
// below the view's. The value is not clamped, and the position is written directly, so this also
// moves an axis that is disabled for input.
void ScrollRect::SetNormalizedAxis(float value, int axis) {
  RectTransform* c = content.Get();
  if (!c) return;
  Bounds2 view, bounds;
  GetBounds(view, bounds);
  float hidden = bounds.size()[axis] - view.size()[axis];
  float wantedMin = view.min[axis] - value * hidden;
  float shift = wantedMin - bounds.min[axis];
  if (std::abs(shift) <= 0.01f) return;
  Vector2 position = c->anchoredPosition();
  position[axis] += shift;
  c->SetAnchoredPosition(position);
  // Leftover speed would carry the content away from the requested place on the next update.
  velocity[axis] = 0.0f;
}

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity = {0.0f, 0.0f};
}

// Pressing stops coasting content even if no drag follows.
void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
  if (data.button == EPointerButton::Left) velocity = {0.0f, 0.0f};
}

// Remembers the pointer and content positions that later drag events measure from. If the pointer
// cannot be mapped into the view, no drag begins.
void ScrollRect::OnBeginDrag(PointerEventData& data) {
  RectTransform* c = content.Get();
  if (data.button != EPointerButton::Left || !c) return;
  if (!ViewRect()->ScreenToLocal(data.position, pointerStartLocal_)) return;
  contentStartPosition_ = c->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
  if (!dragging_ || data.button != EPointerButton::Left) return;
  Vector2 local;
  if (!ViewRect()->ScreenToLocal(data.position, local)) return;
  RectTransform* c = content.Get();
  if (!c) return;
  // Computed from the start of the drag rather than from the last event, so rounding and edge
  // corrections do not add up over a long drag.
  Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
  Vector2 offset = CalculateOffset(position - c->anchoredPosition());
  position += offset;
  // Past an elastic edge the content follows the finger less and less.
  if (movementType == EMovementType::Elastic) {
    Bounds2 view, bounds;
    GetBounds(view, bounds);
    for (int a = 0; a < 2; ++a)
      if (offset[a] != 0.0f) position[a] -= RubberDelta(offset[a], view.size()[a]);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
  if (data.button == EPointerButton::Left) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
  RectTransform* c = content.Get();
  if (!c) return;
  // A wheel turned away from the player shows what lies above: content moves down.
  Vector2 delta{data.scrollDelta.x, -data.scrollDelta.y};
  if (vertical && !horizontal) {
    // When only one axis scrolls, the stronger wheel component drives it, so a sideways wheel can
    // still move a vertical list.
    if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
    delta.x = 0.0f;
  }
  if (horizontal && !vertical) {
    if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
    delta.y = 0.0f;
  }
  Vector2 position = c->anchoredPosition() + delta * scrollSensitivity;
  // Only clamped content is corrected at once. Elastic content may overshoot here and is pulled
  // back by the late update.
  if (movementType == EMovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
  SetContentAnchoredPosition(position);
}

// Order matters: the content is moved first, then the velocity is sampled from the resulting
// position, then the change is reported.
void ScrollRect::LateUpdate() {
  RectTransform* c = content.Get();
  if (!c) return;
  float dt = Time::unscaledDeltaTime();
  Vector2 offset = CalculateOffset({0.0f, 0.0f});
  if (!dragging_ && dt > 0.0f && (offset != Vector2(0.0f) || velocity != Vector2(0.0f))) {
    Vector2 position = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      if (movementType == EMovementType::Elastic && offset[a] != 0.0f) {
        float speed = velocity[a];
        // The target is the current position plus the remaining gap. The speed goes in and comes
        // back through a local, so a throw past the edge turns smoothly into the pull-back.
        position[a] = Mathf::SmoothDamp(position[a], position[a] + offset[a], speed, elasticity, Mathf::Infinity, dt);
        velocity[a] = std::abs(speed) < 1.0f ? 0.0f : speed;
      } else if (inertia) {
        // The power of dt makes the decay independent of frame rate: at 0.135, a speed of 1000
        // becomes about 367 after half a second and 135 after one. Speeds below 1 are cut to 0 so
        // the motion really ends.
        velocity[a] *= std::pow(decelerationRate, dt);
        if (std::abs(velocity[a]) < 1.0f) velocity[a] = 0.0f;
        position[a] += velocity[a] * dt;
      } else {
        velocity[a] = 0.0f;
      }
    }
    if (movementType == EMovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
    SetContentAnchoredPosition(position);
  }
  Vector2 now = c->anchoredPosition();
  // While dragging, the velocity follows the finger, smoothed, for the throw at release.
  if (dragging_ && inertia && dt > 0.0f) velocity = Vec2::Lerp(velocity, (now - previousPosition_) / dt, dt * 10.0f);
  // Updated when not dragging too, or the first dragged frame would count older movement as speed.
  previousPosition_ = now;
  if (!reported_ || now != reportedPosition_) {
    reported_ = true;
    // Stored before the listeners run, so if one of them moves the content, that is noticed and
    // reported on the next update. The first update with content always reports.
    reportedPosition_ = now;
    onValueChanged.Invoke(normalizedPosition());
  }
}

}  // namespace engine
