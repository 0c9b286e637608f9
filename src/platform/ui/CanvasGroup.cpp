// CanvasGroup: combining the groups of a branch.
#include "platform/ui/CanvasGroup.h"

#include <vector>

namespace engine {

// Alpha 0.5 under a state of 0.5 gives 0.25, or stays 0.5 with ignoreParentGroups on.
GroupState CanvasGroup::Apply(const GroupState& above) const {
  if (ignoreParentGroups) return {alpha, interactable, blocksRaycasts};
  return {above.alpha * alpha, above.interactable && interactable, above.blocksRaycasts && blocksRaycasts};
}

// Collects the chain upward, then folds it from the root down, so a group with ignoreParentGroups
// discards only what lies above it.
GroupState CanvasGroup::StateAt(const GameObject* object) {
  std::vector<const GameObject*> chain;
  for (const GameObject* go = object; go; go = go->parent()) chain.push_back(go);
  GroupState state;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (CanvasGroup* group : (*it)->GetComponents<CanvasGroup>())
      if (group->enabled()) state = group->Apply(state);
  return state;
}

}  // namespace engine
