// Input: touch phases across frames, one-frame downs and ups, the mouse as finger 0, typed text.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/engine/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputInjector.h"

namespace {

using namespace engine;

// Drives the input system the way a platform layer would: a test queues events through
// InputInjector, Frame() advances the world by one step, and the Input queries then show that
// frame's result. Queue, flags and device state are static, so SetUp and TearDown clear them
// around each test. The touch scripts feed the same loop from a table of steps, while the
// remaining fixture tests write their frames out by hand. Nothing queued shows up in the queries
// until Frame() has run.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World::Reset();
    Input::Reset();
    Input::multiTouchEnabled = true;
    Input::simulateMouseWithTouches = true;
  }
  void TearDown() override {
    Input::Reset();
    World::Reset();
  }
  static void Frame() { World::Frame(1.0 / 60.0); }
};

// [SECTION] Touches

struct TouchStep {
  // Runs before the frame is advanced. An empty function means a frame without new events, which
  // is how the scripts check what persists or expires by itself.
  std::function<void()> inject;
  // The complete touch list after the frame, in index order. An empty list demands a touch count
  // of 0.
  std::vector<Touch> expected;
};

struct TouchScript {
  // Becomes the suffix of the generated test name, so GoogleTest needs it to be unique within the
  // suite and made of letters and digits.
  const char* name;
  // One entry per frame. Touch state carries over from step to step, so inserting or removing an
  // entry shifts everything expected after it.
  std::vector<TouchStep> steps;
};

class TouchPhases : public InputTest, public ::testing::WithParamInterface<TouchScript> {};

TEST_P(TouchPhases, FrameByFrame) {
  const auto& steps = GetParam().steps;
  for (size_t frame = 0; frame < steps.size(); ++frame) {
    // Calling an empty std::function throws, so steps written with nullptr have to be skipped
    // here.
    if (steps[frame].inject) steps[frame].inject();
    Frame();
    const auto& expected = steps[frame].expected;
    // Fatal on purpose: with the wrong count, the per-index comparisons below would only report
    // misleading follow-up failures.
    ASSERT_EQ(Input::touchCount(), static_cast<int>(expected.size())) << "frame " << frame;
    for (size_t i = 0; i < expected.size(); ++i) {
      Touch t = Input::GetTouch(static_cast<int>(i));
      // Exact comparison works for the vectors too, because the scripts use small whole
      // coordinates whose differences floats hold exactly.
      EXPECT_EQ(t.fingerId, expected[i].fingerId) << "frame " << frame;
      EXPECT_EQ(t.phase, expected[i].phase) << "frame " << frame << " finger " << t.fingerId;
      EXPECT_EQ(t.position, expected[i].position) << "frame " << frame;
      EXPECT_EQ(t.deltaPosition, expected[i].deltaPosition) << "frame " << frame;
    }
  }
}

using P = ETouchPhase;
const Vector2 kZero{0.0f, 0.0f};

