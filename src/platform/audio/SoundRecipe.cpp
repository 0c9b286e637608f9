// SoundRecipe: parsing and synthesis.
#include "platform/audio/SoundRecipe.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

using nlohmann::json;
// Turns a JSON recipe into mono samples in two stages. Parse checks the values against their
// limits and fills a SoundRecipe, stopping at the first problem with a message that says where it
// is. Render then sizes a silent buffer and has RenderVoice add every layer, or every note of a
// layer, on top of what is already there, applying gain and the clamp to the finished sum. Noise
// state is created inside Render from the seed, so rendering the same recipe again gives the same
// samples.
constexpr double kTwoPi = 6.283185307179586;

// xorshift32: a tiny generator of our own for noise, so sounds repeat everywhere.
struct Noise {
  // Never 0: xorshift maps 0 to 0, which would freeze the noise at one value.
  uint32_t state;
  // Multiplying and folding the bits spreads neighbouring seeds far apart, so layers with similar
  // seeds do not start alike.
  explicit Noise(uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u + 0x7F4A7C15u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    state = h ? h : 0xA5A5A5A5u;
  }
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The top 24 bits fit a float exactly: 0 gives -1, and 16777215 / 8388607.5 - 1 gives 1.
    return static_cast<float>(state >> 8) / 8388607.5f - 1.0f;  // -1..1
  }
};

float Envelope(const SoundLayer& layer, float duration, float t) {
  float level = layer.sustain;
  if (t < layer.attack) {
    level = layer.attack > 0 ? t / layer.attack : 1.0f;
  } else if (t < layer.attack + layer.decay) {
    // Reached only when t lies between attack and attack + decay, so decay is above 0 and the
    // division is defined.
    level = 1.0f - (1.0f - layer.sustain) * (t - layer.attack) / layer.decay;
  }
  const float untilEnd = duration - t;
  if (layer.release > 0 && untilEnd < layer.release) level *= std::max(0.0f, untilEnd / layer.release);
  return level;
}

// Expects phase in 0..1, which RenderVoice keeps by wrapping. Square with duty 0.3 is high for the
// first 30% of the cycle; triangle starts at 1, reaches -1 at phase 0.5 and climbs back. Noise has
// no phase, so RenderVoice produces it itself and never asks for it here.
float Wave(EWaveform wave, double phase, float duty) {
  switch (wave) {
    case EWaveform::Sine: return static_cast<float>(std::sin(kTwoPi * phase));
    case EWaveform::Square: return phase < duty ? 1.0f : -1.0f;
    case EWaveform::Saw: return static_cast<float>(2.0 * phase - 1.0);
    case EWaveform::Triangle: return static_cast<float>(4.0 * std::abs(phase - 0.5) - 1.0);
    case EWaveform::Noise: return 0.0f;
  }
  return 0.0f;
}

