// BotPriority: the seven target priorities of a ship turret's bot, in the order fighters,
// frigates, cruisers, carriers, suiciders, worms, structures (1 first, 0 never).
#pragma once
#include <vector>

#include "core/EOwner.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class BotPriority : public engine::Component {
  ENGINE_COMPONENT(BotPriority)
 public:
  static constexpr int kCount = 7;
  /// The enemy kind of each entry of the list: structures are the Boss kind.
  static constexpr EOwner kKinds[kCount] = {EOwner::Fighter, EOwner::Frigate,  EOwner::Cruiser, EOwner::Carrier,
                                           EOwner::Suicider, EOwner::Worm, EOwner::Boss};

  bool changeMinAngle = false;
  float minAngleToShoot = 5;
  int fighters = 0, frigates = 0, cruisers = 0, carriers = 0, suiciders = 0, worms = 0, structures = 0;
  engine::Event<const std::vector<int>&> OnUpdate;

  void SetDefaultValues() { SetValues({7, 6, 5, 4, 3, 2, 1}); }
  bool ChangeMinAngle() const { return changeMinAngle; }
  float MinAngleToShoot() const { return minAngleToShoot; }
  std::vector<int> GetPriorityList() const { return {fighters, frigates, cruisers, carriers, suiciders, worms, structures}; }
  /// Takes up to seven entries in order, then raises OnUpdate.
  void SetPriority(const std::vector<int>& list) {
    SetValues(list);
    OnUpdate.Invoke(list);
  }

 private:
  void SetValues(const std::vector<int>& list) {
    int* fields[kCount] = {&fighters, &frigates, &cruisers, &carriers, &suiciders, &worms, &structures};
    for (size_t i = 0; i < list.size() && i < kCount; ++i) *fields[i] = list[i];
  }
};

}  // namespace spacetd
