// UIFactory: ready-made canvases and controls with their usual child elements, for scene builders.
#pragma once
#include <string>

#include "platform/math/Color.h"
#include "platform/math/Math.h"

namespace engine {

class Button;
class Canvas;
class EventSystem;
class GameObject;
class Image;
class InputField;
class ScrollRect;
class Slider;
class Text;
class Toggle;

class UIFactory {
 public:
  /// A root canvas (RectTransform, Canvas, CanvasScaler at constant pixel size).
  static Canvas* CreateCanvas(const std::string& name = "Canvas", int sortingOrder = 0);
  static EventSystem* CreateEventSystem(const std::string& name = "EventSystem");
  /// An image filling its parent.
  static Image* CreatePanel(GameObject* parent, const std::string& name, Color color = {1.0f, 1.0f, 1.0f, 0.392f});
  static Image* CreateImage(GameObject* parent, const std::string& name, Vector2 size, const std::string& sprite = "");
  static Text* CreateText(GameObject* parent, const std::string& name, const std::string& text, Vector2 size = {160.0f, 30.0f});
  /// Image + Button, with a centred label child "Text".
  static Button* CreateButton(GameObject* parent, const std::string& name, const std::string& label, Vector2 size = {160.0f, 30.0f});
  /// Children "Background/Checkmark" and "Label".
  static Toggle* CreateToggle(GameObject* parent, const std::string& name, const std::string& label);
  /// Children "Background", "Fill Area/Fill" and "Handle Slide Area/Handle".
  static Slider* CreateSlider(GameObject* parent, const std::string& name, Vector2 size = {160.0f, 20.0f});
  /// Image + InputField, with children "Placeholder" and "Text".
  static InputField* CreateInputField(GameObject* parent, const std::string& name, Vector2 size = {160.0f, 30.0f});
  /// Image + ScrollRect, with "Viewport" (a RectMask2D filling it) and "Viewport/Content"
  /// (anchored to the top, as wide as the viewport).
  static ScrollRect* CreateScrollView(GameObject* parent, const std::string& name, Vector2 size = {200.0f, 200.0f});
};

}  // namespace engine
