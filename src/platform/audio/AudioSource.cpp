// AudioSource: voices and their clock.
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace engine {

namespace {
// Keeps the main-thread clock of what a source plays: at most one main voice plus a number of
// one-shots. Play and PlayOneShot create voices, Advance moves them on once a frame and drops the
// finished ones, and AppendVoices then copies the rest into the snapshot. One paused flag covers
// all the voices of a source. Ids come from this counter, shared by all sources, so a backend can
// tell a new voice from one it already follows.
uint64_t nextVoiceId = 1;
constexpr float kMaxPitch = 3.0f;
}  // namespace

// Settings are listed one by one so that voices, the paused flag and the pending time keep their
// defaults. A new setting has to be added here to survive a copy.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      loop(other.loop),
      pitch(other.pitch),
      volume(other.volume),
      panStereo(other.panStereo),
      spatialBlend(other.spatialBlend),
      minDistance(other.minDistance),
      maxDistance(other.maxDistance),
      rolloffMode(other.rolloffMode),
      playOnAwake(other.playOnAwake),
      mute(other.mute),
      outputAudioMixerGroup(other.outputAudioMixerGroup) {}

AudioSource::~AudioSource() { AudioSystem::Remove(this); }

void AudioSource::OnEnable() {
  AudioSystem::Install();
  AudioSystem::Add(this);
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  // Voices are dropped before leaving the list, so enabling the source again does not resume old
  // sounds.
  Stop();
  AudioSystem::Remove(this);
}

bool AudioSource::CanPlay(const char* what) const {
  if (isActiveAndEnabled()) return true;
  Log::Warning(std::string("cannot ") + what + " on the disabled audio source of " + gameObject()->name);
  return false;
}

AudioSource::Voice AudioSource::NewVoice(std::shared_ptr<AudioClip> clipToPlay, float volumeScale) const {
  Voice voice;
  voice.id = nextVoiceId++;
  voice.clip = std::move(clipToPlay);
  voice.volumeScale = volumeScale;
  // Advance compares this with the current frame to skip the frame in which the voice started.
  voice.startFrame = Time::frameCount();
  return voice;
}

void AudioSource::Play() {
  if (!CanPlay("play")) return;
  if (!clip) {
    Log::Warning("audio source of " + gameObject()->name + " has no clip to play");
    return;
  }
  // Replaces the main voice under a new id, which restarts the sound in the mixer; one-shots keep
  // playing.
  main_ = NewVoice(clip, 1.0f);
  // The pending time was clamped to the clip set back then, and a shorter one may be set now: 5 s
  // pending on a 3 s clip starts at 3 s. It is used once, then cleared.
  main_->position = std::min(pendingTime_, static_cast<double>(clip->length()));
  pendingTime_ = 0.0;
  paused_ = false;
}

void AudioSource::Stop() {
  main_.reset();
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::Pause() {
  // Pausing an idle source does nothing, so a sound started later is not held by it.
  if (main_ || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot || !CanPlay("play a one-shot")) return;
  oneShots_.push_back(NewVoice(std::move(oneShot), volumeScale));
}

bool AudioSource::isPlaying() const { return !paused_ && (main_ || !oneShots_.empty()); }

float AudioSource::time() const { return static_cast<float>(main_ ? main_->position : pendingTime_); }

void AudioSource::SetTime(float seconds) {
  // The playing voice keeps its own clip, which can differ from the public field if that was
  // changed after Play. With no clip at all the length is 0 and so is the time.
  const double length = main_ ? main_->clip->length() : clip ? clip->length() : 0.0;
  const double at = std::clamp(static_cast<double>(seconds), 0.0, length);
  if (!main_) {
    pendingTime_ = at;
    return;
  }
  main_->position = at;
  ++main_->generation;  // the mixer jumps to the new position
}

void AudioSource::Advance(double realSeconds, int64_t frame) {
  if (paused_) return;
  // The step is in clip seconds: 0.02 s of real time at pitch 1.5 moves a voice by 0.03 s.
  const double step = realSeconds * std::clamp(pitch, 0.0f, kMaxPitch);
  // True when the voice has played to its end (and does not loop).
  auto run = [&](Voice& voice, bool loops) {
    if (voice.startFrame >= frame) return false;
    const double length = voice.clip->length();
    voice.position += step;
    if (voice.position < length) return false;
    // An empty clip ends even when looping, since fmod by zero would make the position NaN.
    if (!loops || length <= 0) return true;
    // Keeps the overshoot so loops stay in time: 2.05 s in a 2 s clip becomes 0.05 s. It also
    // copes with a step longer than the whole clip.
    voice.position = std::fmod(voice.position, length);
    return false;
  };
  if (main_ && run(*main_, loop)) main_.reset();
  std::erase_if(oneShots_, [&](Voice& voice) { return run(voice, false); });
}

// Clamping happens on the way out, so the public fields keep whatever values the game wrote.
void AudioSource::AppendVoices(std::vector<AudioVoiceState>& out, int group) const {
  auto add = [&](const Voice& voice, bool loops) {
    AudioVoiceState state;
    state.id = voice.id;
    state.generation = voice.generation;
    state.clip = voice.clip;
    state.position = voice.position;
    state.loop = loops;
    state.paused = paused_;
    state.pitch = std::clamp(pitch, 0.0f, kMaxPitch);
    // Negative volumes become silence, but there is no upper limit here. A muted voice is still
    // sent, so its playback goes on unheard.
    state.gain = mute ? 0.0f : std::max(volume, 0.0f) * voice.volumeScale;
    state.pan = std::clamp(panStereo, -1.0f, 1.0f);
    state.group = group;
    state.spatialBlend = std::clamp(spatialBlend, 0.0f, 1.0f);
    state.worldPosition = transform()->position();
    state.minDistance = minDistance;
    state.maxDistance = maxDistance;
    state.rolloff = rolloffMode;
    out.push_back(std::move(state));
  };
  if (main_) add(*main_, loop);
  for (const Voice& voice : oneShots_) add(voice, false);
}

}  // namespace engine
