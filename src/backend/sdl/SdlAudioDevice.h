// SdlAudioDevice: the sound card through SDL's audio device, mixing the newest snapshot.
//
// The main thread hands over one immutable snapshot a frame (Submit); the device callback, on
// SDL's audio thread, takes the newest under a short lock and mixes it with its own
// SoftwareMixer. Nothing else is shared between the threads.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include <SDL.h>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/SoftwareMixer.h"

namespace backend {

class SdlAudioDevice : public engine::IAudioBackend {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;

  SdlAudioDevice() = default;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;
  ~SdlAudioDevice() override { Close(); }

  /// Opens the default output device (the audio subsystem must be up); false with `error`.
  bool Open(std::string& error);
  void Close();

  const char* Name() const override { return "sdl"; }
  void Submit(std::shared_ptr<const engine::AudioSnapshot> snapshot) override;

  /// The driver in use ("pulseaudio", "alsa", "dummy"...).
  std::string driver() const;
  /// Frames the callback has mixed, and the loudest sample it has produced.
  long long framesMixed() const { return framesMixed_.load(); }
  float peak() const { return peak_.load(); }

  /// What the callback does, callable directly: mixes `frames` frames into `out`.
  void Fill(float* out, int frames);

 private:
  static void Callback(void* self, Uint8* stream, int length);

  SDL_AudioDeviceID device_ = 0;
  int channels_ = kChannels;
  std::unique_ptr<engine::SoftwareMixer> mixer_;
  std::mutex mutex_;
  /// One mix at a time: the device's thread and a direct caller (a test) share the mixer's state.
  std::mutex fillMutex_;
  std::shared_ptr<const engine::AudioSnapshot> latest_;
  std::atomic<long long> framesMixed_{0};
  std::atomic<float> peak_{0.0f};
};

}  // namespace backend