// Adds one sounding of the layer: from `start` for `duration`, pitch scaled by `pitch`.
void RenderVoice(const SoundLayer& layer, float start, float duration, float pitch, float volume, int rate,
                 Noise& noise, std::vector<float>& out) {
  const int first = static_cast<int>(std::lround(start * static_cast<float>(rate)));
  const int count = static_cast<int>(std::lround(duration * static_cast<float>(rate)));
  const float f0 = layer.frequency * pitch, f1 = layer.frequencyEnd * pitch;
  // One-pole low-pass for coloured noise: y += a (x - y).
  const float a = layer.lowpass > 0 ? 1.0f - std::exp(-static_cast<float>(kTwoPi) * layer.lowpass / static_cast<float>(rate)) : 1.0f;
  double phase = 0.0;
  float filtered = 0.0f;
  for (int i = 0; i < count; ++i) {
    const int at = first + i;
    if (at < 0) continue;
    // A recipe length shorter than the layer ends the sound here, before the layer's own release
    // is reached or finished.
    if (static_cast<size_t>(at) >= out.size()) break;
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    const float progress = duration > 0 ? t / duration : 0.0f;
    float value;
    if (layer.wave == EWaveform::Noise) {
      // The filter starts from 0 for each sounding. Without a low-pass, a is 1 and the noise
      // passes through white.
      filtered += a * (noise.Next() - filtered);
      value = filtered;
    } else {
      // The exponential sweep needs a ratio, so it is used only when both ends are above 0;
      // otherwise the sweep is linear. Halfway from 1200 to 300 Hz, exponential gives 1200 x
      // 0.25^0.5 = 600 and linear gives 750.
      float f = layer.sweep == ESweep::Linear || f0 <= 0 || f1 <= 0 ? f0 + (f1 - f0) * progress
                                                                  : f0 * std::pow(f1 / f0, progress);
      // Depth is in semitones either way: 12 swings the frequency between double and half.
      if (layer.vibratoRate > 0 && layer.vibratoDepth != 0)
        f *= std::pow(2.0f, layer.vibratoDepth / 12.0f * static_cast<float>(std::sin(kTwoPi * layer.vibratoRate * t)));
      value = Wave(layer.wave, phase, layer.duty);
      // Phase is accumulated rather than computed from t x f, so a changing frequency bends the
      // wave without jumps. At 44100 frames a second, 441 Hz adds 0.01 per frame, a cycle every
      // 100 frames.
      phase += static_cast<double>(f) / rate;
      phase -= std::floor(phase);
    }
    out[static_cast<size_t>(at)] += value * volume * Envelope(layer, duration, t);
  }
}

// [SECTION] Parsing

class RecipeParser {
 public:
  explicit RecipeParser(std::string& error) : error_(error) {}

  // A missing key succeeds and leaves out untouched, which is how the defaults in SoundLayer and
  // SoundRecipe survive.
  bool Number(const json& object, const char* key, float& out, float min, float max) {
    if (!object.contains(key)) return true;
    const json& value = object[key];
    if (!value.is_number()) return Fail(where_ + key + " must be a number");
    const float v = value.get<float>();
    // Written as a negated in-range test so that NaN, which fails every comparison, is refused
    // too.
    if (!(v >= min && v <= max))
      return Fail(where_ + key + " must be between " + Text(min) + " and " + Text(max));
    out = v;
    return true;
  }

  bool Layer(const json& entry, SoundLayer& layer) {
    if (!entry.is_object()) return Fail(where_ + "must be an object");
    static const std::map<std::string, EWaveform> waves = {{"sine", EWaveform::Sine},
                                                           {"square", EWaveform::Square},
                                                           {"saw", EWaveform::Saw},
                                                           {"triangle", EWaveform::Triangle},
                                                           {"noise", EWaveform::Noise}};
    if (entry.contains("wave")) {
      auto found = entry["wave"].is_string() ? waves.find(entry["wave"].get<std::string>()) : waves.end();
      if (found == waves.end()) return Fail(where_ + "wave must be sine, square, saw, triangle or noise");
      layer.wave = found->second;
    }
    if (!Number(entry, "frequency", layer.frequency, 0.0f, 24000.0f)) return false;
    // The end follows the start unless given; otherwise a layer with only "frequency": 880 would
    // sweep down to the default 440.
    layer.frequencyEnd = layer.frequency;
    if (!Number(entry, "frequencyEnd", layer.frequencyEnd, 0.0f, 24000.0f)) return false;
    if (entry.contains("sweep")) {
      const std::string sweep = entry["sweep"].is_string() ? entry["sweep"].get<std::string>() : "";
      if (sweep == "exponential") layer.sweep = ESweep::Exponential;
      else if (sweep == "linear") layer.sweep = ESweep::Linear;
      else return Fail(where_ + "sweep must be exponential or linear");
    }
    const float maxTime = SoundRecipe::kMaxSeconds;
    if (!Number(entry, "start", layer.start, 0.0f, maxTime) || !Number(entry, "duration", layer.duration, 0.0f, maxTime) ||
        !Number(entry, "volume", layer.volume, 0.0f, 16.0f) || !Number(entry, "duty", layer.duty, 0.0f, 1.0f) ||
        !Number(entry, "attack", layer.attack, 0.0f, maxTime) || !Number(entry, "decay", layer.decay, 0.0f, maxTime) ||
        !Number(entry, "sustain", layer.sustain, 0.0f, 1.0f) || !Number(entry, "release", layer.release, 0.0f, maxTime) ||
        !Number(entry, "lowpass", layer.lowpass, 0.0f, 24000.0f) ||
        !Number(entry, "vibratoRate", layer.vibratoRate, 0.0f, 100.0f) ||
        !Number(entry, "vibratoDepth", layer.vibratoDepth, -24.0f, 24.0f))
      return false;
    if (entry.contains("notes")) return Notes(entry["notes"], layer);
    return true;
  }

