// C2ResultsWindow: scoring, counting up, uploading and claiming a won round.
#include "campaign2/C2ResultsWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "campaign2/Campaign2.h"
#include "campaign2/ModuleController.h"
#include "campaign2/SmartSpawner.h"
#include "rounds/PlayerController.h"
#include "core/PlayerStats.h"
#include "leaderboards/DreamloPlayer.h"
#include "leaderboards/DreamloScores.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace spacetd {

namespace {
void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
  if (engine::Text* own = text.Get()) own->text = value;
}
// A missing campaign or record counts as zero, so the window can still fill its labels. Accuracy
// and Kills read the live record, which OnRoundStart resets, so the figures cover the current
// round.
float Accuracy() {
  Campaign2* campaign = Campaign2::Instance();
  PlayerStats* stats = campaign ? campaign->GetPlayerStats() : nullptr;
  return stats ? stats->Accuracy() : 0.0f;
}
int Kills() {
  Campaign2* campaign = Campaign2::Instance();
  PlayerStats* stats = campaign ? campaign->GetPlayerStats() : nullptr;
  return stats ? stats->kills : 0;
}
}  // namespace

// The time factor shrinks towards 1 as the round gets longer: it is 11 at 1 second and 2 at 100.
// With 10 kills, accuracy 0.5 and 100 seconds the score is 10 x 100 x 1.25 x 2 = 2500. The guard
// also keeps the division by t away from zero.
int C2ResultsWindow::RoundScore(int kills, float accuracy, int seconds) {
  if (seconds <= 0) return 0;
  float t = static_cast<float>(seconds);
  float score = static_cast<float>(kills) * 100.0f * (accuracy * 0.5f + 1.0f) * (10.0f * std::sqrt(t) / t + 1.0f);
  return static_cast<int>(score);
}

// Minutes are not wrapped into hours: 125 gives "2:05" and 3725 gives "62:05".
std::string C2ResultsWindow::TimeText(int seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d:%02d", seconds / 60, seconds % 60);
  return buffer;
}

std::string C2ResultsWindow::PercentText(float fraction) {
  return std::to_string(static_cast<int>(std::lround(fraction * 100.0f))) + " %";
}

// Both handlers are registered with this object as owner, which is how OnDestroy removes them. A
// finished round opens the window in Battle mode alone.
void C2ResultsWindow::InitInstance() {
  instance_ = this;
  Campaign2::OnStart.Subscribe([this] { OnRoundStart(); }, this);
  SmartSpawner::OnRoundFinished.Subscribe([this] {
    Campaign2* campaign = Campaign2::Instance();
    if (campaign && campaign->Mode == ECampaignMode::Battle) Popup();
  }, this);
  if (gameObject()->activeSelf()) gameObject()->SetActive(false);
}

void C2ResultsWindow::OnDestroy() {
  Campaign2::OnStart.UnsubscribeOwner(this);
  SmartSpawner::OnRoundFinished.UnsubscribeOwner(this);
  if (instance_.Get() == this) instance_ = nullptr;
}

// The record is overwritten in place rather than replaced, so weapons that share it go on counting
// into the same object. The total is noted here because Popup later adds the round's score to it.
void C2ResultsWindow::OnRoundStart() {
  if (Campaign2* campaign = Campaign2::Instance())
    if (PlayerStats* stats = campaign->GetPlayerStats()) *stats = PlayerStats();
  timeStarted = engine::Time::time();
  scoresStarted = PlayerController::Scores;
  PlayerController::RoundCredits = 0;
  PlayerController::RoundCrystals = 0;
}

// The cast drops the fraction, so 59.9 seconds count as 59.
void C2ResultsWindow::CalcStats() {
  roundTime = static_cast<int>(engine::Time::time() - timeStarted);
  roundScores = addScores = RoundScore(Kills(), Accuracy(), roundTime);
}

// Each call adds the score to the total, so one call belongs to one won round.
void C2ResultsWindow::Popup() {
  CalcStats();
  PlayerController::Scores += roundScores;
  claimed = false;
  // Activation comes last because OnEnable displays the computed figures and uploads the total,
  // which must already include this round.
  gameObject()->SetActive(true);
}

