// AudioMixer: groups and parameters.
#include "platform/audio/AudioMixer.h"

#include <algorithm>

#include "platform/audio/AudioMath.h"

namespace engine {

// Keeps a flat list of groups linked by parent pointers, and a map from exposed names to values
// that each refer to a group by its index. Game code writes the map through SetFloat and the Clear
// methods; AudioSystem reads it back per group through GroupGain and GroupCutoff when it builds a
// snapshot. Groups are only ever appended, so an index stays valid for the mixer's life and a
// parent's index is always below its children's.
std::string AudioMixerGroup::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

AudioMixer::AudioMixer() {
  // Master is made by hand and must come first: AddGroup falls back to master(), which reads the
  // front of the list.
  groups_.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup("Master", this, nullptr, 0)));
  parameters_["Master"] = {0, EMixerParameter::Volume, 0.0f, 0.0f};
  AudioMixerGroup* music = AddGroup("Music");
  AddGroup("Effects");
  ExposeLowPass(music, "MusicCutoffFreq");
}

AudioMixer& AudioMixer::Main() {
  static AudioMixer mixer;
  return mixer;
}

AudioMixerGroup* AudioMixer::AddGroup(const std::string& name, AudioMixerGroup* parent) {
  // A parent from another mixer is replaced too, since its index would mean nothing in this list.
  if (!parent || parent->audioMixer() != this) parent = master();
  const int index = static_cast<int>(groups_.size());
  groups_.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(name, this, parent, index)));
  // Parameters share one namespace, so a name already in the map now refers to the new group at 0
  // dB.
  parameters_[name] = {index, EMixerParameter::Volume, 0.0f, 0.0f};
  return groups_.back().get();
}

void AudioMixer::ExposeLowPass(AudioMixerGroup* group, const std::string& parameter) {
  if (!group || group->audioMixer() != this) return;
  // Starts fully open, so exposing the filter does not change the sound until SetFloat lowers it.
  parameters_[parameter] = {group->index(), EMixerParameter::LowPassCutoff, kOpenCutoff, kOpenCutoff};
}

AudioMixerGroup* AudioMixer::FindGroup(const std::string& name) const {
  // With duplicate names the earliest added group wins.
  for (const auto& group : groups_)
    if (group->name() == name) return group.get();
  return nullptr;
}

// Matching the whole path also finds descendants: "Music" matches a group at
// "Master/Music/Ambient", and "Master" matches every group.
std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(const std::string& text) const {
  std::vector<AudioMixerGroup*> found;
  for (const auto& group : groups_)
    if (group->path().find(text) != std::string::npos) found.push_back(group.get());
  return found;
}

bool AudioMixer::SetFloat(const std::string& parameter, float value) {
  auto found = parameters_.find(parameter);
  if (found == parameters_.end()) return false;
  Parameter& p = found->second;
  // The range depends on the kind of parameter: 35 on a volume is stored as 20 dB, while 5 on a
  // cut-off is stored as 10 Hz.
  p.value = p.kind == EMixerParameter::Volume ? std::clamp(value, kMinDecibels, kMaxDecibels)
                                              : std::clamp(value, kMinCutoff, kOpenCutoff);
  return true;
}

bool AudioMixer::GetFloat(const std::string& parameter, float& value) const {
  auto found = parameters_.find(parameter);
  if (found == parameters_.end()) return false;
  value = found->second.value;
  return true;
}

bool AudioMixer::ClearFloat(const std::string& parameter) {
  auto found = parameters_.find(parameter);
  if (found == parameters_.end()) return false;
  found->second.value = found->second.defaultValue;
  return true;
}

void AudioMixer::ClearAll() {
  for (auto& entry : parameters_) entry.second.value = entry.second.defaultValue;
}

// Looks up by group instead of by name, scanning the map in name order and returning the first
// match.
const AudioMixer::Parameter* AudioMixer::FindParameter(int group, EMixerParameter kind) const {
  for (const auto& entry : parameters_)
    if (entry.second.group == group && entry.second.kind == kind) return &entry.second;
  return nullptr;
}

// A level of -20 dB gives 0.1 and -80 dB gives exactly 0. A group without a volume parameter
// passes sound unchanged. Parent gains are not included, because the software mixer applies them
// as it folds buses together.
float AudioMixer::GroupGain(int index) const {
  const Parameter* p = FindParameter(index, EMixerParameter::Volume);
  return p ? AudioMath::DecibelsToGain(p->value) : 1.0f;
}

float AudioMixer::GroupCutoff(int index) const {
  const Parameter* p = FindParameter(index, EMixerParameter::LowPassCutoff);
  return p ? p->value : 0.0f;
}

}  // namespace engine
