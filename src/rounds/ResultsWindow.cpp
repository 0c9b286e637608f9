// ResultsWindow: the round's score, its records, the uploads, the stars and the reward.
#include "rounds/ResultsWindow.h"

#include "frontend/ConstantRotation2.h"

#include "rounds/ScriptableTask.h"

#include <algorithm>
#include <cmath>

#include "core/RoundScores.h"
#include "core/SoundManager.h"
#include "core/ZHealth.h"
#include "frontend/LanguageManager.h"
#include "frontend/SaveSystem.h"
#include "leaderboards/DreamloScores.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "rounds/LevelLibrary.h"
#include "rounds/LevelProfile.h"
#include "rounds/LevelStatsManager.h"
#include "rounds/PlayerController.h"
#include "rounds/PlayerUI.h"
#include "rounds/RoundMath.h"
#include "rounds/WaveSpawner.h"

namespace spacetd {

// Scores a finished round, pays for it and hands the campaign on. Activate has UpdateInfo compute
// the score, settle the total and file the records before the window is shown, because OnEnable
// uses those results to start the uploads and the count-up animation. The leaderboard's answer
// arrives in OnRoundUpdate, which can change the stars. Both buttons end in Collect, which pays,
// saves, moves WaveSpawner on, hides the window and last of all invokes OnRoundCompleted with the
// finished round's index.
OnRoundCompletedHandler ResultsWindow::OnRoundCompleted;

namespace {

void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* found = label.Get()) found->text = text;
}

void Show(const engine::Ref<engine::Text>& label, bool shown) {
  if (engine::Text* found = label.Get()) found->gameObject()->SetActive(shown);
}

}  // namespace

// [SECTION] The numbers

int ResultsWindow::RoundScore(int shipsDestroyed, float accuracy, float time, float scoreMultiplier) {
  // The time bonus 10 / √time has no value at 0: a round that took no time scores nothing.
  if (!(time > 0)) return 0;
  // For example, 10 kills at accuracy 0.5 in 25 s with multiplier 1 give a time factor of 10 × 5 /
  // 25 + 1 = 3 and 1250 for the kills, so 3750; at 100 s the factor is 2 and the score 2500.
  float timeFactor = 10.0f * std::sqrt(time) / time + 1.0f;
  float kills = static_cast<float>(shipsDestroyed) * 100.0f * (accuracy * 0.5f + 1.0f);
  return TruncateToInt(timeFactor * kills * scoreMultiplier);
}

