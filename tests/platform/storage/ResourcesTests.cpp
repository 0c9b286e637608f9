// Resources and AssetRegistry: loading designer assets once, by class name, and failing clearly on bad data.
#include "platform/storage/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/storage/StorageTestFolder.h"

namespace engine {
namespace {

using testing::WriteText;

// Loads small JSON assets from a temp folder into the classes below, and checks sharing, class
// choice, error texts and root lookup. Resources finds the file and AssetRegistry makes the
// object, taking the class from a "type" field or, without one, from the requested type; the
// object's Load then fills it through a JsonReader. Loaded assets stay cached by path until
// UnloadAll, so a test that rewrites a loaded file must unload first to see the change. Registry,
// cache and root outlive a test, hence the set-up and clean-up in the fixture.
struct LevelAsset : ScriptableObject {
  int roundCount = 0;
  std::vector<std::vector<int>> ships;
  // Only roundCount is required. A file without "rounds" leaves ships empty, and a round without
  // "ships" adds an empty row, so the row index still equals the round index. roundCount is not
  // compared with the number of rows.
  void Load(const JsonReader& reader) override {
    roundCount = reader.RequiredInt("roundCount");
    for (const JsonReader& round : reader.Array("rounds")) ships.push_back(round.Ints("ships"));
  }
};

struct FlockBehaviour : ScriptableObject {
  float weight = 1;
  // Pure virtual, so this class cannot be created itself: a file loaded as FlockBehaviour needs a
  // "type" that names a derived class.
  virtual const char* Kind() const = 0;
  void Load(const JsonReader& reader) override { weight = reader.Float("weight", 1); }
};

struct FlockCohesion : FlockBehaviour {
  float radius = 0;
  const char* Kind() const override { return "cohesion"; }
  void Load(const JsonReader& reader) override {
    // Without this call the file's weight would be ignored and stay 1, since the override replaces
    // the base version.
    FlockBehaviour::Load(reader);
    radius = reader.RequiredFloat("radius");
  }
};

struct FlockSeparation : FlockBehaviour {
  const char* Kind() const override { return "separation"; }
};

struct ShipAsset : ScriptableObject {
  std::unique_ptr<FlockBehaviour> behaviour;
  void Load(const JsonReader& reader) override {
    // The nested object is built from its own "type" field and owned by this asset, not shared
    // through the cache.
    behaviour = AssetRegistry::Build<FlockBehaviour>(reader.RequiredObject("behaviour"));
  }
};

// Reads the JSON directly, as some asset classes may.
struct RawAsset : ScriptableObject {
  int value = 0;
  // Both at() and get<int>() throw the JSON library's own exceptions, which the malformed asset
  // test expects to arrive as AssetError.
  void Load(const JsonReader& reader) override { value = reader.Json().at("value").get<int>(); }
};

class ResourcesTest : public ::testing::Test {
 protected:
  // Runs before each test, so the same names are registered repeatedly. ShipAsset and RawAsset are
  // left out: their files have no top-level "type", so the class comes from the Load call.
  void SetUp() override {
    AssetRegistry::Register<FlockCohesion>("FlockCohesion");
    AssetRegistry::Register<FlockSeparation>("FlockSeparation");
    AssetRegistry::Register<LevelAsset>("LevelAsset");
    Resources::SetRoot(folder_.Path());
  }
  void TearDown() override {
    Resources::UnloadAll();
    Resources::SetRoot("");
  }
  // The path includes the extension, unlike the one given to Load. Parent folders are created
  // first because opening a file for writing does not create them.
  void Asset(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(folder_.File(path)).parent_path());
    WriteText(folder_.File(path), text);
  }

  testing::TempFolder folder_;
};

TEST_F(ResourcesTest, LoadsOnceAndSharesTheAsset) {
  Asset("Levels/Level01.json", R"({"roundCount": 2, "rounds": [{"ships": [1, 2]}, {"ships": [3]}]})");
  LevelAsset* level = Resources::Load<LevelAsset>("Levels/Level01");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->name, "Level01");
  EXPECT_EQ(level->roundCount, 2);
  EXPECT_EQ(level->ships, (std::vector<std::vector<int>>{{1, 2}, {3}}));

  level->roundCount = 99;  // shared by reference: a change shows to every user of the asset
  Asset("Levels/Level01.json", R"({"roundCount": 5})");
  // The file now says 5, but the same pointer and the 99 set in memory come back, so the disk was
  // not read again.
  EXPECT_EQ(Resources::Load<LevelAsset>("Levels/Level01"), level);
  EXPECT_EQ(level->roundCount, 99);

