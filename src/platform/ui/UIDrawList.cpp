// UIDrawList: collecting the items of every canvas.
#include "platform/ui/UIDrawList.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/UITraversal.h"

namespace engine {

// Collects one frame's drawing. Build walks the root canvases in turn and hands each enabled
// graphic the current node and the list, so items end up in the order in which they must be
// painted. ItemFor and Add are the pieces for filling it: the first copies source, sorting and
// clip from the node, the second culls.
UIDrawList UIDrawList::Build() {
  // Must run before the walk, which reads rectangles that pending layout could still change.
  LayoutRebuilder::RebuildIfDirty();
  UIDrawList list;
  for (Canvas* canvas : Canvas::RootCanvases()) {
    UITraversal::Walk(canvas, true, [&list](const UINode& node) {
      for (const auto& c : node.object->components())
        if (auto* graphic = dynamic_cast<const Graphic*>(c.get()); graphic && graphic->isActiveAndEnabled())
          graphic->PopulateDrawList(node, list);
      return true;
    });
  }
  return list;
}

UIDrawItem UIDrawList::ItemFor(const UINode& node, EDrawItemKind kind) {
  UIDrawItem item;
  item.kind = kind;
  item.source = node.object;
  item.sortingOrder = node.canvas ? node.canvas->sortingOrder : 0;
  item.clipped = node.clipped;
  item.clipRect = node.clipRect;
  return item;
}

void UIDrawList::Add(UIDrawItem item, const Rect& bounds) {
  // Only the mask culls: an item without a clip is kept even when its bounds lie off screen.
  if (item.clipped && !item.clipRect.Overlaps(bounds)) return;
  items.push_back(std::move(item));
}

std::vector<const UIDrawItem*> UIDrawList::ItemsOf(const GameObject* object) const {
  std::vector<const UIDrawItem*> out;
  // The pointers refer to elements of the vector, so a later Add may reallocate it and leave them
  // dangling.
  for (const UIDrawItem& item : items)
    if (item.source.Get() == object) out.push_back(&item);
  return out;
}

}  // namespace engine
