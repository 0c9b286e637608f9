// UIRaycastResult: one element under a screen point.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/math/Math.h"

namespace engine {

class Canvas;
class Graphic;

struct UIRaycastResult {
  Ref<GameObject> gameObject;  ///< the object holding the graphic that was hit
  Ref<Graphic> graphic;
  Ref<Canvas> canvas;          ///< its root canvas
  Vector2 screenPosition{0.0f, 0.0f};
  int sortingOrder = 0;        ///< of the root canvas
  int order = 0;               ///< drawing order within the canvas

  bool isValid() const { return static_cast<bool>(gameObject); }
};

}  // namespace engine
