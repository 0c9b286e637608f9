// FadeToLevel: a black overlay that fades in over a second of real time, swaps the sky and the
// station model for another level's look, fades out again, and then hands over to that level's
// start message (or, for a later round, back to the round-time view).
#pragma once
#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/ui/Image.h"

namespace engine {
class Material;
}  // namespace engine

namespace spacetd {

class TransitionWindow;

class FadeToLevel : public engine::Component {
  ENGINE_COMPONENT(FadeToLevel)
 public:
  engine::Ref<TransitionWindow> transition;
  engine::Ref<engine::Image> blackImage;
  float fadeTime = 1;
  /// Where the fade leads.
  int level = 0;
  int round = 0;
  std::shared_ptr<engine::Material> skyboxMaterial;
  engine::Ref<engine::GameObject> stationPrefab;
  /// 0 fading in, 1 swapping the look, 2 fading out.
  int stage = 0;
  float f = 0;
  engine::Color color{0, 0, 0, 0};

  /// Starts a fade to the level's look (the scene's defaults for what the level does not have).
  void ChangeEnviroment(int newLevel, int newRound);

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  void Paint();
};

}  // namespace spacetd
