// Camera: a perspective view of the scene, and conversions between world, viewport and screen.
//
// Conventions (the window backend follows them):
// - Camera space is left-handed like the world: x right, y up, z forward along the camera's
//   view; a point in front of the camera has positive depth (camera-space z).
// - worldToCameraMatrix() maps world to camera space (the camera's scale is ignored);
//   projectionMatrix() maps camera space to OpenGL clip space (x, y and z in -1..1 after the
//   divide by w, with w = depth, near plane at z = -1, far plane at z = +1). Their product
//   needs no mirroring for OpenGL; on screen, front faces wind clockwise (glFrontFace(GL_CW)).
// - Screen points are pixels from the bottom-left corner of the screen (Screen::width x
//   Screen::height); viewport points run 0..1 over the camera's rect. Both carry depth in z:
//   WorldToScreenPoint gives (x, y, depth), ScreenToWorldPoint takes it.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"

namespace engine {

enum class ECameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
  ENGINE_COMPONENT(Camera)
 public:
  Camera() = default;
  Camera(const Camera&) = default;
  ~Camera() override;

  /// Vertical field of view, degrees.
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  ECameraClearFlags clearFlags = ECameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};
  /// Cameras draw in increasing depth; later ones draw over earlier ones.
  float depth = 0.0f;
  /// Layers drawn: bit n for layer n.
  int cullingMask = -1;
  /// The part of the screen drawn into, in 0..1 from the bottom-left.
  Rect rect{0.0f, 0.0f, 1.0f, 1.0f};

  /// The enabled camera tagged "MainCamera" that was enabled first, else the first enabled
  /// camera, else null.
  static Camera* main();
  /// Enabled cameras in draw order (by depth, then enable order).
  static std::vector<Camera*> allCameras();

  /// rect in pixels of the screen.
  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Matrix4 worldToCameraMatrix() const;
  Matrix4 projectionMatrix() const;

  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  /// From the near plane through the point, away from the camera.
  Ray ViewportPointToRay(const Vector3& viewport) const;
  Ray ScreenPointToRay(const Vector3& screen) const;
  Ray ScreenPointToRay(const Vector2& screen) const { return ScreenPointToRay(Vector3(screen, 0.0f)); }

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