  bool Fail(const std::string& what) {
    error_ = what;
    return false;
  }

  // Prefix for messages. Parse sets it before each layer, so an error reads like "sound laser:
  // layers[1] volume must be a number".
  std::string where_;

 private:
  // Trims the six decimals of to_string: "0.500000" becomes "0.5" and "24000.000000" becomes
  // "24000". The point stops the loop before it can eat zeros of the whole part.
  static std::string Text(float v) {
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }

  bool Notes(const json& notes, SoundLayer& layer) {
    if (!notes.is_array()) return Fail(where_ + "notes must be a list");
    if (notes.size() > SoundRecipe::kMaxNotes) return Fail(where_ + "has more than " + std::to_string(SoundRecipe::kMaxNotes) + " notes");
    for (const json& note : notes) {
      const bool shapeOk = note.is_array() && (note.size() == 3 || note.size() == 4) &&
                           std::all_of(note.begin(), note.end(), [](const json& n) { return n.is_number(); });
      if (!shapeOk) return Fail(where_ + "a note is [start, length, MIDI note] or [start, length, MIDI note, volume]");
      SoundNote n;
      n.at = note[0].get<float>();
      n.length = note[1].get<float>();
      const float midi = note[2].get<float>();
      n.volume = note.size() == 4 ? note[3].get<float>() : 1.0f;
      // Each time is checked alone here; the sum of start, at and length is held to the limit by
      // the Seconds check in Parse.
      if (!(n.at >= 0 && n.at <= SoundRecipe::kMaxSeconds && n.length >= 0 && n.length <= SoundRecipe::kMaxSeconds))
        return Fail(where_ + "note times must be between 0 and " + Text(SoundRecipe::kMaxSeconds));
      if (!(midi >= 0 && midi <= 127)) return Fail(where_ + "note numbers must be between 0 and 127");
      if (!(n.volume >= 0 && n.volume <= 16)) return Fail(where_ + "note volumes must be between 0 and 16");
      n.frequency = SoundRecipe::MidiToFrequency(midi);
      layer.notes.push_back(n);
    }
    return true;
  }

  std::string& error_;
};

}  // namespace

// With notes, the layer's own duration is ignored. Start 0.5 with notes [0, 0.5] and [0.5, 0.5]
// ends at 1.5. Notes may come in any order, since the latest end wins.
float SoundLayer::End() const {
  if (notes.empty()) return start + duration;
  float end = start;
  for (const SoundNote& n : notes) end = std::max(end, start + n.at + n.length);
  return end;
}

