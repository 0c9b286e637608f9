// SdlInput: mouse, touch, wheel, keys and text.
#include "backend/sdl/SdlInput.h"

#include <algorithm>

#include "platform/input/InputInjector.h"

namespace backend {

namespace {

using engine::EKeyCode;
using engine::InputInjector;
using engine::Vector2;

// Turns SDL events into InputInjector calls, with positions converted to pixels measured from the
// bottom-left. Handle branches on the event type: mouse positions go through FromPoints, touches
// through FromNormalized and keys through KeyFor. The fingers_ map is the state kept between
// events: a finger going down gets its id from FingerFor, motion looks the id up, and a lift or
// loss of focus removes it. Handle also returns true for input events it drops, so false means the
// event was of another kind.
Vector2 FromPoints(int x, int y, const WindowSizes& s) {
  const float sx = static_cast<float>(s.pixelsW) / static_cast<float>(s.pointsW > 0 ? s.pointsW : 1);
  const float sy = static_cast<float>(s.pixelsH) / static_cast<float>(s.pointsH > 0 ? s.pointsH : 1);
  // Mouse positions name whole points, so the flip starts from the last pixel row. With 800x600
  // points on 1600x1200 pixels, the point (10, 0) becomes (20, 1199) and y = 599 becomes 1199 -
  // 1198 = 1.
  return {static_cast<float>(x) * sx, static_cast<float>(s.pixelsH - 1) - static_cast<float>(y) * sy};
}

Vector2 FromNormalized(float x, float y, const WindowSizes& s) {
  // SDL gives touches as fractions of the window from the top-left, so no point size is needed. On
  // 1200 pixels of height, y = 0.25 becomes 0.75 * 1200 = 900.
  return {x * static_cast<float>(s.pixelsW), (1.0f - y) * static_cast<float>(s.pixelsH)};
}

int MouseButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    // Handle drops presses and releases of buttons that map to -1.
    default: return -1;
  }
}

}  // namespace

EKeyCode SdlInput::KeyFor(SDL_Keycode key) {
  // The offset works only while the engine's codes run in the same unbroken order as SDL's: SDLK_c
  // is 2 past SDLK_a, so it gives A + 2. The digit and F1 to F12 ranges below depend on the same
  // rule.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<EKeyCode>(static_cast<int>(EKeyCode::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<EKeyCode>(static_cast<int>(EKeyCode::Alpha0) + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<EKeyCode>(static_cast<int>(EKeyCode::F1) + (key - SDLK_F1));
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return EKeyCode::Escape;
    case SDLK_BACKSPACE: return EKeyCode::Backspace;
    case SDLK_TAB: return EKeyCode::Tab;
    case SDLK_RETURN: return EKeyCode::Return;
    case SDLK_KP_ENTER: return EKeyCode::KeypadEnter;
    case SDLK_SPACE: return EKeyCode::Space;
    case SDLK_DELETE: return EKeyCode::Delete;
    case SDLK_INSERT: return EKeyCode::Insert;
    case SDLK_HOME: return EKeyCode::Home;
    case SDLK_END: return EKeyCode::End;
    case SDLK_PAGEUP: return EKeyCode::PageUp;
    case SDLK_PAGEDOWN: return EKeyCode::PageDown;
    case SDLK_UP: return EKeyCode::UpArrow;
    case SDLK_DOWN: return EKeyCode::DownArrow;
    case SDLK_LEFT: return EKeyCode::LeftArrow;
    case SDLK_RIGHT: return EKeyCode::RightArrow;
    case SDLK_LSHIFT: return EKeyCode::LeftShift;
    case SDLK_RSHIFT: return EKeyCode::RightShift;
    case SDLK_LCTRL: return EKeyCode::LeftControl;
    case SDLK_RCTRL: return EKeyCode::RightControl;
    case SDLK_LALT: return EKeyCode::LeftAlt;
    case SDLK_RALT: return EKeyCode::RightAlt;
    case SDLK_MINUS: return EKeyCode::Minus;
    case SDLK_EQUALS: return EKeyCode::Equals;
    case SDLK_COMMA: return EKeyCode::Comma;
    case SDLK_PERIOD: return EKeyCode::Period;
    case SDLK_SLASH: return EKeyCode::Slash;
    default: return EKeyCode::None;
  }
}

int SdlInput::FingerFor(SDL_FingerID finger, bool create) {
  auto found = fingers_.find(finger);
  if (found != fingers_.end()) return found->second;
  if (!create) return -1;
  // The search takes the smallest id no held finger has: with 0 and 2 in use the new finger gets
  // 1. Fingers already down keep their ids.
  int id = 0;
  while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& entry) { return entry.second == id; })) ++id;
  fingers_[finger] = id;
  return id;
}

bool SdlInput::Handle(const SDL_Event& event, const WindowSizes& sizes) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
      InputInjector::MouseMove(FromPoints(event.motion.x, event.motion.y, sizes));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) return true;
      const int button = MouseButton(event.button.button);
      if (button < 0) return true;
      // The position goes first, so the press or release happens where the event says even if no
      // motion event came before it.
      InputInjector::MouseMove(FromPoints(event.button.x, event.button.y, sizes));
      if (event.type == SDL_MOUSEBUTTONDOWN)
        InputInjector::MouseDown(button);
      else
        InputInjector::MouseUp(button);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return true;
      // With a flipped wheel SDL reports the amounts with their sign reversed, and multiplying by
      // -1 undoes that: a flipped -1.5 is passed on as 1.5.
      const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      InputInjector::Scroll({event.wheel.preciseX * flip, event.wheel.preciseY * flip});
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
      const Vector2 at = FromNormalized(event.tfinger.x, event.tfinger.y, sizes);
      // Just a finger going down may create an id. Motion or a lift from a finger not in the map,
      // such as one still held after focus loss cleared it, gets -1 and is dropped.
      const int id = FingerFor(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
      if (id < 0) return true;
      if (event.type == SDL_FINGERDOWN) {
        InputInjector::PointerDown(id, at);
      } else if (event.type == SDL_FINGERMOTION) {
        InputInjector::PointerMove(id, at);
      } else {
        InputInjector::PointerUp(id, at);
        fingers_.erase(event.tfinger.fingerId);
      }
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const EKeyCode key = KeyFor(event.key.keysym.sym);
      if (key == EKeyCode::None) return true;
      if (event.type == SDL_KEYDOWN)
        InputInjector::KeyDown(key);
      else
        InputInjector::KeyUp(key);
      return true;
    }
    case SDL_TEXTINPUT:
      // Typed text is passed on apart from key codes, so one key press can lead to both a KeyDown
      // and a Text call.
      InputInjector::Text(event.text.text);
      return true;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Lifts may not arrive once the focus is gone, so held fingers are cancelled here. This
        // must come before clear(), because the ids are kept nowhere else.
        for (const auto& [finger, id] : fingers_) InputInjector::PointerCancel(id);
        fingers_.clear();
        InputInjector::ReleaseAll();
        return true;
      }
      // Other window events, such as a resize, are left for the caller.
      return false;
    default:
      return false;
  }
}

}  // namespace backend
