// MainCameraBloom: hands the chosen strength to the main camera's bloom, when the scene has one.
#include "frontend/MainCameraBloom.h"

#include "enemies/MobileBloom.h"

namespace spacetd {

float MainCameraBloom::shown_ = 0;

void MainCameraBloom::Show(float strength) {
  shown_ = strength;
  if (MobileBloom* bloom = MobileBloom::Instance()) bloom->SetBloomValue(strength);
}

}  // namespace spacetd
