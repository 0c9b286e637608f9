// Designer files that are damaged or are not files at all: refused with the file and the field,
// never waited on, and read with the defaults where the caller falls back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "platform/storage/AssetJson.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Resources.h"
#include "platform/storage/StorageTestFolder.h"

namespace engine {
namespace {

using testing::WriteText;

// Feeds damaged, oversized and non-regular files to the storage classes and checks how each
// refusal reaches the caller. AssetJson throws an AssetError, AtomicFile gives no value and fills
// in a reason, and Resources returns false or null and logs the file and field. The Resources
// tests write their assets into a temporary folder that the fixture sets as the root. Speeds is a
// minimal asset for them, with one required float that can be made unreadable.
struct Speeds : ScriptableObject {
  float speed = 0;
  void Load(const JsonReader& reader) override { speed = reader.RequiredFloat("speed"); }
};

class AssetFallbackTest : public ::testing::Test {
 protected:
  void SetUp() override { Resources::SetRoot(folder_.Path()); }
  // The root and the loaded assets are static state, so without this they would reach into the
  // next test.
  void TearDown() override {
    Resources::UnloadAll();
    Resources::SetRoot("");
  }
  // Takes the path with its extension, while the Resources calls name the same asset without it.
  // Writing to a path again replaces the file, which is how an asset gets mended below.
  void Asset(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(folder_.File(path)).parent_path());
    WriteText(folder_.File(path), text);
  }
  testing::TempFolder folder_;
};

TEST(AssetJson, NumbersNoFieldCanHoldRefuseTheFileAtTheirPlace) {
  struct Case {
    const char* text;
    const char* message;  // empty: accepted
  };
  // -1e39 fits a double but not a float, which ends near 3.4e38, and 3000000000 is above the int
  // maximum of 2147483647. Both are refused with their field path. 1e400 overflows even a double,
  // so parsing itself fails and no field is named. The last case holds the int maximum and a
  // comment, and both are accepted.
  for (const Case& c : {Case{R"({"a": {"b": [1, -1e39]}})", "f.json: a.b[1]: a number beyond"},
                        Case{R"({"n": 3000000000})", "f.json: n: a number beyond"},
                        Case{R"({"n": -9223372036854775808})", "f.json: n: a number beyond"},
                        Case{R"({"n": 1e400})", "f.json: not valid JSON"},
                        Case{"", "f.json: the file is empty"},
                        Case{R"({"n": 2147483647, "x": -0.5 /* a comment */})", ""}}) {
    try {
      AssetJson::Parse(c.text, "f.json");
      EXPECT_STREQ(c.message, "") << c.text;
    } catch (const AssetError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << c.text << ": " << error.what();
      // An empty prefix matches any message, so without this line a case meant to be accepted
      // would pass although it threw.
      EXPECT_STRNE(c.message, "") << c.text;
    }
  }
}

TEST(AssetJson, NestingDeeperThanAnyDesignerFileIsRefusedWithoutExhaustingTheStack) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  try {
    AssetJson::Parse(deep, "deep.json");
    ADD_FAILURE() << "accepted";
  } catch (const AssetError& error) {
    EXPECT_NE(std::string(error.what()).find("nested deeper than 64 levels"), std::string::npos) << error.what();
  }
  // Exactly 64 levels are still accepted, so the limit itself is allowed.
  EXPECT_NO_THROW(AssetJson::Parse(std::string(64, '[') + std::string(64, ']'), "ok.json"));
}

