// LoadGame: a load list and the loading of a save. Inside a game scene it lists every save
// (newest first) each time it opens; the main menu's load window loads through it too.
#pragma once
#include <vector>

#include "frontend/CampaignState.h"
#include "core/PlayerState.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace engine {
class ScrollRect;
}

namespace spacetd {

class SaveItem;

class LoadGame : public engine::Component {
  ENGINE_COMPONENT(LoadGame)
 public:
  engine::Ref<engine::Transform> saveContainer;
  /// An inactive row template.
  engine::Ref<SaveItem> savePrefab;
  std::vector<engine::Ref<engine::GameObject>> listSaves;
  /// The save file was re-read once by this list.
  bool savesLoaded = false;
  /// A list inside a game scene: its rows are rebuilt each time it opens.
  bool listOnEnable = false;

  void OnEnable() override;
  /// Rebuilds the rows from the save list.
  void InitLoadWindow();
  /// Enters the first campaign or survival with that save.
  void Load(const PlayerStatePtr& state);
  /// Enters the second campaign with that save.
  void Load2(const tavro::CampaignStatePtr& state);

  /// Scrolls a list to its top once the layout has settled (two frame ends).
  static engine::Routine ScrollToTop(engine::Ref<engine::ScrollRect> scroll);
};

}  // namespace spacetd
