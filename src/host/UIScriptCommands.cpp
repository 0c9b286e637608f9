// Script commands for the interface: taps and drags go through input injection and the event
// system, exactly as a finger would.
#include "host/UIScriptCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/ScriptRunner.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/input/InputInjector.h"
#include "platform/input/KeyCode.h"
#include "platform/math/Saturate.h"
#include "platform/render/ScreenCapture.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIPath.h"
#include "platform/ui/UITest.h"

namespace spacetd {

namespace {

// Registers the script commands that press, aim and read the interface, each as a lambda handed to
// ScriptRunner. An action parses its words first, giving false and an error text when they are
// wrong, then injects input or calls UITest, and in many cases runs a frame so that the game
// handles the input before the next line. These variables carry state from one command to the
// next: press sets the point that moveby and release go on from, and release needs an earlier
// press. The mouse has its own remembered point, so mouse commands and finger commands do not
// shift each other.
int finger = 0;
engine::Vector2 pointer{0, 0};
bool pressed = false;
engine::Vector2 mousePointer{0, 0};

// The whole word must be a number: strtod stops at the first character it can't use, so "12px"
// leaves end at "p" and is refused. An empty word needs its own test, because there end already
// stands on the terminator.
bool Number(const std::string& text, float& out, std::string& error) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0') {
    error = "\"" + text + "\" is not a number";
    return false;
  }
  // strtod also accepts "inf" and "nan", and gives infinity for a number too large for a double.
  // The test is made on the double, before the narrowing to float.
  if (!std::isfinite(value) || std::fabs(value) > ScriptRunner::kMaxNumber) {
    error = text + " is out of range";
    return false;
  }
  out = static_cast<float>(value);
  return true;
}

// A point is either "x y" in screen pixels (origin bottom-left) or the path of a widget, whose
// centre is used.
bool IsNumber(const std::string& text) {
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0';
}

// How many words the point at `first` takes: two for "x y", one for a widget path.
size_t PointWords(const ScriptLine& line, size_t first) {
  // Only the first word decides. "100 abc" therefore counts as a coordinate pair, and Point then
  // reports "abc" as not a number. A lone "100" has no second word and is taken as a widget path.
  return line.args.size() >= first + 2 && IsNumber(line.args[first]) ? 2 : 1;
}

// Turns the words at `first` into a screen position. The words must exist, as args is indexed
// without a test here; the least word counts given at registration see to that. On failure `out`
// is left as it was, so press and move can pass the shared pointer straight in.
bool Point(const ScriptLine& line, size_t first, engine::Vector2& out, std::string& error) {
  if (PointWords(line, first) == 2) {
    float x, y;
    if (!Number(line.args[first], x, error) || !Number(line.args[first + 1], y, error)) return false;
    out = {x, y};
    return true;
  }
  auto centre = engine::UITest::ScreenCenter(line.args[first]);
  if (!centre) {
    error = "no widget at \"" + line.args[first] + "\"";
    return false;
  }
  out = *centre;
  return true;
}

// None doubles as the answer for an unknown name, so it can't be pressed from a script. `out` is
// overwritten even when the call fails.
bool Key(const std::string& name, engine::EKeyCode& out, std::string& error) {
  out = engine::KeyFromName(name);
  if (out == engine::EKeyCode::None) {
    error = "unknown key \"" + name + "\"";
    return false;
  }
  return true;
}

// Gives the text after the first `words` arguments with its inner spacing kept, which joining args
// again would lose. With args[0] as Canvas/My Menu and the rest as "Canvas/My Menu" Start  now,
// the search passes the opening quote, the closing quote is erased, the blanks are skipped, and
// Start  now is left with both its spaces.
std::string RestAfter(const ScriptLine& line, size_t words) {
  std::string rest = line.rest;
  for (size_t i = 0; i < words; ++i) {
    size_t at = rest.find(line.args[i]);
    rest = rest.substr(at + line.args[i].size());
    if (!rest.empty() && rest.front() == '"') rest.erase(0, 1);  // a quoted word's closing quote
    size_t start = rest.find_first_not_of(" \t");
    rest = start == std::string::npos ? "" : rest.substr(start);
  }
  return rest;
}

}  // namespace

