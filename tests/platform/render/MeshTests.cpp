// Procedural meshes: bounds, normals and winding agree for every primitive.
#include <cmath>

#include "RenderFixture.h"
#include "platform/engine/Log.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshPrimitives.h"

namespace rendertest {

struct PrimitiveCase {
  const char* name;
  Vector3 size;  // expected bounds size
  float tolerance;
  /// A point the vertex's normal must point away from: the centre of a closed shape, the tube's
  /// centre line of the torus, a point under the plane or behind the quad.
  Vector3 (*inner)(const Vector3& vertex);
};

Vector3 Origin(const Vector3&) { return Vector3(0.0f); }
Vector3 TorusTube(const Vector3& v) {
  const Vector3 ring = Vec3::Normalized(Vector3(v.x, 0.0f, v.z));
  return ring * 0.5f;
}
// Below the surface: the plane's and the quad's normals face +y and -z.
Vector3 BelowPlane(const Vector3& v) { return {v.x, v.y - 1.0f, v.z}; }
Vector3 BehindQuad(const Vector3& v) { return {v.x, v.y, v.z + 1.0f}; }

class PrimitiveTable : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTable, BoundsNormalsAndWindingAgree) {
  const PrimitiveCase& c = GetParam();
  std::shared_ptr<Mesh> mesh = MeshLibrary::Get(c.name);
  ASSERT_TRUE(mesh);
  ASSERT_GT(mesh->triangleCount(), 0);
  ASSERT_EQ(mesh->normals().size(), mesh->vertices().size());
  ASSERT_EQ(mesh->uv().size(), mesh->vertices().size());
  ExpectNear(mesh->bounds().size(), c.size, c.tolerance);
  ExpectNear(mesh->bounds().center, Vector3(0.0f), 1e-4f);

