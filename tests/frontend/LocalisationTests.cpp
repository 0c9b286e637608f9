// Languages: which language a run chooses, the change event and the labels it fills, the inline
// four-language texts, region names, and the game's four language files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "FrontendFixture.h"
#include "rounds/PlayerController.h"
#include "frontend/ButtonLanguage.h"
#include "frontend/LanguageManager.h"
#include "frontend/Localization2ndCampaign.h"
#include "frontend/LocalizationForge.h"
#include "frontend/LocalizationGame.h"
#include "frontend/LocalizationMenu.h"
#include "frontend/LocalizationMenuText.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/storage/Resources.h"
#include "platform/ui/UIFactory.h"

namespace spacetd::test {
namespace {

using engine::ESystemLanguage;

// Checks how a language is selected and what follows from it: the texts, fonts and sizes that
// labels, language buttons and inline texts take from the selected language, and last the language
// files on disk. A selection goes through SetLanguage or SettingsFlat::ApplyLanguage, ends up in
// the static current language of LanguageManager and raises OnLanguageChanged, on which active
// labels refill their text elements. The fixture supplies three small hand-made languages and the
// project's asset root. Because the selection is static, the table of start-up choices resets the
// manager's static state before each row.
std::shared_ptr<const LanguageItem> Language(const std::string& name, int sysLanguage) {
  auto item = std::make_shared<LanguageItem>();
  item->menuProfile.languageName = name;
  item->menuProfile.sysLanguage = sysLanguage;
  item->gameProfile.butMenu = name + " menu";
  item->gameProfile.titleRound = name + " round";
  return item;
}

// A manager with English, Deutsch and Italiano, in that order, none of them with fonts.
class LocalisationTest : public FrontendTest {
 protected:
  // The asset root is set after the base set-up and cleared before the base teardown, so it is in
  // force just for the test body.
  void SetUp() override {
    FrontendTest::SetUp();
    engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
    manager = engine::GameObject::Create("Languages")->AddComponent<LanguageManager>();
    // Replaces the whole list, so whatever the component put there when it was added does not
    // count. Positions matter to tests that swap an entry: 0 is English, 1 is Deutsch and 2 is
    // Italiano.
    manager->listItems = {Language("English", 10), Language("Deutsch", 15), Language("Italiano", 21)};
    // These languages name no font, so a label falls back to this one. A distinct name lets a test
    // tell the fallback from a font set by a language.
    manager->defaultFont = "TestSans";
  }
  void TearDown() override {
    engine::Resources::SetRoot("");
    FrontendTest::TearDown();
  }

  // The object is switched on or off before the text is added, so with active false a label added
  // later does not wake until the test activates the object. The default text and the size 7 mark
  // an untouched element: a test that still finds them knows that no label wrote there.
  static engine::Text* MakeText(const std::string& text = "designer text", bool active = true) {
    engine::GameObject* object = engine::GameObject::Create("Label");
    object->SetActive(active);
    engine::Text* label = object->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = 7;
    return label;
  }
  // The label goes on the object that carries the text element. If that object is active, the
  // label is already enabled when this returns, so fields the caller sets afterwards come too late
  // for the first fill and need Apply or another selection to take effect.
  template <class L>
  static L* MakeLabel(engine::Text* text) {
    return text->gameObject()->AddComponent<L>();
  }
  // Puts a readable marker in place of a null language, so a failed comparison prints it instead
  // of reading through a null pointer.
  static std::string Current() {
    return LanguageManager::currentLanguage ? LanguageManager::currentLanguage->languageName() : "(none)";
  }

