// ScriptableBasicSkin.
#include "core/ScriptableBasicSkin.h"

#include <algorithm>

#include "core/GameModes.h"
#include "core/ScriptableMaterialSkin.h"
#include "core/PlayerController.h"
#include "frontend/Notifier.h"
#include "platform/storage/AssetRegistry.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/ProtectedPrefs.h"
#include "rounds/LevelLibrary.h"
#include "rounds/LevelProfile.h"
#include "rounds/WaveSpawner.h"

namespace spacetd {

std::string LevelNameOf(const std::string& levelPath) {
  size_t slash = levelPath.find_last_of('/');
  return slash == std::string::npos ? levelPath : levelPath.substr(slash + 1);
}

bool WasLevelCompleted(const std::string& levelPath) {
  return engine::ProtectedPrefs::HasKey(LevelProfile::kCompletedKeyPrefix + LevelNameOf(levelPath));
}

bool ScriptableBasicSkin::GetCheck() const {
  if (checkType != ESkinCheck::CampaignLevel || completeCampaign.empty()) return false;
  if (!IsFirstCampaign()) return WasLevelCompleted(completeCampaign);
  LevelLibrary* library = LevelLibrary::GetInstance();
  if (!library) return false;
  std::string level = LevelNameOf(completeCampaign);
  int index = -1;
  for (size_t i = 0; i < library->levelList.size(); ++i)
    if (library->levelList[i] && library->levelList[i]->name == level) {
      index = static_cast<int>(i);
      break;
    }
  return index < WaveSpawner::maxLevelIndex;
}

bool ScriptableBasicSkin::NeedToNotify() const {
  if (checkType != ESkinCheck::CampaignLevel) return false;
  Notifier* notifier = PlayerController::notifier.get();
  return !notifier || !notifier->HasTag("skin_" + name);
}

void ScriptableBasicSkin::SetNotified() {
  if (!NeedToNotify()) return;
  if (Notifier* notifier = PlayerController::notifier.get()) notifier->AddTag("skin_" + name);
}

void ScriptableBasicSkin::Load(const engine::JsonReader& reader) {
  int check = reader.Int("checkType", static_cast<int>(ESkinCheck::CampaignLevel));
  if (check != static_cast<int>(ESkinCheck::CampaignLevel)) reader.Fail("checkType", "must be 1 (a campaign level)");
  checkType = ESkinCheck::CampaignLevel;
  completeCampaign = reader.String("completeCampaign");
  canSelectEmission = reader.Bool("canSelectEmission", canSelectEmission);
  iconDefault = reader.String("iconDefault");
  iconColored = reader.String("iconColored");
}

void RegisterSkinAssets() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  engine::AssetRegistry::Register<ScriptableBasicSkin>("ScriptableBasicSkin");
  engine::AssetRegistry::Register<ScriptableMaterialSkin>("ScriptableMaterialSkin");
}

}  // namespace spacetd
