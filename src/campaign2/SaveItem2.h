// SaveItem2: one row of the main menu's load list for a second-campaign save: its label, chapter
// and round, date, nickname, money, score and the ship (its two colours, one icon per module back
// to front, and how many turret spots are taken), with load and delete. StuffLevelUI is the icon
// item of a module or turret, shared with the online score rows.
#pragma once
#include <string>
#include <vector>

#include "frontend/CampaignSaveRow.h"
#include "frontend/CampaignState.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace spacetd {

class LoadGame;
class ScriptableModulesShop;

class StuffLevelUI : public engine::Component {
  ENGINE_COMPONENT(StuffLevelUI)
 public:
  engine::Ref<engine::Image> iconStuff;
  engine::Ref<engine::Text> textName;
  void UpdateStuff(const std::string& sprite, const std::string& name, const std::string& value);
};

class SaveItem2 : public CampaignSaveRow {
  ENGINE_COMPONENT(SaveItem2)
 public:
  engine::Ref<engine::Image> shipMainImage, shipSecondaryImage;
  engine::Ref<engine::Text> textName, textNickName, textDate, textCredits, textCrystals, textScores, textTurretsAmount;
  engine::Ref<engine::GameObject> playerObj;
  engine::Ref<StuffLevelUI> modulePrefab;
  engine::Ref<engine::Transform> modulesContent;
  ScriptableModulesShop* storedModules = nullptr;
  tavro::CampaignStatePtr state;
  std::vector<engine::Ref<StuffLevelUI>> listModules;
  engine::Ref<engine::Button> buttonLoad, buttonDelete;

  /// Chapter and round counted from 1, then the label: "1 - 2 After finish".
  static std::string Title(const tavro::CampaignState& save);
  void FillData(const tavro::CampaignStatePtr& save) override;
  void LoadSave();
  void DeleteSave();
  /// The module icons shown, back to front.
  std::vector<std::string> ShownModules() const;

  void Awake() override;
  void OnEnable() override;

 private:
  void BuildModules();
  engine::Routine LayoutPass();
};

}  // namespace spacetd
