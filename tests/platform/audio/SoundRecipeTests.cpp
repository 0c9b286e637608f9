// Sound recipes and WAV files: deterministic samples, lengths, limits and clear errors.
#include <nlohmann/json.hpp>

#include "AudioFixture.h"
#include "platform/audio/SoundRecipe.h"
#include "platform/audio/WavReader.h"
#include "platform/engine/Log.h"

namespace audiotest {

using nlohmann::json;

// Turns recipes, WAV bytes and the shipped sounds into AudioClips and checks their samples,
// lengths and errors. A recipe goes through AudioClip::FromRecipe, which validates it and fixes
// its length, while the samples are made when `data()` is first asked for. Failure gives a null
// clip and a text in `error`; SoundLibrary logs the reason instead. Tests of the library use the
// AudioTest fixture, which points it at the assets folder, and the others run without engine
// state.
TEST_F(AudioTest, EveryShippedSoundLoadsWithinRangeAndIsNotSilent) {
  const std::vector<std::string> names = SoundLibrary::Names();
  // These cues must exist by name; the loop below then checks every sound the library lists.
  for (const char* cue : {"click", "negative", "money", "shot", "laser", "rocket", "explosion", "hit", "music1", "music2"})
    EXPECT_NE(std::find(names.begin(), names.end(), cue), names.end()) << cue;
  for (const std::string& name : names) {
    // A new capture for each sound, so that the last line printed on failure belongs to this one.
    LogCapture log;
    auto clip = SoundLibrary::Get(name);
    ASSERT_TRUE(clip) << name << ": " << (log.Lines().empty() ? "" : log.Lines().back());
    EXPECT_EQ(clip->name(), name);
    EXPECT_GT(clip->length(), 0.0f) << name;
    EXPECT_LT(clip->length(), 15.0f) << name;
    const std::vector<float>& data = clip->data();
    // `samples()` counts frames per channel, so the buffer is that times the channel count.
    ASSERT_EQ(data.size(), static_cast<size_t>(clip->samples() * clip->channels()));
    EXPECT_GT(Peak(data), 0.05f) << name << " is silent";
    EXPECT_LE(Peak(data), 1.0f) << name;
  }
  // Asking twice gives the same clip object, so its samples are shared.
  EXPECT_EQ(SoundLibrary::Get("click"), SoundLibrary::Get("click"));
}

TEST(SoundRecipe, RenderingIsDeterministicAndTheLengthComesFromTheLayers) {
  const json recipe = json::parse(R"({"name": "zap", "sampleRate": 22050, "seed": 5, "layers": [
      {"wave": "noise", "lowpass": 2000, "duration": 0.1},
      {"wave": "square", "frequency": 800, "frequencyEnd": 200, "start": 0.05, "duration": 0.2, "vibratoRate": 9, "vibratoDepth": 1},
      {"wave": "triangle", "notes": [[0.1, 0.15, 60], [0.2, 0.2, 67, 0.5]]}]})");
  std::string error;
  auto a = AudioClip::FromRecipe(recipe, error);
  auto b = AudioClip::FromRecipe(recipe, error);
  ASSERT_TRUE(a) << error;
  // The layers end at 0.1, 0.25 and 0.4 s, and the latest end sets the length: 0.4 * 22050 = 8820
  // samples.
  EXPECT_FLOAT_EQ(a->length(), 0.4f) << "the second note starts at 0.2 and lasts 0.2";
  EXPECT_EQ(a->frequency(), 22050);
  EXPECT_EQ(a->samples(), 8820);
  // Has to be checked before the next line, because reading `data()` makes the samples.
  EXPECT_FALSE(a->isGenerated());
  EXPECT_EQ(a->data(), b->data());

  json other = recipe;
  other["seed"] = 6;
  EXPECT_NE(AudioClip::FromRecipe(other, error)->data(), a->data()) << "the seed changes the noise";
  other = recipe;
  // A length given in the recipe replaces the 0.4 s taken from the layers.
  other["length"] = 1.0;
  EXPECT_FLOAT_EQ(AudioClip::FromRecipe(other, error)->length(), 1.0f);
}

