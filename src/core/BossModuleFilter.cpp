// BossModuleFilter.
#include "core/BossModuleFilter.h"

#include "core/GameLog.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "platform/math/Random.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/ProtectedPrefs.h"

namespace spacetd {

// The unlock is the mere presence of a stored key, which IsActive tests and Activate writes once
// before announcing the turret. The key is built from the asset's name, so renaming the asset
// drops an unlock already earned.
bool BossModuleFilter::IsActive() const { return engine::ProtectedPrefs::HasKey(GetHashCode()); }

void BossModuleFilter::Activate() {
  if (engine::ProtectedPrefs::HasKey(GetHashCode())) return;
  // Only the key's presence is ever read.
  engine::ProtectedPrefs::SetInt(GetHashCode(), engine::Random::Range(1, 1 << 30));
  // The key is stored by now, so the unlock holds even when there is no turret name or feed to
  // announce it with.
  if (turret.empty()) return;
  GameLog* feed = GameLog::GetInstance();
  if (!feed) return;
  TurretLibrary* library = TurretLibrary::GetInstance();
  UpgradeTurret* unlocked = library ? library->GetTurretByName(turret) : nullptr;
  // Without a library or a matching turret, the feed shows the name as the asset spells it.
  feed->ItemUnlocked(unlocked ? unlocked->LocalizationName() : turret);
}

void BossModuleFilter::Load(const engine::JsonReader& reader) {
  eraseData = reader.Bool("eraseData", eraseData);
  turret = reader.String("turret");
}

}  // namespace spacetd
