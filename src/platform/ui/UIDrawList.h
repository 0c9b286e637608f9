// UIDrawList: what the interface draws this frame, in order, for a backend (and for tests).
//
// Items come canvas by canvas (sortingOrder, then creation order) and, within a canvas, in
// tree order: parents before children, earlier siblings before later ones, so later items
// cover earlier ones. Positions are screen pixels, origin bottom-left, y up. Inactive,
// squashed (scale 0) and fully transparent elements give no items; items wholly outside their
// clip rectangle are culled, the others carry it for a scissor.
#pragma once
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"
#include "platform/ui/ImageTypes.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextAnchor.h"

namespace engine {

struct UINode;

struct UIQuad {
  Vector2 corners[4];  ///< bottom-left, top-left, top-right, bottom-right
  Color color = Color::white;  ///< image colour x tint x group alpha
  std::string sprite;  ///< empty: a flat colour
  std::string texture;
  Rect uv{0.0f, 0.0f, 1.0f, 1.0f};
  std::string material;
  EImageType type = EImageType::Simple;
  Vector4 border{0.0f};    ///< Sliced: borders in screen pixels (left, bottom, right, top)
  Vector4 uvBorder{0.0f};  ///< the same borders in texture units
  bool fillCenter = true;
  EFillMethod fillMethod = EFillMethod::Radial360;
  float fillAmount = 1.0f;
  int fillOrigin = 0;
  bool fillClockwise = true;
  /// Horizontal and vertical fills come with corners and uv already cut to the filled share;
  /// radial fills leave the cutting to the backend.
  bool fillApplied = false;
};

struct UITextLine {
  Vector2 origin{0.0f, 0.0f};  ///< left end of the baseline
  float width = 0.0f;
  std::vector<TextRun> runs;   ///< sizes in screen pixels, colours final
};

struct UIText {
  std::string text;            ///< the plain text (tags removed)
  std::string font;
  float fontSize = 14.0f;      ///< screen pixels, after best fit and scaling
  Color color = Color::white;
  ETextAnchor alignment = ETextAnchor::UpperLeft;
  Vector2 corners[4];          ///< the element's rectangle
  Vector2 right{1.0f, 0.0f};   ///< the text's x and y directions on screen (rotation, mirroring)
  Vector2 up{0.0f, 1.0f};
  std::string spriteAsset;     ///< the sheet for inline sprites
  /// Laid out with FontMetrics::Current(): a backend that installs its real metrics draws each
  /// run from its line's origin, advancing glyph by glyph along `right`.
  std::vector<UITextLine> lines;
};

enum class EDrawItemKind { Quad, Text };

struct UIDrawItem {
  EDrawItemKind kind = EDrawItemKind::Quad;
  Ref<GameObject> source;
  int sortingOrder = 0;
  bool clipped = false;
  Rect clipRect;               ///< screen pixels, when clipped
  UIQuad quad;
  UIText text;
};

class UIDrawList {
 public:
  /// Lays out what changed and lists every visible graphic of every root canvas.
  static UIDrawList Build();

  std::vector<UIDrawItem> items;

  /// A new item for the element at `node`, with its source and clip filled in.
  static UIDrawItem ItemFor(const UINode& node, EDrawItemKind kind);
  /// Adds the item unless it lies wholly outside its clip rectangle.
  void Add(UIDrawItem item, const Rect& screenBounds);
  /// The items drawn for `object`, in order (pointing into this list).
  std::vector<const UIDrawItem*> ItemsOf(const GameObject* object) const;
};

}  // namespace engine
