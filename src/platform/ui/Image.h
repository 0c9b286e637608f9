// Image: a sprite (or a flat colour) stretched, nine-sliced or partly filled over the element.
#pragma once
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/ImageTypes.h"
#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/Sprites.h"

namespace engine {

class Image : public Graphic, public ILayoutElement {
  ENGINE_COMPONENT(Image)
 public:
  /// A name in the Sprites table (or a texture name); empty draws a flat colour.
  std::string sprite;
  /// Drawn instead of `sprite` when set (selectables swap sprites through it).
  std::string overrideSprite;
  EImageType type = EImageType::Simple;
  /// Simple and Filled: shrink to the sprite's aspect inside the rectangle, about the pivot.
  bool preserveAspect = false;
  /// Sliced: draw the middle as well as the borders.
  bool fillCenter = true;
  EFillMethod fillMethod = EFillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;

  /// 0..1, the filled share for type Filled.
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float value) { fillAmount_ = Mathf::Clamp01(value); }

  const std::string& activeSprite() const { return overrideSprite.empty() ? sprite : overrideSprite; }
  const SpriteInfo* spriteInfo() const { return Sprites::Find(activeSprite()); }
  /// Sizes the element to the sprite's pixel size (unchanged when the sprite is unknown).
  void SetNativeSize();

  float preferredWidth() const override;
  float preferredHeight() const override;

  void PopulateDrawList(const UINode& node, UIDrawList& list) const override;

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace engine
