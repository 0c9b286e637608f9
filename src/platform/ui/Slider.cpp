// Slider: value rules, visuals and dragging.
#include "platform/ui/Slider.h"

#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace engine {

// Keeps a number inside a range and shows it by moving the anchors of a fill and a handle. Setters
// and drags end in Set, which cleans the input, stores it, redraws and only then raises the event;
// a drag first turns the pointer position into a 0..1 fraction along the slider's axis. Limits may
// be given in either order, since cleaning sorts them first. Reading cleans the stored number
// again, and Update redraws from it.
float Slider::Clean(float v) const {
  float low = std::min(min_, max_);
  float high = std::max(min_, max_);
  v = Mathf::Clamp(v, low, high);
  return wholeNumbers_ ? Mathf::Round(v) : v;
}

float Slider::value() const { return Clean(value_); }

void Slider::Set(float v, bool notify) {
  float clean = Clean(v);
  // An unchanged value neither redraws nor raises the event, so callers that alter the range must
  // redraw themselves.
  if (clean == value_) return;
  value_ = clean;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(clean);
}

void Slider::SetMinValue(float value) {
  min_ = value;
  Set(value_, true);
  // The fraction can move while the value stays: 5 is 0.5 of 0..10 but 0.25 of 0..20.
  UpdateVisuals();
}

void Slider::SetMaxValue(float value) {
  max_ = value;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool value) {
  wholeNumbers_ = value;
  Set(value_, true);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  if (min_ == max_) return 0.0f;
  return Mathf::InverseLerp(min_, max_, value());
}

void Slider::SetNormalizedValue(float value) { SetValue(Mathf::Lerp(min_, max_, value)); }

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  int a = axis();
  if (RectTransform* fill = fillRect.Get()) {
    Image* image = fill->GetComponent<Image>();
    if (image && image->type == EImageType::Filled) {
      image->SetFillAmount(t);
    } else {
      Vector2 min{0.0f, 0.0f};
      Vector2 max{1.0f, 1.0f};
      if (reversed())
        min[a] = 1.0f - t;
      else
        max[a] = t;
      // Update comes through here too, so the anchors are written only when they differ.
      if (fill->anchorMin() != min || fill->anchorMax() != max) fill->SetAnchors(min, max);
    }
  }
  if (RectTransform* handle = handleRect.Get()) {
    Vector2 min{0.0f, 0.0f};
    Vector2 max{1.0f, 1.0f};
    // Both anchors meet at one point on the axis, and the handle stays stretched across the other:
    // reversed with t = 0.3 puts it at 0.7.
    min[a] = max[a] = reversed() ? 1.0f - t : t;
    if (handle->anchorMin() != min || handle->anchorMax() != max) handle->SetAnchors(min, max);
  }
}

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Stored directly, so enabling never raises onValueChanged.
  value_ = Clean(value_);
  UpdateVisuals();
}

// Fill and handle may be assigned or moved after the value was set.
void Slider::Update() {
  Selectable::Update();
  UpdateVisuals();
}

RectTransform* Slider::ClickRect() const {
  if (RectTransform* handle = handleRect.Get(); handle && handle->parentRect()) return handle->parentRect();
  if (RectTransform* fill = fillRect.Get(); fill && fill->parentRect()) return fill->parentRect();
  return nullptr;
}

void Slider::UpdateDrag(const PointerEventData& data) {
  RectTransform* area = ClickRect();
  if (!area) return;
  Rect r = area->rect();
  int a = axis();
  if (r.size()[a] <= 0.0f) return;
  Vector2 local;
  if (!area->ScreenToLocal(data.position, local)) return;
  // With an area starting at -100 and 200 wide, local 50 and no offset give 150 / 200 = 0.75.
  float t = Mathf::Clamp01((local - offset_ - r.position())[a] / r.size()[a]);
  SetNormalizedValue(reversed() ? 1.0f - t : t);
}

void Slider::OnPointerDown(PointerEventData& data) {
  if (data.button != EPointerButton::Left || !IsInteractable()) return;
  Selectable::OnPointerDown(data);
  offset_ = {0.0f, 0.0f};
  // Grabbing the handle keeps it under the finger where it was taken; elsewhere it jumps there.
  RectTransform* handle = handleRect.Get();
  Vector2 local;
  if (handle && handle->ContainsScreenPoint(data.position) && handle->ScreenToLocal(data.position, local)) {
    // UpdateDrag subtracts this distance from the handle's centre, so the press alone leaves the
    // value unchanged.
    offset_ = local - handle->rect().center();
  } else {
    UpdateDrag(data);
  }
}

void Slider::OnDrag(PointerEventData& data) {
  if (data.button != EPointerButton::Left || !IsInteractable()) return;
  UpdateDrag(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

}  // namespace engine