  // Borrowed from the game object that carries it. Once a test destroys that object, this pointer
  // must not be used.
  LanguageManager* manager = nullptr;
};

// [SECTION] Choosing the language

TEST_F(LocalisationTest, TheSavedNameWinsThenTheSystemLanguageThenEnglishThenTheFirstLanguage) {
  // The list holds name and system value of each language in order. An empty saved name stands for
  // a player who has not chosen yet.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, int>> list;
    ESystemLanguage system;
    std::string saved;
    std::string chosen;
    int currentLang;
  };
  const std::vector<std::pair<std::string, int>> usual = {{"English", 10}, {"Deutsch", 15}, {"Italiano", 21}};
  // A saved name that matches nothing skips the system language: with a German system and
  // "italiano" saved the result is English, not Deutsch. The last row shows that this fallback is
  // the first entry of the list and not English by name, since Italiano stands first and wins
  // although English is listed and is also the system language.
  const std::vector<Case> cases = {
      {"a German system", usual, ESystemLanguage::German, "", "Deutsch", 15},
      {"a system language the game lacks", usual, ESystemLanguage::Russian, "", "English", 10},
      {"a saved name against the system language", usual, ESystemLanguage::German, "Italiano", "Italiano", 21},
      {"names compare exactly", usual, ESystemLanguage::German, "italiano", "English", 10},
      {"a saved language the game no longer has", usual, ESystemLanguage::German, "Klingon", "English", 10},
      {"no English and no system match", {{"Deutsch", 15}, {"Italiano", 21}}, ESystemLanguage::Russian, "",
       "Deutsch", 15},
      {"a lost name without English first", {{"Italiano", 21}, {"English", 10}}, ESystemLanguage::English,
       "Français", "Italiano", 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // currentLanguage and currentLang are static, so without this the choice of the previous row
    // would still be there. The manager object itself stays in use and gets its list refilled.
    LanguageManager::Reset();
    manager->listItems.clear();
    for (const auto& [name, value] : c.list) manager->listItems.push_back(Language(name, value));
    engine::Application::SetSystemLanguage(c.system);
    // ApplyLanguage takes this field as its input and writes the chosen name back into it, so it
    // has to be set anew for each row.
    SettingsFlat::Language = c.saved;

    SettingsFlat::ApplyLanguage();
    EXPECT_EQ(Current(), c.chosen);
    // The number belongs to the chosen language and not to the system: a Russian system with no
    // Russian in the list gives 10, the value of English.
    EXPECT_EQ(LanguageManager::currentLang, c.currentLang);
    // The choice goes back into the settings, not into the store.
    EXPECT_EQ(SettingsFlat::Language, c.chosen);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Language"));
  }
}

// An empty list leaves nothing to choose, yet the selection still completes. The event is raised
// once, currentLanguage stays null, and GameTexts hands out the English defaults. Listeners must
// therefore cope with a null currentLanguage.
TEST_F(LocalisationTest, WithoutAnyLanguageTheGameKeepsItsEnglishTexts) {
  manager->listItems.clear();
  int raised = 0;
  // The event is static and outlives this function, while the callback holds a reference to a
  // local counter. It has to be unsubscribed before the function ends.
  engine::Subscription id = LanguageManager::OnLanguageChanged.Subscribe([&] { ++raised; });
  manager->SetLanguage("");
  LanguageManager::OnLanguageChanged.Unsubscribe(id);
  EXPECT_EQ(LanguageManager::currentLanguage, nullptr);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(LanguageManager::GameTexts().txtPrepareWave, "Prepare for attack. Press Start when you are ready");
  EXPECT_EQ(SettingsFlat::Language, "");
}

// The event reports a selection, not a difference, so choosing Deutsch again takes the count from
// 1 to 2. The label size test depends on this when it selects English once more to refill its
// labels.
TEST_F(LocalisationTest, EverySelectionRaisesTheEventOnceEvenForTheSameLanguage) {
  int raised = 0;
  engine::Subscription id = LanguageManager::OnLanguageChanged.Subscribe([&] { ++raised; });
  manager->SetLanguage("Deutsch");
  // EXPECT rather than ASSERT, because an ASSERT would return before the unsubscription and leave
  // a callback that refers to a dead local.
  EXPECT_EQ(raised, 1);
  manager->SetLanguage("Deutsch");
  EXPECT_EQ(raised, 2);
  LanguageManager::OnLanguageChanged.Unsubscribe(id);
}

TEST_F(LocalisationTest, TheSceneManagerIsFoundByTypeAndMadeWithTheGamesLanguagesWhenMissing) {
  EXPECT_EQ(LanguageManager::GetInstance(), manager);
  // Destroyed at once and not at the end of a frame, so the lookup on the next line no longer
  // finds it. The fixture's manager pointer is dangling from here on.
  engine::DestroyImmediate(manager->gameObject());
  EXPECT_EQ(LanguageManager::Instance(), nullptr);
  // GetInstance makes a manager when there is none, while Instance just reports, which is why the
  // null check above had to use Instance. The new manager has the four languages of the game, not
  // the three made by hand in SetUp.
  LanguageManager* made = LanguageManager::GetInstance();
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->listItems.size(), 4u);
  EXPECT_EQ(made->listItems[0]->languageName(), "English");
}

// [SECTION] Inline texts and regions

TEST_F(LocalisationTest, InlineTextsFollowTheSystemValueOfTheCurrentLanguageEvenWhenEmpty) {
  // The texts stand in the order English, Russian, German, Italian. The Italian one is empty, and
  // GetText must hand back that empty string for Italiano instead of falling back to English.
  const TurretLocalization name{"Cannon", "Пушка", "Kanone", ""};
  const MemoLocalization memo{"long", "длинный", "lang", "lungo"};
  struct Case {
    std::string language;
    std::string turret, memo;
  };
  // The fixture has no Russian, so without this entry the last row could not select it. Its system
  // value 30 is what leads the inline texts to their second string.
  manager->listItems.push_back(Language("Русский", 30));
  for (const Case& c : std::vector<Case>{{"English", "Cannon", "long"},
                                         {"Deutsch", "Kanone", "lang"},
                                         {"Italiano", "", "lungo"},
                                         {"Русский", "Пушка", "длинный"}}) {
    SCOPED_TRACE(c.language);
    manager->SetLanguage(c.language);
    EXPECT_EQ(name.GetText(), c.turret);
    EXPECT_EQ(memo.GetText(), c.memo);
  }
}

// The message is put together from three sources: the words for from, to and message come from the
// current language, the sender and the body from the story's block for that language, and the
// recipient from PlayerController::NickName. The English sender is not set here, so the one
// expected at the end is the story's default.
TEST_F(LocalisationTest, AStoryMessageHasFourLinesWithTheCurrentLanguagesWords) {
  PlayerController::NickName = "Ace";
  // List entries point to const items, so the German one is copied, changed and put back at
  // position 1.
  auto german = std::make_shared<LanguageItem>(*Language("Deutsch", 15));
  german->gameProfile.txtFrom = "Von";
  german->gameProfile.txtTo = "An";
  german->gameProfile.txtMessage = "Nachricht";
  manager->listItems[1] = german;
  LocalizedTransition story;
  story.english.message = "Hello";
  story.deutch = {"Herr Bertil", "Hallo"};
  manager->SetLanguage("Deutsch");
  EXPECT_EQ(story.GetText(), "Von: Herr Bertil\nAn: Ace\nNachricht:\nHallo");
  manager->SetLanguage("English");
  EXPECT_EQ(story.GetText(), "From: Mr. Bertil\nTo: Ace\nMessage:\nHello");
}

// Codes are compared with their case: "eu" gives Europe, but "EU" gives unknown. The empty code is
// not an unknown one; it has a name of its own, Auto.
TEST(RegionLocalizationTest, RegionCodesMatchExactly) {
  const RegionLocalization regions;
  for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
           {"", "Auto"}, {"eu", "Europe"}, {"EU", "unknown"}, {"cn", "Chinese Mainland"}, {"rue", "Russia, East"},
           {"usw", "USA, West"}, {"za", "South Africa"}, {"xx", "unknown"}}) {
    EXPECT_EQ(regions.GetName(code), name) << "code \"" << code << "\"";
  }
}