  Resources::UnloadAll();
  EXPECT_EQ(Resources::Load<LevelAsset>("Levels/Level01")->roundCount, 5);
}

TEST_F(ResourcesTest, MissingOrOutsideAssetsGiveNullAndALogLine) {
  // This file exists, so "./secret" is refused for the form of its path and not because nothing is
  // there.
  Asset("secret.json", R"({"roundCount": 1})");
  for (const char* path : {"Levels/None", "", "/Levels/Level01", "Levels/", "Levels/../secret", "./secret", "a//b"}) {
    SCOPED_TRACE(path);
    testing::StorageLogCapture log;
    EXPECT_EQ(Resources::Load<LevelAsset>(path), nullptr);
    EXPECT_EQ(log.Lines().size(), 1u);
  }
}

TEST_F(ResourcesTest, TypeFieldChoosesTheClass) {
  Asset("Flock/Keep.json", R"({"type": "FlockCohesion", "weight": 2, "radius": 4})");
  Asset("Ships/Scout.json", R"({"behaviour": {"type": "FlockSeparation", "weight": 0.5}})");

  FlockBehaviour* keep = Resources::Load<FlockBehaviour>("Flock/Keep");
  ASSERT_NE(keep, nullptr);
  EXPECT_STREQ(keep->Kind(), "cohesion");
  EXPECT_EQ(keep->weight, 2.0f);
  EXPECT_EQ(static_cast<FlockCohesion*>(keep)->radius, 4.0f);
  // The cache does not depend on the requested class: asking for the base or the derived type
  // gives one object. Asking below for a class it is not gives null and one log line, not an
  // exception.
  EXPECT_EQ(Resources::Load<FlockCohesion>("Flock/Keep"), keep) << "the same asset through its own class";

  testing::StorageLogCapture log;
  EXPECT_EQ(Resources::Load<LevelAsset>("Flock/Keep"), nullptr);
  EXPECT_EQ(log.Lines().size(), 1u);

  ShipAsset* scout = Resources::Load<ShipAsset>("Ships/Scout");
  ASSERT_NE(scout, nullptr);
  ASSERT_NE(scout->behaviour, nullptr);
  EXPECT_STREQ(scout->behaviour->Kind(), "separation");
  EXPECT_EQ(scout->behaviour->weight, 0.5f);
  // A nested object has no file of its own to take a name from.
  EXPECT_TRUE(scout->behaviour->name.empty());
}

