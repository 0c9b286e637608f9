// BossModuleFilter.
#include "core/BossModuleFilter.h"

#include "platform/math/Random.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/ProtectedPrefs.h"

namespace spacetd {

bool BossModuleFilter::IsActive() const { return engine::ProtectedPrefs::HasKey(GetHashCode()); }

void BossModuleFilter::Activate() {
  if (engine::ProtectedPrefs::HasKey(GetHashCode())) return;
  // Only the key's presence is ever read.
  engine::ProtectedPrefs::SetInt(GetHashCode(), engine::Random::Range(1, 1 << 30));
  // The match's event feed, which would announce the unlocked turret, is not part of this game yet.
}

void BossModuleFilter::Load(const engine::JsonReader& reader) {
  eraseData = reader.Bool("eraseData", eraseData);
  turret = reader.String("turret");
}

}  // namespace spacetd
