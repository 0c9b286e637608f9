// Image: native size, preferred size and the quad it draws.
#include "platform/ui/Image.h"

#include "platform/ui/RectTransform.h"
#include "platform/ui/UIDrawList.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UITraversal.h"

namespace engine {

// Supplies an image's sizes from its sprite and turns the image into one quad for the draw list.
// PopulateDrawList looks the sprite up, fits the rectangle to its aspect if asked, cuts straight
// fills and works out slice borders, all in element space or texture units until the corners are
// finally taken to the screen. An unknown sprite has no preferred size and is drawn with its name
// as the texture.
void Image::SetNativeSize() {
  const SpriteInfo* info = spriteInfo();
  if (!info) return;
  RectTransform* rect = rectTransform();
  // Bringing the anchors together makes the size delta the element's full size, whatever the
  // parent measures.
  rect->SetAnchorMax(rect->anchorMin());
  rect->SetSizeDelta(info->size);
}

float Image::preferredWidth() const {
  const SpriteInfo* info = spriteInfo();
  return info ? info->size.x : 0.0f;
}

float Image::preferredHeight() const {
  const SpriteInfo* info = spriteInfo();
  return info ? info->size.y : 0.0f;
}

namespace {

// Shrinks `r` to the sprite's aspect, keeping the pivot's place.
Rect FitAspect(Rect r, Vector2 spriteSize, Vector2 pivot) {
  // An empty side would make the ratios below divide by zero, so such a rectangle is left as it
  // is.
  if (spriteSize.x <= 0.0f || spriteSize.y <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return r;
  float spriteRatio = spriteSize.x / spriteSize.y;
  // The sprite is relatively wider, so the width stays and the height shrinks: a 200 x 100 sprite
  // in a 100 x 100 rectangle becomes 50 high, and a pivot of 0.5 moves it by 25.
  if (spriteRatio > r.width / r.height) {
    float height = r.width / spriteRatio;
    r.y += (r.height - height) * pivot.y;
    r.height = height;
  } else {
    float width = r.height * spriteRatio;
    r.x += (r.width - width) * pivot.x;
    r.width = width;
  }
  return r;
}

// Cuts a straight fill: the rectangle and its texture window shrink together from the origin.
void CutStraightFill(Rect& r, Rect& uv, int axis, bool fromFarEnd, float amount) {
  float* pos = axis == 0 ? &r.x : &r.y;
  float* size = axis == 0 ? &r.width : &r.height;
  float* uvPos = axis == 0 ? &uv.x : &uv.y;
  float* uvSize = axis == 0 ? &uv.width : &uv.height;
  // The start must move before the sizes are scaled, as it depends on the full size. A quarter
  // fill from the far end of a width of 80 starts at 60 and is 20 wide.
  if (fromFarEnd) {
    *pos += *size * (1.0f - amount);
    *uvPos += *uvSize * (1.0f - amount);
  }
  *size *= amount;
  *uvSize *= amount;
}

}  // namespace

void Image::PopulateDrawList(const UINode& node, UIDrawList& list) const {
  Color drawColor = DrawColor(node);
  if (drawColor.a <= 0.0f) return;
  bool filled = type == EImageType::Filled;
  if (filled && fillAmount_ <= 0.0f) return;

  const SpriteInfo* info = spriteInfo();
  UIDrawItem item = UIDrawList::ItemFor(node, EDrawItemKind::Quad);
  UIQuad& q = item.quad;
  q.color = drawColor;
  q.sprite = activeSprite();
  q.texture = info ? info->texture : q.sprite;
  q.uv = info ? info->uv : Rect{0.0f, 0.0f, 1.0f, 1.0f};
  q.material = material;
  q.type = type;
  q.fillCenter = fillCenter;
  q.fillMethod = fillMethod;
  q.fillAmount = filled ? fillAmount_ : 1.0f;
  q.fillOrigin = fillOrigin;
  q.fillClockwise = fillClockwise;

  Rect r = node.localRect;
  if (preserveAspect && info && (type == EImageType::Simple || filled))
    r = FitAspect(r, info->size, node.rect ? node.rect->pivot() : Vector2(0.5f));
  if (filled && (fillMethod == EFillMethod::Horizontal || fillMethod == EFillMethod::Vertical)) {
    CutStraightFill(r, q.uv, fillMethod == EFillMethod::Horizontal ? 0 : 1, fillOrigin == 1, fillAmount_);
    // The corners and texture window already carry the cut, while fillAmount still holds the
    // share; this flag tells the two cases apart. Radial fills are passed on uncut.
    q.fillApplied = true;
  }
  if (type == EImageType::Sliced && info) {
    float sx = UIGeometry::AxisScale(node.matrix, 0);
    float sy = UIGeometry::AxisScale(node.matrix, 1);
    // x and z follow the horizontal scale, y and w the vertical one.
    q.border = {info->border.x * sx, info->border.y * sy, info->border.z * sx, info->border.w * sy};
    if (info->size.x > 0.0f && info->size.y > 0.0f) {
      // Converts sprite pixels to texture units: a 10 pixel border on a sprite 100 wide that spans
      // 0.5 of the texture becomes 0.05.
      float ux = info->uv.width / info->size.x;
      float uy = info->uv.height / info->size.y;
      q.uvBorder = {info->border.x * ux, info->border.y * uy, info->border.z * ux, info->border.w * uy};
    }
  }
  UIGeometry::ScreenCorners(node.matrix, r, q.corners);
  list.Add(std::move(item), UIGeometry::ScreenBounds(node.matrix, r));
}

}  // namespace engine
