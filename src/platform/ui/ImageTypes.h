// ImageTypes: how an image fills its rectangle.
#pragma once

namespace engine {

enum class EImageType { Simple, Sliced, Tiled, Filled };

/// Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial90 0..3 the
/// corners bottom-left, top-left, top-right, bottom-right; Radial180 and Radial360 0..3 the
/// sides bottom, left, top, right.
enum class EFillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

}  // namespace engine
