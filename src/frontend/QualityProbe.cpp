// QualityProbe: the first start times the menu at each preset and keeps the best one that holds
// 30 frames a second.
#include "frontend/QualityProbe.h"

#include <cstdio>

#include "frontend/SettingsFlat.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/PlayerPrefs.h"

namespace spacetd {

int QualityProbe::Choose(int bestLevel, const std::vector<double>& secondsFromBest) {
  for (size_t i = 0; i < secondsFromBest.size(); ++i)
    if (secondsFromBest[i] <= kTargetSeconds) return bestLevel - static_cast<int>(i);
  return 0;
}

bool QualityProbe::Needed() {
  return !engine::PlayerPrefs::HasKey("GraphicsQuality") && std::string(engine::RenderSystem::backend().Name()) != "null";
}

// Timing starts at the first update, after the menu has loaded and applied the settings.
void QualityProbe::Start() { pending_ = Needed(); }

void QualityProbe::SetLevel(int level) {
  level_ = level;
  frame_ = 0;
  engine::QualitySettings::SetQualityLevel(level);
  engine::Application::targetFrameRate = -1;
}

void QualityProbe::Update() {
  if (pending_) {
    pending_ = false;
    // The frame cap would pad fast frames; the probe times what drawing costs.
    savedCap_ = engine::Application::targetFrameRate;
    SetLevel(engine::QualitySettings::levelCount() - 1);
    return;
  }
  if (level_ < 0) return;
  ++frame_;
  if (frame_ == kWarmFrames) timingStart_ = std::chrono::steady_clock::now();
  if (frame_ < kWarmFrames + kMeasuredFrames) return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - timingStart_).count() / kMeasuredFrames;
  measured_.push_back(seconds);
  if (seconds <= kTargetSeconds || level_ == 0) {
    chosenSeconds = seconds;
    Finish(Choose(engine::QualitySettings::levelCount() - 1, measured_));
    return;
  }
  SetLevel(level_ - 1);
}

void QualityProbe::Finish(int level) {
  level_ = -1;
  chosenLevel = level;
  engine::Application::targetFrameRate = savedCap_;
  // Saved as the settings window saves, so every other setting keeps its default next time.
  SettingsFlat::GraphicsQuality = level;
  SettingsFlat::Bloom = level == engine::QualitySettings::levelCount() - 1 ? 3.0f : 0.0f;
  SettingsFlat::ApplyGraphics();
  SettingsFlat::Save();
  char line[160];
  std::snprintf(line, sizeof line, "First start: graphics quality %s (%d), %.1f ms a frame in the menu", engine::QualitySettings::LevelName(level),
                level, chosenSeconds * 1000.0);
  engine::Log::Info(line);
}

}  // namespace spacetd
