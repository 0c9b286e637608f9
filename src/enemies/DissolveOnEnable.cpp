// DissolveOnEnable.
#include "enemies/DissolveOnEnable.h"

#include "enemies/ExplosionBlast.h"
#include "platform/engine/Time.h"
#include "platform/math/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"

namespace spacetd {

// Plays the death of one pooled copy, again from the start at each activation. OnEnable gathers
// the materials once through Init, resets the clock and schedules the switch-off; FixedUpdate then
// turns elapsed time into a progress value that drives the slice, the small explosions and, from 1
// on, a single big explosion with its optional blast. The caller sets dissolveTime before
// activation and the damage before the blast. Copying takes the settings alone: materials, body,
// timers and damage belong to each copy.
DissolveOnEnable::DissolveOnEnable(const DissolveOnEnable& other)
    : engine::Component(other),
      shipType(other.shipType),
      addExplosionImpulse(other.addExplosionImpulse),
      addExplosionDamage(other.addExplosionDamage),
      damageByHealth(other.damageByHealth),
      damageFactor(other.damageFactor),
      explosionDamage(other.explosionDamage),
      impulsePowerFactor(other.impulsePowerFactor),
      explosionRadiusFactor(other.explosionRadiusFactor),
      dissolveTime(other.dissolveTime),
      destroyMeshFactor(other.destroyMeshFactor),
      smallExplosion(other.smallExplosion),
      smallExpSecDelay(other.smallExpSecDelay),
      smallMinSize(other.smallMinSize),
      smallMaxSize(other.smallMaxSize),
      randomRadius(other.randomRadius),
      meshRandomPoint(other.meshRandomPoint),
      mesh(other.mesh),
      scaledRadius(other.scaledRadius),
      scaledTarget(other.scaledTarget),
      bigExplosion(other.bigExplosion),
      bigExpSize(other.bigExpSize),
      bigExpTime(other.bigExpTime),
      layerMask(other.layerMask) {}

void DissolveOnEnable::Awake() { propId_ = engine::Shader::PropertyToID("_SliceAmount"); }

// With the default factor of 0.33, a ship of 300 maximum health deals 99; with damageByHealth off
// the fixed explosionDamage is used.
void DissolveOnEnable::SetDamage(float maxHealth) { damage = damageByHealth ? damageFactor * maxHealth : explosionDamage; }

void DissolveOnEnable::Destroy() { gameObject()->SetActive(false); }

void DissolveOnEnable::Init() {
  // The copy is enabled again on each reuse, and without this guard its material list would grow
  // each time.
  if (initialized_) return;
  initialized_ = true;
  // Each renderer's own material copies, so that copies dissolve independently of each other.
  for (engine::Renderer* renderer : GetComponentsInChildren<engine::Renderer>(true))
    for (auto& material : renderer->materials()) mats_.push_back(material);
  rb_ = GetComponent<engine::Rigidbody>();
  if (meshRandomPoint && mesh) vertices_ = mesh->vertices();
}

void DissolveOnEnable::SetSlice(float value) {
  for (auto& material : mats_) material->SetFloat(propId_, value);
}

float DissolveOnEnable::SliceAmount() const { return mats_.empty() ? 0.0f : mats_.front()->GetFloat(propId_); }

void DissolveOnEnable::OnEnable() {
  Init();
  // A reused copy ended its last run fully sliced, so it would come back invisible.
  SetSlice(0);
  bigExpSpawned = false;
  scale = 0;
  startTime_ = engine::Time::time();
  timeSmall_ = startTime_ + smallExpSecDelay;
  destroy_ = Invoke([this] { Destroy(); }, dissolveTime + 3.0f);
}

// A copy switched off early would otherwise leave a timer that cuts its next use short.
void DissolveOnEnable::OnDisable() { StopRoutine(destroy_); }

engine::Vector3 DissolveOnEnable::SmallPoint() const {
  engine::Transform& self = *transform();
  if (meshRandomPoint && !vertices_.empty()) {
    const int index = engine::Random::Range(0, static_cast<int>(vertices_.size()));
    // Vertices are in the copy's local space, so the point follows its place, turn and scale.
    return self.TransformPoint(vertices_[static_cast<size_t>(index)]);
  }
  if (engine::Transform* target = scaledTarget.Get(); scaledRadius && target) {
    const engine::Vector3 onSphere = engine::Random::OnUnitSphere();
    // Half the scale gives the semi-axes: a target scaled (4, 2, 6) yields points on an ellipsoid
    // of 2, 1 and 3, turned with the target but centred on this copy.
    const engine::Vector3 ellipsoid = target->lossyScale() * 0.5f * onSphere;
    return self.position() + target->rotation() * ellipsoid;
  }
  return self.position() + engine::Random::InsideUnitSphere() * randomRadius;
}

void DissolveOnEnable::Blast() {
  ExplosionBlast blast;
  blast.center = transform()->position();
  blast.mass = rb_ ? rb_->mass : 1.0f;
  blast.radiusFactor = explosionRadiusFactor;
  blast.powerFactor = impulsePowerFactor;
  blast.layerMask = layerMask;
  blast.ownBody = rb_.Get();
  // Zero damage still leaves the impulse.
  blast.damage = addExplosionDamage ? damage : 0.0f;
  blast.shipType = shipType;
  blast.Apply();
}

void DissolveOnEnable::FixedUpdate() {
  const float now = engine::Time::time();
  // A dissolveTime of zero goes straight to the second phase and avoids a division by zero.
  scale = dissolveTime > 0 ? (now - startTime_) / dissolveTime : 1.0f;
  if (scale < 1) {
    if (smallExplosion != ESmallExplosion::none && now >= timeSmall_) {
      ZBoozinga::ActivateSmall(smallExplosion, SmallPoint(), smallMinSize, smallMaxSize, transform());
      // Stepping from the planned time, not from now, keeps the rhythm: a delay of 0.3 in a 2
      // second phase gives six explosions, at 0.3 to 1.8.
      timeSmall_ += smallExpSecDelay;
    }
    SetSlice(destroyMeshFactor * scale);
    return;
  }
  if (!bigExpSpawned) {
    bigExpSpawned = true;
    ZBoozinga::ActivateBig(bigExplosion, transform()->position(), bigExpSize, bigExpSize, transform());
    if (addExplosionImpulse) Blast();
  }
  // With the defaults, a scale of 1.1 gives 0.5 + 0.1 / 0.4 = 0.75. A bigExpTime of zero takes the
  // other branch, so it is never divided by.
  SetSlice(scale < 1 + bigExpTime ? destroyMeshFactor + (scale - 1) / bigExpTime : 1.0f);
}

}  // namespace spacetd
