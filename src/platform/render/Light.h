// Light: a directional, point or spot light the backend shades with.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"

namespace engine {

enum class ELightType { Directional, Point, Spot };
enum class ELightShadows { None, Hard, Soft };

/// A directional light shines along its object's forward axis; point and spot lights reach
/// `range` units from the object (a spot within spotAngle degrees of forward, full cone).
class Light : public Component {
  ENGINE_COMPONENT(Light)
 public:
  Light() = default;
  Light(const Light&) = default;
  ~Light() override;

  ELightType type = ELightType::Directional;
  Color color = Color::white;
  float intensity = 1.0f;
  float range = 10.0f;
  float spotAngle = 30.0f;
  ELightShadows shadows = ELightShadows::None;
  int cullingMask = -1;

  Vector3 direction() const { return transform()->forward(); }

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