INSTANTIATE_TEST_SUITE_P(
    Input, TouchPhases,
    ::testing::Values(
        TouchScript{"PressHoldMoveRelease",
                    {{[] { InputInjector::PointerDown(0, {10, 10}); }, {{0, P::Began, {10, 10}, kZero}}},
                     {nullptr, {{0, P::Stationary, {10, 10}, kZero}}},
                     {[] { InputInjector::PointerMove(0, {15, 12}); }, {{0, P::Moved, {15, 12}, {5, 2}}}},
                     {nullptr, {{0, P::Stationary, {15, 12}, kZero}}},
                     {[] { InputInjector::PointerUp(0, {20, 12}); }, {{0, P::Ended, {20, 12}, {5, 0}}}},
                     {nullptr, {}}}},
        // A tap faster than a frame still shows a Began frame and then an Ended frame.
        TouchScript{"DownAndUpBeforeOneFrame",
                    {{[] {
                        // Finger id and touch index are separate things: this finger is read back
                        // at index 0 but keeps its id of 3.
                        InputInjector::PointerDown(3, {1, 1});
                        InputInjector::PointerUp(3, {1, 1});
                      },
                      {{3, P::Began, {1, 1}, kZero}}},
                     {nullptr, {{3, P::Ended, {1, 1}, kZero}}},
                     {nullptr, {}}}},
        TouchScript{"MovesWithinOneFrameAddUp",
                    {{[] { InputInjector::PointerDown(0, {0, 0}); }, {{0, P::Began, {0, 0}, kZero}}},
                     {[] {
                        // The delta is measured from the previous frame's position, so (0, 0) to
                        // (4, 7) gives (4, 7). Measured from the last move alone it would be (0,
                        // 7).
                        InputInjector::PointerMove(0, {4, 0});
                        InputInjector::PointerMove(0, {4, 7});
                      },
                      {{0, P::Moved, {4, 7}, {4, 7}}}}}},
        TouchScript{"TwoFingersKeepTheirOwnPhases",
                    {{[] {
                        InputInjector::PointerDown(0, {0, 0});
                        // Index order follows the order of the presses. Once finger 0 has gone,
                        // finger 1 moves down to index 0, as the last step of this script expects.
                        InputInjector::PointerDown(1, {50, 50});
                      },
                      {{0, P::Began, {0, 0}, kZero}, {1, P::Began, {50, 50}, kZero}}},
                     {[] { InputInjector::PointerMove(1, {60, 50}); }, {{0, P::Stationary, {0, 0}, kZero}, {1, P::Moved, {60, 50}, {10, 0}}}},
                     {[] { InputInjector::PointerUp(0, {0, 0}); }, {{0, P::Ended, {0, 0}, kZero}, {1, P::Stationary, {60, 50}, kZero}}},
                     {nullptr, {{1, P::Stationary, {60, 50}, kZero}}}}},
        TouchScript{"CancelledFingerLeavesAfterOneFrame",
                    {{[] { InputInjector::PointerDown(2, {5, 5}); }, {{2, P::Began, {5, 5}, kZero}}},
                     {[] { InputInjector::PointerCancel(2); }, {{2, P::Canceled, {5, 5}, kZero}}},
                     {nullptr, {}}}},
        // A finger lifted and put down again before one frame: the new press waits a frame.
        TouchScript{"ReleaseThenPressAgainInOneBatch",
                    {{[] { InputInjector::PointerDown(0, {0, 0}); }, {{0, P::Began, {0, 0}, kZero}}},
                     {[] {
                        // One finger can show just one phase per frame. Handling both events at
                        // once would lose either the Ended or the new Began.
                        InputInjector::PointerUp(0, {0, 0});
                        InputInjector::PointerDown(0, {9, 9});
                      },
                      {{0, P::Ended, {0, 0}, kZero}}},
                     {nullptr, {{0, P::Began, {9, 9}, kZero}}}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(InputTest, OnlyTheFirstFingerWithoutMultiTouch) {
  // The flag must be off before the presses are queued and the frame runs. Finger 4 wins because
  // it was pressed first.
  Input::multiTouchEnabled = false;
  InputInjector::PointerDown(4, {1, 1});
  InputInjector::PointerDown(5, {2, 2});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
}

TEST_F(InputTest, BadTouchIndexGivesNoFinger) {
  Frame();
  // With no touches, index 0 is already past the end. It gets the same -1 marker as a negative
  // index.
  EXPECT_EQ(Input::GetTouch(0).fingerId, -1);
  EXPECT_EQ(Input::GetTouch(-1).fingerId, -1);
}

// Negative ids belong to the mouse buttons in the event system.
TEST_F(InputTest, NegativeFingersAndUnknownButtonsAreRefused) {
  InputInjector::PointerDown(-1, {1, 1});
  InputInjector::MouseDown(3);
  InputInjector::KeyDown(EKeyCode::Count);
  // Checked before the frame runs, which proves the events were turned away when injected and not
  // dropped later during processing.
  EXPECT_EQ(InputInjector::pendingCount(), 0u);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

// [SECTION] Mouse and fingers standing in for each other

TEST_F(InputTest, MouseIsFingerZeroWithoutRealTouches) {
  // The move comes before the press so that the finger begins at (100, 200).
  InputInjector::MouseMove({100, 200});
  InputInjector::MouseDown(0);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_TRUE(Input::touchesFromMouse());
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(0).phase, ETouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 200));

  InputInjector::MouseMove({110, 195});
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, ETouchPhase::Moved);
  // 110 - 100 = 10 and 195 - 200 = -5, the same frame-to-frame delta a real finger gets.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, -5));

  InputInjector::MouseUp(0);
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, ETouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, RightButtonAndHoverAreNoFinger) {
  InputInjector::MouseMove({5, 5});
  InputInjector::MouseDown(1);
  Frame();
  // Button 1 still works as a mouse button, but only button 0 stands in for a finger.
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_TRUE(Input::mousePresent());
}

TEST_F(InputTest, RealTouchesWinAndTheMouseFollowsTheFirstFinger) {
  // Leaves a real mouse position behind, so the end of the test can tell whether it comes back
  // after the finger has gone.
  InputInjector::MouseMove({1, 1});
  Frame();
  InputInjector::PointerDown(7, {300, 40});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_FALSE(Input::touchesFromMouse());
  EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), Vector2(300, 40));
  InputInjector::PointerUp(7, {300, 40});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  Frame();
  EXPECT_FALSE(Input::GetMouseButton(0));
  // The finger overrode the mouse position without overwriting it: (1, 1) returns one frame after
  // the release.
  EXPECT_EQ(Input::mousePosition(), Vector2(1, 1));
}

