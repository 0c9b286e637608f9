// The mixer's parameters and the software mix: gains, groups, the music low-pass, 3D fading.
#include "AudioFixture.h"
#include "platform/audio/AudioMath.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoftwareMixer.h"

namespace audiotest {

// Checks decibel conversion, the mixer's named parameters and the software mix against numbers
// worked out by hand. The SoftwareMixer tests need no world: Snapshot and Voice build the input,
// MixOnce renders it through a new mixer, and Peak or single samples are compared. A mixer
// remembers where each voice is between calls, so the test of continued playback holds on to one
// instance. The last test takes the whole path instead, from a source and the main mixer through
// World::Frame to the backend's snapshot and the mix.
TEST(AudioMath, DecibelsToGain) {
  struct Case {
    float decibels;
    float gain;
  };
  // The gain is 10^(dB / 20), so -20 dB gives 0.1. At -80 dB and below it is exactly 0; the
  // formula's 0.0001 would fail the tolerance.
  for (const Case& c : {Case{0, 1}, Case{-6, 0.501187f}, Case{20, 10}, Case{-20, 0.1f}, Case{-80, 0}, Case{-120, 0}}) {
    EXPECT_NEAR(AudioMath::DecibelsToGain(c.decibels), c.gain, 1e-5f) << c.decibels << " dB";
  }
  // Zero has no logarithm, so the -80 dB floor is returned.
  EXPECT_FLOAT_EQ(AudioMath::GainToDecibels(0.0f), -80.0f);
  EXPECT_NEAR(AudioMath::GainToDecibels(0.5f), -6.0206f, 1e-3f);
}

TEST(AudioMixerParameters, ExposedByGroupNameAndTheMusicCutoff) {
  AudioMixer mixer;
  // An odd starting value shows that GetFloat really writes its result.
  float value = 123.0f;
  EXPECT_TRUE(mixer.GetFloat("Music", value));
  EXPECT_FLOAT_EQ(value, 0.0f);
  EXPECT_TRUE(mixer.GetFloat("MusicCutoffFreq", value));
  EXPECT_FLOAT_EQ(value, AudioMixer::kOpenCutoff);

  EXPECT_TRUE(mixer.SetFloat("Effects", -13.86f));
  EXPECT_TRUE(mixer.GetFloat("Effects", value));
  EXPECT_FLOAT_EQ(value, -13.86f);
  EXPECT_TRUE(mixer.SetFloat("Music", 40.0f));
  EXPECT_TRUE(mixer.GetFloat("Music", value));
  EXPECT_FLOAT_EQ(value, 20.0f) << "clamped to +20 dB";
  EXPECT_TRUE(mixer.SetFloat("MusicCutoffFreq", 500.0f));
  // The named parameter ends up as the cutoff of the Music group itself.
  EXPECT_FLOAT_EQ(mixer.GroupCutoff(mixer.FindGroup("Music")->index()), 500.0f);

  // An unknown name fails both ways and leaves the output untouched, so 7 must survive.
  value = 7.0f;
  EXPECT_FALSE(mixer.SetFloat("Voices", 0.0f));
  EXPECT_FALSE(mixer.GetFloat("Voices", value));
  EXPECT_FLOAT_EQ(value, 7.0f);

  // Clearing returns the parameter to its default of 0 dB.
  EXPECT_TRUE(mixer.ClearFloat("Effects"));
  EXPECT_TRUE(mixer.GetFloat("Effects", value));
  EXPECT_FLOAT_EQ(value, 0.0f);

  ASSERT_EQ(mixer.FindMatchingGroups("Music").size(), 1u);
  EXPECT_EQ(mixer.FindMatchingGroups("Music")[0]->path(), "Master/Music");
  // The three groups match because "Master" is part of their paths: Master itself, Master/Music
  // and Master/Effects.
  EXPECT_EQ(mixer.FindMatchingGroups("Master").size(), 3u);
  // Adding a group also exposes its name as a parameter, so the SetFloat refused above now
  // succeeds.
  AudioMixerGroup* voices = mixer.AddGroup("Voices", mixer.FindGroup("Effects"));
  EXPECT_EQ(voices->path(), "Master/Effects/Voices");
  EXPECT_TRUE(mixer.SetFloat("Voices", -6.0f));
}

// [SECTION] The software mix, fed hand-made snapshots

constexpr int kRate = 48000;

// Three groups at gain 1. The second value is the parent's index, -1 for the root, so a voice in
// group 1 passes through Music and then Master.
AudioSnapshot Snapshot(std::vector<AudioVoiceState> voices) {
  AudioSnapshot s;
  s.groups = {{"Master", -1, 1.0f, 0.0f}, {"Music", 0, 1.0f, 0.0f}, {"Effects", 0, 1.0f, 0.0f}};
  s.voices = std::move(voices);
  return s;
}

// Fields not set here keep the struct's defaults; a test changes those it is about.
AudioVoiceState Voice(std::shared_ptr<AudioClip> clip, uint64_t id = 1) {
  AudioVoiceState v;
  v.id = id;
  v.clip = std::move(clip);
  return v;
}

// Each call uses a new mixer, so voices start afresh and no filter state carries over from an
// earlier mix. The result holds frames * channels interleaved samples.
std::vector<float> MixOnce(const AudioSnapshot& snapshot, int frames, int channels = 1) {
  SoftwareMixer mixer(kRate, channels);
  std::vector<float> out(static_cast<size_t>(frames * channels));
  mixer.Mix(snapshot, out.data(), frames);
  return out;
}

TEST(SoftwareMixer, VolumeZeroIsSilentAndFullVolumeKeepsTheClip) {
  AudioVoiceState voice = Voice(Constant(0.5f, 0.1f));
  // 1000 frames stay well inside the clip's 4800, so its end plays no part.
  EXPECT_NEAR(Peak(MixOnce(Snapshot({voice}), 1000)), 0.5f, 1e-6f);
  voice.gain = 0.0f;
  EXPECT_EQ(Peak(MixOnce(Snapshot({voice}), 1000)), 0.0f);
}

TEST(SoftwareMixer, GroupAtMinusSixDecibelsHalvesTheAmplitudeAndGroupsChain) {
  AudioVoiceState voice = Voice(Constant(0.8f, 0.1f));
  voice.group = 1;
  AudioSnapshot snapshot = Snapshot({voice});
  // -6 dB is a gain of about 0.501, so 0.8 becomes 0.401; the tolerance covers the gap to 0.4.
  snapshot.groups[1].gain = AudioMath::DecibelsToGain(-6.0f);
  EXPECT_NEAR(Peak(MixOnce(snapshot, 1000)), 0.4f, 0.005f);
  snapshot.groups[0].gain = AudioMath::DecibelsToGain(-6.0f);  // the master too
  EXPECT_NEAR(Peak(MixOnce(snapshot, 1000)), 0.2f, 0.005f);
  // The listener's volume multiplies on top of both groups: 0.8 * 0.501 * 0.501 * 0.5 is about
  // 0.1.
  snapshot.listenerVolume = 0.5f;
  EXPECT_NEAR(Peak(MixOnce(snapshot, 1000)), 0.1f, 0.005f);
}

TEST(SoftwareMixer, MusicLowPassAttenuatesAHighToneAndPassesALowOne) {
  // Mixes a quarter second (12000 frames) of a half-second tone through the Music group and skips
  // the first 2400 samples, 50 ms, before measuring.
  auto peakThrough = [](float toneHz, float cutoff) {
    AudioVoiceState voice = Voice(Tone(toneHz, 0.5f, kRate, 0.5f));
    voice.group = 1;
    AudioSnapshot snapshot = Snapshot({voice});
    snapshot.groups[1].lowPassCutoff = cutoff;
    return Peak(MixOnce(snapshot, kRate / 4), kRate / 20);  // past the filter's settling
  };
  // 6 kHz at 48 kHz puts a sample on every crest, so the peak is the amplitude.
  EXPECT_LT(peakThrough(6000, 300), 0.5f * 0.01f) << "more than 40 dB down";
  EXPECT_NEAR(peakThrough(100, 300), 0.5f, 0.03f);
  EXPECT_NEAR(peakThrough(6000, AudioMixer::kOpenCutoff), 0.5f, 1e-4f) << "the open cut-off filters nothing";
}

TEST(SoftwareMixer, DistanceFadesThreeDimensionalVoicesBetweenMinAndMax) {
  // Linear fades as (max - distance) / (max - min), so 30 gives 20 / 40 = 0.5, and anything nearer
  // than min stays at 1. Logarithmic is min / distance, 10 / 40 = 0.25, with the distance capped
  // at max, hence 10 / 50 = 0.2.
  EXPECT_FLOAT_EQ(SoftwareMixer::Attenuation(EAudioRolloffMode::Linear, 50, 10, 50), 0.0f);
  EXPECT_FLOAT_EQ(SoftwareMixer::Attenuation(EAudioRolloffMode::Linear, 30, 10, 50), 0.5f);
  EXPECT_FLOAT_EQ(SoftwareMixer::Attenuation(EAudioRolloffMode::Linear, 5, 10, 50), 1.0f);
  EXPECT_FLOAT_EQ(SoftwareMixer::Attenuation(EAudioRolloffMode::Logarithmic, 40, 10, 50), 0.25f);
  EXPECT_FLOAT_EQ(SoftwareMixer::Attenuation(EAudioRolloffMode::Logarithmic, 500, 10, 50), 0.2f) << "held beyond max";

  AudioVoiceState voice = Voice(Constant(0.5f, 0.1f));
  voice.spatialBlend = 1.0f;
  voice.rolloff = EAudioRolloffMode::Linear;
  voice.minDistance = 1.0f;
  voice.maxDistance = 20.0f;
  voice.worldPosition = {0, 0, 20};
  EXPECT_EQ(Peak(MixOnce(Snapshot({voice}), 500)), 0.0f) << "silent at max distance";
  // The blend weighs the plain 2D level against the attenuated one: 0.5 * (0.5 * 1 + 0.5 * 0) =
  // 0.25.
  voice.spatialBlend = 0.5f;
  EXPECT_NEAR(Peak(MixOnce(Snapshot({voice}), 500)), 0.25f, 1e-5f) << "half 2D, half faded out";
}

TEST(SoftwareMixer, SourceToTheListenersRightIsHeardOnTheRight) {
  AudioVoiceState voice = Voice(Constant(0.5f, 0.1f));
  voice.spatialBlend = 1.0f;
  // Close enough that distance takes nothing off; the right channel is expected at the clip's full
  // 0.5.
  voice.worldPosition = {0, 0, 0.5f};
  AudioSnapshot snapshot = Snapshot({voice});
  snapshot.listenerRotation = Quat::Euler(0, -90, 0);  // facing -x: +z is on the right
  const std::vector<float> out = MixOnce(snapshot, 100, 2);
  // Stereo output is interleaved, so index 0 is left and index 1 right in the first frame.
  EXPECT_NEAR(out[1], 0.5f, 1e-5f);
  EXPECT_NEAR(out[0], 0.0f, 1e-5f);
}

TEST(SoftwareMixer, PitchResamplesAndTheVoiceEndsWithItsClip) {
  // A ramp 0..1 over 1000 frames at the output rate.
  std::vector<float> ramp(1000);
  // Sample i holds i / 1000, so each output value tells which source frame was read.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 1000.0f;
  AudioVoiceState voice = Voice(AudioClip::Create("ramp", 1000, 1, kRate, ramp));
  voice.pitch = 2.0f;
  const std::vector<float> out = MixOnce(Snapshot({voice}), 1000);
  // At pitch 2 output frame n reads source frame 2n: 100 reads 200 (0.2) and 499 reads 998
  // (0.998).
  EXPECT_NEAR(out[100], 0.2f, 1e-5f);
  EXPECT_NEAR(out[499], 0.998f, 1e-5f);
  EXPECT_EQ(out[500], 0.0f) << "done after half the frames";

  voice.pitch = 0.5f;
  // Frame 101 at half pitch reads position 50.5, and interpolating between 0.050 and 0.051 gives
  // 0.0505.
  EXPECT_NEAR(MixOnce(Snapshot({voice}), 1000)[101], 0.0505f, 1e-5f) << "between two samples";
}

TEST(SoftwareMixer, ConsecutiveCallsContinueAVoiceAndANewGenerationRestartsIt) {
  std::vector<float> ramp(2000);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 2000.0f;
  AudioVoiceState voice = Voice(AudioClip::Create("ramp", 2000, 1, kRate, ramp));
  const AudioSnapshot snapshot = Snapshot({voice});
  // One instance for the calls that follow, since the voice's progress lives in the mixer.
  SoftwareMixer mixer(kRate, 1);
  std::vector<float> first(600), second(600);
  mixer.Mix(snapshot, first.data(), 600);
  mixer.Mix(snapshot, second.data(), 600);
  // The same snapshot again goes on from frame 600; the position it carries is not applied a
  // second time.
  EXPECT_NEAR(second[0], 600.0f / 2000.0f, 1e-6f);

  AudioSnapshot moved = snapshot;
  // A changed generation makes the mixer take the snapshot's position, given in seconds: 1000 /
  // 48000 s is frame 1000, where the ramp is 0.5.
  moved.voices[0].generation = 1;
  moved.voices[0].position = 1000.0 / kRate;
  mixer.Mix(moved, second.data(), 600);
  EXPECT_NEAR(second[0], 0.5f, 1e-6f);

  AudioSnapshot looping = Snapshot({Voice(AudioClip::Create("ramp", 2000, 1, kRate, ramp), 2)});
  looping.voices[0].loop = true;
  std::vector<float> out(2100);
  SoftwareMixer(kRate, 1).Mix(looping, out.data(), 2100);
  // Frame 2050 of a 2000-frame loop reads frame 50.
  EXPECT_NEAR(out[2050], 50.0f / 2000.0f, 1e-6f) << "a looping voice wraps to its start";
}

TEST_F(AudioTest, MixerVolumesSetThroughTheMainMixerReachTheMix) {
  auto* source = GameObject::Create("Music")->AddComponent<AudioSource>();
  source->playOnAwake = false;
  source->clip = Constant(0.6f, 1.0f, kRate);
  source->outputAudioMixerGroup = AudioMixer::Main().FindGroup("Music");
  source->Play();
  // std::log is the natural logarithm, so 0.5 gives about -13.86 dB and a gain near 0.203, which
  // puts the expected peak near 0.122.
  ASSERT_TRUE(AudioMixer::Main().SetFloat("Music", 20.0f * std::log(0.5f)));  // the sound service's rule
  World::Frame(0.02);
  std::vector<float> out(256);
  SoftwareMixer mixer(kRate, 1);
  mixer.Mix(*backend->last, out.data(), 256);
  EXPECT_NEAR(Peak(out), 0.6f * AudioMath::DecibelsToGain(20.0f * std::log(0.5f)), 1e-4f);
  // Resetting the audio system also returns the main mixer's parameters to their defaults, so a
  // volume set here does not reach the next test.
  AudioSystem::Reset();
  float value = 1.0f;
  AudioMixer::Main().GetFloat("Music", value);
  EXPECT_FLOAT_EQ(value, 0.0f);
}

}  // namespace audiotest
