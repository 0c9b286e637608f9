// UITraversal: the shared walk.
#include "platform/ui/UITraversal.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIGeometry.h"

namespace engine {

namespace {

// Walks one canvas depth first, deriving each child's matrix, rectangle, clip and group state from
// its parent's node, so parents must be finished before children. Visit numbers a node and calls
// the callback; when that returns true, Children prepares the nodes below and visits them in turn.
// A false result prunes only that node's branch, and its siblings are still walked. Elements
// skipped in Children take their whole branch with them and use up no order number.
struct Walker {
  Canvas* canvas;
  bool skipSquashed;
  const std::function<bool(const UINode&)>& visit;
  int order = 0;

  void Children(const UINode& node) {
    bool childClipped = node.clipped;
    Rect childClip = node.clipRect;
    if (RectMask2D* mask = node.object->GetComponent<RectMask2D>(); mask && mask->enabled()) {
      // The mask's clip goes to the children only, and nested masks narrow it further. A rotated
      // mask clips by its upright bounding rectangle.
      Rect bounds = UIGeometry::ScreenBounds(node.matrix, node.localRect);
      childClip = node.clipped ? UIGeometry::Intersect(node.clipRect, bounds) : bounds;
      childClipped = true;
    }
    Transform& t = node.object->transform();
    for (int i = 0; i < t.childCount(); ++i) {
      GameObject* child = t.GetChild(i)->gameObject();
      if (!child->activeSelf() || child->IsDestroying() || CanvasSwitchedOff(child)) continue;
      if (skipSquashed && UITraversal::HasZeroScale(child)) continue;
      UINode next;
      next.object = child;
      next.canvas = canvas;
      next.clipped = childClipped;
      next.clipRect = childClip;
      next.rect = child->GetComponent<RectTransform>();
      if (next.rect) {
        next.rect->SyncTransformInParent(node.localRect);
        next.matrix = node.matrix * next.rect->MatrixInParent(node.localRect);
        next.localRect = next.rect->RectInParent(node.localRect);
      } else {
        // Without a RectTransform there is no rectangle to compute, so localRect keeps its default
        // and the children are laid out against that.
        const Transform& ct = child->transform();
        next.matrix = node.matrix * Mat4::TRS(ct.localPosition(), ct.localRotation(), ct.localScale());
      }
      next.group = Groups(child, node.group);
      Visit(next);
    }
  }

  // A nested canvas is an ordinary element, except that switching it off hides its branch.
  static bool CanvasSwitchedOff(const GameObject* object) {
    const Canvas* nested = object->GetComponent<Canvas>();
    return nested && !nested->enabled();
  }

  static GroupState Groups(const GameObject* object, GroupState state) {
    // Groups on the same object apply one after another, each to the result of the one before.
    for (CanvasGroup* group : object->GetComponents<CanvasGroup>())
      if (group->enabled()) state = group->Apply(state);
    return state;
  }

  void Visit(UINode& node) {
    // Numbered before the children, so a parent has a lower order than its descendants: root 0,
    // first child 1, its child 2, the next sibling 3.
    node.order = order++;
    if (visit(node)) Children(node);
  }
};

}  // namespace

bool UITraversal::HasZeroScale(const GameObject* object) {
  const Vector3& s = object->transform().localScale();
  // Tests the object's own scale only. The walk needs no more, since a squashed parent already
  // ends its branch.
  return s.x == 0.0f || s.y == 0.0f || s.z == 0.0f;
}

void UITraversal::Walk(Canvas* root, bool skipSquashed, const std::function<bool(const UINode&)>& visit) {
  if (!root) return;
  RectTransform* rect = RectTransform::Of(root->gameObject());
  rect->SyncTransform();
  UINode node;
  node.object = root->gameObject();
  node.rect = rect;
  node.canvas = root;
  node.matrix = rect->LocalToScreenMatrix();
  node.localRect = rect->rect();
  // Groups above the canvas still count. The state is taken at the parent so that the root's own
  // groups are applied once, by Groups.
  node.group = Walker::Groups(node.object, CanvasGroup::StateAt(node.object->parent()));
  Walker walker{root, skipSquashed, visit};
  walker.Visit(node);
}

}  // namespace engine
