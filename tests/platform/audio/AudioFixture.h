// A fresh world and audio state for each audio test, and clip helpers.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace audiotest {

using namespace engine;

/// A mono sine of `frequency` Hz and `amplitude`, `seconds` long.
inline std::shared_ptr<AudioClip> Tone(float frequency, float seconds, int rate = 48000, float amplitude = 0.5f) {
  // Rounding, not truncating, keeps a float product that lands just below a whole number from
  // losing a frame; 0.1 s at 48000 gives 4800.
  const int frames = static_cast<int>(std::lround(seconds * static_cast<float>(rate)));
  std::vector<float> data(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    data[static_cast<size_t>(i)] = amplitude * std::sin(2.0f * 3.14159265f * frequency * static_cast<float>(i) / static_cast<float>(rate));
  return AudioClip::Create("tone", frames, 1, rate, std::move(data));
}

/// A mono clip of one constant value.
inline std::shared_ptr<AudioClip> Constant(float value, float seconds, int rate = 48000) {
  // Rounded the same way as in Tone, so equal lengths and rates give equal frame counts.
  const int frames = static_cast<int>(std::lround(seconds * static_cast<float>(rate)));
  return AudioClip::Create("dc", frames, 1, rate, std::vector<float>(static_cast<size_t>(frames), value));
}

// Largest absolute sample from index `skip` on. `skip` counts samples, not frames, and an empty
// buffer or a `skip` past the end gives 0.
inline float Peak(const std::vector<float>& buffer, size_t skip = 0) {
  float peak = 0.0f;
  for (size_t i = skip; i < buffer.size(); ++i) peak = std::max(peak, std::abs(buffer[i]));
  return peak;
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These are static states that outlive a test, so they are cleared before the new backend is
    // installed.
    World::Reset();
    SceneManager::Reset();
    AudioSystem::Reset();
    SoundLibrary::Clear();
    SoundLibrary::SetRoot(SPACETD_SOURCE_DIR "/assets");
    backend = std::make_shared<NullAudioBackend>();
    AudioSystem::SetBackend(backend);
  }
  void TearDown() override {
    World::Reset();
    AudioSystem::Reset();
  }
  static void Run(double seconds, double dt) {
    // Adding 0.5 rounds to the nearest count, since a quotient such as 0.35 / 0.05 can fall just
    // under 7 and would truncate to 6.
    const int frames = static_cast<int>(seconds / dt + 0.5);
    for (int i = 0; i < frames; ++i) World::Frame(dt);
  }

  // Shared with AudioSystem, so a test can read `last` and `submitted` after a frame.
  std::shared_ptr<NullAudioBackend> backend;
};

}  // namespace audiotest
