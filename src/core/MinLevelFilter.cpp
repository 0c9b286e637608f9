// MinLevelFilter.
#include "core/MinLevelFilter.h"

#include "core/ActiveMode.h"
#include "core/CampaignProgress.h"
#include "core/ScriptableBasicSkin.h"
#include "platform/storage/JsonReader.h"

namespace spacetd {

// Gates content on first-campaign progress by comparing level positions instead of names, so a
// minLevel equal to the furthest level reached already passes.
bool MinLevelFilter::IsActive() const {
  if (!IsFirstCampaign()) return true;
  return CampaignProgress::LevelIndexOf(LevelNameOf(minLevel)) <= CampaignProgress::maxLevelIndex;
}

void MinLevelFilter::Load(const engine::JsonReader& reader) { minLevel = reader.RequiredString("minLevel"); }

}  // namespace spacetd
