// UIRaycaster: which interface elements lie under a screen point, topmost first.
//
// The one hit test of the interface: the event system uses it, and a window backend asking
// "is the pointer over the interface?" must use it too. Root canvases are tested by
// sortingOrder then creation order (higher and later on top); within a canvas later elements
// in tree order are on top. An element is hit where a graphic of it with raycastTarget on
// covers the point, unless it or a parent is inactive or squashed (scale 0), a CanvasGroup
// above turns blocksRaycasts off, or a RectMask2D above clips the point away. Selectables
// that are not interactable are still hit (they block what lies below).
#pragma once
#include <vector>

#include "platform/math/Math.h"
#include "platform/ui/UIRaycastResult.h"

namespace engine {

class UIRaycaster {
 public:
  /// Every hit, topmost first. Lays out what changed first.
  static std::vector<UIRaycastResult> RaycastAll(Vector2 screenPosition);
  /// The topmost hit (invalid when nothing is there).
  static UIRaycastResult Raycast(Vector2 screenPosition);
};

}  // namespace engine
