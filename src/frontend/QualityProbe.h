// QualityProbe: the graphics quality of the first start. With no quality stored yet and a real
// window drawing, the menu scene is drawn a few frames at each preset from the best down, and the
// highest preset whose frames hold 30 a second is kept and saved with the other settings. The
// settings window still lets the player choose any preset afterwards.
#pragma once
#include <chrono>
#include <vector>

#include "platform/engine/GameObject.h"

namespace spacetd {

class QualityProbe : public engine::Component {
  ENGINE_COMPONENT(QualityProbe)
 public:
  /// The frame time a preset must hold: 30 frames a second.
  static constexpr double kTargetSeconds = 1.0 / 30.0;
  /// Frames drawn at a preset before timing starts (its buffers and shaders are made then).
  static constexpr int kWarmFrames = 2;
  static constexpr int kMeasuredFrames = 6;

  /// The preset chosen by the last probe of this run and its mean frame time; -1 before one ran.
  static inline int chosenLevel = -1;
  static inline double chosenSeconds = 0;

  /// The highest preset whose frame time holds the target, given the mean frame times measured
  /// from the best preset down (stopping at the first that holds); the lowest preset, 0, when
  /// none does.
  static int Choose(int bestLevel, const std::vector<double>& secondsFromBest);

  /// Whether this start should probe: no quality stored and a renderer that really draws.
  static bool Needed();

  bool running() const { return pending_ || level_ >= 0; }

  void Start() override;
  void Update() override;

 private:
  void SetLevel(int level);
  void Finish(int level);

  bool pending_ = false;  // probing starts at the next update
  int level_ = -1;        // the preset being timed, -1 when not probing
  int frame_ = 0;   // frames drawn at it
  int savedCap_ = -1;
  std::vector<double> measured_;
  std::chrono::steady_clock::time_point timingStart_;
};

}  // namespace spacetd
