// MinLevelFilter: a turret for sale once the first campaign has reached a level.
#pragma once
#include <string>

#include "core/BaseFilter.h"

namespace spacetd {

/// Reached a first-campaign level; always passes in the other modes.
class MinLevelFilter : public BaseFilter {
 public:
  /// The level asset ("Levels/Level02").
  std::string minLevel;
  bool IsActive() const override;
  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
