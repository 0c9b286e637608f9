// WindowHost: opening everything, the loop, and closing in reverse order.
#include "backend/WindowHost.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "backend/WindowScriptCommands.h"
#include "backend/gl/GlRenderBackend.h"
#include "backend/sdl/SdlAudioDevice.h"
#include "host/Host.h"
#include "host/ScriptRunner.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/World.h"
#include "platform/storage/Resources.h"
#include "platform/render/Graphics.h"
#include "platform/render/ModelLibrary.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/InputField.h"
#include "scenes/SceneTable.h"

namespace backend {

// Set by Run once the window is open and cleared after closing, so it is null outside that span.
WindowHost* WindowHost::current_ = nullptr;

namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;
constexpr int kInterfaceOrder = 500;  // after the cameras (0), before the frame ends (1000)

// Script commands run frames of the real loop.
class WindowScriptContext : public spacetd::ScriptContext {
 public:
  // Borrows the host, which outlives it: the context is a local of Run.
  explicit WindowScriptContext(WindowHost& host) : host_(host) {}
  void RunFrames(int count) override {
    // The count is tested before Frame, so no extra frame runs; a closed window ends the loop
    // early.
    for (int i = 0; i < count && host_.Frame(); ++i) {
    }
  }
  void RunSeconds(double seconds) override { host_.RunFor(seconds); }
  std::ostream& Out() override { return std::cout; }

 private:
  WindowHost& host_;
};

void Refuse(const std::string& why) {
  std::cerr << "spacetd: " << why << "; run with --headless to play without a window\n";
}

}  // namespace

WindowHost::~WindowHost() { Close(); }

// Before the window exists this gives a default WindowSizes.
WindowSizes WindowHost::sizes() const {
  WindowSizes s;
  if (window_.window()) window_.Sizes(s.pointsW, s.pointsH, s.pixelsW, s.pixelsH);
  return s;
}

// Boots the game, opens the window, loads script and scene, then runs. Returns 0 for a normal end,
// 1 when the window or scene fails and 2 for a script error. A script that succeeds does not end
// the run: the window then stays for the given seconds, or until it is closed or a quit is
// requested.
int WindowHost::Run() {
  spacetd::Host::Boot(options_);
  spacetd::RegisterScenes();
  if (!Open()) {
    spacetd::Host::Shutdown();
    Close();
    return 1;
  }
  current_ = this;
  RegisterWindowScriptCommands();

  spacetd::ScriptRunner script;
  std::string error;
  int code = 0;
  // The script is read before the scene loads, so a bad script file ends the run early.
  if (!options_.script.empty() && !script.LoadFile(options_.script, error)) {
    std::cerr << error << "\n";
    code = 2;
  } else if (!engine::SceneManager::LoadScene(options_.demo ? spacetd::kDemoSceneIndex : options_.scene)) {
    std::cerr << engine::SceneManager::lastError() << "\n";
    code = 1;
  } else {
    WindowScriptContext context(*this);
    if (!options_.script.empty() && !script.Run(context, error)) {
      std::cerr << error << "\n";
      code = 2;
    } else if (options_.seconds) {
      RunFor(*options_.seconds);
    } else {
      while (Frame()) {
      }
    }
  }
  // The game shuts down while the renderer, sound and window still exist; Close then takes those
  // away.
  spacetd::Host::Shutdown();
  Close();
  current_ = nullptr;
  return code;
}

// On failure it returns with whatever is already up left in place. Run calls Close, which checks
// what was opened.
bool WindowHost::Open() {
  // Touches arrive as touches; mouse events SDL would make from them are dropped by SdlInput.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  // Try only the kinds of display the environment names (SDL_VIDEODRIVER still wins).
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* x11 = std::getenv("DISPLAY");
  // A variable that is set but empty counts as missing. With both present Wayland is tried first,
  // then X11.
  if (wayland && *wayland)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && *x11 ? "wayland,x11" : "wayland");
  else if (x11 && *x11)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Refuse(std::string("cannot open a window (") + SDL_GetError() + ")");
    return false;
  }
  // Set at once, so that Close also calls SDL_Quit when a later step fails.
  sdlUp_ = true;
  // Without a reachable display SDL falls back to drawing off screen, which nobody would see;
  // that is only wanted when asked for by name.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    Refuse("cannot reach the display");
    return false;
  }
  int width = kDefaultWidth, height = kDefaultHeight;
  SDL_Rect usable;
  // Shrinks the window to fit the desktop: on a usable 1024x600 it opens at 1024x600. If the query
  // fails, 1280x720 stays.
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    width = std::min(width, usable.w);
    height = std::min(height, usable.h);
  }
  std::string error;
  if (!window_.Open("Space TD", width, height, error)) {
    Refuse(error);
    return false;
  }
  renderer_ = std::make_shared<GlRenderBackend>();
  if (!renderer_->Init(error)) {
    Refuse("the renderer did not start: " + error);
    // Dropped here so that Close does not treat a renderer that never started as installed.
    renderer_.reset();
    return false;
  }
  InstallPlatformHooks();
  // Text input starts when a text field is being edited.
  SDL_StopTextInput();

  std::string sound = "off";
  // Sound is optional: a failure only logs a warning, and the game runs on with the backend unset.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    audio_ = std::make_shared<SdlAudioDevice>();
    if (audio_->Open(error)) {
      engine::AudioSystem::SetBackend(audio_);
      sound = audio_->driver();
    } else {
      engine::Log::Warning("sound is off: " + error);
      audio_.reset();
    }
  } else {
    engine::Log::Warning(std::string("sound is off: ") + SDL_GetError());
  }
  engine::Log::Info("window " + std::to_string(engine::Screen::width) + "x" + std::to_string(engine::Screen::height) + " (" +
                    driver + "), " + window_.rendererName() + ", sound " + sound);
  return true;
}

