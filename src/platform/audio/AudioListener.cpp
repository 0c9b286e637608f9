// AudioListener: registration.
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"

namespace engine {

// Enabled listeners join AudioSystem's list and leave it when disabled or destroyed; the one at
// the front is where sound is heard from.
float AudioListener::volume = 1.0f;

AudioListener::~AudioListener() { AudioSystem::Remove(this); }

// The list keeps the order of enabling, so when the front listener is disabled the next oldest
// takes over.
AudioListener* AudioListener::current() {
  const auto& all = AudioSystem::listeners();
  return all.empty() ? nullptr : all.front();
}

void AudioListener::OnEnable() {
  AudioSystem::Install();
  AudioSystem::Add(this);
}

void AudioListener::OnDisable() { AudioSystem::Remove(this); }

}  // namespace engine
