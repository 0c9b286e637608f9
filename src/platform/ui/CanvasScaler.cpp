// CanvasScaler: the scale factor for a screen size.
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace engine {

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
  if (uiScaleMode == EScaleMode::ConstantPixelSize) return std::max(scaleFactor, 1e-4f);
  // An unusable reference size would divide by zero or flip the sign, so the factor falls back to
  // 1.
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
  float byWidth = screen.x / referenceResolution.x;
  float byHeight = screen.y / referenceResolution.y;
  switch (screenMatchMode) {
    case EScreenMatchMode::Expand:
      return std::min(byWidth, byHeight);
    case EScreenMatchMode::Shrink:
      return std::max(byWidth, byHeight);
    case EScreenMatchMode::MatchWidthOrHeight:
      break;
  }
  float match = Mathf::Clamp01(matchWidthOrHeight);
  // Blends the logarithms: ratios 2 and 0.5 at match 0.5 have logs 1 and -1, which average 0, and
  // 2 to the power 0 is 1.
  return std::exp2(Mathf::LerpUnclamped(std::log2(byWidth), std::log2(byHeight), match));
}

}  // namespace engine
