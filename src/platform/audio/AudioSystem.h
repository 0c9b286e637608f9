// AudioSystem: joins the frame loop, keeps clip timing and hands the backend a snapshot a frame.
//
// At the frame's end (FrameEnd phase, order 0: after routines and deferred destroys) every
// enabled source's playback moves on by the frame's real time, finished clips stop, then a
// snapshot of the voices, the mixer's groups and the listener is built and submitted.
#pragma once
#include <memory>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioSnapshot.h"

namespace engine {

class AudioListener;
class AudioSource;

class AudioSystem {
 public:
  static void SetBackend(std::shared_ptr<IAudioBackend> backend);
  static IAudioBackend& backend();
  /// Adds the frame hook once; sources call it when enabled.
  static void Install();
  /// The null backend, the main mixer's defaults and full listener volume (a new run, in tests).
  static void Reset();

  /// The end-of-frame step described above.
  static void Tick();
  /// The snapshot as it would be submitted now; clips in it have their samples made.
  static AudioSnapshot BuildSnapshot();

  static const std::vector<AudioSource*>& sources();
  static const std::vector<AudioListener*>& listeners();

 private:
  friend class AudioSource;
  friend class AudioListener;
  static void Add(AudioSource* source);
  static void Remove(AudioSource* source);
  static void Add(AudioListener* listener);
  static void Remove(AudioListener* listener);
};

}  // namespace engine
