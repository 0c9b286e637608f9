// ToggleGroup: keeps at most one of its toggles on (tabs, radio buttons).
#pragma once
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace engine {

class Toggle;

class ToggleGroup : public Component {
  ENGINE_COMPONENT(ToggleGroup)
 public:
  /// Off: one toggle is always on (clicking the one that is on keeps it on).
  bool allowSwitchOff = false;

  /// Turns every other toggle of the group off (notifying them when asked).
  void NotifyToggleOn(Toggle* toggle, bool notify = true);
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool notify = true);
  /// Without switch-off: turns the first toggle on if none is, and all but the first on one off.
  void EnsureValidState();

  void RegisterToggle(Toggle* toggle);
  void UnregisterToggle(Toggle* toggle);

  void Start() override { EnsureValidState(); }

 private:
  std::vector<Toggle*> Toggles() const;
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine
