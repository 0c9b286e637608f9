// AudioSystem: the end-of-frame step and the snapshot.
#include "platform/audio/AudioSystem.h"

#include <algorithm>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace engine {

namespace {

// Holds the process-wide audio state: the current backend, the lists of enabled sources and
// listeners, and the snapshot counter. Enabling a source or listener, or setting a backend,
// installs one frame-end hook. That hook runs Tick, which first advances every source and then
// submits a fresh snapshot, so finished voices are already gone from what the backend gets. The
// backend receives a shared constant snapshot and needs no access to the live components.
std::shared_ptr<IAudioBackend>& Backend() {
  static std::shared_ptr<IAudioBackend> backend = std::make_shared<NullAudioBackend>();
  return backend;
}

// The lists are never freed: components destroyed during shutdown still remove themselves safely.
std::vector<AudioSource*>& Sources() {
  static auto* sources = new std::vector<AudioSource*>();
  return *sources;
}

std::vector<AudioListener*>& Listeners() {
  static auto* listeners = new std::vector<AudioListener*>();
  return *listeners;
}

template <class T>
void AddTo(std::vector<T*>& list, T* item) {
  // Adding twice has no effect; a source listed twice would advance at double speed and send its
  // voices twice.
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void RemoveFrom(std::vector<T*>& list, T* item) {
  // Removing an absent item does nothing, which matters because components remove themselves both
  // when disabled and when destroyed. Erasing keeps the order, on which the choice of current
  // listener rests.
  auto found = std::find(list.begin(), list.end(), item);
  if (found != list.end()) list.erase(found);
}

uint64_t snapshotSequence = 0;

}  // namespace

void AudioSystem::SetBackend(std::shared_ptr<IAudioBackend> backend) {
  // Null selects a new silent backend, so the pointer is never empty and Tick can submit without a
  // check.
  Backend() = backend ? std::move(backend) : std::make_shared<NullAudioBackend>();
  Install();
}

IAudioBackend& AudioSystem::backend() { return *Backend(); }

void AudioSystem::Install() {
  static bool installed = false;
  if (installed) return;
  // The flag is never cleared, not even by Reset. A second hook would run Tick twice a frame and
  // play the clocks at double speed.
  installed = true;
  World::AddHook(EPhase::FrameEnd, 0, [] { Tick(); });
}

// Sources and listeners stay registered; only the backend, mixer values and listener volume go
// back to their defaults.
void AudioSystem::Reset() {
  SetBackend(nullptr);
  AudioMixer::Main().ClearAll();
  AudioListener::volume = 1.0f;
}

const std::vector<AudioSource*>& AudioSystem::sources() { return Sources(); }
const std::vector<AudioListener*>& AudioSystem::listeners() { return Listeners(); }
void AudioSystem::Add(AudioSource* source) { AddTo(Sources(), source); }
void AudioSystem::Remove(AudioSource* source) { RemoveFrom(Sources(), source); }
void AudioSystem::Add(AudioListener* listener) { AddTo(Listeners(), listener); }
void AudioSystem::Remove(AudioListener* listener) { RemoveFrom(Listeners(), listener); }

void AudioSystem::Tick() {
  const double dt = Time::unscaledDeltaTime();
  const int64_t frame = Time::frameCount();
  // Walks a copy of the list, so a change to the registered sources during the loop cannot
  // invalidate the iteration.
  for (AudioSource* source : std::vector<AudioSource*>(Sources())) source->Advance(dt, frame);
  Backend()->Submit(std::make_shared<const AudioSnapshot>(BuildSnapshot()));
}

AudioSnapshot AudioSystem::BuildSnapshot() {
  AudioSnapshot snapshot;
  // Goes up on each build, including direct calls outside Tick, so submitted numbers rise but may
  // have gaps.
  snapshot.sequence = ++snapshotSequence;
  const AudioMixer& mixer = AudioMixer::Main();
  for (const auto& group : mixer.groups()) {
    const AudioMixerGroup* parent = group->parent();
    // Groups are copied in list order, so a mixer index is also an index into the snapshot, and
    // Master is the one with parent -1.
    snapshot.groups.push_back({group->name(), parent ? parent->index() : -1, mixer.GroupGain(group->index()),
                               mixer.GroupCutoff(group->index())});
  }
  for (const AudioSource* source : Sources()) {
    const AudioMixerGroup* output = source->outputAudioMixerGroup;
    // Sources without an output group, or with one from another mixer, play into Master at index
    // 0.
    const int group = output && output->audioMixer() == &mixer ? output->index() : 0;
    // Marks where this source's voices begin, so only those just added have their samples made
    // below.
    const size_t first = snapshot.voices.size();
    source->AppendVoices(snapshot.voices, group);
    // The device only ever reads finished samples.
    for (size_t i = first; i < snapshot.voices.size(); ++i) snapshot.voices[i].clip->data();
  }
  // With no listener the snapshot keeps its default position and rotation: the world origin,
  // unrotated.
  if (const AudioListener* listener = AudioListener::current()) {
    snapshot.listenerPosition = listener->transform()->position();
    snapshot.listenerRotation = listener->transform()->rotation();
  }
  snapshot.listenerVolume = std::clamp(AudioListener::volume, 0.0f, 1.0f);
  return snapshot;
}

}  // namespace engine
