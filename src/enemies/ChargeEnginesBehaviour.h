// ChargeEnginesBehaviour: a suicider turns in place toward its target while its engines charge,
// then hands over to the finish bool. The aim point is taken once per life of the ship.
#pragma once
#include "enemies/EnemyState.h"
#include "enemies/SuicideShip.h"

namespace spacetd {

class ChargeEngines;

class ChargeEnginesBehaviour : public EnemyState<SuicideShip> {
  ENGINE_STATE_HANDLER(ChargeEnginesBehaviour)
 public:
  ChargeEnginesBehaviour() : EnemyState("isCharging", "isSuiciding") {}

  engine::Ref<ChargeEngines> engines;
  engine::Vector3 targetPosition{0, 0, 0};
  engine::Vector3 vDir{0, 0, 0};

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& state) override;
  void Load(const engine::JsonReader& reader) override { LoadBools(reader); }

 protected:
  void FirstEntry() override;
};

}  // namespace spacetd
