// AnimationCurve: key ordering and Hermite evaluation.
#include "platform/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace engine {

namespace {

bool EarlierKey(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// Cubic Hermite on one segment: values v0, v1 and slopes m0, m1 (per unit time) over a
// segment `span` long, at fraction s of the way along.
float Hermite(float v0, float m0, float v1, float m1, float span, float s) {
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
  const float h10 = s3 - 2.0f * s2 + s;
  const float h01 = -2.0f * s3 + 3.0f * s2;
  const float h11 = s3 - s2;
  return h00 * v0 + h10 * m0 * span + h01 * v1 + h11 * m1 * span;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  SetKeys(std::move(keys));
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  keys_ = std::move(keys);
  std::stable_sort(keys_.begin(), keys_.end(), EarlierKey);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
  return AnimationCurve({{t0, v, 0.0f, 0.0f}, {t1, v, 0.0f, 0.0f}});
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  // Written as "not after" so that NaN also reads the first value.
  if (!(time > keys_.front().time)) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // The first key after `time`; there is one before it, since time is inside the range.
  const auto after = std::upper_bound(keys_.begin(), keys_.end(), Keyframe{time}, EarlierKey);
  const Keyframe& k1 = *after;
  const Keyframe& k0 = *std::prev(after);
  const float span = k1.time - k0.time;
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
  const float s = (time - k0.time) / span;
  return Hermite(k0.value, k0.outTangent, k1.value, k1.inTangent, span, s);
}

int AnimationCurve::AddKey(const Keyframe& key) {
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), key, EarlierKey);
  if (at != keys_.end() && at->time == key.time) return -1;
  const auto inserted = keys_.insert(at, key);
  return static_cast<int>(inserted - keys_.begin());
}

int AnimationCurve::AddKey(float time, float value) {
  const int index = AddKey(Keyframe{time, value});
  if (index < 0) return index;
  const std::size_t i = static_cast<std::size_t>(index);
  const Keyframe& before = i > 0 ? keys_[i - 1] : keys_[i];
  const Keyframe& after = i + 1 < keys_.size() ? keys_[i + 1] : keys_[i];
  const float span = after.time - before.time;
  const float slope = span > 0.0f ? (after.value - before.value) / span : 0.0f;
  keys_[i].inTangent = slope;
  keys_[i].outTangent = slope;
  return index;
}

void AnimationCurve::RemoveKey(std::size_t index) {
  if (index < keys_.size()) keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace engine
