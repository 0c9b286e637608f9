// MenuController: the main menu scene's conductor. At start it shows the main menu, loads the
// settings record and the save list (once per run) and applies the pending save clean-ups; it
// also closes the menu's windows, quits the game and names scenes by their build index.
#pragma once
#include <string>
#include <vector>

#include "frontend/PlayerBugs.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace spacetd {

class MenuController : public engine::Component {
  ENGINE_COMPONENT(MenuController)
 public:
  /// One-off save clean-ups, applied in order when their marker key is missing.
  std::vector<PlayerBugs> listBugs;
  /// The menu's windows; their order is the order the back key closes them in.
  std::vector<engine::Ref<engine::GameObject>> listWindows;
  engine::Ref<engine::GameObject> mainMenu;
  engine::Ref<engine::GameObject> settingsMenu;
  /// The wiki has had the save list re-read during this visit of the menu.
  bool savesLoaded = false;

  static MenuController* Instance() { return instance_.Get(); }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// Hides every window of listWindows that is showing.
  void CloseWindows();
  /// The first call re-reads the save list; later calls do nothing.
  void InitWiki();
  /// Ends the application.
  void Quit();

  /// The scene's name for a build index: its path after the last "/" and before the last ".";
  /// empty for an index outside the table.
  static std::string NameFromIndex(int buildIndex);

 private:
  static engine::Ref<MenuController> instance_;
};

}  // namespace spacetd
