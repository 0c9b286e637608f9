// WindowScriptCommands: pointer events pushed into SDL's queue, screen rectangles, statistics.
#include "backend/WindowScriptCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "backend/GraphicsCheckScene.h"
#include "backend/WindowCheckScene.h"
#include "backend/WindowHost.h"
#include "backend/gl/GlRenderBackend.h"
#include "backend/sdl/SdlAudioDevice.h"
#include "host/ScriptRunner.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenCapture.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/UIDrawList.h"
#include "platform/ui/UIPath.h"
#include "platform/ui/UITest.h"

namespace backend {

namespace {

using spacetd::ScriptContext;
using spacetd::ScriptLine;
using spacetd::ScriptRunner;

// A finger id for script taps that no real touch screen hands out.
constexpr SDL_FingerID kScriptFinger = 0x5cd1;
// Device id for the script's finger events. Touch puts it, together with the finger id above, on
// both the press and the release, so the two events pair up as one finger.
constexpr SDL_TouchID kScriptTouchDevice = 0x5cd2;

// Grows around the points added to it. It starts inside out, with the minimum at the largest float
// and the maximum at the lowest, so the first Add sets all four edges without a special case.
struct Box {
  float xMin = std::numeric_limits<float>::max(), yMin = std::numeric_limits<float>::max();
  float xMax = std::numeric_limits<float>::lowest(), yMax = std::numeric_limits<float>::lowest();
  void Add(float x, float y) {
    xMin = std::min(xMin, x);
    yMin = std::min(yMin, y);
    xMax = std::max(xMax, x);
    yMax = std::max(yMax, y);
  }
  // True while no point has been added. A single point gives xMin equal to xMax, which counts as a
  // box of zero size and not as empty.
  bool empty() const { return xMin > xMax; }
  // Prints x, y, width and height, each rounded on its own. Edges at 10.4 and 20.6 give x 10 and
  // width 10 (from 10.2), so the printed right edge can differ by one from the rounded real one.
  std::string Text() const {
    std::ostringstream out;
    out << std::lround(xMin) << " " << std::lround(yMin) << " " << std::lround(xMax - xMin) << " " << std::lround(yMax - yMin);
    return out.str();
  }
};

// The element's centre in window points (top-left origin), as SDL's mouse events carry them.
bool WindowPoint(const std::string& path, int& x, int& y, float& nx, float& ny, std::string& error) {
  // Fills x and y for mouse events and nx and ny for finger events. On failure it sets the error
  // and leaves the outputs as they were, so callers must stop when it returns false.
  WindowHost* host = WindowHost::current();
  // The assignment binds tighter than the comma, so this stores the message and then returns
  // false. The other commands here report their errors in the same way.
  if (!host) return error = "no window", false;
  const auto centre = engine::UITest::ScreenCenter(path);
  if (!centre) return error = "no element " + path, false;
  // The element centre is in pixels from the bottom left, while the window's points can be fewer
  // than its pixels on a high-density screen. Both the scale and the flip of y are needed. With
  // 1600 x 1200 pixels over 800 x 600 points, a centre at (400, 299) gives x = 200 and y = (1199 -
  // 299) / 2 = 450.
  const WindowSizes s = host->sizes();
  // Finger positions are fractions of the window from its top left corner, so they need the pixel
  // size but not the point size. The same centre gives nx = 400 / 1600 = 0.25.
  nx = centre->x / static_cast<float>(s.pixelsW);
  ny = 1.0f - centre->y / static_cast<float>(s.pixelsH);
  x = static_cast<int>(std::lround(centre->x * static_cast<float>(s.pointsW) / static_cast<float>(s.pixelsW)));
  y = static_cast<int>(std::lround((static_cast<float>(s.pixelsH - 1) - centre->y) * static_cast<float>(s.pointsH) /
                                   static_cast<float>(s.pixelsH)));
  return true;
}

// The left mouse button as the window system reports it, at a point in window points.
void PushMouseMotion(int x, int y, bool held) {
  // Only queues the event: the game sees it when a later frame pumps the queue, which is why
  // callers run frames after each push. It needs a current host, because the window id is read
  // from it.
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = WindowHost::current()->window().id();
  // The motion event carries the button state itself, so a move during a drag has to say that the
  // left button is still down.
  motion.motion.state = held ? SDL_BUTTON_LMASK : 0;
  motion.motion.x = x;
  motion.motion.y = y;
  SDL_PushEvent(&motion);
}

// Queues a press or a release at a point in window points. Nothing here remembers that the button
// is down, so a command that pushes a press has to push the matching release as well.
void PushMouseButton(int x, int y, bool down) {
  SDL_Event button{};
  button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  button.button.windowID = WindowHost::current()->window().id();
  button.button.button = SDL_BUTTON_LEFT;
  button.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  // Each press is reported as a single click, however soon it follows the one before.
  button.button.clicks = 1;
  button.button.x = x;
  button.button.y = y;
  SDL_PushEvent(&button);
}

// The pointer arrives one frame before the press, so the interface can find what is under it
// first. Press and release are then kept two frames apart, so that they are not handled within the
// same frame. The element's place is taken once, at the start; an element that moves meanwhile is
// not followed.
bool Click(const ScriptLine& line, ScriptContext& context, std::string& error) {
  int x = 0, y = 0;
  float nx = 0, ny = 0;
  if (!WindowPoint(line.args[0], x, y, nx, ny, error)) return false;
  PushMouseMotion(x, y, false);
  context.RunFrames(1);
  PushMouseButton(x, y, true);
  context.RunFrames(2);
  PushMouseButton(x, y, false);
  context.RunFrames(2);
  return true;
}

// Reads a duration of zero or more. The whole word must be a number, so "1.5" passes, while "1.5s"
// and an empty word fail.
bool Seconds(const std::string& text, double& seconds, std::string& error) {
  char* end = nullptr;
  seconds = std::strtod(text.c_str(), &end);
  // strtod also accepts "inf" and "nan" and returns infinity for a number too large. The finite
  // check rejects these, and NaN would otherwise get past the test for negative values.
  if (end == text.c_str() || *end || !std::isfinite(seconds) || seconds < 0) return error = "not a duration: " + text, false;
  return true;
}

// Presses the left button on an element and keeps it down for a while.
bool MouseHold(const ScriptLine& line, ScriptContext& context, std::string& error) {
  int x = 0, y = 0;
  float nx = 0, ny = 0;
  double seconds = 0;
  // Both arguments are checked before the first event is pushed, so a bad duration cannot leave
  // the button pressed.
  if (!WindowPoint(line.args[0], x, y, nx, ny, error) || !Seconds(line.args[1], seconds, error)) return false;
  PushMouseMotion(x, y, false);
  context.RunFrames(1);
  PushMouseButton(x, y, true);
  // Frames go on running while the button is down, so the game can measure the hold. With 0
  // seconds nothing here guarantees a frame between press and release.
  context.RunSeconds(seconds);
  PushMouseButton(x, y, false);
  context.RunFrames(2);
  return true;
}

// Presses at one point of the window (in points), moves to another over the given time, lets go.
bool MouseDrag(const ScriptLine& line, ScriptContext& context, std::string& error) {
  // The first two words fill from and the next two fill to; i % 2 picks x or y. Word 2, for
  // example, lands in to[0]. These are window points with y running down, unlike the screen pixels
  // that mousemove takes.
  int from[2] = {0, 0}, to[2] = {0, 0};
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    long value = std::strtol(line.args[i].c_str(), &end, 10);
    // Rejects an empty word and anything left after the digits, so "12.5" is an error and is not
    // cut to 12.
    if (end == line.args[i].c_str() || *end) return error = "not a window point: " + line.args[i], false;
    (i < 2 ? from : to)[i % 2] = static_cast<int>(value);
  }
  double seconds = 0;
  // The duration is read before the press, so an error in it ends the command with no button held.
  if (!Seconds(line.args[4], seconds, error)) return false;
  PushMouseMotion(from[0], from[1], false);
  context.RunFrames(1);
  PushMouseButton(from[0], from[1], true);
  context.RunFrames(1);
  // The path is cut into 20 equal moves, so the game sees a drag and not a jump. From x = 100 to x
  // = 300, step 5 has t = 0.25 and lands on 150; step 20 has t = 1 and lands on the end point,
  // where the release follows.
  constexpr int kSteps = 20;
  for (int step = 1; step <= kSteps; ++step) {
    const double t = static_cast<double>(step) / kSteps;
    PushMouseMotion(static_cast<int>(std::lround(from[0] + (to[0] - from[0]) * t)),
                    static_cast<int>(std::lround(from[1] + (to[1] - from[1]) * t)), true);
    // Each step takes a twentieth of the time, so a drag of 2 seconds moves every 0.1 seconds.
    context.RunSeconds(seconds / kSteps);
  }
  PushMouseButton(to[0], to[1], false);
  context.RunFrames(2);
  return true;
}

// The desktop mouse with no button held, in screen pixels (bottom-left origin) as the headless
// command takes them; the window system gets them as its own motion events.
struct MousePointer {
  // Shared by mousemove, mousebutton and mousefollow, and kept from one command to the next. It
  // starts in the bottom left corner with no button held. The click, mousehold, mousedrag and
  // touch commands neither read nor change it, so a later timed mousemove still starts from the
  // place stored here.
  float x = 0, y = 0;
  bool held = false;
} mousePointer;

// The same conversion as in WindowPoint, for a point that is already in screen pixels. On a window
// 1200 pixels high, y = 1199 is the top row and becomes 0. It needs a current host for the sizes.
void ToWindowPoints(float x, float y, int& wx, int& wy) {
  const WindowSizes s = WindowHost::current()->sizes();
  wx = static_cast<int>(std::lround(x * static_cast<float>(s.pointsW) / static_cast<float>(s.pixelsW)));
  wy = static_cast<int>(std::lround((static_cast<float>(s.pixelsH - 1) - y) * static_cast<float>(s.pointsH) /
                                    static_cast<float>(s.pixelsH)));
}

bool MouseMove(const ScriptLine& line, ScriptContext& context, std::string& error) {
  if (!WindowHost::current()) return error = "no window", false;
  float to[2] = {0, 0};
  // The number of words that name the point: two for x and y, one for an element path. The
  // optional duration is the word after them.
  size_t words = 2;
  // The first word is tried as an element before it is read as a number. Three words can only mean
  // x, y and seconds, so the element form is ruled out there even if an element has that name.
  if (auto centre = engine::UITest::ScreenCenter(line.args[0]); centre && line.args.size() <= 2) {
    to[0] = centre->x;
    to[1] = centre->y;
    words = 1;
  } else {
    for (int i = 0; i < 2; ++i) {
      char* end = nullptr;
      // Reached with a single word that names no element: it is read as x, and then there is no
      // second word for y.
      if (line.args.size() <= static_cast<size_t>(i)) return error = "mousemove takes a widget path or x y", false;
      to[i] = std::strtof(line.args[i].c_str(), &end);
      if (end == line.args[i].c_str() || *end || !std::isfinite(to[i])) return error = "not a screen point: " + line.args[i], false;
    }
  }
  double seconds = 0;
  if (line.args.size() > words + 1) return error = "mousemove takes a point and optional seconds", false;
  if (line.args.size() == words + 1 && !Seconds(line.args[words], seconds, error)) return false;
  // With a duration the pointer glides in 20 steps; without one it jumps there in a single step
  // and one frame runs.
  const int steps = seconds > 0 ? 20 : 1;
  // The start is copied first because the loop overwrites mousePointer. Interpolating from the
  // changing value would bend the even steps.
  const float fromX = mousePointer.x, fromY = mousePointer.y;
  for (int step = 1; step <= steps; ++step) {
    const float t = static_cast<float>(step) / static_cast<float>(steps);
    mousePointer.x = fromX + (to[0] - fromX) * t;
    mousePointer.y = fromY + (to[1] - fromY) * t;
    int wx = 0, wy = 0;
    ToWindowPoints(mousePointer.x, mousePointer.y, wx, wy);
    // Passing the held state makes a move between "mousebutton down" and "mousebutton up" a drag.
    PushMouseMotion(wx, wy, mousePointer.held);
    if (seconds > 0)
      context.RunSeconds(seconds / steps);
    else
      context.RunFrames(1);
  }
  return true;
}

// Presses or releases at the stored pointer, so a mousemove normally comes first. The held flag is
// changed before the event goes out, and later moves carry it until the opposite command comes.
bool MouseButton(const ScriptLine& line, ScriptContext& context, std::string& error) {
  if (!WindowHost::current()) return error = "no window", false;
  if (line.args[0] != "down" && line.args[0] != "up") return error = "mousebutton takes down or up", false;
  int wx = 0, wy = 0;
  ToWindowPoints(mousePointer.x, mousePointer.y, wx, wy);
  mousePointer.held = line.args[0] == "down";
  PushMouseButton(wx, wy, mousePointer.held);
  context.RunFrames(1);
  return true;
}

// A player following a target with the mouse: for that much game time, every frame the pointer
// moves (no button change) onto the shown child of the layer nearest to it that lies inside the
// window, such as the lead markers of the enemies on screen. With none shown it stays still.
bool MouseFollow(const ScriptLine& line, ScriptContext& context, std::string& error) {
  WindowHost* host = WindowHost::current();
  if (!host) return error = "no window", false;
  double seconds = 0;
  if (!Seconds(line.args[1], seconds, error)) return false;
  // A layer missing at the start is an error. One that disappears later only leaves the pointer
  // where it is.
  if (!engine::UIPath::Find(line.args[0])) return error = "no element " + line.args[0], false;
  // The target is chosen again every thirtieth of a second. The time is rounded up to whole steps:
  // 0.05 seconds runs two of them, and 0 seconds runs none.
  constexpr double kStep = 1.0 / 30.0;
  for (double done = 0; done < seconds; done += kStep) {
    const WindowSizes s = host->sizes();
    // The layer is looked up again at each step because the frames run in between may have
    // destroyed or replaced it. For the same reason no child pointer is kept across RunSeconds.
    const engine::GameObject* layer = engine::UIPath::Find(line.args[0]);
    const engine::Transform* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (int i = 0; layer && i < layer->transform().childCount(); ++i) {
      const engine::Transform* child = layer->transform().GetChild(i);
      if (!child->gameObject()->activeInHierarchy()) continue;
      // The position is compared directly with the window's pixel size and with the pointer, so
      // the layer must be one whose world positions are screen pixels.
      const engine::Vector3 at = child->position();
      if (at.x < 0 || at.y < 0 || at.x >= static_cast<float>(s.pixelsW) || at.y >= static_cast<float>(s.pixelsH)) continue;
      // The squared distance is enough to find the nearest child and saves the root. Being 3 and 4
      // pixels away gives 25. Children at equal distance leave the first one chosen.
      const float distance = (at.x - mousePointer.x) * (at.x - mousePointer.x) + (at.y - mousePointer.y) * (at.y - mousePointer.y);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = child;
      }
    }
    if (best) {
      mousePointer.x = best->position().x;
      mousePointer.y = best->position().y;
      int wx = 0, wy = 0;
      ToWindowPoints(mousePointer.x, mousePointer.y, wx, wy);
      // The held state is passed on unchanged, so following while the button is down acts as a
      // drag.
      PushMouseMotion(wx, wy, mousePointer.held);
    }
    context.RunSeconds(kStep);
  }
  return true;
}

