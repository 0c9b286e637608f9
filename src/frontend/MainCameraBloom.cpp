// MainCameraBloom.
#include "frontend/MainCameraBloom.h"

namespace spacetd {

float MainCameraBloom::shown_ = 0;

void MainCameraBloom::Show(float strength) {
  // The camera's bloom component reads this strength; until the scenes carry one the value is only
  // kept, and the renderer's bloom stays as the scene set it.
  shown_ = strength;
}

}  // namespace spacetd
