// UITest: taps, drags and reads through the real input and event path.
#include "platform/ui/UITest.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/input/InputInjector.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIPath.h"
#include "platform/ui/UIRaycaster.h"
#include "platform/ui/UITraversal.h"

namespace engine {

// Turns element paths into screen points and plays pointer input there, running a world frame
// after each injected event so that presses, moves and releases are handled separately. The path
// versions of Click and Drag decide whether they land before pressing, then pass the point to the
// point versions. Frame length and pointer id are shared by all calls, so a changed value stays in
// force for later ones.
float UITest::frameSeconds = 1.0f / 60.0f;
int UITest::pointerId = 0;

namespace {
GameObject* Require(std::string_view path) {
  // Inactive elements count as found, so Click and Drag still play their input at such a place and
  // return false, without this warning.
  GameObject* object = UIPath::Find(path, true);
  if (!object) Log::Warning("UITest: no element at \"" + std::string(path) + "\"");
  return object;
}

void WarnWithoutEventSystem() {
  if (!EventSystem::current()) Log::Warning("UITest: no EventSystem, so taps reach no element");
}

bool LandsOn(Vector2 point, const GameObject* element) {
  GameObject* hit = UITest::TopmostAt(point);
  // A hit on a descendant counts too: the topmost graphic at a button's centre may be its label.
  return hit && hit->transform().IsChildOf(&element->transform());
}
}  // namespace

std::optional<Vector2> UITest::ScreenCenter(std::string_view path) {
  GameObject* object = UIPath::Find(path, true);
  if (!object) return std::nullopt;
  // Brings layout up to date first, otherwise the centre could come from an old rectangle.
  Canvas::ForceUpdateCanvases();
  RectTransform* rect = object->GetComponent<RectTransform>();
  if (!rect) return Vector2(object->transform().position());
  return rect->LocalToScreen(rect->rect().center());
}

GameObject* UITest::TopmostAt(Vector2 point) { return UIRaycaster::Raycast(point).gameObject.Get(); }

bool UITest::Click(std::string_view path) {
  GameObject* element = Require(path);
  if (!element) return false;
  // The dereference relies on Require having just found the same path, since ScreenCenter is empty
  // only when that look-up fails.
  Vector2 center = *ScreenCenter(path);
  // Checked before the tap, because the tap's own handlers may move, hide or destroy the element.
  bool landed = element->activeInHierarchy() && LandsOn(center, element);
  Click(center);
  return landed;
}

bool UITest::Click(Vector2 point) {
  WarnWithoutEventSystem();
  bool hit = TopmostAt(point) != nullptr;
  InputInjector::PointerDown(pointerId, point);
  World::Frame(frameSeconds);
  InputInjector::PointerUp(pointerId, point);
  World::Frame(frameSeconds);
  return hit;
}

bool UITest::Drag(std::string_view path, Vector2 delta, int frames) {
  GameObject* element = Require(path);
  if (!element) return false;
  Vector2 start = *ScreenCenter(path);
  bool landed = element->activeInHierarchy() && LandsOn(start, element);
  Drag(start, delta, frames);
  return landed;
}

void UITest::Drag(Vector2 from, Vector2 delta, int frames) {
  WarnWithoutEventSystem();
  // Zero or negative counts become one step, which also keeps the division below valid.
  frames = std::max(frames, 1);
  InputInjector::PointerDown(pointerId, from);
  World::Frame(frameSeconds);
  for (int i = 1; i <= frames; ++i) {
    // Each position is computed from the start, so rounding does not add up. A delta of 100 in 10
    // frames gives offsets 10, 20 and so on to 100.
    InputInjector::PointerMove(pointerId, from + delta * (static_cast<float>(i) / static_cast<float>(frames)));
    World::Frame(frameSeconds);
  }
  InputInjector::PointerUp(pointerId, from + delta);
  World::Frame(frameSeconds);
}

std::string UITest::TextOf(std::string_view path) {
  GameObject* object = UIPath::Find(path, true);
  if (!object) return {};
  // The field is asked first because the first Text below it may be the placeholder, as it is in
  // fields built by UIFactory.
  if (InputField* field = object->GetComponent<InputField>()) return field->text();
  if (Text* text = object->GetComponentInChildren<Text>(true)) return text->text;
  return {};
}

bool UITest::IsVisible(std::string_view path) {
  GameObject* object = UIPath::Find(path, true);
  if (!object || !object->activeInHierarchy()) return false;
  for (const GameObject* go = object; go; go = go->parent()) {
    // Stops before testing the root canvas's own scale, just as the walk does not test its root.
    if (const Canvas* canvas = go->GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) break;
    if (UITraversal::HasZeroScale(go)) return false;
  }
  // Only group alpha counts here; a graphic whose own colour is transparent is still reported
  // visible.
  return CanvasGroup::StateAt(object).alpha > 0.0f;
}

}  // namespace engine
