// TextAnchor: the nine places a text or a layout group's children can sit in a rectangle.
#pragma once

namespace engine {

/// Row by row from the top: the column is value % 3, the row value / 3.
enum class ETextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

/// 0 for left, 0.5 for centre, 1 for right.
inline float HorizontalFraction(ETextAnchor anchor) { return static_cast<float>(static_cast<int>(anchor) % 3) * 0.5f; }
/// 0 for upper, 0.5 for middle, 1 for lower (measured downwards from the top).
inline float VerticalFractionFromTop(ETextAnchor anchor) { return static_cast<float>(static_cast<int>(anchor) / 3) * 0.5f; }

}  // namespace engine
