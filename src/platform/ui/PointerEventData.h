// PointerEventData: what the event system knows about one pointer (a finger or a mouse button).
#pragma once
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/math/Math.h"
#include "platform/ui/UIRaycastResult.h"

namespace engine {

enum class EPointerButton { Left, Right, Middle };

struct PointerEventData {
  /// Touches use their finger id; the mouse buttons are kMouseLeftId, kMouseRightId, kMouseMiddleId.
  static constexpr int kMouseLeftId = -1;
  static constexpr int kMouseRightId = -2;
  static constexpr int kMouseMiddleId = -3;

  int pointerId = kMouseLeftId;
  EPointerButton button = EPointerButton::Left;
  Vector2 position{0.0f, 0.0f};       ///< screen pixels, origin bottom-left
  Vector2 delta{0.0f, 0.0f};          ///< movement since the last frame
  Vector2 pressPosition{0.0f, 0.0f};
  Vector2 scrollDelta{0.0f, 0.0f};
  int clickCount = 0;                 ///< 2 for a double click (presses within 0.3 s real time)
  float clickTime = 0.0f;
  bool dragging = false;
  bool eligibleForClick = false;      ///< cleared once the pointer strays past the drag threshold
  /// A drag handler may clear this (in OnInitializePotentialDrag) to start dragging at the first move.
  bool useDragThreshold = true;
  bool used = false;

  Ref<GameObject> pointerEnter;       ///< the object under the pointer
  Ref<GameObject> pointerPress;       ///< the object that took the press
  Ref<GameObject> rawPointerPress;    ///< the object hit by the press, handler or not
  Ref<GameObject> lastPress;
  Ref<GameObject> pointerDrag;        ///< the object that takes the drag
  UIRaycastResult pointerCurrentRaycast;
  UIRaycastResult pointerPressRaycast;
  std::vector<Ref<GameObject>> hovered;  ///< pointerEnter and the parents that got OnPointerEnter

  void Use() { used = true; }
  bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
  bool IsScrolling() const { return scrollDelta.x != 0.0f || scrollDelta.y != 0.0f; }
};

}  // namespace engine
