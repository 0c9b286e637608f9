// HealthUI and AnimateScores.
#include "rounds/HealthUI.h"

#include <cmath>
#include <cstdio>

#include "core/ZHealth.h"
#include "rounds/HeatSlider.h"
#include "rounds/PlayerController.h"
#include "rounds/RoundMath.h"

namespace spacetd {

// Eases displayed numbers toward live game values in physics steps. The health part subscribes to
// the health component while enabled: a change rewrites only the text, an initiation also snaps
// both bar values, and FixedUpdate moves the bar the rest of the time. The score part uses no
// events and polls the static total instead.
float HealthUI::Factor() const {
  const ZHealth* health = health_.Get();
  return health && health->MaxHealth() > 0 ? health->CurrentHealth() / health->MaxHealth() : 0.0f;
}

void HealthUI::Draw() {
  if (HeatSlider* bar = healthSlider.Get()) bar->UpdateSlider(hFactor, hFactor2);
}

void HealthUI::WriteText() {
  const ZHealth* health = health_.Get();
  engine::Text* text = healthText.Get();
  if (!health || !text) return;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f/%.0f", std::max(0.0f, health->CurrentHealth()), health->MaxHealth());
  text->text = buffer;
}

void HealthUI::OnEnable() {
  health_ = GetComponent<ZHealth>();
  hFactor = hFactor2 = Factor();
  Draw();
  if (ZHealth* health = health_.Get()) {
    health->OnHealthChanged.Subscribe([this](ZHealth*, float) { WriteText(); }, this);
    health->OnHealthInitiated.Subscribe([this](ZHealth*, float) {
      hFactor = hFactor2 = Factor();
      Draw();
      WriteText();
    }, this);
  }
  WriteText();
}

void HealthUI::OnDisable() {
  if (ZHealth* health = health_.Get()) {
    health->OnHealthChanged.UnsubscribeOwner(this);
    health->OnHealthInitiated.UnsubscribeOwner(this);
  }
}

void HealthUI::FixedUpdate() {
  const float target = Factor();
  // With the default speeds, a drop from 1 to 0.5 gives hFactor 1 - 0.58 * 0.5 = 0.71 in the first
  // step and hFactor2 1 - 0.05 * 0.29 = 0.9855.
  if (hFactor != target) hFactor += healthAddSpeed * (target - hFactor);
  hFactor2 += healthFillSpeed * (hFactor - hFactor2);
  Draw();
}

void AnimateScores::Start() {
  fScores = static_cast<float>(PlayerController::Scores);
  if (engine::Text* text = textScores.Get()) text->text = std::to_string(PlayerController::Scores);
}

void AnimateScores::FixedUpdate() {
  if (TruncateToInt(fScores) == PlayerController::Scores) return;
  fDelta = (static_cast<float>(PlayerController::Scores) - fScores) * deltaSpeed;
  // Without the 0.1 minimum the steps would shrink with the gap, and a rising counter would linger
  // at one below the total.
  fDelta = fDelta > 0 ? std::max(fDelta, 0.1f) : std::min(fDelta, -0.1f);
  fScores += fDelta;
  if (engine::Text* text = textScores.Get()) text->text = std::to_string(TruncateToInt(fScores));
}

}  // namespace spacetd
