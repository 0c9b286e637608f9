// NetShipRegistry: the match's synced enemy ships as the weapons see them: a ship found by the id
// that every player's copy of it carries. The match's enemy ship manager fills the role; outside
// a match there is none.
#pragma once
#include <cstdint>

#include "platform/engine/GameObject.h"

namespace spacetd {

class NetShipRegistry : public engine::Component {
 public:
  /// The registry of the running match; none outside a match.
  static NetShipRegistry* Instance() { return instance_.Get(); }
  /// The live synced ship with that id; none when no live ship has it.
  virtual engine::Transform* GetShipById(uint16_t shipId) const = 0;

 protected:
  static inline engine::Ref<NetShipRegistry> instance_;
};

}  // namespace spacetd
