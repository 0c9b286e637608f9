// SdlWindow: the game's window with its OpenGL 3.3 core context.
#pragma once
#include <string>

#include <SDL.h>

namespace backend {

class SdlWindow {
 public:
  SdlWindow() = default;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  ~SdlWindow() { Close(); }

  /// Opens a resizable window of that size (in screen points) and makes its context current.
  /// False with `error` set when there is no video device or no OpenGL 3.3.
  bool Open(const std::string& title, int width, int height, std::string& error);
  void Close();

  /// Writes the drawable size (pixels) and the display's dpi into engine::Screen.
  void SyncScreen();
  /// Follows engine::Screen::fullScreen (desktop-sized full screen).
  void ApplyFullScreen();
  /// Vertical sync on or off (off when the game caps its own frame rate).
  void SetVSync(bool on);
  void Swap() { SDL_GL_SwapWindow(window_); }

  SDL_Window* window() const { return window_; }
  Uint32 id() const { return window_ ? SDL_GetWindowID(window_) : 0; }
  /// Window size in points (mouse coordinates) and drawable size in pixels.
  void Sizes(int& pointsW, int& pointsH, int& pixelsW, int& pixelsH) const;
  std::string rendererName() const { return renderer_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool fullScreen_ = false;
  int vsync_ = -1;
  std::string renderer_;
};

}  // namespace backend
