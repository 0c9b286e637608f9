// SdlInput: SDL's events become the engine's input: the mouse with y flipped and scaled to
// pixels, real fingers numbered from 0, no doubled synthetic events, keys and typed text.
#include <gtest/gtest.h>

#include "backend/sdl/SdlInput.h"
#include "platform/engine/World.h"
#include "platform/input/Input.h"

namespace {

using backend::SdlInput;
using backend::WindowSizes;
using engine::EKeyCode;
using engine::ETouchPhase;
using engine::Input;

// Feeds handmade SDL events to SdlInput and reads the outcome from the engine's static Input. The
// helpers build an event and pass it to Handle; the tests then run a Frame before they look at the
// input state. The window is 640x360 points but 1280x720 pixels, so mouse positions, given in
// points, double, while finger positions, given as fractions from 0 to 1, are multiplied by the
// pixel size. Input and the world are reset around each test.
class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::World::Reset();
    Input::Reset();
    Input::multiTouchEnabled = true;
    Input::simulateMouseWithTouches = true;
    sizes.pointsW = 640;
    sizes.pointsH = 360;
    sizes.pixelsW = 1280;  // a window at twice the pixel density
    sizes.pixelsH = 720;
  }
  void TearDown() override {
    Input::Reset();
    engine::World::Reset();
  }
  static void Frame() { engine::World::Frame(1.0 / 60.0); }

  void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so the position has to go into the member that matches the event's
    // type.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = which;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.which = which;
    }
    input.Handle(e, sizes);
  }
  void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    input.Handle(e, sizes);
  }
  void Key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    input.Handle(e, sizes);
  }

  SdlInput input;
  WindowSizes sizes;
};

TEST_F(SdlInputTest, MouseIsInPixelsFromTheBottomLeftAndIsTheFirstFinger) {
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 50);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_FLOAT_EQ(Input::mousePosition().x, 200.0f);
  // 50 points down are 100 pixels down; counted from the bottom row, 719, that leaves 619.
  EXPECT_FLOAT_EQ(Input::mousePosition().y, 719.0f - 100.0f);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(0).phase, ETouchPhase::Began);
  Mouse(SDL_MOUSEBUTTONUP, 100, 50);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(SdlInputTest, RealFingersAreNumberedFromZeroAndReuseFreedNumbers) {
  // SDL's finger ids are arbitrary numbers; the engine's follow the order of arrival, so 9001
  // becomes 0 and 42 becomes 1.
  Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.5f);
  Finger(SDL_FINGERDOWN, 42, 0.75f, 0.25f);
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  // 0.75 * 1280 = 960, and y is flipped: (1 - 0.25) * 720 = 540.
  EXPECT_FLOAT_EQ(Input::GetTouch(1).position.x, 960.0f);
  EXPECT_FLOAT_EQ(Input::GetTouch(1).position.y, 540.0f);
  Finger(SDL_FINGERUP, 9001, 0.25f, 0.5f);
  Frame();
  // The first frame reports the lifted finger, the second lets its touch go, so that number 0 is
  // free for the next one.
  Frame();
  Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  bool reused = false;
  // The order of the touches is left open: it is enough that one of them began now under number 0.
  for (int i = 0; i < Input::touchCount(); ++i) reused |= Input::GetTouch(i).fingerId == 0 && Input::GetTouch(i).phase == ETouchPhase::Began;
  EXPECT_TRUE(reused);
  // Fingers 42 and 7 are still down; 9001 has been forgotten.
  EXPECT_EQ(input.fingerCount(), 2u);
}

TEST_F(SdlInputTest, MouseEventsMadeUpFromTouchesAreDropped) {
  Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
  // 320, 180 in points is the middle of the window, the very spot the finger touched;
  // SDL_TOUCH_MOUSEID marks a mouse event that SDL derived from a touch.
  Mouse(SDL_MOUSEBUTTONDOWN, 320, 180, SDL_TOUCH_MOUSEID);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_FALSE(Input::touchesFromMouse());
}

TEST_F(SdlInputTest, EscapeAndTheBackButtonAreTheBackKey) {
  EXPECT_EQ(SdlInput::KeyFor(SDLK_ESCAPE), EKeyCode::Escape);
  EXPECT_EQ(SdlInput::KeyFor(SDLK_AC_BACK), EKeyCode::Escape);
  EXPECT_EQ(SdlInput::KeyFor(SDLK_q), EKeyCode::Q);
  EXPECT_EQ(SdlInput::KeyFor(SDLK_7), EKeyCode::Alpha7);
  EXPECT_EQ(SdlInput::KeyFor(SDLK_F5), EKeyCode::F5);
  // A key without a counterpart maps to None.
  EXPECT_EQ(SdlInput::KeyFor(SDLK_CAPSLOCK), EKeyCode::None);
  Key(SDL_KEYDOWN, SDLK_AC_BACK);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(EKeyCode::Escape));
  Key(SDL_KEYUP, SDLK_AC_BACK);
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(EKeyCode::Escape));
}

TEST_F(SdlInputTest, TypedTextAndBackspaceReachTheInputString) {
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // The event holds its text in a fixed array, so the copy is bounded by that array's size; the
  // text is UTF-8.
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "Ёж");
  input.Handle(text, sizes);
  Key(SDL_KEYDOWN, SDLK_BACKSPACE);
  Frame();
  // Backspace arrives as a key, not as text, yet has to join the string as \b, after the letters
  // typed before it.
  EXPECT_EQ(Input::inputString(), "Ёж\b");
}

}  // namespace
