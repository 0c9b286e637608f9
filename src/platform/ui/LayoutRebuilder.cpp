// LayoutRebuilder: the two-pass layout over a branch.
#include "platform/ui/LayoutRebuilder.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/RectTransform.h"

namespace engine {

// Watches the registered layout controllers and lays out all root canvases again when one of their
// signatures changes or dirty_ is set. RebuildIfDirty detects the change, Rebuild walks a branch
// four times, and the new signatures are stored afterwards. The flag starts true, so the first
// check runs a pass whatever the signatures say.
bool LayoutRebuilder::dirty_ = true;

// A function-local static is built on first use, so registration does not depend on the order in
// which static objects are initialised.
std::vector<LayoutRebuilder::Watched>& LayoutRebuilder::Controllers() {
  static std::vector<Watched> controllers;
  return controllers;
}

namespace {

// Visits children before their parent, so a group can sum up sizes its children have already
// computed. Testing activeSelf is enough below a root that is active in the hierarchy, because an
// inactive object cuts off its whole branch.
template <class Fn>
void ChildrenFirst(GameObject* object, const Fn& fn) {
  Transform& t = object->transform();
  for (int i = 0; i < t.childCount(); ++i)
    if (GameObject* child = t.GetChild(i)->gameObject(); child->activeSelf()) ChildrenFirst(child, fn);
  fn(object);
}

// Visits a parent before its children, so each child reads a parent size that is already set.
template <class Fn>
void ParentsFirst(GameObject* object, const Fn& fn) {
  fn(object);
  Transform& t = object->transform();
  for (int i = 0; i < t.childCount(); ++i)
    if (GameObject* child = t.GetChild(i)->gameObject(); child->activeSelf()) ParentsFirst(child, fn);
}

template <class Interface, class Fn>
void ForEach(GameObject* object, const Fn& fn) {
  // Gathered before any call is made, because a callback can add a component (RectTransform::Of
  // does) and disturb the list being walked.
  std::vector<Interface*> found;
  for (const auto& c : object->components())
    if (auto* i = dynamic_cast<Interface*>(c.get()); i && c->isActiveAndEnabled()) found.push_back(i);
  for (Interface* i : found) fn(*i);
}

// Self controllers (size fitters) size their own object before groups place its children.
void SetLayout(GameObject* object, bool horizontal) {
  auto run = [horizontal](ILayoutController& c) { horizontal ? c.SetLayoutHorizontal() : c.SetLayoutVertical(); };
  ForEach<ILayoutController>(object, [&](ILayoutController& c) { if (c.IsSelfController()) run(c); });
  ForEach<ILayoutController>(object, [&](ILayoutController& c) { if (!c.IsSelfController()) run(c); });
}

}  // namespace

void LayoutRebuilder::Rebuild(RectTransform* root) {
  if (!root || !root->gameObject()->activeInHierarchy()) return;
  GameObject* top = root->gameObject();
  ChildrenFirst(top, [](GameObject* go) { ForEach<ILayoutElement>(go, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); }); });
  ParentsFirst(top, [](GameObject* go) { SetLayout(go, true); });
  // Heights are measured only after widths are set, so an element can derive its height from its
  // final width.
  ChildrenFirst(top, [](GameObject* go) { ForEach<ILayoutElement>(go, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); }); });
  ParentsFirst(top, [](GameObject* go) { SetLayout(go, false); });
}

// Leaves dirty_ and the stored signatures alone, so the next RebuildIfDirty may still run a full
// pass.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) { Rebuild(root); }

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform*) { dirty_ = true; }

void LayoutRebuilder::Register(Component* controller) {
  // The zero signature is only a start value; dirty_ forces the pass that replaces it.
  Controllers().push_back({controller, 0});
  dirty_ = true;
}

void LayoutRebuilder::Unregister(Component* controller) {
  auto& list = Controllers();
  // Entries whose controller no longer exists are removed along with the one asked for.
  list.erase(std::remove_if(list.begin(), list.end(), [controller](const Watched& w) { return !w.controller || w.controller.Get() == controller; }),
             list.end());
  dirty_ = true;
}

void LayoutRebuilder::RebuildIfDirty() {
  auto& list = Controllers();
  list.erase(std::remove_if(list.begin(), list.end(), [](const Watched& w) { return !w.controller; }), list.end());
  auto signatureOf = [](const Watched& w) {
    auto* controller = dynamic_cast<const ILayoutController*>(w.controller.Get());
    return controller ? controller->LayoutSignature() : 0;
  };
  bool dirty = dirty_;
  // Once dirty is true, the short circuit spares hashing the remaining controllers.
  for (const Watched& w : list) dirty = dirty || signatureOf(w) != w.signature;
  if (!dirty) return;
  // Cleared before the pass, so a request made during layout survives until the next call.
  dirty_ = false;
  for (Canvas* canvas : Canvas::RootCanvases()) Rebuild(RectTransform::Of(canvas->gameObject()));
  // Taken after the pass because layout itself changes sizes that are hashed. Signatures from
  // before it would differ next time and cause another pass.
  for (Watched& w : list) w.signature = signatureOf(w);
}

}  // namespace engine
