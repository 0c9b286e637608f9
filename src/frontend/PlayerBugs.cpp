// PlayerBugs: applying a clean-up and marking it done.
#include "frontend/PlayerBugs.h"

#include "frontend/SaveSystem.h"
#include "platform/storage/PlayerPrefs.h"

namespace spacetd {

bool PlayerBugs::IsActive() const { return engine::PlayerPrefs::HasKey(kMarkerPrefix + version); }

void PlayerBugs::Apply() const {
  if (delSaves) SaveSystem::ClearSaves();
  if (delSurviveSaves) SaveSystem::DeleteSurviveSaves();
  if (delInitSaves) SaveSystem::DeleteByInitVersion(version);
  engine::PlayerPrefs::SetInt(kMarkerPrefix + version, 1);
}

}  // namespace spacetd
