// DissolveActivator: on an enemy ship, asks its dissolve pool for a copy when the ship is switched
// off dead. A ship switched off alive (back to its pool at a round's end) leaves nothing behind.
#pragma once
#include "platform/engine/GameObject.h"

namespace engine {
class Rigidbody;
}

namespace spacetd {

class DissolvePool;
class ZHealth;

class DissolveActivator : public engine::Component {
  ENGINE_COMPONENT(DissolveActivator)
 public:
  DissolveActivator() = default;
  /// A copy finds its own health, body and pool.
  DissolveActivator(const DissolveActivator& other)
      : engine::Component(other), dissolveTime(other.dissolveTime), dissolveShip(other.dissolveShip) {}

  float dissolveTime = 2;
  /// The dissolve template; when empty the template is found by the ship's mesh.
  engine::Ref<engine::GameObject> dissolveShip;

  DissolvePool* dissolvePool() const { return dissolvePool_; }

  void Awake() override;
  void OnDisable() override;
  void OnApplicationQuit() override { isApplicationQuitting_ = true; }

 private:
  engine::Ref<ZHealth> health_;
  engine::Ref<engine::Rigidbody> rb_;
  DissolvePool* dissolvePool_ = nullptr;
  bool isApplicationQuitting_ = false;
};

}  // namespace spacetd
