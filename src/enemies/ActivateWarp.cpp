// ActivateWarp.
#include "enemies/ActivateWarp.h"

#include "core/CampaignProgress.h"
#include "enemies/EffectsManager.h"
#include "platform/engine/Transform.h"
#include "platform/render/Renderer.h"

namespace spacetd {

// Opens a warp portal as the ship is enabled. OnEnable first calls Setup, which works out the
// portal's size and distance once and keeps them for later enablings.
void ActivateWarp::Setup() {
  if (initiated_) return;
  // Set before measuring, so a ship without a renderer is not searched again and keeps size and
  // distance 0.
  initiated_ = true;
  if (fixedSize) {
    warpSize_ = warpSize * sizeFactor;
    return;
  }
  engine::Renderer* renderer = nullptr;
  for (int i = 0; i < transform()->childCount() && !renderer; ++i)
    renderer = transform()->GetChild(i)->gameObject()->GetComponentInChildren<engine::Renderer>(true);
  if (!renderer) return;
  // Half the bounds' diagonal times the z scale: a 6 x 6 x 3 box at scale 1 gives 4.5, hence size
  // 1.5 at sizeFactor 1.
  dist_ = engine::Vec3::Magnitude(renderer->bounds().size()) * 0.5f * transform()->localScale().z;
  warpSize_ = sizeFactor * dist_ / 3.0f;
}

void ActivateWarp::OnEnable() {
  Setup();
  if (!warpOnEnable) return;
  EffectsManager* effects = EffectsManager::GetInstance();
  if (!effects) return;  // a scene without portals (a stand-alone test stage)
  engine::Transform& ship = *transform();
  effects->WarpEffect(ship.position() + ship.forward() * dist_, ship.rotation(), warpSize_, warpTime,
                                            setColor ? color : CampaignProgress::WarpColor);
}

}  // namespace spacetd
