// BasicAISettings: the scene's enemy settings: the box enemy waves spawn in.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class BasicAISettings : public engine::Component {
  ENGINE_COMPONENT(BasicAISettings)
 public:
  engine::Ref<engine::Transform> spawnBox;
};

}  // namespace spacetd
