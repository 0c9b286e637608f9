// EffectGeometry: camera-facing strips and billboards for lines, trails, glowing beams and
// particles, built on the CPU each frame into one vertex list.
//
// Strips carry uv.x along the strip (0 at the first point, 1 at the last) and uv.y across it (0
// on one edge, 1 on the other). Beams carry uv.x = -1 .. 0 over the start cap, 0 along the body
// and 0 .. 1 over the end cap, so the glow can round its ends. Billboards carry the corners'
// uv 0..1.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Math.h"

namespace engine {
class LineRenderer;
class ParticleSystem;
struct Particle;
class TrailRenderer;
class VolumetricLine;
}  // namespace engine

namespace backend {

struct EffectVertex {
  engine::Vector3 position;
  engine::Vector2 uv;
  engine::Color color;
};

/// Where the camera is and how it is turned, for facing.
struct EffectCamera {
  engine::Vector3 position{0.0f};
  engine::Vector3 right{1.0f, 0.0f, 0.0f};
  engine::Vector3 up{0.0f, 1.0f, 0.0f};
  engine::Vector3 forward{0.0f, 0.0f, 1.0f};
};

struct StripPoint {
  engine::Vector3 position;
  float width = 1.0f;
  engine::Color color = engine::Color::white;
};

class EffectGeometry {
 public:
  std::vector<EffectVertex> vertices;
  std::vector<uint32_t> indices;

  void Clear() {
    vertices.clear();
    indices.clear();
  }
  uint32_t indexCount() const { return static_cast<uint32_t>(indices.size()); }

  /// A strip through the points, each edge `width / 2` from the middle, facing the camera.
  /// `alongUv` off leaves uv.x at 0 (glowing lines). Nothing for fewer than two points.
  void AddStrip(const std::vector<StripPoint>& points, const EffectCamera& camera, bool loop, bool alongUv);
  void AddLine(const engine::LineRenderer& line, const EffectCamera& camera, bool alongUv);
  void AddTrail(const engine::TrailRenderer& trail, const EffectCamera& camera, bool alongUv);
  void AddBeam(const engine::VolumetricLine& beam, const EffectCamera& camera);
  /// Every live particle as a quad; alpha-blended systems are sorted far to near first.
  /// With `share` below 1 only about that share of the particles is drawn, always the same ones
  /// for as long as they live (chosen by their own number). Returns the particles drawn.
  int AddParticles(const engine::ParticleSystem& system, const EffectCamera& camera, bool sortBackToFront, float share = 1.0f);
  /// Whether the particle at `index` is among the `share` drawn.
  static bool Drawn(const engine::Particle& particle, size_t index, float share);

 private:
  void AddQuad(const engine::Vector3 corners[4], const engine::Color& color);
};

}  // namespace backend
