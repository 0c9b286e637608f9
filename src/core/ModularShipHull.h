// ModularShipHull: the second campaign's modular ship as the enemies see it: the hull they hunt
// and burn through. Its controller (ModuleController) is the one instance while the ship exists.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace spacetd {

class ZHealth;

class ModularShipHull : public engine::Component {
 public:
  static ModularShipHull* Hull() { return instance_.Get(); }
  /// The health of the whole ship.
  virtual ZHealth* HullHealth() const = 0;

 protected:
  static inline engine::Ref<ModularShipHull> instance_;
};

}  // namespace spacetd
