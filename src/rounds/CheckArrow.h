// CheckArrow: the tutorial arrow of the first rounds. Each time its object is shown it shows the
// arrow in the first three rounds of the first level, or of a survival run, and hides it later.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class CheckArrow : public engine::Component {
  ENGINE_COMPONENT(CheckArrow)
 public:
  static constexpr int kTutorialRounds = 3;
  engine::Ref<engine::GameObject> arrow;

  /// Whether the arrow belongs to the round being played.
  static bool InTutorial();
  void OnEnable() override;
};

}  // namespace spacetd