void WindowHost::InstallPlatformHooks() {
  engine::RenderSystem::SetBackend(renderer_);
  engine::Graphics::supportsInstancing = true;
  if (renderer_->fonts().ok()) engine::FontMetrics::SetCurrent(renderer_->fonts().Metrics());
  // The hook captures this host, so its id is kept and Close removes it.
  interfaceHook_ = engine::World::AddHook(engine::EPhase::Render, kInterfaceOrder, [this] {
    if (renderer_) renderer_->DrawInterface();
  });
  engine::Application::clipboardGet = [] {
    char* text = SDL_GetClipboardText();
    // The text is copied before SDL_free, as SDL hands over a buffer that the caller must release.
    std::string value = text ? text : "";
    SDL_free(text);
    return value;
  };
  engine::Application::clipboardSet = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
  engine::Application::urlOpener = [](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) engine::Log::Warning(std::string("cannot open ") + url + ": " + SDL_GetError());
  };
}

// Can run more than once, as Run calls it and the destructor calls it again: handles are cleared
// and flags reset on the way.
void WindowHost::Close() {
  if (interfaceHook_) engine::World::RemoveHook(interfaceHook_);
  interfaceHook_ = 0;
  engine::Application::clipboardGet = nullptr;
  engine::Application::clipboardSet = nullptr;
  engine::Application::urlOpener = nullptr;
  if (audio_) {
    // The system lets go of the device before it is closed.
    engine::AudioSystem::SetBackend(nullptr);
    audio_->Close();
    audio_.reset();
  }
  if (renderer_) {
    // The metrics come from the renderer's fonts, so they are detached before it goes.
    engine::FontMetrics::SetCurrent(nullptr);
    engine::RenderSystem::SetBackend(nullptr);
    renderer_.reset();  // while the context is still current
  }
  window_.Close();
  if (sdlUp_) SDL_Quit();
  sdlUp_ = false;
}

void WindowHost::PumpEvents() {
  WindowSizes s = sizes();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) {
      closing_ = true;
      continue;
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      window_.SyncScreen();
      // Refreshed inside the loop, so that later events in the same batch are read against the new
      // size.
      s = sizes();
    }
    input_.Handle(event, s);
  }
}

// The on-screen keyboard (and the desktop's text input) is on only while a text field edits.
void WindowHost::FollowTextInput() {
  const engine::EventSystem* events = engine::EventSystem::current();
  const engine::GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
  const engine::InputField* field = selected ? selected->GetComponent<engine::InputField>() : nullptr;
  const bool editing = field && field->isFocused();
  // Acts only on a change, so SDL is not told to start or stop in each frame.
  if (editing == textInput_) return;
  textInput_ = editing;
  if (editing)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

// Runs one turn of the loop and returns false when it should end. The order matters: input comes
// before the world, the window size is synced before anything is laid out or drawn, and the swap
// follows the render phase, where the interface hook draws.
bool WindowHost::Frame() {
  if (closing_ || engine::Application::quitRequested()) return false;
  const double delta = clock_.Tick();
  PumpEvents();
  if (closing_) {
    // Passes the window's close on to the game as a quit; the world does not run again in this
    // turn.
    engine::Application::Quit();
    return false;
  }
  window_.ApplyFullScreen();
  window_.SyncScreen();
  FollowTextInput();
  engine::World::Frame(delta);
  window_.Swap();
  // Read after the world has run, so a new cap applies in the same frame. Above 0 the clock does
  // the waiting and vsync is off; otherwise vsync is asked for and Cap returns at once.
  const int cap = engine::Application::targetFrameRate;
  window_.SetVSync(cap <= 0);
  clock_.Cap(cap);
  return !engine::Application::quitRequested();
}

void WindowHost::RunFor(double seconds) {
  // A separate clock leaves the frame timing in clock_ alone. Its steps are clamped too, so a 3 s
  // stall uses up only 0.25 s of the requested time.
  FrameClock timer;
  timer.Tick();
  double elapsed = 0.0;
  while (elapsed < seconds && Frame()) elapsed += timer.Tick();
}

}  // namespace backend
