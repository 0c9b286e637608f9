// PostEffects: full-screen effects the backend applies after the main camera has drawn.
#pragma once
#include "platform/math/Color.h"

namespace engine {

/// Bloom: bright parts of the picture (above `threshold`, compared with the picture's own
/// values) are blurred and added back, tinted by `color` and scaled by `intensity`. The backend
/// gets these every frame; the main camera's MobileBloom sets them, and the quality level picks
/// how far the blur spreads.
struct BloomSettings {
  bool enabled = false;
  float intensity = 0.0f;
  float threshold = 0.7f;
  Color color = Color::white;
  float blurAmount = 1.0f;
  bool operator==(const BloomSettings&) const = default;
};

class PostEffects {
 public:
  static BloomSettings bloom;
  /// Back to no bloom (a new run, in tests).
  static void Reset() { bloom = {}; }
};

}  // namespace engine
