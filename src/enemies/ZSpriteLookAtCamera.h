// ZSpriteLookAtCamera: a sprite that keeps facing the main camera, optionally holding some axes:
// a locked axis looks at the sprite's own coordinate instead of the camera's.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class ZSpriteLookAtCamera : public engine::Component {
  ENGINE_COMPONENT(ZSpriteLookAtCamera)
 public:
  bool lockX = false, lockY = false, lockZ = false;

  void Update() override;

 private:
  engine::Ref<engine::Transform> player_;
  bool bound_ = false;
};

}  // namespace spacetd
