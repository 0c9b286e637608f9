// RectTransform: an interface element's rectangle, placed by anchors inside its parent's rectangle.
//
// Placement: anchorMin and anchorMax are fractions of the parent's rectangle. The element's pivot
// sits at anchoredPosition from the anchor reference point (the point between the two anchors,
// weighted by the pivot), and its size is the span between the anchors plus sizeDelta. With
// stretched anchors, offsetMin/offsetMax are the insets of the lower-left and upper-right
// corners from their anchors.
//
// Scale and rotation are the GameObject's Transform: localScale (x = -1 mirrors) and
// localRotation (turn about z). Scale 0 on any axis squashes the element and everything below
// it: it is neither drawn nor hit, yet its components keep running.
//
// The Transform's local position is kept equal to the placement (x and y; z is left alone), so
// under a root canvas transform().position() is in screen pixels. Moving the Transform directly
// (SetPosition to a screen point, or SetParent keeping the world position) moves the element,
// and anchoredPosition reads the new place. A RectTransform added to an object already moved
// through its Transform starts at anchoredPosition 0.
#pragma once
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/math/Math.h"

namespace engine {

class Canvas;

enum class EAxis { Horizontal = 0, Vertical = 1 };
enum class EEdge { Left, Right, Top, Bottom };

class RectTransform : public Component {
  ENGINE_COMPONENT(RectTransform)
 public:
  /// The object's RectTransform, added when missing.
  static RectTransform* Of(GameObject* object);
  /// A new element under `parent` (which keeps its local pose: centred, 100 x 100).
  static RectTransform* Create(const std::string& name, GameObject* parent);

  void Awake() override { SyncTransform(); }

  // [SECTION] Placement
  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  Vector2 anchoredPosition() const;
  Vector2 offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
  Vector2 offsetMax() const { return anchoredPosition() + sizeDelta_ * (Vector2(1.0f) - pivot_); }
  /// Changing anchors or pivot keeps anchoredPosition and sizeDelta (the rectangle moves).
  void SetAnchorMin(Vector2 value);
  void SetAnchorMax(Vector2 value);
  void SetAnchors(Vector2 min, Vector2 max);
  void SetPivot(Vector2 value);
  void SetAnchoredPosition(Vector2 value);
  void SetSizeDelta(Vector2 value);
  /// Moves the lower-left corner, keeping the upper-right one.
  void SetOffsetMin(Vector2 value);
  /// Moves the upper-right corner, keeping the lower-left one.
  void SetOffsetMax(Vector2 value);
  /// Anchors at the parent's corners with the given insets: fills the parent.
  void Stretch(Vector2 offsetMin = {0.0f, 0.0f}, Vector2 offsetMax = {0.0f, 0.0f});
  void SetSizeWithCurrentAnchors(EAxis axis, float size);
  /// Pins the element to one edge of the parent, `inset` in from it, `size` across.
  void SetInsetAndSizeFromParentEdge(EEdge edge, float inset, float size);

  // [SECTION] Geometry
  /// In the element's own space: the pivot is the origin.
  Rect rect() const;
  /// Canvas units to screen pixels (for elements under a root canvas).
  Matrix4 LocalToScreenMatrix() const;
  /// Bottom-left, top-left, top-right, bottom-right, in the element's space.
  void GetLocalCorners(Vector3 (&out)[4]) const;
  /// The same corners in screen pixels (z 0).
  void GetWorldCorners(Vector3 (&out)[4]) const;
  /// The smallest screen rectangle holding the element.
  Rect GetWorldRect() const;
  /// The element-space point under a screen point; false when the element is squashed.
  bool ScreenToLocal(Vector2 screen, Vector2& local) const;
  Vector2 LocalToScreen(Vector2 local) const;
  bool ContainsScreenPoint(Vector2 screen) const;
  /// Scale 0 on any axis here or above (up to the canvas).
  bool IsSquashed() const;
  RectTransform* parentRect() const;

  /// Brings the Transform's local position up to date with the placement; the canvas update
  /// does it for every element once a frame.
  void SyncTransform();

  // [SECTION] For walks down the tree, which know the parent's rectangle already
  Rect RectInParent(const Rect& parentRect) const;
  /// Element space to the parent's space (no root-canvas case).
  Matrix4 MatrixInParent(const Rect& parentRect) const;
  void SyncTransformInParent(const Rect& parentRect);

 private:
  Rect ParentRect() const;
  Vector2 AnchorReference(const Rect& parentRect) const;
  Vector2 LocalPosition2D(const Rect& parentRect) const;
  bool MovedThroughTransform() const;
  const Canvas* RootCanvasHere() const;
  void Adopt(const Rect& parentRect);
  void Write(const Rect& parentRect);
  void Adopt() { Adopt(ParentRect()); }
  void Write() { Write(ParentRect()); }

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_{0.0f, 0.0f};
  Vector2 sizeDelta_{100.0f, 100.0f};
  // The local position last written to the Transform: anything else there was put by others.
  Vector2 written_{0.0f, 0.0f};
  bool synced_ = false;
};

}  // namespace engine