// Sends a finger press and release at the element's centre, two frames apart, so that the press is
// handled before the finger lifts. No mouse event is pushed and the stored pointer stays put.
bool Touch(const ScriptLine& line, ScriptContext& context, std::string& error) {
  int x = 0, y = 0;
  float nx = 0, ny = 0;
  if (!WindowPoint(line.args[0], x, y, nx, ny, error)) return false;
  SDL_Event down{};
  down.type = SDL_FINGERDOWN;
  down.tfinger.touchId = kScriptTouchDevice;
  down.tfinger.fingerId = kScriptFinger;
  down.tfinger.x = nx;
  down.tfinger.y = ny;
  down.tfinger.pressure = 1.0f;
  down.tfinger.windowID = WindowHost::current()->window().id();
  SDL_PushEvent(&down);
  context.RunFrames(2);
  // The release is a copy of the press, so it keeps the same device, finger, window and position;
  // only the type and the pressure differ.
  SDL_Event up = down;
  up.type = SDL_FINGERUP;
  up.tfinger.pressure = 0.0f;
  SDL_PushEvent(&up);
  context.RunFrames(2);
  return true;
}

// Builds a new draw list and encloses what the element contributes to it. An element that exists
// but draws nothing is an error, so a script can tell it from a missing one.
bool Rect(const ScriptLine& line, ScriptContext& context, std::string& error) {
  const engine::GameObject* object = engine::UIPath::Find(line.args[0]);
  if (!object) return error = "no element " + line.args[0], false;
  const engine::UIDrawList list = engine::UIDrawList::Build();
  Box box;
  for (const engine::UIDrawItem* item : list.ItemsOf(object)) {
    // Text and quad items keep their corners in different members. All four are added, so a
    // rotated element gives the upright box around it. For text this is the box of the text item,
    // not the outline of its letters.
    const engine::Vector2* corners = item->kind == engine::EDrawItemKind::Text ? item->text.corners : item->quad.corners;
    for (int i = 0; i < 4; ++i) box.Add(corners[i].x, corners[i].y);
  }
  if (box.empty()) return error = line.args[0] + " draws nothing", false;
  context.Out() << "rect " << line.args[0] << " " << box.Text() << "\n";
  return true;
}

