// FpsDisplay: the frame-rate label. The frame time is smoothed (a tenth of each difference) and
// shown as whole frames per second.
#pragma once
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"

namespace spacetd {

class FpsDisplay : public engine::Component {
  ENGINE_COMPONENT(FpsDisplay)
 public:
  engine::Ref<engine::Text> text;
  float deltaTime = 0;
  float fps = 0;

  /// One frame of `frameSeconds` real time.
  void Tick(float frameSeconds);
  static std::string Format(float fps);

  void Update() override;
};

}  // namespace spacetd
