// AudioClip: a sound as PCM float samples, from a synthesis recipe, a WAV file or code.
//
// Recipe clips know their length at once and make their samples on first use (data()), on the
// main thread; AudioSystem makes them before a clip first plays, so the audio device only ever
// reads finished samples. WAV clips are decoded when read. A clip never changes once made.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class AudioClip {
 public:
  using Generator = std::function<std::vector<float>()>;

  /// `data` holds frames x channels interleaved samples in -1..1.
  static std::shared_ptr<AudioClip> Create(std::string name, int frames, int channels, int frequency,
                                           std::vector<float> data);
  /// A clip whose samples `generate` makes on first use.
  static std::shared_ptr<AudioClip> CreateGenerated(std::string name, int frames, int channels, int frequency,
                                                    Generator generate);
  /// From a sound recipe (see SoundRecipe.h); null and `error` set when malformed.
  static std::shared_ptr<AudioClip> FromRecipe(const nlohmann::json& recipe, std::string& error);
  /// From the bytes of a WAV file (PCM 8/16/24/32-bit or float, mono or stereo); null and
  /// `error` set when malformed.
  static std::shared_ptr<AudioClip> FromWav(const std::string& name, const std::vector<uint8_t>& bytes,
                                            std::string& error);

  const std::string& name() const { return name_; }
  /// Seconds.
  float length() const { return frequency_ > 0 ? static_cast<float>(frames_) / static_cast<float>(frequency_) : 0.0f; }
  /// Frames (one sample per channel each).
  int samples() const { return frames_; }
  int channels() const { return channels_; }
  /// Frames per second.
  int frequency() const { return frequency_; }

  /// The interleaved samples, made on the first call.
  const std::vector<float>& data() const;
  bool isGenerated() const { return !generate_; }

 private:
  AudioClip(std::string name, int frames, int channels, int frequency);

  std::string name_;
  int frames_ = 0;
  int channels_ = 1;
  int frequency_ = 44100;
  mutable std::vector<float> data_;
  mutable Generator generate_;
};

}  // namespace engine