// Projects the object's world bounds through the main camera. A Renderer is preferred; the bounds
// of a particle system are used only when there is none.
bool Bounds(const ScriptLine& line, ScriptContext& context, std::string& error) {
  const engine::GameObject* object = engine::UIPath::Find(line.args[0]);
  if (!object) return error = "no object " + line.args[0], false;
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) return error = "no camera", false;
  engine::Bounds bounds;
  if (const auto* renderer = object->GetComponent<engine::Renderer>())
    bounds = renderer->bounds();
  else if (const auto* particles = object->GetComponent<engine::ParticleSystem>())
    bounds = particles->bounds();
  else
    return error = line.args[0] + " draws nothing", false;
  Box box;
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i choose the sign on each axis, so the loop visits all eight corners.
    // For i = 5 the signs are +1, -1, +1.
    const engine::Vector3 corner = bounds.center + engine::Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1) * bounds.extents;
    const engine::Vector3 screen = camera->WorldToScreenPoint(corner);
    // A corner at or behind the camera has no usable screen point and would spoil the box, so only
    // corners in front of it count.
    if (screen.z > 0.0f) box.Add(screen.x, screen.y);
  }
  if (box.empty()) return error = line.args[0] + " is behind the camera", false;
  context.Out() << "bounds " << line.args[0] << " " << box.Text() << "\n";
  return true;
}

