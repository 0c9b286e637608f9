// AudioListener: where 3D sounds are heard from (usually on the main camera).
#pragma once
#include "platform/engine/GameObject.h"

namespace engine {

class AudioListener : public Component {
  ENGINE_COMPONENT(AudioListener)
 public:
  AudioListener() = default;
  AudioListener(const AudioListener&) = default;
  ~AudioListener() override;

  /// Gain of everything heard, 0..1.
  static float volume;
  /// The first enabled listener, or null (sounds are then heard from the world origin).
  static AudioListener* current();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
