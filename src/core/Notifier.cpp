// Notifier: tags.
#include "core/Notifier.h"

#include <algorithm>

#include "core/PlayerEconomy.h"
#include "core/SkinsManager.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "platform/math/Random.h"
#include "platform/storage/ProtectedPrefs.h"

namespace spacetd {

// Keeps the tags of what was announced and works out which turrets still need it. GetNewTurrets
// filters the catalogue through IsTurretNotified, and TurretsNotified turns such a list into tags
// and protected keys; CheckAndRestoreItems chains the two. The tag list itself may be absent, in
// which case lookups answer false and additions are dropped, but a copy made here then starts with
// an empty list.
std::shared_ptr<Notifier> Notifier::GetCopy(const Notifier* from) {
  auto copy = std::make_shared<Notifier>();
  if (from && from->listTags_) copy->listTags_ = from->listTags_;
  return copy;
}

bool Notifier::HasTag(const std::string& tag) const {
  if (!listTags_) return false;
  return std::find(listTags_->begin(), listTags_->end(), NullableString(tag)) != listTags_->end();
}

void Notifier::AddTag(const std::string& tag) {
  if (!listTags_ || HasTag(tag)) return;
  listTags_->push_back(tag);
}

bool Notifier::IsTurretNotified(const UpgradeTurret& turret) const {
  // With DevNotify on, even a tagged turret counts as not announced.
  return HasTag("turret_" + turret.gameObject()->name) && !PlayerEconomy::DevNotify;
}

std::optional<std::vector<UpgradeTurret*>> Notifier::GetNewTurrets() const {
  TurretLibrary* catalogue = TurretLibrary::GetInstance();
  if (!catalogue) return std::nullopt;
  std::vector<UpgradeTurret*> fresh;
  for (const auto& entry : catalogue->turretList) {
    UpgradeTurret* turret = entry.Get();
    if (turret && turret->needToNotify && turret->filter.IsActive() && !IsTurretNotified(*turret))
      fresh.push_back(turret);
  }
  // An empty result and a missing catalogue look the same to the caller.
  if (fresh.empty()) return std::nullopt;
  return fresh;
}

void Notifier::TurretsNotified(const std::vector<UpgradeTurret*>& turrets) {
  for (UpgradeTurret* turret : turrets) {
    if (!turret) continue;
    std::string key = "turret_" + turret->gameObject()->name;
    AddTag(key);
    // The stored number is random; here only the key's presence is checked, and an existing key
    // keeps its value.
    if (!engine::ProtectedPrefs::HasKey(key)) engine::ProtectedPrefs::SetInt(key, engine::Random::Range(1, 1 << 30));
  }
}

void Notifier::CheckAndRestoreItems() {
  if (auto fresh = GetNewTurrets()) TurretsNotified(*fresh);
  // The skins the player could be told about now; skins still locked are announced when unlocked.
  if (SkinsManager* skins = SkinsManager::GetInstance())
    if (auto notify = skins->GetNotifySkins())
      for (ScriptableBasicSkin* skin : *notify) skin->SetNotified();
}

}  // namespace spacetd
