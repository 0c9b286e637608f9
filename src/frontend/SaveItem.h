// SaveItem: one row of a load list, showing a first-campaign or survival save: its title (level
// and round counted from 1, and the save's name or autosave label), nickname, date, credits,
// crystals, and each turret slot's icon and level. Its buttons load and delete the save.
#pragma once
#include <string>
#include <vector>

#include "frontend/CampaignState.h"
#include "core/PlayerState.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace spacetd {

class LoadGame;

class SaveItem : public engine::Component {
  ENGINE_COMPONENT(SaveItem)
 public:
  engine::Ref<LoadGame> loadMenu;
  /// Set on rows inside the defeat window.
  engine::Ref<engine::GameObject> defeatWindow;
  engine::Ref<engine::GameObject> imageShield;
  engine::Ref<engine::Text> textName;
  engine::Ref<engine::Text> textNickName;
  engine::Ref<engine::Text> textDate;
  engine::Ref<engine::Text> textCredits;
  engine::Ref<engine::Text> textCrystals;
  std::vector<engine::Ref<engine::Image>> listIcons;
  std::vector<engine::Ref<engine::Text>> listLevels;
  PlayerStatePtr state;
  /// The row's buttons, bound when the row is created (copies of a template start unbound).
  engine::Ref<engine::Button> buttonLoad;
  engine::Ref<engine::Button> buttonDelete;

  void Awake() override;
  void FillData(const PlayerStatePtr& save);
  void LoadSave();
  void DeleteSave();

  /// The save's name for a manual save; the current language's autosave label otherwise.
  static std::string Label(const PlayerStateBase& save);
  /// "3 - 5 After finish": level and round from 1; a survival save has no level.
  static std::string Title(const PlayerState& save);
};

}  // namespace spacetd
