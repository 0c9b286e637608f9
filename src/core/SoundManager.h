// SoundManager: the scene's sound service: interface cues, pooled positional sounds, the
// soundtrack rotation and the music and effects volumes. AssignAudio plays an object's sound
// whenever the object is enabled.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/PlaySound.h"
#include "core/ZPoolerObjects.h"
#include "platform/math/Random.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/math/Math.h"

namespace spacetd {



class SoundManager : public engine::Component {
  ENGINE_COMPONENT(SoundManager)
 public:
  /// Positional sounds play at a random pitch in this range.
  static constexpr float kLowPitch = 0.95f;
  static constexpr float kHighPitch = 1.05f;

  SoundManager() = default;
  /// A copy starts without a pool: the pooled objects belong to the original.
  SoundManager(const SoundManager& other);

  /// Mixer groups whose names are also the names of their exposed volume parameters.
  engine::AudioMixerGroup* mixerEfx = engine::AudioMixer::Main().FindGroup("Effects");
  engine::AudioMixerGroup* mixerMusic = engine::AudioMixer::Main().FindGroup("Music");
  /// Plays the interface cues.
  engine::Ref<engine::AudioSource> efxSource;
  /// Plays the soundtrack rotation; none plays no soundtrack.
  engine::Ref<engine::AudioSource> musicSource;
  std::vector<std::shared_ptr<engine::AudioClip>> soundtracks;
  /// Template of a pooled sound object: an audio source and a ZPoolLifeTime.
  engine::Ref<engine::GameObject> sound3DPrefab;
  std::shared_ptr<engine::AudioClip> clipNegative;
  std::shared_ptr<engine::AudioClip> clipButtonClick;
  std::shared_ptr<engine::AudioClip> clipMoney;
  int pooledSoundAmount = 10;
  /// Template of the radio queue's player (a PlaySound with its source); none: a plain player
  /// without a click is made.
  engine::Ref<engine::GameObject> queuePlayer;

  /// The scene's service, found on first use; a scene without one gets a silent one made on a new
  /// object, so callers never hold null.
  static SoundManager* GetInstance();
  static SoundManager* Instance() { return instance_.Get(); }

  void PlayButtonClick() { PlaySingle(clipButtonClick); }
  void PlayNegative() { PlaySingle(clipNegative); }
  void PlayMoney() { PlaySingle(clipMoney); }
  /// Plays the clip once on the effects source; nothing without a clip or source.
  void PlaySingle(const std::shared_ptr<engine::AudioClip>& clip);

  /// Plays the clip once on a free pooled sound object at `position`, at a random pitch. The
  /// object goes back to the pool after `lifeTime` seconds; 0 or less keeps it (a looped sound
  /// that its caller ends by deactivating the object). Null without a sound template or clip.
  engine::AudioSource* Play3D(const engine::Vector3& position, const std::shared_ptr<engine::AudioClip>& clip,
                              float lifeTime);
  /// The same for the sound of that name (assets/sounds), kept for `lifeTime` seconds, or for the
  /// clip's own length when `lifeTime` is 0 or less: a one-shot that returns to the pool by itself.
  engine::AudioSource* Play3D(const engine::Vector3& position, const std::string& clipName, float lifeTime);

  /// Queues a voice clip on the radio (its player made on first use); the text, when there is
  /// one, becomes a captain's line of the event feed as the clip starts.
  void PlayQueue(std::shared_ptr<engine::AudioClip> clip, std::optional<std::string> text);
  /// The radio queue's player, once made.
  PlaySound* QueuePlayer() const { return queue_.Get(); }

  /// Volumes 0..1, set as 20 ln(v) decibels clamped to -80..20 (0 and below give -80).
  void SetMusicVolume(float volume);
  void SetEfxVolume(float volume);
  static float VolumeToDecibels(float volume);

  ZPoolerObjects* poolSounds() const { return poolSounds_.get(); }

  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void MakePool();
  engine::AudioMixer* Mixer();
  void SetVolume(engine::AudioMixerGroup* group, float volume);

  std::unique_ptr<ZPoolerObjects> poolSounds_;
  engine::Ref<PlaySound> queue_;
  engine::AudioMixer* mixer_ = nullptr;
  bool madeOnDemand_ = false;
  /// The placed sounds' pitch draws: a generator of their own, so that how many sounds play
  /// never moves the game's shared random sequence (a seeded run plays the same with sound).
  static inline engine::SeededRandom pitchRandom_{1};
  static engine::Ref<SoundManager> instance_;
};

/// Plays its object's audio source's clip once each time the object is enabled.
class AssignAudio : public engine::Component {
  ENGINE_COMPONENT(AssignAudio)
 public:
  engine::Ref<engine::AudioSource> source;

  void Awake() override;
  void OnEnable() override;
};

}  // namespace spacetd