  for (size_t i = 0; i < mesh->vertices().size(); ++i) {
    const Vector3& v = mesh->vertices()[i];
    const Vector3& n = mesh->normals()[i];
    ASSERT_NEAR(Vec3::Magnitude(n), 1.0f, 1e-4f) << c.name << " vertex " << i;
    ASSERT_TRUE(mesh->bounds().Contains(v)) << c.name << " vertex " << i;
    const Vector3 out = v - c.inner(v);
    if (Vec3::SqrMagnitude(out) > 1e-8f) {
      ASSERT_GT(Vec3::Dot(n, out), 0.0f) << c.name << " vertex " << i << " normal points in";
    }
  }
  const auto& tri = mesh->triangles();
  for (size_t t = 0; t < tri.size(); t += 3) {
    const Vector3 a = mesh->vertices()[tri[t]], b = mesh->vertices()[tri[t + 1]], d = mesh->vertices()[tri[t + 2]];
    const Vector3 face = Vec3::Cross(b - a, d - a);
    ASSERT_GT(Vec3::Magnitude(face), 0.0f) << c.name << " triangle " << t / 3 << " has no area";
    const Vector3 normals = mesh->normals()[tri[t]] + mesh->normals()[tri[t + 1]] + mesh->normals()[tri[t + 2]];
    ASSERT_GT(Vec3::Dot(face, normals), 0.0f) << c.name << " triangle " << t / 3 << " winds against its normals";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Render, PrimitiveTable,
    ::testing::Values(PrimitiveCase{"Cube", {1, 1, 1}, 1e-5f, Origin}, PrimitiveCase{"Sphere", {1, 1, 1}, 0.01f, Origin},
                      PrimitiveCase{"Icosphere", {1, 1, 1}, 0.05f, Origin}, PrimitiveCase{"Icosphere0", {1, 1, 1}, 0.2f, Origin},
                      PrimitiveCase{"Cylinder", {1, 2, 1}, 0.01f, Origin}, PrimitiveCase{"Capsule", {1, 2, 1}, 0.01f, Origin},
                      PrimitiveCase{"Cone", {1, 1, 1}, 0.01f, Origin}, PrimitiveCase{"Plane", {10, 0, 10}, 1e-4f, BelowPlane},
                      PrimitiveCase{"Quad", {1, 1, 0}, 1e-5f, BehindQuad}, PrimitiveCase{"Torus", {1.3f, 0.3f, 1.3f}, 0.01f, TorusTube}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mesh, LibraryMeshesAreSharedAndFilterCopiesArePrivate) {
  EXPECT_EQ(MeshLibrary::Get("Cube"), MeshLibrary::Get("Cube"));
  EXPECT_EQ(MeshLibrary::Get("NoSuchMesh"), nullptr);
  EXPECT_GT(MeshLibrary::Get("Icosphere3")->vertexCount(), MeshLibrary::Get("Icosphere2")->vertexCount());

  World::Reset();
  auto* filter = GameObject::Create("Rock")->AddComponent<MeshFilter>();
  ASSERT_TRUE(filter->SetSharedMesh("Cube"));
  std::shared_ptr<Mesh> own = filter->mesh();
  EXPECT_NE(own, MeshLibrary::Get("Cube"));
  const uint64_t before = own->version();
  own->SetVertices(std::vector<Vector3>(own->vertices().size(), Vector3(2.0f)));
  EXPECT_GT(own->version(), before);
  EXPECT_EQ(MeshLibrary::Get("Cube")->bounds().size(), Vector3(1.0f)) << "the library's cube is untouched";
  World::Reset();
}

// The renderer swaps these in for primitives a few pixels across: same shape and size, fewer
// triangles at each level, and never for a mesh that is not the library's own untouched one.
TEST(Mesh, CoarserTessellationsKeepTheShapeWithFewerTriangles) {
  struct Case {
    const char* name;
    int levels;  // detail levels below the full mesh
  };
  for (const Case& c : {Case{"Sphere", 3}, Case{"Icosphere3", 2}, Case{"Cylinder", 3}, Case{"Capsule", 3},
                        Case{"Cone", 3}, Case{"Torus", 3}}) {
    const char* name = c.name;
    std::shared_ptr<Mesh> full = MeshLibrary::Get(name);
    int triangles = full->triangleCount();
    EXPECT_EQ(MeshLibrary::Coarser(full, c.levels + 1), nullptr) << name;
    for (int detail = 1; detail <= c.levels; ++detail) {
      std::shared_ptr<Mesh> coarser = MeshLibrary::Coarser(full, detail);
      ASSERT_TRUE(coarser) << name << " detail " << detail;
      EXPECT_EQ(coarser, MeshLibrary::Coarser(full, detail)) << name << " is made once";
      EXPECT_LT(coarser->triangleCount(), triangles) << name << " detail " << detail;
      // Six segments round leave a hexagon: 0.87 of the circle's width across its flats.
      ExpectNear(coarser->bounds().size(), full->bounds().size(), 0.14f);
      ExpectNear(coarser->bounds().center, full->bounds().center, 1e-4f);
      EXPECT_EQ(coarser->normals().size(), coarser->vertices().size());
      triangles = coarser->triangleCount();
    }
  }
  std::shared_ptr<Mesh> sphere = MeshLibrary::Get("Sphere");
  EXPECT_EQ(MeshLibrary::Coarser(sphere, 0), nullptr);
  EXPECT_EQ(MeshLibrary::Coarser(sphere, MeshLibrary::kDetailLevels), nullptr);
  EXPECT_EQ(MeshLibrary::Coarser(MeshLibrary::Get("Cube"), 2), nullptr) << "a cube has nothing to leave out";
  EXPECT_EQ(MeshLibrary::Coarser(nullptr, 1), nullptr);
  // A copy of the sphere, a mesh registered over a built-in name, a built-in edited in place.
  EXPECT_EQ(MeshLibrary::Coarser(std::make_shared<Mesh>(*sphere), 2), nullptr);
  MeshLibrary::Register("Icosphere4", std::make_shared<Mesh>(MeshPrimitives::Cube()));
  EXPECT_EQ(MeshLibrary::Coarser(MeshLibrary::Get("Icosphere4"), 2), nullptr);
  std::shared_ptr<Mesh> edited = MeshLibrary::Get("Icosphere5");
  ASSERT_TRUE(MeshLibrary::Coarser(edited, 2));
  edited->SetVertices(edited->vertices());
  EXPECT_EQ(MeshLibrary::Coarser(edited, 2), nullptr);
}

TEST(Mesh, TrianglesPastTheVerticesAreRefusedAndNormalsRecalculate) {
  LogCapture log;
  Mesh mesh("Tri");
  mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
  EXPECT_FALSE(mesh.SetTriangles({0, 1, 3}));
  EXPECT_FALSE(mesh.SetTriangles({0, 1}));
  EXPECT_EQ(mesh.triangleCount(), 0);
  ASSERT_TRUE(mesh.SetTriangles({0, 1, 2}));
  mesh.RecalculateNormals();
  // Clockwise from the front (-z side) in the game's left-handed frame: the normal faces -z.
  for (const Vector3& n : mesh.normals()) ExpectNear(n, {0, 0, -1}, 1e-6f);
  EXPECT_TRUE(log.Contains("past the 3 vertices"));
}

}  // namespace rendertest
