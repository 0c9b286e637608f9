// ScriptableBasicSkin.
#include "core/ScriptableBasicSkin.h"

#include <algorithm>

#include "core/ActiveMode.h"
#include "core/CampaignProgress.h"
#include "core/Notifier.h"
#include "core/PlayerEconomy.h"
#include "core/ScriptableMaterialSkin.h"
#include "platform/storage/AssetRegistry.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/ProtectedPrefs.h"

namespace spacetd {

// Decides whether a skin is unlocked and whether its unlocking still has to be announced, and
// reads the fields shared by the skin assets. Completion conditions are stored as asset paths,
// while progress is looked up by the part after the last slash, so GetCheck passes them through
// LevelNameOf first. Announcing is separate from unlocking: NeedToNotify looks at the notifier's
// tags and not at progress, so a caller has to test both.
std::string LevelNameOf(const std::string& levelPath) {
  size_t slash = levelPath.find_last_of('/');
  return slash == std::string::npos ? levelPath : levelPath.substr(slash + 1);
}

bool WasLevelCompleted(const std::string& levelPath) {
  // The key's presence is the whole test; its stored value is not read.
  return engine::ProtectedPrefs::HasKey(CampaignProgress::kCompletedKeyPrefix + LevelNameOf(levelPath));
}

bool ScriptableBasicSkin::GetCheck() const {
  if (checkType == ESkinCheck::Always) return true;
  if (checkType != ESkinCheck::CampaignLevel || completeCampaign.empty()) return false;
  if (!IsFirstCampaign()) return WasLevelCompleted(completeCampaign);
  // Without a catalogue in the scene nothing is unlocked by level.
  if (!CampaignProgress::HasLevelLookup()) return false;
  // Strictly below: with maxLevelIndex at 4, a level at index 3 unlocks its skin and one at index
  // 4 does not yet.
  return CampaignProgress::LevelIndexOf(LevelNameOf(completeCampaign)) < CampaignProgress::maxLevelIndex;
}

bool ScriptableBasicSkin::NeedToNotify() const {
  if (checkType != ESkinCheck::CampaignLevel) return false;
  Notifier* notifier = PlayerEconomy::notifier.get();
  // Without a notifier a level skin keeps counting as unannounced, since SetNotified then has
  // nowhere to put the tag.
  return !notifier || !notifier->HasTag("skin_" + name);
}

void ScriptableBasicSkin::SetNotified() {
  if (!NeedToNotify()) return;
  if (Notifier* notifier = PlayerEconomy::notifier.get()) notifier->AddTag("skin_" + name);
}

void ScriptableBasicSkin::Load(const engine::JsonReader& reader) {
  int check = reader.Int("checkType", static_cast<int>(ESkinCheck::CampaignLevel));
  // The number is checked before the cast, so checkType holds one of the two named values after
  // loading.
  if (check != static_cast<int>(ESkinCheck::Always) && check != static_cast<int>(ESkinCheck::CampaignLevel))
    reader.Fail("checkType", "must be 0 (a starter skin) or 1 (a campaign level)");
  checkType = static_cast<ESkinCheck>(check);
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
