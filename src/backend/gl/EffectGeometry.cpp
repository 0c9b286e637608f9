// EffectGeometry: the strips and quads.
#include "backend/gl/EffectGeometry.h"

#include <algorithm>
#include <numeric>

#include "platform/render/LineRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VolumetricLine.h"

namespace backend {

namespace {

using engine::Vector3;

// Lengths up to this count as zero, both when normalizing and when dropping trail points that
// coincide.
constexpr float kTiny = 1e-6f;

// Returns the fallback for a vector too short to have a direction, where dividing would give NaN
// or huge values. The fallback is returned as it is, so it must already have unit length.
Vector3 SafeNormalize(const Vector3& v, const Vector3& fallback) {
  const float length = glm::length(v);
  return length > kTiny ? v / length : fallback;
}

// The direction across a strip at a point: perpendicular to the strip and to the view ray.
Vector3 Side(const Vector3& tangent, const Vector3& point, const EffectCamera& camera) {
  // A point at the camera itself has no view ray, so the reversed view direction stands in. If the
  // strip points straight at the camera, the cross product vanishes and the camera's up is used.
  const Vector3 toCamera = SafeNormalize(camera.position - point, -camera.forward);
  return SafeNormalize(glm::cross(tangent, toCamera), camera.up);
}

}  // namespace

// Lays two vertices per point, half the width to either side, and joins neighbouring rows with two
// triangles. A loop repeats its first point as an extra row, so the texture can run on to 1 there:
// 4 points give 5 rows, 10 vertices and 24 indices. Fewer than two points add nothing.
void EffectGeometry::AddStrip(const std::vector<StripPoint>& points, const EffectCamera& camera, bool loop, bool alongUv) {
  const size_t count = points.size();
  if (count < 2) return;
  const size_t rows = loop ? count + 1 : count;
  // The buffers are shared by everything added so far, so indices must start from the vertex count
  // before this strip's own vertices go in.
  const uint32_t base = static_cast<uint32_t>(vertices.size());
  for (size_t row = 0; row < rows; ++row) {
    const size_t i = row % count;
    const StripPoint& p = points[i];
    // The direction at a point runs from its previous to its next neighbour, which smooths the
    // corners. An open strip uses the end point itself in place of the missing neighbour; a loop
    // wraps around.
    const Vector3& previous = (i == 0) ? (loop ? points[count - 1].position : p.position) : points[i - 1].position;
    const Vector3& next = (i + 1 == count) ? (loop ? points[0].position : p.position) : points[i + 1].position;
    const Vector3 tangent = SafeNormalize(next - previous, camera.right);
    const Vector3 side = Side(tangent, p.position, camera) * (p.width * 0.5f);
    // Advances evenly per row, whatever the distance between points: five rows get 0, 0.25, 0.5,
    // 0.75 and 1. There are at least two rows, so the divisor is never zero.
    const float along = alongUv ? static_cast<float>(row) / static_cast<float>(rows - 1) : 0.0f;
    vertices.push_back({p.position - side, {along, 0.0f}, p.color});
    vertices.push_back({p.position + side, {along, 1.0f}, p.color});
  }
  for (uint32_t row = 0; row + 1 < rows; ++row) {
    const uint32_t a = base + row * 2;
    indices.insert(indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
  }
}

void EffectGeometry::AddLine(const engine::LineRenderer& line, const EffectCamera& camera, bool alongUv) {
  const int count = line.positionCount();
  if (count < 2) return;
  std::vector<StripPoint> points(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(count - 1);
    points[static_cast<size_t>(i)] = {line.WorldPosition(i), line.WidthAt(t), line.colorGradient.Evaluate(t)};
  }
  AddStrip(points, camera, line.loop, alongUv);
}

void EffectGeometry::AddTrail(const engine::TrailRenderer& trail, const EffectCamera& camera, bool alongUv) {
  const auto& laid = trail.points();
  if (laid.empty()) return;
  // From the object back to the oldest point: that is the direction width and colour run in.
  std::vector<Vector3> path;
  path.reserve(laid.size() + 1);
  path.push_back(trail.transform()->position());
  // Walks from the newest point to the oldest and skips any that coincides with the last one kept,
  // such as a point laid where the object still stands. Such a pair would form a segment without
  // length.
  for (auto it = laid.rbegin(); it != laid.rend(); ++it)
    if (glm::length(it->position - path.back()) > kTiny) path.push_back(it->position);
  if (path.size() < 2) return;
  // Width and colour are spread by distance travelled. Segments of length 1 and 3 give distances
  // 0, 1 and 4, so t is 0, 0.25 and 1, while AddStrip still spaces the texture evenly by row.
  std::vector<float> distance(path.size(), 0.0f);
  for (size_t i = 1; i < path.size(); ++i) distance[i] = distance[i - 1] + glm::length(path[i] - path[i - 1]);
  const float total = std::max(distance.back(), kTiny);
  std::vector<StripPoint> points(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    const float t = distance[i] / total;
    points[i] = {path[i], trail.WidthAt(t), trail.colorGradient.Evaluate(t)};
  }
  AddStrip(points, camera, false, alongUv);
}

// Four rows make three quads: a cap, the body and a cap. Each cap reaches half the width past its
// end, so a beam 10 long and 2 wide covers 12. A beam without length becomes a square along the
// camera's right.
void EffectGeometry::AddBeam(const engine::VolumetricLine& beam, const EffectCamera& camera) {
  const Vector3 start = beam.StartWorld();
  const Vector3 end = beam.EndWorld();
  const Vector3 axis = SafeNormalize(end - start, camera.right);
  const float half = beam.lineWidth * 0.5f;
  const Vector3 middle = (start + end) * 0.5f;
  // One side direction, taken at the middle, serves all four rows, so the edges stay parallel.
  const Vector3 side = Side(axis, middle, camera) * half;
  const Vector3 cap = axis * half;
  const engine::Color color = beam.lineColor;
  const Vector3 rows[4] = {start - cap, start, end, end + cap};
  // The first coordinate stays 0 along the body and runs to -1 or 1 only in the caps, so a shader
  // can tell the ends from the middle.
  const float capUv[4] = {-1.0f, 0.0f, 0.0f, 1.0f};
  const uint32_t base = static_cast<uint32_t>(vertices.size());
  for (int i = 0; i < 4; ++i) {
    vertices.push_back({rows[i] - side, {capUv[i], 0.0f}, color});
    vertices.push_back({rows[i] + side, {capUv[i], 1.0f}, color});
  }
  for (uint32_t row = 0; row < 3; ++row) {
    const uint32_t a = base + row * 2;
    indices.insert(indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
  }
}

// Corners must come in the order bottom left, top left, top right, bottom right, as the texture
// coordinates are tied to that order.
void EffectGeometry::AddQuad(const Vector3 corners[4], const engine::Color& color) {
  const uint32_t base = static_cast<uint32_t>(vertices.size());
  vertices.push_back({corners[0], {0.0f, 0.0f}, color});
  vertices.push_back({corners[1], {0.0f, 1.0f}, color});
  vertices.push_back({corners[2], {1.0f, 1.0f}, color});
  vertices.push_back({corners[3], {1.0f, 0.0f}, color});
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Decides from the particle's own number, so one with a seed gets the same answer every frame and
// does not flicker. Raising the share only adds particles to those already drawn.
bool EffectGeometry::Drawn(const engine::Particle& particle, size_t index, float share) {
  if (share >= 1.0f) return true;
  if (share <= 0.0f) return false;
  // A particle's own number, spread over 0..1 (particles handed in whole keep their places, so
  // their index serves).
  uint32_t h = particle.randomSeed ? particle.randomSeed : static_cast<uint32_t>(index) + 0x9e3779b9u;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  // Compares the low 24 bits, which a float holds exactly, with the share of their range. A share
  // of 0.5 keeps values below 8388608.
  return static_cast<float>(h & 0xffffffu) < share * static_cast<float>(0x1000000);
}

// Adds one quad per drawn particle and returns how many were added. Particles left out by the
// share or with no size are not counted.
int EffectGeometry::AddParticles(const engine::ParticleSystem& system, const EffectCamera& camera, bool sortBackToFront,
                                 float share) {
  const auto& particles = system.particles();
  if (particles.empty()) return 0;
  std::vector<size_t> order;
  order.reserve(particles.size());
  for (size_t i = 0; i < particles.size(); ++i)
    if (Drawn(particles[i], i, share)) order.push_back(i);
  if (order.empty()) return 0;
  // Indexed like the particle list, not like order, so sorting order does not disturb it.
  std::vector<Vector3> world(particles.size());
  for (size_t i = 0; i < particles.size(); ++i) world[i] = system.WorldPosition(particles[i]);
  if (sortBackToFront) {
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      // Depth is measured along the view direction, farthest first. The stable sort keeps
      // particles of equal depth in list order.
      return glm::dot(world[a] - camera.position, camera.forward) > glm::dot(world[b] - camera.position, camera.forward);
    });
  }
  const bool local = system.main.simulationSpace == engine::EParticleSimulationSpace::Local;
  const engine::Transform* transform = system.transform();
  int drawn = 0;
  for (size_t i : order) {
    const engine::Particle& particle = particles[i];
    const float size = system.CurrentSize(particle);
    if (size <= 0.0f) continue;
    const engine::Color color = system.CurrentColor(particle);
    const Vector3& centre = world[i];
    const float h = size * 0.5f;
    Vector3 right = camera.right;
    Vector3 up = camera.up;
    switch (system.renderer.renderMode) {
      case engine::EParticleRenderMode::Billboard:
        break;
      case engine::EParticleRenderMode::HorizontalBillboard:
        right = {1.0f, 0.0f, 0.0f};
        up = {0.0f, 0.0f, 1.0f};
        break;
      case engine::EParticleRenderMode::VerticalBillboard:
        up = {0.0f, 1.0f, 0.0f};
        // Turns about the vertical axis only. Seen from straight above or below, the cross product
        // vanishes and the camera's right is used.
        right = SafeNormalize(glm::cross(up, centre - camera.position), camera.right);
        break;
      case engine::EParticleRenderMode::Stretch: {
        // In local simulation space the velocity is relative to the object and has to be turned
        // into world space to match the centre.
        const Vector3 velocity = local ? transform->TransformDirection(particle.velocity) : particle.velocity;
        const float speed = glm::length(velocity);
        if (speed > kTiny) {
          up = velocity / speed;
          right = Side(up, centre, camera);
          // With size 2, length scale 2, speed 10 and velocity scale 0.1, the quad is 2 * 2 + 10 *
          // 0.1 = 5 long.
          const float length = size * system.renderer.lengthScale + speed * system.renderer.velocityScale;
          // Stretched particles trail behind their heading.
          const Vector3 head = centre;
          const Vector3 tail = centre - up * length;
          const Vector3 corners[4] = {tail - right * h, head - right * h, head + right * h, tail + right * h};
          AddQuad(corners, color);
          ++drawn;
          // Goes on to the next particle, past the square quad below. A particle almost at rest
          // has no heading and gets that square instead.
          continue;
        }
        break;
      }
    }
    const Vector3 corners[4] = {centre - right * h - up * h, centre - right * h + up * h, centre + right * h + up * h,
                                centre + right * h - up * h};
    AddQuad(corners, color);
    ++drawn;
  }
  return drawn;
}

}  // namespace backend