TEST_F(InputTest, NoStandInsWhenSimulationIsOff) {
  Input::simulateMouseWithTouches = false;
  InputInjector::MouseDown(0);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  // Sharing a frame with the finger press separates the two sources: the real mouse release is
  // reported, the finger adds no button press.
  InputInjector::MouseUp(0);
  InputInjector::PointerDown(0, {9, 9});
  Frame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, ScrollLastsOneFrameAndAddsUp) {
  InputInjector::Scroll({0, 1});
  InputInjector::Scroll({0, 2});
  Frame();
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 3));
  Frame();
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));
}

// [SECTION] Keys and text

TEST_F(InputTest, KeyDownAndUpLastExactlyOneFrame) {
  InputInjector::KeyDown(EKeyCode::Escape);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(EKeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(EKeyCode::Escape));
  EXPECT_TRUE(Input::anyKeyDown());
  Frame();
  EXPECT_FALSE(Input::GetKeyDown(EKeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(EKeyCode::Escape));
  InputInjector::KeyUp(EKeyCode::Escape);
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(EKeyCode::Escape));
  EXPECT_FALSE(Input::GetKey(EKeyCode::Escape));
  Frame();
  EXPECT_FALSE(Input::GetKeyUp(EKeyCode::Escape));
  EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, KeyTappedWithinOneFrameIsDownThenUp) {
  InputInjector::KeyDown(EKeyCode::Space);
  InputInjector::KeyUp(EKeyCode::Space);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(EKeyCode::Space));
  // The release is held back a frame, as with a fast tap, so code polling once per frame sees both
  // edges.
  EXPECT_FALSE(Input::GetKeyUp(EKeyCode::Space));
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(EKeyCode::Space));
  EXPECT_FALSE(Input::GetKeyDown(EKeyCode::Space));
}

TEST_F(InputTest, TypedTextCarriesEditingKeysAndRepeats) {
  InputInjector::Text("ab");
  InputInjector::KeyDown(EKeyCode::Backspace);
  Frame();
  // Text and editing keys share one string in the order they were injected, with Backspace as \b.
  EXPECT_EQ(Input::inputString(), "ab\b");
  // Held down, the key repeats into the text but is not "down" again.
  InputInjector::KeyDown(EKeyCode::Backspace);
  InputInjector::Text("\xD0\xAF");  // Cyrillic Ya
  InputInjector::KeyDown(EKeyCode::Return);
  Frame();
  // The two UTF-8 bytes come through unchanged between the repeated \b and the \n that Return
  // adds.
  EXPECT_EQ(Input::inputString(), "\b\xD0\xAF\n");
  EXPECT_FALSE(Input::GetKeyDown(EKeyCode::Backspace));
  Frame();
  EXPECT_EQ(Input::inputString(), "");
}

TEST_F(InputTest, ReleaseAllLiftsEverything) {
  InputInjector::PointerDown(0, {1, 1});
  InputInjector::MouseDown(1);
  InputInjector::KeyDown(EKeyCode::A);
  Frame();
  InputInjector::ReleaseAll();
  Frame();
  // Touches end as Canceled, not Ended, so a forced release can be told from a real tap. Buttons
  // and keys report an ordinary up.
  EXPECT_EQ(Input::GetTouch(0).phase, ETouchPhase::Canceled);
  EXPECT_TRUE(Input::GetMouseButtonUp(1));
  EXPECT_TRUE(Input::GetKeyUp(EKeyCode::A));
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, EventsWaitForTheNextFrame) {
  Frame();
  InputInjector::KeyDown(EKeyCode::F5);
  EXPECT_FALSE(Input::GetKey(EKeyCode::F5));
  // The event is queued but not yet applied.
  EXPECT_EQ(InputInjector::pendingCount(), 1u);
  Frame();
  EXPECT_TRUE(Input::GetKey(EKeyCode::F5));
  EXPECT_EQ(InputInjector::pendingCount(), 0u);
}

TEST(KeyCodeNames, RoundTripAndUnknown) {
  // Lookup ignores case, as the two spellings of Escape show, and an unknown name gives None.
  for (auto [name, key] : std::vector<std::pair<const char*, EKeyCode>>{
           {"Escape", EKeyCode::Escape}, {"escape", EKeyCode::Escape}, {"Alpha1", EKeyCode::Alpha1},
           {"F12", EKeyCode::F12}, {"Z", EKeyCode::Z}, {"LeftShift", EKeyCode::LeftShift}, {"Nope", EKeyCode::None}}) {
    EXPECT_EQ(KeyFromName(name), key) << name;
  }
  // Starts at 1 to skip None. Two keys sharing a name would fail here, since a name can lead back
  // to just one of them.
  for (int i = 1; i < kKeyCodeCount; ++i) EXPECT_EQ(KeyFromName(KeyName(static_cast<EKeyCode>(i))), static_cast<EKeyCode>(i));
  EXPECT_EQ(KeyName(EKeyCode::Count), "");
}

}  // namespace
