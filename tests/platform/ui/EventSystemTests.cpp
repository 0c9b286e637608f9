// The event system: clicks, drags, hovering, what blocks the pointer, several fingers at once.
#include <functional>

#include "UIFixture.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/UIDrawList.h"
#include "platform/ui/UIRaycaster.h"

namespace uitest {

// The tests script pointer input through InputInjector or UITest::Click, let frames run so that
// the event system handles it, and then read what reached the elements: click counters, the
// PointerLog and DragLog components, selection and raycast results. Injected input is checked only
// after Frame, while UITest::Click is checked directly. Buttons and the things laid over them
// share the rectangle kPlay, so a click there tells which of them is on top. Tables of cases cover
// releases, covers and locked buttons.
const Rect kPlay{100, 100, 200, 50};
// The middle of kPlay, 100 + 200 / 2 and 100 + 50 / 2; it must change together with that
// rectangle.
const Vector2 kPlayCenter{200, 125};

// Adds nothing to the base, but gives these tests their own suite and the parameterised fixtures
// below a common parent.
class EventSystemTest : public UITestBase {};

TEST_F(EventSystemTest, TapOnAButtonClicksOnceWithEventsInOrder) {
  int clicks = 0;
  Button* play = MakeButton("Play", kPlay, &clicks);
  PointerLog* log = play->gameObject()->AddComponent<PointerLog>();
  EXPECT_TRUE(UITest::Click("Canvas/Play"));
  // The extra frames would expose a click that is delivered twice.
  Frame(3);
  EXPECT_EQ(clicks, 1);
  // The exit at the end belongs to a tap: a lifted finger no longer hovers over anything, unlike a
  // resting mouse.
  EXPECT_EQ(log->Joined(), "enter down up click exit");
}

TEST_F(EventSystemTest, MouseClickWorksLikeATap) {
  int clicks = 0;
  MakeButton("Play", kPlay, &clicks);
  InputInjector::MouseMove(kPlayCenter);
  // Press and release are both injected before any frame runs, so a click that starts and ends
  // within one frame must not be lost.
  InputInjector::MouseDown(0);
  InputInjector::MouseUp(0);
  Frame(2);
  EXPECT_EQ(clicks, 1);
  // The right button does not press buttons.
  InputInjector::MouseDown(1);
  InputInjector::MouseUp(1);
  Frame(2);
  EXPECT_EQ(clicks, 1);
}

struct ReleaseCase {
  const char* name;
  float dpi;
  std::vector<Vector2> path;  // press at the first point, move through the middle, release at the last
  int clicks;
};

class ReleaseCases : public EventSystemTest, public ::testing::WithParamInterface<ReleaseCase> {};

// The path needs at least one point, as front and back are read without a check. With two points
// the loop has nothing to do, and the release alone brings the pointer to its last place.
TEST_P(ReleaseCases, ClickOnlyWhenReleasedOnTheButtonWithoutStraying) {
  // The allowed stray grows with the pixel density: moving from 150 to 165 is 15 pixels, which
  // loses the click at 160 dpi and keeps it at 320.
  Screen::dpi = GetParam().dpi;
  int clicks = 0;
  MakeButton("Play", kPlay, &clicks);
  const auto& path = GetParam().path;
  InputInjector::PointerDown(0, path.front());
  Frame();
  // Each middle point gets a frame of its own, so the stray is noticed even when the pointer comes
  // back, as in DraggedAwayAndBack, which goes 60 pixels out and returns.
  for (size_t i = 1; i + 1 < path.size(); ++i) {
    InputInjector::PointerMove(0, path[i]);
    Frame();
  }
  InputInjector::PointerUp(0, path.back());
  Frame(2);
  EXPECT_EQ(clicks, GetParam().clicks);
}

INSTANTIATE_TEST_SUITE_P(
    EventSystem, ReleaseCases,
    ::testing::Values(ReleaseCase{"SamePlace", 160, {{200, 125}, {200, 125}}, 1},
                      ReleaseCase{"SmallWiggle", 160, {{200, 125}, {205, 128}, {203, 125}}, 1},
                      ReleaseCase{"ReleasedOutside", 160, {{200, 125}, {200, 300}}, 0},
                      ReleaseCase{"DraggedAwayAndBack", 160, {{200, 125}, {260, 125}, {200, 125}}, 0},
                      ReleaseCase{"StrayedPastTheThresholdOnTheButton", 160, {{150, 125}, {165, 125}, {165, 125}}, 0},
                      ReleaseCase{"SameStrayWithinTheHighDpiThreshold", 320, {{150, 125}, {165, 125}, {165, 125}}, 1}),
    [](const auto& info) { return info.param.name; });

// The pointer goes from outside to the panel, to the child, stays in the child, then back the same
// way. Being over a child still counts as being over its parent, so the panel logs one enter and
// one exit for the whole trip and nothing at the child's edge.
TEST_F(EventSystemTest, HoverEntersAndExitsParentsOnlyWhenLeavingThem) {
  Image* panel = Box("Panel", {100, 100, 300, 200});
  Image* child = Box("Child", {50, 50, 50, 50}, panel->gameObject());  // screen (150..200, 150..200)
  PointerLog* panelLog = panel->gameObject()->AddComponent<PointerLog>();
  PointerLog* childLog = child->gameObject()->AddComponent<PointerLog>();
  for (Vector2 p : {Vector2(50, 50), Vector2(120, 120), Vector2(175, 175), Vector2(180, 180), Vector2(120, 120), Vector2(50, 50)}) {
    InputInjector::MouseMove(p);
    Frame();
  }
  EXPECT_EQ(panelLog->Joined(), "enter exit");
  EXPECT_EQ(childLog->Joined(), "enter exit");
}

// [SECTION] What lies over a button

struct CoverCase {
  const char* name;
  std::function<void(GameObject* canvasRoot)> cover;  // puts something over kPlay (or not quite)
  int clicks;
};

class CoverCases : public EventSystemTest, public ::testing::WithParamInterface<CoverCase> {};

// The button is made before the cover runs, so a cover on the same canvas is the later sibling and
// lies on top unless the case moves it.
TEST_P(CoverCases, ClickGetsThroughOrNot) {
  int clicks = 0;
  MakeButton("Play", kPlay, &clicks);
  GetParam().cover(root());
  bool landed = UITest::Click("Canvas/Play");
  EXPECT_EQ(clicks, GetParam().clicks);
  // The result of Click must agree with the counter: it is true only when the click reached the
  // button and not the cover.
  EXPECT_EQ(landed, GetParam().clicks == 1);
}

Image* Cover(GameObject* parent) { return BoxIn(parent, "Cover", kPlay); }

// The order decides against the button's canvas: 1 puts the cover above and -1 below, whenever it
// was created. At 0 the two are level and the canvas created later wins.
void CoverOnOtherCanvas(int sortingOrder) { Cover(UIFactory::CreateCanvas("Overlay", sortingOrder)->gameObject()); }

INSTANTIATE_TEST_SUITE_P(
    EventSystem, CoverCases,
    ::testing::Values(
        CoverCase{"Nothing", [](GameObject*) {}, 1},
        CoverCase{"PanelOnTopBlocks", [](GameObject* r) { Cover(r); }, 0},
        CoverCase{"PanelGroupNotBlockingLetsThrough", [](GameObject* r) { Cover(r)->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, 1},
        CoverCase{"PanelNotARaycastTargetLetsThrough", [](GameObject* r) { Cover(r)->raycastTarget = false; }, 1},
        CoverCase{"EarlierSiblingLiesBelow", [](GameObject* r) { Cover(r)->transform()->SetAsFirstSibling(); }, 1},
        CoverCase{"InactivePanel", [](GameObject* r) { Cover(r)->gameObject()->SetActive(false); }, 1},
        CoverCase{"PanelSquashedOnX", [](GameObject* r) { Cover(r)->transform()->SetLocalScale({0, 1, 1}); }, 1},
        CoverCase{"HigherCanvasBlocks", [](GameObject*) { CoverOnOtherCanvas(1); }, 0},
        CoverCase{"LaterCanvasOfTheSameOrderBlocks", [](GameObject*) { CoverOnOtherCanvas(0); }, 0},
        CoverCase{"LowerCanvasLiesBelowThoughCreatedLater", [](GameObject*) { CoverOnOtherCanvas(-1); }, 1},
        CoverCase{"GroupIgnoringParentsBlocksAgain",
                  [](GameObject* r) {
                    Image* outer = BoxIn(r, "Outer", {0, 0, 800, 600});
                    // With its own image out of the way, Outer affects the result only through its
                    // group, and Cover is the one thing that can block.
                    outer->raycastTarget = false;
                    outer->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
                    // This group sets no blocksRaycasts of its own. Ignoring the parents cuts it
                    // off from Outer's false, so Cover blocks again.
                    Cover(outer->gameObject())->gameObject()->AddComponent<CanvasGroup>()->ignoreParentGroups = true;
                  },
                  0},
        CoverCase{"PanelMaskedAway",
                  [](GameObject* r) {
                    // The window spans 400 to 500 on both axes. The cover's offset of -300 puts it
                    // at 400 - 300 = 100, exactly over the button, so only the mask can keep it
                    // from blocking.
                    Image* window = BoxIn(r, "Window", {400, 400, 100, 100});
                    window->raycastTarget = false;
                    window->gameObject()->AddComponent<RectMask2D>();
                    // Over the button, but outside its mask's window.
                    BoxIn(window->gameObject(), "Cover", {-300, -300, 200, 50});
                  },
                  1}),
    [](const auto& info) { return info.param.name; });

TEST_F(EventSystemTest, SquashedButtonIsNotHitYetKeepsRunning) {
  int clicks = 0;
  Button* play = MakeButton("Play", kPlay, &clicks);
  UpdateCounter* counter = play->gameObject()->AddComponent<UpdateCounter>();
  // A zero on x, on y or on both must have the same effect: no hit and no drawing, while the
  // object stays active.
  for (Vector3 squash : {Vector3(0, 1, 1), Vector3(0, 0, 0), Vector3(1, 0, 1)}) {
    play->transform()->SetLocalScale(squash);
    int before = counter->updates;
    EXPECT_FALSE(UITest::Click("Canvas/Play"));
    EXPECT_EQ(clicks, 0);
    // No Frame is called in this loop, so the updates counted here come from frames that Click
    // runs itself, even when it returns false.
    EXPECT_GT(counter->updates, before);
    EXPECT_TRUE(UIDrawList::Build().ItemsOf(play->gameObject()).empty());
    EXPECT_FALSE(UITest::IsVisible("Canvas/Play"));
  }
  play->transform()->SetLocalScale({1, 1, 1});
  EXPECT_TRUE(UITest::Click("Canvas/Play"));
  // Exactly one click also shows that none of the failed attempts was kept and delivered late.
  EXPECT_EQ(clicks, 1);
}

// The two functions work as a pair and in this order: for GroupAbove, unlock fetches the
// CanvasGroup that lock has added.
struct LockCase {
  const char* name;
  std::function<void(Button*)> lock;
  std::function<void(Button*)> unlock;
};

class LockCases : public EventSystemTest, public ::testing::WithParamInterface<LockCase> {};

// Click returns true while the button is locked, because the pointer did land on it; that it did
// not fire shows only in the counter. The button underneath must stay at 0 throughout, since a
// disabled button still takes the press.
TEST_P(LockCases, NonInteractableButtonBlocksButDoesNotFire) {
  int below = 0;
  int clicks = 0;
  MakeButton("Below", kPlay, &below);
  // Holder gives the top button a parent of its own, so GroupAbove can lock it without touching
  // the button below.
  GameObject* holder = Box("Holder", {0, 0, 800, 600})->gameObject();
  holder->GetComponent<Image>()->raycastTarget = false;
  Button* top = MakeButton("Top", kPlay, &clicks, holder);
  // With no fade the disabled colour is in place at once and can be compared exactly.
  top->colors.fadeDuration = 0;
  GetParam().lock(top);
  EXPECT_TRUE(UITest::Click("Canvas/Holder/Top"));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(below, 0);
  EXPECT_EQ(top->currentSelectionState(), ESelectionState::Disabled);
  EXPECT_EQ(top->targetGraphic->canvasColor(), top->colors.disabledColor);
  GetParam().unlock(top);
  EXPECT_TRUE(UITest::Click("Canvas/Holder/Top"));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(below, 0);
}

INSTANTIATE_TEST_SUITE_P(
    EventSystem, LockCases,
    ::testing::Values(LockCase{"OwnFlag", [](Button* b) { b->SetInteractable(false); }, [](Button* b) { b->SetInteractable(true); }},
                      LockCase{"GroupAbove",
                               [](Button* b) { b->gameObject()->parent()->AddComponent<CanvasGroup>()->interactable = false; },
                               [](Button* b) { b->gameObject()->parent()->GetComponent<CanvasGroup>()->interactable = true; }}),
    [](const auto& info) { return info.param.name; });

// [SECTION] Drags and several fingers

TEST_F(EventSystemTest, TwoFingersDragTwoElementsAtOnce) {
  DragLog* left = Box("Left", {100, 100, 100, 100})->gameObject()->AddComponent<DragLog>();
  DragLog* right = Box("Right", {500, 100, 100, 100})->gameObject()->AddComponent<DragLog>();
  Vector2 a{150, 150}, b{550, 150};
  InputInjector::PointerDown(1, a);
  InputInjector::PointerDown(2, b);
  Frame();
  for (int i = 0; i < 5; ++i) {
    a += Vector2(0, 20);
    b += Vector2(10, 0);
    // Both fingers move before the frame runs, so one frame has to serve two drags without mixing
    // them up.
    InputInjector::PointerMove(1, a);
    InputInjector::PointerMove(2, b);
    Frame();
  }
  InputInjector::PointerUp(1, a);
  InputInjector::PointerUp(2, b);
  Frame();
  // Five steps of 20 up and five of 10 to the right give 100 and 50. The whole way must be
  // counted, including the first step that starts the drag.
  EXPECT_EQ(left->moved, Vector2(0, 100));
  EXPECT_EQ(right->moved, Vector2(50, 0));
  EXPECT_EQ(left->pointer, 1);
  EXPECT_EQ(right->pointer, 2);
  EXPECT_EQ(left->begins, 1);
  EXPECT_EQ(left->ends, 1);
  EXPECT_EQ(right->begins, 1);
  EXPECT_EQ(right->ends, 1);
}

// The distance is measured from the press and not from the last move: 156 is 6 pixels away and
// starts nothing. The next move adds only another 6, but 162 is 12 away and begins the drag.
TEST_F(EventSystemTest, DragStartsOnlyPastTheThreshold) {
  DragLog* log = Box("Handle", {100, 100, 100, 100})->gameObject()->AddComponent<DragLog>();
  InputInjector::PointerDown(0, {150, 150});
  Frame();
  InputInjector::PointerMove(0, {156, 150});
  Frame();
  EXPECT_EQ(log->begins, 0);
  InputInjector::PointerMove(0, {162, 150});
  Frame();
  EXPECT_EQ(log->begins, 1);
  InputInjector::PointerUp(0, {162, 150});
  Frame();
  EXPECT_EQ(log->ends, 1);
}

// [SECTION] Queries and selection

TEST_F(EventSystemTest, PointerOverTheInterface) {
  MakeButton("Play", kPlay, nullptr);
  EXPECT_FALSE(events->IsPointerOverGameObject());
  InputInjector::MouseMove(kPlayCenter);
  Frame();
  EXPECT_TRUE(events->IsPointerOverGameObject());
  InputInjector::MouseMove({700, 500});
  Frame();
  EXPECT_FALSE(events->IsPointerOverGameObject());
  InputInjector::PointerDown(3, kPlayCenter);
  InputInjector::PointerDown(4, {700, 500});
  Frame();
  EXPECT_TRUE(events->IsPointerOverGameObject(3));
  EXPECT_FALSE(events->IsPointerOverGameObject(4));
  // Pointer 5 was never pressed; asking for an unknown id gives false.
  EXPECT_FALSE(events->IsPointerOverGameObject(5));
  // The mouse follows the first finger while real touches exist.
  EXPECT_TRUE(events->IsPointerOverGameObject());
}

// The point (700, 500) lies outside the button with nothing else there, and a press on nothing
// clears the selection.
TEST_F(EventSystemTest, PressSelectsAndPressingNothingDeselects) {
  Button* play = MakeButton("Play", kPlay, nullptr);
  UITest::Click("Canvas/Play");
  EXPECT_EQ(events->currentSelectedGameObject(), play->gameObject());
  UITest::Click(Vector2(700, 500));
  EXPECT_EQ(events->currentSelectedGameObject(), nullptr);
}

TEST_F(EventSystemTest, SecondEventSystemRemovesItself) {
  GameObject* second = UIFactory::CreateEventSystem("Second")->gameObject();
  EXPECT_EQ(EventSystem::current(), events);
  // The second system leaves current alone from the start, but its component is gone only after a
  // frame. Its object stays, which is why it can still be asked for the component.
  Frame();
  EXPECT_EQ(second->GetComponent<EventSystem>(), nullptr);
  // This comes last because events points to a destroyed object from here on. The second system
  // has already removed itself, so nothing takes over and current is null.
  DestroyImmediate(events->gameObject());
  EXPECT_EQ(EventSystem::current(), nullptr);
}

// Hits come in the reverse of drawing order: Front is the later sibling, drawn over Back, and so
// is listed first. A point that meets nothing gives a result that is not valid, rather than an
// error.
TEST_F(EventSystemTest, RaycastListsEverythingUnderThePointTopmostFirst) {
  Image* back = Box("Back", {0, 0, 400, 400});
  Image* front = Box("Front", {100, 100, 100, 100});
  auto hits = UIRaycaster::RaycastAll({150, 150});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject.Get(), front->gameObject());
  EXPECT_EQ(hits[1].gameObject.Get(), back->gameObject());
  EXPECT_FALSE(UIRaycaster::Raycast({700, 700}).isValid());
}

}  // namespace uitest
