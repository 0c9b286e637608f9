// UIGeometry: the flat (x, y) side of the element matrices.
#include "platform/ui/UIGeometry.h"

#include <algorithm>

namespace engine::UIGeometry {

// Treats an element matrix as a flat affine map: columns 0 and 1 are the screen images of the x
// and y axes, column 3 is the shift, and z is ignored. ToLocal inverts that map, and the corner
// and bounds functions apply it to rectangles.
Vector2 ToScreen(const Matrix4& m, Vector2 p) {
  return {m[0][0] * p.x + m[1][0] * p.y + m[3][0], m[0][1] * p.x + m[1][1] * p.y + m[3][1]};
}

bool ToLocal(const Matrix4& m, Vector2 screen, Vector2& local) {
  float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
  float det = a * d - b * c;
  // A zero scale on either axis makes the determinant 0, so no inverse exists; `local` is then
  // left unwritten.
  if (std::abs(det) < 1e-12f) return false;
  float x = screen.x - m[3][0];
  float y = screen.y - m[3][1];
  local = {(d * x - b * y) / det, (a * y - c * x) / det};
  return true;
}

void ScreenCorners(const Matrix4& m, const Rect& r, Vector2 out[4]) {
  out[0] = ToScreen(m, {r.xMin(), r.yMin()});
  out[1] = ToScreen(m, {r.xMin(), r.yMax()});
  out[2] = ToScreen(m, {r.xMax(), r.yMax()});
  out[3] = ToScreen(m, {r.xMax(), r.yMin()});
}

Rect ScreenBounds(const Matrix4& m, const Rect& r) {
  Vector2 c[4];
  ScreenCorners(m, r, c);
  // Rotation or mirroring can make any corner the extreme one, so all four are compared.
  float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x});
  float x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
  float y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

float AxisScale(const Matrix4& m, int axis) {
  // The length of the axis column, so rotation does not change it and a mirrored axis still gives
  // a positive scale.
  return std::sqrt(m[axis][0] * m[axis][0] + m[axis][1] * m[axis][1]);
}

Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.xMin(), b.xMin());
  float y0 = std::max(a.yMin(), b.yMin());
  // Clamping to x0 prevents a negative width: for spans 0 to 10 and 20 to 30, x0 is 20 and the
  // smaller end is 10, so x1 becomes 20.
  float x1 = std::max(x0, std::min(a.xMax(), b.xMax()));
  float y1 = std::max(y0, std::min(a.yMax(), b.yMax()));
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

}  // namespace engine::UIGeometry
