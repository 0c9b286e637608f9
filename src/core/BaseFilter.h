// BaseFilter: the base of the unlock filters, designer assets of the "Filters" folder that say
// when a turret is for sale. Each asset names its class:
//   {"type": "MinLevelFilter", "minLevel": "Levels/Level02"}
//   {"type": "SurviveFilter", "turret": "Crusher"}
//   {"type": "BossModuleFilter", "turret": "Exterminator"}
//   {"type": "HalloweenFilter", "date": "01.11.2026"}
#pragma once
#include "platform/storage/ScriptableObject.h"

namespace spacetd {

class BaseFilter : public engine::ScriptableObject {
 public:
  virtual bool IsActive() const { return false; }
};

}  // namespace spacetd
