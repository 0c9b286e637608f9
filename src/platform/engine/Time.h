// Time: game (scaled) time, real time and the fixed step, driven by the world's frame loop.
#pragma once
#include <cstdint>

namespace engine {

class Time {
 public:
  /// Game time: the fixed clock inside a fixed step, the frame's time otherwise.
  static float time() { return static_cast<float>(timeAsDouble()); }
  static double timeAsDouble() { return inFixedStep_ ? fixedTime_ : time_; }
  static float deltaTime() { return static_cast<float>(inFixedStep_ ? fixedDeltaTime_ : deltaTime_); }
  static float fixedTime() { return static_cast<float>(fixedTime_); }
  static double fixedTimeAsDouble() { return fixedTime_; }
  static float fixedDeltaTime() { return static_cast<float>(fixedDeltaTime_); }
  static void SetFixedDeltaTime(double step);
  static float timeScale() { return static_cast<float>(timeScale_); }
  /// Kept within 0..kMaxTimeScale; a scale that is not a number leaves the clock as it was.
  static constexpr double kMaxTimeScale = 100.0;
  static void SetTimeScale(double scale) {
    if (scale != scale) return;
    timeScale_ = scale < 0 ? 0 : scale > kMaxTimeScale ? kMaxTimeScale : scale;
  }
  static float unscaledDeltaTime() { return static_cast<float>(unscaledDeltaTime_); }
  static float unscaledTime() { return static_cast<float>(unscaledTime_); }
  static double realtimeSinceStartup() { return unscaledTime_; }
  static float maximumDeltaTime() { return static_cast<float>(maximumDeltaTime_); }
  static void SetMaximumDeltaTime(double value) { maximumDeltaTime_ = value; }
  static int64_t frameCount() { return frameCount_; }
  static int64_t fixedStepCount() { return fixedStepCount_; }
  static bool inFixedTimeStep() { return inFixedStep_; }

  /// Back to time zero, scale 1 and the default step (a new run, in tests).
  static void Reset();

 private:
  friend class World;
  static double time_, deltaTime_, fixedTime_, fixedDeltaTime_, timeScale_;
  static double unscaledTime_, unscaledDeltaTime_, maximumDeltaTime_;
  static int64_t frameCount_, fixedStepCount_;
  static bool inFixedStep_;
};

}  // namespace engine
