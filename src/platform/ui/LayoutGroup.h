// LayoutGroup: the base of components that size and place their children.
//
// Children are laid out when active, holding a RectTransform and not ignoring layout. Inactive
// children are skipped. Squashed children (scale 0) keep their place and size: hiding by scale
// leaves a gap, hiding by deactivation closes it. Placed children are anchored to the group's
// top-left corner.
#pragma once
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/TextAnchor.h"

namespace engine {

class LayoutHasher;
class RectTransform;

struct RectOffset {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
};

class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
 public:
  RectOffset padding;
  ETextAnchor childAlignment = ETextAnchor::UpperLeft;

  void OnEnable() override;
  void OnDisable() override;

  /// Gathers the children that are laid out (the horizontal input pass starts with this).
  void CalculateLayoutInputHorizontal() override;

  float minWidth() const override { return totalMin_[0]; }
  float preferredWidth() const override { return totalPreferred_[0]; }
  float flexibleWidth() const override { return totalFlexible_[0]; }
  float minHeight() const override { return totalMin_[1]; }
  float preferredHeight() const override { return totalPreferred_[1]; }
  float flexibleHeight() const override { return totalFlexible_[1]; }

  uint64_t LayoutSignature() const override;
  RectTransform* rectTransform() const;
  /// The children laid out by the last pass.
  std::vector<RectTransform*> rectChildren() const;

 protected:
  /// Settings of the derived group, for the signature.
  virtual void HashSettings(LayoutHasher& hasher) const = 0;
  void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
  float GetTotalMinSize(int axis) const { return totalMin_[axis]; }
  float GetTotalPreferredSize(int axis) const { return totalPreferred_[axis]; }
  float GetTotalFlexibleSize(int axis) const { return totalFlexible_[axis]; }
  /// 0, 0.5 or 1 of the surplus on that axis goes before the children.
  float GetAlignmentOnAxis(int axis) const;
  /// Where children start along `axis` (from the left, or down from the top) when they need
  /// `requiredSpaceWithoutPadding`.
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  /// Places a child `position` in from the left (axis 0) or down from the top (axis 1).
  static void SetChildAlongAxis(RectTransform* child, int axis, float position, float scaleFactor = 1.0f);
  static void SetChildAlongAxis(RectTransform* child, int axis, float position, float size, float scaleFactor);

  std::vector<Ref<RectTransform>> children_;

 private:
  float totalMin_[2] = {0.0f, 0.0f};
  float totalPreferred_[2] = {0.0f, 0.0f};
  float totalFlexible_[2] = {0.0f, 0.0f};
};

}  // namespace engine
