// Canvas: root canvases, their order and the per-frame canvas update.
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/engine/Application.h"
#include "platform/engine/World.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITraversal.h"

namespace engine {

namespace {
// Both constructors draw from this counter, so no two canvases share a serial.
uint64_t nextSerial = 1;

std::vector<Ref<Canvas>>& Registry() {
  static std::vector<Ref<Canvas>> canvases;
  return canvases;
}

// The hook serves all canvases at once, so only the first canvas enabled adds it.
void InstallUpdateHook() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  World::AddHook(EPhase::Render, Canvas::kUpdateOrder, [] { Canvas::ForceUpdateCanvases(); });
}
}  // namespace

Canvas::Canvas() : serial_(nextSerial++) {}
// A copy takes a fresh serial and so sorts above its original when their sortingOrder is equal.
Canvas::Canvas(const Canvas& other)
    : Component(other), sortingOrder(other.sortingOrder), scaleFactor_(other.scaleFactor_), serial_(nextSerial++) {}

// Worked out on each call, so a new screen size or a scaler switched on or off counts at once.
float Canvas::scaleFactor() const {
  if (const CanvasScaler* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
    return scaler->ComputeScaleFactor(ScreenSize());
  return scaleFactor_;
}

// The floor keeps the division in canvasSize away from zero and negative factors.
void Canvas::SetScaleFactor(float value) { scaleFactor_ = std::max(value, 1e-4f); }

Vector2 Canvas::ScreenSize() {
  return {static_cast<float>(std::max(Screen::width, 1)), static_cast<float>(std::max(Screen::height, 1))};
}

// A 1920 x 1080 screen at factor 2 gives 960 x 540 units.
Vector2 Canvas::canvasSize() const { return ScreenSize() / scaleFactor(); }

// The search starts at the parent so that this canvas does not count as its own outer canvas.
bool Canvas::isRootCanvas() const {
  GameObject* parent = gameObject()->parent();
  return !parent || !parent->GetComponentInParent<Canvas>(true);
}

// Climbs to the top without stopping at the first canvas found, so the last one kept is the
// outermost.
Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (GameObject* go = gameObject()->parent(); go; go = go->parent())
    if (Canvas* c = go->GetComponent<Canvas>()) root = c;
  return root;
}

void Canvas::OnEnable() {
  InstallUpdateHook();
  Registry().push_back(this);
  // Children placed through their Transforms right away need the canvas's pose in place.
  RectTransform::Of(gameObject())->SyncTransform();
  LayoutRebuilder::MarkLayoutForRebuild(nullptr);
}

void Canvas::OnDisable() {
  auto& registry = Registry();
  // Entries whose canvas no longer exists are swept out along with this one.
  registry.erase(std::remove_if(registry.begin(), registry.end(), [this](const Ref<Canvas>& c) { return !c || c.Get() == this; }),
                 registry.end());
}

std::vector<Canvas*> Canvas::RootCanvases() {
  auto& registry = Registry();
  // Dead entries must go first, because the loop below uses each pointer without a null check.
  registry.erase(std::remove_if(registry.begin(), registry.end(), [](const Ref<Canvas>& c) { return !c; }), registry.end());
  std::vector<Canvas*> roots;
  for (const Ref<Canvas>& ref : registry)
    if (Canvas* c = ref.Get(); c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
  // Orders 0, 0 and -1 with serials 5, 2 and 9 come out as serials 9, 2, 5.
  std::sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->serial_ < b->serial_;
  });
  return roots;
}

// Layout runs first so the walk places elements by their new rectangles; the visitor itself does
// nothing.
void Canvas::ForceUpdateCanvases() {
  LayoutRebuilder::RebuildIfDirty();
  for (Canvas* canvas : RootCanvases()) UITraversal::Walk(canvas, false, [](const UINode&) { return true; });
}

}  // namespace engine
