// ContentSizeFitter: fitting the element to its content.
#include "platform/ui/ContentSizeFitter.h"

#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

namespace engine {

// Registered only while enabled, so a disabled fitter leaves the element at its last size.
void ContentSizeFitter::OnEnable() { LayoutRebuilder::Register(this); }
void ContentSizeFitter::OnDisable() { LayoutRebuilder::Unregister(this); }

RectTransform* ContentSizeFitter::rectTransform() const { return RectTransform::Of(gameObject()); }

// `axis` is 0 for horizontal and 1 for vertical, and the cast to EAxis relies on the same
// numbering. An unconstrained axis returns before the size is touched.
void ContentSizeFitter::Fit(int axis) {
  EFitMode mode = axis == 0 ? horizontalFit : verticalFit;
  if (mode == EFitMode::Unconstrained) return;
  RectTransform* rect = rectTransform();
  float size = mode == EFitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis) : LayoutUtility::GetPreferredSize(rect, axis);
  rect->SetSizeWithCurrentAnchors(static_cast<EAxis>(axis), size);
}

// Hashes what the fit depends on: both modes, this element, the parent's size and the direct
// children. A new input to Fit belongs here too.
uint64_t ContentSizeFitter::LayoutSignature() const {
  LayoutHasher h;
  h.Add(static_cast<int>(horizontalFit));
  h.Add(static_cast<int>(verticalFit));
  const RectTransform* rect = rectTransform();
  h.AddChild(rect);
  if (const RectTransform* parent = rect->parentRect()) h.Add(parent->rect().size());
  Transform* t = transform();
  // Children without a RectTransform add nothing to the hash.
  for (int i = 0; i < t->childCount(); ++i)
    if (const RectTransform* child = t->GetChild(i)->gameObject()->GetComponent<RectTransform>()) h.AddChild(child);
  return h.value();
}

}  // namespace engine
