// PhysicsQueryTree: merging a binary box tree into four-wide nodes.
#include "platform/physics/PhysicsQueryTree.h"

namespace engine {
namespace {

// Packs a binary box tree into nodes of four lanes and measures the result. Build makes the root
// node from the given roots, then works through buildWork_, making a node for each inner lane and
// writing its index back into the parent. Half areas serve both to choose which subtree to open
// and, summed by Cost, to rate the whole tree.
float HalfArea(const PhysicsQueryTree::BinaryNode& node) {
  const Vector3 d = node.max - node.min;
  return d.x * d.y + d.y * d.z + d.z * d.x;
}

}  // namespace

void PhysicsQueryTree::Build(const std::vector<BinaryNode>& binary, const std::vector<uint32_t>& roots) {
  nodes_.clear();
  buildWork_.clear();
  if (roots.empty()) return;

  // Makes one node from up to four binary subtrees, opening the largest inner subtree
  // while there is room, and queues the inner lanes that remain.
  auto makeNode = [&](uint32_t* lanes, int count) {
    // Two inner lanes with half areas 10 and 6 become three by opening the 10; the largest inner
    // lane of those three is opened next. It stops early when only leaves remain.
    while (count < 4) {
      int widest = -1;
      for (int k = 0; k < count; ++k) {
        if (binary[lanes[k]].slot == kNoSlot &&
            (widest < 0 || HalfArea(binary[lanes[k]]) > HalfArea(binary[lanes[widest]]))) {
          widest = k;
        }
      }
      if (widest < 0) break;
      const uint32_t opened = lanes[widest];
      lanes[widest] = opened + 1;
      // One child replaces the opened lane and the other is appended, so used lanes stay
      // contiguous from 0, which Refit relies on.
      lanes[count++] = binary[opened].second;
    }
    const uint32_t at = static_cast<uint32_t>(nodes_.size());
    Node& node = nodes_.emplace_back();
    for (int k = 0; k < 4; ++k) {
      if (k >= count) {
        node.minX[k] = node.minY[k] = node.minZ[k] = node.maxX[k] = node.maxY[k] = node.maxZ[k] = 0.0f;
        node.child[k] = kEmpty;
        continue;
      }
      const BinaryNode& lane = binary[lanes[k]];
      node.minX[k] = lane.min.x;
      node.minY[k] = lane.min.y;
      node.minZ[k] = lane.min.z;
      node.maxX[k] = lane.max.x;
      node.maxY[k] = lane.max.y;
      node.maxZ[k] = lane.max.z;
      if (lane.slot != kNoSlot) {
        // Slots must stay below 0x7FFFFFFF: with the leaf bit set, that value would equal kEmpty.
        node.child[k] = kLeafBit | lane.slot;
      } else {
        node.child[k] = kEmpty;  // filled in when its node is made
        // Node and lane share one number: node 5, lane 2 is stored as 22, and 22 / 4 and 22 % 4
        // give them back.
        buildWork_.push_back({lanes[k], at * 4 + static_cast<uint32_t>(k)});
      }
    }
    return at;
  };

  uint32_t lanes[4];
  int count = 0;
  for (size_t i = 0; i < roots.size() && i < 4; ++i) lanes[count++] = roots[i];
  makeNode(lanes, count);
  while (!buildWork_.empty()) {
    const auto [inner, target] = buildWork_.back();
    buildWork_.pop_back();
    lanes[0] = inner + 1;
    lanes[1] = binary[inner].second;
    const uint32_t at = makeNode(lanes, 2);
    nodes_[target / 4].child[target % 4] = at;
  }
}

float PhysicsQueryTree::Cost() const {
  float cost = 0.0f;
  for (const Node& node : nodes_) {
    for (int k = 0; k < 4; ++k) {
      if (node.child[k] == kEmpty) continue;
      const float dx = node.maxX[k] - node.minX[k];
      const float dy = node.maxY[k] - node.minY[k];
      const float dz = node.maxZ[k] - node.minZ[k];
      cost += dx * dy + dy * dz + dz * dx;
    }
  }
  return cost;
}

}  // namespace engine