// A malformed asset throws an AssetError naming the file and field, caches nothing, and loads once fixed.
TEST_F(ResourcesTest, MalformedAssetsThrowErrorsThatSayWhere) {
  struct Case {
    const char* what;
    std::string text;
    std::function<void()> load;
    std::string message;
  };
  const std::string file = folder_.File("Bad/Asset.json");
  // Indexes in messages count from 0: the first two rounds are valid without "ships", so the third
  // is reported as rounds[2]. Nested fields are joined with dots, as in behaviour.radius. In the
  // last case get<int>() meets a string, and the library's text must follow the file name.
  const Case cases[] = {
      {"not JSON", "{\"roundCount\": ", [] { Resources::Load<LevelAsset>("Bad/Asset"); }, file + ": not valid JSON"},
      {"top is an array", "[1]", [] { Resources::Load<LevelAsset>("Bad/Asset"); }, file + ": expected an object"},
      {"field of wrong type", R"({"roundCount": 1, "rounds": [{}, {}, {"ships": 3}]})",
       [] { Resources::Load<LevelAsset>("Bad/Asset"); }, file + ": rounds[2].ships: expected an array"},
      {"unknown class", R"({"type": "Nope"})", [] { Resources::Load<LevelAsset>("Bad/Asset"); },
       file + ": type: unknown class \"Nope\""},
      {"abstract class without type", R"({"behaviour": {"weight": 1}})", [] { Resources::Load<ShipAsset>("Bad/Asset"); },
       file + ": behaviour.type: missing"},
      {"nested class that does not fit", R"({"behaviour": {"type": "LevelAsset"}})",
       [] { Resources::Load<ShipAsset>("Bad/Asset"); }, file + ": behaviour.type: class \"LevelAsset\" does not fit here"},
      {"required field of nested class", R"({"behaviour": {"type": "FlockCohesion"}})",
       [] { Resources::Load<ShipAsset>("Bad/Asset"); }, file + ": behaviour.radius: required but missing"},
      {"class reading JSON itself", R"({"value": "seven"})", [] { Resources::Load<RawAsset>("Bad/Asset"); },
       file + ": [json.exception.type_error.302]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one path, so each starts with an empty cache.
    Resources::UnloadAll();
    Asset("Bad/Asset.json", c.text);
    try {
      c.load();
      ADD_FAILURE() << "no error";
    } catch (const AssetError& e) {
      // Only the start is compared, because some messages go on with the JSON library's own
      // wording.
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << e.what();
    }
  }
  Asset("Bad/Asset.json", R"({"roundCount": 3})");
  // No UnloadAll comes before this load, so a failure remembered from the last case would show
  // here.
  ASSERT_NE(Resources::Load<LevelAsset>("Bad/Asset"), nullptr);
  EXPECT_EQ(Resources::Load<LevelAsset>("Bad/Asset")->roundCount, 3);
}

TEST_F(ResourcesTest, CommentsAreAllowedInAssets) {
  Asset("Levels/Commented.json", "{\n  // rounds to win\n  \"roundCount\": 4 /* for now */\n}");
  ASSERT_NE(Resources::Load<LevelAsset>("Levels/Commented"), nullptr);
  EXPECT_EQ(Resources::Load<LevelAsset>("Levels/Commented")->roundCount, 4);
}

TEST_F(ResourcesTest, LoadAllGivesTheFolderInNameOrderAndOnlyItsOwnClass) {
  Asset("TurretPrefabs/Laser.json", R"({"type": "FlockCohesion", "radius": 2})");
  Asset("TurretPrefabs/Cannon.json", R"({"type": "FlockSeparation"})");
  Asset("TurretPrefabs/Blaster.json", R"({"type": "FlockCohesion", "radius": 1})");
  Asset("TurretPrefabs/Notes.txt", "not an asset");
  Asset("TurretPrefabs/Level.json", R"({"type": "LevelAsset", "roundCount": 1})");
  Asset("TurretPrefabs/Old/Missile.json", R"({"type": "FlockSeparation"})");

  std::vector<FlockBehaviour*> all = Resources::LoadAll<FlockBehaviour>("TurretPrefabs");
  std::vector<std::string> names;
  for (FlockBehaviour* asset : all) names.push_back(asset->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Blaster", "Cannon", "Laser"}));
  // LoadAll and Load share the cache, so Laser, third by name, is the same object.
  EXPECT_EQ(Resources::Load<FlockBehaviour>("TurretPrefabs/Laser"), all[2]);
  EXPECT_EQ(Resources::LoadAll<FlockCohesion>("TurretPrefabs").size(), 2u);
  EXPECT_TRUE(Resources::LoadAll<FlockBehaviour>("Nowhere").empty());
}

TEST_F(ResourcesTest, TextAndRawJsonResources) {
  Asset("CachedScores/campaign.txt", "Ann|120\nBob|90\n");
  Asset("Config/raw.json", R"({"a": [1, 2]})");
  Asset("Config/broken.json", "{");
  EXPECT_EQ(Resources::LoadText("CachedScores/campaign"), "Ann|120\nBob|90\n");
  EXPECT_EQ(Resources::LoadJson("Config/raw"), nlohmann::json::parse(R"({"a": [1, 2]})"));

  // A missing resource gives nullopt and one log line, two in all here, while a file that exists
  // but does not parse throws.
  testing::StorageLogCapture log;
  EXPECT_EQ(Resources::LoadText("CachedScores/none"), std::nullopt);
  EXPECT_EQ(Resources::LoadJson("Config/none"), std::nullopt);
  EXPECT_EQ(log.Lines().size(), 2u);
  EXPECT_THROW(Resources::LoadJson("Config/broken"), AssetError);
}

TEST_F(ResourcesTest, RootComesFromSetRootThenEnvironmentThenDefault) {
  Resources::SetRoot("");
  {
    // A null value removes the variable for this block, so a setting on the machine running the
    // tests cannot decide the result.
    testing::ScopedEnvironment assets("SPACETD_ASSETS", nullptr);
    EXPECT_EQ(Resources::Root(), "assets");
    Resources::SetDefaultRoot("/opt/spacetd/assets");
    EXPECT_EQ(Resources::Root(), "/opt/spacetd/assets");
  }
  {
    // The default set in the block above is still in force, so this shows the environment winning
    // over it. SetRoot then wins while the variable is still set.
    testing::ScopedEnvironment assets("SPACETD_ASSETS", "/from/environment");
    EXPECT_EQ(Resources::Root(), "/from/environment");
    Resources::SetRoot("/from/option");
    EXPECT_EQ(Resources::Root(), "/from/option");
  }
  // TearDown clears only the root given to SetRoot, so the default has to be cleared here or it
  // would stay for later tests.
  Resources::SetDefaultRoot("");
}

}  // namespace
}  // namespace engine
