// Notifier: the player's saved tags of what was completed or already announced.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/SaveRecord.h"

namespace spacetd {

class UpgradeTurret;

/// Tags: "event_" + a story event's name, "turret_" + a turret's name, "skin_" + a skin's name.
class Notifier {
 public:
  /// A new notifier holding a copy of `from`'s tags; an empty one when `from` is null.
  static std::shared_ptr<Notifier> GetCopy(const Notifier* from);

  /// Whether the list holds the tag (false without a list).
  bool HasTag(const std::string& tag) const;
  /// Adds the tag unless present (nothing without a list).
  void AddTag(const std::string& tag);

  /// The turret was announced ("turret_" + its name) and the hub's DevNotify switch is off.
  bool IsTurretNotified(const UpgradeTurret& turret) const;
  /// The catalogue's turrets, in catalogue order, that want announcing, are unlocked and were not
  /// announced yet; none when there are none.
  std::optional<std::vector<UpgradeTurret*>> GetNewTurrets() const;
  /// Tags the turrets as announced and stores their protected keys, which let the other modes use
  /// a turret the first campaign unlocked.
  void TurretsNotified(const std::vector<UpgradeTurret*>& turrets);
  /// After a save game is loaded: every new turret and skin counts as announced.
  void CheckAndRestoreItems();

  const std::optional<std::vector<NullableString>>& listTags() const { return listTags_; }
  void SetListTags(std::optional<std::vector<NullableString>> tags) { listTags_ = std::move(tags); }

 private:
  std::optional<std::vector<NullableString>> listTags_ = std::vector<NullableString>{};
};

using NotifierPtr = std::shared_ptr<Notifier>;

}  // namespace spacetd
