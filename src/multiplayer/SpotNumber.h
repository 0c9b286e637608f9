// SpotNumber: the small number that shows the player which spots of the shared station are
// theirs. It sits on a turret spot; its label lives on the match canvas and follows the spot on
// screen, a little above it. Hidden when the spot wakes; the warp-gate mode shows it on the
// player's own spots when the match starts.
#pragma once
#include "platform/engine/GameObject.h"

namespace spacetd {

class SpotNumber : public engine::Component {
  ENGINE_COMPONENT(SpotNumber)
 public:
  /// The label that draws the number.
  engine::Ref<engine::GameObject> spriteNumber;
  /// How far above the spot the number stands, in world units.
  float height = 0.5f;

  bool IsNumberVisible() const;
  void SetVisibility(bool visible);

  void Awake() override { SetVisibility(false); }
  void LateUpdate() override;
  void OnDestroy() override;
};

}  // namespace spacetd
