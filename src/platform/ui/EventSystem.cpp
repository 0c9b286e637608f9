// EventSystem: pointer processing per frame.
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/UIRaycaster.h"

namespace engine {

namespace {
// One slot for the whole program, filled by Awake and emptied by OnDestroy.
Ref<EventSystem>& Current() {
  static Ref<EventSystem> current;
  return current;
}

// Any id other than the right and middle ones counts as Left.
EPointerButton MouseButtonOf(int pointerId) {
  return pointerId == PointerEventData::kMouseRightId    ? EPointerButton::Right
         : pointerId == PointerEventData::kMouseMiddleId ? EPointerButton::Middle
                                                         : EPointerButton::Left;
}
}  // namespace

EventSystem* EventSystem::current() { return Current().Get(); }

// The hook is added once and looks up the current system each frame, so it also serves a system
// created later and skips a disabled one.
void EventSystem::InstallHook() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  World::AddHook(EPhase::FrameStart, kFrameStartOrder, [] {
    if (EventSystem* system = current(); system && system->isActiveAndEnabled()) system->Process();
  });
}

void EventSystem::Awake() {
  // The first system keeps the slot. A second one returns before it claims the slot or installs
  // anything.
  if (EventSystem* existing = current(); existing && existing != this) {
    Log::Warning("A second EventSystem on \"" + gameObject()->name + "\" removes itself");
    Destroy(this);
    return;
  }
  Current() = this;
  Input::Install();
  InstallHook();
}

void EventSystem::OnDisable() {
  // Pointers held while the system goes away are let go without events, at the next frame
  // (a handler running now may be the one that disabled us).
  forgetPointers_ = true;
}

void EventSystem::OnDestroy() {
  // A rejected second system is destroyed too; the check keeps it from emptying the slot that the
  // first one holds.
  if (current() == this) Current() = nullptr;
}

// A pixelDragThreshold of 10 becomes 20 on a screen with twice kReferenceDpi. An unknown dpi of 0
// leaves it unscaled.
float EventSystem::dragThreshold() const {
  float scale = Screen::dpi > 0.0f ? Screen::dpi / kReferenceDpi : 1.0f;
  return static_cast<float>(pixelDragThreshold) * scale;
}

// Creates the record on first use. Negative ids are mouse buttons; fingers count as Left, so
// handlers that accept only the left button also react to touch.
PointerEventData& EventSystem::Pointer(int id) {
  auto [it, added] = pointers_.try_emplace(id);
  if (added) {
    it->second.pointerId = id;
    it->second.button = id < 0 ? MouseButtonOf(id) : EPointerButton::Left;
  }
  return it->second;
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

// [SECTION] Selection

void EventSystem::SetSelectedGameObject(GameObject* object) {
  // OnSelect and OnDeselect handlers may call back in here; the flag stops a nested change from
  // running inside the current one.
  if (selecting_) {
    Log::Warning("SetSelectedGameObject called while a selection is changing; ignored");
    return;
  }
  if (selected_.Get() == object) return;
  selecting_ = true;
  ExecuteEvents::Execute<IDeselectHandler>(selected_.Get(), [](IDeselectHandler& h) { h.OnDeselect(); });
  // Changed between the two calls, so selected_ still holds the old object during OnDeselect and
  // already holds the new one during OnSelect.
  selected_ = object;
  ExecuteEvents::Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
  selecting_ = false;
}

// Compares the nearest select handler, so pressing a child of the selected object keeps the
// selection. It only clears; selecting something new is left to the handlers.
void EventSystem::DeselectIfSelectionChanged(GameObject* over) {
  if (ExecuteEvents::GetEventHandler<ISelectHandler>(over) != selected_.Get()) SetSelectedGameObject(nullptr);
}

// Casts afresh at the pointer's present position instead of using the stored record. An absent
// mouse or unknown finger gives false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  Vector2 position;
  if (pointerId < 0) {
    if (!Input::mousePresent()) return false;
    position = Input::mousePosition();
  } else {
    const auto& touches = Input::touches();
    auto it = std::find_if(touches.begin(), touches.end(), [pointerId](const Touch& t) { return t.fingerId == pointerId; });
    if (it == touches.end()) return false;
    position = it->position;
  }
  return UIRaycaster::Raycast(position).isValid();
}

