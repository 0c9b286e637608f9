// SdlAudioDevice: opening the device and the callback.
#include "backend/sdl/SdlAudioDevice.h"

#include <algorithm>
#include <cmath>

namespace backend {

bool SdlAudioDevice::Open(std::string& error) {
  SDL_AudioSpec wanted;
  SDL_zero(wanted);
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = kChannels;
  wanted.samples = 1024;
  wanted.callback = &SdlAudioDevice::Callback;
  wanted.userdata = this;
  SDL_AudioSpec got;
  // SDL converts our float stereo to whatever the device takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
  if (!device_) {
    error = std::string("no sound device: ") + SDL_GetError();
    return false;
  }
  channels_ = got.channels;
  mixer_ = std::make_unique<engine::SoftwareMixer>(got.freq, channels_);
  // SDL opens devices paused. Playback starts only here, after channels_ and mixer_ are set,
  // because the callback reads both without a lock.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

// Clearing the handle makes a repeated call harmless, including the one from the destructor.
void SdlAudioDevice::Close() {
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

std::string SdlAudioDevice::driver() const {
  const char* name = SDL_GetCurrentAudioDriver();
  return name ? name : "none";
}

void SdlAudioDevice::Submit(std::shared_ptr<const engine::AudioSnapshot> snapshot) {
  std::lock_guard<std::mutex> lock(mutex_);
  latest_ = std::move(snapshot);
}

// Holds fillMutex_ for the whole mix but mutex_ only while copying the pointer, so Submit never
// waits for mixing. The copied pointer keeps the snapshot alive if Submit replaces it meanwhile.
void SdlAudioDevice::Fill(float* out, int frames) {
  std::lock_guard<std::mutex> mixing(fillMutex_);
  std::shared_ptr<const engine::AudioSnapshot> snapshot;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    snapshot = latest_;
  }
  const size_t samples = static_cast<size_t>(frames) * static_cast<size_t>(channels_);
  // Before the first Submit or without a mixer, the buffer is filled with silence and no frames
  // are counted.
  if (!snapshot || !mixer_) {
    std::fill(out, out + samples, 0.0f);
    return;
  }
  mixer_->Mix(*snapshot, out, frames);
  float loudest = peak_.load();
  for (size_t i = 0; i < samples; ++i) loudest = std::max(loudest, std::abs(out[i]));
  peak_.store(loudest);
  framesMixed_ += frames;
}

void SdlAudioDevice::Callback(void* self, Uint8* stream, int length) {
  auto* device = static_cast<SdlAudioDevice*>(self);
  // length is in bytes: 8192 bytes of stereo floats are 8192 / 4 / 2 = 1024 frames.
  const int frames = length / static_cast<int>(sizeof(float)) / device->channels_;
  device->Fill(reinterpret_cast<float*>(stream), frames);
}

}  // namespace backend
