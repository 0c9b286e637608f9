// ProjectileRegistry: the match's register of the rockets the master flies, as the weapons see
// it. The launcher on the master asks it for a record per rocket; the rocket hands the record
// back when it hits or ends. The match's projectile replicator fills the role and streams the
// records to the other players; outside a match there is none.
#pragma once
#include <cstdint>
#include <memory>

#include "core/AmmoData.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class ProjectileRegistry : public engine::Component {
 public:
  /// The registry of the running match; none outside a match.
  static ProjectileRegistry* Instance() { return instance_.Get(); }

  /// A new record with the next id for a rocket of kind `ammoType` flown by `owner`; never fails.
  virtual std::shared_ptr<AmmoData> SpawnMasterAmmo(uint8_t ammoType, engine::Transform* owner) = 0;
  /// Takes the record out of the register; `hitted` also tells the other players it hit.
  virtual void RemoveAmmo(AmmoData& record, bool hitted) = 0;

 protected:
  static inline engine::Ref<ProjectileRegistry> instance_;
};

}  // namespace spacetd
