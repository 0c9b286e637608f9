// ChargeLaser: a charging beam. A square of lines converges on a point ahead while the whole
// figure spins; when the lines meet, a cross effect lights up.
#pragma once
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/render/LineRenderer.h"

namespace spacetd {

class ChargeLaser : public engine::Component {
  ENGINE_COMPONENT(ChargeLaser)
 public:
  ChargeLaser() = default;
  ChargeLaser(const ChargeLaser& other);

  engine::Ref<engine::GameObject> laserPrefab;
  engine::Ref<engine::GameObject> crossEffect;
  engine::Ref<engine::Transform> rotationObject;
  float crossDistance = 4;
  float rectSize = 4;
  float chargeTime = 2;
  /// Degrees per second.
  float rotationSpeed = 90;
  int laserAmount = 4;

  float progress() const { return progress_; }
  const std::vector<engine::Ref<engine::LineRenderer>>& lines() const { return listLines_; }
  const std::vector<engine::Vector3>& starts() const { return listPos_; }

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void PlaceEnds();

  float speed_ = 0.5f;
  float progress_ = 0;
  engine::Vector3 crossPos_{0, 0, 4};
  std::vector<engine::Ref<engine::LineRenderer>> listLines_;
  std::vector<engine::Vector3> listPos_;
};

}  // namespace spacetd
