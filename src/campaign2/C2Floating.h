// Floating widgets of the second campaign: a panel kept over a point of the ship on screen, sized
// by its distance from the camera.
#pragma once
#include <algorithm>

#include "campaign2/Campaign2.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"

namespace spacetd {

/// The size of a floating widget at that distance: factor / distance, kept within [low, high].
inline float FloatingSize(float sizeFactor, float distance, float low, float high) {
  float size = distance > 0 ? sizeFactor / distance : high;
  return std::clamp(size, low, high);
}

/// Puts `widget` over `world` on screen and sizes it; scale zero when the point is behind the
/// camera or a full window is open. Returns whether it is shown.
inline bool FloatOver(engine::Transform& widget, const engine::Vector3& world, float sizeFactor, float low, float high,
                      bool whileWindowOpen = false) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return false;
  engine::Vector3 screen = camera->WorldToScreenPoint(world);
  if (screen.z <= 0 || (Campaign2::WindowOpened && !whileWindowOpen)) {
    widget.SetLocalScale(engine::Vector3(0.0f));
    return false;
  }
  float distance = engine::Vec3::Magnitude(camera->transform()->position() - world);
  float size = FloatingSize(sizeFactor, distance, low, high);
  widget.SetPosition({screen.x, screen.y, 0});
  widget.SetLocalScale(engine::Vector3(size, size, 1));
  return true;
}

}  // namespace spacetd
