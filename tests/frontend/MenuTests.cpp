// The main menu's rules on their own: scene names, the nickname check and the word filter, save
// row titles, the rate prompt, the new-version notice, wiki locks, the back key, the camera
// glide and the background waves.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FrontendFixture.h"
#include "frontend/AppRater.h"
#include "frontend/CheckPrefs.h"
#include "frontend/LanguageManager.h"
#include "frontend/LoadGame.h"
#include "frontend/MenuLoader.h"
#include "frontend/MenuCamMove.h"
#include "frontend/MenuController.h"
#include "frontend/MenuSpawner.h"
#include "frontend/NicknameInput.h"
#include "frontend/PageSettings.h"
#include "frontend/QuitHandler.h"
#include "frontend/SaveItem.h"
#include "frontend/ScriptableWiki.h"
#include "frontend/SecurityWindow.h"
#include "frontend/VersionUpdater.h"
#include "frontend/WikiWindow.h"
#include "frontend/Wordfilter.h"
#include "frontend/WordfilterData.h"
#include "platform/engine/Application.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"

namespace spacetd::test {
namespace {

// Tests the menu's parts one by one, mostly on bare objects put together in code instead of a
// loaded scene. Many cases create an inactive owner, add components, assign their fields and then
// activate it, because the components read those fields when they wake. Outcomes are read from
// active flags, colours, texts and stored preferences. The static state of the rate prompt, the
// version notice, the languages and the page settings is reset before and after each test.
class MenuTest : public FrontendTest {
 protected:
  // Resetting here as well as in TearDown guards against static state left by tests that use
  // another fixture.
  void SetUp() override {
    FrontendTest::SetUp();
    AppRater::Reset();
    VersionUpdater::Reset();
    LanguageManager::Reset();
    PageSettings::Reset();
  }
  void TearDown() override {
    AppRater::Reset();
    VersionUpdater::Reset();
    LanguageManager::Reset();
    PageSettings::Reset();
    engine::Application::version = savedVersion;
    FrontendTest::TearDown();
  }
  static void Frames(int count) {
    for (int i = 0; i < count; ++i) engine::World::Frame(1.0 / 60.0);
  }
  // Read while the fixture object is constructed, before SetUp, so tests may change the static
  // version freely and TearDown puts the old one back.
  std::string savedVersion = engine::Application::version;
};

// [SECTION] Scene names

TEST_F(MenuTest, SceneNamesAreThePathsWithoutFoldersAndExtension) {
  // Position and path are what matter here; the scene builders are empty. For the third entry the
  // name starts after the last slash and ends at the last dot, which gives "Campaign.2": the dot
  // in the folder is not taken for the extension, and the first dot in the name is kept.
  engine::SceneManager::SetBuildTable({{"Assets/Scenes/Main/Menu.unity", [] {}},
                                       {"Battle.scene", [] {}},
                                       {"Assets/Scenes.v2/Campaign.2.unity", [] {}}});
  EXPECT_EQ(MenuController::NameFromIndex(0), "Menu");
  EXPECT_EQ(MenuController::NameFromIndex(1), "Battle");
  EXPECT_EQ(MenuController::NameFromIndex(2), "Campaign.2");
  // An index past the end and a negative one both give an empty name instead of reading outside
  // the table.
  EXPECT_EQ(MenuController::NameFromIndex(3), "");
  EXPECT_EQ(MenuController::NameFromIndex(-1), "");
}

// [SECTION] Nickname

class NicknameTest : public MenuTest {
 protected:
  // The window stays inactive until the filter and the input have all their references, so neither
  // of them wakes half set up.
  void SetUp() override {
    MenuTest::SetUp();
    engine::GameObject* window = engine::GameObject::Create("Window");
    window->SetActive(false);
    field = engine::UIFactory::CreateInputField(window, "Name");
    flash = engine::UIFactory::CreateImage(window, "Flash", {10, 10});
    words.reset(new WordfilterData);
    // Each exception contains one of the swear words, "bad" in "badge" for example, so a name can
    // hit the word and be excused for it.
    words->_swearWords = {"bad", "хуй"};
    words->_exceptWords = {"badge", "страхуй"};
    filter = window->AddComponent<Wordfilter>();
    filter->_languages = {words.get()};
    input = window->AddComponent<NicknameInput>();
    input->_input = field;
    input->_filter = filter;
    input->_flashObject = flash;
    // Blue for an empty name and red for the other refusals, so a test can tell from the colour
    // why a name was turned down.
    input->_flashEmptyColor = engine::Color(0, 0, 1, 1);
    input->_flashSwearColor = engine::Color(1, 0, 0, 1);
    window->SetActive(true);
  }
  // The flash is set to white before each attempt, so a colour left by an earlier refusal cannot
  // pass for the answer to this one.
  bool Confirm(const std::string& text) {
    field->SetText(text);
    flash->color = engine::Color::white;
    return input->ConfirmNickname();
  }
  // The fixture owns the word lists and the filter keeps a plain pointer to them, so they must
  // live as long as the filter is in use.
  std::unique_ptr<WordfilterData> words;
  engine::InputField* field = nullptr;
  engine::Image* flash = nullptr;
  Wordfilter* filter = nullptr;
  NicknameInput* input = nullptr;
};

// The trimmed name has to appear in two places, the field the player sees and the stored
// preference. The tab at the end counts as a blank too.
TEST_F(NicknameTest, ATrimmedNameIsStoredAndWrittenBack) {
  ASSERT_TRUE(Confirm("  Dmitry \t"));
  EXPECT_EQ(field->text(), "Dmitry");
  EXPECT_EQ(engine::PlayerPrefs::GetString("LastNickname"), "Dmitry");
}

// The limit is 20 characters. Nineteen Cyrillic letters plus one make 20 characters but 40 bytes
// in UTF-8 and are accepted, which a count of bytes would refuse; with two more letters the name
// has 21 and is turned down.
TEST_F(NicknameTest, LengthIsCountedInCharactersNotBytes) {
  const std::string twentyCyrillic = "ДмитрийДмитрийДмитр";  // 19 letters
  ASSERT_TRUE(Confirm(twentyCyrillic + "й"));
  EXPECT_FALSE(Confirm(twentyCyrillic + "ий"));
  EXPECT_EQ(flash->color, engine::Color(1, 0, 0, 1));
  EXPECT_TRUE(Confirm(std::string(20, 'a')));
  EXPECT_FALSE(Confirm(std::string(21, 'a')));
  // The name of 21 letters was tried last, yet the stored one is still the accepted name before
  // it: a refusal writes nothing.
  EXPECT_EQ(engine::PlayerPrefs::GetString("LastNickname"), std::string(20, 'a'));
}

TEST_F(NicknameTest, EmptyAndAllSpaceNamesFlashTheEmptyColour) {
  // The last name is made of a no-break space and an ideographic space. Both lie outside ASCII, so
  // trimming has to know Unicode blanks.
  for (const char* name : {"", "    ", "\u00a0\u3000"}) {
    EXPECT_FALSE(Confirm(name)) << name;
    EXPECT_EQ(flash->color, engine::Color(0, 0, 1, 1)) << name;
  }
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("LastNickname"));
}

TEST_F(NicknameTest, TheWordFilterJudgesEachWordInLowerCase) {
  struct Case {
    const char* name;
    bool accepted;
  } cases[] = {
      {"Baddie", false},         // contains a swear word
      {"BADGE", true},           // ...which the exception excuses, upper case lowered first
      {"badge bad", false},      // the exception in one word does not excuse the other
      {"ХУЙ", false},            // Cyrillic upper case is lowered too
      {"Застрахуй", true},       // and Cyrillic exceptions work the same
      {"Good Name", true},
  };
  for (const Case& c : cases) EXPECT_EQ(Confirm(c.name), c.accepted) << c.name;
}

TEST_F(NicknameTest, EnablingTheFieldShowsTheLastNickname) {
  engine::PlayerPrefs::SetString("LastNickname", "Ace");
  // In SetUp the field was enabled with no nickname stored. Switching the object off and on
  // enables it again, now that there is one to show.
  input->gameObject()->SetActive(false);
  input->gameObject()->SetActive(true);
  EXPECT_EQ(field->text(), "Ace");
  EXPECT_FALSE(flash->gameObject()->activeSelf());
}

// True means that the word is refused. "asshole" contains "ass" and no exception, so it is. In the
// last line "ass" occurs in neither word, so "hole" gets its turn, and the double space between
// the words must do no harm.
TEST_F(MenuTest, TheFirstSwearWordFoundDecidesAWord) {
  WordfilterData words;
  words._swearWords = {"ass", "hole"};
  words._exceptWords = {"class"};
  // "class" excuses "ass"; "hole" is never tried once the first swear word has decided.
  EXPECT_FALSE(words.CheckWord("classhole"));
  EXPECT_TRUE(words.CheckWord("asshole"));
  EXPECT_TRUE(words.CheckForBadWord("nice  hole"));
}

// [SECTION] Save rows

TEST_F(MenuTest, RowTitlesCountFromOneAndNameTheSave) {
  // Level and round are stored from zero and shown from one, so 2 and 4 become "3 - 5".
  PlayerState manual;
  manual.name = "Before the boss";
  manual.level = 2;
  manual.round = 4;
  EXPECT_EQ(SaveItem::Title(manual), "3 - 5 Before the boss");

  PlayerState autosave;
  autosave.name = SaveSystem::kAfterFinish;
  autosave.autoSave = true;
  autosave.roundFinished = true;
  EXPECT_EQ(SaveItem::Title(autosave), "1 - 1 After finish");
  // The save's name is still the one for a finished round, but the title changes: for an autosave
  // the label comes from the roundFinished flag and not from the name.
  autosave.roundFinished = false;
  EXPECT_EQ(SaveItem::Title(autosave), "1 - 1 Before start");

  PlayerState survival = autosave;
  // A save with a dynSpawner is shown without its level, so the title starts with a blank and the
  // dash. Round 4 still counts from zero and appears as 5.
  survival.dynSpawner = std::make_shared<DynSpawnerData>();
  survival.round = 4;
  EXPECT_EQ(SaveItem::Title(survival), " - 5 Before start");
}

TEST_F(MenuTest, AutosaveRowsFollowTheLanguage) {
  PlayerState autosave;
  autosave.autoSave = true;
  autosave.roundFinished = true;
  LanguageManager::GetInstance()->SetLanguage("Русский");
  // Makes sure that Russian was really selected. With another language current, the comparison
  // after it would hold just as well and prove nothing about Russian.
  ASSERT_EQ(LanguageManager::currentLang, LanguageManager::kRussian);
  EXPECT_EQ(SaveItem::Label(autosave), LanguageManager::GameTexts().txtAfterFinish);
  EXPECT_NE(SaveItem::Label(autosave), "After finish");
}

TEST_F(MenuTest, ANicknameCannotInjectMarkup) {
  const std::string nick = "<color=red>Evil</color><b>";
  // The nickname holds tags that would normally set a colour and bold type. After Escape, Parse
  // must yield them as ordinary characters, so the joined runs give back the nickname in full and
  // no run is coloured or bold.
  auto runs = engine::RichText::Parse("To: " + engine::RichText::Escape(nick), {});
  EXPECT_EQ(engine::RichText::Join(runs), "To: " + nick);
  for (const auto& run : runs) {
    EXPECT_EQ(run.color, engine::Color::white);
    EXPECT_FALSE(run.bold);
  }
}

TEST_F(MenuTest, WithTheSecondCampaignHiddenTheLoadWindowListsTheFirstOnly) {
  // This stored value would open the second campaign's tab. With that campaign hidden the loader
  // must pass over it and build the first list, or the window would show nothing the player can
  // use.
  engine::PlayerPrefs::SetInt("LoadTab", 1);
  engine::GameObject* window = engine::GameObject::Create("Load");
  window->SetActive(false);
  engine::GameObject* tabs = engine::GameObject::Create("Tabs", window);
  auto* loader = window->AddComponent<MenuLoader>();
  loader->campaignButtons = tabs;
  window->SetActive(true);
  EXPECT_FALSE(tabs->activeSelf());
  EXPECT_TRUE(loader->init);
  EXPECT_FALSE(loader->init2);
}

TEST_F(MenuTest, AnInSceneListShowsEverySaveNewestFirstEachTimeItOpens) {
  SaveSystem::Init();
  // The older save is added first and must appear second, so the rows follow the date and not the
  // order of adding.
  PlayerStatePtr older = std::make_shared<PlayerState>(), newer = std::make_shared<PlayerState>();
  older->dateTime = "2026-01-01 10:00:00";
  newer->dateTime = "2026-02-01 10:00:00";
  ASSERT_TRUE(SaveSystem::AddPlayerSave(older, "Old"));
  ASSERT_TRUE(SaveSystem::AddPlayerSave(newer, "New"));
  engine::GameObject* window = engine::GameObject::Create("List");
  engine::GameObject* rowTemplate = engine::GameObject::Create("Row", window);
  // The inactive template sits in the same container as the rows made from it. Opening the list a
  // second time therefore also shows that clearing the old rows leaves the template usable.
  rowTemplate->SetActive(false);
  auto* title = engine::UIFactory::CreateText(rowTemplate, "Title", "");
  auto* item = rowTemplate->AddComponent<SaveItem>();
  item->textName = title;
  auto* list = window->AddComponent<LoadGame>();
  list->saveContainer = &window->transform();
  list->savePrefab = item;
  list->InitLoadWindow();
  list->InitLoadWindow();  // opened again: the rows are made afresh, not added to
  Frames(1);
  ASSERT_EQ(list->listSaves.size(), 2u);
  EXPECT_EQ(list->listSaves[0]->name, "New 2026-02-01 10:00:00");
  EXPECT_EQ(list->listSaves[1]->name, "Old 2026-01-01 10:00:00");
  // Each row keeps a link back to the list that made it.
  EXPECT_EQ(list->listSaves[0]->GetComponent<SaveItem>()->loadMenu.Get(), list);
}

// [SECTION] Rate prompt

class RatePromptTest : public MenuTest {
 protected:
  // Static, because the clock function given to AppRater is static too and may be called when this
  // fixture is gone. Its lambda captures nothing and reads this variable.
  static inline std::string day = "2026-01-01";
  // One launch of the game on `date`: a new run whose menu counts it.
  bool Launch(const std::string& date, bool force = false) {
    day = date;
    // AppRater counts a launch once per run. Clearing the flag makes this a new run, while the
    // launch count and the first day stay in the preferences.
    AppRater::initialized = false;
    AppRater::today = [] { return day; };
    engine::GameObject* owner = engine::GameObject::Create("Rater");
    owner->SetActive(false);
    window = engine::GameObject::Create("RateUs");
    auto* rater = owner->AddComponent<AppRater>();
    rater->rateUsWindow = window;
    rater->forceToPopup = force;
    // Activating the owner wakes the rater, which counts the launch and decides about the prompt.
    // The day, the window and the force flag must therefore all be set before this line.
    owner->SetActive(true);
    this->rater = rater;
    return AppRater::IsOpened && window->activeSelf();
  }
  engine::GameObject* window = nullptr;
  AppRater* rater = nullptr;
};

// The first launch and the five in the loop make six, too few although the loop's day is already
// four days on. The seventh fails on its date, and the eighth, three days on, shows the prompt, so
// seven is a minimum and not an exact number. The distance is measured from first_day, so the date
// may jump back between launches.
TEST_F(RatePromptTest, TheSeventhLaunchAtLeastThreeDaysOnShowsThePrompt) {
  EXPECT_FALSE(Launch("2026-01-01"));
  EXPECT_EQ(engine::PlayerPrefs::GetString("first_day"), "2026-01-01");
  EXPECT_EQ(engine::PlayerPrefs::GetInt("launch_count"), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("launch_popup"), 7);
  for (int i = 2; i <= 6; ++i) EXPECT_FALSE(Launch("2026-01-05")) << i;
  EXPECT_FALSE(Launch("2026-01-03")) << "seventh launch, but only two days on";
  EXPECT_TRUE(Launch("2026-01-04"));
}

TEST_F(RatePromptTest, LaterWaitsSevenMoreLaunchesAndThreeMoreDays) {
  for (int i = 0; i < 6; ++i) Launch("2026-01-01");
  ASSERT_TRUE(Launch("2026-01-10"));
  int closed = 0;
  // Subscribed under an owner so that it can be removed by that owner. The callback refers to a
  // local counter and must be gone before the test returns.
  AppRater::OnClose.Subscribe([&] { ++closed; }, this);
  rater->ButLater();
  AppRater::OnClose.UnsubscribeOwner(this);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(AppRater::IsOpened);
  // Seven launches so far plus seven more make 14. The loop brings the count from 7 to 12, the
  // next launch to 13, and the last one to 14, which is also the third day after the answer.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("launch_popup"), 14);
  for (int i = 9; i <= 13; ++i) EXPECT_FALSE(Launch("2026-02-01"));
  EXPECT_FALSE(Launch("2026-01-12"));
  EXPECT_TRUE(Launch("2026-01-13"));
}

TEST_F(RatePromptTest, ARatedGameAsksAgainOnlyWhenForced) {
  // Rate now counts as rated just when there is a store page to open, so the page has to be set
  // first.
  PageSettings::Set(PageSettings{"https://store.example.net/app?id=net.example.spacetd", ""});
  Launch("2026-01-01");
  rater->ButRateNow();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("rated"), 1);
  // These ten launches bring the count to 11, long after the first day, so both conditions for the
  // prompt are met and the stored "rated" is what holds it back. The force flag then overrides it.
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(Launch("2026-03-01"));
  EXPECT_TRUE(Launch("2026-03-01", true));
}

