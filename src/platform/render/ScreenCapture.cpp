// ScreenCapture: forwarded to the backend.
#include "platform/render/ScreenCapture.h"

#include "platform/engine/Log.h"
#include "platform/render/RenderSystem.h"

namespace engine {

// Asks the current backend to save its picture and passes on the result, logging a warning with
// the backend's name and path on failure.
bool ScreenCapture::CaptureScreenshot(const std::string& path) {
  IRenderBackend& backend = RenderSystem::backend();
  if (backend.Screenshot(path)) return true;
  Log::Warning(std::string("screenshot not taken (") + backend.Name() + " backend): " + path);
  return false;
}

}  // namespace engine
