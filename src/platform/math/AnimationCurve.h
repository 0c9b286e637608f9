// AnimationCurve: a value over time, cubic Hermite between keyframes.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine {

/// A point on a curve. Tangents are slopes (value per unit time) on each side of the key;
/// an infinite tangent makes the segment on that side a step that holds the earlier value.
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;

  bool operator==(const Keyframe&) const = default;
};

/// Keys are kept sorted by time. Before the first key the curve holds the first value,
/// after the last key the last value; an empty curve is 0 everywhere.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  /// Keys in any order; they are sorted by time (keys with equal times keep their order).
  explicit AnimationCurve(std::vector<Keyframe> keys);
  AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

  /// Straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  /// Flat at both ends, S-shaped between.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  /// v from t0 to t1 (and, held, beyond).
  static AnimationCurve Constant(float t0, float t1, float v);

  float Evaluate(float time) const;

  /// Inserts in time order and returns the new key's index, or -1 (and changes nothing)
  /// when a key already sits at exactly that time.
  int AddKey(const Keyframe& key);
  /// As AddKey(Keyframe), with both tangents the slope between the neighbouring keys
  /// (towards the single neighbour at an end; flat for the only key).
  int AddKey(float time, float value);
  void RemoveKey(std::size_t index);
  void SetKeys(std::vector<Keyframe> keys);

  const std::vector<Keyframe>& keys() const { return keys_; }
  std::size_t length() const { return keys_.size(); }
  const Keyframe& operator[](std::size_t index) const { return keys_[index]; }

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
