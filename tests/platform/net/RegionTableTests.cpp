// The region table: parsing the settings text and finding a region by code.
#include <gtest/gtest.h>

#include "platform/net/RegionTable.h"

namespace engine {
namespace {

// Feeds settings text to the region parser and checks the table that results, then looks regions
// up by code. Parse gives an optional table and reports its reason through the error string, and
// one bad line rejects the whole text.
TEST(RegionTable, ParsesCodesHostsAndPortsSkippingCommentsAndBlanks) {
  std::string error;
  auto table = RegionTable::Parse(
      "# our servers\n"
      "eu  eu.spacetd.example:5055\r\n"
      "\n"
      "   us\t10.0.0.2:6000   \n"
      "asia 127.0.0.1:1",
      &error);
  ASSERT_TRUE(table.has_value()) << error;
  ASSERT_EQ(table->Regions().size(), 3u);
  EXPECT_EQ(table->Regions()[0].host, "eu.spacetd.example");
  EXPECT_EQ(table->Regions()[0].port, 5055);
  EXPECT_EQ(table->Regions()[1].code, "us");
  EXPECT_EQ(table->Regions()[1].port, 6000);
  EXPECT_EQ(table->Regions()[2].port, 1);
}

TEST(RegionTable, BadLinesFailTheWholeTextWithTheLineNumber) {
  struct Case {
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {"eu", "line 1"},           {"eu host", "line 1"},  {"ok a:1\neu host:0", "line 2"}, {"eu host:65536", "line 1"},
      {"eu host:12x", "line 1"},  {"eu :5055", "line 1"}, {"eu a:1\neu b:2", "line 2"},    {"eu/x a:1", "line 1"},
      {"eu a:1 extra", "line 1"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(RegionTable::Parse(c.text, &error).has_value()) << c.text;
    EXPECT_NE(error.find(c.line), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(RegionTable, FindCutsTheCodeAtTheSlash) {
  RegionTable table({{"eu", "a", 1}, {"us", "b", 2}});
  ASSERT_NE(table.Find("eu/*"), nullptr);
  EXPECT_EQ(table.Find("eu/*")->host, "a");
  EXPECT_EQ(table.Find("us")->port, 2);
  EXPECT_EQ(table.Find("asia"), nullptr);
  EXPECT_EQ(table.Find(""), nullptr);
  // Adding a known code replaces its entry: there are still two regions, and "eu" now leads to
  // host "c".
  table.Add({"eu", "c", 3});
  EXPECT_EQ(table.Regions().size(), 2u);
  EXPECT_EQ(table.Find("eu")->host, "c");
}

}  // namespace
}  // namespace engine