bool Text(const ScriptLine& line, ScriptContext& context, std::string& error) {
  // The lookup decides whether the element exists. Whatever TextOf then returns is printed as it
  // is, even when empty.
  if (!engine::UIPath::Find(line.args[0], true)) return error = "no element " + line.args[0], false;
  context.Out() << "text " << line.args[0] << ": " << engine::UITest::TextOf(line.args[0]) << "\n";
  return true;
}

// Every text drawn now, measured as the window draws it: a line wider than its element's box,
// or lines reaching below its bottom or above its top, are listed with their path. Clipped items
// (rows scrolled out of a list) are left out. A scale of zero draws nothing and is not listed.
bool TextFit(const ScriptLine& line, ScriptContext& context, std::string&) {
  // An optional path prefix, compared as plain text: "Menu" also takes in "MenuBar".
  const std::string under = line.args.empty() ? std::string() : line.args[0];
  const engine::UIDrawList list = engine::UIDrawList::Build();
  const engine::FontMetrics& metrics = engine::FontMetrics::Current();
  int texts = 0, outside = 0;
  for (const engine::UIDrawItem& item : list.items) {
    if (item.kind != engine::EDrawItemKind::Text || item.text.lines.empty()) continue;
    const engine::GameObject* source = item.source.Get();
    const std::string path = source ? source->Path() : std::string("?");
    if (!under.empty() && path.rfind(under, 0) != 0) continue;
    const engine::UIText& text = item.text;
    // Corner 0 is the origin of the box, corner 3 lies across from it and corner 1 above it. Their
    // distances give width and height even when the box is rotated.
    const engine::Vector2 across = text.corners[3] - text.corners[0], upward = text.corners[1] - text.corners[0];
    const float width = engine::Vec2::Magnitude(across), height = engine::Vec2::Magnitude(upward);
    if (width < 1 || height < 1) continue;
    ++texts;
    const float ascent = metrics.Ascent(text.font, text.fontSize);
    const float descent = metrics.LineHeight(text.font, text.fontSize) - ascent;
    float widest = 0, top = -1e9f, bottom = 1e9f;
    for (const engine::UITextLine& row : text.lines) {
      // The line's place in the box's own frame, whatever the box's rotation.
      const engine::Vector2 offset = row.origin - text.corners[0];
      const float x = engine::Vec2::Dot(offset, text.right), y = engine::Vec2::Dot(offset, text.up);
      widest = std::max(widest, std::max(row.width, x + row.width) - std::min(0.0f, x));
      // Only part of the ascent and descent is counted, so the empty margin of the font does not
      // raise a report. A line at y = 10 with an ascent of 15 has its top at 22, too tall for a
      // box 20 high.
      top = std::max(top, y + ascent * 0.8f);
      bottom = std::min(bottom, y - descent * 0.5f);
    }
    // Half a pixel of slack per side for rounding; glyph tails may reach a little past the line.
    const bool wide = widest > width + 1.0f;
    const bool tall = top > height + 1.0f || bottom < -1.0f;
    // Lines the box had no room for are dropped, not drawn outside: count what was laid out.
    auto visible = [](const std::string& t) {
      return std::count_if(t.begin(), t.end(), [](char c) { return c != ' ' && c != '\n' && c != '\t'; });
    };
    // Counts the characters that were laid out, leaving out spaces, tabs and line breaks. Blanks
    // lost where a line wraps therefore do not look like cut text.
    long drawn = 0;
    for (const engine::UITextLine& row : text.lines)
      for (const engine::TextRun& run : row.runs) drawn += visible(run.text);
    const bool cut = drawn < visible(text.text);
    if (!wide && !tall && !cut) continue;
    ++outside;
    context.Out() << (cut ? "cut off: " : "outside its box: ") << path << " \"" << text.text.substr(0, 60) << "\" text " << std::lround(widest) << " x "
                  << text.lines.size() << " lines in " << std::lround(width) << " x " << std::lround(height) << "\n";
  }
  // The command only reports: it succeeds whatever it finds, so a script has to read the counts in
  // the output.
  context.Out() << "textfit: " << texts << " texts, " << outside << " outside their boxes\n";
  return true;
}

