// ResultsWindow: the window that closes every first-campaign round. It scores the round from
// kills, accuracy and time; counts it toward the total score only by how much it beats the
// save's best for the round; records it in the save and in the round statistics; posts the
// round and the total score to the leaderboards; shows stars; and pays the round's credits and
// crystals (twice over after a rewarded advert). Collecting autosaves and moves the campaign on.
//
// The reward is paid once per round: when the autosave after it fails, the window stays open
// with the failure shown, and the next press tries the save again without paying again.
#pragma once
#include <memory>
#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "rounds/RoundStat.h"

namespace spacetd {

class DreamloScores;
class WaveSpawner;
class ZHealth;
struct DreamloScore;

/// (the index of the round just finished)
using OnRoundCompletedHandler = engine::Event<int>;

class ResultsWindow : public engine::Component {
  ENGINE_COMPONENT(ResultsWindow)
 public:
  static OnRoundCompletedHandler OnRoundCompleted;

  /// The round score: (10 √time / time + 1) × kills × 100 × (accuracy / 2 + 1) × the level's
  /// score multiplier, in floats, truncated. A time of 0 (or less) scores 0.
  static int RoundScore(int shipsDestroyed, float accuracy, float time, float scoreMultiplier);
  /// "m:ss" of the whole seconds.
  static std::string TimeText(float seconds);

  // [SECTION] Scene wiring
  engine::Ref<WaveSpawner> spawner;
  float scoreTime = 2;
  /// Its children are the star images, left to right.
  engine::Ref<engine::Transform> objStars;
  engine::Ref<engine::Text> textRoundScore, textTotalScore, textScoreAdded, textDestroyed, textAccuracy, textTime;
  engine::Ref<engine::Text> textCredits, textCrystals, textBonusCredits, textBonusCrystals;
  /// Where a failed autosave is reported.
  engine::Ref<engine::Text> textStatus;
  bool refillHealth = true;
  engine::Ref<ZHealth> stationHealth;
  engine::Ref<engine::Image> imageConnecting, imageConnected;
  std::string spriteUpdating = "InlineSprites/ring", spriteFailed = "InlineSprites/no";
  engine::Color colorUpdating{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
  engine::Color colorFailed{1, 0, 0, 1};

  // [SECTION] The round shown
  engine::Ref<DreamloScores> dreamloScores;
  RoundStatPtr roundStat;
  int difficultIndex = -1;
  int roundScore = 0;
  int playerInitScore = 12345;
  int addScore = 1234;
  bool enviromentChanged = false;

  /// Fills the window from the economy statics and shows it.
  void Activate();
  void UpdateInfo(int shipsDestroyed, float accuracy, float time, int credits, int crystals);
  void SetStarsAmount(int amount);
  void OnRoundUpdate(const DreamloScore* score);
  /// The collect button.
  void buttonClose();
  /// The completion of the window's rewarded advert: twice the reward, no click.
  void buttonWatchAd();
  void TakeReward(int credits, int crystals);

  bool rewardTaken() const { return rewardTaken_; }
  int stars() const { return stars_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Collect(int factor);
  engine::Routine ScoreAnimation(int added, int score);
  /// The online status image: the sprite and colour, its rotation reset, its spinner on or off.
  void ShowConnecting(const std::string& sprite, const engine::Color& color, bool spin);
  void StopSpinner();

  bool initiated_ = false;
  bool rewardTaken_ = false;
  int stars_ = 0;
  int level_ = 0;
  int round_ = 0;
};

}  // namespace spacetd
