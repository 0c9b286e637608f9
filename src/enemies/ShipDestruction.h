// ShipDestruction: a big ship breaking apart while it still fights. Its health is cut into
// (parts + 1) steps; each time the health falls past another step one part blows up in a burst of
// big explosions, vanishes, and keeps smouldering with small explosions until the ship goes.
#pragma once
#include <vector>

#include "core/ZBoozinga.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

class ZHealth;

/// One part that can break off.
struct DestructItem {
  bool IsDestructed = false;
  engine::Ref<engine::GameObject> objectToHide;
  float hideDelay = 0.5f;
  /// Its position and world scale give the box in which the part's explosions appear.
  engine::Ref<engine::Transform> explosionArea;
  EBigExplosion bigExplosion = EBigExplosion::big;
  int amount = 3;
  ESmallExplosion smallExplosion = ESmallExplosion::sparkles;
  /// Where the last explosion was.
  engine::Vector3 pos{0, 0, 0};

  float HideDelay() const { return hideDelay; }
  int Amount() const { return amount; }
  /// A random point of the explosion box.
  engine::Vector3 RandomPoint(const engine::Transform& fallback) const;
};

class ShipDestruction : public engine::Component {
  ENGINE_COMPONENT(ShipDestruction)
 public:
  ShipDestruction() = default;
  ShipDestruction(const ShipDestruction& other);

  /// The watched health; the ship's own when none is given.
  engine::Ref<ZHealth> health;
  float minSize = 2, maxSize = 3;
  float minSize2 = 1, maxSize2 = 2;
  float minDelay = 1, maxDelay = 4;
  std::vector<DestructItem> items;

  float deltaHealth() const { return deltaHealth_; }
  float minHealth() const { return minHealth_; }
  /// Parts not yet destroyed.
  int maxRandom() const { return maxRandom_; }

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  void OnHealthChanged(float factor);
  engine::Routine Break(size_t index);

  float deltaHealth_ = 1;
  float minHealth_ = 0;
  int maxRandom_ = 0;
  std::vector<size_t> whole_;  // indices of the parts still whole
  engine::Ref<ZHealth> watched_;
};

}  // namespace spacetd
