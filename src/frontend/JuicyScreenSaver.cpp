// JuicyScreenSaver.
#include "frontend/JuicyScreenSaver.h"

#include <cstdio>
#include <filesystem>

#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/ScreenCapture.h"
#include "platform/storage/DataFolder.h"
#include "platform/ui/Canvas.h"

namespace spacetd {

std::string JuicyScreenSaver::FileName(const std::tm& local) {
  // Hour 0 and hour 12 both give remainder 0 and become 12, while 13 becomes 1 and 23 becomes 11.
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char text[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions. The fixed widths pad with
  // zeros, so names within the same half of a day sort by time.
  std::snprintf(text, sizeof text, "/../Screenshots/%04d-%02d-%02d %02d-%02d-%02d.png", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, hour12, local.tm_min, local.tm_sec);
  return text;
}

JuicyScreenSaver* JuicyScreenSaver::GetInstance() {
  if (JuicyScreenSaver* registered = instance_.Get()) return registered;
  // The search result is remembered, so the scene is searched again only while no tool is
  // registered.
  JuicyScreenSaver* found = engine::World::FindObjectOfType<JuicyScreenSaver>();
  if (found) instance_ = found;
  return found;
}

void JuicyScreenSaver::Awake() {
  // The first tool to wake stays registered; a second one does not replace it.
  if (!instance_) instance_ = this;
}

// Cleared with its scene: a later scene's capture never reaches a destroyed tool.
void JuicyScreenSaver::OnDestroy() {
  if (instance_.Get() == this) instance_ = nullptr;
}

void JuicyScreenSaver::CaptureCam(bool captureUI, bool mainCam) {
  JuicyScreenSaver* tool = GetInstance();
  if (!tool) return;
  // Both flags are written into the shared tool and stay there, so a later direct Capture() uses
  // the values of the last call.
  tool->useMain = mainCam;
  tool->captureCanvas = captureUI;
  tool->Capture();
}

void JuicyScreenSaver::Capture() { StartRoutine(Capturing()); }

engine::Routine JuicyScreenSaver::Capturing() {
  // The switches below come a frame after the request, so the frame in which the capture was asked
  // for is drawn unchanged.
  co_await engine::Wait::NextFrame();
  engine::Camera* main = mainCamera.Get();
  engine::Camera* secondary = secondaryCamera.Get();
  engine::Canvas* ui = canvas.Get();
  if (!useMain) {
    if (secondary) secondary->SetEnabled(true);
    if (main) main->SetEnabled(false);
  }
  if (!captureCanvas && ui) ui->SetEnabled(false);
  // The cameras and the canvas were switched earlier in this frame. Waiting for its end lets the
  // picture show them in their new state.
  co_await engine::Wait::EndOfFrame();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string name = FileName(local);
  const std::string folder = engine::DataFolder::Path() + "/../Screenshots";
  std::error_code error;
  // With an error code the call does not throw, and a folder that already exists is not an error.
  std::filesystem::create_directories(folder, error);
  engine::ScreenCapture::CaptureScreenshot(engine::DataFolder::Path() + name);
  lastName = name;
  // The end state is fixed and does not depend on the two flags: canvas and main camera on,
  // secondary camera off.
  if (ui) ui->SetEnabled(true);
  if (main) main->SetEnabled(true);
  if (secondary) secondary->SetEnabled(false);
  engine::Log::Info("Screenshot saved to: " + name);
}

}  // namespace spacetd
