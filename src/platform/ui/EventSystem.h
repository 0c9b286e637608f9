// EventSystem: turns this frame's touches and mouse into pointer events on interface elements.
//
// One per scene: the first to wake becomes EventSystem::current(), a second copy destroys
// itself, and destroying the current one clears it. Each frame (a FrameStart hook of order
// kFrameStartOrder, after Input) it hit-tests every pointer with UIRaycaster and sends, to the
// element hit or the nearest parent that handles it (see EventHandlers.h):
//   enter/exit as the element under a pointer changes (touches enter at the press and exit at
//   the release), down at a press, up at the release (on the pressed element), click when the
//   release is over the pressed element and the pointer never strayed past the drag threshold,
//   begin-drag/drag/end-drag on the nearest drag handler once the pointer moves past the
//   threshold (a press taken by a different element is then released without a click), drop at
//   the end of a drag and scroll for the wheel.
// Real touches are pointers by finger id, each finger on its own; without them the mouse is
// pointer -1 (left), -2 (right) and -3 (middle), and hovering sends enter/exit.
#pragma once
#include <map>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/PointerEventData.h"

namespace engine {

class EventSystem : public Component {
  ENGINE_COMPONENT(EventSystem)
 public:
  static constexpr int kFrameStartOrder = 10;
  static constexpr float kDoubleClickSeconds = 0.3f;
  static constexpr float kReferenceDpi = 160.0f;

  static EventSystem* current();

  /// Pixels at 160 dpi; scaled by Screen::dpi.
  int pixelDragThreshold = 10;
  float dragThreshold() const;

  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  /// Deselects the old object and selects the new one (null clears the selection).
  void SetSelectedGameObject(GameObject* object);
  bool alreadySelecting() const { return selecting_; }

  /// Whether an interface element is under the pointer: -1 (default) is the mouse, a finger id
  /// asks about that touch (finger 0 is also the mouse standing in for a finger).
  bool IsPointerOverGameObject(int pointerId = PointerEventData::kMouseLeftId) const;
  /// What the event system knows about a pointer now (null when it is not tracked).
  const PointerEventData* GetPointerData(int pointerId) const;

  /// One frame of pointer input; the hook calls it.
  void Process();

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  PointerEventData& Pointer(int id);
  void ProcessTouches();
  void ProcessMouse();
  void ReleaseStalePointers(bool touches);
  void ProcessPress(PointerEventData& data, bool touch);
  void ProcessRelease(PointerEventData& data, bool touch);
  void ProcessMove(PointerEventData& data);
  void ProcessDrag(PointerEventData& data);
  void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter);
  void DeselectIfSelectionChanged(GameObject* over);
  static void InstallHook();

  std::map<int, PointerEventData> pointers_;
  Ref<GameObject> selected_;
  bool selecting_ = false;
  bool forgetPointers_ = false;
};

}  // namespace engine
