// JuicyScreenSaver: the screenshot tool. A capture waits a frame, optionally switches to the
// secondary camera and hides the interface, saves the screen at the end of the frame into the
// "Screenshots" folder beside the data folder (named by the local time, 12-hour clock), and puts
// everything back.
#pragma once
#include <ctime>
#include <string>

#include "platform/engine/GameObject.h"

namespace engine {
class Camera;
class Canvas;
}  // namespace engine

namespace spacetd {

/// Editor-side settings of the screenshot tool; nothing reads them.
struct JuicyEditorScreenSaver {
  std::string folder = "Screenshots";
  std::string path;
};

class JuicyScreenSaver : public engine::Component {
  ENGINE_COMPONENT(JuicyScreenSaver)
 public:
  engine::Ref<engine::Canvas> canvas;
  engine::Ref<engine::Camera> mainCamera;
  engine::Ref<engine::Camera> secondaryCamera;
  bool useMain = true;
  bool captureCanvas = false;

  /// The last file name written ("/../Screenshots/....png"), empty before the first.
  std::string lastName;

  /// Captures with the registered tool (found in the scene when none is registered).
  static void CaptureCam(bool captureUI, bool mainCam);
  static JuicyScreenSaver* GetInstance();
  void Capture();
  /// "/../Screenshots/" + local time "yyyy-MM-dd hh-mm-ss" (12-hour clock, no AM/PM) + ".png".
  static std::string FileName(const std::tm& local);

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine Capturing();
  static inline engine::Ref<JuicyScreenSaver> instance_;
};

}  // namespace spacetd