// [SECTION] Labels

TEST_F(LocalisationTest, LabelsDoNothingBeforeALanguageIsChosenAndFillOnTheEvent) {
  // Apply has no language to read yet, so the marker text and size must both survive it. Later the
  // selections fill the label through the event, with no further call to Apply.
  engine::Text* text = MakeText();
  auto* label = MakeLabel<LocalizationGame>(text);
  label->readButtonText = true;
  label->labelButton = ELabelGame::butMenu;
  label->Apply();
  EXPECT_EQ(text->text, "designer text");
  EXPECT_EQ(text->fontSize, 7);

  manager->SetLanguage("Italiano");
  EXPECT_EQ(text->text, "Italiano menu");
  // A button text of the game gets 50, whereas the forge, menu and language buttons in the tests
  // below get 60.
  EXPECT_EQ(text->fontSize, 50);
  EXPECT_EQ(text->font, "TestSans");  // the language has no font
  manager->SetLanguage("Deutsch");
  EXPECT_EQ(text->text, "Deutsch menu");
}

// Follows three ways to the same fill: Apply by hand, enabling after a missed change, and a first
// activation. An inactive label does not react to the event, so it keeps "English round" while
// Deutsch is chosen and picks up the current language when it is enabled again.
TEST_F(LocalisationTest, ALabelOffDuringTheChangeCatchesUpWhenEnabledAndALateOneFillsWhenItWakes) {
  manager->SetLanguage("English");
  engine::Text* text = MakeText();
  auto* label = MakeLabel<LocalizationGame>(text);
  label->readText = true;
  label->labelText = ELabelGameText::titleRound;
  EXPECT_EQ(text->text, "designer text");  // the fields were set after it was enabled
  label->Apply();
  EXPECT_EQ(text->text, "English round");

  text->gameObject()->SetActive(false);
  manager->SetLanguage("Deutsch");
  EXPECT_EQ(text->text, "English round");
  text->gameObject()->SetActive(true);
  EXPECT_EQ(text->text, "Deutsch round");

  // A label on an object that is first activated after the change.
  engine::Text* late = MakeText("late", false);
  // The object stays inactive while the label gets its fields, so its first activation already
  // sees them and no Apply is needed.
  auto* lateLabel = MakeLabel<LocalizationGame>(late);
  lateLabel->readText = true;
  lateLabel->labelText = ELabelGameText::titleRound;
  manager->SetLanguage("Italiano");
  EXPECT_EQ(late->text, "late");
  late->gameObject()->SetActive(true);
  EXPECT_EQ(late->text, "Italiano round");
  EXPECT_EQ(text->text, "Italiano round");
}

