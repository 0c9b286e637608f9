// TurretState2: a turret of the second campaign's ship, with its bot's target priorities.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "core/TurretState.h"

namespace spacetd {

class TurretState2 : public TurretState {
 public:
  /// The turret bot's target priorities.
  std::optional<std::vector<int>> priorities;

  /// A new record with the turret's fields and a new list of the same priorities; the colour
  /// records are shared and `slotId` stays 0.
  std::shared_ptr<TurretState2> GetCopy() const;
};

using TurretState2Ptr = std::shared_ptr<TurretState2>;

}  // namespace spacetd
