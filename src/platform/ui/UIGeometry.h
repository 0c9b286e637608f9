// UIGeometry: the flat transforms of the interface (element space to screen pixels and back).
#pragma once
#include "platform/math/Math.h"

namespace engine::UIGeometry {

/// The point (x, y, 0) of element space in screen pixels.
Vector2 ToScreen(const Matrix4& localToScreen, Vector2 local);
/// Element-space point under a screen point; false when the element is squashed flat.
bool ToLocal(const Matrix4& localToScreen, Vector2 screen, Vector2& local);
/// The smallest screen rectangle holding the element rectangle.
Rect ScreenBounds(const Matrix4& localToScreen, const Rect& local);
/// Screen corners of an element rectangle: bottom-left, top-left, top-right, bottom-right.
void ScreenCorners(const Matrix4& localToScreen, const Rect& local, Vector2 out[4]);
/// Length of one element-space unit along x (axis 0) or y (axis 1), in screen pixels.
float AxisScale(const Matrix4& localToScreen, int axis);
/// Overlap of two rectangles (zero size when they do not meet).
Rect Intersect(const Rect& a, const Rect& b);

}  // namespace engine::UIGeometry
