// IAudioBackend: what an audio device backend implements; it receives one snapshot a frame.
#pragma once
#include <memory>

#include "platform/audio/AudioSnapshot.h"

namespace engine {

/// Submit is called on the main thread at the end of every frame with the newest state of
/// every playing voice. A device backend keeps the newest snapshot for its callback, which
/// mixes it with a SoftwareMixer (see SoftwareMixer.h for the threading contract); the snapshot
/// and the clips it holds are never changed after they are handed over.
class IAudioBackend {
 public:
  virtual ~IAudioBackend() = default;
  virtual const char* Name() const = 0;
  virtual void Submit(std::shared_ptr<const AudioSnapshot> snapshot) = 0;
};

}  // namespace engine
