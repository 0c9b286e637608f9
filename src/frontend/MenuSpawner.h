// MenuSpawner: small waves of background ships through the main menu. A wave starts `waveDelay`
// seconds after the last ship of the one before has gone; its ships come `spawnShipDelay` apart
// out of `spawnSpot`, each heading spread by up to half of `spawnAngle` on two axes.
#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/math/Color.h"

namespace spacetd {

class MenuSpawner : public engine::Component {
  ENGINE_COMPONENT(MenuSpawner)
 public:
  engine::Color warpColor = engine::Color::white;
  engine::Ref<engine::Transform> spawnSpot;
  /// An inactive template of the background ship.
  engine::Ref<engine::GameObject> shipPrefab;
  /// Ships per wave: from minAmount up to but not including maxAmount.
  int minAmount = 1;
  int maxAmount = 3;
  float spawnShipDelay = 1;
  float spawnAngle = 10;
  float waveDelay = 5;
  /// The ships made so far; inactive ones are reused.
  std::vector<engine::Ref<engine::GameObject>> listShips;

  void OnEnable() override;

  /// Whether a ship of the list is still flying.
  bool AnyShipActive() const;

 private:
  engine::Routine Waves();
  engine::GameObject* TakeShip();
  void Launch(engine::GameObject& ship);
};

}  // namespace spacetd
