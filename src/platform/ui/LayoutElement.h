// LayoutElement: overrides the sizes layout reads from an element, or leaves it out of layout.
#pragma once
#include "platform/engine/GameObject.h"
#include "platform/ui/LayoutInterfaces.h"

namespace engine {

/// Sizes below zero are unset (the element's other components decide). Its priority (1 by
/// default) beats texts and images (0).
class LayoutElement : public Component, public ILayoutElement, public ILayoutIgnorer {
  ENGINE_COMPONENT(LayoutElement)
 public:
  bool ignoreLayout = false;
  int priority = 1;

  void SetMinWidth(float value) { min_.x = value; }
  void SetMinHeight(float value) { min_.y = value; }
  void SetPreferredWidth(float value) { preferred_.x = value; }
  void SetPreferredHeight(float value) { preferred_.y = value; }
  void SetFlexibleWidth(float value) { flexible_.x = value; }
  void SetFlexibleHeight(float value) { flexible_.y = value; }

  float minWidth() const override { return min_.x; }
  float minHeight() const override { return min_.y; }
  float preferredWidth() const override { return preferred_.x; }
  float preferredHeight() const override { return preferred_.y; }
  float flexibleWidth() const override { return flexible_.x; }
  float flexibleHeight() const override { return flexible_.y; }
  int layoutPriority() const override { return priority; }
  bool IgnoresLayout() const override { return ignoreLayout; }

 private:
  Vector2 min_{-1.0f, -1.0f};
  Vector2 preferred_{-1.0f, -1.0f};
  Vector2 flexible_{-1.0f, -1.0f};
};

}  // namespace engine
