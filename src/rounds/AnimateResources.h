// AnimateResources: the HUD's credits and crystals counters, rolling toward the economy's
// amounts on real time, so they roll on while the game is paused.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace spacetd {

class AnimateResources : public engine::Component {
  ENGINE_COMPONENT(AnimateResources)
 public:
  float animSpeed = 5;
  engine::Ref<engine::Text> textCredits, textCrystals;
  int iCredits = 0, iCrystals = 0;

  void Start() override;
  void Update() override;

 private:
  int Roll(int shown, int target) const;
};

}  // namespace spacetd
