// NetChargeEngines: a warp-gate suicide ship charges its engines, turned toward the target it had
// when it first charged; its ship record says so, so every mirror charges too. Once charged it
// hands over to the suicide run.
#pragma once
#include "enemies/EnemyState.h"
#include "enemies/SuicideShip.h"

namespace spacetd {

class ChargeEngines;
class NetShip;

class NetChargeEngines : public EnemyState<SuicideShip> {
  ENGINE_STATE_HANDLER(NetChargeEngines)
 public:
  NetChargeEngines() : EnemyState("isCharging", "isSuiciding") {}

  engine::Ref<NetShip> netShip;
  engine::Ref<ChargeEngines> engines;
  engine::Vector3 targetPosition{0, 0, 0};

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override { LoadBools(reader); }

 protected:
  void FirstEntry() override;
};

}  // namespace spacetd
