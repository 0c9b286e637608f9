// C2ResultsWindow: the second campaign's round results. At a won round it scores the round from
// kills, accuracy and time, adds the score to the total, counts the figures up, uploads the new
// total with the coded ship, and pays the round's credits and crystals once or doubled. A claim
// pays at most once per round, whatever fails after it.
#pragma once
#include <string>

#include "campaign2/C2Part.h"
#include "leaderboards/DreamloScores.h"
#include "platform/ui/Text.h"

namespace spacetd {

class DreamloScores;

class C2ResultsWindow : public C2Part {
  ENGINE_COMPONENT(C2ResultsWindow)
 public:
  static C2ResultsWindow* Instance() { return instance_.Get(); }

  float animationTime = 2;
  engine::Ref<engine::Text> textRoundScores, textTotalScores, textAddedScores, textKilled, textAccuracy, textTime,
      textCredits, textCrystals, textBonusCredits, textBonusCrystals;
  engine::Ref<DreamloScores> scores;
  float timeStarted = 0;
  int scoresStarted = 0;
  int roundScores = 0, addScores = 0;
  int roundTime = 0;
  /// The reward of the round shown was paid.
  bool claimed = true;

  /// The round score: kills x 100 x (accuracy / 2 + 1) x (10 sqrt(t) / t + 1), in single
  /// precision and truncated; 0 for a round shorter than a second.
  static int RoundScore(int kills, float accuracy, int seconds);
  /// "m:ss".
  static std::string TimeText(int seconds);
  /// "P0": the whole percent and " %".
  static std::string PercentText(float fraction);

  void InitInstance() override;
  void Popup();
  void CalcStats();
  std::string RoundTimeStr() const { return TimeText(roundTime); }
  int RoundScores() const { return roundScores; }
  void ButtonClaim();
  void ButtonAdsClaim();

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  void OnRoundStart();
  void Claim(int factor);
  void Upload();
  float animationEnd_ = -1;
  static inline engine::Ref<C2ResultsWindow> instance_;
};

}  // namespace spacetd
