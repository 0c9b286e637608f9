// Gradient: colour and alpha keys over 0..1, for lines, trails and particle colour over life.
#pragma once
#include <vector>

#include "platform/math/Color.h"

namespace engine {

struct GradientColorKey {
  Color color;
  float time = 0.0f;
};

struct GradientAlphaKey {
  float alpha = 1.0f;
  float time = 0.0f;
};

enum class EGradientMode { Blend, Fixed };

/// Colour and alpha are keyed separately. Before the first key a channel holds the first key's
/// value, after the last the last's; with no keys colour is white and alpha 1.
class Gradient {
 public:
  Gradient() = default;
  /// From `from` at 0 to `to` at 1, alpha included.
  static Gradient TwoColors(const Color& from, const Color& to);

  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }

  Color Evaluate(float time) const;

  EGradientMode mode = EGradientMode::Blend;

 private:
  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace engine
