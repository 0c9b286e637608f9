// AudioSource: plays clips on its object, in 2D or positioned in the world.
//
// Timing is kept here, on the main thread, whatever the backend: once a frame (at the frame's
// end) every playing clip moves on by the frame's real time times the pitch, so a clip plays
// for length / pitch seconds and then stops unless it loops. Real time, not game time: sound
// keeps playing while the game is paused (time scale 0), as the device does. A clip started
// during a frame starts counting from the next frame.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSnapshot.h"
#include "platform/engine/GameObject.h"

namespace engine {

class AudioMixerGroup;

class AudioSource : public Component {
  ENGINE_COMPONENT(AudioSource)
 public:
  AudioSource() = default;
  /// A copy has the settings and plays nothing.
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  /// Playback speed and pitch, 0..3 (0 holds the sound where it is).
  float pitch = 1.0f;
  float volume = 1.0f;
  /// -1 left .. 1 right, for the 2D part of the sound.
  float panStereo = 0.0f;
  /// 0 plays the same everywhere; 1 is fully positioned, fading with distance from the listener.
  float spatialBlend = 0.0f;
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  EAudioRolloffMode rolloffMode = EAudioRolloffMode::Logarithmic;
  /// Plays `clip` each time the object is enabled.
  bool playOnAwake = true;
  bool mute = false;
  /// The mixer group heard through; null plays into the master group.
  AudioMixerGroup* outputAudioMixerGroup = nullptr;

  /// Plays `clip` from its start (or from the time set with SetTime). Refused, with a log line,
  /// on a disabled source or an inactive object, or without a clip.
  void Play();
  /// Stops the clip and every one-shot.
  void Stop();
  void Pause();
  void UnPause();
  /// Plays `oneShot` once, over whatever else plays, at volume x volumeScale. It never loops;
  /// Pause holds it and Stop ends it.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);

  /// True while the clip or a one-shot plays (false while paused).
  bool isPlaying() const;
  /// Seconds into the clip.
  float time() const;
  void SetTime(float seconds);

  /// Moves playback on by `realSeconds` (AudioSystem's end-of-frame step).
  void Advance(double realSeconds, int64_t frame);
  /// The voices as the mixer sees them, with `group` as their mixer group index.
  void AppendVoices(std::vector<AudioVoiceState>& out, int group) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Voice {
    uint64_t id = 0;
    uint32_t generation = 0;
    std::shared_ptr<AudioClip> clip;
    double position = 0.0;
    float volumeScale = 1.0f;
    int64_t startFrame = 0;
  };
  Voice NewVoice(std::shared_ptr<AudioClip> clipToPlay, float volumeScale) const;
  bool CanPlay(const char* what) const;

  std::optional<Voice> main_;
  std::vector<Voice> oneShots_;
  bool paused_ = false;
  double pendingTime_ = 0.0;
};

}  // namespace engine
