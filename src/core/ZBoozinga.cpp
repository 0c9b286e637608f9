// ZBoozinga.
#include "core/ZBoozinga.h"

#include "platform/math/Random.h"

namespace spacetd {

// Hands out pooled explosion effects, already placed, scaled and switched on, through static calls
// that any code can make. A call finds the registered manager, has Pool pick or build the pool for
// the kind, and takes an object from it. Two private routines do this work: Activate for a random
// local size and ActivateFixed for an exact world size; the public functions only choose a kind.
// If the manager, template or pooled object is missing, the caller gets null and nothing is
// counted.
engine::Ref<ZBoozinga> ZBoozinga::instance_;

// The templates are listed by hand because the unique_ptr pools cannot be copied. A template field
// added to the class must be added here too, or copies will lack it. The activation count also
// starts again at 0.
ZBoozinga::ZBoozinga(const ZBoozinga& other)
    : engine::Component(other),
      smallExplosion(other.smallExplosion),
      smallSpikes(other.smallSpikes),
      smallSparkles(other.smallSparkles),
      bigExplosion(other.bigExplosion),
      bossExplosion(other.bossExplosion),
      bigSparkles(other.bigSparkles) {}

// Works even before the manager's Awake has run: the tagged object is searched for and remembered,
// so later calls skip the search. A failed search is not remembered and is repeated on the next
// call.
ZBoozinga* ZBoozinga::GetInstance() {
  if (ZBoozinga* registered = instance_.Get()) return registered;
  engine::GameObject* holder = engine::GameObject::FindWithTag(kTag);
  ZBoozinga* found = holder ? holder->GetComponent<ZBoozinga>() : nullptr;
  if (found) instance_ = found;
  return found;
}

void ZBoozinga::Awake() {
  // A second manager destroys its whole object, not just this component. If GetInstance has
  // already registered this same manager, the test is false and it stays.
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
}

void ZBoozinga::OnDestroy() {
  // A discarded duplicate must not clear the registration of the manager that remains.
  if (instance_.Get() == this) instance_ = nullptr;
  for (auto& pool : pools_)
    if (pool) pool->OnDestroy(0);
}

ZPoolerObjects* ZBoozinga::Pool(Kind kind) {
  // The order must match the Kind enum, since kind indexes both this table and pools_.
  const engine::Ref<engine::GameObject>* templates[kKinds] = {&smallExplosion, &smallSpikes, &smallSparkles,
                                                             &bigExplosion,   &bossExplosion, &bigSparkles};
  engine::GameObject* source = templates[kind]->Get();
  if (!source) return nullptr;
  auto& pool = pools_[kind];
  // Built on first request, so unused kinds cost nothing. The pool keeps the template it was built
  // with; assigning another one later does not rebuild it.
  if (!pool) pool = std::make_unique<ZPoolerObjects>(source, 0);
  return pool.get();
}

engine::GameObject* ZBoozinga::Activate(Kind kind, const engine::Vector3& position, float minSize, float maxSize,
                                        engine::Transform* parent) {
  ZBoozinga* manager = GetInstance();
  ZPoolerObjects* pool = manager ? manager->Pool(kind) : nullptr;
  engine::GameObject* effect = pool ? pool->GetPooledObject() : nullptr;
  if (!effect) return nullptr;
  effect->transform().SetParent(parent, true);
  effect->transform().SetPosition(position);
  // One draw scales all three axes, so proportions hold. With a parent of scale 2, a draw of 1.5
  // shows at world size 3.
  effect->transform().SetLocalScale(engine::Vector3(1, 1, 1) * engine::Random::Range(minSize, maxSize));
  // Switched on last, so that anything starting on activation finds the parent, position and size
  // already set.
  effect->SetActive(true);
  ++manager->activations_;
  return effect;
}

engine::GameObject* ZBoozinga::ActivateFixed(Kind kind, const engine::Vector3& position, float size,
                                             engine::Transform* parent) {
  ZBoozinga* manager = GetInstance();
  ZPoolerObjects* pool = manager ? manager->Pool(kind) : nullptr;
  engine::GameObject* effect = pool ? pool->GetPooledObject() : nullptr;
  if (!effect) return nullptr;
  // Detached first, the local scale is the world scale; re-parenting keeps it.
  effect->transform().SetParent(nullptr, true);
  // With size 3 and a parent of scale 2, re-parenting turns the local scale into 1.5 and the world
  // size stays 3.
  effect->transform().SetLocalScale(engine::Vector3(1, 1, 1) * size);
  effect->transform().SetParent(parent, true);
  effect->transform().SetPosition(position);
  effect->SetActive(true);
  ++manager->activations_;
  return effect;
}

// The fixed-size overloads have no default parent: pass one explicitly, null included, to select
// them.
engine::GameObject* ZBoozinga::ActivateSmallBoom(const engine::Vector3& p, float size, engine::Transform* parent) { return ActivateFixed(kSmall, p, size, parent); }
engine::GameObject* ZBoozinga::ActivateSpikesBoom(const engine::Vector3& p, float size, engine::Transform* parent) { return ActivateFixed(kSpikes, p, size, parent); }
engine::GameObject* ZBoozinga::ActivateSmallSparkles(const engine::Vector3& p, float size, engine::Transform* parent) { return ActivateFixed(kSmallSparkles, p, size, parent); }

engine::GameObject* ZBoozinga::ActivateSmallBoom(const engine::Vector3& p, float a, float b, engine::Transform* parent) { return Activate(kSmall, p, a, b, parent); }
engine::GameObject* ZBoozinga::ActivateSpikesBoom(const engine::Vector3& p, float a, float b, engine::Transform* parent) { return Activate(kSpikes, p, a, b, parent); }
engine::GameObject* ZBoozinga::ActivateSmallSparkles(const engine::Vector3& p, float a, float b, engine::Transform* parent) { return Activate(kSmallSparkles, p, a, b, parent); }
engine::GameObject* ZBoozinga::ActivateBigBoom(const engine::Vector3& p, float a, float b, engine::Transform* parent) { return Activate(kBig, p, a, b, parent); }
engine::GameObject* ZBoozinga::ActivateBossBoom(const engine::Vector3& p, float a, float b, engine::Transform* parent) { return Activate(kBoss, p, a, b, parent); }
engine::GameObject* ZBoozinga::ActivateBigSparkles(const engine::Vector3& p, float a, float b, engine::Transform* parent) { return Activate(kBigSparkles, p, a, b, parent); }

engine::GameObject* ZBoozinga::ActivateSmall(ESmallExplosion kind, const engine::Vector3& position, float minSize, float maxSize,
                                             engine::Transform* parent) {
  switch (kind) {
    case ESmallExplosion::small: return ActivateSmallBoom(position, minSize, maxSize, parent);
    case ESmallExplosion::spikes: return ActivateSpikesBoom(position, minSize, maxSize, parent);
    case ESmallExplosion::sparkles: return ActivateSmallSparkles(position, minSize, maxSize, parent);
    case ESmallExplosion::none: break;
  }
  return nullptr;
}

engine::GameObject* ZBoozinga::ActivateBig(EBigExplosion kind, const engine::Vector3& position, float minSize, float maxSize,
                                           engine::Transform* parent) {
  switch (kind) {
    case EBigExplosion::big: return ActivateBigBoom(position, minSize, maxSize, parent);
    case EBigExplosion::bigBoss: return ActivateBossBoom(position, minSize, maxSize, parent);
    // Draws on the big sparkles pool, separate from the one behind ESmallExplosion::sparkles.
    case EBigExplosion::sparkles: return ActivateBigSparkles(position, minSize, maxSize, parent);
    case EBigExplosion::none: break;
  }
  return nullptr;
}

}  // namespace spacetd
