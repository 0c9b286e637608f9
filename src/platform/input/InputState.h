// InputState: the state behind Input and InputInjector (internal to the input module).
#pragma once
#include <array>
#include <bitset>
#include <string>
#include <vector>

#include "platform/input/Input.h"

namespace engine::input_detail {

enum class EEventKind { PointerDown, PointerMove, PointerUp, PointerCancel, MouseMove, MouseDown, MouseUp, Scroll, KeyDown, KeyUp, Text, ReleaseAll };

struct QueuedEvent {
  EEventKind kind;
  int id = 0;  // finger, mouse button or key
  Vector2 position{0.0f, 0.0f};
  std::string text;
};

struct Finger {
  int id;
  ETouchPhase phase;
  Vector2 position;
  Vector2 delta;
};

struct MouseState {
  Vector2 position{0.0f, 0.0f};
  Vector2 delta{0.0f, 0.0f};
  std::array<bool, Input::kMouseButtonCount> held{};
  std::array<bool, Input::kMouseButtonCount> down{};
  std::array<bool, Input::kMouseButtonCount> up{};
  bool present = false;
};

struct State {
  std::vector<QueuedEvent> queue;
  // What the devices did, before the mouse and the first finger stand in for each other.
  std::vector<Finger> fingers;
  MouseState realMouse;
  std::bitset<kKeyCodeCount> keysHeld, keysDown, keysUp;
  std::string text;
  Vector2 scroll{0.0f, 0.0f};
  // What the game reads this frame.
  std::vector<Touch> touches;
  MouseState mouse;
  bool touchesFromMouse = false;
  bool lastPointerMouse = false;  // the newest pointer event came from the mouse, not a finger
  bool installed = false;
};

State& Get();
/// False for a negative finger id, or a mouse button or key outside the known range.
bool ValidEventTarget(const QueuedEvent& e);

}  // namespace engine::input_detail
