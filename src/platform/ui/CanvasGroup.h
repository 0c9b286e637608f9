// CanvasGroup: fades, locks or lets the pointer through a whole branch of the interface.
#pragma once
#include "platform/engine/GameObject.h"

namespace engine {

/// What the groups above an element allow, multiplied down the tree.
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};

class CanvasGroup : public Component {
  ENGINE_COMPONENT(CanvasGroup)
 public:
  /// Multiplies the alpha of everything below (0 hides it from sight but not from the pointer).
  float alpha = 1.0f;
  /// Off: selectables below still block the pointer but do not react.
  bool interactable = true;
  /// Off: the pointer passes through everything below.
  bool blocksRaycasts = true;
  /// On: the groups above this one have no say below it.
  bool ignoreParentGroups = false;

  /// Folds this group into the state coming from above.
  GroupState Apply(const GroupState& above) const;
  /// The state at `object` from every enabled group at or above it.
  static GroupState StateAt(const GameObject* object);
};

}  // namespace engine
