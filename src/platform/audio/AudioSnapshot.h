// AudioSnapshot: everything the mixer needs for one frame of sound, copied on the main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/math/Math.h"

namespace engine {

enum class EAudioRolloffMode { Logarithmic, Linear };

/// One sounding clip: a source's clip or one of its one-shots.
struct AudioVoiceState {
  /// Stable while the voice plays; `generation` goes up when it is restarted or moved (seek).
  uint64_t id = 0;
  uint32_t generation = 0;
  std::shared_ptr<const AudioClip> clip;  ///< samples already made
  double position = 0.0;                  ///< seconds into the clip at the snapshot
  bool loop = false;
  bool paused = false;
  float pitch = 1.0f;
  float gain = 1.0f;  ///< volume x one-shot scale, 0 when muted
  float pan = 0.0f;   ///< -1 left .. 1 right, for the 2D part
  int group = 0;      ///< index into AudioSnapshot::groups
  float spatialBlend = 0.0f;  ///< 0: 2D, 1: fully 3D
  Vector3 worldPosition{0.0f};
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  EAudioRolloffMode rolloff = EAudioRolloffMode::Logarithmic;
};

struct AudioGroupState {
  std::string name;
  int parent = -1;           ///< an earlier group, or -1 for the master
  float gain = 1.0f;         ///< linear
  float lowPassCutoff = 0.0f;  ///< Hz; 0 (or open) for none
};

struct AudioSnapshot {
  uint64_t sequence = 0;
  std::vector<AudioVoiceState> voices;
  std::vector<AudioGroupState> groups;  ///< parents before children; groups[0] is the master
  Vector3 listenerPosition{0.0f};
  Quaternion listenerRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float listenerVolume = 1.0f;
};

}  // namespace engine
