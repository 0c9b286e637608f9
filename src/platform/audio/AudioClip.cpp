// AudioClip: construction and on-demand samples.
#include "platform/audio/AudioClip.h"

#include <nlohmann/json.hpp>

#include "platform/audio/SoundRecipe.h"
#include "platform/audio/WavReader.h"

namespace engine {

// Builds clips in two ways: with samples ready at once (Create, used by FromWav) or with a stored
// generator that runs on the first data() call (CreateGenerated, used by FromRecipe). Both paths
// end with exactly frames x channels interleaved samples, so readers can index by frame and
// channel without checking the size again.
AudioClip::AudioClip(std::string name, int frames, int channels, int frequency)
    : name_(std::move(name)), frames_(frames), channels_(channels), frequency_(frequency) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int frames, int channels, int frequency,
                                             std::vector<float> data) {
  std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), frames, channels, frequency));
  // Missing samples become silence and extra ones are cut: 100 stereo frames always give 200
  // floats. Widening before the product keeps a long clip from overflowing int.
  data.resize(static_cast<size_t>(frames) * static_cast<size_t>(channels), 0.0f);
  clip->data_ = std::move(data);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::CreateGenerated(std::string name, int frames, int channels, int frequency,
                                                      Generator generate) {
  std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), frames, channels, frequency));
  clip->generate_ = std::move(generate);
  return clip;
}

// A const call that fills mutable members without a lock, so the first call must be over before
// another thread reads the clip. AudioSystem::BuildSnapshot makes that first call.
const std::vector<float>& AudioClip::data() const {
  if (generate_) {
    data_ = generate_();
    data_.resize(static_cast<size_t>(frames_) * static_cast<size_t>(channels_), 0.0f);
    // Dropping the generator marks the samples as made and frees what it captured, here the recipe
    // copy from FromRecipe.
    generate_ = nullptr;
  }
  return data_;
}

std::shared_ptr<AudioClip> AudioClip::FromRecipe(const nlohmann::json& json, std::string& error) {
  auto recipe = SoundRecipe::Parse(json, error);
  if (!recipe) return nullptr;
  const int frames = recipe->FrameCount();
  const int rate = recipe->sampleRate;
  // The lambda owns a copy of the recipe because the local one is gone by the time data() renders
  // it.
  return CreateGenerated(recipe->name, frames, 1, rate, [r = *recipe] { return r.Render(); });
}

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::string& name, const std::vector<uint8_t>& bytes,
                                              std::string& error) {
  WavData wav;
  if (!WavReader::Read(bytes, wav, error)) {
    error = "sound " + name + ": " + error;
    return nullptr;
  }
  // Samples are interleaved, so 88200 of them in stereo are 44100 frames. No channels gives an
  // empty clip instead of a division by zero.
  const int frames = wav.channels > 0 ? static_cast<int>(wav.samples.size() / static_cast<size_t>(wav.channels)) : 0;
  return Create(name, frames, wav.channels, wav.frequency, std::move(wav.samples));
}

}  // namespace engine
