// Camera: matrices and point conversions.
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>

#include "platform/engine/Application.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSystem.h"

namespace engine {

namespace {
// Points exactly in the camera's plane would divide by zero; they are nudged this far forward.
constexpr float kMinDepth = 1e-6f;
}  // namespace

// Converts points between world, viewport and screen space and keeps enabled cameras findable
// through RenderRegistry. World points pass through the view and projection matrices to viewport
// space, then through pixelRect to pixels; the way back undoes the pixel step and rebuilds the
// point from the field of view and depth, without inverting a matrix. The screen conversions and
// aspect use the current screen size, so results change when it does.
Camera::~Camera() { RenderRegistry::Remove(this); }

void Camera::OnEnable() {
  RenderSystem::Install();
  RenderRegistry::Add(this);
}

void Camera::OnDisable() { RenderRegistry::Remove(this); }

Camera* Camera::main() {
  const auto& cameras = RenderRegistry::All<Camera>();
  for (Camera* camera : cameras)
    if (camera->CompareTag("MainCamera")) return camera;
  return cameras.empty() ? nullptr : cameras.front();
}

std::vector<Camera*> Camera::allCameras() {
  // Sorts a copy, since main() depends on the registry's own order. The stable sort keeps that
  // order among cameras of equal depth.
  std::vector<Camera*> cameras = RenderRegistry::All<Camera>();
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return cameras;
}

Rect Camera::pixelRect() const {
  const float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
  // On a 1920 x 1080 screen, a rect with x 0.5 and width 0.5 starts at pixel 960 and is 960 wide.
  return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

int Camera::pixelWidth() const { return static_cast<int>(pixelRect().width); }
int Camera::pixelHeight() const { return static_cast<int>(pixelRect().height); }

float Camera::aspect() const {
  const Rect r = pixelRect();
  // A rect without height gives 1 rather than a division by zero.
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4 Camera::worldToCameraMatrix() const {
  return Mat4::InverseTRS(transform()->position(), transform()->rotation(), Vector3(1.0f));
}

Matrix4 Camera::projectionMatrix() const {
  return glm::perspectiveLH_NO(fieldOfView * Mathf::Deg2Rad, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Vector3 view = Mat4::MultiplyPoint3x4(worldToCameraMatrix(), world);
  const Vector4 clip = projectionMatrix() * Vector4(view, 1.0f);
  // Behind the camera w is negative and the divide mirrors x and y, as a projection does.
  float w = clip.w;
  // The nudge keeps the sign of w, so a point just behind the camera is still mirrored.
  if (std::abs(w) < kMinDepth) w = w < 0 ? -kMinDepth : kMinDepth;
  // Maps -1..1 to 0..1, so the view's centre lands on 0.5. z is the camera-space depth, not the
  // projected one, which is what ViewportToWorldPoint expects back.
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
  const float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  const float depthValue = viewport.z;
  // At depth 10 with a 90 degree field of view tanHalf is 1, so viewport y = 1 lies 10 units above
  // the centre; with aspect 2, x = 1 lies 20 units to the right.
  const Vector3 view((viewport.x * 2.0f - 1.0f) * depthValue * tanHalf * aspect(),
                     (viewport.y * 2.0f - 1.0f) * depthValue * tanHalf, depthValue);
  return transform()->position() + transform()->rotation() * view;
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
  const Rect r = pixelRect();
  return {r.width > 0 ? (screen.x - r.x) / r.width : 0.0f, r.height > 0 ? (screen.y - r.y) / r.height : 0.0f, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
  const Rect r = pixelRect();
  return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
  // The depth is replaced by the near plane's, so the z passed in has no effect on the ray.
  const Vector3 onNear = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  return Ray(onNear, onNear - transform()->position());
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace engine
