// Graphic: colours and fades.
#include "platform/ui/Graphic.h"

#include "platform/engine/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UITraversal.h"

namespace engine {

// Keeps a graphic's canvas colour, moves it over time and works out the final drawing colour. Both
// CrossFade calls go through StartFade, which stores the start and end colours; Update steps the
// fade, and DrawColor reads whatever value has been reached. Setting the colour or the alpha
// directly ends a running fade.
RectTransform* Graphic::rectTransform() const { return RectTransform::Of(gameObject()); }

Canvas* Graphic::canvas() const {
  Canvas* nearest = GetComponentInParent<Canvas>(true);
  return nearest ? nearest->rootCanvas() : nullptr;
}

bool Graphic::IsRaycastLocationValid(Vector2) const { return true; }

void Graphic::Awake() { RectTransform::Of(gameObject()); }

void Graphic::SetCanvasColor(const Color& value) {
  canvasColor_ = value;
  fade_.active = false;
}

void Graphic::SetCanvasAlpha(float alpha) {
  canvasColor_.a = alpha;
  fade_.active = false;
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
  StartFade(target, duration, ignoreTimeScale, true, useAlpha);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  StartFade(canvasColor_.WithAlpha(alpha), duration, ignoreTimeScale, false, true);
}

void Graphic::StartFade(Color target, float duration, bool ignoreTimeScale, bool rgb, bool alpha) {
  // Channels outside the fade are pinned to their present value. There is one fade slot, so an
  // alpha fade begun during a colour fade replaces it and leaves the rgb where it had got to.
  if (!rgb) target = {canvasColor_.r, canvasColor_.g, canvasColor_.b, target.a};
  if (!alpha) target.a = canvasColor_.a;
  // Finishing here also keeps Update from dividing by a zero duration.
  if (duration <= 0.0f) {
    canvasColor_ = target;
    fade_.active = false;
    return;
  }
  fade_ = Fade{true, ignoreTimeScale, rgb, alpha, canvasColor_, target, duration, 0.0f};
}

void Graphic::Update() {
  if (!fade_.active) return;
  fade_.elapsed += fade_.realTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  float t = Mathf::Clamp01(fade_.elapsed / fade_.duration);
  canvasColor_ = Color::Lerp(fade_.from, fade_.to, t);
  if (t >= 1.0f) fade_.active = false;
}

Color Graphic::DrawColor(const UINode& node) const {
  Color c = color * canvasColor_;
  c.a *= node.group.alpha;
  return c;
}

}  // namespace engine