// [SECTION] The frame

void EventSystem::Process() {
  if (forgetPointers_) {
    pointers_.clear();
    forgetPointers_ = false;
  }
  // Layout must be current before any raycast, or hits would be tested against old rectangles.
  LayoutRebuilder::RebuildIfDirty();
  // Touches simulated from the mouse are left to the mouse path, so one press is not handled
  // twice.
  bool touches = Input::touchCount() > 0 && !Input::touchesFromMouse();
  ReleaseStalePointers(touches);
  if (touches)
    ProcessTouches();
  else if (Input::mousePresent())
    ProcessMouse();
}

// Pointers of the other kind, or fingers that vanished without an Ended phase, are let go.
void EventSystem::ReleaseStalePointers(bool touches) {
  // Ids are gathered first because erasing inside the loop over pointers_ would invalidate its
  // iterator.
  std::vector<int> stale;
  for (auto& [id, data] : pointers_) {
    bool isTouch = id >= 0;
    // Mouse pointers stay while no real touch is active; a finger stays only while it is still in
    // the touch list.
    if (!isTouch && !touches) continue;
    if (isTouch && touches) {
      const auto& list = Input::touches();
      if (std::any_of(list.begin(), list.end(), [id](const Touch& t) { return t.fingerId == id; })) continue;
    }
    stale.push_back(id);
  }
  for (int id : stale) {
    PointerEventData& data = pointers_[id];
    // With eligibility and raycast cleared, the release sends pointer up, end of drag and exits,
    // but no click.
    data.eligibleForClick = false;
    data.pointerCurrentRaycast = {};
    ProcessRelease(data, true);
    pointers_.erase(id);
  }
}

void EventSystem::ProcessTouches() {
  // Iterates over a copy, so the loop does not depend on Input's own list while handlers run.
  std::vector<Touch> touches = Input::touches();
  for (const Touch& touch : touches) {
    // A handler for an earlier finger may have disabled this system.
    if (!isActiveAndEnabled()) return;
    PointerEventData& data = Pointer(touch.fingerId);
    data.used = false;
    data.delta = touch.phase == ETouchPhase::Began ? Vector2(0.0f) : touch.deltaPosition;
    data.position = touch.position;
    data.scrollDelta = {0.0f, 0.0f};
    data.pointerCurrentRaycast = UIRaycaster::Raycast(touch.position);
    bool released = touch.phase == ETouchPhase::Ended || touch.phase == ETouchPhase::Canceled;
    if (touch.phase == ETouchPhase::Began) ProcessPress(data, true);
    if (released) {
      // A cancelled finger still gets its pointer up and end of drag, but never a click.
      if (touch.phase == ETouchPhase::Canceled) data.eligibleForClick = false;
      ProcessRelease(data, true);
      // `data` refers to the erased record from here on, so the loop must move on without touching
      // it.
      pointers_.erase(touch.fingerId);
      continue;
    }
    ProcessMove(data);
    ProcessDrag(data);
  }
}

