// SettingsFPS.
#include "frontend/SettingsFPS.h"

#include "frontend/SettingsFlat.h"

namespace spacetd {

// Makes sure the settings are loaded before ShowFPS decides whether the object stays active.
void SettingsFPS::Start() {
  SettingsFlat::InitLoad();
  gameObject()->SetActive(SettingsFlat::ShowFPS);
}

}  // namespace spacetd
