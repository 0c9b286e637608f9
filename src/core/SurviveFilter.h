// SurviveFilter: a turret the other modes may use only once the first campaign unlocked it.
#pragma once
#include <string>

#include "core/BaseFilter.h"

namespace spacetd {

/// Passes in the first campaign; elsewhere only once the first campaign announced the turret
/// (the protected key "turret_" + the turret's name).
class SurviveFilter : public BaseFilter {
 public:
  std::string turret;
  bool IsActive() const override;
  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