// The forge and second-campaign labels take their size from the textSize field, while the game
// label works it out from its flags. The marker size 7 shows in both tables where no size may be
// written.
TEST_F(LocalisationTest, LabelSizesComeFromTheProfiles) {
  manager->SetLanguage("English");
  struct Case {
    ETextSize size;
    int expected;
  };
  for (const Case& c : std::vector<Case>{{ETextSize::LessSize, 30},
                                         {ETextSize::SmallSize, 20},
                                         {ETextSize::NormalSize, 40},
                                         {ETextSize::ButtonSize, 60},
                                         {ETextSize::None, 7}}) {
    SCOPED_TRACE(static_cast<int>(c.size));
    engine::Text* forge = MakeText();
    MakeLabel<LocalizationForge>(forge)->textSize = c.size;
    engine::Text* ship = MakeText();
    MakeLabel<Localization2ndCampaign>(ship)->textSize = c.size;
    // The labels were added and given their textSize after the first selection. Choosing English
    // again raises the event, and that makes them read the field.
    manager->SetLanguage("English");
    EXPECT_EQ(forge->fontSize, c.expected);
    EXPECT_EQ(ship->fontSize, c.expected);
    EXPECT_EQ(forge->text, "designer text");  // no text named: the element keeps its own
  }

  struct GameCase {
    const char* what;
    bool readText, mid, small, applyTextSize;
    int expected;
  };
  // Mid wins over small: with both flags set the size is 30 and not 20, and with neither it is 40.
  // Switching off either applyTextSize or readText leaves the element's 7 alone.
  for (const GameCase& c : std::vector<GameCase>{{"text size", true, false, false, true, 40},
                                                 {"mid size", true, true, true, true, 30},
                                                 {"small size", true, false, true, true, 20},
                                                 {"size switched off", true, false, false, false, 7},
                                                 {"no text read", false, false, false, true, 7}}) {
    SCOPED_TRACE(c.what);
    engine::Text* text = MakeText();
    auto* label = MakeLabel<LocalizationGame>(text);
    label->readText = c.readText;
    label->useMidSize = c.mid;
    label->useSmallSize = c.small;
    label->applyTextSize = c.applyTextSize;
    label->Apply();
    EXPECT_EQ(text->fontSize, c.expected);
    EXPECT_EQ(text->text, "designer text");  // labelText None keeps the element's own text
  }
}

