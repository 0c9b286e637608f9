// CanvasGroupAnimation: fades a set of canvas groups in or out together, on real time.
#pragma once
#include <vector>

#include "frontend/RealTimeTween.h"
#include "platform/ui/CanvasGroup.h"

namespace spacetd {

class CanvasGroupAnimation : public RealTimeTween {
  ENGINE_COMPONENT(CanvasGroupAnimation)
 public:
  std::vector<engine::Ref<engine::CanvasGroup>> groups;
  float playTime = 0.25f;
  bool _isHiding = false;

  void SetHided(bool value);
  void SetGroupAlpha(float p);

 protected:
  void ApplyProgress(float p) override { SetGroupAlpha(p); }
};

}  // namespace spacetd
