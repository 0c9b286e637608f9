// The player's hands in the second campaign: the priority editor's click numbering and copies,
// the module editor's replacement arithmetic and fix price, the turret inventory's mounting, the
// results window's score, time and claims, the defeat window's moment and the camera switches.
#include <chrono>
#include <thread>

#include "Campaign2Fixture.h"
#include "campaign2/AiSettings.h"
#include "campaign2/BotPriority.h"
#include "campaign2/C2DefeatWindow.h"
#include "campaign2/C2ResultsWindow.h"
#include "campaign2/InventoryWindow2.h"
#include "campaign2/ModuleWidget.h"
#include "campaign2/ScriptableModulesShop.h"
#include "campaign2/SmartBot.h"
#include "campaign2/UIWidget.h"
#include "core/PlayerStats.h"
#include "rounds/PlayerController.h"
#include "core/UpgradeTurret.h"
#include "core/ZTurretSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIPath.h"
#include "platform/ui/UITest.h"
#include "support/FakeBoardServer.h"

namespace spacetd::test {
namespace {

using List = std::vector<int>;

List Clicks(List list, const List& indexes) {
  for (int index : indexes) AiSettings::Toggle(list, index);
  return list;
}

TEST(AiSettingsTest, ClicksNumberTheClassesInTheOrderTheyAreClicked) {
  const List defaults{7, 6, 5, 4, 3, 2, 1};
  struct Case {
    List start, clicks, expect;
  } cases[] = {
      {defaults, {0}, {0, 6, 5, 4, 3, 2, 1}},     // a numbered class loses its number
      {defaults, {0, 0}, {7, 6, 5, 4, 3, 2, 1}},  // and takes the only free one back
      {defaults, {5, 6, 6, 5}, {7, 6, 5, 4, 3, 2, 1}},
      {List(7, 0), {1, 0}, {2, 1, 0, 0, 0, 0, 0}},  // frigates first, fighters second
      {{0, 3, 0, 0, 0, 0, 1}, {2}, {0, 3, 2, 0, 0, 0, 1}},  // the smallest number nobody holds
  };
  for (const Case& c : cases) EXPECT_EQ(Clicks(c.start, c.clicks), c.expect);
}

TEST_F(Campaign2Test, ThePriorityEditorWritesTheTurretAtOnceAndCopiesToTheSameKindOrAll) {
  LoadScene();
  // Spots 0.0 and 2.0 hold Twin Blasters, 1.0 a Scattergun, 1.1 a Ripper.
  TurretSpot& twin = *Module(0).listSpots[0];
  TurretSpot& otherTwin = *Module(2).listSpots[0];
  TurretSpot& scatter = *Module(1).listSpots[0];
  AiSettings& editor = *AiSettings::Instance();
  editor.Open(&twin);
  for (int i = 0; i < 7; ++i) editor.ButClick(i);  // all cleared
  editor.ButClick(1);
  editor.ButClick(0);
  EXPECT_EQ(twin.turret->GetComponent<BotPriority>()->GetPriorityList(), (List{2, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(editor.classLabels[1]->text, "1");
  EXPECT_EQ(editor.classLabels[2]->text, "");
  editor.ClickSameTurretTypes();
  EXPECT_FALSE(editor.buttonSameTurretTypes->interactable());
  EXPECT_EQ(otherTwin.turret->GetComponent<BotPriority>()->GetPriorityList(), (List{2, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(scatter.turret->GetComponent<BotPriority>()->GetPriorityList(), (List{7, 6, 5, 4, 3, 2, 1}));
  editor.ClickAllTurrets();
  EXPECT_EQ(scatter.turret->GetComponent<BotPriority>()->GetPriorityList(), (List{2, 1, 0, 0, 0, 0, 0}));
  // A change makes both copy buttons usable again.
  editor.ButClick(6);
  EXPECT_TRUE(editor.buttonSameTurretTypes->interactable() && editor.buttonAllTurrets->interactable());
}

TEST(C2ResultsTest, TheRoundScoreFallsWithTheRoundsLengthAndTheTimeReadsMinutesAndSeconds) {
  struct Case {
    int kills;
    float accuracy;
    int seconds, score;
  } cases[] = {{20, 0.5f, 100, 5000}, {0, 1, 100, 0}, {20, 0.5f, 0, 0}, {10, 0, 1000, 1316}};
  for (const Case& c : cases) EXPECT_EQ(C2ResultsWindow::RoundScore(c.kills, c.accuracy, c.seconds), c.score) << c.seconds;
  EXPECT_EQ(C2ResultsWindow::TimeText(125), "2:05");
  EXPECT_EQ(C2ResultsWindow::TimeText(59), "0:59");
  EXPECT_EQ(C2ResultsWindow::PercentText(0.874f), "87 %");
}

TEST_F(Campaign2Test, TheDoubledClaimPaysTwiceTheRoundOnceAndTheTotalTakesTheRoundScore) {
  LoadScene();
  Campaign().butWarp();
  C2ResultsWindow& results = *C2ResultsWindow::Instance();
  Campaign().GetPlayerStats()->kills = 20;
  Campaign().GetPlayerStats()->shots = 10;
  Campaign().GetPlayerStats()->ammoHits = 5;
  results.timeStarted -= 100;
  PlayerController::Scores = 700;
  results.scoresStarted = 700;
  PlayerController::RoundCredits = 150;
  PlayerController::RoundCrystals = 3;
  int credits = PlayerController::Credits, crystals = PlayerController::Crystals;
  results.Popup();
  EXPECT_EQ(results.RoundScores(), 5000);
  EXPECT_EQ(PlayerController::Scores, 5700);
  EXPECT_EQ(results.textBonusCredits->text, "300");
  EXPECT_EQ(results.textBonusCrystals->text, "6");
  EXPECT_EQ(results.textTime->text, "1:40");
  Seconds(2.5);
  EXPECT_EQ(results.textRoundScores->text, "5000");
  EXPECT_EQ(results.textAddedScores->text, "+5000");
  results.ButtonAdsClaim();
  results.ButtonAdsClaim();  // a second tap pays nothing
  results.ButtonClaim();
  EXPECT_EQ(PlayerController::Credits, credits + 300);
  EXPECT_EQ(PlayerController::Crystals, crystals + 6);
  EXPECT_EQ(Campaign().Mode, ECampaignMode::Warp);
  EXPECT_EQ(Campaign().selectedRound, 1);
}

TEST_F(Campaign2Test, TheUploadCarriesTheNewTotalTheCodedShipAndAnEscapedNickname) {
  FakeBoardServer boards;
  LoadScene();
  PlayerController::NickName = "Ace b?&_";
  Campaign().butWarp();
  Campaign().GetPlayerStats()->kills = 20;
  Campaign().GetPlayerStats()->shots = 10;
  Campaign().GetPlayerStats()->ammoHits = 5;
  C2ResultsWindow& results = *C2ResultsWindow::Instance();
  results.timeStarted -= 100;
  PlayerController::Scores = 700;
  results.Popup();
  // The upload goes out from the HTTP client's thread: frames run until the stand-in has it (the
  // bound is for an upload that never comes, far past any busy machine's delay).
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (boards.RequestsWith("/lb/privC2/").empty() && std::chrono::steady_clock::now() < giveUp) {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::vector<std::string> sent = boards.RequestsWith("/lb/privC2/add/a100_100_");
  ASSERT_EQ(sent.size(), 1u);
  const std::string& path = sent.front();
  EXPECT_NE(path.find("/5700/0/50_20_000_TSRT_Ace%20b%3F%26_"), std::string::npos) << path;
  // The device id between the separators is letters and digits only.
  std::string device = path.substr(path.find("a100_100_") + 9);
  device = device.substr(0, device.find('/'));
  EXPECT_FALSE(device.empty());
  EXPECT_EQ(device.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), std::string::npos);
}

TEST_F(Campaign2Test, TheDefeatWindowOpensWithTheLastTurretAndShowsItsPanelAfterThreeSeconds) {
  LoadScene();
  Campaign().butWarp();
  UpgradeTurret* aimed = Module(2).listSpots[0]->turret.Get();
  Campaign().SetTurretCamera(aimed);
  Seconds(0.6);
  ASSERT_EQ(Campaign().CameraMode, ECameraMode::Turret);
  ECameraMode atDefeat = ECameraMode::None;
  Campaign().OnDefeat.Subscribe([&] { atDefeat = Campaign().CameraMode; });
  Hit(0, 5000);
  Hit(1, 5000);
  auto& defeat = *tavro::DefeatWindow::Instance();
  EXPECT_FALSE(defeat.gameObject()->activeSelf());
  Hit(2, 5000);  // the aimed turret's module, the last with turrets
  EXPECT_EQ(atDefeat, ECameraMode::Ship);  // the view went back to the ship first
  EXPECT_TRUE(defeat.gameObject()->activeSelf());
  EXPECT_FALSE(defeat.window->activeSelf());
  Seconds(2.8);
  EXPECT_FALSE(defeat.window->activeSelf());
  Seconds(0.4);
  EXPECT_TRUE(defeat.window->activeSelf());
  EXPECT_EQ(defeat.textKilled->text, "0");
  EXPECT_EQ(defeat.textTime->text, "0:00");  // the round lasted under a second
  EXPECT_TRUE(Campaign2::WindowOpened);
  defeat.ButRestart();
  EXPECT_FALSE(Campaign2::WindowOpened);
  EXPECT_EQ(Ship().GetAliveTurrets(), 4);
}

TEST_F(Campaign2Test, ALaterCameraSwitchStopsTheEarlierOneAndTheBotGetsItsTurretBackAtOnce) {
  LoadScene();
  Campaign().butWarp();
  UpgradeTurret* turret = Module(1).listSpots[0]->turret.Get();
  engine::Transform* lens = Campaign().cameraDistance.Get();
  engine::Vector3 shipPose = lens->localPosition();
  Campaign().SetTurretCamera(turret);
  Frames(5);
  EXPECT_TRUE(Campaign().CameraSwitching());
  EXPECT_FALSE(turret->GetComponent<SmartBot>()->enabled());
  Campaign().StopTurretCamera(false);
  // The bot aims again at once; the ship camera waits for the end of the glide.
  EXPECT_TRUE(turret->GetComponent<SmartBot>()->enabled());
  EXPECT_EQ(turret->TurretSystem()->track, TTrack::net);
  EXPECT_FALSE(Campaign().shipCamera->enabled());
  Seconds(0.6);
  EXPECT_FALSE(Campaign().CameraSwitching());
  EXPECT_TRUE(Campaign().shipCamera->enabled());
  EXPECT_NEAR(engine::Vec3::Magnitude(lens->localPosition() - shipPose), 0, 1e-3);
  // The earlier glide was stopped: it did not end by putting the turret under the player's hand.
  EXPECT_EQ(turret->TurretSystem()->track, TTrack::net);
  EXPECT_EQ(Campaign().CameraMode, ECameraMode::Ship);
}

TEST_F(Campaign2Test, AReplacementIsPaidWithTheOldModulesRefundAndAFixPriceIsShownRoundedButChargedTruncated) {
  LoadScene();
  ModuleWidget& editor = *ModuleWidget::Instance();
  Ship().ShowEditMode(EWidgetType::Module);
  ShipModule* hold = &Module(1);
  ASSERT_EQ(hold->RefundCredits(), 5500);
  ShipModule* bigger = editor.GetPrefabByName("Hold10");
  ASSERT_EQ(bigger->credits, 12000);
  Ship().SelectModule(hold);
  editor.ButtonReplace();
  editor.SelectPrefabModule(*bigger, false);
  ShipModule* preview = editor.selectedModule.Get();
  ASSERT_TRUE(preview && preview->isTemplate);
  EXPECT_EQ(preview->replace.Get(), hold);
  PlayerController::Credits = 6500;
  PlayerController::Crystals = 10000;
  int turrets = hold->GetCountTurrets();
  editor.ButtonUpgrade();
  EXPECT_EQ(PlayerController::Credits, 0);
  EXPECT_FALSE(preview->isTemplate);
  EXPECT_EQ(Ship().Modules()[1], preview);
  // The replaced module's turrets went to the inventory.
  EXPECT_EQ(static_cast<int>(Campaign().GetInventory().size()), turrets);

  // A fix of 555.5 credits reads 556 and costs 555.
  ShipModule& front = Module(0);
  front.credits = 2 * (5555 - front.hull.RefundCredits);
  ASSERT_EQ(front.RefundCredits(), 5555);
  Campaign().butWarp();
  Hit(0, 5000);
  Campaign().SetWarpStatus(true);
  Ship().ShowEditMode(EWidgetType::Module);
  Ship().SelectModule(&front);
  EXPECT_EQ(editor.textFixCredits->text, "556");
  PlayerController::Credits = 1000;
  editor.ButtonFix();
  EXPECT_EQ(PlayerController::Credits, 445);
  EXPECT_FALSE(front.IsDamaged);
}

TEST_F(Campaign2Test, MountingFromTheInventorySwapsOntoAnOccupiedSpotAndTakesTheEntryForAnEmptyOne) {
  LoadScene();
  TurretSpot& spot = *Module(1).listSpots[0];
  UIWidget::Instance()->Open(&spot);
  InventoryWindow2& inventory = *engine::UIPath::Find("Hud/Inventory2", true)->GetComponent<InventoryWindow2>();
  auto stored = TurretSpot::RecordOf(*Module(0).listSpots[0]->turret);
  stored->priorities = List{1, 0, 0, 0, 0, 0, 2};
  Campaign().GetInventory().push_back(stored);
  inventory.Open();
  EXPECT_FALSE(inventory.butMount->activeSelf() || inventory.butSell->activeSelf() || inventory.butUnmount->activeSelf());
  std::string before = spot.turret->gameObject()->name;
  InventoryItem2* row = inventory.listItems.front().Get();
  inventory.Click(row);
  inventory.ButtonMount();
  EXPECT_EQ(Campaign().GetInventory().size(), 1u);  // the two turrets changed places
  EXPECT_EQ(*Campaign().GetInventory().front()->turretName, before);
  EXPECT_EQ(spot.turret->GetComponent<BotPriority>()->GetPriorityList(), (List{1, 0, 0, 0, 0, 0, 2}));
  // Onto an empty spot the entry leaves the inventory.
  spot.DestroyTurret();
  inventory.Click(row);
  inventory.ButtonMount();
  EXPECT_TRUE(Campaign().GetInventory().empty());
  EXPECT_EQ(spot.turret->gameObject()->name, before);
  inventory.Close();
  EXPECT_FALSE(Campaign2::WindowOpened);
}

}  // namespace
}  // namespace spacetd::test
