// RectMask2D: clips everything below an element to the element's rectangle.
#pragma once
#include "platform/engine/GameObject.h"

namespace engine {

/// Children outside the rectangle are neither hit nor drawn; the drawing list carries the
/// clip rectangle (screen pixels) for the backend's scissor. Masks nest by intersection.
class RectMask2D : public Component {
  ENGINE_COMPONENT(RectMask2D)
};

}  // namespace engine
