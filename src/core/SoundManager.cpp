// SoundManager: cues, positional sounds, soundtrack and volumes; AssignAudio.
#include "core/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "core/PlaySound.h"
#include "core/ZPoolLifeTime.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"

namespace spacetd {

// Provides one shared sound service, either placed in the scene or made when first asked for.
// Positional sounds borrow objects from a pool that MakePool builds once, while voice clips go to
// a separate queue player made on the first PlayQueue. The fixed step starts another soundtrack
// whenever the music source falls idle. Volume changes are converted to decibels and written to a
// mixer looked up on first use.
engine::Ref<SoundManager> SoundManager::instance_;

// The pool, queue player, cached mixer and madeOnDemand_ are left at their defaults, so a copy
// builds its own. A new designer field has to be added to this list by hand or copies will lose
// it.
SoundManager::SoundManager(const SoundManager& other)
    : engine::Component(other),
      mixerEfx(other.mixerEfx),
      mixerMusic(other.mixerMusic),
      efxSource(other.efxSource),
      musicSource(other.musicSource),
      soundtracks(other.soundtracks),
      sound3DPrefab(other.sound3DPrefab),
      clipNegative(other.clipNegative),
      clipButtonClick(other.clipButtonClick),
      clipMoney(other.clipMoney),
      pooledSoundAmount(other.pooledSoundAmount),
      queuePlayer(other.queuePlayer) {}

// May run before the service's Start, so it builds the pool itself; MakePool does nothing the
// second time.
SoundManager* SoundManager::GetInstance() {
  if (SoundManager* existing = instance_.Get()) return existing;
  SoundManager* found = engine::World::FindObjectOfType<SoundManager>();
  if (!found) {
    found = engine::GameObject::Create("SoundManager")->AddComponent<SoundManager>();
    found->madeOnDemand_ = true;
  }
  instance_ = found;
  found->MakePool();
  return found;
}

void SoundManager::Start() {
  // A service placed in the scene takes over from a silent one made on demand; a second placed
  // one goes.
  if (SoundManager* existing = instance_.Get(); existing && existing != this) {
    if (!existing->madeOnDemand_) {
      // Returns before touching instance_, so the service that was there first stays in charge.
      engine::Destroy(gameObject());
      return;
    }
    engine::Destroy(existing->gameObject());
  }
  // The replaced service's OnDestroy clears instance_ only if it still names that service, so this
  // assignment holds whether the old one is torn down before or after it.
  instance_ = this;
  MakePool();
}

void SoundManager::OnDestroy() {
  if (poolSounds_) poolSounds_->Clear();
  if (instance_.Get() == this) instance_ = nullptr;
}

void SoundManager::MakePool() {
  // Without a template no pool exists, and Play3D returns null.
  if (poolSounds_ || !sound3DPrefab) return;
  poolSounds_ = std::make_unique<ZPoolerObjects>(sound3DPrefab.Get(), pooledSoundAmount);
}

void SoundManager::PlayQueue(std::shared_ptr<engine::AudioClip> clip, std::optional<std::string> text) {
  if (!queue_) {
    engine::GameObject* player = nullptr;
    if (engine::GameObject* made = queuePlayer.Get()) {
      player = engine::Instantiate(made, &gameObject()->transform());
    } else {
      player = engine::GameObject::Create("Radio", gameObject());
      auto* plain = player->AddComponent<PlaySound>();
      plain->source = player->AddComponent<engine::AudioSource>();
    }
    // The template may be stored inactive, and its copy has to be active to play.
    player->SetActive(true);
    queue_ = player->GetComponent<PlaySound>();
    if (!queue_) {
      engine::Log::Error("the radio template has no queue player");
      return;
    }
  }
  queue_->PlayQueue(std::move(clip), std::move(text));
}

void SoundManager::PlaySingle(const std::shared_ptr<engine::AudioClip>& clip) {
  if (!clip || !efxSource) return;
  efxSource->PlayOneShot(clip);
}

engine::AudioSource* SoundManager::Play3D(const engine::Vector3& position,
                                          const std::shared_ptr<engine::AudioClip>& clip, float lifeTime) {
  if (!clip || !poolSounds_) return nullptr;
  engine::GameObject* sound = poolSounds_->GetPooledObject();
  if (!sound) return nullptr;
  auto* source = sound->GetComponent<engine::AudioSource>();
  if (!source) return nullptr;
  sound->transform().SetPosition(position);
  // A draw of 0.5 gives 0.95 + 0.1 * 0.5 = 1.0, the clip's natural pitch.
  source->pitch = kLowPitch + (kHighPitch - kLowPitch) * pitchRandom_.NextFloat();
  // The clip plays as the source's own, so a caller may loop it; a pooled object keeps the
  // settings of its last use, so the loop is cleared first.
  source->clip = clip;
  source->loop = false;
  if (auto* life = sound->GetComponent<ZPoolLifeTime>()) life->lifeTime = lifeTime;
  // Activated after the clip, loop and lifetime are set, so whatever runs on enabling sees this
  // call's values and not those of the last use.
  sound->SetActive(true);
  source->Play();
  return source;
}

engine::AudioSource* SoundManager::Play3D(const engine::Vector3& position, const std::string& clipName,
                                          float lifeTime) {
  std::shared_ptr<engine::AudioClip> clip = engine::SoundLibrary::Get(clipName);
  if (!clip) return nullptr;
  // A 1.5 s clip with a lifeTime of 0 is passed on as 1.5, because the other overload would keep
  // the object indefinitely.
  return Play3D(position, clip, lifeTime > 0 ? lifeTime : clip->length());
}

void SoundManager::FixedUpdate() {
  if (!musicSource || musicSource->isPlaying() || soundtracks.empty()) return;
  // The draw does not remember the last track, so the same one may play twice running.
  musicSource->clip = soundtracks[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(soundtracks.size())))];
  musicSource->Play();
}

float SoundManager::VolumeToDecibels(float volume) {
  // NaN and negative volumes are silence too, rather than a NaN level in the mixer.
  if (!(volume > 0.0f)) return engine::AudioMixer::kMinDecibels;
  // Uses the natural logarithm: 1 gives 0 dB, 0.5 about -13.9 dB, and volumes below about 0.018
  // all land on the minimum.
  return std::clamp(20.0f * std::log(volume), engine::AudioMixer::kMinDecibels, engine::AudioMixer::kMaxDecibels);
}

// The effects group's mixer serves the music volume too. It is cached, so changing mixerEfx after
// the first call does not switch mixers.
engine::AudioMixer* SoundManager::Mixer() {
  if (!mixer_) mixer_ = mixerEfx ? mixerEfx->audioMixer() : &engine::AudioMixer::Main();
  return mixer_;
}

void SoundManager::SetVolume(engine::AudioMixerGroup* group, float volume) {
  if (!group) return;
  Mixer()->SetFloat(group->name(), VolumeToDecibels(volume));
}

void SoundManager::SetMusicVolume(float volume) { SetVolume(mixerMusic, volume); }

void SoundManager::SetEfxVolume(float volume) { SetVolume(mixerEfx, volume); }

void AssignAudio::Awake() { source = GetComponent<engine::AudioSource>(); }

// Relies on Awake having fetched the source; an object without a source or clip stays silent.
void AssignAudio::OnEnable() {
  if (source && source->clip) source->PlayOneShot(source->clip);
}

}  // namespace spacetd
