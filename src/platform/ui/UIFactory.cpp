// UIFactory: building the standard controls.
#include "platform/ui/UIFactory.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace engine {

namespace {
// Builds controls as small trees: child elements are created and sized, components are added to
// them, and the control's component is pointed at the parts it drives. Element gives a part a size
// of its own, Filling ties it to its parent's edges, and Label is a filling part with a Text on
// it. Child order matters, because later siblings are drawn over earlier ones and children over
// their parent. The functions return the main component, from which the object can be reached.
RectTransform* Element(GameObject* parent, const std::string& name, Vector2 size) {
  RectTransform* rect = RectTransform::Create(name, parent);
  rect->SetSizeDelta(size);
  return rect;
}

// The offsets move the bottom-left and top-right corners away from the parent's, so an inset needs
// a positive minimum and a negative maximum: {5, 0} and {-5, 0} take 5 units off the left and
// right.
RectTransform* Filling(GameObject* parent, const std::string& name, Vector2 offsetMin = {0.0f, 0.0f}, Vector2 offsetMax = {0.0f, 0.0f}) {
  RectTransform* rect = RectTransform::Create(name, parent);
  rect->Stretch(offsetMin, offsetMax);
  return rect;
}

Text* Label(GameObject* parent, const std::string& name, const std::string& value, ETextAnchor alignment) {
  Text* text = Filling(parent, name)->gameObject()->AddComponent<Text>();
  text->text = value;
  text->alignment = alignment;
  return text;
}
}  // namespace

Canvas* UIFactory::CreateCanvas(const std::string& name, int sortingOrder) {
  GameObject* object = GameObject::Create(name);
  // A canvas walk starts from the root's RectTransform. GameObject::Create is used here rather
  // than RectTransform::Create, so it is added by hand.
  object->AddComponent<RectTransform>();
  Canvas* canvas = object->AddComponent<Canvas>();
  canvas->sortingOrder = sortingOrder;
  object->AddComponent<CanvasScaler>();
  return canvas;
}

EventSystem* UIFactory::CreateEventSystem(const std::string& name) {
  return GameObject::Create(name)->AddComponent<EventSystem>();
}

Image* UIFactory::CreatePanel(GameObject* parent, const std::string& name, Color color) {
  Image* image = Filling(parent, name)->gameObject()->AddComponent<Image>();
  image->color = color;
  return image;
}

Image* UIFactory::CreateImage(GameObject* parent, const std::string& name, Vector2 size, const std::string& sprite) {
  Image* image = Element(parent, name, size)->gameObject()->AddComponent<Image>();
  image->sprite = sprite;
  return image;
}

Text* UIFactory::CreateText(GameObject* parent, const std::string& name, const std::string& value, Vector2 size) {
  Text* text = Element(parent, name, size)->gameObject()->AddComponent<Text>();
  text->text = value;
  return text;
}

Button* UIFactory::CreateButton(GameObject* parent, const std::string& name, const std::string& label, Vector2 size) {
  GameObject* object = Element(parent, name, size)->gameObject();
  // The hit test looks for graphics, so this image is what lets the button be hit outside its
  // label.
  object->AddComponent<Image>();
  Button* button = object->AddComponent<Button>();
  Label(object, "Text", label, ETextAnchor::MiddleCenter);
  return button;
}

Toggle* UIFactory::CreateToggle(GameObject* parent, const std::string& name, const std::string& label) {
  GameObject* object = Element(parent, name, {160.0f, 20.0f})->gameObject();
  RectTransform* background = RectTransform::Create("Background", object);
  // Both anchors sit on the parent's top-left corner, so the size delta is the box's real size.
  // With a centred pivot, the position {10, -10} puts the 20 by 20 box flush with that corner.
  background->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
  background->SetSizeDelta({20.0f, 20.0f});
  background->SetAnchoredPosition({10.0f, -10.0f});
  Image* box = background->gameObject()->AddComponent<Image>();
  // Insetting by 2 on each side leaves a 16 by 16 mark in the 20 by 20 box. As a child of the box
  // it is drawn on top of it.
  Image* check = Filling(background->gameObject(), "Checkmark", {2.0f, 2.0f}, {-2.0f, -2.0f})->gameObject()->AddComponent<Image>();
  check->color = {0.2f, 0.2f, 0.2f, 1.0f};
  Text* text = Label(object, "Label", label, ETextAnchor::MiddleLeft);
  // Starts the label 3 units to the right of the 20 unit wide box.
  text->rectTransform()->SetOffsetMin({23.0f, 0.0f});
  Toggle* toggle = object->AddComponent<Toggle>();
  // The two graphics have different roles: the box is the target graphic, while the check mark is
  // the one shown or hidden with the value. A new toggle starts on; callers wanting it off must
  // set that themselves.
  toggle->targetGraphic = box;
  toggle->graphic = check;
  return toggle;
}

