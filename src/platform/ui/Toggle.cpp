// Toggle and ToggleGroup.
#include "platform/ui/Toggle.h"

#include <algorithm>

#include "platform/ui/Graphic.h"
#include "platform/ui/ToggleGroup.h"

namespace engine {

// [SECTION] Toggle

ToggleGroup* Toggle::group() const { return group_.Get(); }

void Toggle::SetGroup(ToggleGroup* group) {
  // Leaving comes first, so a toggle is never listed in its old group and the new one together.
  if (ToggleGroup* old = group_.Get()) old->UnregisterToggle(this);
  group_ = group;
  // An inactive toggle only remembers its group; OnEnable registers it later.
  if (group && isActiveAndEnabled()) {
    group->RegisterToggle(this);
    if (isOn_) group->NotifyToggleOn(this);
  }
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (ToggleGroup* g = group_.Get()) g->RegisterToggle(this);
  ShowGraphic();
}

void Toggle::OnDisable() {
  if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(this);
  Selectable::OnDisable();
}

void Toggle::OnPointerClick(PointerEventData& data) {
  if (data.button != EPointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::Set(bool value, bool notify) {
  if (isOn_ == value) return;
  // Stored before the group is asked, so that AnyTogglesOn sees the new state.
  isOn_ = value;
  ToggleGroup* g = group_.Get();
  // The group steps in when this toggle turns on, or when it was the last one on and switching off
  // is not allowed. In the second case it goes straight back on.
  if (g && g->isActiveAndEnabled() && isActiveAndEnabled() && (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff))) {
    isOn_ = true;
    // This toggle must already be on here: the others, when switched off, then find one still on
    // and stay off.
    g->NotifyToggleOn(this, notify);
  }
  ShowGraphic();
  // Passes isOn_ rather than value, since the group may have turned the toggle back on.
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
  // Hides the mark through its canvas alpha, so the graphic itself stays enabled.
  if (Graphic* g = graphic.Get()) g->SetCanvasAlpha(isOn_ ? 1.0f : 0.0f);
}

// [SECTION] ToggleGroup

std::vector<Toggle*> ToggleGroup::Toggles() const {
  // Returns a separate list of the live toggles, so callers can loop over it while handlers
  // register or unregister.
  std::vector<Toggle*> out;
  for (const Ref<Toggle>& ref : toggles_)
    if (Toggle* t = ref.Get()) out.push_back(t);
  return out;
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
  if (std::find(toggles_.begin(), toggles_.end(), Ref<Toggle>(toggle)) == toggles_.end()) toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
  // Also drops references whose toggle no longer exists.
  toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(), [toggle](const Ref<Toggle>& r) { return !r || r.Get() == toggle; }),
                 toggles_.end());
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
  for (Toggle* other : Toggles()) {
    if (other == toggle) continue;
    if (notify)
      other->SetIsOn(false);
    else
      other->SetIsOnWithoutNotify(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const {
  for (Toggle* t : Toggles())
    if (t->isOn()) return true;
  return false;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : Toggles())
    if (t->isOn()) out.push_back(t);
  return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  bool keep = allowSwitchOff;
  // Lifted for the loop, as otherwise the last toggle would turn itself back on; the old setting
  // is restored afterwards.
  allowSwitchOff = true;
  for (Toggle* t : Toggles()) {
    if (notify)
      t->SetIsOn(false);
    else
      t->SetIsOnWithoutNotify(false);
  }
  allowSwitchOff = keep;
}

void ToggleGroup::EnsureValidState() {
  std::vector<Toggle*> toggles = Toggles();
  if (allowSwitchOff || toggles.empty()) return;
  if (!AnyTogglesOn()) toggles.front()->SetIsOn(true);
  std::vector<Toggle*> on = ActiveToggles();
  // The first one on, in registration order, stays on and the others are switched off.
  for (size_t i = 1; i < on.size(); ++i) on[i]->SetIsOn(false);
}

}  // namespace engine
