// CheckPrefs.
#include "frontend/CheckPrefs.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/storage/PlayerPrefs.h"

namespace spacetd {

// Counts the enables that show the hint under its preference key, and switches the object off once
// the limit is reached or, with onceAtFirstStart, when this run has already shown the key.
void CheckPrefs::OnEnable() {
  using engine::PlayerPrefs;
  const bool shownThisRun = std::find(exeNames.begin(), exeNames.end(), prefsName) != exeNames.end();
  currentIterations = PlayerPrefs::GetInt(prefsName, 0);
  // With maxIterations 3, stored counts 0, 1 and 2 show the hint; 3 hides it.
  if ((onceAtFirstStart && shownThisRun) || (PlayerPrefs::HasKey(prefsName) && currentIterations >= maxIterations)) {
    gameObject()->SetActive(false);
    return;
  }
  if (onceAtFirstStart) exeNames.push_back(prefsName);
  PlayerPrefs::SetInt(prefsName, currentIterations + 1);
}

}  // namespace spacetd