void RegisterUIScriptCommands() {
  ScriptRunner::Register("tap", {1, 2, "tap <widget path> | tap <x> <y>", [](const ScriptLine& l, ScriptContext&, std::string& e) {
    engine::Vector2 at;
    if (!Point(l, 0, at, e)) return false;
    // UITest takes the finger from this static, so it is set before each click; otherwise the
    // click would use whichever finger was set last.
    engine::UITest::pointerId = finger;
    engine::UITest::Click(at);
    return true;
  }});
  ScriptRunner::Register("tapif", {1, 1, "tapif <widget path>", [](const ScriptLine& l, ScriptContext& c, std::string&) {
    // For pop-ups that may or may not open (an unlock notice): taps only a shown widget.
    if (!engine::UITest::IsVisible(l.args[0])) return true;
    engine::UITest::pointerId = finger;
    engine::UITest::Click(l.args[0]);
    c.RunFrames(1);
    return true;
  }});
  ScriptRunner::Register("press", {1, 2, "press <widget path> | press <x> <y>", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
    // The point is kept in the shared pointer, since moveby adds to it and release lifts the
    // finger there.
    if (!Point(l, 0, pointer, e)) return false;
    engine::InputInjector::PointerDown(finger, pointer);
    pressed = true;
    c.RunFrames(1);
    return true;
  }});
  ScriptRunner::Register("move", {1, 2, "move <widget path> | move <x> <y>", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
    if (!Point(l, 0, pointer, e)) return false;
    engine::InputInjector::PointerMove(finger, pointer);
    c.RunFrames(1);
    return true;
  }});
  ScriptRunner::Register("moveby", {2, 3, "moveby <dx> <dy> [frames]", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
    float dx, dy, frames = 1;
    if (!Number(l.args[0], dx, e) || !Number(l.args[1], dy, e)) return false;
    if (l.args.size() > 2 && !Number(l.args[2], frames, e)) return false;
    // A frame count below 1 becomes 1, which also keeps the division below from dividing by zero.
    // Fractions are cut off, so 2.9 gives 2 steps.
    int steps = std::clamp(engine::SaturatingCast<int>(frames), 1, 100000);
    for (int i = 0; i < steps; ++i) {
      // The whole distance is spread evenly over the frames: "moveby 30 0 3" moves 10 pixels to
      // the right in each of three frames. The game sees a path rather than one jump.
      pointer += engine::Vector2(dx, dy) / static_cast<float>(steps);
      engine::InputInjector::PointerMove(finger, pointer);
      c.RunFrames(1);
    }
    return true;
  }});
  ScriptRunner::Register("release", {0, 0, "release", [](const ScriptLine&, ScriptContext& c, std::string& e) {
    // The comma expression stores the message and then returns false; other commands here use the
    // same short form.
    if (!pressed) return e = "no finger is down", false;
    engine::InputInjector::PointerUp(finger, pointer);
    pressed = false;
    c.RunFrames(1);
    return true;
  }});
  ScriptRunner::Register("finger", {1, 1, "finger <id>", [](const ScriptLine& l, ScriptContext&, std::string& e) {
    float id;
    if (!Number(l.args[0], id, e)) return false;
    // The range is tested before the cast cuts off the fraction, so 9.5 is refused while 8.5
    // selects finger 8.
    if (id < 0 || id > 9) return e = "fingers are 0 to 9", false;
    finger = static_cast<int>(id);
    return true;
  }});
  ScriptRunner::Register("drag", {3, 5, "drag <widget path> | <x> <y> <dx> <dy> [frames]", [](const ScriptLine& l, ScriptContext&, std::string& e) {
    // The distance starts after the point, at word 1 for a path and word 2 for coordinates. The
    // registered limits of 3 to 5 words can't tell these forms apart: "drag 100 200 50" has three
    // words but lacks dy, and is stopped by the test below.
    const size_t at = PointWords(l, 0);
    if (l.args.size() < at + 2 || l.args.size() > at + 3) {
      e = "drag takes a widget path or x y, then dx dy and optional frames";
      return false;
    }
    float dx, dy, frames = 10;
    if (!Number(l.args[at], dx, e) || !Number(l.args[at + 1], dy, e)) return false;
    if (l.args.size() > at + 2 && !Number(l.args[at + 2], frames, e)) return false;
    engine::Vector2 from;
    if (!Point(l, 0, from, e)) return false;
    engine::UITest::pointerId = finger;
    // The whole drag is handed to UITest, so the shared pointer and the pressed flag stay as they
    // were. Without a frame count it takes 10 frames.
    engine::UITest::Drag(from, {dx, dy}, std::clamp(engine::SaturatingCast<int>(frames), 1, 100000));
    return true;
  }});
  // The desktop mouse, apart from the fingers: it moves with no button held and aims by moving.
  ScriptRunner::Register("mousemove", {1, 3, "mousemove <widget path> | <x> <y> [seconds]", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
    // Tells how many words the point used, so that the next one can be read as seconds. In
    // "mousemove 100 200 2" the point takes two words and the 2 is the time.
    const size_t words = PointWords(l, 0);
    engine::Vector2 to;
    if (!Point(l, 0, to, e)) return false;
    float seconds = 0;
    if (l.args.size() > words + 1) return e = "mousemove takes a point and optional seconds", false;
    if (l.args.size() == words + 1 && !Number(l.args[words], seconds, e)) return false;
    if (seconds < 0) return e = "seconds are 0 or more", false;
    constexpr int kSteps = 20;
    // The start is fixed before the loop, because mousePointer itself changes on each step and the
    // fraction has to apply to the whole way.
    const engine::Vector2 from = mousePointer;
    // A timed move is made in 20 equal steps: with 2 seconds each step lasts 0.1 s, and step 10 is
    // halfway. Without a time the mouse jumps in a single frame.
    const int steps = seconds > 0 ? kSteps : 1;
    for (int step = 1; step <= steps; ++step) {
      mousePointer = from + (to - from) * (static_cast<float>(step) / static_cast<float>(steps));
      engine::InputInjector::MouseMove(mousePointer);
      if (seconds > 0)
        c.RunSeconds(seconds / kSteps);
      else
        c.RunFrames(1);
    }
    return true;
  }});
  ScriptRunner::Register("mousebutton", {1, 1, "mousebutton down|up", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
    if (l.args[0] != "down" && l.args[0] != "up") return e = "mousebutton takes down or up", false;
    // The position is sent again before the button, so the press or release lands on the
    // remembered point even when no mousemove came before it.
    engine::InputInjector::MouseMove(mousePointer);
    if (l.args[0] == "down")
      engine::InputInjector::MouseDown(0);
    else
      engine::InputInjector::MouseUp(0);
    c.RunFrames(1);
    return true;
  }});
  // A player chasing targets with the mouse: every frame the pointer goes to the shown child of
  // the layer nearest to it on the screen (the enemies' lead markers, say).
  ScriptRunner::Register("mousefollow", {2, 2, "mousefollow <layer path> <seconds>", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
    float seconds = 0;
    if (!Number(l.args[1], seconds, e)) return false;
    if (seconds < 0) return e = "seconds are 0 or more", false;
    // A layer missing at the start is an error. One that goes away later is not: the loop then
    // leaves the mouse where it is and lets the time run out.
    if (!engine::UIPath::Find(l.args[0])) return e = "no widget at \"" + l.args[0] + "\"", false;
    constexpr float kStep = 1.0f / 30.0f;
    for (float done = 0; done < seconds; done += kStep) {
      // The layer is looked up again on each step, as the frames run in between may have removed
      // or replaced it and an old pointer could dangle.
      const engine::GameObject* layer = engine::UIPath::Find(l.args[0]);
      const engine::Transform* best = nullptr;
      float bestDistance = 0;
      for (int i = 0; layer && i < layer->transform().childCount(); ++i) {
        const engine::Transform* child = layer->transform().GetChild(i);
        const engine::Vector3 at = child->position();
        if (!child->gameObject()->activeInHierarchy() || at.x < 0 || at.y < 0 ||
            at.x >= static_cast<float>(engine::Screen::width) || at.y >= static_cast<float>(engine::Screen::height))
          continue;
        // Squared distances order the children just as real ones would, without a square root. On
        // a tie the earlier child stays, because only a smaller distance replaces it.
        const float distance = engine::Vec2::SqrMagnitude(engine::Vector2(at.x, at.y) - mousePointer);
        if (!best || distance < bestDistance) {
          best = child;
          bestDistance = distance;
        }
      }
      if (best) {
        mousePointer = {best->position().x, best->position().y};
        engine::InputInjector::MouseMove(mousePointer);
      }
      // Time passes even when no child was found, so the command ends on time and targets may
      // appear meanwhile.
      c.RunSeconds(kStep);
    }
    return true;
  }});
  ScriptRunner::Register("key", {1, 1, "key <name>", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
    engine::EKeyCode key;
    if (!Key(l.args[0], key, e)) return false;
    engine::InputInjector::KeyDown(key);
    // The key stays down for one full frame before it is let go; with both events in the same
    // frame, code that looks for a held key could miss it.
    c.RunFrames(1);
    engine::InputInjector::KeyUp(key);
    c.RunFrames(1);
    return true;
  }});
  ScriptRunner::Register("keydown", {1, 1, "keydown <name>", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
    engine::EKeyCode key;
    if (!Key(l.args[0], key, e)) return false;
    // The key stays held over the following lines until a keyup names it, which allows other
    // commands to run while it is down.
    engine::InputInjector::KeyDown(key);
    c.RunFrames(1);
    return true;
  }});
  ScriptRunner::Register("keyup", {1, 1, "keyup <name>", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
    engine::EKeyCode key;
    if (!Key(l.args[0], key, e)) return false;
    engine::InputInjector::KeyUp(key);
    c.RunFrames(1);
    return true;
  }});
  ScriptRunner::Register("type", {1, -1, "type <text>", [](const ScriptLine& l, ScriptContext& c, std::string&) {
    // The text is taken as written, not from args, so runs of spaces reach the input field
    // unchanged.
    engine::InputInjector::Text(l.rest);
    c.RunFrames(1);
    return true;
  }});
  ScriptRunner::Register("print", {1, 1, "print <widget path>", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
    // A wrong path fails the command instead of printing a line that could be taken for a widget
    // with no text.
    if (!engine::UIPath::Find(l.args[0], true)) return e = "no widget at \"" + l.args[0] + "\"", false;
    c.Out() << l.args[0] << ": " << engine::UITest::TextOf(l.args[0]) << "\n";
    return true;
  }});
  ScriptRunner::Register("state", {1, 1, "state <widget path>", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
    engine::GameObject* go = engine::UIPath::Find(l.args[0], true);
    if (!go) return e = "no widget at \"" + l.args[0] + "\"", false;
    auto* selectable = go->GetComponent<engine::Selectable>();
    c.Out() << l.args[0] << ": active=" << (go->activeInHierarchy() ? "yes" : "no")
            << " visible=" << (engine::UITest::IsVisible(l.args[0]) ? "yes" : "no");
    // Only a widget with a Selectable gets this part, so its absence from the line means there is
    // nothing to enable or disable.
    if (selectable) c.Out() << " interactable=" << (selectable->IsInteractable() ? "yes" : "no");
    c.Out() << "\n";
    return true;
  }});
  ScriptRunner::Register("expect", {1, -1, "expect <widget path> <text>", [](const ScriptLine& l, ScriptContext&, std::string& e) {
    if (!engine::UIPath::Find(l.args[0], true)) return e = "no widget at \"" + l.args[0] + "\"", false;
    // The comparison is exact, including case and trailing blanks. With nothing after the path the
    // wanted text is empty, so the line passes only when the widget shows no text.
    std::string want = RestAfter(l, 1);
    std::string got = engine::UITest::TextOf(l.args[0]);
    if (got != want) return e = "expected \"" + want + "\" at " + l.args[0] + ", found \"" + got + "\"", false;
    return true;
  }});
  ScriptRunner::Register("screenshot", {1, 1, "screenshot <file.png>", [](const ScriptLine& l, ScriptContext& c, std::string&) {
    engine::ScreenCapture::CaptureScreenshot(l.args[0]);
    c.RunFrames(1);
    return true;
  }});
}

}  // namespace spacetd
