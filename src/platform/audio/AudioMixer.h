// AudioMixer: the mix's groups (a tree under "Master") and their exposed parameters.
//
// The default mixer has the groups Master, Music and Effects (Music and Effects feed Master)
// and exposes, in the sound service's naming, one volume parameter per group named like the
// group ("Master", "Music", "Effects"; decibels, 0 by default, kept within -80..20) and the
// music low-pass cut-off "MusicCutoffFreq" (Hz, 22000 by default: open; kept within 10..22000).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioMixer;

class AudioMixerGroup {
 public:
  const std::string& name() const { return name_; }
  /// "Master/Music".
  std::string path() const;
  AudioMixer* audioMixer() const { return mixer_; }
  AudioMixerGroup* parent() const { return parent_; }
  /// Position in the mixer's group list, parents before children.
  int index() const { return index_; }

 private:
  friend class AudioMixer;
  AudioMixerGroup(std::string name, AudioMixer* mixer, AudioMixerGroup* parent, int index)
      : name_(std::move(name)), mixer_(mixer), parent_(parent), index_(index) {}
  std::string name_;
  AudioMixer* mixer_;
  AudioMixerGroup* parent_;
  int index_;
};

enum class EMixerParameter { Volume, LowPassCutoff };

class AudioMixer {
 public:
  static constexpr float kMinDecibels = -80.0f;
  static constexpr float kMaxDecibels = 20.0f;
  static constexpr float kMinCutoff = 10.0f;
  static constexpr float kOpenCutoff = 22000.0f;

  /// The default layout described above.
  AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  /// The game's mixer, which sources without an output group play through (into Master).
  static AudioMixer& Main();

  /// A new group under `parent` (Master when null), with a volume parameter named like it.
  AudioMixerGroup* AddGroup(const std::string& name, AudioMixerGroup* parent = nullptr);
  /// Exposes a low-pass on the group under `parameter` (open by default).
  void ExposeLowPass(AudioMixerGroup* group, const std::string& parameter);
  AudioMixerGroup* master() const { return groups_.front().get(); }
  /// The group of that name, or null.
  AudioMixerGroup* FindGroup(const std::string& name) const;
  /// Groups whose path contains `text` ("Music" finds Master/Music), in list order.
  std::vector<AudioMixerGroup*> FindMatchingGroups(const std::string& text) const;
  const std::vector<std::unique_ptr<AudioMixerGroup>>& groups() const { return groups_; }

  /// False (and nothing changes) for a name not exposed; the value is clamped to its range.
  bool SetFloat(const std::string& parameter, float value);
  /// False (and `value` untouched) for a name not exposed.
  bool GetFloat(const std::string& parameter, float& value) const;
  /// Back to the parameter's default.
  bool ClearFloat(const std::string& parameter);
  /// Every parameter back to its default.
  void ClearAll();

  /// The group's own volume as a linear gain, and its low-pass cut-off (0 when it has none).
  float GroupGain(int index) const;
  float GroupCutoff(int index) const;

 private:
  struct Parameter {
    int group = 0;
    EMixerParameter kind = EMixerParameter::Volume;
    float defaultValue = 0.0f;
    float value = 0.0f;
  };
  const Parameter* FindParameter(int group, EMixerParameter kind) const;

  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
  std::map<std::string, Parameter> parameters_;
};

}  // namespace engine
