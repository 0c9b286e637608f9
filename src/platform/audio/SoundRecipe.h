// SoundRecipe: a synthesised sound described in JSON (assets/sounds/<name>.json), rendered to
// mono float samples the same way on every machine.
//
//   {"name": "laser", "sampleRate": 44100, "gain": 0.8, "seed": 7, "length": 0.4,
//    "layers": [
//      {"wave": "square", "frequency": 1200, "frequencyEnd": 300, "sweep": "exponential",
//       "start": 0, "duration": 0.3, "volume": 0.5, "duty": 0.3,
//       "attack": 0.005, "decay": 0.05, "sustain": 0.6, "release": 0.1,
//       "vibratoRate": 0, "vibratoDepth": 0},
//      {"wave": "noise", "lowpass": 2000, "duration": 0.1, "volume": 0.3},
//      {"wave": "triangle", "notes": [[0, 0.5, 60], [0.5, 0.5, 64, 0.8]], "volume": 0.4}]}
//
// Waves: sine, square (duty = the high part of a cycle), saw, triangle, noise (white, or
// coloured by a one-pole "lowpass" in Hz). A layer sweeps from frequency to frequencyEnd
// over its duration ("exponential" or "linear"); vibrato moves the pitch by vibratoDepth
// semitones vibratoRate times a second. The envelope rises over attack, falls to sustain over
// decay, and fades to 0 over the last `release` seconds of the duration. A layer with "notes"
// plays once per note [start, length, MIDI note(, volume)] with the note's pitch (the sweep
// keeps its ratio), offset by the layer's start. Noise comes from a generator seeded by "seed"
// and the layer's index. The clip lasts "length", else until the last layer or note ends.
// The sum is scaled by gain and clamped to -1..1.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

enum class EWaveform { Sine, Square, Saw, Triangle, Noise };
enum class ESweep { Exponential, Linear };

struct SoundNote {
  float at = 0.0f;
  float length = 0.25f;
  float frequency = 440.0f;
  float volume = 1.0f;
};

struct SoundLayer {
  EWaveform wave = EWaveform::Sine;
  float frequency = 440.0f;
  float frequencyEnd = 440.0f;
  ESweep sweep = ESweep::Exponential;
  float start = 0.0f;
  float duration = 0.2f;
  float volume = 1.0f;
  float duty = 0.5f;
  float attack = 0.005f;
  float decay = 0.0f;
  float sustain = 1.0f;
  float release = 0.02f;
  float lowpass = 0.0f;
  float vibratoRate = 0.0f;
  float vibratoDepth = 0.0f;
  std::vector<SoundNote> notes;
  /// Seconds after the clip's start when the layer (or its last note) ends.
  float End() const;
};

struct SoundRecipe {
  /// Limits that keep a bad file from asking for absurd amounts of memory or time.
  static constexpr float kMaxSeconds = 120.0f;
  static constexpr size_t kMaxLayers = 64;
  static constexpr size_t kMaxNotes = 4096;

  std::string name;
  int sampleRate = 44100;
  float gain = 1.0f;
  uint32_t seed = 1;
  float length = -1.0f;  ///< negative: until the last layer ends
  std::vector<SoundLayer> layers;

  /// Nothing, with `error` set, on a malformed recipe.
  static std::optional<SoundRecipe> Parse(const nlohmann::json& json, std::string& error);
  /// MIDI note number to Hz (69 is A 440).
  static float MidiToFrequency(float note);

  float Seconds() const;
  int FrameCount() const;
  std::vector<float> Render() const;
};

}  // namespace engine