TEST_F(LocalisationTest, MenuLabelsReadTheirTextsFontsAndSizes) {
  // This item keeps the profile defaults for everything but the title font, so the captions
  // expected below are the default English texts with the version numbers filled in.
  auto english = std::make_shared<LanguageItem>();
  english->menuProfile.titleFont = "TitleSans";
  manager->listItems[0] = english;
  // The two captions draw on different statics: txtVersion shows the running version 1.4,
  // titleNewUpdate the published 1.5. Both must be set before the labels are applied.
  engine::Application::version = "1.4";
  LocalizationMenuText::newestVersion = "1.5";
  manager->SetLanguage("English");

  struct Case {
    ELabelMenuText id;
    bool titleFont;
    std::string text, font;
  };
  for (const Case& c : std::vector<Case>{{ELabelMenuText::txtVersion, false, "version 1.4", "TestSans"},
                                         {ELabelMenuText::titleNewUpdate, true, "New Update 1.5", "TitleSans"},
                                         {ELabelMenuText::txtFixedJoystick, false, "Fixed Joystic", "TestSans"}}) {
    engine::Text* text = MakeText();
    auto* label = MakeLabel<LocalizationMenuText>(text);
    label->labelId = c.id;
    label->useTitleFont = c.titleFont;
    label->Apply();
    EXPECT_EQ(text->text, c.text);
    EXPECT_EQ(text->font, c.font);
    EXPECT_EQ(text->fontSize, 40);
  }

  engine::Text* button = MakeText();
  auto* label = MakeLabel<LocalizationMenu>(button);
  label->labelId = ELabelMenu::butCampaign2;
  label->toUpper = true;
  label->Apply();
  EXPECT_EQ(button->text, "CAMPAIGN 2");
  EXPECT_EQ(button->fontSize, 60);
}

// With no text element on its object a label disables itself as it is added. The second-campaign
// label also records what it found in textType: None on the bare object, Text where there is one.
TEST_F(LocalisationTest, ALabelWithoutATextElementSwitchesItselfOff) {
  engine::GameObject* bare = engine::GameObject::Create("Bare");
  auto* label = bare->AddComponent<LocalizationForge>();
  EXPECT_FALSE(label->enabled());
  auto* ship = bare->AddComponent<Localization2ndCampaign>();
  EXPECT_FALSE(ship->enabled());
  EXPECT_EQ(ship->textType, ETextType::None);
  manager->SetLanguage("English");  // nothing to fill, nothing breaks
  EXPECT_EQ(MakeLabel<Localization2ndCampaign>(MakeText())->textType, ETextType::Text);
}

// The letter ß stays as it is while its neighbours change. Letters such as è and ё take two bytes
// in UTF-8, so converting byte by byte with the plain C function would not be enough.
TEST(LocalizedLabelTest, UpperCaseCoversLatinAndCyrillic) {
  EXPECT_EQ(LocalizedLabel::ToUpper("Schließen, très, ёлка, Огонь!"), "SCHLIEßEN, TRÈS, ЁЛКА, ОГОНЬ!");
  EXPECT_EQ(LocalizedLabel::ToUpper(""), "");
}

TEST(LabelTextsTest, LabelsWithoutATextGiveNone) {
  const LanguageProfileGame game;
  // The three message words are used by the story message through their own fields, so GetText
  // returns an empty string for them as it does for None. An empty text is what makes a label keep
  // the text its element already has.
  for (ELabelGameText id : {ELabelGameText::None, ELabelGameText::txtFrom, ELabelGameText::txtTo, ELabelGameText::txtMessage})
    EXPECT_EQ(game.GetText(id), "") << static_cast<int>(id);
  EXPECT_EQ(game.GetText(ELabelGameText::txtWorldBestRound), "World best");
  EXPECT_EQ(game.GetText(ELabelGameText::txtMyBestRound), "My best");
  const LanguageProfileForge forge;
  EXPECT_EQ(forge.GetText(ELabelForge::None), "");
  // A number cast to the enum must also give an empty string when no text belongs to it.
  EXPECT_EQ(forge.GetText(static_cast<ELabelForge>(43)), "");
  EXPECT_EQ(forge.GetText(ELabelForge::txt30SecWait), "[30 seconds search]");
  EXPECT_EQ(LanguageProfileC2().GetText(ELabelC2::titleAIPowerSystem), "AI Power System");
}

