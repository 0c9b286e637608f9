// NullAudioBackend: plays nothing; keeps the last snapshot so tests can look at it.
#pragma once
#include "platform/audio/AudioBackend.h"

namespace engine {

class NullAudioBackend : public IAudioBackend {
 public:
  const char* Name() const override { return "null"; }
  void Submit(std::shared_ptr<const AudioSnapshot> snapshot) override {
    ++submitted;
    last = std::move(snapshot);
  }

  int submitted = 0;
  std::shared_ptr<const AudioSnapshot> last;
};

}  // namespace engine
