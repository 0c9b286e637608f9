// PhysicsQueryTree: the packed four-wide box tree the world's ray casts and sphere overlaps
// walk. It is built from a binary tree over the colliders' tight boxes by merging
// each node with its children, so a walk makes half the steps and tests four boxes per step
// from one contiguous block.
#pragma once
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/math/Math.h"

namespace engine {

class PhysicsQueryTree {
 public:
  static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

  /// A binary tree in preorder: an inner node's first child follows it, second names the other.
  struct BinaryNode {
    Vector3 min;
    Vector3 max;
    uint32_t second = 0;
    uint32_t slot = kNoSlot;  // a leaf's collider slot; kNoSlot for inner nodes
  };

  /// roots: the first nodes of up to four binary trees, gathered under one root here.
  void Build(const std::vector<BinaryNode>& binary, const std::vector<uint32_t>& roots);

  /// Keeps the tree's shape and sets every box anew from the leaves': leafBox(slot, min, max)
  /// gives a leaf's box. Returns Cost() of the refitted tree.
  template <class LeafBox>
  float Refit(LeafBox&& leafBox);

  /// The summed half areas of all boxes: how much work a walk may do. A tree refitted as its
  /// leaves move keeps its shape while its boxes grow and overlap, and is worth rebuilding
  /// once this has grown well past its value at the build.
  float Cost() const;

  bool Empty() const { return nodes_.empty(); }

  /// Calls visit(slot) for every leaf whose box the ray (origin, per-axis inverse direction,
  /// zero components given a large finite inverse) meets between 0 and limit. visit may
  /// shorten limit. Not reentrant: walks on one thread share one stack.
  template <class Visit>
  void WalkRay(const Vector3& origin, const Vector3& inverse, const float& limit, Visit&& visit) const;

  /// Calls visit(slot) for every leaf whose box meets the sphere, until visit returns true.
  template <class Visit>
  bool WalkSphere(const Vector3& center, float radius, Visit&& visit) const;

 private:
  static constexpr uint32_t kLeafBit = 0x80000000u;
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;

  // Four children's boxes side by side; a child is a node index, kLeafBit | slot, or kEmpty
  // (whose box is empty at the origin).
  struct alignas(16) Node {
    float minX[4], minY[4], minZ[4];
    float maxX[4], maxY[4], maxZ[4];
    uint32_t child[4];
  };

  static unsigned RayMask(const Node& node, const Vector3& origin, const Vector3& inverse, float limit);
  static unsigned SphereMask(const Node& node, const Vector3& center, float radiusSquared);

  std::vector<Node> nodes_;
  // One walk stack per thread, so that threads may query one built tree at the same time.
  static inline thread_local std::vector<uint32_t> stack_;
  std::vector<std::pair<uint32_t, uint32_t>> buildWork_;  // (binary node, where its index goes)
};

// [SECTION] Refit

template <class LeafBox>
float PhysicsQueryTree::Refit(LeafBox&& leafBox) {
  // Every node comes after its parent, so one backward pass sees children before parents.
  for (size_t i = nodes_.size(); i-- > 0;) {
    Node& node = nodes_[i];
    for (int k = 0; k < 4; ++k) {
      const uint32_t child = node.child[k];
      if (child == kEmpty) continue;
      Vector3 min, max;
      if (child & kLeafBit) {
        leafBox(child & ~kLeafBit, min, max);
      } else {
        // A node's first lane is never empty.
        const Node& inner = nodes_[child];
        min = Vector3(inner.minX[0], inner.minY[0], inner.minZ[0]);
        max = Vector3(inner.maxX[0], inner.maxY[0], inner.maxZ[0]);
        for (int j = 1; j < 4 && inner.child[j] != kEmpty; ++j) {
          min = glm::min(min, Vector3(inner.minX[j], inner.minY[j], inner.minZ[j]));
          max = glm::max(max, Vector3(inner.maxX[j], inner.maxY[j], inner.maxZ[j]));
        }
      }
      node.minX[k] = min.x;
      node.minY[k] = min.y;
      node.minZ[k] = min.z;
      node.maxX[k] = max.x;
      node.maxY[k] = max.y;
      node.maxZ[k] = max.z;
    }
  }
  return Cost();
}

// [SECTION] Walks

inline unsigned PhysicsQueryTree::RayMask(const Node& node, const Vector3& origin, const Vector3& inverse,
                                          float limit) {
#if defined(__SSE2__)
  // Slabs for the four boxes at once. Only the final comparison decides, so the order of
  // the min and max operands does not matter for finite values.
  const __m128 tx0 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(node.minX), _mm_set1_ps(origin.x)), _mm_set1_ps(inverse.x));
  const __m128 tx1 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(node.maxX), _mm_set1_ps(origin.x)), _mm_set1_ps(inverse.x));
  const __m128 ty0 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(node.minY), _mm_set1_ps(origin.y)), _mm_set1_ps(inverse.y));
  const __m128 ty1 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(node.maxY), _mm_set1_ps(origin.y)), _mm_set1_ps(inverse.y));
  const __m128 tz0 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(node.minZ), _mm_set1_ps(origin.z)), _mm_set1_ps(inverse.z));
  const __m128 tz1 = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(node.maxZ), _mm_set1_ps(origin.z)), _mm_set1_ps(inverse.z));
  const __m128 enter = _mm_max_ps(_mm_max_ps(_mm_min_ps(tx0, tx1), _mm_min_ps(ty0, ty1)),
                                  _mm_max_ps(_mm_min_ps(tz0, tz1), _mm_setzero_ps()));
  const __m128 exit = _mm_min_ps(_mm_min_ps(_mm_max_ps(tx0, tx1), _mm_max_ps(ty0, ty1)),
                                 _mm_min_ps(_mm_max_ps(tz0, tz1), _mm_set1_ps(limit)));
  return static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(enter, exit)));
