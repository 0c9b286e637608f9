// Shared set-up of the enemy tests: a new run with the enemy side's statics back at their start,
// and small builders for ships, weapons, state machines and aim points.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/CombatFixture.h"
#include "multiplayer/LobbyManager.h"
#include "enemies/BountyProfile.h"
#include "enemies/EnemyAssets.h"
#include "enemies/FlockManager.h"
#include "enemies/FlockShip.h"
#include "enemies/SpaceShip.h"
#include "platform/anim/Animator.h"
#include "platform/math/Random.h"

namespace spacetd::test {

inline void ResetEnemyStatics() {
  SpaceShip::OnDeath.Clear();
  LobbyManager::EnemyTargets.clear();
  LobbyManager::AllSpots.clear();
  LobbyManager::LobbyMode = ELobbyMode::None;
  LobbyManager::ResourceMultiplier = 1;
  LobbyManager::CoopResourceMultiplier = 1;
  WaveSpawner::zorgsAmount = 0;
}

class EnemyTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    ResetEnemyStatics();
    EnemyAssets::Register();
    engine::Random::InitState(1234);
  }
  void TearDown() override {
    ResetEnemyStatics();
    CombatTest::TearDown();
  }

  /// A point to attack, with no rotation.
  static engine::Transform* MakePoint(const std::string& name, engine::Vector3 at) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->transform().SetPosition(at);
    return &object->transform();
  }

  /// An inactive enemy ship facing +z at `at`: rigid body, "Enemy" sphere collider on layer 8, the
  /// ship component of type T with hull 100, speed 20 and no bounty. Activate it to start it.
  template <class T = SpaceShip>
  static T* MakeShip(const std::string& name = "Ship", engine::Vector3 at = {0, 0, 0}, bool kinematic = false) {
    engine::GameObject* object = engine::GameObject::Create(name);
    object->SetActive(false);
    object->SetTag("Enemy");
    object->SetLayer(8);
    object->transform().SetPosition(at);
    object->AddComponent<engine::Rigidbody>()->isKinematic = kinematic;
    object->AddComponent<engine::SphereCollider>()->SetRadius(1);
    auto* ship = object->AddComponent<T>();
    ship->hull.value = 100;
    ship->speed.value = 20;
    ship->shipType = EOwner::Fighter;
    ship->destroyOnDeath = false;
    ship->disableOnDeath = true;
    return ship;
  }

  /// A state machine whose states each carry the given handlers, the first state the start;
  /// transitions lead into a state when its bool (the name given with it) is on.
  struct StateSpec {
    std::string name;
    std::string enterBool;  ///< empty: no transition into it
    std::vector<std::unique_ptr<engine::StateMachineBehaviour>> handlers;
  };
  static std::unique_ptr<engine::AnimatorController> MakeController(std::vector<StateSpec> states,
                                                                    const std::vector<std::string>& bools) {
    auto controller = std::make_unique<engine::AnimatorController>();
    for (const std::string& name : bools) controller->parameters.push_back({name, engine::EParameterType::Bool, 0});
    for (StateSpec& wanted : states) {
      engine::AnimatorState state;
      state.name = wanted.name;
      state.handlers = std::move(wanted.handlers);
      controller->states.push_back(std::move(state));
    }
    for (size_t to = 0; to < states.size(); ++to) {
      if (states[to].enterBool.empty()) continue;
      engine::AnimatorTransition transition;
      transition.from = -1;
      transition.to = static_cast<int>(to);
      transition.conditions.push_back({controller->ParameterIndex(states[to].enterBool), engine::EConditionMode::If, 0});
      controller->transitions.push_back(transition);
    }
    return controller;
  }

  /// One state with one handler.
  template <class Handler>
  static std::unique_ptr<engine::AnimatorController> SingleState(std::unique_ptr<Handler> handler,
                                                                 const std::vector<std::string>& bools) {
    std::vector<StateSpec> states;
    states.push_back({"Only", "", {}});
    states.back().handlers.push_back(std::move(handler));
    return MakeController(std::move(states), bools);
  }

  static engine::Animator* AddAnimator(SpaceShip& ship, const engine::AnimatorController& controller) {
    auto* animator = ship.gameObject()->AddComponent<engine::Animator>();
    animator->SetController(&controller);
    return animator;
  }
};

}  // namespace spacetd::test
