// EffectsManager and WarpTime: stand-ins for the warp portals until the warp effects are built.
// A portal is an empty object that stands where the effect would play: a timed one goes after
// its lifetime, an open-ended one when it is closed. The manager counts what it was asked for.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"

namespace spacetd {

class WarpTime : public engine::Component {
  ENGINE_COMPONENT(WarpTime)
 public:
  float warpTime = 3;
  bool infinite = false;
  engine::Color color{0, 0, 0, 0};
  /// Closes an open-ended portal.
  void CloseWarp();
};

class EffectsManager : public engine::Component {
  ENGINE_COMPONENT(EffectsManager)
 public:
  /// The scene's manager, made on a new object when the scene has none.
  static EffectsManager* GetInstance();

  /// A portal that closes by itself after `warpTime` seconds.
  void WarpEffect(const engine::Vector3& position, const engine::Quaternion& rotation, float size, float warpTime,
                  const engine::Color& color);
  /// A portal that stays open until its CloseWarp.
  WarpTime* OpenWarp(const engine::Vector3& position, const engine::Quaternion& rotation, float size,
                     const engine::Color& color);

  int timedPortals = 0;
  int openedPortals = 0;
  int closedPortals = 0;

  void Awake() override;
  void OnDestroy() override;

 private:
  WarpTime* MakePortal(const engine::Vector3& position, const engine::Quaternion& rotation, float size,
                       const engine::Color& color);
  static inline engine::Ref<EffectsManager> instance_;
};

}  // namespace spacetd
