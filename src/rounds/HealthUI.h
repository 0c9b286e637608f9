// HealthUI: a two-value health bar for the health on its own object (the station): the quick
// value chases the health factor, the slow one follows it, and the text says "730/1000".
// AnimateScores: the HUD's score counter, rolling toward the total score each physics step.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace spacetd {

class HeatSlider;
class ZHealth;

class HealthUI : public engine::Component {
  ENGINE_COMPONENT(HealthUI)
 public:
  float healthAddSpeed = 0.58f;
  float healthFillSpeed = 0.05f;
  engine::Ref<HeatSlider> healthSlider;
  engine::Ref<engine::Text> healthText;
  float hFactor = 1, hFactor2 = 1;

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;

 private:
  float Factor() const;
  void Draw();
  void WriteText();
  engine::Ref<ZHealth> health_;
};

class AnimateScores : public engine::Component {
  ENGINE_COMPONENT(AnimateScores)
 public:
  float deltaSpeed = 0.1f;
  engine::Ref<engine::Text> textScores;
  float fScores = 0;
  float fDelta = 0;

  void Start() override;
  void FixedUpdate() override;
};

}  // namespace spacetd
