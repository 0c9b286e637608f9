// Graphic: something an element draws (image, text), with its colour and whether it takes the pointer.
#pragma once
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"

namespace engine {

class Canvas;
class RectTransform;
class UIDrawList;
struct UINode;

class Graphic : public Component {
 public:
  Color color = Color::white;
  /// Off: the pointer passes through this graphic (it still draws).
  bool raycastTarget = true;
  /// A material name the backend may use; empty for the default interface material.
  std::string material;

  RectTransform* rectTransform() const;
  /// The root canvas above, or null outside any canvas.
  Canvas* canvas() const;

  /// A second colour multiplied in at drawing time (selectable tints, fades), white by default.
  const Color& canvasColor() const { return canvasColor_; }
  void SetCanvasColor(const Color& value);
  void SetCanvasAlpha(float alpha);
  /// Tweens the canvas colour (rgb, and alpha when useAlpha) over `duration` seconds, of real
  /// time when ignoreTimeScale. A duration of 0 sets it at once.
  void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

  /// A finer hit test than the rectangle, in element space; true by default.
  virtual bool IsRaycastLocationValid(Vector2 local) const;
  /// Adds this graphic's items for the element at `node`.
  virtual void PopulateDrawList(const UINode& node, UIDrawList& list) const = 0;

  /// Gives the object a RectTransform when it has none.
  void Awake() override;
  void Update() override;

 protected:
  /// color x canvas colour, with the alpha of the groups above.
  Color DrawColor(const UINode& node) const;

 private:
  struct Fade {
    bool active = false;
    bool realTime = false;
    bool rgb = true;
    bool alpha = true;
    Color from;
    Color to;
    float duration = 0.0f;
    float elapsed = 0.0f;
  };
  void StartFade(Color target, float duration, bool ignoreTimeScale, bool rgb, bool alpha);

  Color canvasColor_ = Color::white;
  Fade fade_;
};

}  // namespace engine