void EventSystem::ProcessMouse() {
  Vector2 position = Input::mousePosition();
  PointerEventData& left = Pointer(PointerEventData::kMouseLeftId);
  // The left record still holds the position from the last time the mouse was processed, so the
  // delta must be taken before the loop overwrites it: 100 to 104 gives 4.
  Vector2 delta = position - left.position;
  UIRaycastResult hit = UIRaycaster::Raycast(position);
  // Listed in the order of Input's button indexes: 0 left, 1 right, 2 middle.
  constexpr int kIds[] = {PointerEventData::kMouseLeftId, PointerEventData::kMouseRightId, PointerEventData::kMouseMiddleId};
  for (int button = 0; button < Input::kMouseButtonCount; ++button) {
    if (!isActiveAndEnabled()) return;
    PointerEventData& data = Pointer(kIds[button]);
    data.used = false;
    data.position = position;
    data.delta = delta;
    // Only the left pointer carries scrolling and hovering; otherwise each would be reported once
    // per button.
    data.scrollDelta = button == 0 ? Input::mouseScrollDelta() : Vector2(0.0f);
    data.pointerCurrentRaycast = hit;
    // Press comes before release, so a button that goes down and up within one frame still clicks.
    if (Input::GetMouseButtonDown(button)) ProcessPress(data, false);
    if (Input::GetMouseButtonUp(button)) ProcessRelease(data, false);
    if (button == 0) ProcessMove(data);
    if (Input::GetMouseButton(button)) ProcessDrag(data);
    if (button == 0 && data.IsScrolling())
      ExecuteEvents::ExecuteHierarchy<IScrollHandler>(hit.gameObject.Get(), [&data](IScrollHandler& h) { h.OnScroll(data); });
  }
}

void EventSystem::ProcessPress(PointerEventData& data, bool touch) {
  GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
  data.eligibleForClick = true;
  data.delta = {0.0f, 0.0f};
  data.dragging = false;
  // Reset before OnInitializePotentialDrag, whose handler may turn it off to make the drag start
  // at the first movement.
  data.useDragThreshold = true;
  data.pressPosition = data.position;
  data.pointerPressRaycast = data.pointerCurrentRaycast;
  // Runs before the pointer-down event, so an object that selects itself in OnPointerDown is not
  // deselected again.
  DeselectIfSelectionChanged(over);
  // A finger has no hover before it lands, so its enter events are sent here, ahead of the down
  // event.
  if (touch && data.pointerEnter.Get() != over) HandlePointerExitAndEnter(data, over);

  GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, [&data](IPointerDownHandler& h) { h.OnPointerDown(data); });
  // If nothing takes the down event, the nearest click handler is remembered as pressed, so an
  // object that only handles clicks can still be clicked.
  if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  float now = Time::unscaledTime();
  // Counts up when the same object is pressed again within kDoubleClickSeconds of the previous
  // press; another object or a longer gap starts again at 1.
  if (pressed && pressed == data.lastPress.Get() && now - data.clickTime < kDoubleClickSeconds)
    ++data.clickCount;
  else
    data.clickCount = 1;
  data.clickTime = now;
  data.pointerPress = pressed;
  data.rawPointerPress = over;
  // Looked up apart from the press target, so a press on a child can still drag a parent.
  data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
  ExecuteEvents::Execute<IInitializePotentialDragHandler>(data.pointerDrag.Get(),
                                                          [&data](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

// Events go out in a fixed order: up, then click or drop, then end of drag, then hover changes.
void EventSystem::ProcessRelease(PointerEventData& data, bool touch) {
  GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
  GameObject* pressed = data.pointerPress.Get();
  ExecuteEvents::Execute<IPointerUpHandler>(pressed, [&data](IPointerUpHandler& h) { h.OnPointerUp(data); });
  GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  // A click needs the same handler under the pointer at release as at the press. A drop is
  // considered only when there was no click.
  if (pressed && pressed == clickHandler && data.eligibleForClick)
    ExecuteEvents::Execute<IPointerClickHandler>(pressed, [&data](IPointerClickHandler& h) { h.OnPointerClick(data); });
  else if (data.pointerDrag && data.dragging)
    ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, [&data](IDropHandler& h) { h.OnDrop(data); });
  data.eligibleForClick = false;
  data.lastPress = pressed;
  data.pointerPress = nullptr;
  data.rawPointerPress = nullptr;
  // Comes after the drop, so OnDrop still sees `dragging` and `pointerDrag` set.
  if (data.pointerDrag && data.dragging)
    ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.Get(), [&data](IEndDragHandler& h) { h.OnEndDrag(data); });
  data.dragging = false;
  data.pointerDrag = nullptr;
  // A lifted finger hovers over nothing, while the mouse stays over whatever is beneath it.
  if (touch)
    HandlePointerExitAndEnter(data, nullptr);
  else if (over != data.pointerEnter.Get())
    HandlePointerExitAndEnter(data, over);
}

