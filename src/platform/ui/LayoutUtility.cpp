// LayoutUtility: reading layout sizes with priorities.
#include "platform/ui/LayoutUtility.h"

#include <algorithm>
#include <climits>
#include <functional>

#include "platform/engine/GameObject.h"
#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {

// The highest-priority opinion; ties take the largest value.
float LayoutProperty(const RectTransform* rect, const std::function<float(const ILayoutElement&)>& read) {
  if (!rect) return 0.0f;
  float value = 0.0f;
  // Starts at the lowest int so that the first element with an opinion is taken, whatever its
  // priority.
  int best = INT_MIN;
  for (const auto& c : rect->gameObject()->components()) {
    auto* element = dynamic_cast<const ILayoutElement*>(c.get());
    if (!element || !c->isActiveAndEnabled()) continue;
    int priority = element->layoutPriority();
    if (priority < best) continue;
    float v = read(*element);
    // A negative answer leaves best untouched, so a lower priority can still decide: a
    // LayoutElement (1) with no preferred width lets an element of priority 0 supply its 80, but
    // one set to 100 wins.
    if (v < 0.0f) continue;
    if (priority > best) {
      value = v;
      best = priority;
    } else if (v > value) {
      value = v;
    }
  }
  return value;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform* rect, int axis) {
  return LayoutProperty(rect, [axis](const ILayoutElement& e) { return axis == 0 ? e.minWidth() : e.minHeight(); });
}

float LayoutUtility::GetPreferredSize(const RectTransform* rect, int axis) {
  float preferred = LayoutProperty(rect, [axis](const ILayoutElement& e) {
    return axis == 0 ? std::max(e.minWidth(), e.preferredWidth()) : std::max(e.minHeight(), e.preferredHeight());
  });
  // The minimum can come from another element than the preferred size: a preferred 30 at priority
  // 2 beside a minimum 40 at priority 0 gives 40.
  return std::max(preferred, GetMinSize(rect, axis));
}

float LayoutUtility::GetFlexibleSize(const RectTransform* rect, int axis) {
  return LayoutProperty(rect, [axis](const ILayoutElement& e) { return axis == 0 ? e.flexibleWidth() : e.flexibleHeight(); });
}

bool LayoutUtility::IgnoresLayout(const GameObject* object) {
  // Tests enabled() alone, so the answer is the same whether or not the object is active.
  for (const auto& c : object->components())
    if (auto* ignorer = dynamic_cast<const ILayoutIgnorer*>(c.get()); ignorer && c->enabled() && ignorer->IgnoresLayout())
      return true;
  return false;
}

void LayoutHasher::AddChild(const RectTransform* child) {
  const GameObject* go = child->gameObject();
  // The id makes swapping or replacing a child count as a change even when all sizes are equal.
  Add(static_cast<uint64_t>(go->GetInstanceID()));
  Add(go->activeSelf());
  // A hidden child adds only its id and state, so editing it causes no pass, while showing it
  // does.
  if (!go->activeSelf()) return;
  Add(LayoutUtility::IgnoresLayout(go));
  Add(go->transform().localScale());
  // The anchored position is not hashed, so moving a child without resizing it does not by itself
  // trigger layout.
  Add(child->sizeDelta());
  Add(child->anchorMin());
  Add(child->anchorMax());
  Add(child->pivot());
  for (int axis = 0; axis < 2; ++axis) {
    Add(LayoutUtility::GetMinSize(child, axis));
    Add(LayoutUtility::GetPreferredSize(child, axis));
    Add(LayoutUtility::GetFlexibleSize(child, axis));
  }
}

}  // namespace engine
