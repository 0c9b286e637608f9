// EffectsManager: the scene's keeper of warp portals and of the pop-up effects shown where a ship
// pops into view. A portal opens for a fixed time (one ship) or until it is closed (a wave's gate).
// Pools never run dry: many portals at once make more copies.
#pragma once
#include <memory>

#include "core/ZPoolerObjects.h"
#include "enemies/WarpTime.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"

namespace spacetd {

class EffectsManager : public engine::Component {
  ENGINE_COMPONENT(EffectsManager)
 public:
  EffectsManager() = default;
  /// A copy starts without pools: the pools belong to the original.
  EffectsManager(const EffectsManager& other);

  /// Portal template, carrying a WarpTime. Without one the manager uses a bare portal (no effect).
  engine::Ref<engine::GameObject> warpEffect;
  /// Pop-up template (optional).
  engine::Ref<engine::GameObject> popupShipEffect;

  /// The scene's manager, set up on first use; made on a new object when the scene has none.
  static EffectsManager* GetInstance();

  /// A portal that closes by itself `warpTime` seconds after opening.
  void WarpEffect(const engine::Vector3& position, const engine::Quaternion& rotation, float size, float warpTime,
                  const engine::Color& color);
  /// A portal that stays open until its CloseWarp.
  WarpTime* OpenWarp(const engine::Vector3& position, const engine::Quaternion& rotation, float size,
                     const engine::Color& color);
  /// A pop-up effect; nothing in a scene without a pop-up template.
  void PopupShipEffect(const engine::Vector3& position, const engine::Quaternion& rotation, float scale);

  /// What the manager was asked for since the scene started.
  int timedPortals = 0;
  int openedPortals = 0;
  int closedPortals = 0;

  ZPoolerObjects* warpPooler() const { return warpPooler_.get(); }

  void Awake() override;
  void OnDestroy() override;

 private:
  void Setup();
  WarpTime* TakePortal(const engine::Vector3& position, const engine::Quaternion& rotation, float size,
                       const engine::Color& color);

  bool initiated_ = false;
  std::unique_ptr<ZPoolerObjects> warpPooler_;
  std::unique_ptr<ZPoolerObjects> popupShipPooler_;
  engine::Ref<engine::GameObject> bareTemplate_;
  static inline engine::Ref<EffectsManager> instance_;
};

}  // namespace spacetd
