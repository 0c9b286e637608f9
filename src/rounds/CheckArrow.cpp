// CheckArrow.
#include "rounds/CheckArrow.h"

#include "rounds/WaveSpawner.h"

namespace spacetd {

// Round indexes count from 0, so 0, 1 and 2 show the arrow and 3 hides it. A survival run ignores
// the level index.
bool CheckArrow::InTutorial() {
  if (WaveSpawner::dynSpawner) return WaveSpawner::roundIndex < kTutorialRounds;
  return WaveSpawner::levelIndex == 0 && WaveSpawner::roundIndex < kTutorialRounds;
}

void CheckArrow::OnEnable() {
  if (engine::GameObject* shown = arrow.Get()) shown->SetActive(InTutorial());
}

}  // namespace spacetd
