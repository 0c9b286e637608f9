// GlMeshCache: interleaved vertex buffers (position, normal, uv, colour) and index buffers.
#include "backend/gl/GlMeshCache.h"

#include <cstring>

namespace backend {

namespace {
// Keeps a vertex array, vertex buffer and index buffer for each mesh, keyed by the mesh's address.
// Bind compares the stored version and calls Upload only for a new or changed mesh; SetInstances
// fills the matrix buffer that all the vertex arrays share. Collect frees copies whose mesh has
// died. The destructor makes GL calls too, so the context must still be current then.
constexpr int kFloatsPerVertex = 12;  // position 3, normal 3, uv 2, colour 4
constexpr GLsizei kStride = kFloatsPerVertex * sizeof(float);
}  // namespace

GlMeshCache::~GlMeshCache() {
  for (auto& [key, entry] : entries_) Free(entry);
  if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
}

int GlMeshCache::Bind(const std::shared_ptr<engine::Mesh>& mesh) {
  // Nothing is bound here, so the previous vertex array stays current and the caller must skip the
  // draw on 0.
  if (!mesh || mesh->triangles().empty() || mesh->vertices().empty()) return 0;
  Entry& entry = entries_[mesh.get()];
  // An address can be reused by a new mesh after the old one dies. The weak pointer tells them
  // apart even if both carry the same version.
  if (entry.mesh.lock() != mesh || entry.version != mesh->version() || !entry.vao) {
    entry.mesh = mesh;
    entry.version = mesh->version();
    Upload(entry, *mesh);
  }
  glBindVertexArray(entry.vao);
  return entry.indexCount;
}

void GlMeshCache::Upload(Entry& entry, const engine::Mesh& mesh) {
  // The buffer must exist before the attributes are set up, because glVertexAttribPointer records
  // the buffer bound at that moment. SetInstances later replaces only its storage, not its name,
  // so these recordings stay valid.
  if (!instanceBuffer_) glGenBuffers(1, &instanceBuffer_);
  if (!entry.vao) {
    glGenVertexArrays(1, &entry.vao);
    glGenBuffers(1, &entry.vbo);
    glGenBuffers(1, &entry.ebo);
    glBindVertexArray(entry.vao);
    glBindBuffer(GL_ARRAY_BUFFER, entry.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(8 * sizeof(float)));
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // A matrix attribute takes four locations, one per column of 16 bytes: column 2 is location 6
    // at byte 32. The divisor of 1 moves on once per instance instead of once per vertex.
    for (int column = 0; column < 4; ++column) {
      const GLuint location = static_cast<GLuint>(4 + column);
      glEnableVertexAttribArray(location);
      glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(engine::Matrix4),
                            reinterpret_cast<void*>(column * 4 * sizeof(float)));
      glVertexAttribDivisor(location, 1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.ebo);
  }
  const auto& positions = mesh.vertices();
  const auto& normals = mesh.normals();
  const auto& uv = mesh.uv();
  const auto& colors = mesh.colors();
  const size_t count = positions.size();
  std::vector<float> data(count * kFloatsPerVertex);
  for (size_t i = 0; i < count; ++i) {
    float* v = &data[i * kFloatsPerVertex];
    // Missing or short attribute lists are filled in per vertex: normal up, uv zero, colour white.
    const engine::Vector3 n = i < normals.size() ? normals[i] : engine::Vector3(0.0f, 1.0f, 0.0f);
    const engine::Vector2 t = i < uv.size() ? uv[i] : engine::Vector2(0.0f);
    const engine::Color c = i < colors.size() ? colors[i] : engine::Color::white;
    const float values[kFloatsPerVertex] = {positions[i].x, positions[i].y, positions[i].z, n.x, n.y, n.z,
                                            t.x, t.y, c.r, c.g, c.b, c.a};
    std::memcpy(v, values, sizeof values);
  }
  // The index buffer binding belongs to the bound vertex array, so binding this one first keeps
  // another mesh's array from being changed.
  glBindVertexArray(entry.vao);
  glBindBuffer(GL_ARRAY_BUFFER, entry.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.ebo);
  const auto& triangles = mesh.triangles();
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(uint32_t)), triangles.data(),
               GL_STATIC_DRAW);
  entry.indexCount = static_cast<int>(triangles.size());
}

void GlMeshCache::SetInstances(const engine::Matrix4* matrices, int count) {
  const size_t bytes = static_cast<size_t>(count) * sizeof(engine::Matrix4);
  if (!instanceBuffer_) glGenBuffers(1, &instanceBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // A fresh store each time (orphaning), so the driver need not wait for draws still reading it.
  if (bytes > instanceCapacity_) instanceCapacity_ = bytes * 2;
  // Capacity only grows, to twice the need: 100 matrices of 64 bytes ask for 6400 and reserve
  // 12800, so up to 200 fit before it grows again.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), matrices);
}

void GlMeshCache::Collect() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Until this runs, a dead mesh's copy keeps its GPU memory.
    if (it->second.mesh.expired()) {
      Free(it->second);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void GlMeshCache::Free(Entry& entry) {
  if (entry.vao) glDeleteVertexArrays(1, &entry.vao);
  if (entry.vbo) glDeleteBuffers(1, &entry.vbo);
  if (entry.ebo) glDeleteBuffers(1, &entry.ebo);
  entry.vao = entry.vbo = entry.ebo = 0;
}

}  // namespace backend
