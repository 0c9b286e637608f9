// HorizontalOrVerticalLayoutGroup: summing children along and across, then placing them.
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

namespace engine {

// Measures children and places them in a row or a column, with the same code serving both axes.
// CalcAlongAxis adds sizes up along the main axis, or takes the largest across it, and stores the
// totals for the group. SetChildrenAlongAxis reads those totals back to share out the room, so the
// calculation for an axis must run before its placement. Both passes get each child's sizes from
// GetChildSizes, which keeps measurement and placement in agreement.
void HorizontalOrVerticalLayoutGroup::HashSettings(LayoutHasher& h) const {
  h.Add(spacing);
  h.Add(childForceExpandWidth);
  h.Add(childForceExpandHeight);
  h.Add(childControlWidth);
  h.Add(childControlHeight);
  h.Add(childScaleWidth);
  h.Add(childScaleHeight);
  h.Add(reverseArrangement);
}

std::vector<RectTransform*> HorizontalOrVerticalLayoutGroup::OrderedChildren() const {
  std::vector<RectTransform*> children = rectChildren();
  // The reversal works on a local copy, so the group's own child list keeps its order.
  if (reverseArrangement) std::reverse(children.begin(), children.end());
  return children;
}

HorizontalOrVerticalLayoutGroup::ChildSizes HorizontalOrVerticalLayoutGroup::GetChildSizes(const RectTransform* child, int axis,
                                                                                           bool controlSize, bool forceExpand) const {
  ChildSizes sizes{};
  if (!controlSize) {
    // An uncontrolled child reports its own size as both min and preferred, so lack of room never
    // shrinks its share.
    sizes.min = sizes.preferred = child->sizeDelta()[axis];
    sizes.flexible = 0.0f;
  } else {
    sizes.min = LayoutUtility::GetMinSize(child, axis);
    sizes.preferred = LayoutUtility::GetPreferredSize(child, axis);
    sizes.flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  // Forced expansion only raises the weight to 1; a child that asks for 3 keeps 3.
  if (forceExpand) sizes.flexible = std::max(sizes.flexible, 1.0f);
  return sizes;
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
  bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float totalMin = combinedPadding;
  float totalPreferred = combinedPadding;
  float totalFlexible = 0.0f;
  // True when this axis is not the one the children follow: a row (false) is across on axis 1, a
  // column (true) on axis 0.
  bool across = isVertical != (axis == 1);
  std::vector<RectTransform*> children = OrderedChildren();
  for (RectTransform* child : children) {
    ChildSizes s = GetChildSizes(child, axis, controlSize, forceExpand);
    if (useScale) {
      float scale = child->transform()->localScale()[axis];
      s.min *= scale;
      s.preferred *= scale;
      s.flexible *= scale;
    }
    if (across) {
      totalMin = std::max(s.min + combinedPadding, totalMin);
      totalPreferred = std::max(s.preferred + combinedPadding, totalPreferred);
      totalFlexible = std::max(s.flexible, totalFlexible);
    } else {
      // Each child brings a spacing with it and the surplus one is removed after the loop:
      // children of 50 and 70 with spacing 10 total 140, then 130.
      totalMin += s.min + spacing;
      totalPreferred += s.preferred + spacing;
      totalFlexible += s.flexible;
    }
  }
  if (!across && !children.empty()) {
    totalMin -= spacing;
    totalPreferred -= spacing;
  }
  // Preferred must not fall below min, because the placement step interpolates between the two
  // totals.
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  float size = rectTransform()->rect().size()[axis];
  bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
  bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float alignment = GetAlignmentOnAxis(axis);
  float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  bool across = isVertical != (axis == 1);
  std::vector<RectTransform*> children = OrderedChildren();
  auto scaleOf = [&](const RectTransform* child) { return useScale ? child->transform()->localScale()[axis] : 1.0f; };

  if (across) {
    float innerSize = size - combinedPadding;
    for (RectTransform* child : children) {
      ChildSizes s = GetChildSizes(child, axis, controlSize, forceExpand);
      float scale = scaleOf(child);
      // With 200 of inner room, a child with min 50 and preferred 120 gets 120, or the full 200 if
      // it is flexible. The min wins even when the room is smaller, so the child may then
      // overflow.
      float required = Mathf::Clamp(innerSize, s.min, s.flexible > 0.0f ? size : s.preferred);
      float start = GetStartOffset(axis, required * scale);
      if (controlSize) {
        SetChildAlongAxis(child, axis, start, required, scale);
      } else {
        // The child keeps its own size and is shifted inside the space reserved for it, by the
        // group's alignment.
        float offsetInCell = (required - child->sizeDelta()[axis]) * alignment;
        SetChildAlongAxis(child, axis, start + offsetInCell, scale);
      }
    }
    return;
  }

  float position = static_cast<float>(axis == 0 ? padding.left : padding.top);
  float flexibleMultiplier = 0.0f;
  // Room beyond the preferred total goes to flexible children by weight: size 300, preferred 200
  // and total flexible 2 give a multiplier of 50, so a child of weight 1 grows by 50. With no
  // flexible child, the whole block is aligned instead.
  float surplus = size - GetTotalPreferredSize(axis);
  if (surplus > 0.0f) {
    if (GetTotalFlexibleSize(axis) == 0.0f)
      position = GetStartOffset(axis, GetTotalPreferredSize(axis) - combinedPadding);
    else
      flexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
  }
  // Below the preferred total, children shrink from preferred towards min together.
  float minMaxLerp = 0.0f;
  // The test avoids dividing by zero when the totals are equal. For totals of 100 and 200 in a
  // size of 150 the factor is 0.5, so a child of min 40 and preferred 80 gets 60.
  if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
    minMaxLerp = Mathf::Clamp01((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
  for (RectTransform* child : children) {
    ChildSizes s = GetChildSizes(child, axis, controlSize, forceExpand);
    float scale = scaleOf(child);
    float childSize = Mathf::Lerp(s.min, s.preferred, minMaxLerp) + s.flexible * flexibleMultiplier;
    if (controlSize) {
      SetChildAlongAxis(child, axis, position, childSize, scale);
    } else {
      float offsetInCell = (childSize - child->sizeDelta()[axis]) * alignment;
      SetChildAlongAxis(child, axis, position + offsetInCell, scale);
    }
    // The scale affects only the room the child takes up, and only when childScale is on for this
    // axis; otherwise it is 1.
    position += childSize * scale + spacing;
  }
}

}  // namespace engine
