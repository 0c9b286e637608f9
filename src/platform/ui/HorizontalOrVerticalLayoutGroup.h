// HorizontalOrVerticalLayoutGroup: children in a row or a column, sized from their layout sizes.
//
// Along the main axis each child gets its size between min and preferred (as far as the room
// allows) plus a share of any room left, by flexible size; without flexible children the row
// is aligned by childAlignment. Across, each child spans the room (flexible) or takes its
// preferred size, aligned. childControl* off: the child keeps its own size and only moves.
// childForceExpand*: every child counts as flexible (at least 1). childScale*: the child's
// scale counts towards the room it takes.
#pragma once
#include "platform/ui/LayoutGroup.h"

namespace engine {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0.0f;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childScaleWidth = false;
  bool childScaleHeight = false;
  /// Lays the children out last to first.
  bool reverseArrangement = false;

 protected:
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);
  void HashSettings(LayoutHasher& hasher) const override;

 private:
  struct ChildSizes {
    float min;
    float preferred;
    float flexible;
  };
  ChildSizes GetChildSizes(const RectTransform* child, int axis, bool controlSize, bool forceExpand) const;
  std::vector<RectTransform*> OrderedChildren() const;
};

}  // namespace engine
