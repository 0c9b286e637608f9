// The sound service, the music player and the text log.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>

#include "FrontendFixture.h"
#include "core/MusicPlayer.h"
#include "core/SoundManager.h"
#include "core/ZLog.h"
#include "core/ZPoolLifeTime.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefabs.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"

namespace spacetd::test {
namespace {

// Runs the sound service, the music player and the log against a simulated world and checks what
// reaches the mixer, the sources and the log file. Tests build game objects, set their fields,
// then step the world so that components start; only after that are pools, songs and layers
// expected to be ready. Time passes only through explicit steps, so lifetimes and fades can be
// checked at chosen moments. Clips are silent mono at 1000 frames per second, so a frame is a
// millisecond and a 0.3 s tone has 300 frames.
std::shared_ptr<engine::AudioClip> Tone(const std::string& name, float seconds) {
  int frames = static_cast<int>(seconds * 1000);
  return engine::AudioClip::Create(name, frames, 1, 1000, std::vector<float>(static_cast<size_t>(frames), 0.0f));
}

// Reads a parameter back from the main mixer, where the services write it. The odd start value
// lies far from the levels expected here, so a read that fills in nothing cannot pass for a real
// level.
float Level(const char* parameter) {
  float value = 1234;
  EXPECT_TRUE(engine::AudioMixer::Main().GetFloat(parameter, value));
  return value;
}

class AudioServicesTest : public FrontendTest {
 protected:
  // A scene's sound service with a positional sound template.
  SoundManager* MakeSoundManager() {
    // The template carries a pool lifetime as well as a source, because a played sound has to go
    // back to the pool by itself. The prefab is assigned before the world steps, so callers must
    // step once before they rely on the pool.
    engine::GameObject* templ = engine::Prefabs::BuildTemplate([] {
      engine::GameObject* sound = engine::GameObject::Create("Sound3D");
      sound->AddComponent<engine::AudioSource>()->spatialBlend = 1.0f;
      sound->AddComponent<ZPoolLifeTime>();
      return sound;
    });
    auto* manager = engine::GameObject::Create("Sound")->AddComponent<SoundManager>();
    manager->sound3DPrefab = templ;
    return manager;
  }
};

TEST_F(AudioServicesTest, VolumesBecomeDecibelsOnTheMixer) {
  struct Case {
    float volume, decibels;
  };
  // The curve is 20 times the natural logarithm, held between -80 and 20: 0.5 gives 20 * -0.6931 =
  // -13.8629, while 1e9 would give about 414 and is cut to 20. Zero, negative and NaN volumes have
  // no usable logarithm and count as silence; 1e-40 would give about -1842 and ends at the same
  // floor.
  for (Case c : {Case{1, 0}, Case{0.5f, -13.8629f}, Case{0, -80}, Case{-1, -80}, Case{NAN, -80}, Case{1e-40f, -80},
                 Case{2, 13.8629f}, Case{1e9f, 20}}) {
    SCOPED_TRACE(c.volume);
    EXPECT_NEAR(SoundManager::VolumeToDecibels(c.volume), c.decibels, 1e-3);
  }
  SoundManager* sound = SoundManager::GetInstance();
  sound->SetMusicVolume(0.5f);
  sound->SetEfxVolume(0);
  EXPECT_NEAR(Level("Music"), -13.8629f, 1e-3);
  EXPECT_FLOAT_EQ(Level("Effects"), -80);
}

TEST_F(AudioServicesTest, PositionalSoundsTakeSeparatePooledObjectsAndReturnAfterTheirTime) {
  SoundManager* sound = MakeSoundManager();
  engine::World::StepFixed();
  ASSERT_EQ(SoundManager::GetInstance(), sound);
  // The pool is filled when the service starts, before any sound is asked for. The same count at
  // the end shows that finished sounds are kept for reuse and that playing did not enlarge the
  // pool.
  ASSERT_EQ(sound->poolSounds()->list().size(), 10u);

  // The last argument is the time the object stays out of the pool. Both clips last 5 s, so a
  // return after 0.5 s or 1 s can only come from that time, not from the clip ending.
  engine::AudioSource* first = sound->Play3D({1, 2, 3}, Tone("a", 5), 0.5f);
  engine::AudioSource* second = sound->Play3D({4, 5, 6}, Tone("b", 5), 1.0f);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->gameObject(), second->gameObject());
  for (engine::AudioSource* source : {first, second}) {
    EXPECT_TRUE(source->isPlaying());
    EXPECT_GE(source->pitch, SoundManager::kLowPitch);
    EXPECT_LE(source->pitch, SoundManager::kHighPitch);
  }
  EXPECT_EQ(first->transform()->position(), engine::Vector3(1, 2, 3));

