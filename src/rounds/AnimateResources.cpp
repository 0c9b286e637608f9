// AnimateResources.
#include "rounds/AnimateResources.h"

#include <algorithm>

#include "rounds/PlayerController.h"
#include "platform/engine/Time.h"
#include "rounds/RoundMath.h"

namespace spacetd {

namespace {
// Keeps two displayed counters that chase PlayerController's credits and crystals. Start copies
// the current amounts, so nothing rolls up from zero; after that, Update moves a counter and
// rewrites its label only while it differs from the real amount.
void Write(const engine::Ref<engine::Text>& label, int value) {
  if (engine::Text* text = label.Get()) text->text = std::to_string(value);
}
}  // namespace

void AnimateResources::Start() {
  iCredits = PlayerController::Credits;
  iCrystals = PlayerController::Crystals;
  Write(textCredits, iCredits);
  Write(textCrystals, iCrystals);
}

// A step of the remaining difference per frame, at least one unit toward the target.
int AnimateResources::Roll(int shown, int target) const {
  // With animSpeed 5 and a 0.02 s frame, 300 to go gives a step of 30, but 5 to go gives 0.5, cut
  // to 0 and raised to 1 below. The min and max stop a long frame from overshooting.
  int step = TruncateToInt(animSpeed * engine::Time::unscaledDeltaTime() * static_cast<float>(target - shown));
  if (target > shown) return std::min(target, shown + (step < 1 ? 1 : step));
  return std::max(target, shown + (step > -1 ? -1 : step));
}

void AnimateResources::Update() {
  if (iCredits != PlayerController::Credits) {
    iCredits = Roll(iCredits, PlayerController::Credits);
    Write(textCredits, iCredits);
  }
  if (iCrystals != PlayerController::Crystals) {
    iCrystals = Roll(iCrystals, PlayerController::Crystals);
    Write(textCrystals, iCrystals);
  }
}

}  // namespace spacetd
