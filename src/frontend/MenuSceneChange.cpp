// ChangeScene.
#include "frontend/MenuSceneChange.h"

#include "frontend/MenuController.h"
#include "platform/engine/SceneManager.h"

namespace spacetd {

void ChangeScene(int buildIndex, bool autoload, int tipGroup) {
  (void)autoload;
  (void)tipGroup;
  engine::SceneManager::LoadScene(MenuController::NameFromIndex(buildIndex));
}

}  // namespace spacetd
