// RoundDirector: a round director of the single-player battle (the first campaign's spawner or
// survival's) as the enemies see it: the pool of ships a template makes, which a splitting cube
// takes its parts from, and the report of a ship a carrier launched mid-round. Each director
// registers itself while it is in the scene.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace spacetd {

class ZPoolerObjects;

class RoundDirector : public engine::Component {
 public:
  /// The first campaign's director while it is in the scene.
  static RoundDirector* Campaign() { return campaign_.Get(); }
  /// Survival's director: the registered one, else the scene's, set up on first use.
  static RoundDirector* FindSurvival();

  /// The pool of ships made from `shipTemplate`; none when the director keeps none.
  virtual ZPoolerObjects* PoolForShip(const engine::GameObject* shipTemplate) const = 0;
  /// A ship of `hp` health and worth `points` joined the round outside the director's waves.
  virtual void ShipSpawned(float hp, float points) { (void)hp, (void)points; }

 protected:
  /// Survival's director answers true.
  virtual bool ServesSurvival() const { return false; }
  /// The set-up a survival director found on first use runs.
  virtual void StartUp() {}

  static inline engine::Ref<RoundDirector> campaign_;
  static inline engine::Ref<RoundDirector> survival_;
};

}  // namespace spacetd
