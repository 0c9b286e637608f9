// LevelWindow: the first campaign's level and round select window. Every level of the catalogue
// is a block (LevelItem) of round buttons (RoundItem), five to a row, showing which rounds are
// reached and the stars and score of this player's best of each. The selected round shows its
// online best and this player's best; the play button starts any reached round among the last
// `limitRounds` of the campaign. The online bests come from the rounds board when the window
// opens and are merged into the round statistics file.
//
// Rounds have two indices: the round within its level, and a global index counting the rounds
// of every earlier level first.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "leaderboards/DreamloScores.h"
#include "rounds/FadeToLevel.h"
#include "rounds/LevelLibrary.h"
#include "rounds/RoundStats.h"
#include "rounds/TransitionWindow.h"

namespace spacetd {

class DreamloScores;
struct DreamloScore;
class FadeToLevel;
class LevelItem;
class LevelLibrary;
class LevelProfile;
class LevelStats;
class LevelWindow;
class TransitionWindow;

class RoundItem : public engine::Component {
  ENGINE_COMPONENT(RoundItem)
 public:
  // [SECTION] Wiring
  engine::Ref<engine::Transform> objStars;
  engine::Ref<engine::RectTransform> rectFlash;
  engine::Ref<engine::Image> imageFlash;
  engine::Ref<engine::Text> textRound, textScore;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::GameObject> objLock;
  float delay = 0.05f;

  // [SECTION] State
  int roundIndex = 0;
  int level = 0, round = 0;
  bool locked = false;
  float progress = 0;
  float delayTotal = 0.05f;

  bool IsSelected() const { return selected_; }
  const RoundStatsPtr& Stats() const { return stats_; }
  int Level() const { return level; }
  int Round() const { return round; }

  void Init(LevelWindow* window, int level, int round, int roundIndex);
  void UpdateInfo(const RoundStatsPtr& stats, bool locked);
  /// Stars of this player's best against the round's online best.
  void UpdateStarsInfo(int difficult);
  /// Bound to the button with false (the player's tap); the window calls it with true.
  void Select(bool skipAnimation);
  void Deselect(bool skipAnimation);
  void ShowStars(int amount);

 private:
  void Paint();
  engine::Routine Flash();
  engine::Ref<LevelWindow> levelWindow_;
  RoundStatsPtr stats_;
  bool selected_ = false;
  engine::RoutineHandle flash_;
};

class LevelItem : public engine::Component {
  ENGINE_COMPONENT(LevelItem)
 public:
  engine::Ref<engine::Text> textLevelName;
  /// Where the round buttons go, and the hidden template they are made from.
  engine::Ref<engine::Transform> roundContainer;
  engine::Ref<engine::GameObject> roundTemplate;
  /// Size of one round button and the gap between them, for the block's height.
  engine::Vector2 cellSize{96, 96};
  float spacing = 12;
  /// Room above the rows for the level's name.
  float headerHeight = 48;

  std::vector<engine::Ref<RoundItem>> roundList;
  int level = 0;
  int lastRoundIndex = 0;

  void Init(LevelWindow* window, int level, LevelProfile* profile, int lastRoundIndex);
  void UpdateInfo(bool forceUnlock);
  void UpdateRoundStars(int difficult);
  RoundItem* GetRound(int index) const;

 private:
  engine::Ref<LevelWindow> levelWindow_;
  LevelProfile* profile_ = nullptr;
};

class LevelWindow : public engine::Component {
  ENGINE_COMPONENT(LevelWindow)
 public:
  // [SECTION] Wiring
  engine::Ref<engine::ScrollRect> scrollRect;
  engine::Ref<FadeToLevel> fader;
  engine::Ref<TransitionWindow> transition;
  engine::Ref<engine::Image> imageConnecting, imageConnected;
  engine::Color colorUpdating{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
  engine::Color colorFailed{1, 0, 0, 1};
  std::string spriteUpdating = "InlineSprites/ring", spriteFailed = "InlineSprites/no";
  engine::Ref<engine::Transform> levelContainer;
  engine::Ref<engine::GameObject> levelTemplate;
  engine::Ref<engine::GameObject> objButtonSelect;
  int limitRounds = 5;
  engine::Color colorSelected{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
  engine::Color colorDeselected{0.3f, 0.4f, 0.55f, 1};
  float scaleSelected = 1.3f;
  float animationTime = 1;
  /// Height of one row of round buttons in the scroll content.
  float rowHeight = 164;

  // Details of the selected round: its online best, then this player's best.
  engine::Ref<engine::GameObject> objDetails;
  engine::Ref<engine::Text> textBestNickname, textBestScore, textBestKills, textBestAccuracy, textBestTime;
  engine::Ref<engine::GameObject> objBestFlash;
  engine::Ref<engine::Transform> objBestStars;
  engine::Ref<engine::GameObject> objMyBest;
  engine::Ref<engine::Text> textMyBestNickname, textLastScore, textLastKills, textLastAccuracy, textLastTime;
  engine::Ref<engine::GameObject> objMyBestFlash;
  engine::Ref<engine::Transform> objLastStars;

  /// Every round unlocked and playable.
  bool devMode = false;

  // [SECTION] State
  std::vector<engine::Ref<LevelItem>> levelList;
  RoundItem* selectedRound() const { return selectedRound_.Get(); }
  int difficultIndex = -1;
  bool isLevelChanging = false;
  /// The global index of the furthest reached round.
  int PlayerRoundIndex = 0;

  /// Bound to the play button.
  void ButtonSelect();
  void DeselectRound();
  void SetSelected(RoundItem* round);
  void ShowDetails(const RoundStatsPtr& stats);
  static void ShowStars(engine::Transform* layout, int stars);
  void OnTableUpdated(const std::vector<DreamloScore>* table);
  /// Where the scroll content stands for a level's fraction of the list and a round of it.
  float ScrollOffset(float fLevel, int round, int roundMax, float contentHeight) const;
  LevelLibrary* library() const { return library_.Get(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void InitLevels();
  engine::Routine UpdateScroll(float fLevel, int round, int roundMax);
  engine::Ref<LevelLibrary> library_;
  engine::Ref<RoundItem> selectedRound_;
  engine::Ref<DreamloScores> dreamloScores_;
  bool built_ = false;
};

}  // namespace spacetd
