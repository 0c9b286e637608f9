// IonLighting: random lightning flashes in the space around the battle. After a random pause a
// flash of random length brightens the skybox's exposure and the ambient light, flickering along
// the designer's envelope, then everything goes back to its default.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/math/AnimationCurve.h"

namespace spacetd {

class IonLighting : public engine::Component {
  ENGINE_COMPONENT(IonLighting)
 public:
  float minLightingTime = 1, maxLightingTime = 2;
  float minLightingDelay = 15, maxLightingDelay = 30;
  float maxSkyboxExposure = 2;
  /// The flash envelope over the flash's progress 0..1.
  engine::AnimationCurve exposureCurve;

  /// Flashes started since the component was made.
  int flashes = 0;

  void OnEnable() override;

 private:
  engine::Routine Lightning();
};

}  // namespace spacetd
