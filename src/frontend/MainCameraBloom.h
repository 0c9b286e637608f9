// MainCameraBloom: the one place the game sets the bloom strength the main camera shows, for the
// settings record and for the live previews of the settings window and the pause menu.
#pragma once

namespace spacetd {

class MainCameraBloom {
 public:
  /// 0 switches bloom off.
  static void Show(float strength);
  /// The strength shown now.
  static float Shown() { return shown_; }
  static void Reset() { shown_ = 0; }

 private:
  static float shown_;
};

}  // namespace spacetd