#else
  unsigned mask = 0;
  for (int k = 0; k < 4; ++k) {
    const float ax = (node.minX[k] - origin.x) * inverse.x, bx = (node.maxX[k] - origin.x) * inverse.x;
    const float ay = (node.minY[k] - origin.y) * inverse.y, by = (node.maxY[k] - origin.y) * inverse.y;
    const float az = (node.minZ[k] - origin.z) * inverse.z, bz = (node.maxZ[k] - origin.z) * inverse.z;
    const float enter = std::max(std::max(std::min(ax, bx), std::min(ay, by)), std::max(std::min(az, bz), 0.0f));
    const float exit = std::min(std::min(std::max(ax, bx), std::max(ay, by)), std::min(std::max(az, bz), limit));
    mask |= static_cast<unsigned>(enter <= exit) << k;
  }
  return mask;
#endif
}

inline unsigned PhysicsQueryTree::SphereMask(const Node& node, const Vector3& center, float radiusSquared) {
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps();
  const __m128 cx = _mm_set1_ps(center.x), cy = _mm_set1_ps(center.y), cz = _mm_set1_ps(center.z);
  const __m128 dx =
      _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_load_ps(node.minX), cx), _mm_sub_ps(cx, _mm_load_ps(node.maxX))), zero);
  const __m128 dy =
      _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_load_ps(node.minY), cy), _mm_sub_ps(cy, _mm_load_ps(node.maxY))), zero);
  const __m128 dz =
      _mm_max_ps(_mm_max_ps(_mm_sub_ps(_mm_load_ps(node.minZ), cz), _mm_sub_ps(cz, _mm_load_ps(node.maxZ))), zero);
  const __m128 distanceSquared = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
  return static_cast<unsigned>(_mm_movemask_ps(_mm_cmple_ps(distanceSquared, _mm_set1_ps(radiusSquared))));
#else
  unsigned mask = 0;
  for (int k = 0; k < 4; ++k) {
    const float dx = std::max(std::max(node.minX[k] - center.x, center.x - node.maxX[k]), 0.0f);
    const float dy = std::max(std::max(node.minY[k] - center.y, center.y - node.maxY[k]), 0.0f);
    const float dz = std::max(std::max(node.minZ[k] - center.z, center.z - node.maxZ[k]), 0.0f);
    mask |= static_cast<unsigned>(dx * dx + dy * dy + dz * dz <= radiusSquared) << k;
  }
  return mask;
#endif
}

template <class Visit>
void PhysicsQueryTree::WalkRay(const Vector3& origin, const Vector3& inverse, const float& limit, Visit&& visit) const {
  if (nodes_.empty()) return;
  stack_.clear();
  stack_.push_back(0);
  while (!stack_.empty()) {
    const Node& node = nodes_[stack_.back()];
    stack_.pop_back();
    unsigned mask = RayMask(node, origin, inverse, limit);
    for (int k = 0; mask; ++k, mask >>= 1) {
      if (!(mask & 1u) || node.child[k] == kEmpty) continue;
      if (node.child[k] & kLeafBit) {
        visit(node.child[k] & ~kLeafBit);
      } else {
        stack_.push_back(node.child[k]);
      }
    }
  }
}

template <class Visit>
bool PhysicsQueryTree::WalkSphere(const Vector3& center, float radius, Visit&& visit) const {
  if (nodes_.empty()) return false;
  const float radiusSquared = radius * radius;
  stack_.clear();
  stack_.push_back(0);
  while (!stack_.empty()) {
    const Node& node = nodes_[stack_.back()];
    stack_.pop_back();
    unsigned mask = SphereMask(node, center, radiusSquared);
    for (int k = 0; mask; ++k, mask >>= 1) {
      if (!(mask & 1u) || node.child[k] == kEmpty) continue;
      if (node.child[k] & kLeafBit) {
        if (visit(node.child[k] & ~kLeafBit)) return true;
      } else {
        stack_.push_back(node.child[k]);
      }
    }
  }
  return false;
}

}  // namespace engine
