// Camera: rays through the screen, world-to-screen with depth, and the matrices behind them.
#include <cmath>

#include "RenderFixture.h"
#include "platform/render/Camera.h"

namespace rendertest {

// The expected pixel values assume a screen of 800 by 600, so (400, 300) is its centre.
class CameraTest : public RenderTest {
 protected:
  // Each call adds a camera on a new object that stays alive until it is destroyed. The angles are
  // in degrees, and the default of zero looks along +z.
  Camera* MakeCamera(const Vector3& position, const Vector3& euler = Vector3(0.0f)) {
    GameObject* go = GameObject::Create("Camera");
    go->transform().SetPosition(position);
    go->transform().SetEulerAngles(euler);
    return go->AddComponent<Camera>();
  }
};

TEST_F(CameraTest, RayThroughTheScreenCentrePointsAlongTheCameraForward) {
  for (const Vector3& euler : {Vector3(0, 0, 0), Vector3(30, 45, 0), Vector3(-60, 200, 10)}) {
    Camera* camera = MakeCamera({1, 2, 3}, euler);
    const Ray ray = camera->ScreenPointToRay(Vector2(400, 300));
    ExpectNear(ray.direction, camera->transform()->forward(), 1e-5f);
    // The ray starts on the near clip plane, not at the camera's position.
    ExpectNear(ray.origin, camera->transform()->position() + camera->transform()->forward() * camera->nearClipPlane, 1e-4f);
    // Removes this camera before the next orientation makes its own.
    DestroyImmediate(camera->gameObject());
  }
}

TEST_F(CameraTest, WorldToScreenFollowsTheScreenAxesAndTheVerticalFieldOfView) {
  Camera* camera = MakeCamera({0, 0, -10});
  ExpectNear(camera->WorldToScreenPoint({0, 0, 0}), {400, 300, 10}, 1e-3f);
  EXPECT_GT(camera->WorldToScreenPoint({1, 0, 0}).x, 400.0f) << "x is to the right";
  EXPECT_GT(camera->WorldToScreenPoint({0, 1, 0}).y, 300.0f) << "y is up from the bottom-left origin";
  // At depth 10 the top edge of a 60 degree view is 10 tan 30 above the axis.
  const float top = 10.0f * std::tan(30.0f * Mathf::Deg2Rad);
  // The half height 10 * tan(30) is about 5.77 world units and covers 300 pixels, so the point
  // lands at 300 + 300 = 600.
  EXPECT_NEAR(camera->WorldToScreenPoint({0, top, 0}).y, 600.0f, 1e-2f);
  // The field of view is vertical, so the half width is the half height times the aspect: 5.77 *
  // 800 / 600 is about 7.70, which lands at x = 800.
  EXPECT_NEAR(camera->WorldToScreenPoint({top * 800.0f / 600.0f, 0, 0}).x, 800.0f, 1e-2f);
}

TEST_F(CameraTest, ScreenToWorldAndBackIsTheSamePoint) {
  Camera* camera = MakeCamera({5, -3, 2}, {20, -35, 0});
  // The z of a screen point is its depth along the camera's forward axis in world units. The cases
  // cover two opposite corners, an uneven pixel and a very near point.
  for (const Vector3& screen : {Vector3(0, 0, 1), Vector3(800, 600, 50), Vector3(123.5f, 456.25f, 7.5f), Vector3(400, 300, 0.3f)}) {
    const Vector3 world = camera->ScreenToWorldPoint(screen);
    // The tolerance grows with depth: 0.002 up to depth 1, but 0.1 at depth 50.
    ExpectNear(camera->WorldToScreenPoint(world), screen, 2e-3f * std::max(1.0f, screen.z));
  }
}

TEST_F(CameraTest, PointBehindTheCameraHasNegativeDepth) {
  Camera* camera = MakeCamera({0, 0, 0}, {0, 90, 0});  // looking along +x
  EXPECT_GT(camera->WorldToScreenPoint({5, 0, 0}).z, 0.0f);
  // Depth is measured along the forward axis only, so the offset of 1 in y leaves it at -5.
  EXPECT_NEAR(camera->WorldToScreenPoint({-5, 1, 0}).z, -5.0f, 1e-4f);
  EXPECT_NEAR(camera->WorldToScreenPoint({0, 0, 3}).z, 0.0f, 1e-4f) << "beside the camera: depth 0, no division by zero";
  EXPECT_TRUE(std::isfinite(camera->WorldToScreenPoint({0, 0, 3}).x));
}

TEST_F(CameraTest, MatricesGiveTheSameViewportAsTheConversions) {
  Camera* camera = MakeCamera({2, 1, -4}, {10, 25, 5});
  // Set before the matrices are read, so both the matrices and the conversions must pick up the
  // changed angle.
  camera->fieldOfView = 50.0f;
  // The view matrix stands on the right because it applies first: world to camera, then camera to
  // clip.
  const Matrix4 viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
  for (const Vector3& world : {Vector3(0, 0, 5), Vector3(3, -2, 10), Vector3(-1, 4, 30)}) {
    const Vector4 clip = viewProjection * Vector4(world, 1.0f);
    const Vector3 viewport = camera->WorldToViewportPoint(world);
    // Dividing by w gives -1 to 1, and halving and adding 0.5 turns that into the viewport's 0 to
    // 1, with 0 becoming 0.5.
    EXPECT_NEAR(clip.x / clip.w * 0.5f + 0.5f, viewport.x, 1e-5f);
    EXPECT_NEAR(clip.y / clip.w * 0.5f + 0.5f, viewport.y, 1e-5f);
    EXPECT_NEAR(clip.w, viewport.z, 1e-4f) << "w is the depth";
  }
  // The clip planes land on -1 and +1 of OpenGL's depth range.
  const auto ndcZ = [&](float depth) {
    // A point in front of the camera has positive z in camera space, so the depth goes in without
    // a change of sign.
    const Vector4 clip = camera->projectionMatrix() * Vector4(0, 0, depth, 1);
    return clip.z / clip.w;
  };
  EXPECT_NEAR(ndcZ(camera->nearClipPlane), -1.0f, 1e-5f);
  EXPECT_NEAR(ndcZ(camera->farClipPlane), 1.0f, 1e-4f);
}

TEST_F(CameraTest, ViewportRectMapsScreenPixelsIntoTheCamerasPart) {
  Camera* camera = MakeCamera({0, 0, -10});
  // The order is x, y, width, height as fractions of the screen, which leaves 400 by 600 pixels
  // starting at x = 400.
  camera->rect = {0.5f, 0.0f, 0.5f, 1.0f};  // right half
  EXPECT_FLOAT_EQ(camera->aspect(), 400.0f / 600.0f);
  // The middle of the right half is 400 + 400 / 2 = 600.
  ExpectNear(camera->WorldToScreenPoint({0, 0, 0}), {600, 300, 10}, 1e-3f);
  // (600 - 400) / 400 = 0.5 and 150 / 600 = 0.25, while the depth passes through unchanged.
  ExpectNear(camera->ScreenToViewportPoint({600, 150, 2}), {0.5f, 0.25f, 2}, 1e-6f);
  const Ray ray = camera->ViewportPointToRay({0.5f, 0.5f, 0});
  ExpectNear(ray.direction, {0, 0, 1}, 1e-6f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledMainCameraElseTheFirstCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = MakeCamera({0, 0, 0});
  Camera* tagged = MakeCamera({0, 0, 0});
  EXPECT_EQ(Camera::main(), first);
  tagged->gameObject()->SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), tagged);
  // A disabled camera is passed over even with the tag, so the choice falls back to the first one.
  tagged->SetEnabled(false);
  EXPECT_EQ(Camera::main(), first);
}

}  // namespace rendertest
