// Gradient: key sorting and evaluation.
#include "platform/render/Gradient.h"

#include <algorithm>

#include "platform/math/Math.h"

namespace engine {

namespace {

// The keyed value at `time`: held before the first and after the last key, blended (or, in
// fixed mode, the next key's value) between.
template <class Key, class Value, class Get>
Value Sample(const std::vector<Key>& keys, float time, EGradientMode mode, Value none, Get get) {
  if (keys.empty()) return none;
  if (!(time > keys.front().time)) return get(keys.front());
  if (time >= keys.back().time) return get(keys.back());
  size_t next = 1;
  while (keys[next].time < time) ++next;
  const Key& a = keys[next - 1];
  const Key& b = keys[next];
  if (mode == EGradientMode::Fixed) return get(b);
  const float t = Mathf::InverseLerp(a.time, b.time, time);
  return get(a) + (get(b) - get(a)) * t;
}

}  // namespace

Gradient Gradient::TwoColors(const Color& from, const Color& to) {
  Gradient g;
  g.SetKeys({{from, 0.0f}, {to, 1.0f}}, {{from.a, 0.0f}, {to.a, 1.0f}});
  return g;
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  colorKeys_ = std::move(colorKeys);
  alphaKeys_ = std::move(alphaKeys);
  std::stable_sort(colorKeys_.begin(), colorKeys_.end(), [](auto& a, auto& b) { return a.time < b.time; });
  std::stable_sort(alphaKeys_.begin(), alphaKeys_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

Color Gradient::Evaluate(float time) const {
  Color rgb = Sample(colorKeys_, time, mode, Color::white, [](const GradientColorKey& k) { return k.color; });
  rgb.a = Sample(alphaKeys_, time, mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
  return rgb;
}

}  // namespace engine
