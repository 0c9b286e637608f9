// NetAmmoItem: a pooled look-alike of one of the master's rockets on the other players. It moves
// a fifth of the way each fixed step toward where the master last reported the rocket, carried
// forward by the report's age, and once the rocket is gone it fades: with a trail it hides its
// meshes and lingers until the trail has faded, without one it goes at once.
#pragma once
#include <vector>

#include "core/AmmoData.h"
#include "platform/engine/GameObject.h"

namespace engine {
class MeshRenderer;
class TrailRenderer;
}  // namespace engine

namespace spacetd {

class NetAmmoManager;

class NetAmmoItem : public engine::Component {
  ENGINE_COMPONENT(NetAmmoItem)
 public:
  static constexpr float kReports = 10;  ///< lists per second: a report's move times this is a velocity

  // [SECTION] Designer data
  float initialSpeed = 40;
  engine::Ref<engine::TrailRenderer> trail;

  // [SECTION] Run-time
  /// Game time after which the look-alike may be reused.
  float disableTime = 0;
  AmmoData ammoData;
  engine::Ref<NetAmmoManager> m_Manager;
  std::vector<engine::Ref<engine::MeshRenderer>> meshes;
  engine::Vector3 m_NetPosition{0, 0, 0};
  engine::Vector3 m_NetPrevPosition{0, 0, 0};
  /// Units per second.
  engine::Vector3 m_Direction{0, 0, 0};
  engine::Quaternion m_NetRotation = engine::Quat::Identity;
  float m_Speed = 0;

  /// Free for another rocket: switched off, or ended and its trail faded.
  bool Reusable(float now) const;
  /// A new report of its rocket.
  void Apply(const AmmoData& record);
  /// One smoothing step, `age` seconds after the report.
  void Step(float age);
  /// The rocket is gone: fade out (see above).
  void End(float now);
  void ShowMeshes(bool show);

  void Awake() override;
  void OnEnable() override;
};

}  // namespace spacetd
