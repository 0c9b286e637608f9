// Rewarded adverts through the test provider: skipped, watched and failing adverts, the load
// failure reported only by the kind last asked for, the doubled round reward and the gold buff;
// and the house adverts' own panel.
#include <gmock/gmock.h>

#include "RoundsFixture.h"
#include "platform/ads/HouseAdsProvider.h"
#include "platform/ads/TestAdsProvider.h"
#include "rounds/AdsInitiator.h"
#include "rounds/DefeatWindow.h"

namespace spacetd::test {
namespace {

// Fixture that runs the battle scene on a scripted advert provider. A test sets showResult,
// failLoad or failShow, presses a button or asks for a load, runs a few frames so the answer can
// arrive, then reads the call list, status texts and popup.
class AdvertTest : public RoundsTest {
 protected:
  // The provider must be in place before this scene load, because the scene's start initialises
  // the service and asks for the first adverts, and the tests read those calls. AdType is static
  // and outlives a test, so it is cleared here too.
  void SetUp() override {
    RoundsTest::SetUp();
    ads = std::make_shared<engine::TestAdsProvider>();
    engine::Advertisement::SetProvider(ads);
    AdsInitiator::AdType = AdType::None;
    ASSERT_TRUE(engine::SceneManager::LoadScene(kBattleSceneIndex));
    context.RunFrames(10);
    CloseStory();
  }
  void TearDown() override {
    engine::Advertisement::SetProvider(nullptr);
    AdsInitiator::AdType = AdType::None;
    RoundsTest::TearDown();
  }
  // Looked up on each call, so the buttons stay right after the scene is loaded again. The true
  // also finds inactive objects: the gold button hides during its buff.
  static AdButton& Gold() { return *engine::UIPath::Find<AdButton>("Hud/GoldBuff", true); }
  static AdButton& Results() { return *engine::UIPath::Find<AdButton>("Hud/Results/WatchAd", true); }
  // A path that finds nothing counts as not shown, and so does an active object under an inactive
  // parent.
  static bool Shown(const std::string& path) {
    engine::GameObject* object = engine::UIPath::Find(path, true);
    return object && object->activeInHierarchy();
  }
  static std::string PopupText() { return engine::UIPath::Find<engine::Text>("Hud/Errors/Popup/Text", true)->text; }
  // A running total since the provider was made, as the tests do not clear the list.
  int Loads() const { return static_cast<int>(std::count(ads->calls.begin(), ads->calls.end(), "load rewardedVideo")); }
  std::shared_ptr<engine::TestAdsProvider> ads;
};

TEST_F(AdvertTest, TheServiceStartsWithPrivacyMetadataAndLoadsOneAdvertPerButton) {
  EXPECT_EQ(ads->calls.front(), "init house");
  EXPECT_EQ(ads->MetaData().at("privacy.mode"), "app");
  // One load for the gold button and one for the results button, though no round has been played
  // yet.
  EXPECT_EQ(Loads(), 2);
  EXPECT_TRUE(Gold().button->interactable());
  EXPECT_TRUE(Results().button->interactable());
}

TEST_F(AdvertTest, ASkippedAdvertPaysNothingAndAWatchedOnePaysOnceAndLoadsTheNext) {
  int buffs = 0;
  Gold().onFinish.Subscribe([&buffs] { ++buffs; });
  // A skip leaves the loaded advert unused, so the second press can show it without a new load.
  // The load totals run 2 after the skip, 3 after the watched show and 4 after the failed one.
  ads->showResult = engine::EAdsShowCompletionState::Skipped;
  Gold().ButtonClick();
  context.RunFrames(3);
  EXPECT_EQ(buffs, 0);
  EXPECT_EQ(Loads(), 2);  // no new load after a skip
  ads->showResult = engine::EAdsShowCompletionState::Completed;
  Gold().ButtonClick();
  context.RunFrames(3);
  EXPECT_EQ(buffs, 1);
  EXPECT_EQ(Loads(), 3);
  EXPECT_FALSE(Shown("Hud/Errors/Popup"));
  // A show that ends in an error says so, pays nothing and loads again.
  ads->showResult = engine::EAdsShowCompletionState::Unknown;
  Gold().ButtonClick();
  context.RunFrames(3);
  EXPECT_EQ(buffs, 1);
  EXPECT_EQ(Loads(), 4);
  ASSERT_TRUE(Shown("Hud/Errors/Popup"));
  EXPECT_THAT(PopupText(), testing::HasSubstr("The AD did not finish due to an error."));
}

TEST_F(AdvertTest, ALoadFailureIsReportedOnlyByTheKindOfAdvertLastAskedFor) {
  // Set only after the scene's own loads, so the failures come from the explicit LoadAd calls
  // below.
  ads->failLoad = true;
  Gold().LoadAd();
  Results().LoadAd();
  context.RunFrames(3);
  EXPECT_FALSE(Shown("Hud/Errors/Popup"));  // nothing asked for yet
  // Both loads fail again, but gold is now the kind asked for, so the results button alone stays
  // silent.
  AdsInitiator::AdType = AdType::GoldBuff;
  Gold().LoadAd();
  Results().LoadAd();
  context.RunFrames(3);
  ASSERT_TRUE(Shown("Hud/Errors/Popup"));
  EXPECT_THAT(PopupText(), testing::HasSubstr("Error: NO_FILL"));
  EXPECT_THAT(PopupText(), testing::HasSubstr("Message: told to fail"));
  EXPECT_TRUE(Gold().textStatus->gameObject()->activeSelf());
  EXPECT_FALSE(Results().textStatus->gameObject()->activeSelf());
}

TEST_F(AdvertTest, AFailedShowIsReportedOnTheButtonThatWasPressed) {
  ads->failShow = true;
  int paid = 0;
  Results().onFinish.Subscribe([&paid] { ++paid; });
  // No AdType is set by hand: the press alone is enough to get the failure reported, on the button
  // and in the popup.
  Results().ButtonClick();
  context.RunFrames(3);
  EXPECT_EQ(paid, 0);
  ASSERT_TRUE(Results().textStatus->gameObject()->activeSelf());
  EXPECT_THAT(Results().textStatus->text, testing::StartsWith("NOT_READY"));
  EXPECT_FALSE(Gold().textStatus->gameObject()->activeSelf());
  EXPECT_THAT(PopupText(), testing::HasSubstr("Error: NOT_READY"));
}

TEST_F(AdvertTest, TheWatchedResultsAdvertPaysExactlyTwiceTheRoundsReward) {
  std::vector<std::unique_ptr<LevelProfile>> levels;
  levels.push_back(MakeLevel("Only", 2));
  UseLevels(std::move(levels));
  Tap("Hud/Start");
  ASSERT_TRUE(PlayUntilResults());
  // Copied before the press, since the payout changes the totals. With 50 credits held and 20
  // earned in the round, the advert must bring the total to 90. The check for a positive reward
  // keeps the credits comparison from passing on zeros.
  const int credits = PlayerController::Credits, crystals = PlayerController::Crystals;
  const int roundCredits = PlayerController::RoundCredits, roundCrystals = PlayerController::RoundCrystals;
  ASSERT_GT(roundCredits, 0);
  Results().ButtonClick();
  context.RunFrames(3);
  EXPECT_EQ(PlayerController::Credits, credits + 2 * roundCredits);
  EXPECT_EQ(PlayerController::Crystals, crystals + 2 * roundCrystals);
  EXPECT_FALSE(ResultsShown());
}

TEST_F(AdvertTest, TheGoldBuffDoublesTheBountyFor180SecondsAndEndsEarlyWhenDisabled) {
  auto* effect = engine::UIPath::Find<AdRewardEffect>("Hud/GoldBuffActive", true);
  // Switched on directly, without an advert: enabling the effect is what sets the multiplier and
  // hides the gold button.
  effect->gameObject()->SetActive(true);
  EXPECT_EQ(PlayerController::GoldMultiplier, 2);
  EXPECT_FALSE(Gold().gameObject()->activeSelf());
  context.RunSeconds(170);
  EXPECT_EQ(PlayerController::GoldMultiplier, 2);
  // 10 of 180 seconds are left, a fill of about 0.056. The next 12 seconds carry the clock to 182,
  // just past the end.
  EXPECT_LT(effect->imageProgress->fillAmount(), 0.1f);
  context.RunSeconds(12);
  EXPECT_FALSE(effect->gameObject()->activeSelf());
  EXPECT_EQ(PlayerController::GoldMultiplier, 1);
  EXPECT_TRUE(Gold().gameObject()->activeSelf());
  // Again: a fresh three minutes, cut short by hiding it.
  effect->gameObject()->SetActive(true);
  context.RunSeconds(10);
  // 170 of 180 seconds left is about 0.94, which shows that the clock began anew.
  EXPECT_GT(effect->imageProgress->fillAmount(), 0.9f);
  effect->gameObject()->SetActive(false);
  EXPECT_EQ(PlayerController::GoldMultiplier, 1);
}

TEST_F(AdvertTest, AFailedStartDisablesEveryAdvertButtonAndSaysWhy) {
  // The fixture's provider has already started, so a new one is needed, told to fail before the
  // scene load that starts it.
  ads = std::make_shared<engine::TestAdsProvider>();
  ads->failInitialization = true;
  engine::Advertisement::SetProvider(ads);
  ASSERT_TRUE(engine::SceneManager::LoadScene(kBattleSceneIndex));
  context.RunFrames(10);
  EXPECT_FALSE(Gold().button->interactable());
  EXPECT_FALSE(Results().button->interactable());
  ASSERT_TRUE(Shown("Hud/Errors/Popup"));
  EXPECT_THAT(PopupText(), testing::StartsWith("OnInitializationFailed\nError: INTERNAL_ERROR\nMessage: told to fail"));
}

// [SECTION] House adverts

struct ShowRecorder : engine::IAdsShowListener, engine::IAdsLoadListener, engine::IAdsInitializationListener {
  // One entry per recorded callback in order of arrival, so a single comparison checks both what
  // was heard and its order.
  std::vector<std::string> heard;
  void OnInitializationComplete() override { heard.push_back("initialised"); }
  void OnInitializationFailed(engine::EAdsInitializationError, const std::string&) override { heard.push_back("init failed"); }
  void OnAdsAdLoaded(const std::string& p) override { heard.push_back("loaded " + p); }
  void OnAdsFailedToLoad(const std::string&, engine::EAdsLoadError e, const std::string&) override {
    heard.push_back(std::string("load failed ") + engine::ToString(e));
  }
  void OnAdsShowFailure(const std::string&, engine::EAdsShowError e, const std::string&) override {
    heard.push_back(std::string("show failed ") + engine::ToString(e));
  }
  void OnAdsShowStart(const std::string&) override { heard.push_back("started"); }
  void OnAdsShowClick(const std::string&) override {}
  void OnAdsShowComplete(const std::string&, engine::EAdsShowCompletionState s) override {
    // The state is kept as its number: the test below expects 0 for a skipped show and 1 for a
    // watched one.
    heard.push_back("complete " + std::to_string(static_cast<int>(s)));
  }
};

TEST_F(AdvertTest, AHouseAdvertPlaysItsSecondsAndCanBeSkippedOrWatchedToItsEnd) {
  engine::HouseAdsProvider house;
  house.duration = 3;
  ShowRecorder viewer;
  house.Load("rewardedVideo", &viewer);  // before the start: refused
  house.Initialize("house", false, &viewer);
  house.Show("rewardedVideo", &viewer);  // nothing loaded yet
  house.Load("rewardedVideo", &viewer);
  context.RunFrames(2);
  EXPECT_EQ(viewer.heard, (std::vector<std::string>{"load failed INITIALIZE_FAILED", "initialised",
                                                    "show failed NOT_READY", "loaded rewardedVideo"}));
  viewer.heard.clear();
  house.Show("rewardedVideo", &viewer);
  ASSERT_NE(house.panel(), nullptr);
  house.Close();  // too early: it has not played yet
  context.RunFrames(2);
  EXPECT_NE(house.panel(), nullptr);
  house.Skip();
  context.RunFrames(2);
  EXPECT_EQ(house.panel(), nullptr);
  EXPECT_EQ(viewer.heard, (std::vector<std::string>{"started", "complete 0"}));
  viewer.heard.clear();
  house.Show("rewardedVideo", &viewer);  // a skipped advert stays ready
  context.RunSeconds(3.2);
  EXPECT_TRUE(engine::UIPath::Find("HouseAdvert/Panel/Close")->activeInHierarchy());
  engine::UITest::Click("HouseAdvert/Panel/Close");
  context.RunFrames(2);
  EXPECT_EQ(viewer.heard, (std::vector<std::string>{"started", "complete 1"}));
  viewer.heard.clear();
  house.Show("rewardedVideo", &viewer);  // a watched one is used up
  // Forget comes before any frame runs, so the refusal due for this used-up advert finds no
  // listener.
  house.Forget(&viewer);
  context.RunFrames(2);
  EXPECT_TRUE(viewer.heard.empty());
}

}  // namespace
}  // namespace spacetd::test
