// A fresh world with one canvas (800 x 600 screen, scale 1) and an event system, plus small helpers.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputInjector.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprites.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UITest.h"

namespace uitest {

using namespace engine;

/// Records the pointer events it hears, in order.
class PointerLog : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler {
  ENGINE_COMPONENT(PointerLog)
 public:
  std::vector<std::string> events;
  void OnPointerEnter(PointerEventData&) override { events.push_back("enter"); }
  void OnPointerExit(PointerEventData&) override { events.push_back("exit"); }
  void OnPointerDown(PointerEventData&) override { events.push_back("down"); }
  void OnPointerUp(PointerEventData&) override { events.push_back("up"); }
  void OnPointerClick(PointerEventData&) override { events.push_back("click"); }
  // Gives "enter down up click" for a full tap and an empty string when nothing was heard, so a
  // test can compare a whole sequence at once.
  std::string Joined() const {
    std::string out;
    for (const auto& e : events) out += (out.empty() ? "" : " ") + e;
    return out;
  }
};

/// Something that can be dragged: sums what its drags report.
class DragLog : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
  ENGINE_COMPONENT(DragLog)
 public:
  int begins = 0;
  int ends = 0;
  // Stays at -99 until a drag begins, then holds the pointer id of the latest one.
  int pointer = -99;
  // Adds up over all drags, not just the last.
  Vector2 moved{0.0f, 0.0f};
  void OnBeginDrag(PointerEventData& data) override {
    ++begins;
    pointer = data.pointerId;
  }
  void OnDrag(PointerEventData& data) override { moved += data.delta; }
  void OnEndDrag(PointerEventData&) override { ++ends; }
};

// Lets a test tell whether, and how often, the engine called Update on an object.
class UpdateCounter : public Component {
  ENGINE_COMPONENT(UpdateCounter)
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

/// Places an element by its rectangle relative to the parent's bottom-left corner (screen
/// pixels under the test canvas, which has scale 1).
inline RectTransform* Place(RectTransform* rect, Rect area) {
  // With both anchors on one point the size delta is the element's real size, and with the pivot
  // in its own corner the anchored position is that corner's offset. So {10, 10, 100, 30} covers x
  // 10..110 and y 10..40 of the parent. Anchors set apart would add the parent's size to it.
  rect->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
  rect->SetPivot({0.0f, 0.0f});
  rect->SetSizeDelta(area.size());
  rect->SetAnchoredPosition(area.position());
  return rect;
}

inline Image* BoxIn(GameObject* parent, const std::string& name, Rect area) {
  Image* image = UIFactory::CreateImage(parent, name, area.size());
  Place(image->rectTransform(), area);
  return image;
}

// World, input, screen and font metrics are global state, so each test has to start from a reset.
// A derived fixture that overrides SetUp must call this one first, because canvas and events are
// null until it has run.
class UITestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Reset();
    SceneManager::Reset();
    Input::Reset();
    Input::multiTouchEnabled = true;
    Input::simulateMouseWithTouches = true;
    Sprites::Clear();
    // Null brings back the built-in estimate, on which the widths expected in the text tests are
    // based.
    FontMetrics::SetCurrent(nullptr);
    Screen::width = 800;
    Screen::height = 600;
    Screen::dpi = 160;
    // Created last, so that both objects are made in the clean world with the screen size already
    // set.
    canvas = UIFactory::CreateCanvas("Canvas");
    events = UIFactory::CreateEventSystem();
  }
  void TearDown() override {
    // The reset also serves tests that run later without this fixture, which read the same
    // globals.
    World::Reset();
    Input::Reset();
    FontMetrics::SetCurrent(nullptr);
  }

  static void Frame(int count = 1) {
    // A frame is 1/60 s, so Frame(120) plays two seconds. Injected input takes effect in the frame
    // run after it.
    for (int i = 0; i < count; ++i) World::Frame(1.0 / 60.0);
  }
  // Elements made without a parent go under this object, so their paths start with "Canvas/".
  GameObject* root() const { return canvas->gameObject(); }

  Image* Box(const std::string& name, Rect screen, GameObject* parent = nullptr) { return BoxIn(parent ? parent : root(), name, screen); }
  Button* MakeButton(const std::string& name, Rect screen, int* clicks, GameObject* parent = nullptr) {
    // The name doubles as the label, so a button "Start" also reads "Start".
    Button* button = UIFactory::CreateButton(parent ? parent : root(), name, name);
    Place(button->rectTransform(), screen);
    // The counter is held by pointer and must outlive the button's last click. Pass null when
    // clicks do not matter.
    if (clicks) button->onClick.Subscribe([clicks] { ++*clicks; });
    return button;
  }
  static void Tap(Vector2 at, int finger = 0) {
    // Press and release get a frame each, so the controls see them one after the other.
    InputInjector::PointerDown(finger, at);
    Frame();
    InputInjector::PointerUp(finger, at);
    Frame();
  }

  // Both belong to the world, not to the fixture, and must not be used after TearDown resets it.
  Canvas* canvas = nullptr;
  EventSystem* events = nullptr;
};

}  // namespace uitest
