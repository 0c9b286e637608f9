// LayoutGroup: which children are laid out, alignment and placing a child along one axis.
#include "platform/ui/LayoutGroup.h"

#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

namespace engine {

// Supplies what child-arranging components share: choosing the children, holding the measured
// totals and turning a position along an axis into anchors and offsets. While enabled, a group is
// registered with LayoutRebuilder, which compares its LayoutSignature to decide when layout must
// run again. The horizontal input pass refills children_, and later steps read that list through
// rectChildren until the next pass.
void LayoutGroup::OnEnable() { LayoutRebuilder::Register(this); }
void LayoutGroup::OnDisable() { LayoutRebuilder::Unregister(this); }

// Adds a RectTransform when the object has none, which is why the code below uses the result
// without a null test.
RectTransform* LayoutGroup::rectTransform() const { return RectTransform::Of(gameObject()); }

void LayoutGroup::CalculateLayoutInputHorizontal() {
  children_.clear();
  Transform* t = transform();
  for (int i = 0; i < t->childCount(); ++i) {
    GameObject* child = t->GetChild(i)->gameObject();
    if (!child->activeInHierarchy() || child->IsDestroying() || LayoutUtility::IgnoresLayout(child)) continue;
    if (RectTransform* rect = child->GetComponent<RectTransform>()) children_.emplace_back(rect);
  }
}

std::vector<RectTransform*> LayoutGroup::rectChildren() const {
  std::vector<RectTransform*> out;
  // Refs that no longer resolve are skipped, so a child destroyed since the last pass does not
  // reach the caller.
  for (const Ref<RectTransform>& ref : children_)
    if (RectTransform* rect = ref.Get()) out.push_back(rect);
  return out;
}

uint64_t LayoutGroup::LayoutSignature() const {
  LayoutHasher h;
  h.Add(padding.left);
  h.Add(padding.right);
  h.Add(padding.top);
  h.Add(padding.bottom);
  h.Add(static_cast<int>(childAlignment));
  HashSettings(h);
  h.Add(rectTransform()->rect().size());
  // Walks the real children rather than children_, so one added since the last pass is noticed.
  // They are hashed in sibling order, so reordering them also changes the signature.
  Transform* t = transform();
  for (int i = 0; i < t->childCount(); ++i)
    if (const RectTransform* rect = t->GetChild(i)->gameObject()->GetComponent<RectTransform>()) h.AddChild(rect);
  return h.value();
}

void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
  totalMin_[axis] = min;
  totalPreferred_[axis] = preferred;
  totalFlexible_[axis] = flexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
  return axis == 0 ? HorizontalFraction(childAlignment) : VerticalFractionFromTop(childAlignment);
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  float padded = requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  // With a width of 200, padding of 10 on each side, 100 required and centred alignment, the
  // surplus is 80 and the start is 10 + 40 = 50. When children need too much room the surplus is
  // negative, and centred content overflows on both sides.
  float surplus = rectTransform()->rect().size()[axis] - padded;
  return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float position, float scaleFactor) {
  SetChildAlongAxis(child, axis, position, child->sizeDelta()[axis], scaleFactor);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float position, float size, float scaleFactor) {
  // With both anchors on one point, sizeDelta is the size itself and does not depend on the
  // group's size.
  child->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
  Vector2 sizeDelta = child->sizeDelta();
  sizeDelta[axis] = size;
  child->SetSizeDelta(sizeDelta);
  Vector2 anchored = child->anchoredPosition();
  float pivot = child->pivot()[axis];
  // Converts an edge distance into a pivot position. For position 20, size 40, pivot 0.5 and scale
  // 1, x becomes 40 and y becomes -40, negative because y points up while positions count down
  // from the top. The scale affects only the distance from edge to pivot.
  anchored[axis] = axis == 0 ? position + size * pivot * scaleFactor : -position - size * (1.0f - pivot) * scaleFactor;
  child->SetAnchoredPosition(anchored);
}

}  // namespace engine