Slider* UIFactory::CreateSlider(GameObject* parent, const std::string& name, Vector2 size) {
  GameObject* object = Element(parent, name, size)->gameObject();
  // Created first so that the fill and the handle are drawn over it.
  Filling(object, "Background")->gameObject()->AddComponent<Image>()->color = {0.6f, 0.6f, 0.6f, 1.0f};
  GameObject* fillArea = Filling(object, "Fill Area", {5.0f, 0.0f}, {-5.0f, 0.0f})->gameObject();
  RectTransform* fill = Filling(fillArea, "Fill");
  fill->gameObject()->AddComponent<Image>();
  // The inset is half the handle's width. At the default width of 160 the area runs from 10 to
  // 150, so a 20 wide handle centred on either end still stays within 0 to 160.
  GameObject* handleArea = Filling(object, "Handle Slide Area", {10.0f, 0.0f}, {-10.0f, 0.0f})->gameObject();
  RectTransform* handle = RectTransform::Create("Handle", handleArea);
  // The zero is added to the distance between the vertical anchors, so the handle gets its height
  // from them and not from here.
  handle->SetSizeDelta({20.0f, 0.0f});
  Image* knob = handle->gameObject()->AddComponent<Image>();
  Slider* slider = object->AddComponent<Slider>();
  slider->fillRect = fill;
  slider->handleRect = handle;
  slider->targetGraphic = knob;
  // Has to follow the assignments above; before them the slider has no fill or handle to place.
  slider->UpdateVisuals();
  return slider;
}

InputField* UIFactory::CreateInputField(GameObject* parent, const std::string& name, Vector2 size) {
  GameObject* object = Element(parent, name, size)->gameObject();
  object->AddComponent<Image>();
  Text* hint = Label(object, "Placeholder", "Enter text...", ETextAnchor::MiddleLeft);
  hint->fontStyle = EFontStyle::Italic;
  hint->color = hint->color.WithAlpha(0.5f);
  Text* text = Label(object, "Text", "", ETextAnchor::MiddleLeft);
  // Typed text is shown literally, so a tag entered by the user is not taken as formatting.
  text->supportRichText = false;
  // Both labels get the same margins, so the typed text appears exactly where the hint was. A 160
  // by 30 field leaves 140 by 17 for them.
  for (Text* label : {hint, text}) {
    label->rectTransform()->SetOffsetMin({10.0f, 6.0f});
    label->rectTransform()->SetOffsetMax({-10.0f, -7.0f});
  }
  InputField* field = object->AddComponent<InputField>();
  field->textComponent = text;
  field->placeholder = hint;
  return field;
}

ScrollRect* UIFactory::CreateScrollView(GameObject* parent, const std::string& name, Vector2 size) {
  GameObject* object = Element(parent, name, size)->gameObject();
  object->AddComponent<Image>()->color = {1.0f, 1.0f, 1.0f, 0.392f};
  RectTransform* viewport = Filling(object, "Viewport");
  // A mask clips the children of its element and not the element itself, so the content must be
  // below the viewport.
  viewport->gameObject()->AddComponent<RectMask2D>();
  RectTransform* content = RectTransform::Create("Content", viewport->gameObject());
  content->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
  // With the pivot at the top left, a taller content grows downwards and its top edge stays in
  // place.
  content->SetPivot({0.0f, 1.0f});
  // Width is relative to the stretched anchors, so 0 means as wide as the viewport; height is
  // absolute and starts at that of the view.
  content->SetSizeDelta({0.0f, size.y});
  content->SetAnchoredPosition({0.0f, 0.0f});
  ScrollRect* scroll = object->AddComponent<ScrollRect>();
  scroll->content = content;
  scroll->viewport = viewport;
  return scroll;
}

}  // namespace engine