// [SECTION] Language buttons

TEST_F(LocalisationTest, ALanguageButtonShowsItsLanguageAndChoosesIt) {
  // The button finds its language by system value, here 21, and shows that language's own name in
  // that language's own font even while English is the current one.
  auto italian = std::make_shared<LanguageItem>(*Language("Italiano", 21));
  italian->menuProfile.font = "ItalicSans";
  manager->listItems[2] = italian;
  manager->SetLanguage("English");

  engine::Text* caption = MakeText("?");
  auto* button = caption->gameObject()->AddComponent<ButtonLanguage>();
  button->language = 21;
  button->text = caption;
  // Start runs in this first frame, after language and text have been assigned above.
  engine::World::Frame(1.0 / 60.0);  // Start
  EXPECT_EQ(caption->text, "Italiano");
  EXPECT_EQ(caption->font, "ItalicSans");
  EXPECT_EQ(caption->fontSize, 60);
  button->OnClick();
  EXPECT_EQ(Current(), "Italiano");

  engine::Text* missing = MakeText("?");
  auto* none = missing->gameObject()->AddComponent<ButtonLanguage>();
  // No entry of the list has the value 99, so the caption stays as it was and a click leaves the
  // current language in place.
  none->language = 99;
  none->text = missing;
  engine::World::Frame(1.0 / 60.0);
  EXPECT_EQ(missing->text, "?");
  none->OnClick();
  EXPECT_EQ(Current(), "Italiano");
}

// [SECTION] The game's language files

TEST(LanguageFilesTest, TheFourLanguagesTranslateEveryText) {
  // There is no fixture here to restore the root, so it is set just for the load and cleared
  // before the first ASSERT, which could otherwise return early and leave it set for later tests.
  engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
  engine::LogCapture log;
  const auto languages = LanguageManager::LoadLanguages("Languages/LanguageList");
  engine::Resources::SetRoot("");
  // Stops the test before languages[0] and languages[1] are read. The first captured log line is
  // printed to explain a wrong count.
  ASSERT_EQ(languages.size(), 4u) << (log.Lines().empty() ? "" : log.Lines()[0]);
  const LanguageItem& english = *languages[0];
  EXPECT_EQ(english.languageName(), "English");
  // A set drops duplicates, so two files with the same value or name would leave fewer than four
  // entries and fail the comparisons after the loop.
  std::set<int> values;
  std::set<std::string> names;
  for (const auto& language : languages) {
    values.insert(language->sysLanguage());
    names.insert(language->languageName());
    EXPECT_EQ(language->menuProfile.list6Qualities.size(), 6u) << language->languageName();
    EXPECT_GE(language->tipsProfile.listTip.size(), 3u) << language->languageName();
    EXPECT_GE(language->tipsProfile2.listTip.size(), 3u) << language->languageName();
  }
  EXPECT_EQ(values, (std::set<int>{10, 15, 21, 30}));
  EXPECT_EQ(names, (std::set<std::string>{"English", "Русский", "Deutsch", "Italiano"}));

  // Every text is written in every language, keeps the placeholders and line breaks of the
  // English one, and only a few short words (OK, Menu, Ultra...) read the same as in English.
  size_t texts = 0;
  // Each mark is compared by presence: either both texts contain it or neither does. The count of
  // texts equal to the English ones goes to the caller, which starts it at zero for each language.
  auto check = [&](const LanguageItem& language, const std::string& field, const std::string& text,
                   const std::string& englishText, int& same) {
    ++texts;
    EXPECT_FALSE(text.empty()) << language.languageName() << " " << field;
    for (const char* mark : {"{0}", "\n"})
      EXPECT_EQ(text.find(mark) != std::string::npos, englishText.find(mark) != std::string::npos)
          << language.languageName() << " " << field;
    if (text == englishText) ++same;
  };
  for (const auto& language : languages) {
    int same = 0;
    // TextFields pairs a field's name with a pointer to member, so one entry reads both the
    // translation and its English counterpart. A field added to a profile is checked here once it
    // is listed in that table.
    for (const auto& f : LanguageProfileMenu::TextFields())
      check(*language, f.name, language->menuProfile.*f.member, english.menuProfile.*f.member, same);
    for (const auto& f : LanguageProfileGame::TextFields())
      check(*language, f.name, language->gameProfile.*f.member, english.gameProfile.*f.member, same);
    for (const auto& f : LanguageProfileForge::TextFields())
      check(*language, f.name, language->forgeProfile.*f.member, english.forgeProfile.*f.member, same);
    for (const auto& f : RegionLocalization::TextFields())
      check(*language, f.name, language->forgeProfile.regions.*f.member, english.forgeProfile.regions.*f.member, same);
    for (const auto& f : LanguageProfileC2::TextFields())
      check(*language, f.name, language->campaign2.*f.member, english.campaign2.*f.member, same);
    for (const auto& f : LanguageProfileNotices::TextFields())
      check(*language, f.name, language->noticesProfile.*f.member, english.noticesProfile.*f.member, same);
    // English was compared with itself and matches everywhere, so the limit of 12 equal texts is
    // applied to the other languages alone.
    if (language.get() != &english) {
      EXPECT_LE(same, 12) << language->languageName();
    }
  }
  // More than 960 texts must have gone through the check. Without this, empty field tables would
  // let the loops above pass without testing anything.
  EXPECT_GT(texts, 4u * 240u);

  // Relies on Russian being second in the language list. In the check below the mask 0xFE drops
  // the lowest bit, so 0xD0 and 0xD1 both come out as 0xD0, and the test for an empty text comes
  // first so that there is a first byte to read.
  const LanguageItem& russian = *languages[1];
  // Cyrillic letters take two bytes in UTF-8, from 0xD0 or 0xD1.
  for (const std::string* text : {&russian.gameProfile.butFire, &russian.menuProfile.butNewGame,
                                  &russian.forgeProfile.txtRememberChoice, &russian.campaign2.txtUnmount})
    EXPECT_TRUE(!text->empty() && (static_cast<unsigned char>((*text)[0]) & 0xFE) == 0xD0) << *text;
}

