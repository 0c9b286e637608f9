// Selectable: the base of the controls (button, toggle, slider, input field): interactable flag,
// pointer state and the colour or sprite transitions of a target graphic.
#pragma once
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/math/Color.h"
#include "platform/ui/EventHandlers.h"

namespace engine {

class Graphic;
class Image;
class RectTransform;

enum class ETransition { None, ColorTint, SpriteSwap };
enum class ESelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

/// Tints multiplied into the target graphic (through its canvas colour, so its own colour stays).
struct ColorBlock {
  Color normalColor = Color::white;
  Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1.0f};
  Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1.0f};
  Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1.0f};
  Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
  float colorMultiplier = 1.0f;
  /// Real seconds to fade between tints (0: at once).
  float fadeDuration = 0.1f;
};

/// Sprites shown (through Image::overrideSprite) in each state; empty keeps the image's own.
struct SpriteState {
  std::string highlightedSprite;
  std::string pressedSprite;
  std::string selectedSprite;
  std::string disabledSprite;
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  ETransition transition = ETransition::ColorTint;
  ColorBlock colors;
  SpriteState spriteState;
  /// The graphic that shows the state; the object's own graphic when left empty.
  Ref<Graphic> targetGraphic;

  bool interactable() const { return interactable_; }
  /// Off: the control still blocks the pointer but ignores it, and shows the disabled state.
  void SetInteractable(bool value);
  /// interactable, and every CanvasGroup above allows interaction.
  bool IsInteractable() const;
  ESelectionState currentSelectionState() const;
  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }
  /// Makes this the event system's selected object.
  void Select();
  Image* image() const;
  RectTransform* rectTransform() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnPointerEnter(PointerEventData& data) override;
  void OnPointerExit(PointerEventData& data) override;
  void OnSelect() override;
  void OnDeselect() override;

 protected:
  /// Shows the current state (instant skips the fade).
  void RefreshState(bool instant = false);
  virtual void DoStateTransition(ESelectionState state, bool instant);

 private:
  bool interactable_ = true;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool hasSelection_ = false;
  bool shown_ = false;
  ESelectionState shownState_ = ESelectionState::Normal;
};

}  // namespace engine
