// JsonReader: typed reads with defaults, and errors that name the file and the field path.
#include "platform/storage/JsonReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace engine {
namespace {

using nlohmann::json;

// Reads one shared document through JsonReader and compares the values, the defaults and the exact
// error texts. The document pairs fitting fields with ones that are wrong in a single way, such as
// "count" beside "fraction", or "speed" beside "hugeFloat". The first two tests share it, so
// changing a value can break both, while the last builds its own document from the limits of int.
const json kLevel = json::parse(R"({
  "name": "Level01", "rounds": [ {"ships": [1, 2]}, {"ships": []}, {"ships": 3} ],
  "speed": 2.5, "count": 4, "whole": 3.0, "negative": -7, "flag": true, "none": null,
  "position": [1, 2.5, -3], "tags": ["a", "b"], "spawn": {"delay": 0.5, "label": 5},
  "fraction": 1.5, "big": 3000000000, "hugeFloat": 1e300, "bit": 1
})");

TEST(JsonReaderTest, ReadsPresentFieldsAndDefaultsForMissingOrNullOnes) {
  JsonReader reader(kLevel, "Level01.json");
  EXPECT_EQ(reader.String("name"), "Level01");
  EXPECT_EQ(reader.Float("speed"), 2.5f);
  EXPECT_EQ(reader.Float("count"), 4.0f) << "an integer is a number too";
  EXPECT_EQ(reader.Int("count"), 4);
  EXPECT_EQ(reader.Int("whole"), 3) << "3.0 is a whole number";
  EXPECT_EQ(reader.Int("negative"), -7);
  EXPECT_TRUE(reader.Bool("flag"));
  EXPECT_EQ(reader.Floats("position"), (std::vector<float>{1, 2.5f, -3}));
  EXPECT_EQ(reader.Strings("tags"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(reader.Object("spawn").Float("delay"), 0.5f);
  ASSERT_EQ(reader.Array("rounds").size(), 3u);
  EXPECT_EQ(reader.Array("rounds")[0].Ints("ships"), (std::vector<int>{1, 2}));

  // One name is not in the document and the other holds null. Both must read as absent, so a null
  // never counts as a wrong type.
  for (const char* absent : {"missing", "none"}) {
    SCOPED_TRACE(absent);
    EXPECT_FALSE(reader.Has(absent));
    EXPECT_EQ(reader.Int(absent, 9), 9);
    EXPECT_EQ(reader.Float(absent, 1.5f), 1.5f);
    EXPECT_TRUE(reader.Bool(absent, true));
    EXPECT_EQ(reader.String(absent, "d"), "d");
    EXPECT_TRUE(reader.Array(absent).empty());
    EXPECT_EQ(reader.Object(absent).Int("anything", 2), 2) << "a missing object reads as empty";
  }
}

TEST(JsonReaderTest, WrongTypesAndMissingRequiredFieldsNameFileAndFieldPath) {
  struct Case {
    const char* call;
    std::function<void(const JsonReader&)> read;
    std::string message;
  };
  const std::string file = "assets/Levels/Level01.json";
  // A nested reader carries the path it was reached by: element 2 of rounds and then "ships" gives
  // rounds[2].ships, and a bad item adds its own index, as in rounds[0].ships[0]. For the field of
  // an array element the message stops at position[0], because the element is a number and has no
  // field to name. The range cases use 3000000000, above the int maximum of 2147483647, and 1e300,
  // far above the largest float. A required field that is null gets the same message as one that
  // is missing.
  const Case cases[] = {
      {"nested array element", [](auto& r) { r.Array("rounds")[2].RequiredArray("ships"); },
       file + ": rounds[2].ships: expected an array"},
      {"element of wrong type", [](auto& r) { r.Array("rounds")[0].Strings("ships"); },
       file + ": rounds[0].ships[0]: expected a string"},
      {"string as int", [](auto& r) { r.Int("name"); }, file + ": name: expected an integer"},
      {"fraction as int", [](auto& r) { r.Int("fraction"); }, file + ": fraction: expected a whole number within int range"},
      {"int beyond range", [](auto& r) { r.Int("big"); }, file + ": big: expected a whole number within int range"},
      {"float beyond range", [](auto& r) { r.Float("hugeFloat"); }, file + ": hugeFloat: number out of float range"},
      {"string as float", [](auto& r) { r.Float("name"); }, file + ": name: expected a number"},
      {"number as bool", [](auto& r) { r.Bool("bit"); }, file + ": bit: expected true or false"},
      {"number as string", [](auto& r) { r.Object("spawn").String("label"); }, file + ": spawn.label: expected a string"},
      {"array as object", [](auto& r) { r.Object("rounds"); }, file + ": rounds: expected an object"},
      {"field of an array", [](auto& r) { r.Array("position")[0].Int("x"); }, file + ": position[0]: expected an object"},
      {"required missing", [](auto& r) { r.Object("spawn").RequiredFloat("rate"); }, file + ": spawn.rate: required but missing"},
      {"required null", [](auto& r) { r.RequiredString("none"); }, file + ": none: required but missing"},
  };
  JsonReader reader(kLevel, file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    try {
      c.read(reader);
      // Reached only when the read returns normally. Without it a bad field that was accepted
      // would pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const AssetError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      // The error also hands out the file by itself, with its folders and without the field path.
      EXPECT_EQ(e.file(), file);
    }
  }
}

TEST(JsonReaderTest, IntAcceptsTheWholeIntRange) {
  // The value above the maximum is widened to 64 bits before 1 is added, since the sum would
  // overflow an int. The document then holds 2147483648, the first value that Int must refuse.
  json doc = {{"min", std::numeric_limits<int>::min()}, {"max", std::numeric_limits<int>::max()},
              {"aboveMax", static_cast<int64_t>(std::numeric_limits<int>::max()) + 1}};
  JsonReader reader(doc, "f.json");
  EXPECT_EQ(reader.Int("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(reader.Int("max"), std::numeric_limits<int>::max());
  EXPECT_THROW(reader.Int("aboveMax"), AssetError);
}

}  // namespace
}  // namespace engine
