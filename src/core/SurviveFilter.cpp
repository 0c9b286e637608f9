// SurviveFilter.
#include "core/SurviveFilter.h"

#include "core/ActiveMode.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/ProtectedPrefs.h"

namespace spacetd {

// Decides whether a turret is available from the active mode and, outside the first campaign, from
// the mere presence of a protected key; the stored value is not read.
bool SurviveFilter::IsActive() const {
  if (IsFirstCampaign()) return true;
  return engine::ProtectedPrefs::HasKey("turret_" + turret);
}

void SurviveFilter::Load(const engine::JsonReader& reader) { turret = reader.RequiredString("turret"); }

}  // namespace spacetd
