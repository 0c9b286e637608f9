// RectTransform: anchors, sizes and the element-to-screen matrices.
#include "platform/ui/RectTransform.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/UIGeometry.h"

namespace engine {

// Keeps anchors, pivot, size and anchored position in step with the object's Transform, and
// derives rectangles and screen matrices from them. Most setters first Adopt a position written
// straight to the Transform, then change their fields, then Write the resulting local position and
// remember it in written_. Rectangles and matrices are computed on demand by climbing through the
// parents, so they hold even before a sync. A root canvas is the exception throughout: its size,
// place and scale come from the Canvas.
RectTransform* RectTransform::Of(GameObject* object) {
  return object ? object->GetOrAddComponent<RectTransform>() : nullptr;
}

RectTransform* RectTransform::Create(const std::string& name, GameObject* parent) {
  GameObject* object = GameObject::Create(name, parent);
  return object->AddComponent<RectTransform>();
}

// [SECTION] Placement

const Canvas* RectTransform::RootCanvasHere() const {
  const Canvas* canvas = GetComponent<Canvas>();
  // A nested canvas gives null here and is placed like any other element.
  return canvas && canvas->isRootCanvas() ? canvas : nullptr;
}

RectTransform* RectTransform::parentRect() const {
  GameObject* parent = gameObject()->parent();
  return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::ParentRect() const {
  RectTransform* parent = parentRect();
  return parent ? parent->rect() : Rect{};
}

Vector2 RectTransform::AnchorReference(const Rect& parentRect) const {
  // Finds the point, in the parent's local space, that the anchored position is measured from. For
  // a parent spanning -100 to 100 with anchors 0 and 1 and pivot 0.5, the fraction is 0.5 and the
  // point is 0; with both anchors at 0 it is -100.
  Vector2 fraction = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
  return parentRect.min() + parentRect.size() * fraction;
}

bool RectTransform::MovedThroughTransform() const {
  const Vector3& local = transform()->localPosition();
  // An exact comparison works because written_ holds the very values last given to the Transform.
  // Only x and y count, and nothing is taken as a move before the first Write.
  return synced_ && (local.x != written_.x || local.y != written_.y);
}

Vector2 RectTransform::LocalPosition2D(const Rect& parentRect) const {
  // Uses a pending move without storing it, so geometry is the same before and after the next
  // Adopt.
  if (MovedThroughTransform()) return {transform()->localPosition().x, transform()->localPosition().y};
  return AnchorReference(parentRect) + anchoredPosition_;
}

Vector2 RectTransform::anchoredPosition() const {
  if (RootCanvasHere() || !MovedThroughTransform()) return anchoredPosition_;
  const Vector3& local = transform()->localPosition();
  return Vector2(local.x, local.y) - AnchorReference(ParentRect());
}

void RectTransform::Adopt(const Rect& parentRect) {
  if (RootCanvasHere() || !MovedThroughTransform()) return;
  const Vector3& local = transform()->localPosition();
  // Has to run before anchors or pivot change, since the reference point depends on them and the
  // old ones describe where the element was moved.
  anchoredPosition_ = Vector2(local.x, local.y) - AnchorReference(parentRect);
}

void RectTransform::Write(const Rect& parentRect) {
  Transform* t = transform();
  Vector3 local = t->localPosition();
  Vector2 want;
  if (const Canvas* canvas = RootCanvasHere()) {
    // A root canvas covers the screen and carries the scale factor, so positions below it
    // come out in screen pixels.
    Vector2 size = canvas->canvasSize();
    float scale = canvas->scaleFactor();
    // These fields are overwritten on every Write, so values set on a root canvas do not last.
    // With a canvas size of 800 by 600, pivot 0.5 and scale 2, the local position becomes (800,
    // 600), the centre of a 1600 by 1200 screen.
    anchorMin_ = anchorMax_ = {0.0f, 0.0f};
    sizeDelta_ = size;
    anchoredPosition_ = size * pivot_;
    want = size * pivot_ * scale;
    if (t->localScale() != Vector3(scale)) t->SetLocalScale(Vector3(scale));
  } else {
    want = AnchorReference(parentRect) + anchoredPosition_;
  }
  // Writes only on a difference and keeps z, which this class does not manage.
  if (local.x != want.x || local.y != want.y) t->SetLocalPosition({want.x, want.y, local.z});
  written_ = want;
  synced_ = true;
}

void RectTransform::SyncTransform() {
  Rect parent = ParentRect();
  Adopt(parent);
  Write(parent);
}

// Lets a caller that already knows the parent's rectangle avoid climbing the parents again for
// each element.
void RectTransform::SyncTransformInParent(const Rect& parentRect) {
  Adopt(parentRect);
  Write(parentRect);
}

void RectTransform::SetAnchorMin(Vector2 value) {
  // Takes in a pending move while the old anchors still apply. The anchored position is then kept,
  // so the element shifts along with its anchor point.
  Adopt();
  anchorMin_ = value;
  Write();
}

void RectTransform::SetAnchorMax(Vector2 value) {
  Adopt();
  anchorMax_ = value;
  Write();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  Adopt();
  anchorMin_ = min;
  anchorMax_ = max;
  Write();
}

void RectTransform::SetPivot(Vector2 value) {
  Adopt();
  pivot_ = value;
  Write();
}

void RectTransform::SetAnchoredPosition(Vector2 value) {
  // Needs no Adopt: the new value replaces the position, and Write discards a pending Transform
  // move.
  anchoredPosition_ = value;
  Write();
}

void RectTransform::SetSizeDelta(Vector2 value) {
  Adopt();
  sizeDelta_ = value;
  Write();
}

void RectTransform::SetOffsetMin(Vector2 value) {
  Adopt();
  // The bracket is the present lower-left offset. With size 100, pivot 0.5 and position 0 it is
  // -50; asking for -30 gives a shift of 20, size 80 and position 10, so the opposite edge stays
  // at 50.
  Vector2 shift = value - (anchoredPosition_ - sizeDelta_ * pivot_);
  sizeDelta_ -= shift;
  anchoredPosition_ += shift * (Vector2(1.0f) - pivot_);
  Write();
}

void RectTransform::SetOffsetMax(Vector2 value) {
  Adopt();
  // Mirror of SetOffsetMin: from the same start, asking for 70 gives a shift of 20, size 120 and
  // position 10, and the lower edge stays at -50.
  Vector2 shift = value - (anchoredPosition_ + sizeDelta_ * (Vector2(1.0f) - pivot_));
  sizeDelta_ += shift;
  anchoredPosition_ += shift * pivot_;
  Write();
}

void RectTransform::Stretch(Vector2 offsetMin, Vector2 offsetMax) {
  // Anchors go first because the offsets are measured from them. Each offset setter then leaves
  // the other edge in place; (10, 10) and (-10, -10) leave a margin of 10 all round.
  SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  SetOffsetMin(offsetMin);
  SetOffsetMax(offsetMax);
}

void RectTransform::SetSizeWithCurrentAnchors(EAxis axis, float size) {
  int a = static_cast<int>(axis);
  Adopt();
  // Subtracts the part the anchors already span: for a parent 200 wide, anchors 0 and 1 and a
  // wanted 150, sizeDelta is -50.
  sizeDelta_[a] = size - ParentRect().size()[a] * (anchorMax_[a] - anchorMin_[a]);
  Write();
}

void RectTransform::SetInsetAndSizeFromParentEdge(EEdge edge, float inset, float size) {
  int a = edge == EEdge::Top || edge == EEdge::Bottom ? 1 : 0;
  bool far = edge == EEdge::Top || edge == EEdge::Right;
  Adopt();
  anchorMin_[a] = anchorMax_[a] = far ? 1.0f : 0.0f;
  sizeDelta_[a] = size;
  // For the right edge with inset 10, size 40 and pivot 0.5, the position is -30, which puts that
  // edge at -10. The other axis is left alone.
  anchoredPosition_[a] = far ? -inset - size * (1.0f - pivot_[a]) : inset + size * pivot_[a];
  Write();
}

// [SECTION] Geometry

Rect RectTransform::rect() const {
  if (const Canvas* canvas = RootCanvasHere()) {
    Vector2 size = canvas->canvasSize();
    // The pivot is the origin of local space, so a width of 100 with pivot 0.5 spans -50 to 50.
    Vector2 min = -pivot_ * size;
    return {min.x, min.y, size.x, size.y};
  }
  return RectInParent(ParentRect());
}

Rect RectTransform::RectInParent(const Rect& parentRect) const {
  // Stretched part plus sizeDelta: a parent width of 200 with anchors 0 and 1 and sizeDelta -20
  // gives 180. With equal anchors only sizeDelta remains.
  Vector2 size = parentRect.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
  Vector2 min = -pivot_ * size;
  return {min.x, min.y, size.x, size.y};
}

Matrix4 RectTransform::MatrixInParent(const Rect& parentRect) const {
  const Transform* t = transform();
  Vector2 position = LocalPosition2D(parentRect);
  // Depth, rotation and scale exist only in the Transform; x and y come from the anchors or a
  // pending move.
  return Mat4::TRS({position.x, position.y, t->localPosition().z}, t->localRotation(), t->localScale());
}

Matrix4 RectTransform::LocalToScreenMatrix() const {
  if (const Canvas* canvas = RootCanvasHere()) {
    float scale = canvas->scaleFactor();
    return Mat4::TRS(Vector3(canvas->canvasSize() * pivot_ * scale, 0.0f), Quat::Identity, Vector3(scale));
  }
  // The parent matrix comes from the parent's RectTransform if there is one, else from its plain
  // world matrix, and stays the identity for an object without a parent.
  Matrix4 parent(1.0f);
  if (RectTransform* p = parentRect())
    parent = p->LocalToScreenMatrix();
  else if (GameObject* p = gameObject()->parent())
    parent = p->transform().localToWorldMatrix();
  return parent * MatrixInParent(ParentRect());
}

void RectTransform::GetLocalCorners(Vector3 (&out)[4]) const {
  Rect r = rect();
  // Corners run clockwise from the bottom left.
  out[0] = {r.xMin(), r.yMin(), 0.0f};
  out[1] = {r.xMin(), r.yMax(), 0.0f};
  out[2] = {r.xMax(), r.yMax(), 0.0f};
  out[3] = {r.xMax(), r.yMin(), 0.0f};
}

void RectTransform::GetWorldCorners(Vector3 (&out)[4]) const {
  Vector2 corners[4];
  UIGeometry::ScreenCorners(LocalToScreenMatrix(), rect(), corners);
  for (int i = 0; i < 4; ++i) out[i] = {corners[i].x, corners[i].y, 0.0f};
}

Rect RectTransform::GetWorldRect() const { return UIGeometry::ScreenBounds(LocalToScreenMatrix(), rect()); }

bool RectTransform::ScreenToLocal(Vector2 screen, Vector2& local) const {
  return UIGeometry::ToLocal(LocalToScreenMatrix(), screen, local);
}

Vector2 RectTransform::LocalToScreen(Vector2 local) const { return UIGeometry::ToScreen(LocalToScreenMatrix(), local); }

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
  Vector2 local;
  // The local point is read only after the conversion succeeded, so the order of the two tests
  // matters.
  return ScreenToLocal(screen, local) && rect().Contains(local);
}

bool RectTransform::IsSquashed() const {
  for (const GameObject* go = gameObject(); go; go = go->parent()) {
    // The walk ends at the root canvas before its scale is tested, because that scale comes from
    // the scale factor and is not used to hide elements.
    if (const Canvas* canvas = go->GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) return false;
    const Vector3& s = go->transform().localScale();
    // One zero component is enough, and it hides the whole branch below that object.
    if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f) return true;
  }
  return false;
}

}  // namespace engine
