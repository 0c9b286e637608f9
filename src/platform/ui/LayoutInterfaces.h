// LayoutInterfaces: what layout asks of elements (sizes) and of controllers (placing children).
#pragma once
#include <cstdint>

namespace engine {

/// Sizes an element would like. A negative value means "no opinion"; among the enabled
/// elements of one object the highest layoutPriority with an opinion wins, and ties take the
/// largest value.
class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  /// Called children first, before the sizes are read (groups sum up their children here).
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual float minWidth() const { return -1.0f; }
  virtual float preferredWidth() const { return -1.0f; }
  virtual float flexibleWidth() const { return -1.0f; }
  virtual float minHeight() const { return -1.0f; }
  virtual float preferredHeight() const { return -1.0f; }
  virtual float flexibleHeight() const { return -1.0f; }
  virtual int layoutPriority() const { return 0; }
};

/// Sets rectangles: its own (a self controller such as ContentSizeFitter) or its children's.
class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  /// Called parents first: every width, then every height.
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
  virtual bool IsSelfController() const { return false; }
  /// A fingerprint of everything the result depends on; when it changes the layout runs again.
  virtual uint64_t LayoutSignature() const = 0;
};

/// An element that layout groups leave out.
class ILayoutIgnorer {
 public:
  virtual ~ILayoutIgnorer() = default;
  virtual bool IgnoresLayout() const = 0;
};

}  // namespace engine