// Prints the renderer's counters on one line of names and values. Having no window or no renderer
// is an error, unlike the audio command, which accepts a missing device.
bool Stats(const ScriptLine&, ScriptContext& context, std::string& error) {
  WindowHost* host = WindowHost::current();
  if (!host || !host->renderer()) return error = "no renderer", false;
  const RenderStats& s = host->renderer()->stats();
  context.Out() << "render views " << s.views << " meshDraws " << s.meshDraws << " meshInstances " << s.meshInstances
                << " effectDraws " << s.effectDraws << " particles " << s.particles << " sky " << (s.skyDrawn ? 1 : 0)
                << " bloom " << (s.bloomApplied ? 1 : 0) << " interfaceBatches " << s.interfaceBatches << " quality "
                << s.qualityLevel << " msaa " << s.msaaSamples << " particlesAlive " << s.particlesAlive << " bloomLevels "
                << s.bloomLevels << " shadowMap " << s.shadowMapSize << " shadowCasters " << s.shadowCasters
                << " triangles " << s.triangles << " shadowTriangles " << s.shadowTriangles << "\n";
  return true;
}

// A run without a sound device is a normal case: it prints "audio off" and the script goes on.
bool Audio(const ScriptLine&, ScriptContext& context, std::string&) {
  WindowHost* host = WindowHost::current();
  SdlAudioDevice* device = host ? host->audio() : nullptr;
  if (!device) {
    context.Out() << "audio off\n";
    return true;
  }
  context.Out() << "audio driver " << device->driver() << " frames " << device->framesMixed() << " peak " << device->peak() << "\n";
  return true;
}

}  // namespace

