// WindowHost: a windowed run of the game: the SDL window, the GL renderer, input, sound and the
// frame loop.
//
// One frame: pump SDL events into the engine's input, World::Frame(real delta) (its render
// phase draws the cameras, then the interface, then finishes the picture), swap, then wait to
// cap the frame rate (engine::Application::targetFrameRate; -1 uncapped with vertical sync).
// A script given with --script runs its commands between frames first, so tests can drive the
// window; the loop then runs until the window closes or the game quits (or --seconds pass).
#pragma once
#include <memory>
#include <string>

#include "backend/FrameClock.h"
#include "backend/sdl/SdlInput.h"
#include "backend/sdl/SdlWindow.h"
#include "host/HostOptions.h"

namespace backend {

class GlRenderBackend;
class SdlAudioDevice;

class WindowHost {
 public:
  explicit WindowHost(const spacetd::HostOptions& options) : options_(options) {}
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;
  ~WindowHost();

  /// The whole run; returns the process exit code.
  int Run();

  /// One frame of the loop. False once the run should end.
  bool Frame();
  /// Frames until `seconds` of real time have passed (or the run ends).
  void RunFor(double seconds);

  SdlWindow& window() { return window_; }
  GlRenderBackend* renderer() { return renderer_.get(); }
  SdlAudioDevice* audio() { return audio_.get(); }
  /// The window's sizes as mouse events and the game see them.
  WindowSizes sizes() const;

  /// The host of the running windowed game (null outside one).
  static WindowHost* current() { return current_; }

 private:
  bool Open();
  void Close();
  void PumpEvents();
  void FollowTextInput();
  void InstallPlatformHooks();

  spacetd::HostOptions options_;
  SdlWindow window_;
  SdlInput input_;
  FrameClock clock_;
  std::shared_ptr<GlRenderBackend> renderer_;
  std::shared_ptr<SdlAudioDevice> audio_;
  int interfaceHook_ = 0;
  bool closing_ = false;
  bool sdlUp_ = false;
  bool textInput_ = false;
  static WindowHost* current_;
};

}  // namespace backend