TEST(SoundRecipe, ToneHasItsPitchAndEnvelope) {
  std::string error;
  auto clip = AudioClip::FromRecipe(json::parse(R"({"sampleRate": 8000, "layers": [
      {"wave": "square", "frequency": 100, "duration": 1, "attack": 0.1, "decay": 0, "sustain": 1, "release": 0.2}]})"),
                                    error);
  ASSERT_TRUE(clip) << error;
  const std::vector<float>& s = clip->data();
  int rises = 0;
  // Counts steps from zero or below to above it, one for each cycle. The first cycle counts too,
  // because the attack starts from silence.
  for (size_t i = 1; i < s.size(); ++i) rises += s[i - 1] <= 0 && s[i] > 0;
  EXPECT_EQ(rises, 100) << "100 cycles in a second";
  // At 8000 Hz the attack covers samples 0 to 800, so 400 is halfway. The release covers the last
  // 1600, from 6400, so 7200 is halfway down. The absolute value is used because a square wave may
  // be in either half of its cycle.
  EXPECT_NEAR(std::abs(s[400]), 0.5f, 1e-3f) << "halfway up the attack";
  EXPECT_NEAR(std::abs(s[4000]), 1.0f, 1e-6f);
  EXPECT_NEAR(std::abs(s[7200]), 0.5f, 1e-3f) << "halfway down the release";
}

TEST(SoundRecipe, MalformedRecipesSayWhatIsWrong) {
  struct Case {
    const char* json;
    // A fragment of the message, enough to show that the right rule rejected the recipe.
    const char* mentions;
  };
  const Case cases[] = {
      {R"({"name": "a"})", "layers must be a list"},
      {R"({"name": "a", "layers": [{"wave": "organ"}]})", "layers[0] wave"},
      {R"({"name": "a", "layers": [{"frequency": "high"}]})", "frequency must be a number"},
      {R"({"name": "a", "layers": [{"duration": -1}]})", "duration must be between"},
      {R"({"name": "a", "sampleRate": 100, "layers": []})", "sampleRate"},
      {R"({"name": "a", "layers": [{"notes": [[0, 1]]}]})", "a note is"},
      {R"({"name": "a", "layers": [{"notes": [[0, 1, 200]]}]})", "between 0 and 127"},
      {R"({"name": "a", "layers": [{"start": 100, "duration": 100}]})", "longer than the limit"},
      {R"({"name": "a", "layers": [{"sweep": "log"}]})", "sweep"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(AudioClip::FromRecipe(json::parse(c.json), error)) << c.json;
    EXPECT_NE(error.find(c.mentions), std::string::npos) << c.json << " gave: " << error;
    // Whichever rule fails, the message must also name the sound, so that the faulty recipe can be
    // found.
    EXPECT_NE(error.find("sound a"), std::string::npos) << error;
  }
}

TEST(WavReader, ReadsWhatItWritesAndRejectsDamagedFiles) {
  const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f};
  const std::vector<uint8_t> bytes = WavReader::Write16(samples, 2, 22050);
  std::string error;
  auto clip = AudioClip::FromWav("pair", bytes, error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->channels(), 2);
  // Six interleaved samples in two channels make three frames.
  EXPECT_EQ(clip->samples(), 3);
  EXPECT_EQ(clip->frequency(), 22050);
  // 16-bit storage rounds each sample; the tolerance allows about one step of 1/32768.
  for (size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(clip->data()[i], samples[i], 1.0f / 32000.0f);

  struct Damage {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* mentions;
  };
  // The data chunk still declares its old size, which now reaches 4 bytes beyond the buffer.
  std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 4);
  std::vector<uint8_t> threeChannels = bytes;
  // In this header the channel count starts at byte 22 and the format code at byte 20. Both are
  // little-endian, so changing the low byte is enough.
  threeChannels[22] = 3;
  std::vector<uint8_t> adpcm = bytes;
  adpcm[20] = 2;
  // 36 bytes hold the 12-byte RIFF header and the 24-byte format chunk, and stop just before the
  // data chunk.
  std::vector<uint8_t> noData(bytes.begin(), bytes.begin() + 36);
  const Damage cases[] = {{"Empty", {}, "not a RIFF WAVE"},
                          {"Truncated", truncated, "past the end"},
                          {"ThreeChannels", threeChannels, "channel count 3"},
                          {"Compressed", adpcm, "unsupported sample format 2"},
                          {"NoData", noData, "no data chunk"}};
  for (const Damage& d : cases) {
    // Emptied so that a message from the case before cannot satisfy this one.
    error.clear();
    EXPECT_FALSE(AudioClip::FromWav("bad", d.bytes, error)) << d.name;
    EXPECT_NE(error.find(d.mentions), std::string::npos) << d.name << " gave: " << error;
  }
}

// An unknown name is an ordinary outcome: the caller gets null and the log says which name was
// missing.
TEST_F(AudioTest, UnknownSoundIsNullAndLogged) {
  LogCapture log;
  EXPECT_EQ(SoundLibrary::Get("kazoo"), nullptr);
  EXPECT_TRUE(log.Contains("no sound named kazoo"));
}

}  // namespace audiotest
