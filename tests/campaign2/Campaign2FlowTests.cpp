// The second campaign's controller in its scene: the start-up values, the order in which the
// round's events reach their parts, the two autosaves, progression from round to round and
// chapter to chapter, defeat, restart, and saves whose chapter or round do not exist.
#include <vector>

#include "Campaign2Fixture.h"
#include "core/PlayerBase.h"
#include "core/UpgradeTurret.h"
#include "core/ZWeapon.h"
#include "platform/ui/UIPath.h"
#include "platform/ui/UITest.h"
#include "core/DeviceIdentity.h"
#include "leaderboards/DreamloScores.h"
#include "platform/storage/ProtectedPrefs.h"
#include "support/FakeBoardServer.h"

namespace spacetd::test {
namespace {

TEST_F(Campaign2Test, AFreshStartIsChapterZeroRoundZeroWithTheStartingPurseInWarp) {
  PlayerController::Scores = 77;
  LoadScene();
  EXPECT_EQ(Campaign().ProfileIndex(Campaign().selectedCampaign), 0);
  EXPECT_EQ(Campaign().selectedRound, 0);
  EXPECT_EQ(PlayerController::Credits, 10000);
  EXPECT_EQ(PlayerController::Crystals, 2000);
  EXPECT_EQ(PlayerController::Scores, 0);
  EXPECT_EQ(Campaign().Mode, ECampaignMode::Warp);
  EXPECT_EQ(Campaign().CameraMode, ECameraMode::Ship);
  EXPECT_TRUE(Campaign().hyperdrive->DriveOn());
  // The power split is the default one: every channel filled toward a third of the total.
  PowerWidget& power = *Campaign().powerWidget;
  float third = power.energyDistribution.TotalPower() / 3;
  EXPECT_NEAR(power.DamageChannel(), std::max(third, power.energyDistribution.DamageEnergy), 1e-3);
  EXPECT_TRUE(Campaign().buttonWarp->activeSelf());
  EXPECT_TRUE(SaveSystem2::CampaignList()->statesList.empty());
}

TEST_F(Campaign2Test, TheBeforeStartSaveIsWrittenBeforeAnyPartHearsTheRoundStart) {
  LoadScene();
  bool anyRepairing = true;
  float shipMaximum = 0;
  Campaign2::OnSave.Subscribe([&](tavro::CampaignState& state) {
    EXPECT_EQ(state.name, "Before start");
    anyRepairing = false;
    for (ShipModule* module : Ship().Modules()) anyRepairing |= module->IsRepairing();
    shipMaximum = Ship().Health()->MaxHealth();
  });
  // Heard after the ship's own handler (subscribed at its start), so it sees the rebuilt ship.
  float shipMaximumAtStart = 0;
  Campaign2::OnStart.Subscribe([&] { shipMaximumAtStart = Ship().Health()->MaxHealth(); });
  Campaign().butWarp();
  EXPECT_FALSE(anyRepairing);
  EXPECT_FLOAT_EQ(shipMaximum, 100);  // not yet rebuilt from the modules
  EXPECT_FLOAT_EQ(shipMaximumAtStart, 3000);
  EXPECT_EQ(SaveNames(), (std::vector<std::string>{"Before start"}));
  for (ShipModule* module : Ship().Modules()) EXPECT_TRUE(module->IsRepairing());
  EXPECT_EQ(Campaign().Mode, ECampaignMode::Battle);
  EXPECT_FALSE(Campaign().buttonWarp->activeSelf());
}

TEST_F(Campaign2Test, ClaimingTheRewardSavesAfterFinishBeforeTheWinAndSelectsTheNextRound) {
  LoadScene();
  Campaign().butWarp();
  std::string newestAtWin;
  bool finishedAtWin = false;
  Campaign2::OnEnd.Subscribe([&](EEndType type) {
    if (type != EEndType::Win) return;
    newestAtWin = SaveNames().front();
    finishedAtWin = SaveSystem2::CampaignList()->statesList.front()->roundFinished;
  });
  Campaign().RoundCompleted();
  EXPECT_EQ(newestAtWin, "After finish");
  EXPECT_TRUE(finishedAtWin);
  EXPECT_EQ(SaveNames(), (std::vector<std::string>{"After finish", "Before start"}));
  EXPECT_EQ(Campaign().selectedRound, 1);
  EXPECT_EQ(Campaign().Mode, ECampaignMode::Warp);
  for (ShipModule* module : Ship().Modules()) EXPECT_FALSE(module->IsRepairing());
}

TEST_F(Campaign2Test, LoadingAFinishedRoundAdvancesWithinTheChapterThenToTheNextOneOrStays) {
  LoadScene();
  const int lastRound = Campaign().listCampaigns[0]->maxRounds - 1;
  const int lastChapter = static_cast<int>(Campaign().listCampaigns.size()) - 1;
  struct Case {
    int level, round;
    bool finished;
    int expectLevel, expectRound;
  };
  const Case cases[] = {
      {0, 0, false, 0, 0},                // before start: the same round again
      {0, 0, true, 0, 1},                 // after finish: the next round
      {0, lastRound, true, 1, 0},         // the chapter's last round: round 0 of the next chapter
      {lastChapter, Campaign().listCampaigns[static_cast<size_t>(lastChapter)]->maxRounds - 1, true, lastChapter,
       Campaign().listCampaigns[static_cast<size_t>(lastChapter)]->maxRounds - 1},  // no next chapter: stays
      {99, 0, false, lastChapter, 0},     // a chapter that does not exist: the nearest one
      {-3, 500, false, 0, lastRound},     // nor does this round
  };
  for (const Case& c : cases) {
    auto state = std::make_shared<tavro::CampaignState>();
    state->level = c.level;
    state->round = c.round;
    state->roundFinished = c.finished;
    state->credits = 1234;
    Campaign().LoadState(state);
    EXPECT_EQ(Campaign().ProfileIndex(Campaign().selectedCampaign), c.expectLevel) << c.level << "/" << c.round;
    EXPECT_EQ(Campaign().selectedRound, c.expectRound) << c.level << "/" << c.round;
    EXPECT_EQ(PlayerController::Credits, 1234);
  }
}

TEST_F(Campaign2Test, TheRoundIsLostOnlyWhenNoTurretIsLeftOnAnUndamagedModule) {
  LoadScene();
  int defeats = 0;
  Campaign().OnDefeat.Subscribe([&] { ++defeats; });
  Campaign().butWarp();
  Hit(0, 5000);
  Hit(1, 5000);
  EXPECT_EQ(defeats, 0);
  EXPECT_EQ(Ship().GetAliveTurrets(), 1);
  Hit(2, 5000);
  EXPECT_EQ(defeats, 1);
  EXPECT_TRUE(engine::UIPath::Find("Hud/C2Defeat")->activeSelf());
  // The defeat stays one: further hits find every module at zero.
  Hit(2, 5000);
  EXPECT_EQ(defeats, 1);
  // Restart returns to the "Before start" point with the whole ship.
  Seconds(3.1);
  engine::UITest::Click("Hud/C2Defeat/Panel/Restart");
  Frames(1);
  EXPECT_EQ(Campaign().Mode, ECampaignMode::Warp);
  EXPECT_EQ(Ship().GetAliveTurrets(), 4);
  for (ShipModule* module : Ship().Modules()) EXPECT_FALSE(module->IsDamaged);
}

TEST_F(Campaign2Test, AFullWindowHidesTheFloatingHudAndPicksTheWindowMusic) {
  LoadScene();
  Campaign().butWarp();
  Campaign().FullWindow(true);
  EXPECT_TRUE(Campaign2::WindowOpened);
  EXPECT_EQ(Campaign().musicLayer, 2);
  for (const auto& rect : Campaign().listScaled) EXPECT_FLOAT_EQ(rect->transform().localScale().x, 0);
  EXPECT_FALSE(Module(0).listSpots[0]->selectable);
  Campaign().FullWindow(false);
  EXPECT_EQ(Campaign().musicLayer, 0);  // back in battle
  for (const auto& rect : Campaign().listScaled) EXPECT_FLOAT_EQ(rect->transform().localScale().x, 1);
  EXPECT_TRUE(Module(0).listSpots[0]->selectable);
}

// The scene sets its leaderboard client up at start, so a device on the ban board is found out
// here as in the other modes, and the flag stays for good.
TEST_F(Campaign2Test, TheSceneRunsTheBanCheckAtStart) {
  engine::ProtectedPrefs::Reset();
  FakeBoardServer boards;
  const std::string device = DeviceIdentity::PlayerId();
  ASSERT_FALSE(device.empty());
  boards.Reply("/lb/pubBan/pipe-get/", "cheat|0|0|" + device + "\n");
  LoadScene();
  ASSERT_TRUE(FakeBoardServer::Settle([] { Frames(1); }));
  EXPECT_EQ(boards.RequestsWith("/lb/pubBan/pipe-get/" + device).size(), 1u);
  ASSERT_NE(Campaign().scores.Get(), nullptr);
  EXPECT_TRUE(Campaign().scores->isBanned());
  EXPECT_TRUE(engine::ProtectedPrefs::HasKey(DreamloScores::kBannedKey));
  engine::ProtectedPrefs::Reset();
}

TEST_F(Campaign2Test, TheModuleButtonWaitsForTheChaptersModuleRound) {
  LoadScene();
  C2Profile& chapter = *Campaign().selectedCampaign;
  ASSERT_EQ(chapter.minRoundForModules, 1);
  EXPECT_FALSE(Campaign().buttonModuleMode->activeSelf());
  Campaign().SelectRound(&chapter, 1);
  Campaign().FilterButtons(Campaign().Mode, Campaign().CameraMode, EWidgetType::Turret);
  EXPECT_TRUE(Campaign().buttonModuleMode->activeSelf());
  Campaign().showButtonModules = false;
  Campaign().FilterButtons(Campaign().Mode, Campaign().CameraMode, EWidgetType::Turret);
  EXPECT_FALSE(Campaign().buttonModuleMode->activeSelf());
}

TEST_F(Campaign2Test, TheHandAimedTurretCoolsAtThePowerSplitsRateNotAnotherScenes) {
  PlayerBase::coolingRateValue = 999;  // left over from the first campaign's scene
  LoadScene();
  PowerWidget& power = *Campaign().powerWidget;
  EXPECT_FLOAT_EQ(PlayerBase::coolingRateValue, power.CoolingRate);
  UpgradeTurret* turret = Module(0).listSpots[0]->turret.Get();
  ASSERT_NE(turret, nullptr);
  ZWeapon* weapon = turret->Weapon();
  Campaign().SetTurretCamera(turret);
  weapon->SetHeatValue(50);
  float before = weapon->HeatValue();
  Seconds(3);  // past the recovery delay
  float cooled = before - weapon->HeatValue();
  EXPECT_GT(cooled, 0);
  // At most the rate times the time that passed: the bot no longer cools the aimed turret too.
  EXPECT_LE(cooled, power.CoolingRate * 3 + 1e-3);
  power.OnCooling(power.energyDistribution.CoolingEnergy);
  EXPECT_FLOAT_EQ(PlayerBase::coolingRateValue, power.CoolingRate);
}

}  // namespace
}  // namespace spacetd::test