// The list names four languages with four outcomes: one loads, one is JSON that breaks off, one
// has a number where a text belongs, and one has no file. Each failure costs its own language and
// leaves a log line.
TEST_F(LocalisationTest, ALanguageFileThatCannotBeReadIsLeftOutAndTheOthersStay) {
  // The slash at the end is needed because write joins the folder and the name by plain
  // concatenation.
  const std::string folder = File("assets/Languages/");
  std::filesystem::create_directories(folder);
  auto write = [&](const std::string& name, const std::string& text) {
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // on disk before LoadLanguages reads it.
    std::ofstream(folder + name + ".json") << text;
  };
  write("LanguageList", R"({"languages": ["Good", "Broken", "WrongType", "Missing"]})");
  write("Good", R"({"menuProfile": {"languageName": "Good", "butQuit": "Leave"}})");
  write("Broken", R"({"menuProfile": {)");
  write("WrongType", R"({"gameProfile": {"butMenu": 5}})");
  // Replaces the project's assets set in SetUp with the files just written; TearDown clears the
  // root again.
  engine::Resources::SetRoot(File("assets"));
  engine::LogCapture log;
  const auto languages = LanguageManager::LoadLanguages("Languages/LanguageList");
  ASSERT_EQ(languages.size(), 1u);
  EXPECT_EQ(languages[0]->menuProfile.butQuit, "Leave");
  EXPECT_EQ(languages[0]->menuProfile.butNewGame, "New Game");  // left out of the file: English
  EXPECT_TRUE(log.Contains("Language Broken left out"));
  EXPECT_TRUE(log.Contains("Language WrongType left out"));
  EXPECT_TRUE(log.Contains("No language file Languages/Missing"));
}

TEST(LanguageTipsTest, ATipIsOneOfTheSetAndAnEmptySetGivesNone) {
  LanguageProfileTips tips;
  EXPECT_EQ(tips.GetTip(), "");
  tips.listTip = {{"one"}, {"two"}, {"three"}};
  std::set<std::string> seen;
  // With 200 even draws from three tips the chance of missing a given one is (2/3)^200, about
  // 1e-35, so the comparison needs no fixed seed.
  for (int i = 0; i < 200; ++i) seen.insert(tips.GetTip());
  EXPECT_EQ(seen, (std::set<std::string>{"one", "two", "three"}));
}

}  // namespace
}  // namespace spacetd::test
