// MusicPlayer: song rotation, fade-in and the layered low-pass; MusicFacade.
#include "core/MusicPlayer.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"

namespace spacetd {

// Keeps one audio source playing shuffled songs while a mixer cut-off glides toward the value of
// the chosen layer. Start creates the source, picks a song and applies the layer; Update then
// moves the cut-off, raises the volume and picks another song once the source has stopped. A layer
// change only sets a target, which later frames approach. Both components register in Awake, and
// GetInstance searches the world when the static reference is empty.
engine::Ref<MusicPlayer> MusicPlayer::instance_;
engine::Ref<MusicFacade> MusicFacade::instance_;

MusicPlayer* MusicPlayer::GetInstance() {
  if (!instance_) instance_ = engine::World::FindObjectOfType<MusicPlayer>();
  return instance_.Get();
}

void MusicPlayer::Awake() { instance_ = this; }

void MusicPlayer::OnDestroy() {
  // Another player may have registered since, and its registration must survive this one's
  // destruction.
  if (instance_.Get() == this) instance_ = nullptr;
}

void MusicPlayer::Start() {
  InitMusic();
  SelectRandomSong();
  SelectLayer(selectedLayer_);
}

void MusicPlayer::InitMusic() {
  if (activeSource_) return;
  engine::AudioSource* source = gameObject()->AddComponent<engine::AudioSource>();
  source->volume = 0.0f;
  source->loop = false;
  source->playOnAwake = false;
  source->pitch = 1.0f;
  source->outputAudioMixerGroup = audioMixerGroup;
  activeSource_ = source;
}

void MusicPlayer::SelectLayer(int layer) {
  selectedLayer_ = layer;
  if (layer < 0 || static_cast<size_t>(layer) >= cutoffFreqs.size()) {
    engine::Log::Warning("Music layer " + std::to_string(layer) + " is not in the layer list");
    return;
  }
  targetFreq_ = cutoffFreqs[static_cast<size_t>(layer)].Value;
}

void MusicPlayer::SelectRandomSong() {
  engine::AudioSource* source = activeSource_.Get();
  // With no songs the source stays stopped, so Update tries again each frame and picks up songs
  // added later.
  if (!source || songs.empty()) return;
  int count = static_cast<int>(songs.size());
  int index = 0;
  if (selectedIndex_ < 0 || count == 1) {
    index = engine::Random::Range(0, count);
  } else {
    // One of the other songs, each as likely: draw among count - 1 and step over the last one.
    index = engine::Random::Range(0, count - 1);
    // With four songs and song 1 played last, the draw gives 0 to 2: 0 stays, while 1 and 2 become
    // 2 and 3.
    if (selectedIndex_ <= index) ++index;
  }
  selectedIndex_ = index;
  selectedSong_ = songs[static_cast<size_t>(index)];
  source->clip = selectedSong_;
  source->SetTime(0.0f);
  source->volume = 0.0f;
  source->Play();
  fadeActive_ = true;
}

void MusicPlayer::Update() {
  // Real time, so the music keeps its layer and fade while the game is paused.
  float realDelta = engine::Time::unscaledDeltaTime();
  UpdateFreq(realDelta);
  HandleFade(realDelta);
  engine::AudioSource* source = activeSource_.Get();
  if (source && !source->isPlaying()) SelectRandomSong();
}

void MusicPlayer::UpdateFreq(float realDelta) {
  if (!audioMixer) return;
  float currentFreq = targetFreq_;
  audioMixer->GetFloat(kCutoffParameter, currentFreq);
  // A frame of 0.1 s gives a step of 0.25, so a cut-off of 4000 heading for 22000 moves to 8500.
  // The clamp keeps a long frame from overshooting the target.
  float step = std::clamp(realDelta / kCutoffTimeConstant, 0.0f, 1.0f);
  audioMixer->SetFloat(kCutoffParameter, currentFreq + (targetFreq_ - currentFreq) * step);
}

void MusicPlayer::HandleFade(float realDelta) {
  engine::AudioSource* source = activeSource_.Get();
  if (!source || source->volume >= 1.0f) return;
  // A fadeTime of zero or less goes to full volume in one frame instead of dividing by zero.
  float fade = fadeTime > 0.0f ? realDelta / fadeTime : 1.0f;
  source->volume = std::clamp(source->volume + fade, 0.0f, 1.0f);
  fadeActive_ = source->volume < 1.0f;
}

MusicFacade* MusicFacade::GetInstance() {
  if (!instance_) instance_ = engine::World::FindObjectOfType<MusicFacade>();
  return instance_.Get();
}

void MusicFacade::Awake() { instance_ = this; }

void MusicFacade::OnDestroy() {
  if (instance_.Get() == this) instance_ = nullptr;
}

bool MusicFacade::CrossFadeToNewLayer(int layer) {
  engine::Log::Info("CrossFade with old player");
  if (MusicPlayer* player = MusicPlayer::GetInstance()) player->SelectLayer(layer);
  return true;
}

}  // namespace spacetd
