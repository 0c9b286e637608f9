// The service's text rules: escaping of names in request paths, lenient numbers, reply lines.
#include <gtest/gtest.h>

#include "leaderboards/DreamloFormat.h"

namespace spacetd::test {
namespace {

TEST(DreamloFormat, NicknamesLoseSlashesAndBarsAndKeepOnlyUnreservedCharactersUnescaped) {
  const std::pair<const char*, const char*> cases[] = {
      {"a/b|c", "abc"},
      {"Ace Pilot", "Ace%20Pilot"},
      {"what?#&=+", "what%3F%23%26%3D%2B"},  // nothing can start a query, a fragment or a field
      {"x_y-z.~", "x_y-z.~"},                // "_" stays: the parsers join the name's parts back
      {"%41", "%2541"},                      // a typed escape stays the text it was
      {"Ёж", "%D0%81%D0%B6"},                // UTF-8 bytes
      {"", ""},
  };
  for (auto [nick, sent] : cases) EXPECT_EQ(DreamloFormat::EscapeNickname(nick), sent) << nick;
}

TEST(DreamloFormat, NumbersReadAsDecimal32BitIntegersAndAnythingElseAsZero) {
  const std::pair<const char*, int> cases[] = {
      {"123", 123},        {"-45", -45},        {" 7 ", 7},          {"+8", 8},
      {"2147483647", 2147483647},               {"2147483648", 0},   {"-2147483649", 0},
      {"99999999999999999999", 0},              {"12abc", 0},        {"1e3", 0},
      {"", 0},             {"-", 0},            {"0x10", 0},         {"++1", 0},
  };
  for (auto [text, value] : cases) EXPECT_EQ(DreamloFormat::CheckInt(text), value) << '"' << text << '"';
}

TEST(DreamloFormat, RepliesSplitIntoNonEmptyLinesAndFieldsKeepTheirEmpties) {
  EXPECT_TRUE(DreamloFormat::SplitLines(std::nullopt).empty());
  EXPECT_TRUE(DreamloFormat::SplitLines(std::string("")).empty());
  EXPECT_TRUE(DreamloFormat::SplitLines(std::string("\n\n\n")).empty());
  EXPECT_EQ(DreamloFormat::SplitLines(std::string("a\n\nb\n")), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(DreamloFormat::SplitFields("n||3|"), (std::vector<std::string>{"n", "", "3", ""}));
}

}  // namespace
}  // namespace spacetd::test
