// SoftwareMixer: voices, buses and filters.
#include "platform/audio/SoftwareMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioMixer.h"

namespace engine {

// Turns snapshots into interleaved mono or stereo output, one block per Mix call. Each voice is
// resampled into its group's bus, then buses get their gain and low-pass and are summed up the
// group tree into the output, which is scaled and clamped last. Cursors, kept by voice id, and
// filters, kept by group index, carry over between calls so that blocks join without gaps. One
// snapshot can therefore be mixed several times, with playback moving on by the frames rendered.
SoftwareMixer::SoftwareMixer(int sampleRate, int channels)
    : sampleRate_(std::max(1, sampleRate)), channels_(std::clamp(channels, 1, 2)) {}

// With a minimum of 2 and a maximum of 18, a distance of 10 gives 1 - 8/16 = 0.5 in linear mode
// and 2/10 = 0.2 otherwise. Linear fades to 0 at the maximum, while the other mode stays at 2/18
// from there on.
float SoftwareMixer::Attenuation(EAudioRolloffMode mode, float distance, float minDistance, float maxDistance) {
  // The floor avoids dividing by zero, and raising the maximum to the minimum keeps the clamp's
  // bounds in order.
  minDistance = std::max(minDistance, 1e-4f);
  maxDistance = std::max(maxDistance, minDistance);
  const float d = std::clamp(distance, minDistance, maxDistance);
  if (mode == EAudioRolloffMode::Linear)
    return maxDistance > minDistance ? 1.0f - (d - minDistance) / (maxDistance - minDistance) : 1.0f;
  // Inverse distance, held at its value at maxDistance beyond it.
  return minDistance / d;
}

void SoftwareMixer::Mix(const AudioSnapshot& snapshot, float* out, int frames) {
  const size_t samples = static_cast<size_t>(std::max(frames, 0)) * static_cast<size_t>(channels_);
  std::fill(out, out + samples, 0.0f);
  if (frames <= 0) return;
  ++calls_;
  // At least one bus exists even for a snapshot without groups, so voices always have somewhere to
  // go.
  const size_t groupCount = std::max<size_t>(snapshot.groups.size(), 1);
  buses_.resize(groupCount);
  filters_.resize(groupCount);
  for (auto& bus : buses_) bus.assign(samples, 0.0f);

  for (const AudioVoiceState& voice : snapshot.voices) {
    Cursor& cursor = cursors_[voice.id];
    // The snapshot's position is read only for a new voice or after a seek. Otherwise the cursor
    // runs on by itself, as following the once-a-frame position would make the sound jump between
    // blocks.
    if (cursor.seen == 0 || cursor.generation != voice.generation) {
      const int rate = voice.clip ? voice.clip->frequency() : sampleRate_;
      // Seconds become clip frames: 0.5 s at 44100 Hz starts at frame 22050.
      cursor = {voice.generation, voice.position * rate, false, 0};
    }
    // Must come before the skip below, or paused and finished voices would lose their cursors. A
    // finished one would then start again if the same snapshot were mixed once more.
    cursor.seen = calls_;
    if (voice.paused || cursor.finished || !voice.clip) continue;
    const size_t group = voice.group >= 0 && static_cast<size_t>(voice.group) < groupCount ? static_cast<size_t>(voice.group) : 0;
    MixVoice(voice, snapshot, cursor, buses_[group].data(), frames);
  }
  // Forget the voices that have left the snapshot.
  std::erase_if(cursors_, [this](const auto& entry) { return entry.second.seen != calls_; });

  // Children come after their parents, so walking backwards folds each bus into its parent.
  for (size_t g = groupCount; g-- > 0;) {
    const AudioGroupState* state = g < snapshot.groups.size() ? &snapshot.groups[g] : nullptr;
    float* bus = buses_[g].data();
    const float gain = state ? state->gain : 1.0f;
    // Gain comes before the filter and the fold, so a parent's gain also scales everything its
    // children added: 0.5 on a group under a parent at 0.5 is heard at 0.25.
    for (size_t i = 0; i < samples; ++i) bus[i] *= gain;
    if (state) LowPass(filters_[g], state->lowPassCutoff, bus, frames);
    const int parent = state ? state->parent : -1;
    // A parent must have a lower index, because its bus is still to be processed. Anything else
    // goes straight to the output.
    float* target = parent >= 0 && static_cast<size_t>(parent) < g ? buses_[static_cast<size_t>(parent)].data() : out;
    for (size_t i = 0; i < samples; ++i) target[i] += bus[i];
  }
  // Clipping happens only here, so buses may go beyond 1 on the way: a sum of 1.5 at listener
  // volume 0.5 comes out as 0.75, undistorted.
  for (size_t i = 0; i < samples; ++i) out[i] = std::clamp(out[i] * snapshot.listenerVolume, -1.0f, 1.0f);
}

void SoftwareMixer::MixVoice(const AudioVoiceState& voice, const AudioSnapshot& snapshot, Cursor& cursor, float* bus,
                             int frames) {
  const AudioClip& clip = *voice.clip;
  const std::vector<float>& data = clip.data();
  const int clipChannels = clip.channels();
  // Measured in frames, not seconds, like the cursor.
  const double length = clip.samples();
  if (length <= 0 || data.empty()) {
    cursor.finished = true;
    return;
  }
  float gain = voice.gain;
  float pan = voice.pan;
  if (voice.spatialBlend > 0) {
    const Vector3 offset = voice.worldPosition - snapshot.listenerPosition;
    const float distance = Vec3::Magnitude(offset);
    const float attenuation = Attenuation(voice.rolloff, distance, voice.minDistance, voice.maxDistance);
    // Blends between the unattenuated and the attenuated gain: blend 0.5 with attenuation 0.2
    // gives 0.5 + 0.1 = 0.6.
    gain *= 1.0f - voice.spatialBlend + voice.spatialBlend * attenuation;
    const Vector3 right = snapshot.listenerRotation * Vector3(1, 0, 0);
    // The sine of the angle to the side: 1 directly right of the listener, 0 ahead or behind.
    // Right at the listener there is no direction to normalise, so it counts as centred.
    const float side = distance > 1e-5f ? Vec3::Dot(offset / distance, right) : 0.0f;
    pan = pan + (side - pan) * voice.spatialBlend;
  }
  if (gain <= 0.0f) {
    // Silent, but its time still passes.
    cursor.frame += static_cast<double>(clip.frequency()) / sampleRate_ * std::max(voice.pitch, 0.0f) * frames;
    if (cursor.frame >= length) {
      if (voice.loop) cursor.frame = std::fmod(cursor.frame, length);
      else cursor.finished = true;
    }
    return;
  }
  // Panning only lowers the far side: 0.5 gives left 0.5 and right 1, and the centre leaves both
  // at full gain.
  const float left = gain * std::min(1.0f, 1.0f - pan);
  const float rightGain = gain * std::min(1.0f, 1.0f + pan);
  // Clip frames per output frame, which also converts the sample rate: a 22050 Hz clip on a 44100
  // Hz output at pitch 1 moves by 0.5.
  const double step = static_cast<double>(clip.frequency()) / sampleRate_ * std::max(voice.pitch, 0.0f);
  const size_t lastFrame = static_cast<size_t>(length) - 1;
  // Limiting the channel makes a mono clip answer for both left and right.
  auto at = [&](size_t frame, int channel) { return data[frame * static_cast<size_t>(clipChannels) + static_cast<size_t>(std::min(channel, clipChannels - 1))]; };
  for (int i = 0; i < frames; ++i) {
    if (cursor.frame >= length) {
      if (!voice.loop) {
        cursor.finished = true;
        return;
      }
      cursor.frame = std::fmod(cursor.frame, length);
    }
    const size_t i0 = static_cast<size_t>(cursor.frame);
    const float frac = static_cast<float>(cursor.frame - static_cast<double>(i0));
    // The neighbour used for interpolation wraps to the first frame in a loop, so the seam is
    // smooth; otherwise the last frame is held.
    const size_t i1 = i0 < lastFrame ? i0 + 1 : (voice.loop ? 0 : lastFrame);
    float l = at(i0, 0) + (at(i1, 0) - at(i0, 0)) * frac;
    float r = at(i0, 1) + (at(i1, 1) - at(i0, 1)) * frac;
    float* frameOut = bus + static_cast<size_t>(i) * static_cast<size_t>(channels_);
    if (channels_ == 1) {
      // Mono output averages both sides and uses the gain without pan.
      frameOut[0] += 0.5f * (l + r) * gain;
    } else {
      frameOut[0] += l * left;
      frameOut[1] += r * rightGain;
    }
    cursor.frame += step;
  }
}

void SoftwareMixer::LowPass(Biquad& f, float cutoff, float* bus, int frames) {
  const float nyquistLimit = 0.45f * static_cast<float>(sampleRate_);
  // Cut-offs near half the sample rate count as open as well: at 44100 Hz the limit is 19845 Hz,
  // so 20000 is not filtered.
  if (cutoff <= 0.0f || cutoff >= AudioMixer::kOpenCutoff || cutoff >= nyquistLimit) {
    f = Biquad{};  // open: no filtering, and a fresh start when it closes again
    return;
  }
  // Coefficients are worked out again only when the cut-off changes. The delay values are kept, so
  // a moving cut-off does not restart the filter.
  if (cutoff != f.cutoff) {
    // RBJ cookbook low-pass, Q = 1/sqrt(2).
    const double w = 2.0 * 3.141592653589793 * cutoff / sampleRate_;
    const double alpha = std::sin(w) / (2.0 * 0.7071067811865476);
    const double cosw = std::cos(w);
    // Every coefficient is divided by a0, which lets the loop below leave it out. Constant input
    // passes at gain 1, since b0 + b1 + b2 equals 1 + a1 + a2.
    const double a0 = 1.0 + alpha;
    f.b0 = static_cast<float>((1.0 - cosw) * 0.5 / a0);
    f.b1 = static_cast<float>((1.0 - cosw) / a0);
    f.b2 = f.b0;
    f.a1 = static_cast<float>(-2.0 * cosw / a0);
    f.a2 = static_cast<float>((1.0 - alpha) / a0);
    f.cutoff = cutoff;
  }
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels_; ++c) {
      float& x = bus[static_cast<size_t>(i) * static_cast<size_t>(channels_) + static_cast<size_t>(c)];
      // Transposed direct form II.
      const float y = f.b0 * x + f.z1[c];
      // The order matters: z1 takes the old z2 before that is replaced, and both need the input x
      // before y overwrites it. Each channel has its own pair, so left and right do not mix.
      f.z1[c] = f.b1 * x - f.a1 * y + f.z2[c];
      f.z2[c] = f.b2 * x - f.a2 * y;
      x = y;
    }
  }
}

}  // namespace engine
