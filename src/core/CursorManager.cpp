// CursorManager.
#include "core/CursorManager.h"

#include <algorithm>
#include <cmath>

#include "core/CursorUI.h"
#include "core/ObjectCursor.h"
#include "platform/engine/Application.h"
#include "platform/engine/World.h"
#include "platform/ui/Image.h"

namespace spacetd {

// Lends out cursor widgets and lead markers and finds the marker nearest the aim cursor. Markers
// move between listPredict, those in use and searched, and poolPredict, those waiting for reuse.
// At most one marker is highlighted; its usual colour is kept in colorPredict until the selection
// is cleared. Init must run before anything is lent, so the getters call it when needed.
engine::Ref<CursorManager> CursorManager::instance_;
engine::Vector2 CursorManager::minBorder{0, 0};
engine::Vector2 CursorManager::maxBorder{0, 0};
engine::Vector3 CursorManager::halfScreen{0, 0, 0};
engine::Vector3 CursorManager::screenBounds{0, 0, 0};

// Can run before the manager's own Awake; Init then does its work here and returns early when
// Awake calls it again.
CursorManager* CursorManager::GetInstance() {
  if (!instance_) {
    if (auto* found = engine::World::FindObjectOfType<CursorManager>(true)) {
      instance_ = found;
      found->Init();
    }
  }
  return instance_.Get();
}

void CursorManager::Awake() {
  // A second manager removes itself and leaves the registered one in place; OnDestroy checks for
  // the same reason.
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
  // The scene builder may hand over the templates after creation and then runs Init itself.
  if (cursorPrefab) Init();
}

void CursorManager::OnDestroy() {
  if (instance_.Get() == this) instance_ = nullptr;
  if (poolCursors_) poolCursors_->Clear();
  for (auto& marker : listPredict)
    if (marker) engine::Destroy(marker->gameObject());
  for (auto& marker : poolPredict)
    if (marker) engine::Destroy(marker->gameObject());
}

// Runs every frame, so the borders follow a change of resolution. A 1920 x 1080 screen gives
// borders (96, 54) and (1824, 1026), a half screen of (960, 540) and bounds of (864, 486).
void CursorManager::SetScreenBorders() {
  float w = static_cast<float>(engine::Screen::width), h = static_cast<float>(engine::Screen::height);
  minBorder = engine::Vector2(w, h) * 0.05f;
  maxBorder = engine::Vector2(w, h) * 0.95f;
  halfScreen = engine::Vector3(std::floor(w / 2), std::floor(h / 2), 0);
  screenBounds = halfScreen * 0.9f;
}

void CursorManager::Init() {
  if (initiated) return;
  initiated = true;
  if (cursorPrefab) poolCursors_ = std::make_shared<ZPoolerObjects>(cursorPrefab.Get(), kPooledCursors);
  listPredict.clear();
  poolPredict.clear();
  float width = playerCursor ? playerCursor->sizeDelta().x : 0;
  // A cursor 100 wide gives 5000, a radius of about 70.7. Without a cursor it is 0, and the strict
  // comparison in FindNearestPredict then finds nothing.
  minSqrDist = width * width * 0.5f;
  SetScreenBorders();
}

engine::GameObject* CursorManager::GetNewCursor() {
  if (!initiated) Init();
  if (!poolCursors_) return nullptr;
  engine::GameObject* widget = poolCursors_->GetPooledObject();
  // Only a widget not yet under the cursor layer is moved there; one that is reused keeps its
  // parent and scale.
  if (widget && widget->transform().parent() != cursorLayer.Get()) {
    widget->transform().SetParent(cursorLayer.Get(), false);
    widget->transform().SetLocalScale({1, 1, 1});
  }
  return widget;
}

PredictCursorUI* CursorManager::GetNewPredict() {
  if (!initiated) Init();
  PredictCursorUI* marker = nullptr;
  // Takes the longest-waiting marker first and drops entries whose marker has been destroyed
  // meanwhile.
  while (!poolPredict.empty() && !marker) {
    marker = poolPredict.front().Get();
    poolPredict.erase(poolPredict.begin());
  }
  if (!marker) {
    if (!predictPrefab) return nullptr;
    engine::GameObject* copy = engine::Instantiate(predictPrefab.Get(), cursorPredictLayer.Get(), false);
    copy->transform().SetLocalScale({1, 1, 1});
    marker = copy->GetComponent<PredictCursorUI>();
    if (!marker) return nullptr;
  }
  // Joining at the end makes the order that of lending, which decides ties in FindNearestPredict.
  listPredict.push_back(marker);
  marker->gameObject()->SetActive(true);
  return marker;
}

void CursorManager::ReleasePredict(PredictCursorUI* marker) {
  auto it = std::find_if(listPredict.begin(), listPredict.end(), [&](const auto& m) { return m.Get() == marker; });
  // A marker not in use is ignored, so releasing it twice cannot put it in the pool twice and lend
  // it to two owners.
  if (it == listPredict.end()) return;
  listPredict.erase(it);
  poolPredict.push_back(marker);
  // Gives the marker its usual colour back before it is lent again. Its object is not deactivated
  // here.
  if (aimedPredict.Get() == marker) ClearPredictSelection();
}

void CursorManager::ClearPredictSelection() {
  if (PredictCursorUI* aimed = aimedPredict.Get())
    if (engine::Image* image = aimed->image.Get()) image->color = colorPredict;
  aimedPredict = nullptr;
}

bool CursorManager::FindNearestPredict(const engine::Vector3& screenPoint, PredictCursorUI*& marker) {
  // Must come before the search: if the same marker wins again, its highlight colour would
  // otherwise be saved as its usual one.
  ClearPredictSelection();
  marker = nullptr;
  float best = minSqrDist;
  for (const auto& entry : listPredict) {
    PredictCursorUI* candidate = entry.Get();
    if (!candidate) continue;
    engine::Vector3 at = candidate->transform()->position();
    // The z difference counts too, so a marker at another depth than the screen point is farther
    // away than it looks.
    float dx = at.x - screenPoint.x, dy = at.y - screenPoint.y, dz = at.z - screenPoint.z;
    float d = dx * dx + dy * dy + dz * dz;
    // Strictly nearer only: a marker on the radius is outside, and a tie keeps the earlier one.
    if (d < best) {
      best = d;
      marker = candidate;
    }
  }
  if (!marker) return false;
  if (engine::Image* image = marker->image.Get()) {
    colorPredict = image->color;
    image->color = marker->color;
  }
  aimedPredict = marker;
  return true;
}

void CursorManager::UpdatePredicts() {
  for (const auto& entry : listPredict) {
    PredictCursorUI* marker = entry.Get();
    if (!marker) continue;
    ObjectCursor* cursor = marker->objectCursor.Get();
    // This only moves markers away; nothing here brings one back when its object is on screen
    // again.
    if (cursor && !cursor->OnScreen()) marker->transform()->SetPosition(offScreenPos);
  }
}

}  // namespace spacetd
