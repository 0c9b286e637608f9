// TargetCursors.
#include "scenes/TargetCursors.h"

#include "core/CursorManager.h"
#include "core/CursorUI.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIFactory.h"

namespace spacetd {

namespace {

engine::RectTransform* Layer(engine::GameObject& root, const char* name) {
  auto* layer = engine::RectTransform::Create(name, &root);
  layer->SetAnchors({0, 0}, {0, 0});
  layer->SetPivot({0, 0});
  layer->SetAnchoredPosition({0, 0});
  layer->SetSizeDelta({0, 0});
  layer->transform()->SetAsFirstSibling();
  return layer;
}

// An image over its parent's rectangle, reaching `margin` of the parent's size beyond each side.
engine::Image* Stretched(engine::GameObject* parent, const char* name, const char* sprite, float margin) {
  engine::Image* image = engine::UIFactory::CreateImage(parent, name, {0, 0}, sprite);
  auto* rect = engine::RectTransform::Of(image->gameObject());
  rect->SetAnchors({-margin, -margin}, {1 + margin, 1 + margin});
  rect->SetAnchoredPosition({0, 0});
  rect->SetSizeDelta({0, 0});
  image->raycastTarget = false;
  return image;
}

// The frame (or arrow) with its health ring: the ring's background and, over it, the fill.
engine::GameObject* CursorTemplate() {
  auto* rect = engine::RectTransform::Create("Target Cursor", nullptr);
  rect->gameObject()->SetActive(false);
  rect->SetSizeDelta({40, 40});
  auto* frame = rect->gameObject()->AddComponent<engine::Image>();
  frame->sprite = "cursor_frame";
  frame->raycastTarget = false;
  auto* ui = rect->gameObject()->AddComponent<CursorUI>();
  ui->cursorImage = frame;
  engine::Image* back = Stretched(rect->gameObject(), "Health", "cursor_ring", 0.3f);
  engine::Image* fill = Stretched(back->gameObject(), "Fill", "cursor_ring", 0);
  fill->type = engine::EImageType::Filled;
  fill->fillMethod = engine::EFillMethod::Radial360;
  fill->fillOrigin = 2;  // from the top
  fill->fillClockwise = true;
  ui->healthBarImage = back;
  ui->healthImage = fill;
  return rect->gameObject();
}

engine::GameObject* MarkerTemplate() {
  auto* rect = engine::RectTransform::Create("Lead Marker", nullptr);
  rect->gameObject()->SetActive(false);
  rect->SetSizeDelta({16, 16});
  auto* image = rect->gameObject()->AddComponent<engine::Image>();
  image->sprite = "cursor_marker";
  image->raycastTarget = false;
  auto* marker = rect->gameObject()->AddComponent<PredictCursorUI>();
  marker->image = image;
  marker->rect = rect;
  return rect->gameObject();
}

// The manager of the scene being built. While a battle loads over another (Try again, a loaded
// save) the running scene's manager is still the registered instance; handing it this scene's
// templates would leave the new manager without any, and every enemy without its cursor.
CursorManager* ManagerBeingBuilt() {
  engine::Scene* building = engine::World::CreationScene();
  for (CursorManager* manager : engine::World::FindObjectsOfType<CursorManager>(true))
    if (manager->gameObject()->scene() == building) return manager;
  return CursorManager::GetInstance();
}

}  // namespace

void BuildTargetCursors(engine::GameObject& hudRoot, engine::RectTransform& playerCursor) {
  CursorManager* manager = ManagerBeingBuilt();
  if (!manager) return;
  // Markers over frames, both under every HUD widget.
  manager->cursorPredictLayer = Layer(hudRoot, "Lead Markers")->transform();
  manager->cursorLayer = Layer(hudRoot, "Target Cursors")->transform();
  manager->cursorPrefab = CursorTemplate();
  manager->predictPrefab = MarkerTemplate();
  manager->playerCursor = &playerCursor;
  manager->rightArrow = "cursor_arrow";
  manager->initiated = false;
  manager->Init();
}

}  // namespace spacetd