// Each entry gives the least and most number of arguments, the usage text and the handler. Most
// handlers index line.args without looking at its size, so the counts must stay in step with what
// they read.
void RegisterWindowScriptCommands() {
  // In the window a screenshot that cannot be taken fails the script (headless runs only warn).
  ScriptRunner::Register("screenshot", {1, 1, "screenshot <file.png>", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
                                          // A script's first lines run before any frame is finished:
                                          // draw until one is (the first frames may have no picture yet).
                                          for (int i = 0; i < 10 && !engine::RenderSystem::backend().HasFinishedFrame(); ++i)
                                            c.RunFrames(1);
                                          // If no frame was finished within the ten tries, the
                                          // capture is still attempted, and its result decides
                                          // whether the command fails.
                                          if (engine::ScreenCapture::CaptureScreenshot(l.args[0])) return true;
                                          return e = "screenshot not taken: " + l.args[0], false;
                                        }});
  ScriptRunner::Register("click", {1, 1, "click <element path>", Click});
  // For pop-ups that may or may not open (an unlock notice): clicks only a shown element.
  ScriptRunner::Register("clickif", {1, 1, "clickif <element path>", [](const ScriptLine& l, ScriptContext& c, std::string& e) {
                           // A hidden element ends the test at once and counts as success. For a
                           // shown one the result is that of Click, including its errors.
                           return !engine::UITest::IsVisible(l.args[0]) || Click(l, c, e);
                         }});
  ScriptRunner::Register("touch", {1, 1, "touch <element path>", Touch});
  ScriptRunner::Register("mousehold", {2, 2, "mousehold <element path> <seconds>", MouseHold});
  ScriptRunner::Register("mousedrag", {5, 5, "mousedrag <x0> <y0> <x1> <y1> <seconds>", MouseDrag});
  ScriptRunner::Register("mousemove", {1, 3, "mousemove <element path> | <x> <y> [seconds]", MouseMove});
  ScriptRunner::Register("mousebutton", {1, 1, "mousebutton down|up", MouseButton});
  ScriptRunner::Register("mousefollow", {2, 2, "mousefollow <layer path> <seconds>", MouseFollow});
  ScriptRunner::Register("rect", {1, 1, "rect <element path>", Rect});
  ScriptRunner::Register("bounds", {1, 1, "bounds <object path>", Bounds});
  ScriptRunner::Register("text", {1, 1, "text <element path>", Text});
  ScriptRunner::Register("stats", {0, 0, "stats", Stats});
  ScriptRunner::Register("textfit", {0, 1, "textfit [path prefix]", TextFit});
  ScriptRunner::Register("audio", {0, 0, "audio", Audio});
  RegisterGraphicsCheckCommands();
  // One frame runs after the scene is loaded, so the next command does not act on a scene that has
  // not yet had a frame.
  ScriptRunner::Register("checkscene", {0, 0, "checkscene", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                          LoadWindowCheckScene();
                                          c.RunFrames(1);
                                          return true;
                                        }});
}

}  // namespace backend
