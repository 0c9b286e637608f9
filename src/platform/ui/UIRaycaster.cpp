// UIRaycaster: walking the canvases for graphics under a point.
#include "platform/ui/UIRaycaster.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/UIGeometry.h"
#include "platform/ui/UITraversal.h"

namespace engine {

namespace {
const Graphic* HitGraphic(const UINode& node, Vector2 point) {
  Vector2 local;
  if (!UIGeometry::ToLocal(node.matrix, point, local) || !node.localRect.Contains(local)) return nullptr;
  for (const auto& c : node.object->components())
    if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget && g->isActiveAndEnabled() && g->IsRaycastLocationValid(local))
      return g;
  return nullptr;
}
}  // namespace

std::vector<UIRaycastResult> UIRaycaster::RaycastAll(Vector2 point) {
  LayoutRebuilder::RebuildIfDirty();
  std::vector<UIRaycastResult> hits;
  for (Canvas* canvas : Canvas::RootCanvases()) {
    UITraversal::Walk(canvas, true, [&](const UINode& node) {
      // Nothing inside a mask can be hit where the mask clips.
      if (node.clipped && !node.clipRect.Contains(point)) return false;
      if (!node.group.blocksRaycasts) return true;
      if (const Graphic* g = HitGraphic(node, point)) {
        UIRaycastResult hit;
        hit.gameObject = node.object;
        hit.graphic = const_cast<Graphic*>(g);
        hit.canvas = canvas;
        hit.screenPosition = point;
        hit.sortingOrder = canvas->sortingOrder;
        hit.order = node.order;
        hits.push_back(hit);
      }
      return true;
    });
  }
  // Canvases were walked bottom first and each in drawing order, so the topmost hit is last.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

UIRaycastResult UIRaycaster::Raycast(Vector2 point) {
  std::vector<UIRaycastResult> hits = RaycastAll(point);
  return hits.empty() ? UIRaycastResult{} : hits.front();
}

}  // namespace engine