std::string ResultsWindow::TimeText(float seconds) {
  // Fractions are cut and negative times lifted to 0. Minutes are not split into hours: 125.9
  // reads "2:05" and 3725 reads "62:05".
  int whole = std::max(0, TruncateToInt(seconds));
  int rest = whole % 60;
  return std::to_string(whole / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

void ResultsWindow::Activate() {
  float accuracy = PlayerController::Accuracy();
  float time = engine::Time::time() - PlayerController::RoundStartTime;
  rewardTaken_ = false;
  // Has to come before SetActive: OnEnable reads the roundStat, addScore and roundScore set here.
  UpdateInfo(PlayerController::ShipsDestroyed, accuracy, time, PlayerController::RoundCredits,
             PlayerController::RoundCrystals);
  gameObject()->SetActive(true);
}

void ResultsWindow::UpdateInfo(int shipsDestroyed, float accuracy, float time, int credits, int crystals) {
  level_ = WaveSpawner::levelIndex;
  round_ = WaveSpawner::roundIndex;
  LevelLibrary* library = LevelLibrary::GetInstance();
  LevelProfile* level = library ? library->GetLevel(level_) : nullptr;
  roundScore = RoundScore(shipsDestroyed, accuracy, time, level ? level->ScoreMultiplier() : 1.0f);

  // The kill scores of the round come back out of the total: a round counts by how much its
  // score beats the save's best for it.
  const int base = PlayerController::Scores - PlayerController::RoundScores;
  const spacetd::RoundScores* best = PlayerController::GetRoundScores(level_, round_);
  // With 5000 in Scores, 800 of it from this round's kills, the base is 4200; a round score of
  // 3750 against a best of 3000 adds 750 and makes 4950. Without an earlier best the whole score
  // counts; a tie adds 0.
  if (!best)
    addScore = roundScore;
  else if (roundScore >= best->scores)
    addScore = roundScore - best->scores;
  else
    addScore = 0;
  playerInitScore = base;
  PlayerController::Scores = base + addScore;
  // Its share has already left the total; if it stayed, the next settling would subtract it again.
  PlayerController::RoundScores = 0;

  Show(textScoreAdded, addScore > 0);
  SetText(textTotalScore, std::to_string(playerInitScore));
  SetText(textScoreAdded, "+0");
  SetText(textRoundScore, "0");
  SetText(textDestroyed, std::to_string(shipsDestroyed));
  SetText(textAccuracy, std::to_string(std::lround(accuracy * 100.0f)) + "%");
  SetText(textTime, TimeText(time));
  SetText(textCredits, std::to_string(credits));
  SetText(textCrystals, std::to_string(crystals));
  SetText(textBonusCredits, std::to_string(credits * 2));
  SetText(textBonusCrystals, std::to_string(crystals * 2));
  Show(textStatus, false);

  roundStat = std::make_shared<RoundStat>(shipsDestroyed, accuracy, time, roundScore);
  PlayerController::UpdateRoundScores(level_, round_, *roundStat);
  // A history that cannot be written is logged and left for the next write; the results go on.
  LevelStatsManager::UpdateCampaignRound(level_, round_, roundStat);
  SetStarsAmount(LevelStatsManager::GetCampaignStars(level_, round_, *roundStat));
}

void ResultsWindow::SetStarsAmount(int amount) {
  stars_ = amount;
  engine::Transform* stars = objStars.Get();
  if (!stars) return;
  for (int i = 0; i < stars->childCount(); ++i) stars->GetChild(i)->gameObject()->SetActive(i < amount);
}

// [SECTION] Showing and the uploads

void ResultsWindow::OnEnable() {
  PlayerUI::ShowRoundInfo(false);
  if (!initiated_) {
    initiated_ = true;
    if (PlayerController* hub = PlayerController::instance()) dreamloScores = hub->Dreamlo;
  }
  if (engine::Image* connected = imageConnected.Get()) connected->gameObject()->SetActive(false);
  DreamloScores* client = dreamloScores.Get();
  // Subscribed before the requests go out, so that their answer finds a listener. The owner
  // argument is what OnDisable unsubscribes by.
  if (client) client->OnRoundUpdated.Subscribe([this](const DreamloScore* score) { OnRoundUpdate(score); }, this);
  if (roundStat) {
    ShowConnecting(spriteUpdating, colorUpdating, true);
    if (client) {
      client->RequestUpdateRound(*roundStat);
      client->UpdateScore(difficultIndex, PlayerController::Scores);
    }
  } else if (engine::Image* connecting = imageConnecting.Get()) {
    connecting->gameObject()->SetActive(false);
  }
  StartRoutine(ScoreAnimation(addScore, roundScore));
}

void ResultsWindow::ShowConnecting(const std::string& sprite, const engine::Color& color, bool spin) {
  engine::Image* connecting = imageConnecting.Get();
  if (!connecting) return;
  connecting->sprite = sprite;
  connecting->color = color;
  connecting->transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
  if (auto* spinner = connecting->gameObject()->GetComponent<ConstantRotation2>()) spinner->SetEnabled(spin);
  connecting->gameObject()->SetActive(true);
}

void ResultsWindow::StopSpinner() {
  engine::Image* connecting = imageConnecting.Get();
  if (!connecting) return;
  if (auto* spinner = connecting->gameObject()->GetComponent<ConstantRotation2>()) spinner->SetEnabled(false);
  connecting->transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
}

void ResultsWindow::OnRoundUpdate(const DreamloScore* score) {
  StopSpinner();
  // A null score means the update failed: the failure sprite is shown, and the records and stars
  // stay as they were.
  if (!score) {
    ShowConnecting(spriteFailed, colorFailed, false);
    return;
  }
  if (engine::Image* connected = imageConnected.Get()) connected->gameObject()->SetActive(true);
  difficultIndex = -1;
  // Filed under the level and round kept by UpdateInfo, whatever indices WaveSpawner holds by
  // then. The stars are worked out again afterwards because the best may have changed.
  LevelStatsManager::UpdateBestCampaignRound(level_, round_, score->GetAsStat(), true);
  if (roundStat) SetStarsAmount(LevelStatsManager::GetCampaignStars(level_, round_, *roundStat));
}

engine::Routine ResultsWindow::ScoreAnimation(int added, int score) {
  co_await engine::Wait::Seconds(0.05);
  // With scoreTime 2 the factor grows by 0.025 every 0.05 s, about 40 steps; a scoreTime of 0
  // gives one step instead of a division by zero.
  const float step = scoreTime > 0 ? 0.05f / scoreTime : 1.0f;
  for (float factor = 0; factor < 1; factor += step) {
    int shown = TruncateToInt(std::clamp(factor, 0.0f, 1.0f) * static_cast<float>(score));
    SetText(textRoundScore, std::to_string(shown));
    // Climbs with the round score until it reaches its own total: with a score of 3750 and 750
    // added, it is full a fifth of the way through.
    if (added > 0) SetText(textScoreAdded, "+" + std::to_string(std::min(shown, added)));
    co_await engine::Wait::Seconds(0.05);
  }
  // The loop stops before it draws factor 1, so the exact totals are written here.
  SetText(textRoundScore, std::to_string(score));
  if (added > 0) SetText(textScoreAdded, "+" + std::to_string(added));
}

// [SECTION] Collecting

void ResultsWindow::buttonClose() {
  SoundManager::GetInstance()->PlayButtonClick();
  Collect(1);
}

void ResultsWindow::buttonWatchAd() { Collect(2); }

void ResultsWindow::TakeReward(int credits, int crystals) {
  PlayerController::Credits += credits;
  PlayerController::Crystals += crystals;
  PlayerUI::UpdateUI();
}

void ResultsWindow::Collect(int factor) {
  bool retry = rewardTaken_;
  if (!rewardTaken_) {
    // The factor counts only on the press that pays: 40 round credits pay 80 at factor 2, while a
    // retry pays nothing whatever its factor. Paying and healing come before the save, so that it
    // can include them.
    rewardTaken_ = true;
    TakeReward(PlayerController::RoundCredits * factor, PlayerController::RoundCrystals * factor);
    if (ZHealth* station = stationHealth.Get(); station && refillHealth) station->SetHealth(station->MaxHealth());
  }
  // A retry writes the autosave already in the list rather than adding another one.
  bool saved = retry ? SaveSystem::SaveToFile() : SaveSystem::AutoSave(SaveSystem::kAfterFinish, true);
  if (!saved) {
    SetText(textStatus, LanguageManager::GameTexts().txtSaveFailed);
    Show(textStatus, true);
    return;
  }
  Show(textStatus, false);
  // Both indices are noted before GoNextLevel can move them: the level to tell OnDisable about a
  // change, which must be set before the window is hidden, and the round for the listeners of
  // OnRoundCompleted.
  const int level = WaveSpawner::levelIndex;
  const int round = WaveSpawner::roundIndex;
  if (WaveSpawner* campaign = spawner.Get()) campaign->GoNextLevel();
  enviromentChanged = level != WaveSpawner::levelIndex;
  gameObject()->SetActive(false);
  OnRoundCompleted.Invoke(round);
}

void ResultsWindow::OnDisable() {
  // Done ahead of the early return, so that the subscription ends on either path.
  if (DreamloScores* client = dreamloScores.Get()) client->OnRoundUpdated.UnsubscribeOwner(this);
  // Only a close of the window itself moves on; the scene's end takes the window with it.
  if (gameObject()->activeSelf()) return;
  PlayerUI::ButtonStartEnabled(true);
  if (!enviromentChanged) PlayerUI::ShowRoundInfo(true);
  // The round's kills may have finished tasks: the badge counts them now.
  if (TaskManager* tasks = TaskManager::Instance()) tasks->UpdateNumber();
}

}  // namespace spacetd
