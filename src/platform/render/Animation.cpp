// Animation: clip states, wrap modes and stepping.
#include "platform/render/Animation.h"

#include "platform/engine/Log.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderSystem.h"

namespace engine {

// Keeps one state per clip name and turns elapsed time into poses. Enabling the component
// registers it with RenderRegistry and may start the default clip; Play resets every state before
// it enables the chosen one, and Advance then moves enabled states on, applies their wrap mode and
// samples the clip onto the object. The named lookups go through GetState, which first makes sure
// the default clip has a state. A copy shares the clips but starts with every state stopped at
// zero.
Animation::Animation(const Animation& other)
    : Component(other), clip(other.clip), playAutomatically(other.playAutomatically), states_(other.states_) {
  for (AnimationState& state : states_) {
    state.enabled = false;
    state.time = 0.0f;
  }
}

Animation::~Animation() { RenderRegistry::Remove(this); }

void Animation::OnEnable() {
  RenderSystem::Install();
  RenderRegistry::Add(this);
  if (playAutomatically && clip) Play();
}

void Animation::OnDisable() { RenderRegistry::Remove(this); }

void Animation::EnsureDefaultState() {
  if (!clip) return;
  // Matches by clip pointer, not by name, so a default clip already added under another name does
  // not get a second state.
  for (const AnimationState& state : states_)
    if (state.clip == clip) return;
  AddClip(clip);
}

void Animation::AddClip(std::shared_ptr<AnimationClip> newClip, const std::string& name) {
  if (!newClip) return;
  const std::string key = name.empty() ? newClip->name : name;
  AnimationState state{key, newClip, 0.0f, 1.0f, newClip->wrapMode, false};
  for (AnimationState& existing : states_) {
    if (existing.name == key) {
      // Overwrites the whole state, so a clip playing under this name stops and its time and speed
      // are reset.
      existing = state;
      return;
    }
  }
  // Growing the vector can move the states, so a pointer from GetState must not be kept across
  // AddClip.
  states_.push_back(state);
}

void Animation::RemoveClip(const std::string& name) {
  std::erase_if(states_, [&](const AnimationState& s) { return s.name == name; });
}

AnimationState* Animation::GetState(const std::string& name) {
  EnsureDefaultState();
  for (AnimationState& state : states_)
    if (state.name == name) return &state;
  return nullptr;
}

bool Animation::Play() {
  // Adding the default state here means the nested Play call adds nothing, which keeps the name
  // reference it receives from states_ valid.
  EnsureDefaultState();
  if (!clip) return false;
  for (const AnimationState& state : states_)
    if (state.clip == clip) return Play(state.name);
  return false;
}

bool Animation::Play(const std::string& name) {
  AnimationState* chosen = GetState(name);
  if (!chosen) {
    Log::Warning("animation on " + gameObject()->name + " has no clip named " + name);
    return false;
  }
  for (AnimationState& state : states_) {
    state.enabled = false;
    state.time = 0.0f;
  }
  chosen->enabled = true;
  SampleState(*chosen, 0.0f);
  return true;
}

void Animation::Stop() {
  for (AnimationState& state : states_) {
    state.enabled = false;
    state.time = 0.0f;
  }
}

void Animation::Stop(const std::string& name) {
  if (AnimationState* state = GetState(name)) {
    state->enabled = false;
    state->time = 0.0f;
  }
}

void Animation::Rewind() {
  for (AnimationState& state : states_) state.time = 0.0f;
}

bool Animation::isPlaying() const {
  for (const AnimationState& state : states_)
    if (state.enabled) return true;
  return false;
}

bool Animation::IsPlaying(const std::string& name) const {
  for (const AnimationState& state : states_)
    if (state.name == name) return state.enabled;
  return false;
}

void Animation::SampleState(const AnimationState& state, float time) {
  if (state.clip) state.clip->SampleAnimation(gameObject(), time);
}

void Animation::Sample() {
  for (const AnimationState& state : states_)
    if (state.enabled) SampleState(state, state.time);
}

void Animation::Advance(float deltaTime) {
  for (AnimationState& state : states_) {
    if (!state.enabled) continue;
    state.time += deltaTime * state.speed;
    const float length = state.length();
    switch (state.wrapMode) {
      case EWrapMode::Once:
        if (state.time >= length) {
          // Samples the exact end before stopping. With length 2, a step from 1.9 to 2.1 writes
          // the pose at 2, not one past it.
          SampleState(state, length);
          state.enabled = false;
          state.time = 0.0f;
        } else {
          SampleState(state, state.time);
        }
        break;
      case EWrapMode::Loop:
        // Only the sampled time wraps; state.time keeps growing. With length 2 and time 2.5, Loop
        // samples 0.5 and PingPong 1.5. A clip of zero length samples its start.
        SampleState(state, length > 0 ? Mathf::Repeat(state.time, length) : 0.0f);
        break;
      case EWrapMode::PingPong:
        SampleState(state, length > 0 ? Mathf::PingPong(state.time, length) : 0.0f);
        break;
      case EWrapMode::ClampForever:
        SampleState(state, Mathf::Min(state.time, length));
        break;
    }
  }
}

}  // namespace engine