// Twelve steps double the frequency: note 81 is 880 Hz and note 60 about 261.6 Hz. Fractional
// notes fall in between.
float SoundRecipe::MidiToFrequency(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

std::optional<SoundRecipe> SoundRecipe::Parse(const nlohmann::json& json, std::string& error) {
  SoundRecipe recipe;
  RecipeParser parser(error);
  if (!json.is_object()) {
    error = "a sound recipe must be an object";
    return std::nullopt;
  }
  if (json.contains("name")) {
    if (!json["name"].is_string()) {
      error = "name must be text";
      return std::nullopt;
    }
    recipe.name = json["name"].get<std::string>();
  }
  const std::string prefix = "sound " + (recipe.name.empty() ? std::string("(unnamed)") : recipe.name) + ": ";
  parser.where_ = prefix;
  float rate = static_cast<float>(recipe.sampleRate);
  float seed = static_cast<float>(recipe.seed);
  // A given length must be 0 or more, so the negative "until the last layer ends" value can come
  // only from leaving the key out.
  if (!parser.Number(json, "sampleRate", rate, 8000.0f, 96000.0f) || !parser.Number(json, "gain", recipe.gain, 0.0f, 16.0f) ||
      !parser.Number(json, "seed", seed, 0.0f, 4294967295.0f) ||
      !parser.Number(json, "length", recipe.length, 0.0f, kMaxSeconds))
    return std::nullopt;
  recipe.sampleRate = static_cast<int>(rate);
  recipe.seed = static_cast<uint32_t>(seed);
  if (!json.contains("layers") || !json["layers"].is_array()) {
    error = prefix + "layers must be a list";
    return std::nullopt;
  }
  if (json["layers"].size() > kMaxLayers) {
    error = prefix + "has more than " + std::to_string(kMaxLayers) + " layers";
    return std::nullopt;
  }
  for (size_t i = 0; i < json["layers"].size(); ++i) {
    parser.where_ = prefix + "layers[" + std::to_string(i) + "] ";
    SoundLayer layer;
    if (!parser.Layer(json["layers"][i], layer)) return std::nullopt;
    recipe.layers.push_back(std::move(layer));
  }
  // Layers that pass their own limits can still add up to too much: start 100 plus duration 100 is
  // 200 s. Checking here bounds the buffer Render allocates.
  if (recipe.Seconds() > kMaxSeconds) {
    error = prefix + "lasts longer than the limit of " + std::to_string(static_cast<int>(kMaxSeconds)) + " s";
    return std::nullopt;
  }
  return recipe;
}

float SoundRecipe::Seconds() const {
  if (length >= 0) return length;
  float end = 0.0f;
  for (const SoundLayer& layer : layers) end = std::max(end, layer.End());
  return end;
}

// At most 120 s x 96000 = 11520000 frames for a parsed recipe, well inside an int.
int SoundRecipe::FrameCount() const { return static_cast<int>(std::lround(Seconds() * static_cast<float>(sampleRate))); }

std::vector<float> SoundRecipe::Render() const {
  std::vector<float> out(static_cast<size_t>(FrameCount()), 0.0f);
  for (size_t i = 0; i < layers.size(); ++i) {
    const SoundLayer& layer = layers[i];
    // Each layer has its own generator, so appending a layer leaves the noise of earlier ones
    // unchanged. The notes of one layer share it and continue the sequence, so repeated hits
    // differ.
    Noise noise(seed + static_cast<uint32_t>(i) * 0x632BE5ABu);
    if (layer.notes.empty()) {
      RenderVoice(layer, layer.start, layer.duration, 1.0f, layer.volume, sampleRate, noise, out);
      continue;
    }
    for (const SoundNote& note : layer.notes) {
      // Scaling both ends keeps the sweep's ratio: a 1200 to 300 Hz layer playing a 600 Hz note
      // gets pitch 0.5 and sweeps 600 to 150.
      const float pitch = layer.frequency > 0 ? note.frequency / layer.frequency : 1.0f;
      SoundLayer voice = layer;
      // A layer at 0 Hz has no ratio to scale, so the note's frequency replaces both ends and
      // pitch stays 1.
      if (layer.frequency <= 0) voice.frequency = voice.frequencyEnd = note.frequency;
      RenderVoice(voice, layer.start + note.at, note.length, pitch, layer.volume * note.volume, sampleRate, noise, out);
    }
  }
  // Clamping waits for the full sum, so loud layers that cancel each other are not cut early. A
  // sum of 1.5 at gain 0.8 is 1.2 and ends at 1.
  for (float& s : out) s = std::clamp(s * gain, -1.0f, 1.0f);
  return out;
}

}  // namespace engine
