// ChangeScene.
#include "frontend/MenuSceneChange.h"

#include "frontend/DarkLoader.h"
#include "frontend/MenuController.h"

namespace spacetd {

// Turns the build index into a scene name first, because DarkLoader::Fade is given a name.
void ChangeScene(int buildIndex, bool autoload, int tipGroup) {
  DarkLoader::Fade(MenuController::NameFromIndex(buildIndex), autoload, tipGroup);
}

}  // namespace spacetd
