// The renderer culls back faces with glFrontFace(GL_CW): the library's meshes, seen through a
// camera's matrices, must wind clockwise on screen where they face the camera. Which way a
// triangle faces is told by the mesh's normals (what lighting uses), never by its own winding,
// so a mesh whose triangles are all turned round fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshLibrary.h"

namespace {

using namespace engine;

TEST(FaceWinding, TrianglesFacingTheCameraWindClockwiseOnScreen) {
  World::Reset();
  Screen::width = 800;
  Screen::height = 600;
  GameObject* eye = GameObject::Create("Eye");
  eye->transform().SetPosition({0.3f, 0.8f, -6.0f});
  eye->transform().LookAt(Vector3(0.0f));
  Camera* camera = eye->AddComponent<Camera>();
  const Matrix4 viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
  for (const char* name : {"Cube", "Sphere", "Cylinder", "Torus", "Cone", "Capsule"}) {
    const auto mesh = MeshLibrary::Get(name);
    ASSERT_TRUE(mesh) << name;
    int facing = 0, clockwise = 0;
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    const auto& t = mesh->triangles();
    ASSERT_EQ(n.size(), v.size()) << name;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      const Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
      const Vector3 outward = n[t[i]] + n[t[i + 1]] + n[t[i + 2]];
      const Vector3 centre = (a + b + c) / 3.0f;
      // Faces away, or so nearly edge-on that rounding may turn it.
      if (glm::dot(glm::normalize(outward), glm::normalize(eye->transform().position() - centre)) <= 0.05f) continue;
      ++facing;
      Vector2 s[3];
      const Vector3 corners[3] = {a, b, c};
      for (int k = 0; k < 3; ++k) {
        const Vector4 clip = viewProjection * Vector4(corners[k], 1.0f);
        s[k] = Vector2(clip) / clip.w;
      }
      const float signedArea = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
      clockwise += signedArea < 0.0f ? 1 : 0;
    }
    ASSERT_GT(facing, 0) << name;
    EXPECT_EQ(clockwise, facing) << name;
  }
  World::Reset();
}

TEST(FaceWinding, ClosedPrimitivesWindOutwards) {
  for (const char* name : {"Cube", "Sphere", "Icosphere", "Cylinder", "Cone", "Capsule", "Torus"}) {
    const auto mesh = MeshLibrary::Get(name);
    ASSERT_TRUE(mesh) << name;
    const auto& v = mesh->vertices();
    const auto& t = mesh->triangles();
    ASSERT_GT(t.size(), 0u) << name;
    // Outwards is away from the middle; the torus's middle is its tube's centre line, the
    // circle about y halfway between its inner and outer rims.
    const bool torus = std::string(name) == "Torus";
    float inner = 1e9f, outer = 0;
    for (const Vector3& p : v) {
      inner = std::min(inner, glm::length(Vector2(p.x, p.z)));
      outer = std::max(outer, glm::length(Vector2(p.x, p.z)));
    }
    const float ring = (inner + outer) / 2;
    int inward = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      const Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
      const Vector3 centre = (a + b + c) / 3.0f;
      Vector3 middle(0.0f);
      if (torus) middle = glm::normalize(Vector3(centre.x, 0, centre.z)) * ring;
      if (glm::dot(glm::cross(b - a, c - a), centre - middle) < 0.0f) ++inward;
    }
    EXPECT_EQ(inward, 0) << name;
  }
}

}  // namespace
