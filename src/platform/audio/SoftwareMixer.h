// SoftwareMixer: mixes a snapshot's voices into an interleaved float buffer.
//
// Threading: AudioSystem builds a new AudioSnapshot on the main thread at the end of every
// frame and hands it to the backend. A device backend keeps the newest one (swapped in under a
// lock or as an atomic shared_ptr) and calls Mix from its device callback; Mix only reads the
// snapshot and the clips' finished samples, and keeps its own read positions and filter state,
// so nothing the main thread changes is touched from the callback. The main thread keeps the
// authoritative playback clock (AudioSource::time, isPlaying); the mixer starts a voice at the
// snapshot's position the first time it sees its id (or a new generation) and reads on from its
// own position afterwards.
//
// Per voice: linear-interpolated resampling at clip rate x pitch / output rate; gain = volume
// x (1 - blend + blend x distance attenuation); balance pan from the 2D pan and, for the 3D
// part, the side of the listener the source is on. Per group: the group's bus is scaled by its
// gain, low-passed (RBJ biquad, Q = 0.707) when its cut-off is set below the open value, and
// added to its parent's bus; the master bus is scaled by the listener volume and clamped.
// Mix allocates only on its first call and when the buffer or the group count grows.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioSnapshot.h"

namespace engine {

class SoftwareMixer {
 public:
  /// Output of `channels` (1 or 2) at `sampleRate` frames per second.
  SoftwareMixer(int sampleRate, int channels);

  /// Fills `out` (frames x channels floats) with the next `frames` of the mix.
  void Mix(const AudioSnapshot& snapshot, float* out, int frames);

  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }

  /// Distance attenuation of a 3D voice heard from `distance` away, 0..1.
  static float Attenuation(EAudioRolloffMode mode, float distance, float minDistance, float maxDistance);

 private:
  struct Cursor {
    uint32_t generation = 0;
    double frame = 0.0;  ///< read position in clip frames
    bool finished = false;
    uint64_t seen = 0;   ///< the Mix call that last saw the voice
  };
  struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float cutoff = -1.0f;
    float z1[2] = {0, 0};
    float z2[2] = {0, 0};
  };

  void MixVoice(const AudioVoiceState& voice, const AudioSnapshot& snapshot, Cursor& cursor, float* bus, int frames);
  void LowPass(Biquad& filter, float cutoff, float* bus, int frames);

  int sampleRate_;
  int channels_;
  uint64_t calls_ = 0;
  std::unordered_map<uint64_t, Cursor> cursors_;
  std::vector<std::vector<float>> buses_;
  std::vector<Biquad> filters_;
};

}  // namespace engine
