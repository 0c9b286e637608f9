// The notices profile's helpers: module names as the player reads them, "{0}" filled in.
#include <gtest/gtest.h>

#include "frontend/LanguageManager.h"
#include "frontend/LocalizationNotice.h"

namespace spacetd::test {
namespace {

// Checks two helpers against the English texts, selected by clearing the static current language
// first. Module names get a space before their number only for some kinds: "Hold10" becomes "Hold
// 10", while "Cargo7", a bare number and an empty name come back unchanged.
TEST(NoticeTextsTest, ModuleNamesReadAsTheirKindAndNumber) {
  LanguageManager::currentLanguage = nullptr;  // the English texts
  struct Case {
    const char* catalogue;
    const char* shown;
  } cases[] = {{"Hold10", "Hold 10"}, {"Hold1", "Hold 1"}, {"Bow1", "Bow 1"}, {"Engine1", "Engine 1"},
               {"Engine", "Engine"},  {"Cargo7", "Cargo7"}, {"", ""},          {"42", "42"}};
  for (const Case& c : cases) EXPECT_EQ(LocalizationNotice::ModuleName(c.catalogue), c.shown) << c.catalogue;
}

TEST(NoticeTextsTest, TheArgumentFillsThePlaceholderOnce) {
  LanguageManager::currentLanguage = nullptr;
  EXPECT_EQ(LocalizationNotice::Text(&LanguageProfileNotices::txtPageOpening, "https://a.example/"),
            "Opening in your web browser: https://a.example/");
  // This text has no placeholder, so the argument is dropped rather than appended.
  EXPECT_EQ(LocalizationNotice::Text(&LanguageProfileNotices::txtNoSaves, "unused"), "No saved games yet.");
}

}  // namespace
}  // namespace spacetd::test
