// SdlWindow: window, context, screen size and full screen.
#include "backend/sdl/SdlWindow.h"

#include "backend/gl/GlHeaders.h"
#include "platform/engine/Application.h"

namespace backend {

// Opens the SDL window with its OpenGL context and keeps engine::Screen in step with it. The
// context attributes must be set before the window is created, and the context needs the window,
// so the order in Open matters. Open ends with SyncScreen, so the screen size is filled in when it
// returns true. ApplyFullScreen and SetVSync remember the last state they asked for and do nothing
// when it is unchanged.
bool SdlWindow::Open(const std::string& title, int width, int height, std::string& error) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The picture is drawn off screen; the window itself needs neither depth nor stencil.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (engine::Screen::fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  fullScreen_ = engine::Screen::fullScreen;
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString can return null, which must not be used to build a std::string.
  renderer_ = renderer ? renderer : "unknown";
  SyncScreen();
  return true;
}

void SdlWindow::Close() {
  // The context goes before the window it belongs to. Clearing both pointers lets Close run again,
  // as it does when the destructor follows a failed Open.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  context_ = nullptr;
  window_ = nullptr;
}

void SdlWindow::Sizes(int& pointsW, int& pointsH, int& pixelsW, int& pixelsH) const {
  SDL_GetWindowSize(window_, &pointsW, &pointsH);
  SDL_GL_GetDrawableSize(window_, &pixelsW, &pixelsH);
}

void SdlWindow::SyncScreen() {
  int pw = 0, ph = 0, w = 0, h = 0;
  Sizes(pw, ph, w, h);
  // A zero size is stored as 1, so ratios made from the screen size never divide by zero.
  engine::Screen::width = w > 0 ? w : 1;
  engine::Screen::height = h > 0 ? h : 1;
  float ddpi = 0.0f;
  const int display = SDL_GetWindowDisplayIndex(window_);
  // When the display or its dpi cannot be read, the earlier dpi value stays.
  if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0.0f) engine::Screen::dpi = ddpi;
}

void SdlWindow::ApplyFullScreen() {
  if (engine::Screen::fullScreen == fullScreen_) return;
  fullScreen_ = engine::Screen::fullScreen;
  SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SyncScreen();
}

void SdlWindow::SetVSync(bool on) {
  const int wanted = on ? 1 : 0;
  // vsync_ starts at -1, which matches neither 0 nor 1, so the first call always reaches the
  // driver.
  if (vsync_ == wanted) return;
  vsync_ = wanted;
  // Adaptive sync first where the driver has it.
  if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
  // Reached when sync is turned off, or when the driver refuses the adaptive interval of -1.
  SDL_GL_SetSwapInterval(wanted);
}

}  // namespace backend
