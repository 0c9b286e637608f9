// PlayerScoreUI: a second-campaign row of the top-100 window: number, nickname, round, accuracy,
// kills and score. Tapping it unfolds the row to show the entry's ship, decoded from its module
// and turret codes into icons; only one row is unfolded at a time.
#pragma once
#include <string>

#include "campaign2/SaveItem2.h"
#include "leaderboards/DreamloPlayer.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace spacetd {

class ScriptableModulesShop;

class PlayerScoreUI : public engine::Component {
  ENGINE_COMPONENT(PlayerScoreUI)
 public:
  /// Every row hears every tap.
  static engine::Event<PlayerScoreUI*> OnClick;

  engine::Ref<engine::GameObject> objFlash;
  engine::Ref<engine::Text> textNumber, textPlayer, textAccuracy, textKills, textScores;
  engine::Ref<engine::Image> imageBorder;
  engine::Ref<engine::RectTransform> myRect, rectArrow;
  engine::Ref<StuffLevelUI> prefabModule, prefabTurret;
  engine::Ref<engine::RectTransform> rectModules, rectTurrets;
  ScriptableModulesShop* shopModules = nullptr;
  float minHeight = 40, maxHeight = 120;
  float animationTime = 0.5f;
  bool opened = false;
  float progress = 0;
  DreamloPlayer player;
  int index = 0;
  bool light = false;

  /// The accuracy text: "#" + (round + 1) + " <sprite=6>" + accuracy + "%".
  static std::string AccuracyText(const DreamloPlayer& entry);

  void Init(int position, bool highlight, const DreamloPlayer& entry);
  void ButtonOpen() { OnClick.Invoke(this); }
  void AnimateUI(float p);
  int CountModuleIcons() const;
  int CountTurretIcons() const;
  /// The module icons' names in the order they were made.
  std::vector<std::string> ModuleIcons() const;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void InitTexts();
  void OnRowClick(PlayerScoreUI* row);
  void BuildIcons();
  void DestroyIcons();
  engine::Routine Unfold();
  engine::Routine Fold();
  engine::RoutineHandle animation_;
  engine::Color borderColor_{1, 1, 1, 1};
};

}  // namespace spacetd
