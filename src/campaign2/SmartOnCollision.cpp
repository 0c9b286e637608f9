// SmartOnCollision.
#include "campaign2/SmartOnCollision.h"

#include "core/ZHealth.h"
#include "enemies/SpaceShip.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace spacetd {

void SmartOnCollision::OnEnable() {
  rams = 0;
  lastDamage = 0;
}

void SmartOnCollision::OnCollisionEnter(const engine::Collision& collision) {
  SpaceShip* own = ship.Get();
  engine::GameObject* other = collision.gameObject;
  // Only the first touch of a life counts: the ship is gone after it, whatever else it touched
  // in the same step.
  if (!own || !other || !gameObject()->activeInHierarchy() || own->CurrentHealth() <= 0) return;
  uint32_t bit = 1u << static_cast<uint32_t>(other->layer());
  if (!(hitLayer & bit)) return;
  if (damageLayer & bit) {
    // The health sits on the struck object's body; a ship built without a body (the player's
    // modular ship) keeps it on the object at the top of its colliders.
    ZHealth* health = nullptr;
    if (engine::Rigidbody* body = collision.rigidbody) health = body->GetComponent<ZHealth>();
    if (!health) health = other->GetComponentInParent<ZHealth>();
    player = health;
    if (health) {
      lastDamage = own->MaxHealth();
      ++rams;
      health->AddDamage(own->shipType, EDamageType::Hit, own->MaxHealth(), collision.collider);
    }
  }
  own->SetHealth(0);
  gameObject()->SetActive(false);
}

}  // namespace spacetd
