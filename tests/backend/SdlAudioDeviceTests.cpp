// SdlAudioDevice: the device callback mixes the newest snapshot and silence without one; the
// real device path runs on SDL's dummy driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "backend/sdl/SdlAudioDevice.h"
#include "platform/audio/AudioClip.h"

namespace {

// Plays a looping 440 Hz sine through SdlAudioDevice, once by calling Fill directly and once by
// letting the opened device pull the sound itself. A snapshot carries the mixer groups and voices,
// and Submit hands it over for later fills. The fixture opens the device after SDL's audio is up
// and closes it before shutting audio down.
std::shared_ptr<const engine::AudioSnapshot> ToneSnapshot(float gain) {
  const int rate = 48000;
  std::vector<float> samples(rate);
  for (int i = 0; i < rate; ++i) samples[static_cast<size_t>(i)] = std::sin(static_cast<float>(i) * 2.0f * 3.14159265f * 440.0f / rate);
  auto snapshot = std::make_shared<engine::AudioSnapshot>();
  snapshot->groups.push_back({"Master", -1, 1.0f, 0.0f});
  engine::AudioVoiceState voice;
  voice.id = 1;
  // One second holds exactly 440 whole periods, so the loop joins without a jump.
  voice.clip = engine::AudioClip::Create("tone", rate, 1, rate, std::move(samples));
  voice.loop = true;
  voice.gain = gain;
  snapshot->voices.push_back(voice);
  return snapshot;
}

class SdlAudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads this variable when its audio starts, so it must be set before SDL_InitSubSystem;
    // the dummy driver needs no sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    std::string error;
    ASSERT_TRUE(device.Open(error)) << error;
  }
  void TearDown() override {
    device.Close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  backend::SdlAudioDevice device;
};

TEST_F(SdlAudioDeviceTest, SilenceUntilASnapshotArrivesThenItsVoices) {
  // Filled with ones so that the silence must be written by Fill and not merely left in the
  // buffer.
  std::vector<float> out(512 * 2, 1.0f);
  device.Fill(out.data(), 512);
  for (float s : out) EXPECT_EQ(s, 0.0f);
  device.Submit(ToneSnapshot(0.5f));
  device.Fill(out.data(), 512);
  float loudest = 0.0f;
  for (float s : out) loudest = std::max(loudest, std::abs(s));
  EXPECT_GT(loudest, 0.2f);
  EXPECT_LE(loudest, 0.5f + 1e-3f);
  // A lower bound, since the opened device may be mixing on its own thread as well.
  EXPECT_GE(device.framesMixed(), 512);
}

TEST_F(SdlAudioDeviceTest, TheDeviceThreadMixesWhatTheMainThreadHandsOver) {
  EXPECT_EQ(device.driver(), "dummy");
  device.Submit(ToneSnapshot(0.8f));
  // The device fills its buffers in its own time, so the peak is polled; the deadline turns a
  // silent device into a failure instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (device.peak() < 0.1f && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(device.peak(), 0.1f);
  EXPECT_GT(device.framesMixed(), 0);
}

}  // namespace
