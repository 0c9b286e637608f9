// LayoutUtility: the sizes layout reads from an element, and the fingerprint used to notice changes.
#pragma once
#include <cstdint>
#include <cstring>

#include "platform/math/Math.h"

namespace engine {

class GameObject;
class RectTransform;

class LayoutUtility {
 public:
  /// axis 0 is the width, 1 the height; elements with no opinion give 0.
  static float GetMinSize(const RectTransform* rect, int axis);
  /// Never below the minimum size.
  static float GetPreferredSize(const RectTransform* rect, int axis);
  static float GetFlexibleSize(const RectTransform* rect, int axis);
  /// An enabled element on the object asks to be left out of its parent's layout.
  static bool IgnoresLayout(const GameObject* object);
};

/// FNV-1a over the values a layout depends on.
class LayoutHasher {
 public:
  void Add(uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      value_ ^= (v >> (i * 8)) & 0xFF;
      value_ *= 1099511628211ull;
    }
  }
  void Add(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Add(static_cast<uint64_t>(bits));
  }
  void Add(int i) { Add(static_cast<uint64_t>(static_cast<uint32_t>(i))); }
  void Add(bool b) { Add(static_cast<uint64_t>(b ? 1 : 0)); }
  void Add(Vector2 v) {
    Add(v.x);
    Add(v.y);
  }
  void Add(Vector3 v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  /// The placement, scale and layout sizes of a child, as its parent's layout sees it.
  void AddChild(const RectTransform* child);
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 14695981039346656037ull;
};

}  // namespace engine