void C2ResultsWindow::OnEnable() {
  if (Campaign2* campaign = Campaign2::Instance()) {
    campaign->FullWindow(true);
    campaign->CloseAll();
  }
  SetText(textTotalScores, std::to_string(scoresStarted));
  SetText(textAddedScores, "+0");
  SetText(textRoundScores, "0");
  SetText(textKilled, std::to_string(Kills()));
  SetText(textAccuracy, PercentText(Accuracy()));
  SetText(textTime, RoundTimeStr());
  SetText(textCredits, std::to_string(PlayerController::RoundCredits));
  SetText(textCrystals, std::to_string(PlayerController::RoundCrystals));
  // The bonus labels show twice the reward, matching the factor that ButtonAdsClaim passes.
  SetText(textBonusCredits, std::to_string(PlayerController::RoundCredits * 2));
  SetText(textBonusCrystals, std::to_string(PlayerController::RoundCrystals * 2));
  animationEnd_ = engine::Time::time() + animationTime;
  Upload();
}

void C2ResultsWindow::OnDisable() {
  if (Campaign2* campaign = Campaign2::Instance()) campaign->FullWindow(false);
}

// Nothing is sent without a campaign or a board; without a ship the two module codes go out empty.
// Accuracy is truncated here but rounded on the label: 0.756 is sent as 75 and shown as 76 %.
void C2ResultsWindow::Upload() {
  Campaign2* campaign = Campaign2::Instance();
  DreamloScores* board = scores.Get();
  if (!campaign || !board) return;
  ModuleController* ship = campaign->ship.Get();
  DreamloPlayer player = DreamloPlayer::FromC2(0, campaign->selectedRound, PlayerController::NickName,
                                               PlayerController::Scores, static_cast<int>(Accuracy() * 100), Kills(),
                                               ship ? ship->GetCodedModules() : "", ship ? ship->GetCodedTurrets() : "");
  board->UpdateC2(player);
}

// A negative animationEnd_ means no count is running. With a score of 2500, a 2 second animation
// and 1.5 seconds left, p is 0.25 and the label shows 625. The closing step writes the exact
// figures and ends the count.
void C2ResultsWindow::FixedUpdate() {
  if (animationEnd_ < 0) return;
  float now = engine::Time::time();
  if (now >= animationEnd_) {
    SetText(textRoundScores, std::to_string(roundScores));
    SetText(textAddedScores, "+" + std::to_string(addScores));
    animationEnd_ = -1;
    return;
  }
  float p = animationTime > 0 ? std::clamp(1 - (animationEnd_ - now) / animationTime, 0.0f, 1.0f) : 1.0f;
  int shown = static_cast<int>(p * static_cast<float>(roundScores));
  SetText(textRoundScores, std::to_string(shown));
  if (addScores > 0) SetText(textAddedScores, "+" + std::to_string(std::min(shown, addScores)));
}

// The reward is paid before anything that may fail (the window, the autosave, the next round),
// and the flag keeps a second tap from paying again.
void C2ResultsWindow::Claim(int factor) {
  if (claimed) return;
  claimed = true;
  PlayerController::Credits += PlayerController::RoundCredits * factor;
  PlayerController::Crystals += PlayerController::RoundCrystals * factor;
  PlayerController::RoundCredits = 0;
  PlayerController::RoundCrystals = 0;
  // The window closes first, so that OnDisable has restored the HUD before RoundCompleted applies
  // the warp state to it. RoundCompleted also autosaves, so the payment has to be in the totals by
  // then.
  gameObject()->SetActive(false);
  if (Campaign2* campaign = Campaign2::Instance()) campaign->RoundCompleted();
}

// Both buttons share the claimed flag, so whichever is pressed first settles the reward.
void C2ResultsWindow::ButtonClaim() { Claim(1); }
void C2ResultsWindow::ButtonAdsClaim() { Claim(2); }

}  // namespace spacetd
