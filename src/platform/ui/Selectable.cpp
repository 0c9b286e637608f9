// Selectable: states and transitions.
#include "platform/ui/Selectable.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace engine {

// Keeps a control's look in step with how it is being used. Pointer and selection events only set
// flags; one function derives a single state from those flags and from whether the control is
// interactable, and a refresh step starts a transition when that state differs from the one last
// shown. The refresh also runs every frame, which catches changes that arrive without an event.
// Enabling forces an immediate transition, and disabling drops the flags and restores the graphic.
void Selectable::SetInteractable(bool value) {
  if (interactable_ == value) return;
  interactable_ = value;
  if (!value && hasSelection_)
    if (EventSystem* system = EventSystem::current(); system && system->currentSelectedGameObject() == gameObject())
      system->SetSelectedGameObject(nullptr);
  RefreshState();
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::StateAt(gameObject()).interactable; }

// The order of the tests is the priority. A control that is held, selected and hovered shows
// Pressed; after release it shows Selected, and Highlighted appears only once the selection is
// gone.
ESelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return ESelectionState::Disabled;
  if (pointerDown_) return ESelectionState::Pressed;
  if (hasSelection_) return ESelectionState::Selected;
  if (pointerInside_) return ESelectionState::Highlighted;
  return ESelectionState::Normal;
}

// Does nothing while the event system is in the middle of a selection change, so a selection
// handler calling this cannot start a nested one.
void Selectable::Select() {
  if (EventSystem* system = EventSystem::current(); system && !system->alreadySelecting()) system->SetSelectedGameObject(gameObject());
}

Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic.Get()); }

RectTransform* Selectable::rectTransform() const { return RectTransform::Of(gameObject()); }

// A graphic assigned beforehand is kept; otherwise the one on the same object is used.
void Selectable::Awake() {
  RectTransform::Of(gameObject());
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  // Forgetting the shown state makes the refresh act even if the state is the same as before, and
  // the instant flag skips the fade on appearing.
  shown_ = false;
  RefreshState(true);
}

void Selectable::OnDisable() {
  // Flags left set would bring the control back pressed or highlighted when it is enabled again,
  // even though the pointer may have gone.
  pointerInside_ = pointerDown_ = hasSelection_ = false;
  shown_ = false;
  // Back to the graphic's own look while the control is away.
  if (Graphic* g = targetGraphic.Get()) {
    if (transition == ETransition::ColorTint) g->SetCanvasColor(Color::white);
    if (transition == ETransition::SpriteSwap)
      if (Image* img = image()) img->overrideSprite.clear();
  }
}

// Canvas groups above may change at any time, so the state is checked every frame.
void Selectable::Update() { RefreshState(); }

// Called every frame, so the comparison with the shown state is what keeps a running fade from
// being restarted each time. While the control is inactive the flags may still change, but nothing
// is shown.
void Selectable::RefreshState(bool instant) {
  if (!isActiveAndEnabled()) return;
  ESelectionState state = currentSelectionState();
  if (shown_ && state == shownState_) return;
  shown_ = true;
  shownState_ = state;
  DoStateTransition(state, instant);
}

// Without a target graphic nothing is drawn, yet the caller has already recorded the state as
// shown. A graphic assigned later therefore gets its look at the next state change or enabling.
void Selectable::DoStateTransition(ESelectionState state, bool instant) {
  Graphic* g = targetGraphic.Get();
  if (!g) return;
  if (transition == ETransition::ColorTint) {
    Color tint = state == ESelectionState::Highlighted ? colors.highlightedColor
                 : state == ESelectionState::Pressed   ? colors.pressedColor
                 : state == ESelectionState::Selected  ? colors.selectedColor
                 : state == ESelectionState::Disabled  ? colors.disabledColor
                                                       : colors.normalColor;
    g->CrossFadeColor(tint * colors.colorMultiplier, instant ? 0.0f : colors.fadeDuration, true, true);
  } else if (transition == ETransition::SpriteSwap) {
    // Swapping needs the target to be an Image; any other graphic is left as it is.
    if (Image* img = image()) {
      img->overrideSprite = state == ESelectionState::Highlighted ? spriteState.highlightedSprite
                            : state == ESelectionState::Pressed   ? spriteState.pressedSprite
                            : state == ESelectionState::Selected  ? spriteState.selectedSprite
                            : state == ESelectionState::Disabled  ? spriteState.disabledSprite
                                                                  : std::string();
    }
  }
}

void Selectable::OnPointerDown(PointerEventData& data) {
  if (data.button != EPointerButton::Left) return;
  // Selection comes before the pressed flag, so it may pass through the selected look before the
  // refresh below settles on Pressed.
  if (IsInteractable()) Select();
  // Recorded even when the control is not interactable. Disabled outranks it for now, but if the
  // control becomes interactable while the button is still held, it shows Pressed.
  pointerDown_ = true;
  RefreshState();
}

void Selectable::OnPointerUp(PointerEventData& data) {
  if (data.button != EPointerButton::Left) return;
  pointerDown_ = false;
  RefreshState();
}

// The flag is kept up to date in every state, so the highlight is right as soon as a
// higher-ranking state ends.
void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  RefreshState();
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  RefreshState();
}

void Selectable::OnSelect() {
  hasSelection_ = true;
  RefreshState();
}

void Selectable::OnDeselect() {
  hasSelection_ = false;
  RefreshState();
}

}  // namespace engine
