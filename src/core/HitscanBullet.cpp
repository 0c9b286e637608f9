// HitscanBullet.
#include "core/HitscanBullet.h"

#include "core/ZHealth.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Shader.h"

namespace spacetd {

// Resolves the whole shot at the moment it is enabled: one cast ahead sets the line's length, the
// hit effect and the damage, and later fixed updates only lower the opacity. Awake first caches
// the material's colour and texture scale, which the drawing methods then vary.
void HitscanBullet::Awake() {
  colorId_ = engine::Shader::PropertyToID("_Color");
  if (engine::LineRenderer* line = lineRenderer.Get()) {
    std::shared_ptr<engine::Material> material = line->material();
    color_ = material->GetColor(colorId_);
    tileVector_ = material->mainTextureScale();
  }
}

void HitscanBullet::DrawLine(float length) {
  f = length;
  engine::LineRenderer* line = lineRenderer.Get();
  if (!line) return;
  if (line->positionCount() < 1) line->SetPositionCount(2);
  line->SetPosition(0, engine::Vector3(0, 0, length));
  // The texture repeats with length instead of stretching: 50 units at 10 per repeat give 5
  // repeats.
  tileVector_.x = length / tilePerUnit;
  line->material()->SetMainTextureScale(tileVector_);
}

void HitscanBullet::SetAlpha(float alpha) {
  if (engine::LineRenderer* line = lineRenderer.Get()) line->material()->SetColor(colorId_, color_.WithAlpha(alpha));
}

void HitscanBullet::OnEnable() {
  ZBullet::OnEnable();
  engine::RaycastResult struck;
  if (CastAhead(raycastDistance, struck)) {
    DrawLine(struck.distance);
    // The effect shows on whatever was struck, even when the side rule then spares it from damage.
    ShowHitEffect(struck.point, false);
    if (PassesSideRule(*struck.collider)) {
      if (ZHealth* health = RootHealth(struck)) {
        h = health;
        killed = health->AddDamage(DamageOwner, damageType, damage, struck.collider);
        // Only shots owned by the player report their hit, together with whether it killed.
        if (DamageOwner == EOwner::Player) PlayerHitted(killed, health);
      }
    }
  } else {
    DrawLine(raycastDistance);
  }
  timer.Activate(lifeTime);
  // Undoes the fade left on the material by an earlier use of this object.
  SetAlpha(1);
}

// The shot neither moves nor looks again: it only fades until its life ends it.
void HitscanBullet::FixedUpdate() { SetAlpha(1 - timer.Progress()); }

}  // namespace spacetd