  // At 0.75 s the 0.5 s sound is over and the 1 s sound is not; at 1.25 s both are. The checks
  // keep a quarter second away from each limit, so the 0.05 s frames cannot tip the result.
  engine::World::RunFor(0.75, 0.05);
  EXPECT_FALSE(first->gameObject()->activeSelf());
  EXPECT_TRUE(second->gameObject()->activeSelf());
  engine::World::RunFor(0.5, 0.05);
  EXPECT_FALSE(second->gameObject()->activeSelf());
  EXPECT_EQ(sound->poolSounds()->list().size(), 10u);
}

TEST_F(AudioServicesTest, ASoundByNameLastsItsClipUnlessToldOtherwise) {
  SoundManager* sound = MakeSoundManager();
  engine::World::StepFixed();
  engine::SoundLibrary::Register("shot", Tone("shot", 0.3f));
  // A time of 0 means the length of the clip, here 0.3 s: the object is still out at 0.2 s and
  // back at 0.4 s.
  engine::AudioSource* shot = sound->Play3D({0, 0, 0}, "shot", 0);
  ASSERT_TRUE(shot);
  engine::World::RunFor(0.2, 0.05);
  EXPECT_TRUE(shot->gameObject()->activeSelf());
  engine::World::RunFor(0.2, 0.05);
  EXPECT_FALSE(shot->gameObject()->activeSelf());
  EXPECT_EQ(sound->Play3D({0, 0, 0}, "no such sound", 0), nullptr);
}

TEST_F(AudioServicesTest, ASceneWithoutSoundServiceStaysSilentInsteadOfFailing) {
  // With no service placed, the call still returns an object, so callers need no null check on it.
  // Positional sounds do need one, since they return null here, and so does an unregistered clip
  // name.
  SoundManager* sound = SoundManager::GetInstance();
  ASSERT_TRUE(sound);
  sound->PlayButtonClick();
  EXPECT_EQ(sound->Play3D({0, 0, 0}, Tone("a", 1), 1), nullptr);
  EXPECT_EQ(SoundManager::GetInstance(), sound);
}

TEST_F(AudioServicesTest, APlacedServiceTakesOverFromASilentOneAndASecondPlacedOneGoes) {
  ASSERT_TRUE(SoundManager::GetInstance());
  engine::World::StepFixed();
  SoundManager* placed = MakeSoundManager();
  MakeSoundManager();
  engine::World::StepFixed();
  EXPECT_EQ(SoundManager::GetInstance(), placed);
  EXPECT_TRUE(placed->poolSounds());
  // The leftover services are counted one step later than the takeover, when just the winner may
  // remain.
  engine::World::StepFixed();
  EXPECT_EQ(engine::World::FindObjectsOfType<SoundManager>(), std::vector<SoundManager*>{placed});
}

TEST_F(AudioServicesTest, InterfaceCuesPlayOnTheEffectsSourceWhenSet) {
  SoundManager* sound = MakeSoundManager();
  auto* efx = sound->gameObject()->AddComponent<engine::AudioSource>();
  sound->efxSource = efx;
  // The source is set but this cue has no clip, so the call must do nothing. The money cue then
  // shows that the same source does play once its clip is there.
  sound->PlayNegative();
  EXPECT_FALSE(efx->isPlaying());
  sound->clipMoney = Tone("money", 1);
  sound->PlayMoney();
  EXPECT_TRUE(efx->isPlaying());
}

TEST_F(AudioServicesTest, TheNextSongIsNeverThePreviousOneAndTheOthersAreEquallyLikely) {
  // A fixed seed repeats the same sequence of picks on every run, so the statistical check below
  // cannot fail by chance now and then.
  engine::Random::InitState(7);
  auto* player = engine::GameObject::Create("Music")->AddComponent<MusicPlayer>();
  player->songs = {Tone("A", 10), Tone("B", 10), Tone("C", 10)};
  engine::World::StepFixed();
  ASSERT_EQ(MusicPlayer::GetInstance(), player);
  ASSERT_TRUE(player->selectedSong());

  // Counts the picks by previous song, then by the song that followed it.
  std::map<std::string, std::map<std::string, int>> next;
  for (int i = 0; i < 3000; ++i) {
    std::string previous = player->selectedSong()->name();
    player->SelectRandomSong();
    ++next[previous][player->selectedSong()->name()];
  }
  for (const auto& [previous, counts] : next) {
    SCOPED_TRACE(previous);
    EXPECT_EQ(counts.count(previous), 0u);
    ASSERT_EQ(counts.size(), 2u);
    int a = counts.begin()->second, b = counts.rbegin()->second;
    // Each song comes before roughly 1000 of the 3000 picks, which puts the standard deviation of
    // this share near 0.016; the tolerance of 0.06 is almost four times that.
    EXPECT_NEAR(static_cast<double>(a) / (a + b), 0.5, 0.06);
  }
}

TEST_F(AudioServicesTest, ANewSongFadesInOnRealTimeAndTheNextFollowsWhenItEnds) {
  auto* player = engine::GameObject::Create("Music")->AddComponent<MusicPlayer>();
  player->songs = {Tone("A", 2), Tone("B", 2)};
  engine::World::StepFixed();
  engine::AudioSource* source = player->activeSource();
  ASSERT_TRUE(source);
  EXPECT_EQ(source->outputAudioMixerGroup, engine::AudioMixer::Main().FindGroup("Music"));
  EXPECT_TRUE(player->fadeActive());

  // Paused: game time stands still, the fade goes on.
  engine::Time::SetTimeScale(0);
  engine::World::RunFor(0.75, 0.05);
  // The fade lasts 1.5 s, so half of it has passed after 0.75 s. At 1.55 s it is complete and the
  // volume rests at 1.
  EXPECT_NEAR(source->volume, 0.5f, 0.05f);
  engine::World::RunFor(0.8, 0.05);
  EXPECT_FLOAT_EQ(source->volume, 1.0f);
  EXPECT_FALSE(player->fadeActive());

  std::string first = player->selectedSong()->name();
  // This brings the total to 2.15 s, past the end of the 2 s song. The new song is about 0.15 s
  // into its own fade, near volume 0.1, so a low volume shows that the fade began again.
  engine::World::RunFor(0.6, 0.05);
  EXPECT_NE(player->selectedSong()->name(), first);
  EXPECT_LT(source->volume, 0.2f);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioServicesTest, TheCutoffApproachesTheSelectedLayer) {
  auto* player = engine::GameObject::Create("Music")->AddComponent<MusicPlayer>();
  player->cutoffFreqs = {{"Combat", 20000}, {"Calm", 5000}, {"Window", 1000}};
  engine::World::StepFixed();
  EXPECT_EQ(player->selectedLayer(), MusicPlayer::kLayerCalm);
  EXPECT_FLOAT_EQ(player->targetFreq(), 5000);

  // Set after the player has started, so the approach begins from a known 9000 and not from
  // wherever the first step left it.
  engine::AudioMixer::Main().SetFloat(MusicPlayer::kCutoffParameter, 9000);
  player->SelectLayer(MusicPlayer::kLayerWindow);
  engine::World::Frame(0.1);
  // A quarter of the way in a tenth of a second (0.1 / 0.4).
  EXPECT_NEAR(Level(MusicPlayer::kCutoffParameter), 9000 + (1000 - 9000) * 0.25f, 1);
  // Then an eighth of what is left in each 0.05 s frame.
  engine::World::RunFor(1.0, 0.05);
  // The first frame left 7000, which is 6000 above the target. Twenty frames keep 0.875 of the gap
  // each, leaving about 415, so the cutoff is near 1415.
  EXPECT_NEAR(Level(MusicPlayer::kCutoffParameter), 1000 + 8000 * 0.75f * std::pow(0.875f, 20.0f), 1);

  // There is no seventh entry among the three cutoffs, so the target stays at the window layer's
  // 1000.
  player->SelectLayer(7);
  EXPECT_FLOAT_EQ(player->targetFreq(), 1000);
}

TEST_F(AudioServicesTest, TheFacadeSelectsTheLayerOnTheMusicPlayer) {
  auto* player = engine::GameObject::Create("Music")->AddComponent<MusicPlayer>();
  auto* facade = engine::GameObject::Create("Facade")->AddComponent<MusicFacade>();
  engine::World::StepFixed();
  engine::LogCapture log;
  EXPECT_TRUE(MusicFacade::GetInstance()->CrossFadeToNewLayer(0));
  EXPECT_EQ(MusicFacade::GetInstance(), facade);
  EXPECT_EQ(player->selectedLayer(), 0);
  EXPECT_TRUE(log.Contains("CrossFade with old player"));
}

TEST_F(AudioServicesTest, AssignAudioPlaysEachTimeItsObjectIsEnabled) {
  engine::GameObject* object = engine::GameObject::Create("Bay");
  auto* source = object->AddComponent<engine::AudioSource>();
  // With this off, the source does not start by itself, so the playing seen below comes from the
  // component.
  source->playOnAwake = false;
  source->clip = Tone("open", 0.1f);
  object->AddComponent<AssignAudio>();
  engine::World::StepFixed();
  EXPECT_TRUE(source->isPlaying());
  engine::World::RunFor(0.3, 0.05);
  EXPECT_FALSE(source->isPlaying());
  // The clip has run out by now, so switching the object off and on must start it again, at once
  // and without a world step.
  object->SetActive(false);
  object->SetActive(true);
  EXPECT_TRUE(source->isPlaying());
}

// A file that cannot be opened gives an empty list, which the caller's line count then reports.
std::vector<std::string> LogLines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

TEST_F(AudioServicesTest, TheLogStartsEachRunWithAStartLineAndStampsEveryLine) {
  // The Cyrillic nickname checks that text outside ASCII comes back from the file unchanged.
  ZLog::Write("Player ID: x, NickName: Пилот");
  ZLog::Write("second");
  ZLog::Reset();
  ZLog::Write("next run");

  std::vector<std::string> lines = LogLines(File("game.log"));
  ASSERT_EQ(lines.size(), 5u);
  // The hour has no leading zero: 9:05:07 matches and 09:05:07 does not. The hour is the first
  // group, so the message is the second.
  std::regex stamp(R"(\[\d{4}/\d{2}/\d{2} ([1-9]|1\d|2[0-3]|0):\d{2}:\d{2}\] (.*))");
  std::vector<std::string> texts;
  for (const std::string& line : lines) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, stamp)) << line;
    texts.push_back(match[2]);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Starting logging", "Player ID: x, NickName: Пилот", "second",
                                             "Starting logging", "next run"}));
}

}  // namespace
}  // namespace spacetd::test