// [SECTION] New-version notice

class VersionNoticeTest : public MenuTest {
 protected:
  // The popup is created active, and the updater hides it when it wakes. The fields are assigned
  // while the owner is still inactive so that it finds them.
  void SetUp() override {
    MenuTest::SetUp();
    engine::GameObject* owner = engine::GameObject::Create("Updater");
    owner->SetActive(false);
    popup = engine::GameObject::Create("Notice");
    marker = engine::GameObject::Create("Marker");
    updater = owner->AddComponent<VersionUpdater>();
    updater->popupWindow = popup;
    updater->newVersion = marker;
    owner->SetActive(true);
  }
  engine::GameObject* popup = nullptr;
  engine::GameObject* marker = nullptr;
  VersionUpdater* updater = nullptr;
};

TEST_F(VersionNoticeTest, VersionsCompareByTheirNumbers) {
  // The parts are compared as numbers, so 9 comes before 10 although it would sort after it as
  // text. A missing part counts as zero, which makes 1.2 equal to 1.2.0, and a leading zero
  // changes nothing. Where the numbers are equal the letters decide, as with 1.2a and 1.2b, and
  // 1.3 beats 1.2.9 at the second part.
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {{"1.9", "1.10", -1}, {"1.10", "1.9", 1}, {"1.2", "1.2.0", 0}, {"2.0", "10.0", -1},
               {"1.02", "1.2", 0},  {"1.2a", "1.2b", -1}, {"1.3", "1.2.9", 1}};
  for (const Case& c : cases) EXPECT_EQ(VersionUpdater::CompareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST_F(VersionNoticeTest, ANewerVersionShowsTheMarkerAndTheNotice) {
  EXPECT_FALSE(popup->activeSelf());
  engine::Application::version = "1.9";
  updater->OnGetVersion("1.9");
  EXPECT_FALSE(marker->activeSelf());
  // The equal version just before this did not use up the run's one answer, so a newer one is
  // still taken.
  updater->OnGetVersion("1.10");
  EXPECT_TRUE(marker->activeSelf());
  EXPECT_TRUE(popup->activeSelf());
  EXPECT_EQ(VersionUpdater::NewVersion, "1.10");
}

// As plain text 1.9 would sort after 1.10 and pass for an update, so this also depends on
// comparing by number.
TEST_F(VersionNoticeTest, AnOlderPublishedVersionIsIgnored) {
  engine::Application::version = "1.10";
  updater->OnGetVersion("1.9");
  EXPECT_FALSE(marker->activeSelf());
  EXPECT_FALSE(popup->activeSelf());
}

TEST_F(VersionNoticeTest, WithNoPopupStoredOnlyTheMarkerShows) {
  engine::Application::version = "1.0";
  // The stored setting silences the popup alone; the marker still tells the player that there is a
  // new version.
  engine::PlayerPrefs::SetInt("UpdateNoPopup", 1);
  updater->OnGetVersion("1.1");
  EXPECT_TRUE(marker->activeSelf());
  EXPECT_FALSE(popup->activeSelf());
}

TEST_F(VersionNoticeTest, WithTheRatePromptOpenTheNoticeFollowsItsClosing) {
  engine::Application::version = "1.0";
  engine::GameObject* owner = engine::GameObject::Create("Rater");
  owner->SetActive(false);
  auto* rater = owner->AddComponent<AppRater>();
  rater->rateUsWindow = engine::GameObject::Create("RateUs");
  // Forcing the prompt spares the test the seven launches and three days it would otherwise need.
  rater->forceToPopup = true;
  owner->SetActive(true);
  ASSERT_TRUE(AppRater::IsOpened);
  // The version arrives while the rate prompt is open, so the notice is held back. It appears when
  // ButNoThanks closes the prompt, and the two windows never overlap here.
  updater->OnGetVersion("1.1");
  EXPECT_FALSE(popup->activeSelf());
  rater->ButNoThanks();
  EXPECT_TRUE(popup->activeSelf());
  updater->OnGetVersion("1.2");  // one answer a run
  EXPECT_EQ(VersionUpdater::NewVersion, "1.1");
}

// [SECTION] Privacy window

TEST_F(MenuTest, OnlyTheGamesOwnWebPagesOpen) {
  const std::vector<std::string> hosts = {"spacetd.example.org"};
  // The host has to match as a whole, with upper and lower case treated alike. The game's name
  // does not count when it is merely the front of a longer host, stands before an @ as a user
  // part, or appears in the path of another site. Schemes other than http and https are refused.
  struct Case {
    const char* url;
    bool opens;
  } cases[] = {{"https://spacetd.example.org/optout?id=1", true},
               {"http://SPACETD.example.org", true},
               {"https://spacetd.example.org.evil.net/", false},
               {"https://spacetd.example.org@evil.net/", false},
               {"file:///etc/passwd", false},
               {"javascript:alert(1)", false},
               {"https://evil.net/spacetd.example.org", false}};
  for (const Case& c : cases) EXPECT_EQ(SecurityWindow::IsTrusted(c.url, hosts), c.opens) << c.url;
}

// [SECTION] Page settings

// pages.json as a publisher may write it, or get wrong: each page is taken only as a web address
// the browser gets as one argument; whatever else is in the file, the other page stands.
TEST_F(MenuTest, PageSettingsTakeOnlyWebAddresses) {
  const std::string store = "https://store.example.net/app?id=net.example.spacetd";
  const std::string privacy = "https://spacetd.example.net/privacy";
  // The read flag is false when the file is missing, is not JSON or is not an object. If it is
  // true, each page is judged by itself, and a refused one comes back empty without harming the
  // other. The script row needs the raw-string delimiter x because its text has a closing bracket
  // followed by a quote, which would end a plain raw string.
  struct Case {
    const char* what;
    std::string file;  // empty: no file at all
    bool read;
    std::string storePage, privacyPage;
  } cases[] = {
      {"both pages", R"({"storePage": ")" + store + R"(", "privacyPage": ")" + privacy + R"("})", true, store, privacy},
      {"no file", "", false, "", ""},
      {"not JSON", "storePage=" + store, false, "", ""},
      {"a list, not an object", R"(["storePage"])", false, "", ""},
      {"an empty object", "{}", true, "", ""},
      {"a script address", R"x({"storePage": "javascript:alert(1)", "privacyPage": ")x" + privacy + R"("})", true, "", privacy},
      {"a local file", R"({"privacyPage": "file:///etc/passwd", "storePage": ")" + store + R"("})", true, store, ""},
      {"a blank inside", R"({"privacyPage": "https://spacetd.example.net/pri vacy"})", true, "", ""},
      {"a line break inside", R"({"privacyPage": "https://spacetd.example.net/\nprivacy"})", true, "", ""},
      {"a number", R"({"storePage": 42, "privacyPage": ")" + privacy + R"("})", true, "", privacy},
      {"no host", R"({"storePage": "https:///app"})", true, "", ""},
      {"a user part", R"({"privacyPage": "https://spacetd.example.net@evil.example/"})", true, "", ""},
      {"too long", R"({"storePage": "https://store.example.net/)" + std::string(2100, 'a') + R"("})", true, "", ""},
  };
  const std::string path = File(PageSettings::kFileName);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed before each row, because an empty text in the table means no file at all and the
    // previous row's file would otherwise be read.
    std::filesystem::remove(path);
    if (!c.file.empty()) {
      ASSERT_TRUE(engine::AtomicFile::Write(path, c.file));
    }
    std::string error;
    std::optional<PageSettings> read = PageSettings::ReadFile(path, error);
    // ASSERT, since the page comparisons below read through the optional. A row that is meant to
    // fail must also explain itself in the error text, and has no pages to compare.
    ASSERT_EQ(read.has_value(), c.read) << error;
    if (!read) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(read->storePage, c.storePage);
    EXPECT_EQ(read->privacyPage, c.privacyPage);
  }
}

// The three page buttons of the menu, with and without their page set: each opens exactly its
// page, or says in the player's language that the page is not set and opens nothing.
class PageButtonsTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // Records addresses in the fixture instead of opening a browser. The callback holds the
    // fixture's pointer, so TearDown removes it before the fixture is destroyed.
    engine::Application::urlOpener = [this](const std::string& url) { opened.push_back(url); };
  }
  void TearDown() override {
    engine::Application::urlOpener = nullptr;
    MenuTest::TearDown();
  }
  // Starts hidden and empty, so a button has to both write the line and switch it on. Shows asks
  // for both, and a text left in a hidden line does not count as an answer.
  static engine::Text* AnswerLine(engine::GameObject* parent) {
    engine::Text* text = engine::UIFactory::CreateText(parent, "Answer", "");
    text->gameObject()->SetActive(false);
    return text;
  }
  static bool Shows(engine::Text* text, const std::string& line) { return text->gameObject()->activeSelf() && text->text == line; }
  std::vector<std::string> opened;
  const std::string store = "https://store.example.net/app?id=net.example.spacetd";
  const std::string privacy = "https://spacetd.example.net/privacy";
};

TEST_F(PageButtonsTest, RateNowWithoutAStorePageSaysSoAndKeepsThePrompt) {
  // An explicit empty setting, so the result does not depend on a page file.
  PageSettings::Set(PageSettings{});
  engine::GameObject* owner = engine::GameObject::Create("Rater");
  owner->SetActive(false);
  engine::GameObject* window = engine::GameObject::Create("RateUs");
  auto* rater = owner->AddComponent<AppRater>();
  rater->rateUsWindow = window;
  rater->answerText = AnswerLine(window);
  rater->forceToPopup = true;
  owner->SetActive(true);
  ASSERT_TRUE(window->activeSelf());
  rater->ButRateNow();
  EXPECT_TRUE(Shows(rater->answerText.Get(), "This page is not set in this copy of the game."));
  EXPECT_TRUE(window->activeSelf()) << "the player may still choose later or no";
  EXPECT_TRUE(AppRater::IsOpened);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("rated")) << "nothing was rated";
  EXPECT_TRUE(opened.empty());
  // With the page set the same button rates, opens the page and closes the prompt.
  PageSettings::Set(PageSettings{store, ""});
  // The page is looked up at each press, so the new setting works in a prompt that is already
  // open. Comparing the whole vector also proves that exactly one address was opened over both
  // presses.
  rater->ButRateNow();
  EXPECT_EQ(opened, std::vector<std::string>{store});
  EXPECT_EQ(engine::PlayerPrefs::GetInt("rated"), 1);
  EXPECT_FALSE(window->activeSelf());
  EXPECT_FALSE(rater->answerText.Get()->gameObject()->activeSelf());
}

TEST_F(PageButtonsTest, UpdateWithoutAStorePageSaysSoAndKeepsTheNotice) {
  engine::Application::version = "1.0";
  engine::GameObject* owner = engine::GameObject::Create("Updater");
  owner->SetActive(false);
  engine::GameObject* popup = engine::GameObject::Create("Notice");
  auto* updater = owner->AddComponent<VersionUpdater>();
  updater->popupWindow = popup;
  updater->answerText = AnswerLine(popup);
  owner->SetActive(true);
  // Just the privacy page is set, so the update button must not take it for a store page.
  PageSettings::Set(PageSettings{"", privacy});
  updater->OnGetVersion("1.1");
  ASSERT_TRUE(popup->activeSelf());
  updater->ClickUpdate();
  EXPECT_TRUE(Shows(updater->answerText.Get(), "This page is not set in this copy of the game."));
  EXPECT_TRUE(popup->activeSelf());
  EXPECT_TRUE(opened.empty()) << "the privacy page is no store page";
  // Opened again from the marker, the notice starts without the old answer.
  updater->ClickClose();
  // InitWindow prepares the notice for a new showing and must hide the answer line left by the
  // press before.
  updater->InitWindow();
  EXPECT_FALSE(updater->answerText.Get()->gameObject()->activeSelf());
  PageSettings::Set(PageSettings{store, privacy});
  updater->ClickUpdate();
  EXPECT_EQ(opened, std::vector<std::string>{store});
  EXPECT_FALSE(popup->activeSelf());
}

TEST_F(PageButtonsTest, ThePrivacyButtonOpensThePrivacyPageOfTheSettingsOnly) {
  // The expected line covers both outcomes, since a page that opens is announced in the same text
  // element as a missing one. The last row sets both pages, so opening the store instead would
  // show up.
  struct Case {
    const char* what;
    PageSettings pages;
    std::vector<std::string> opens;
    std::string line;
  } cases[] = {
      {"no page", PageSettings{}, {}, "This page is not set in this copy of the game."},
      {"a store page only", PageSettings{store, ""}, {}, "This page is not set in this copy of the game."},
      {"its page", PageSettings{store, privacy}, {privacy}, "Opening in your web browser: " + privacy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The recorder belongs to the fixture and would carry addresses over from one row to the next.
    opened.clear();
    PageSettings::Set(c.pages);
    engine::GameObject* window = engine::GameObject::Create("Privacy");
    window->SetActive(false);
    auto* security = window->AddComponent<SecurityWindow>();
    security->errorText = AnswerLine(window);
    window->SetActive(true);
    security->ButPrivacyPolicy();
    EXPECT_EQ(opened, c.opens);
    EXPECT_TRUE(Shows(security->errorText.Get(), c.line)) << security->errorText.Get()->text;
  }
}

// The allowed host is the one of the privacy page. Store and privacy page have different hosts
// here, so an answer on the store's host must be turned down although that page is set as well.
TEST_F(PageButtonsTest, TheOptOutAnswerOpensOnlyOnThePrivacyPagesHost) {
  PageSettings::Set(PageSettings{store, privacy});
  engine::GameObject* window = engine::GameObject::Create("Privacy");
  auto* security = window->AddComponent<SecurityWindow>();
  security->errorText = AnswerLine(window);
  security->OnURLReceived("https://store.example.net/optout");
  EXPECT_TRUE(opened.empty()) << "the store is not the game's own host";
  security->OnURLReceived("https://spacetd.example.net/optout?id=7");
  EXPECT_EQ(opened, std::vector<std::string>{"https://spacetd.example.net/optout?id=7"});
}

// [SECTION] Wiki

TEST_F(MenuTest, WikiEntriesUnlockAtTheirLevelAndRound) {
  ScriptableWiki entry;
  entry.useLock = true;
  entry.minLevelIndex = 2;
  entry.minRoundIndex = 5;
  struct Case {
    // The level decides first and the round counts just on the level of the entry itself. Level 1,
    // round 19 stays locked although 19 is above 5, while level 3, round 0 is open. Reaching the
    // minimum exactly, 2 and 5, is enough.
    int level, round;
    bool locked;
  } cases[] = {{2, 4, true}, {1, 19, true}, {2, 5, false}, {3, 0, false}};
  for (const Case& c : cases) {
    entry.UpdateState(c.level, c.round);
    EXPECT_EQ(entry.IsLocked(), c.locked) << c.level << "/" << c.round;
  }
  // Without the lock flag the entry is open even at 0 and 0, far below its minimum.
  entry.useLock = false;
  entry.UpdateState(0, 0);
  EXPECT_FALSE(entry.IsLocked());
}

TEST_F(MenuTest, AFinishedRoundCountsAsTheNextOne) {
  PlayerState save;
  save.level = 0;
  save.round = 19;
  EXPECT_EQ(WikiWindow::Position(save), std::make_pair(0, 19));
  // Round 19 is the last of its level, so finishing it moves the position on to round 0 of the
  // next level. A finished round 3 just becomes round 4 of the same level.
  save.roundFinished = true;
  EXPECT_EQ(WikiWindow::Position(save), std::make_pair(1, 0));
  save.round = 3;
  EXPECT_EQ(WikiWindow::Position(save), std::make_pair(0, 4));
}

// [SECTION] One-time hints

TEST_F(MenuTest, AHintShowsOnItsFirstThreeRunsOncePerRun) {
  // The set is static, so a hint shown by an earlier test would otherwise count as shown in this
  // run.
  CheckPrefs::exeNames.clear();
  auto showHint = [] {
    engine::GameObject* hint = engine::GameObject::Create("Hint");
    hint->SetActive(false);
    // The name has to be set before the object is activated, because the component looks up its
    // counter when it wakes and then decides whether the hint stays on.
    hint->AddComponent<CheckPrefs>()->prefsName = "hint_start";
    hint->SetActive(true);
    return hint->activeSelf();
  };
  for (int run = 1; run <= 3; ++run) {
    EXPECT_TRUE(showHint()) << "run " << run;
    EXPECT_FALSE(showHint()) << "again in run " << run;
    CheckPrefs::exeNames.clear();  // the next run
  }
  EXPECT_FALSE(showHint());
  // Each run asked twice and the counter still ends at 3, so a refused showing does not add to it.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("hint_start"), 3);
}

// [SECTION] Back key

TEST_F(MenuTest, TheBackKeyClosesWindowsInListOrderThenAsksToQuit) {
  engine::GameObject* owner = engine::GameObject::Create("Menu");
  auto* menu = owner->AddComponent<MenuController>();
  engine::GameObject* settings = engine::GameObject::Create("Settings");
  engine::GameObject* wiki = engine::GameObject::Create("Wiki");
  engine::GameObject* quit = engine::GameObject::Create("Quit");
  quit->SetActive(false);
  // The order of this list is the order of closing. Both windows are open from the start, and each
  // press closes the first one still open.
  menu->listWindows = {settings, wiki};
  auto* back = owner->AddComponent<QuitHandler>();
  back->menu = menu;
  back->quitWindow = quit;

  back->Back();
  EXPECT_FALSE(settings->activeSelf());
  EXPECT_TRUE(wiki->activeSelf());
  back->Back();
  EXPECT_FALSE(wiki->activeSelf());
  EXPECT_FALSE(quit->activeSelf());
  back->Back();
  EXPECT_TRUE(quit->activeSelf());
  // A further press neither closes the question nor brings back the windows behind it.
  back->Back();
  EXPECT_TRUE(quit->activeSelf());
  EXPECT_FALSE(settings->activeSelf());
}

// [SECTION] Camera and background ships

TEST_F(MenuTest, TheGlideSlowsDownAndStopsOnTheViewpoint) {
  engine::GameObject* a = engine::GameObject::Create("A");
  engine::GameObject* b = engine::GameObject::Create("B");
  b->transform().SetPosition({10, 0, 0});
  engine::GameObject* cameraObject = engine::GameObject::Create("Camera");
  cameraObject->SetActive(false);
  // The waypoints are filled in while the object is inactive, so the component finds them when it
  // wakes.
  auto* glide = cameraObject->AddComponent<MenuCamMove>();
  glide->waypoints = {&a->transform(), &b->transform()};
  cameraObject->SetActive(true);
  EXPECT_EQ(cameraObject->transform().position(), engine::Vector3(0, 0, 0));

  glide->StartMove(0);  // where it stands: nothing moves
  glide->FixedUpdate();
  EXPECT_EQ(glide->pos, 0.0f);

  glide->StartMove(1);
  glide->FixedUpdate();  // the first step starts at the start
  glide->FixedUpdate();
  // The first step places the camera at pos 0 and then adds f, which is 0.01. The second places it
  // at 0.01 of the 10 units, so x is 0.1. After each step f shrinks by 5 percent, so two steps
  // leave 0.01 * 0.95 * 0.95 = 0.009025.
  EXPECT_NEAR(cameraObject->transform().position().x, 0.1f, 1e-5f);
  EXPECT_NEAR(glide->f, 0.01f * 0.95f * 0.95f, 1e-7f);
  // Shrinking steps alone would never arrive: 0.01 / (1 - 0.95) adds up to just 0.2 of the way.
  // The lower limit kMinStep keeps the camera moving until it stands exactly on the viewpoint, and
  // f ends at that limit.
  for (int i = 0; i < 2000; ++i) glide->FixedUpdate();
  EXPECT_EQ(cameraObject->transform().position(), engine::Vector3(10, 0, 0));
  EXPECT_FLOAT_EQ(glide->f, MenuCamMove::kMinStep);
}

TEST_F(MenuTest, WavesOfOneOrTwoShipsComeFiveSecondsAfterTheLastHasGone) {
  engine::GameObject* ship = engine::GameObject::Create("Ship");
  ship->SetActive(false);
  engine::GameObject* owner = engine::GameObject::Create("Spawner");
  owner->SetActive(false);
  auto* spawner = owner->AddComponent<MenuSpawner>();
  spawner->shipPrefab = ship;
  owner->SetActive(true);
  // Ships that are gone stay in the list switched off, so the list's size tells how many were made
  // and this tells how many are flying. Entries whose object no longer exists are skipped.
  auto active = [&] {
    int count = 0;
    for (const auto& s : spawner->listShips) count += s.Get() && s.Get()->activeSelf();
    return count;
  };
  // Adding 0.5 rounds to the nearest frame. Without it a product that comes out just below a whole
  // number would lose one frame.
  auto runSeconds = [](double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); };
  // At 4.9 seconds nothing may fly yet; the next 0.2 seconds cross the five-second mark.
  runSeconds(4.9);
  EXPECT_EQ(active(), 0);
  runSeconds(0.2);
  EXPECT_EQ(active(), 1);
  runSeconds(1.0);
  // A wave has one or two ships, so its size is taken from the list after a second has passed for
  // a second ship to appear.
  const size_t wave = spawner->listShips.size();
  EXPECT_EQ(static_cast<int>(wave), active());
  EXPECT_LE(wave, 2u);
  // The ships are gone (at most a second later than the check sees it): the next wave comes
  // five seconds on and reuses them.
  runSeconds(1.0);
  // Switched off and not destroyed, so they count as gone but can be used again by the next wave.
  for (const auto& s : spawner->listShips) s.Get()->SetActive(false);
  runSeconds(4.9);
  EXPECT_EQ(active(), 0);
  // Brings the wait to 6.1 seconds: the five-second pause, up to one second until the spawner
  // notices that the ships are gone, and a small margin.
  runSeconds(1.2);
  EXPECT_GE(active(), 1);
  EXPECT_EQ(spawner->listShips.size(), wave);
}

}  // namespace
}  // namespace spacetd::test