// Runs even when the pointer is still, so an element that moves under it is entered as well.
void EventSystem::ProcessMove(PointerEventData& data) { HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject.Get()); }

void EventSystem::ProcessDrag(PointerEventData& data) {
  float threshold = dragThreshold();
  // Compares squares to avoid a root: an offset of (6, 8) gives 100, which reaches a threshold of
  // 10. It stands before the early return, so straying loses the click even when nothing is
  // draggable.
  if (data.eligibleForClick && Vec2::SqrMagnitude(data.position - data.pressPosition) >= threshold * threshold)
    data.eligibleForClick = false;
  if (!data.IsPointerMoving() || !data.pointerDrag) return;
  if (!data.dragging && (!data.useDragThreshold || Vec2::SqrMagnitude(data.position - data.pressPosition) >= threshold * threshold)) {
    ExecuteEvents::Execute<IBeginDragHandler>(data.pointerDrag.Get(), [&data](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    // Set after the call, so OnBeginDrag still sees `dragging` as false.
    data.dragging = true;
  }
  if (!data.dragging) return;
  // The drag goes to another element than the press: the press ends without a click.
  if (data.pointerPress && data.pointerPress != data.pointerDrag) {
    ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.Get(), [&data](IPointerUpHandler& h) { h.OnPointerUp(data); });
    data.eligibleForClick = false;
    // Cleared so that the later release does not send a second pointer up to this object.
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
  }
  // The frame that begins a drag also delivers its first OnDrag.
  ExecuteEvents::Execute<IDragHandler>(data.pointerDrag.Get(), [&data](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnter) {
  auto exit = [&data](GameObject* go) { ExecuteEvents::Execute<IPointerExitHandler>(go, [&data](IPointerExitHandler& h) { h.OnPointerExit(data); }); };
  // Covers leaving everything and arriving from nothing, including when the entered object has
  // since been destroyed. The list is moved out first, so handlers cannot disturb the loop.
  if (!newEnter || !data.pointerEnter) {
    std::vector<Ref<GameObject>> hovered = std::move(data.hovered);
    data.hovered.clear();
    for (const Ref<GameObject>& go : hovered) exit(go.Get());
    if (!newEnter) {
      data.pointerEnter = nullptr;
      return;
    }
  }
  if (data.pointerEnter.Get() == newEnter) return;

  // Objects above both the old and the new target stay entered.
  GameObject* common = nullptr;
  // Finds the nearest shared ancestor. Moving between two children of one panel exits the first
  // and enters the second, while the panel hears neither.
  for (GameObject* a = data.pointerEnter.Get(); a && !common; a = a->parent())
    for (GameObject* b = newEnter; b; b = b->parent())
      if (a == b) {
        common = a;
        break;
      }
  // Exits run from the old target upward and stop below the shared ancestor.
  for (GameObject* go = data.pointerEnter.Get(); go && go != common; go = go->parent()) {
    exit(go);
    data.hovered.erase(std::remove(data.hovered.begin(), data.hovered.end(), Ref<GameObject>(go)), data.hovered.end());
  }
  // Changed between the exits and the enters, so enter handlers already see the new target.
  data.pointerEnter = newEnter;
  // With no shared ancestor, the new target and all its parents are entered, deepest first.
  for (GameObject* go = newEnter; go && go != common; go = go->parent()) {
    ExecuteEvents::Execute<IPointerEnterHandler>(go, [&data](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
    data.hovered.emplace_back(go);
  }
}

}  // namespace engine
