// Audio sources: playback timing kept on the main thread, one-shots, enabling and the snapshot.
#include "AudioFixture.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Log.h"

namespace audiotest {

// Drives AudioSource components through whole world frames and checks their playing state, their
// time and the snapshot handed to the backend. The fixture's MakeSource gives a source that waits
// for an explicit Play; a test then sets its fields, starts it, runs frames and reads either the
// source or `backend->last`. The snapshot is made during a frame, so a change to a source shows
// there after the next World::Frame. Clips hold a quiet constant, because here their length
// matters and their sound does not.
class SourceTest : public AudioTest {
 protected:
  AudioSource* MakeSource(std::shared_ptr<AudioClip> clip) {
    auto* source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    // AddComponent has already woken the source on its active object, so this governs later
    // enabling, which would otherwise start the clip by itself.
    source->playOnAwake = false;
    source->clip = std::move(clip);
    return source;
  }
};

struct TimingCase {
  const char* name;
  float length;
  float pitch;
  bool loop;
  // Run in frames of 0.05 s, so each value is a multiple of that step.
  double elapsed;
  bool playing;
};

// Ties the rows to the audio fixture, so each row starts from a fresh world.
class TimingTable : public SourceTest, public ::testing::WithParamInterface<TimingCase> {};

// A clip lasts length / pitch: 1 s at pitch 2 is still playing after 9 frames (0.45 s) and has
// ended after 10 (0.5 s). The end is inclusive, a loop has none, and pitch 0 never advances, so a
// 0.2 s clip is still playing after 2 s.
TEST_P(TimingTable, ClipPlaysForItsLengthOverPitch) {
  const TimingCase& c = GetParam();
  AudioSource* source = MakeSource(Constant(0.1f, c.length, 8000));
  source->pitch = c.pitch;
  source->loop = c.loop;
  source->Play();
  Run(c.elapsed, 0.05);
  EXPECT_EQ(source->isPlaying(), c.playing);
}

INSTANTIATE_TEST_SUITE_P(
    Audio, TimingTable,
    ::testing::Values(TimingCase{"StillPlayingBeforeItsEnd", 1.0f, 1.0f, false, 0.95, true},
                      TimingCase{"EndsAtItsLength", 1.0f, 1.0f, false, 1.0, false},
                      TimingCase{"DoublePitchEndsInHalfTheTime", 1.0f, 2.0f, false, 0.5, false},
                      TimingCase{"DoublePitchBeforeHalfTime", 1.0f, 2.0f, false, 0.45, true},
                      TimingCase{"HalfPitchTakesTwice", 1.0f, 0.5f, false, 1.95, true},
                      TimingCase{"LoopKeepsPlaying", 1.0f, 1.0f, true, 3.5, true},
                      TimingCase{"PitchZeroHolds", 0.2f, 0.0f, false, 2.0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SourceTest, LoopingClipWrapsItsTimeAndStopEndsIt) {
  AudioSource* source = MakeSource(Constant(0.1f, 1.0f, 8000));
  source->loop = true;
  source->Play();
  // 45 frames make 2.25 s; two whole laps of the 1 s clip drop out and leave 0.25.
  Run(2.25, 0.05);
  EXPECT_NEAR(source->time(), 0.25f, 1e-3f);
  // Stop rewinds to 0, while Pause holds the position.
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
}

TEST_F(SourceTest, SoundKeepsTimeOnRealTimeWhileTheGameIsPaused) {
  AudioSource* source = MakeSource(Constant(0.1f, 1.0f, 8000));
  // Game time stands still, yet 20 frames of 0.05 s still use up the 1 s clip, because playback
  // counts unscaled time.
  Time::SetTimeScale(0.0);
  source->Play();
  Run(1.0, 0.05);
  Time::SetTimeScale(1.0);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(SourceTest, PauseHoldsThePositionAndUnPauseGoesOn) {
  AudioSource* source = MakeSource(Constant(0.1f, 1.0f, 8000));
  source->Play();
  Run(0.5, 0.05);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  // The pause lasts longer than the half second left in the clip, so a position that kept running
  // would have reached the end.
  Run(1.0, 0.05);
  EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
  source->UnPause();
  Run(0.25, 0.05);
  EXPECT_NEAR(source->time(), 0.75f, 1e-3f);
}

TEST_F(SourceTest, OneShotsPlayOverTheClipAndEachEndsOnItsOwn) {
  // With no clip of its own, the source's playing state and voices come from the one-shots alone.
  AudioSource* source = MakeSource(nullptr);
  source->PlayOneShot(Constant(0.1f, 0.3f, 8000), 0.5f);
  source->PlayOneShot(Constant(0.1f, 0.6f, 8000));
  World::Frame(0.05);
  ASSERT_EQ(backend->last->voices.size(), 2u);
  EXPECT_FLOAT_EQ(backend->last->voices[0].gain, 0.5f);
  EXPECT_FALSE(backend->last->voices[0].loop);
  // 0.4 s have now passed in all: the 0.3 s shot is over and the 0.6 s one still sounds, which is
  // enough for isPlaying.
  Run(0.35, 0.05);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(backend->last->voices.size(), 1u);
  Run(0.3, 0.05);
  EXPECT_FALSE(source->isPlaying());
  // Five seconds is far from over, so it is Stop that ends this one-shot.
  source->PlayOneShot(Constant(0.1f, 5.0f, 8000));
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(SourceTest, DisabledSourceRefusesToPlayAndDisablingStopsIt) {
  AudioSource* source = MakeSource(Constant(0.1f, 2.0f, 8000));
  source->Play();
  source->gameObject()->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  // Made before the refused Play, so that it catches the message.
  LogCapture log;
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(log.Contains("disabled audio source of Speaker"));
}

TEST_F(SourceTest, PlayOnAwakePlaysEachTimeTheObjectIsEnabled) {
  GameObject* go = GameObject::Create("Cue");
  // Switched off first, so that the component wakes only once it has its clip; activation then
  // starts it without a call to Play.
  go->SetActive(false);
  auto* source = go->AddComponent<AudioSource>();
  source->clip = Constant(0.1f, 0.2f, 8000);
  go->SetActive(true);
  EXPECT_TRUE(source->isPlaying());
  Run(0.3, 0.05);
  EXPECT_FALSE(source->isPlaying());
  // The clip has run out by now, so only a fresh start on the second activation can make the
  // source play again.
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(SourceTest, SnapshotCarriesGroupPositionListenerAndMadeSamples) {
  auto clip = SoundLibrary::Get("click");
  ASSERT_TRUE(clip);
  // This has to come before the frame: building the snapshot makes the samples, as the check after
  // the frame shows.
  EXPECT_FALSE(clip->isGenerated()) << "samples wait until the clip is needed";
  AudioSource* source = MakeSource(clip);
  source->outputAudioMixerGroup = AudioMixer::Main().FindGroup("Music");
  source->spatialBlend = 1.0f;
  source->volume = 0.8f;
  // A muted source still sends its voice, with gain 0 in place of its 0.8 volume, so its position
  // keeps moving on.
  source->mute = true;
  source->transform()->SetPosition({3, 0, 4});
  auto* listener = GameObject::Create("Ears")->AddComponent<AudioListener>();
  listener->transform()->SetPosition({0, 1, 0});
  source->Play();
  World::Frame(0.01);
  ASSERT_EQ(backend->submitted, 1);
  ASSERT_EQ(backend->last->voices.size(), 1u);
  const AudioVoiceState& voice = backend->last->voices[0];
  // The group index counts the same way in the mixer and in the snapshot's `groups`, so it can be
  // used to look up either.
  EXPECT_EQ(voice.group, AudioMixer::Main().FindGroup("Music")->index());
  EXPECT_EQ(backend->last->groups[static_cast<size_t>(voice.group)].name, "Music");
  EXPECT_EQ(voice.worldPosition, Vector3(3, 0, 4));
  EXPECT_FLOAT_EQ(voice.gain, 0.0f) << "muted";
  EXPECT_EQ(backend->last->listenerPosition, Vector3(0, 1, 0));
  EXPECT_TRUE(clip->isGenerated());
  EXPECT_NEAR(voice.position, 0.01, 1e-6) << "started before the frame, so the frame's time counts";
}

// Starts its source from Update, in the middle of a frame.
class PlayInUpdate : public Component {
  ENGINE_COMPONENT(PlayInUpdate)
 public:
  AudioSource* source = nullptr;
  void Update() override {
    // The isPlaying check stops it from starting the clip again on each frame.
    if (source && !source->isPlaying()) source->Play();
  }
};

// Play comes from Update, when the first frame's 0.1 s has already been counted, so that frame
// leaves the time at 0 and the second one brings it to 0.1. A Play made before the frame does
// count that frame.
TEST_F(SourceTest, ClipStartedDuringAFrameStartsCountingFromTheNextFrame) {
  AudioSource* source = MakeSource(Constant(0.1f, 0.3f, 8000));
  source->gameObject()->AddComponent<PlayInUpdate>()->source = source;
  World::Frame(0.1);
  ASSERT_TRUE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 0.0f);
  EXPECT_EQ(backend->last->voices[0].position, 0.0);
  World::Frame(0.1);
  EXPECT_NEAR(source->time(), 0.1f, 1e-6f);
}

TEST_F(SourceTest, SetTimeStartsPlaybackThereAndMovesAPlayingVoice) {
  AudioSource* source = MakeSource(Constant(0.1f, 2.0f, 8000));
  // A time set while stopped is kept as the starting point for Play.
  source->SetTime(1.5f);
  source->Play();
  EXPECT_NEAR(source->time(), 1.5f, 1e-6f);
  World::Frame(0.05);
  // The generation tells the mixer that the position jumped; with the same number it would carry
  // on from its own place.
  const uint32_t generation = backend->last->voices[0].generation;
  source->SetTime(0.25f);
  World::Frame(0.05);
  EXPECT_NE(backend->last->voices[0].generation, generation) << "the mixer must jump to the new time";
  // 0.25 from the jump plus one frame of 0.05.
  EXPECT_NEAR(source->time(), 0.3f, 1e-3f);
  // A time beyond the end is clamped to the clip's 2 s length.
  source->SetTime(99.0f);
  EXPECT_FLOAT_EQ(source->time(), 2.0f);
}

}  // namespace audiotest
