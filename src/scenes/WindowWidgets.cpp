// WindowWidgets.
#include "scenes/WindowWidgets.h"

#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace spacetd::widgets {

namespace {

// Longer translations shrink to fit instead of wrapping out of their box.
void FitLongTexts(engine::Text* label, int size) {
  // The requested size is also the upper limit of the best fit, so a short text never grows: a
  // size of 26 can only move between 14 and 26.
  label->fontSize = size;
  label->resizeTextForBestFit = true;
  label->resizeTextMinSize = 14;
  label->resizeTextMaxSize = size;
}

}  // namespace

// Both anchors go to the same point, so the position is an offset from that point of the parent
// and the object's size does not follow the parent's.
void PlaceAt(engine::GameObject* object, engine::Vector2 position, engine::Vector2 anchor) {
  auto* rect = engine::RectTransform::Of(object);
  rect->SetAnchors(anchor, anchor);
  rect->SetAnchoredPosition(position);
}

// The panel is returned hidden, so a caller can fill it before the player sees it and must
// activate it to show it.
engine::GameObject* Window(engine::GameObject* canvas, const std::string& name, engine::Vector2 size) {
  engine::Image* panel = engine::UIFactory::CreateImage(canvas, name, size);
  panel->color = kWindow;
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

// Unlike the button and check box labels, a caption keeps the exact font size given, so the caller
// has to choose a box that holds the text.
engine::Text* Caption(engine::GameObject* parent, const std::string& name, const std::string& text, engine::Vector2 size,
                      engine::Vector2 position, int fontSize, engine::ETextAnchor align) {
  engine::Text* label = engine::UIFactory::CreateText(parent, name, text, size);
  PlaceAt(label->gameObject(), position);
  label->fontSize = fontSize;
  label->alignment = align;
  label->color = kText;
  // The text takes no pointer hits, so a caption lying over a control does not swallow its clicks.
  label->raycastTarget = false;
  return label;
}

// Inactive children are searched too, so this also works on a button in a window that is still
// hidden. A null button gives null.
engine::Text* ButtonText(engine::Button* button) {
  return button ? button->gameObject()->GetComponentInChildren<engine::Text>(true) : nullptr;
}

engine::Button* WindowButton(engine::GameObject* parent, const std::string& name, const std::string& caption,
                             engine::Vector2 size, engine::Vector2 position) {
  engine::Button* button = engine::UIFactory::CreateButton(parent, name, caption, size);
  PlaceAt(button->gameObject(), position);
  if (auto* face = button->gameObject()->GetComponent<engine::Image>()) face->color = kFace;
  if (engine::Text* label = ButtonText(button)) {
    label->color = engine::Color::white;
    FitLongTexts(label, 26);
    label->raycastTarget = false;
  }
  return button;
}

engine::Slider* WindowSlider(engine::GameObject* parent, const std::string& name, engine::Vector2 size,
                             engine::Vector2 position, float min, float max, bool wholeNumbers) {
  engine::Slider* slider = engine::UIFactory::CreateSlider(parent, name, size);
  PlaceAt(slider->gameObject(), position);
  // Only the range is set here; the starting value and any listener are left to the caller.
  slider->SetMinValue(min);
  slider->SetMaxValue(max);
  slider->SetWholeNumbers(wholeNumbers);
  // The parts are recognised by the names of their objects, so renaming one in the factory would
  // leave it with the factory's look.
  for (engine::Image* part : slider->gameObject()->GetComponentsInChildren<engine::Image>(true)) {
    const std::string& role = part->gameObject()->name;
    if (role == "Background") part->color = engine::Color(1, 1, 1, 0.18f);
    if (role == "Fill") part->color = kHighlight;
    if (role == "Handle") {
      part->color = engine::Color::white;
      // A size delta is added to the span between the anchors. A bar 20 high gives a delta of 28
      // by 8, so a handle stretched to the bar's height would come out 28 square.
      engine::RectTransform::Of(part->gameObject())->SetSizeDelta({size.y + 8, 8});
    }
  }
  return slider;
}

engine::Toggle* CheckBox(engine::GameObject* parent, const std::string& name, const std::string& caption,
                         engine::Vector2 position, float width) {
  engine::Toggle* toggle = engine::UIFactory::CreateToggle(parent, name, caption);
  auto* rect = engine::RectTransform::Of(toggle->gameObject());
  // Without a caption the given width is ignored and the toggle shrinks to the 36 unit box,
  // leaving no empty clickable strip beside it.
  rect->SetSizeDelta({caption.empty() ? 36 : width, 36});
  PlaceAt(toggle->gameObject(), position);
  engine::GameObject* object = toggle->gameObject();
  if (engine::Transform* found = object->transform().Find("Background")) {
    engine::GameObject* box = found->gameObject();
    auto* boxRect = engine::RectTransform::Of(box);
    boxRect->SetSizeDelta({36, 36});
    // The offset is half the box: measured from a top left anchor with a centred pivot, the box
    // covers 0 to 36 both across and down.
    boxRect->SetAnchoredPosition({18, -18});
    if (auto* image = box->GetComponent<engine::Image>()) image->color = engine::Color(0.85f, 0.9f, 1, 1);
  }
  // The graphic is what the toggle shows when it is on. It is held as a general graphic, so one
  // that is not an image is left unchanged.
  if (auto* check = dynamic_cast<engine::Image*>(toggle->graphic.Get())) {
    check->sprite = "InlineSprites/ok";
    check->color = engine::Color::white;
  }
  if (engine::Text* label = object->GetComponentInChildren<engine::Text>(true)) {
    // The text starts after the 36 unit box and a gap of 10.
    label->rectTransform()->SetOffsetMin({46, 0});
    FitLongTexts(label, 24);
    label->color = kText;
    label->raycastTarget = false;
  }
  return toggle;
}

engine::ScrollRect* RowList(engine::GameObject* parent, const std::string& name, engine::Vector2 size) {
  engine::ScrollRect* list = engine::UIFactory::CreateScrollView(parent, name, size);
  list->horizontal = false;
  list->gameObject()->GetComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.35f);
  engine::GameObject* content = list->content.Get()->gameObject();
  auto* layout = content->AddComponent<engine::VerticalLayoutGroup>();
  layout->spacing = 8;
  layout->padding.top = 8;
  layout->padding.bottom = 8;
  // Rows keep their own size and are not stretched to fill the list, so a short list leaves its
  // lower part empty.
  layout->childForceExpandHeight = false;
  layout->childForceExpandWidth = false;
  layout->childAlignment = engine::ETextAnchor::UpperCenter;
  // The content takes the height its rows need, which gives the scroll view its range. Three rows
  // of 40 make 8 + 120 + 16 + 8 = 152.
  content->AddComponent<engine::ContentSizeFitter>()->verticalFit = engine::ContentSizeFitter::EFitMode::PreferredSize;
  return list;
}

}  // namespace spacetd::widgets
