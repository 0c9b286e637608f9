// VerticalLayoutGroup: children stacked top to bottom.
#pragma once
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"

namespace engine {

// Hands both axes to the shared base-class code, 0 for the horizontal passes and 1 for the
// vertical ones, with the same true flag throughout; only the horizontal input pass runs
// LayoutGroup's own step first.
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  ENGINE_COMPONENT(VerticalLayoutGroup)
 public:
  void CalculateLayoutInputHorizontal() override {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
  }
  void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
  void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
  void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};

}  // namespace engine