TEST(AtomicFileRead, OnlyARegularFileWithinItsBoundIsReadAndAPipeIsNeverWaitedOn) {
  testing::TempFolder folder;
  const std::string pipe = folder.File("pipe");
  // Opening a pipe to read normally blocks until a writer opens it, and none does here, so a
  // broken check would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::string why;
  EXPECT_FALSE(AtomicFile::Read(pipe, &why));  // returns at once: no writer is waited for
  EXPECT_EQ(why, "it is not a regular file");
  EXPECT_FALSE(AtomicFile::Read(folder.Path(), &why));
  EXPECT_EQ(why, "it is a folder, not a file");
  WriteText(folder.File("big"), std::string(101, 'x'));
  // The bound is inclusive: 101 bytes are refused under a bound of 100 and read under 101.
  EXPECT_FALSE(AtomicFile::Read(folder.File("big"), &why, 100));
  EXPECT_EQ(why, "it is bigger than the 100 bytes such a file may hold");
  EXPECT_EQ(AtomicFile::Read(folder.File("big"), &why, 101), std::string(101, 'x'));
  // This device never reaches an end, so reading it to the end would not finish.
  EXPECT_FALSE(AtomicFile::Read("/dev/zero", &why));
}

TEST_F(AssetFallbackTest, ADamagedSettingsFileIsToldOnceAndReadWithItsDefaults) {
  Asset("Scenery/Sky.json", R"({"stars": {"count": "many", "size": 2}})");
  testing::StorageLogCapture log;
  std::vector<int> counts;
  // Each ReadJson call must add exactly one entry, also when it returns false, which shows that
  // the callback's result is usable after a failure.
  auto read = [&](const JsonReader& settings) { counts.push_back(settings.Object("stars").Int("count", 300)); };
  EXPECT_FALSE(Resources::ReadJson("Scenery/Sky", read));
  EXPECT_FALSE(Resources::ReadJson("Scenery/Sky", read));
  EXPECT_EQ(counts, (std::vector<int>{300, 300}));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("Sky.json: stars.count: expected an integer"), std::string::npos) << log.Lines()[0];

  // Values read by hand that are not of the kind expected are told with the file too.
  Asset("Scenery/Raw.json", R"({"value": "seven"})");
  // Starts at 0, so the 7 checked below can come only from the default in the callback.
  int value = 0;
  EXPECT_FALSE(Resources::ReadJson("Scenery/Raw", [&](const JsonReader& settings) {
    value = settings.Json().value("value", 7);
  }));
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(log.Contains("Raw.json: a value of the wrong kind"));

  Asset("Scenery/Good.json", R"({"stars": {"count": 12}})");
  EXPECT_TRUE(Resources::ReadJson("Scenery/Good", read));
  EXPECT_EQ(counts.back(), 12);
  // A missing file returns false too, yet the callback still runs: the last count goes from 12
  // back to 300.
  EXPECT_FALSE(Resources::ReadJson("Scenery/Missing", read));
  EXPECT_EQ(counts.back(), 300);
}

TEST_F(AssetFallbackTest, TryLoadRefusesADamagedAssetWithItsFieldAndLoadsItOnceMended) {
  Asset("Ships/Fast.json", R"({"speed": -1e39})");
  Asset("Ships/Slow.json", R"({"speed": 2})");
  Asset("Ships/Odd.json", R"([{"speed": 3}])");
  testing::StorageLogCapture log;
  EXPECT_EQ(Resources::TryLoad<Speeds>("Ships/Fast"), nullptr);
  EXPECT_TRUE(log.Contains("Fast.json: speed: a number beyond"));
  // Fast is still damaged and Odd holds an array at its top level, so Slow alone is left. One bad
  // file does not spoil the rest.
  std::vector<Speeds*> all = Resources::TryLoadAll<Speeds>("Ships");
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->speed, 2);
  EXPECT_TRUE(log.Contains("Odd.json: expected an object"));
  // The earlier failure must not be remembered: the next TryLoad has to read the file again.
  Asset("Ships/Fast.json", R"({"speed": 9})");
  ASSERT_NE(Resources::TryLoad<Speeds>("Ships/Fast"), nullptr);
  EXPECT_EQ(Resources::TryLoad<Speeds>("Ships/Fast")->speed, 9);
}

}  // namespace
}  // namespace engine
