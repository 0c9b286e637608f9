// ContentSizeFitter: sizes its own element to its minimum or preferred layout size.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/ui/LayoutInterfaces.h"

namespace engine {

class RectTransform;

// Registers with LayoutRebuilder while enabled; both layout passes go through Fit, which handles
// one axis at a time.
class ContentSizeFitter : public Component, public ILayoutController {
  ENGINE_COMPONENT(ContentSizeFitter)
 public:
  // Unconstrained leaves that axis as it is; the other two pick which LayoutUtility size is
  // applied.
  enum class EFitMode { Unconstrained, MinSize, PreferredSize };

  EFitMode horizontalFit = EFitMode::Unconstrained;
  EFitMode verticalFit = EFitMode::Unconstrained;

  void OnEnable() override;
  void OnDisable() override;
  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }
  // True because Fit resizes this element's own rectangle, not its children's.
  bool IsSelfController() const override { return true; }
  uint64_t LayoutSignature() const override;

 private:
  void Fit(int axis);
  RectTransform* rectTransform() const;
};

}  // namespace engine
