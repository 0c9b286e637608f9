// The battle scene's shop, upgrade and inventory windows.
#include "scenes/ShopWindows.h"

#include "frontend/LeftRightScale.h"

#include <algorithm>
#include <functional>
#include <string>

#include "rounds/PlayerController.h"
#include "core/SoundManager.h"
#include "core/Station.h"
#include "frontend/LocalizationGameCaption.h"
#include "frontend/LocalizationNotice.h"
#include "frontend/LanguageLabels.h"
#include "frontend/LanguageManager.h"
#include "frontend/LocalizationGame.h"
#include "frontend/TabButton.h"
#include "frontend/TabGroup.h"
#include "core/TurretState.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "rounds/AttributeUI.h"
#include "rounds/HeatSlider.h"
#include "rounds/InventoryWindow.h"
#include "rounds/PlayerUI.h"
#include "rounds/ShopWindow.h"
#include "rounds/SkinElements.h"
#include "rounds/CameraView.h"
#include "rounds/TurretPreview.h"
#include "rounds/UpgradeWindow.h"

namespace spacetd {

// A turret spot far below the battle, filmed by a camera of its own into the frame.
engine::GameObject* BuildPreview(const std::string& name, engine::Vector3 where, engine::RectTransform* frame,
                                 engine::GameObject* cover, engine::Ref<engine::Transform>& spot, const PreviewLens& look) {
  // The rig is one root with two children, the spot and the camera, so switching the root off
  // takes both away together. `spot` is an out parameter: it receives the transform of the place
  // where the window's turret is to stand.
  engine::GameObject* root = engine::GameObject::Create(name);
  root->transform().SetPosition(where);
  spot = &engine::GameObject::Create("Spot", root)->transform();
  engine::GameObject* eye = engine::GameObject::Create("Camera", root);
  eye->transform().SetLocalPosition(look.eyeAt);
  // Both points are in the root's space, so their difference gives the viewing direction and
  // `where` has no part in it. They must differ, since a zero vector has no direction.
  eye->transform().SetLocalRotation(engine::Quat::LookRotation(look.lookAt - look.eyeAt));
  auto* lens = eye->AddComponent<engine::Camera>();
  lens->clearFlags = engine::ECameraClearFlags::SolidColor;
  lens->backgroundColor = engine::Color(0.03f, 0.05f, 0.1f, 1);
  // One bit of the mask is set, so the camera sees nothing but objects on kPreviewLayer. A turret
  // put on the spot has to be on that layer, or the frame stays empty.
  lens->cullingMask = 1 << kPreviewLayer;
  lens->fieldOfView = look.fieldOfView;
  lens->depth = 10;
  // The viewport joins the two worlds: the camera that films the spot, the frame in the window
  // where the picture belongs, and the cover that fills the hole. It sits on the root, so it is
  // switched on and off with the rig.
  auto* viewport = root->AddComponent<PreviewViewport>();
  viewport->lens = lens;
  viewport->frame = frame;
  viewport->cover = cover;
  // The rig starts switched off, and nothing in these builders turns it on. The callers keep the
  // returned root in their window's `preview` field.
  root->SetActive(false);
  return root;
}

namespace {

// [SECTION] Look

const engine::Color kPanel(0.05f, 0.08f, 0.14f, 1);
const engine::Color kInner(0.1f, 0.14f, 0.24f, 0.95f);
// Yellow, written as fractions of 255 because the components run from 0 to 1: (255, 235, 4). It
// marks titles, the current value in a stat bar and the selected skin or colour.
const engine::Color kHighlight(1, 235.0f / 255.0f, 4.0f / 255.0f, 1);
const engine::Color kText(0.9f, 0.95f, 1.0f, 1);
const engine::Color kDim(0.62f, 0.7f, 0.8f, 1);
const engine::Color kFailure(1, 0, 0, 1);
const engine::Color kBlue(0.2f, 0.42f, 0.78f, 0.95f);
const engine::Color kGreen(0.18f, 0.58f, 0.3f, 0.95f);
const engine::Color kRed(0.72f, 0.26f, 0.2f, 0.95f);
const engine::Color kGrey(0.25f, 0.3f, 0.4f, 0.95f);
// The two colours handed to the tab groups for a tab at rest and a tab under the pointer. Tiles
// are also painted kTabNormal when built, so they look right before a group touches them.
const engine::Color kTabNormal(0.18f, 0.24f, 0.36f, 1);
const engine::Color kTabEnter(0.28f, 0.36f, 0.52f, 1);

const char* const kCreditsSprite = "InlineSprites/credits";
const char* const kCrystalsSprite = "InlineSprites/crystals";

// The windows leave the HUD's credits and crystals in the top-left corner in sight.
const engine::Vector2 kWindowSize{1240, 580};
// The centre is moved down by 55. With a height of 580 the window reaches from -345 to 235 in y,
// which leaves the free strip at the top.
const engine::Vector2 kWindowPosition{0, -55};

// [SECTION] Building blocks

engine::RectTransform* At(engine::GameObject* object, engine::Vector2 position) {
  // Sets the position and nothing else; the size comes from the factory call before it. Positions
  // in these builders are offsets of the object's centre from the centre of its parent, which is
  // why the layouts below are full of negative numbers.
  auto* rect = engine::RectTransform::Of(object);
  rect->SetAnchoredPosition(position);
  return rect;
}

// Labels take no taps. A caption on a button or a tile would otherwise catch the tap meant for the
// object beneath it.
engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text, engine::Vector2 size,
                    engine::Vector2 position, int fontSize = 20,
                    engine::ETextAnchor align = engine::ETextAnchor::MiddleLeft, engine::Color colour = kText) {
  engine::Text* label = engine::UIFactory::CreateText(parent, name, text, size);
  At(label->gameObject(), position);
  label->fontSize = fontSize;
  label->alignment = align;
  label->color = colour;
  label->raycastTarget = false;
  return label;
}

// Unlike Label and Icon, a box keeps the tap setting the factory gave it. Callers that want a
// purely decorative box switch raycastTarget off themselves, while the popup and the drag area
// rely on it staying on.
engine::Image* Box(engine::GameObject* parent, const std::string& name, engine::Vector2 size, engine::Vector2 position,
                   engine::Color colour, const std::string& sprite = "") {
  engine::Image* image = engine::UIFactory::CreateImage(parent, name, size, sprite);
  At(image->gameObject(), position);
  image->color = colour;
  return image;
}

// `size` is the side of the square the picture has to fit in. With preserveAspect a sprite that is
// not square keeps its proportions inside it instead of being stretched.
engine::Image* Icon(engine::GameObject* parent, const std::string& name, const std::string& sprite, float size,
                    engine::Vector2 position, engine::Color colour = engine::Color::white) {
  engine::Image* icon = Box(parent, name, {size, size}, position, colour, sprite);
  icon->preserveAspect = true;
  icon->raycastTarget = false;
  return icon;
}

// The name matters as much as the caption: ButtonUnder later finds buttons by it to give them
// other handlers, so renaming a button here means changing those searches too.
engine::Button* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& caption,
                           engine::Vector2 size, engine::Vector2 position, engine::Color face, int fontSize = 22) {
  engine::Button* button = engine::UIFactory::CreateButton(parent, name, caption, size);
  At(button->gameObject(), position);
  if (auto* image = button->gameObject()->GetComponent<engine::Image>()) image->color = face;
  if (auto* label = button->gameObject()->GetComponentInChildren<engine::Text>(true)) {
    label->color = engine::Color::white;
    label->fontSize = fontSize;
  }
  return button;
}

// The captions that follow the language: a button's from the game texts' buttons, a label's from
// their texts (sizes stay as laid out here).
engine::Button* Localized(engine::Button* button, ELabelGame label) {
  // The search includes hidden children, because windows are still hidden while they are built. A
  // button without a text comes back unchanged, so the call can be nested inside OnClick either
  // way.
  engine::Text* caption = button->gameObject()->GetComponentInChildren<engine::Text>(true);
  if (!caption) return button;
  auto* localized = caption->gameObject()->AddComponent<LocalizationGame>();
  // The flag picks which label field is used: here labelButton, in the overload below labelText.
  // Both the flags and the label must be set before Apply, which fills in the caption at once.
  localized->readButtonText = true;
  localized->applyButtonSize = false;
  localized->labelButton = label;
  localized->Apply();
  return button;
}

// The type of the label chooses the overload: ELabelGame for button captions, ELabelGameText for
// running texts. The text is returned so that callers can go on to its object.
engine::Text* Localized(engine::Text* text, ELabelGameText label) {
  auto* localized = text->gameObject()->AddComponent<LocalizationGame>();
  localized->readText = true;
  localized->applyTextSize = false;
  localized->labelText = label;
  localized->Apply();
  return text;
}

// Subscribe adds a handler beside those already there and replaces none. To swap a button's action
// use Rewire, which clears the list first; a second OnClick would leave both actions running.
void OnClick(engine::Button* button, std::function<void()> action) { button->onClick.Subscribe(std::move(action)); }

// Binds a click to a method of a window. The handler holds a Ref rather than a bare pointer and
// asks it at the moment of the click, so if it yields null the click does nothing.
template <class W>
void OnClick(engine::Button* button, W* window, void (W::*handler)()) {
  engine::Ref<W> owner = window;
  button->onClick.Subscribe([owner, handler] {
    if (W* shown = owner.Get()) (shown->*handler)();
  });
}

// The same for methods that take a number. The argument is copied when the button is built, so a
// loop can pass its counter and each button keeps its own value.
template <class W>
void OnClick(engine::Button* button, W* window, void (W::*handler)(int), int argument) {
  engine::Ref<W> owner = window;
  button->onClick.Subscribe([owner, handler, argument] {
    if (W* shown = owner.Get()) (shown->*handler)(argument);
  });
}

// The window's title in the player's language.
void LocalizeTitle(engine::GameObject* window, std::string LanguageProfileNotices::*notice, std::string LanguageProfileGame::*game) {
  // Relies on the child named "Title" that Window creates; without it, or without a text on it,
  // the call does nothing. Callers give one of the two member pointers and null for the other,
  // depending on which profile holds the wording.
  engine::Transform* title = window->transform().Find("Title");
  engine::Text* text = title ? title->gameObject()->GetComponent<engine::Text>() : nullptr;
  if (!text) return;
  if (notice) LocalizationNotice::Attach(*text, notice);
  if (game) LocalizationGameCaption::Attach(*text, game);
}

// The panel is hidden before it is returned, so the builders add their window component and fill
// in its fields while the object is inactive. The title is 500 wide at x -360, so its left edge is
// at -610, 10 inside the window's edge at -620. Its top edge, 258 + 22 = 280, keeps the same 10
// from the top.
engine::GameObject* Window(engine::GameObject* root, const std::string& name, const std::string& title) {
  engine::Image* panel = Box(root, name, kWindowSize, kWindowPosition, kPanel);
  Label(panel->gameObject(), "Title", title, {500, 44}, {-360, 258}, 30, engine::ETextAnchor::MiddleLeft, kHighlight);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

// A scroll view whose content stacks its rows from the top and grows with them.
engine::ScrollRect* List(engine::GameObject* parent, const std::string& name, engine::Vector2 size,
                         engine::Vector2 position, float spacing) {
  // The factory makes the view and its content; the rest of the function turns the content into a
  // stack. Rows have to be added to `content`, not to the view, or they will neither be stacked
  // nor scroll.
  engine::ScrollRect* view = engine::UIFactory::CreateScrollView(parent, name, size);
  At(view->gameObject(), position);
  view->GetComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.25f);
  view->horizontal = false;
  engine::RectTransform* content = view->content.Get();
  auto* stack = content->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
  stack->spacing = spacing;
  stack->padding.left = stack->padding.right = stack->padding.top = stack->padding.bottom = 4;
  // The stack sets both sides of its rows: the width is stretched to fill the list, while the
  // height is not forced and comes from the row's own preferred height. This is why the row
  // builders call FixHeight.
  stack->childControlWidth = true;
  stack->childControlHeight = true;
  stack->childForceExpandWidth = true;
  stack->childForceExpandHeight = false;
  // Makes the content as tall as its rows ask for, which is what gives the view something to
  // scroll. Three rows of 40 with a spacing of 3 and a padding of 4 give 120 + 6 + 8 = 134.
  content->gameObject()->AddComponent<engine::ContentSizeFitter>()->verticalFit =
      engine::ContentSizeFitter::EFitMode::PreferredSize;
  return view;
}

// The height passed to Box is not enough for a row in a List, because the stack controls the
// heights. The preferred height set here is the one it reads, so keep the two numbers equal.
void FixHeight(engine::GameObject* row, float height) {
  row->AddComponent<engine::LayoutElement>()->SetPreferredHeight(height);
}

// A bar of two fills: the value after the upgrade (faint) behind the current value.
void StatBar(engine::GameObject* row, engine::Vector2 size, engine::Vector2 position, AttributeUI& attribute) {
  // The order of the two fills matters: "Add" is created first and "Current" second, so the
  // current value is drawn on top and the green part shows where it reaches further. Both pointers
  // go into `attribute`, which is how their lengths can be set later.
  engine::Image* back = Box(row, "Bar", size, position, engine::Color(0, 0, 0, 0.55f));
  back->raycastTarget = false;
  for (int i = 0; i < 2; ++i) {
    engine::Image* fill = engine::UIFactory::CreatePanel(
        back->gameObject(), i == 0 ? "Add" : "Current", i == 0 ? engine::Color(0.35f, 0.9f, 0.45f, 0.75f) : kHighlight);
    fill->type = engine::EImageType::Filled;
    fill->fillMethod = engine::EFillMethod::Horizontal;
    fill->raycastTarget = false;
    (i == 0 ? attribute.indicatorAdd : attribute.indicatorCurrent) = fill;
  }
}

// A price: the amount, with its coin or crystal just left of it (a child, so hiding the amount
// hides the icon too).
engine::GameObject* Price(engine::GameObject* parent, const std::string& name, const std::string& sprite,
                          engine::Vector2 position, engine::Ref<engine::Text>& amount, int fontSize = 18,
                          float width = 80) {
  // The icon is 6 lower than the label but at most 22. Font size 18 gives a height of 30 and
  // min(22, 24) = 22; the cap takes effect from font size 16 up, so the prices built here all get
  // an icon of 22.
  const float height = static_cast<float>(fontSize) + 12;
  // The label is shifted 12 to the right to make room for the icon, which keeps the pair centred
  // on `position`. With a width of 80 the label runs from x - 28 to x + 52 and the icon from x -
  // 53 to x - 31.
  engine::Text* label = Label(parent, name, "0", {width, height}, {position.x + 12, position.y}, fontSize);
  const float icon = std::min(22.0f, height - 6);
  Icon(label->gameObject(), "Icon", sprite, icon, {-width / 2 - icon / 2 - 3, 0});
  // Two results: `amount` is the text to write the number into, and the returned object is the one
  // to hide when there is no such price.
  amount = label;
  return label->gameObject();
}

// [SECTION] Attribute rows

// The shop's rows: caption, bar and the whole upgrade range.
AttributeUI* ShopRowTemplate(engine::GameObject* parent) {
  // A hidden pattern row kept inside the list itself. It fills in the caption, the bar and the
  // range text, and leaves the price and button fields of AttributeUI unset, since a row in the
  // shop has nothing to buy.
  engine::Image* row = Box(parent, "AttributeTemplate", {600, 26}, {0, 0}, engine::Color(1, 1, 1, 0.04f));
  row->gameObject()->SetActive(false);
  row->raycastTarget = false;
  FixHeight(row->gameObject(), 26);
  auto* attribute = row->gameObject()->AddComponent<AttributeUI>();
  attribute->caption = Label(row->gameObject(), "Caption", "", {330, 26}, {-130, 0}, 17);
  StatBar(row->gameObject(), {170, 12}, {125, 0}, *attribute);
  attribute->textAddValue = Label(row->gameObject(), "Add", "", {80, 26}, {255, 0}, 16,
                                  engine::ETextAnchor::MiddleRight, engine::Color(0.45f, 1, 0.55f, 1));
  row->gameObject()->SetActive(false);
  return attribute;
}

// The upgrade window's rows: caption, bar, the next level's increase and price, and its button.
AttributeUI* UpgradeRowTemplate(engine::GameObject* parent) {
  // The same component as the shop's row, with prices and a button added. The columns are placed
  // by hand in a width of 740: the caption runs from -365 to -65, the bar from -60 to 90 and the
  // increase from 97 to 173. Widening one means moving those to its right.
  engine::Image* row = Box(parent, "AttributeTemplate", {740, 40}, {0, 0}, engine::Color(1, 1, 1, 0.05f));
  row->gameObject()->SetActive(false);
  row->raycastTarget = false;
  FixHeight(row->gameObject(), 40);
  auto* attribute = row->gameObject()->AddComponent<AttributeUI>();
  attribute->caption = Label(row->gameObject(), "Caption", "", {300, 36}, {-215, 0}, 18);
  StatBar(row->gameObject(), {150, 12}, {15, 0}, *attribute);
  attribute->textAddValue = Label(row->gameObject(), "Add", "", {76, 36}, {135, 0}, 17, engine::ETextAnchor::MiddleLeft,
                                  engine::Color(0.45f, 1, 0.55f, 1));
  // Price fills textCredits through its reference and returns the object that goes into `credits`.
  // The row thus holds both the number to write and the object to hide, and the same holds for the
  // crystals below.
  attribute->credits = Price(row->gameObject(), "Credits", kCreditsSprite, {230, 0}, attribute->textCredits, 17, 56);
  attribute->crystals =
      Price(row->gameObject(), "Crystals", kCrystalsSprite, {310, 0}, attribute->textCrystals, 17, 36);
  // The button has an empty caption and shows an arrow instead. The arrow takes no taps, so a tap
  // on the picture still reaches the button.
  engine::Button* buy = MakeButton(row->gameObject(), "Buy", "", {44, 34}, {346, 0}, kGreen);
  Icon(buy->gameObject(), "Arrow", "InlineSprites/up", 24, {0, 0});
  attribute->buttonUpgrade = buy;
  return attribute;
}

// [SECTION] Previews


engine::RectTransform* PreviewFrame(engine::GameObject* parent, engine::Vector2 size, engine::Vector2 position) {
  // An outline only: the preview camera draws inside it.
  auto* frame = engine::RectTransform::Create("PreviewFrame", parent);
  // `size` is the inside of the frame, the same size as the hole cut in the window. The edges lie
  // outside it, so the border covers none of the picture.
  frame->SetSizeDelta(size);
  frame->SetAnchoredPosition(position);
  const float t = 3;
  struct Edge {
    const char* name;
    engine::Vector2 position, size;
  };
  // Top and bottom are longer by twice the thickness, which closes the corners. For a frame of 260
  // by 160 the top is 266 by 3 at y 81.5, and the left edge is 3 by 160 at x -131.5.
  for (const Edge& edge :
       {Edge{"Top", {0, size.y / 2 + t / 2}, {size.x + 2 * t, t}},
        Edge{"Bottom", {0, -size.y / 2 - t / 2}, {size.x + 2 * t, t}},
        Edge{"Left", {-size.x / 2 - t / 2, 0}, {t, size.y}}, Edge{"Right", {size.x / 2 + t / 2, 0}, {t, size.y}}})
    Box(frame->gameObject(), edge.name, edge.size, edge.position, kGrey)->raycastTarget = false;
  return frame;
}

}  // namespace

// The window's backdrop around the preview's hole: four panels, so the preview camera's picture
// shows through while the window still takes every tap inside it.
engine::GameObject* CutPreviewHole(engine::GameObject* window, engine::Vector2 windowSize, engine::Vector2 holeSize, engine::Vector2 holeAt,
                                   engine::Color face) {
  // The window's own image becomes fully transparent but is not removed, since it is the one that
  // takes the taps. The panels that replace its look have raycastTarget off.
  window->GetComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0);
  const float left = -windowSize.x / 2, right = windowSize.x / 2, bottom = -windowSize.y / 2, top = windowSize.y / 2;
  // In the shop the window is 1240 by 580 and the hole 260 by 160 at (100, 75), so the hole runs
  // from -30 to 230 in x and from -5 to 155 in y. BackTop is then 1240 by 135 at y 222.5, and
  // BackLeft 590 by 160 at x -325. The hole has to lie inside the window, or a panel would get a
  // negative size.
  const float holeLeft = holeAt.x - holeSize.x / 2, holeRight = holeAt.x + holeSize.x / 2;
  const float holeBottom = holeAt.y - holeSize.y / 2, holeTop = holeAt.y + holeSize.y / 2;
  struct Part {
    const char* name;
    float x0, y0, x1, y1;
  };
  // Counts the places of the panels among the window's children, from 0 to 3, and ends at 4 for
  // the cover.
  int index = 0;
  for (const Part& part :
       {Part{"BackTop", left, holeTop, right, top}, Part{"BackBottom", left, bottom, right, holeBottom},
        Part{"BackLeft", left, holeBottom, holeLeft, holeTop},
        Part{"BackRight", holeRight, holeBottom, right, holeTop}}) {
    engine::Image* panel = Box(window, part.name, {part.x1 - part.x0, part.y1 - part.y0},
                               {(part.x0 + part.x1) / 2, (part.y0 + part.y1) / 2}, face);
    panel->raycastTarget = false;
    // The window already has children such as its title when the hole is cut. Moving the panels to
    // the front of the child list puts them behind those children; left at the end, they would be
    // drawn over them.
    panel->transform()->SetSiblingIndex(index++);
  }
  // Closes the hole while the preview is off.
  engine::Image* cover = Box(window, "BackCover", holeSize, holeAt, face);
  cover->raycastTarget = false;
  // The cover comes right after the four panels, so it too stays behind the window's contents.
  cover->transform()->SetSiblingIndex(index);
  // The caller passes the cover on to BuildPreview, where the viewport receives it together with
  // the frame.
  return cover->gameObject();
}

namespace {

// `holeAt` is measured from the centre of the window. When the frame is a child of another object,
// that object's position has to be added to the frame's to get it.
engine::GameObject* CutHole(engine::GameObject* window, engine::Vector2 holeSize, engine::Vector2 holeAt) {
  return CutPreviewHole(window, kWindowSize, holeSize, holeAt, kPanel);
}

// [SECTION] Shop

ShopItem* ShopItemTemplate(engine::GameObject* parent) {
  // The pattern for one turret in the shop's list. It is hidden before its components are added,
  // and it lives in the list's content, where it is handed to the window as itemTemplate.
  engine::Image* tile = Box(parent, "ItemTemplate", {520, 72}, {0, 0}, kInner);
  engine::GameObject* object = tile->gameObject();
  object->SetActive(false);
  FixHeight(object, 72);
  // The button sits on the tile itself, so the whole tile can be tapped. No handler is attached
  // here.
  object->AddComponent<engine::Button>();
  auto* item = object->AddComponent<ShopItem>();
  item->imageTurretIcon = Icon(object, "Icon", "InlineSprites/square", 56, {-225, 0}, kDim);
  item->textName = Label(object, "Name", "", {250, 30}, {-60, 16}, 20);
  // The short captions shrink in the longer languages ("Урон/с") rather than lose letters.
  for (engine::Text* caption : {Label(object, "DPSCaption", "DPS", {44, 24}, {-160, -16}, 15, engine::ETextAnchor::MiddleLeft, kDim),
                                Label(object, "HeatCaption", "Heat", {44, 24}, {-30, -16}, 15, engine::ETextAnchor::MiddleLeft, kDim)}) {
    caption->resizeTextForBestFit = true;
    caption->resizeTextMinSize = 9;
    caption->resizeTextMaxSize = 15;
    // The text is chosen by the object's name, so the names given in the loop's list and the one
    // compared here must stay the same.
    LocalizationNotice::Attach(*caption, caption->gameObject()->name == "DPSCaption" ? &LanguageProfileNotices::txtDps
                                                                                     : &LanguageProfileNotices::txtHeat);
  }
  item->textDPS = Label(object, "DPS", "", {90, 24}, {-95, -16}, 16);
  item->textHeat = Label(object, "Heat", "", {90, 24}, {35, -16}, 16);
  Price(object, "Credits", kCreditsSprite, {150, 16}, item->textCredits, 18, 70);
  // The object of the crystal price is kept as well as its text, so that the whole line can be
  // hidden. For the credits the text alone is kept.
  item->crystalsContainer = Price(object, "Crystals", kCrystalsSprite, {150, -16}, item->textCrystals, 18, 70);
  // The three ammo icons share one place at the tile's right edge and are all built visible.
  // Whoever fills in a copy has to leave one on and hide the others, or they are drawn over each
  // other. The lock icon has its own place below them.
  item->ammoBullet =
      Icon(object, "AmmoBullet", "InlineSprites/dot", 22, {232, 14}, engine::Color(1, 0.8f, 0.3f, 1))->gameObject();
  item->ammoMissle =
      Icon(object, "AmmoMissile", "InlineSprites/up", 24, {232, 14}, engine::Color(1, 0.5f, 0.3f, 1))->gameObject();
  item->ammoLaser = Icon(object, "AmmoLaser", "InlineSprites/energy", 24, {232, 14})->gameObject();
  item->iconLocked = Icon(object, "Locked", "InlineSprites/no", 24, {232, -16})->gameObject();
  return item;
}

// The popup holds two panels of the same size in the same place: the choice of a slot and the
// question about replacing a turret. One has to be hidden while the other shows. As built, the
// slot choice is on and the question off, inside a popup that is itself off.
void BuildShopPopup(engine::GameObject* window, ShopWindow& shop) {
  const LanguageProfileGame& texts = LanguageManager::GameTexts();
  // Covers the whole window, so nothing behind it takes a tap.
  engine::Image* popup = Box(window, "Popup", kWindowSize, {0, 0}, engine::Color(0, 0, 0, 0.6f));
  shop.popupSelectPos = popup->gameObject();
  engine::Image* position = Box(popup->gameObject(), "Position", {680, 260}, {0, 0}, kPanel);
  shop.windowPosition = position->gameObject();
  Localized(Label(position->gameObject(), "Text", texts.txtSelectPosition, {620, 50}, {0, 80}, 24,
                  engine::ETextAnchor::MiddleCenter),
            ELabelGameText::txtSelectPosition);
  for (int i = 0; i < PlayerController::kSlotCount; ++i) {
    // The buttons are 200 wide and 215 apart, at -215, 0 and 215 for the first three; subtracting
    // 1 centres a row of exactly three. Name and caption count from 1 while the handler gets `i`,
    // so "Slot1" passes 0.
    engine::Button* slot = MakeButton(position->gameObject(), "Slot" + std::to_string(i + 1), std::to_string(i + 1),
                                      {200, 70}, {static_cast<float>(i - 1) * 215, 0}, kBlue, 18);
    OnClick(slot, &shop, &ShopWindow::buttonSpot, i);
    // The buttons are pushed in the order of their slots, so an index into slotButtons is the same
    // number that buttonSpot receives.
    shop.slotButtons.push_back(slot);
  }
  // Back belongs to no method of the window: its handler plays the click sound itself and hides
  // the popup, leaving the shop open behind it. It holds a Ref for the same reason as OnClick
  // does.
  engine::Ref<engine::GameObject> popupRef = popup->gameObject();
  engine::Button* back = Localized(
      MakeButton(position->gameObject(), "Back", texts.butBack, {180, 50}, {0, -90}, kGrey), ELabelGame::butBack);
  OnClick(back, [popupRef] {
    SoundManager::GetInstance()->PlayButtonClick();
    if (engine::GameObject* shown = popupRef.Get()) shown->SetActive(false);
  });

  engine::Image* replace = Box(popup->gameObject(), "Replace", {680, 260}, {0, 0}, kPanel);
  shop.windowReplace = replace->gameObject();
  Localized(Label(replace->gameObject(), "Text", texts.txtReplaceTurret, {620, 90}, {0, 55}, 24,
                  engine::ETextAnchor::MiddleCenter),
            ELabelGameText::txtReplaceTurret);
  // "Yes" and "No", like "Buy" and the slot names, are looked up by BuildMatchShopWindows to
  // replace these handlers.
  OnClick(Localized(MakeButton(replace->gameObject(), "Yes", texts.butYes, {200, 60}, {-120, -70}, kGreen),
                    ELabelGame::butYes),
          &shop, &ShopWindow::AcceptReplace);
  OnClick(
      Localized(MakeButton(replace->gameObject(), "No", texts.butNo, {200, 60}, {120, -70}, kRed), ELabelGame::butNo),
      &shop, &ShopWindow::RejectReplace);
  replace->gameObject()->SetActive(false);
  popup->gameObject()->SetActive(false);
}

// Used by the three public builders. Handlers attached here are the ordinary ones; the other two
// modes build the same window and then rewire single buttons by name, so a new button here works
// in those modes with its ordinary action until it is rewired there.
ShopWindow* BuildShop(engine::GameObject* root) {
  const LanguageProfileGame& texts = LanguageManager::GameTexts();
  engine::GameObject* window = Window(root, "Shop", "Turret shop");
  LocalizeTitle(window, &LanguageProfileNotices::titleTurretShop, nullptr);
  auto* shop = window->AddComponent<ShopWindow>();
  OnClick(Localized(MakeButton(window, "Close", texts.butClose, {150, 46}, {535, 258}, kGrey), ELabelGame::butClose),
          shop, &ShopWindow::CloseWindow);

  // One row per filter: the object's name, the caption shown until the language text is attached,
  // the method to call and the text to follow.
  struct Tab {
    const char* name;
    const char* caption;
    void (ShopWindow::*handler)(int);
    std::string LanguageProfileNotices::*text;
  };
  const Tab tabs[] = {{"All", "All", &ShopWindow::FilterAll, &LanguageProfileNotices::tabAll},
                      {"Guns", "Guns", &ShopWindow::FilterBullet, &LanguageProfileNotices::tabGuns},
                      {"Rockets", "Rockets", &ShopWindow::FilterRocket, &LanguageProfileNotices::tabRockets},
                      {"Lasers", "Lasers", &ShopWindow::FilterLaser, &LanguageProfileNotices::tabLasers}};
  auto* tabRow = engine::RectTransform::Create("Filters", window);
  tabRow->SetAnchoredPosition({-335, 212});
  for (int i = 0; i < 4; ++i) {
    // The buttons are 128 wide and 136 apart, which leaves gaps of 8: i * 136 - 204 gives -204,
    // -68, 68 and 204, centred on the row. Four tabs are assumed in both the 204 and the loop's
    // limit.
    engine::Button* tab = MakeButton(tabRow->gameObject(), tabs[i].name, tabs[i].caption, {128, 40},
                                     {static_cast<float>(i) * 136 - 204, 0}, engine::Color::white, 19);
    if (auto* label = tab->gameObject()->GetComponentInChildren<engine::Text>(true)) {
      // MakeButton paints captions white, which could not be read on the white face of these tabs,
      // so the text takes the dark panel colour.
      label->color = kPanel;
      LocalizationNotice::Attach(*label, tabs[i].text);
    }
    // The tab passes its own index, and its image is pushed in the same order on the next line.
    // The handler can therefore find the tapped tab's image in listFilterImage by the number it
    // gets.
    OnClick(tab, shop, tabs[i].handler, i);
    shop->listFilterImage.push_back(tab->gameObject()->GetComponent<engine::Image>());
  }

  engine::ScrollRect* list = List(window, "List", {550, 470}, {-335, -45}, 6);
  shop->scrollRect = list;
  shop->itemsContainer = list->content;
  shop->itemTemplate = ShopItemTemplate(list->content->gameObject());

  // The details of the chosen turret.
  engine::Image* side = Box(window, "Details", {650, 520}, {285, -20}, engine::Color(0, 0, 0, 0));
  // The details area is an invisible container. With taps off, a tap between its children goes
  // through to the window behind.
  side->raycastTarget = false;
  engine::GameObject* details = side->gameObject();
  shop->rightSide = details;
  shop->textTurretName =
      Label(details, "Name", "", {400, 40}, {-120, 235}, 28, engine::ETextAnchor::MiddleLeft, kHighlight);
  shop->textBarrelsAmount =
      Label(details, "Barrels", "", {300, 28}, {-170, 202}, 19, engine::ETextAnchor::MiddleLeft, kDim);
  engine::RectTransform* frame = PreviewFrame(details, {260, 160}, {-185, 95});
  // The frame is a child of Details, but the hole is cut in window coordinates: (285, -20) +
  // (-185, 95) = (100, 75). If Details or the frame moves, this position has to follow, or the
  // border and the picture part.
  engine::GameObject* cover = CutHole(window, {260, 160}, {100, 75});
  Price(details, "Price", kCreditsSprite, {60, 150}, shop->textDetailCredits, 24, 110);
  shop->crystalContainer =
      Price(details, "PriceCrystals", kCrystalsSprite, {60, 110}, shop->textDetailCrystals, 24, 110);
  engine::Button* buy =
      Localized(MakeButton(details, "Buy", texts.butBuy, {170, 60}, {235, 135}, kGreen, 26), ELabelGame::butBuy);
  shop->uiButtonBuy = buy;
  OnClick(buy, shop, &ShopWindow::buttonBuy);
  // Stats and Info switch between the two areas built below, which take up the same rectangle.
  OnClick(MakeButton(details, "Stats", "Stats", {100, 34}, {170, 203}, kBlue, 18), shop, &ShopWindow::OpenAttributes);
  OnClick(MakeButton(details, "Info", "Info", {100, 34}, {275, 203}, kBlue, 18), shop, &ShopWindow::OpenInfo);
  // The box with the reason why a turret is locked. attrLock gets the whole box and lockText the
  // words in it, so the box can be hidden without clearing the text.
  engine::Image* lock = Box(details, "Lock", {380, 52}, {130, 52}, engine::Color(0.3f, 0.05f, 0.05f, 0.9f));
  Icon(lock->gameObject(), "Icon", "InlineSprites/no", 22, {-172, 0});
  shop->lockText =
      Label(lock->gameObject(), "Text", "", {330, 48}, {16, 0}, 16, engine::ETextAnchor::MiddleLeft, kFailure);
  shop->attrLock = lock->gameObject();

  auto* attributes = engine::RectTransform::Create("Attributes", details);
  attributes->SetSizeDelta({630, 270});
  attributes->SetAnchoredPosition({0, -122});
  // attributesArea and infoArea have equal size and position and are both built visible, so one
  // must be switched off before the details are readable.
  shop->attributesArea = attributes->gameObject();
  engine::ScrollRect* stats = List(attributes->gameObject(), "Stats", {630, 270}, {0, 0}, 2);
  shop->attrContainer = stats->content;
  shop->attrTemplate = ShopRowTemplate(stats->content->gameObject());

  auto* info = engine::RectTransform::Create("InfoArea", details);
  info->SetSizeDelta({630, 270});
  info->SetAnchoredPosition({0, -122});
  shop->infoArea = info->gameObject();
  shop->infoText = Label(info->gameObject(), "Text", "", {610, 250}, {0, 0}, 19, engine::ETextAnchor::UpperLeft);

  // The three previews stand apart, at (-400, -1000, 0), (0, -1000, 400) and (400, -1000, 0). They
  // share one layer, so distance is what keeps one window's turret out of another's picture. A
  // further preview needs a place of its own.
  shop->preview = BuildPreview("ShopPreview", {-400, -1000, 0}, frame, cover, shop->previewSpot);
  // Built last, so that the popup is the window's last child and is drawn over everything else in
  // it.
  BuildShopPopup(window, *shop);
  return shop;
}

// [SECTION] Skin page

// A row of choices: a tab group laying its elements out from the left.
engine::RectTransform* ChoiceRow(engine::GameObject* parent, const std::string& name, engine::Vector2 size,
                                 engine::Vector2 position, float cell) {
  // The height passed in has to match the cell: 6 of padding, the cell and 8 below give 104 for a
  // cell of 90 and 76 for one of 62. In a width of 760 there is room for seven cells of 90 or ten
  // of 62.
  engine::Image* row = Box(parent, name, size, position, engine::Color(0, 0, 0, 0.25f));
  auto* grid = row->gameObject()->AddComponent<engine::GridLayoutGroup>();
  grid->cellSize = {cell, cell};
  grid->spacing = {8, 8};
  grid->padding.left = grid->padding.top = 6;
  // The group must be on the row before any choice is added, because Choice fetches it from there.
  auto* group = row->gameObject()->AddComponent<TabGroup>();
  group->normalColor = kTabNormal;
  group->enterColor = kTabEnter;
  group->selectedColor = kHighlight;
  return engine::RectTransform::Of(row->gameObject());
}

// One choice: a tab of the row with a picture on it.
template <class E>
E* Choice(engine::RectTransform* row, const std::string& name, float cell, const std::string& sprite) {
  engine::Image* tile = Box(row->gameObject(), name, {cell, cell}, {0, 0}, kTabNormal);
  engine::GameObject* object = tile->gameObject();
  // The object is hidden while the tab is put together, since a tab joins its group when it is
  // first shown. `group` has to be set by then.
  object->SetActive(false);
  auto* tab = object->AddComponent<TabButton>();
  tab->group = row->gameObject()->GetComponent<TabGroup>();
  // E can be any component with the fields `button` and `iconImage`; SkinElement and ColorElement
  // are used here.
  auto* element = object->AddComponent<E>();
  element->button = tab;
  element->iconImage = Icon(object, "Icon", sprite, cell - 14, {0, 0});
  // Unlike the other templates this one is switched on again: it stays in the row as its first
  // choice.
  object->SetActive(true);
  return element;
}

// The page covers the same rectangle as the upgrade rows, 780 by 510 at (220, -30), and starts
// hidden, so the window opens with the rows in sight. The window must keep the two from showing
// together.
void BuildSkinsPage(engine::GameObject* window, UpgradeWindow& upgrade) {
  const LanguageProfileGame& texts = LanguageManager::GameTexts();
  auto* page = engine::RectTransform::Create("SkinsView", window);
  page->SetSizeDelta({780, 510});
  page->SetAnchoredPosition({220, -30});
  upgrade.skinsView = page->gameObject();
  engine::GameObject* root = page->gameObject();

  Localized(Label(root, "SkinTitle", texts.txtSelectSkin, {760, 34}, {0, 235}, 22, engine::ETextAnchor::MiddleLeft,
                  kHighlight),
            ELabelGameText::txtSelectSkin);
  engine::RectTransform* skins = ChoiceRow(root, "Skins", {760, 104}, {0, 165}, 90);
  upgrade.skinContent = skins;
  upgrade.skinElement = Choice<SkinElement>(skins, "Own", 90, "");

  // The title is kept apart from the row of colours because they are separate children of the
  // page. Hiding the section takes both colorsTitle and colorsPanel; the glow section below is
  // split the same way.
  upgrade.colorsTitle = Localized(Label(root, "ColorTitle", texts.txtSelectColor, {760, 34}, {0, 88}, 22,
                                        engine::ETextAnchor::MiddleLeft, kHighlight),
                                  ELabelGameText::txtSelectColor)
                            ->gameObject();
  engine::RectTransform* colors = ChoiceRow(root, "Colors", {760, 76}, {0, 35}, 62);
  upgrade.colorsPanel = colors->gameObject();
  upgrade.colorContent = colors;
  upgrade.colorElement = Choice<ColorElement>(colors, "None", 62, "");

  upgrade.emissionTitle = Localized(Label(root, "GlowTitle", texts.txtSelectGlow, {760, 34}, {0, -35}, 22,
                                          engine::ETextAnchor::MiddleLeft, kHighlight),
                                    ELabelGameText::txtSelectGlow)
                              ->gameObject();
  engine::RectTransform* glows = ChoiceRow(root, "Glows", {760, 76}, {0, -88}, 62);
  upgrade.emissionPanel = glows->gameObject();
  upgrade.emissionContent = glows;
  ColorElement* own = Choice<ColorElement>(glows, "Own", 62, "InlineSprites/dot");
  // Colours and glows use the same element type. This flag is what tells an element of the glow
  // row from one of the colour row, and it has to be carried over to further elements made for
  // that row.
  own->emissionChoice = true;
  upgrade.emissionElement = own;

  OnClick(Localized(MakeButton(root, "Apply", texts.butApply, {220, 60}, {0, -215}, kGreen, 24), ELabelGame::butApply),
          &upgrade, &UpgradeWindow::ApplySelectedSkin);
  root->SetActive(false);
}

// [SECTION] Upgrade window

UpgradeWindow* BuildUpgrade(engine::GameObject* root, Station* station) {
  const LanguageProfileGame& texts = LanguageManager::GameTexts();
  engine::GameObject* window = Window(root, "Upgrade", "Upgrades");
  LocalizeTitle(window, nullptr, &LanguageProfileGame::butUpgrades);
  auto* upgrade = window->AddComponent<UpgradeWindow>();
  // May be null: BuildCampaign2ShopWindows passes no station. It also hides the row of switches,
  // which includes the station's button.
  upgrade->station = station;
  OnClick(Localized(MakeButton(window, "Close", texts.butClose, {150, 46}, {535, 258}, kGrey), ELabelGame::butClose),
          upgrade, &UpgradeWindow::CloseWindow);

  // The names are the keys by which BuildMatchShopWindows finds these buttons, in the same order,
  // so index 3 is the station in both places.
  const char* names[] = {"Left", "Middle", "Right", "Station"};
  const char* captions[] = {"Slot 1", "Slot 2", "Slot 3", "Station"};
  auto* switches = engine::RectTransform::Create("Switch", window);
  switches->SetAnchoredPosition({-390, 205});
  for (int i = 0; i < 4; ++i) {
    // Buttons 102 wide, 108 apart: the centres are at -162, -54, 54 and 162. The caption is left
    // empty here and set below, once the icon is in its place.
    engine::Button* button =
        MakeButton(switches->gameObject(), names[i], "", {102, 52}, {static_cast<float>(i) * 108 - 162, 0}, kGrey, 17);
    // The icon is the button's first child; the caption follows it.
    engine::Image* icon =
        Icon(button->gameObject(), "Icon", i == 3 ? "InlineSprites/health" : "InlineSprites/dot", 16, {0, 13});
    // MakeButton has already created the caption as a child, so the icon would come second. Moving
    // it to index 0 restores the order.
    icon->transform()->SetSiblingIndex(0);
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::Text>(true)) {
      label->text = captions[i];
      // The three slots share one text that takes the slot's number as its argument, counted from
      // 1; the station has a text of its own.
      if (i == 3) LocalizationNotice::Attach(*label, &LanguageProfileNotices::txtSlotStation);
      else LocalizationNotice::Attach(*label, &LanguageProfileNotices::txtSlot, std::to_string(i + 1));
      // Moves the caption down by 9 to clear the icon, whose centre is 13 above the middle of the
      // button.
      engine::RectTransform::Of(label->gameObject())->SetAnchoredPosition({0, -9});
    }
    OnClick(button, upgrade, &UpgradeWindow::SwitchButton, i);
    (i == 0   ? upgrade->buttonLeft
     : i == 1 ? upgrade->buttonMiddle
     : i == 2 ? upgrade->buttonRight
              : upgrade->buttonStation) = button;
  }
  upgrade->textTurretName =
      Label(window, "Name", "", {440, 40}, {-390, 148}, 28, engine::ETextAnchor::MiddleLeft, kHighlight);
  upgrade->textBarrelsAmount =
      Label(window, "Barrels", "", {440, 28}, {-390, 116}, 19, engine::ETextAnchor::MiddleLeft, kDim);
  engine::RectTransform* frame = PreviewFrame(window, {420, 300}, {-390, -60});
  // Frame and hole have equal coordinates here, because the frame is a direct child of the window.
  engine::GameObject* cover = CutHole(window, {420, 300}, {-390, -60});
  engine::Button* skins = MakeButton(window, "Skins", texts.butSkins, {200, 50}, {-390, -250}, kBlue);
  upgrade->butOpenSkins = skins->gameObject();
  // The caption gets no localization component, unlike its neighbours. Its text is handed to the
  // window instead, together with the button's object.
  upgrade->txtOpenSkins = skins->gameObject()->GetComponentInChildren<engine::Text>(true);
  OnClick(skins, upgrade, &UpgradeWindow::ToggleShowSkins);

  auto* statsPage = engine::RectTransform::Create("StatsView", window);
  statsPage->SetSizeDelta({780, 510});
  statsPage->SetAnchoredPosition({220, -30});
  upgrade->statsView = statsPage->gameObject();
  engine::ScrollRect* stats = List(statsPage->gameObject(), "Stats", {780, 510}, {0, 0}, 3);
  upgrade->scrollRect = stats;
  upgrade->statsContainer = stats->content;
  upgrade->rowTemplate = UpgradeRowTemplate(stats->content->gameObject());

  BuildSkinsPage(window, *upgrade);

  // Has to come before the drag area below, which takes previewSpot as the thing to turn.
  upgrade->preview = BuildPreview("UpgradePreview", {0, -1000, 400}, frame, cover, upgrade->previewSpot);
  // Dragging across the preview turns the turret on its spot, to see it from every side: half a
  // degree a pixel, so a drag across the frame turns it about 200 degrees.
  engine::Image* turnArea = Box(window, "PreviewDrag", {420, 300}, {-390, -60}, engine::Color(0, 0, 0, 0));
  // CameraView is pointed at the spot and not at the camera, so the turret turns while the view
  // and its background stay still. The area is fully transparent but still takes drags, and being
  // created after the hole it lies above the panels and the cover.
  auto* turn = turnArea->gameObject()->AddComponent<CameraView>();
  turn->camObject = upgrade->previewSpot;
  turn->speedAngleY = 0.5f;
  return upgrade;
}

// [SECTION] Inventory

InventoryItem* InventoryTileTemplate(engine::GameObject* parent) {
  engine::Image* tile = Box(parent, "TileTemplate", {128, 128}, {0, 0}, kTabNormal);
  engine::GameObject* object = tile->gameObject();
  // The template never joins the group: its copies do, when they first show.
  object->SetActive(false);
  auto* tab = object->AddComponent<TabButton>();
  // The parent must already carry its TabGroup; BuildInventory adds it before it asks for this
  // template. Copies made later find the group set.
  tab->group = parent->GetComponent<TabGroup>();
  auto* item = object->AddComponent<InventoryItem>();
  item->turretIcon = Icon(object, "Icon", "InlineSprites/square", 70, {0, 12}, kDim);
  item->txtTurretLevel = Label(object, "Level", "0", {60, 26}, {-28, -48}, 20, engine::ETextAnchor::MiddleLeft);
  engine::Image* mounted = Icon(object, "Mounted", "InlineSprites/ring", 34, {40, -44}, kHighlight);
  // The slot's number is a child of the ring, so hiding mountedIcon for a turret that is not
  // mounted hides the number as well.
  Label(mounted->gameObject(), "Slot", "", {34, 34}, {0, 0}, 18, engine::ETextAnchor::MiddleCenter, kHighlight);
  item->mountedIcon = mounted;
  return item;
}

InventoryWindow* BuildInventory(engine::GameObject* root) {
  const LanguageProfileGame& texts = LanguageManager::GameTexts();
  engine::GameObject* window = Window(root, "Inventory", "Inventory");
  LocalizeTitle(window, &LanguageProfileNotices::butInventory, nullptr);
  auto* inventory = window->AddComponent<InventoryWindow>();
  // The three slots share one ring picture; what tells them apart is the number written inside it.
  inventory->iconLeft = inventory->iconMiddle = inventory->iconRight = "InlineSprites/ring";
  OnClick(Localized(MakeButton(window, "Close", texts.butClose, {150, 46}, {535, 258}, kGrey), ELabelGame::butClose),
          inventory, &InventoryWindow::CloseWindow);

  auto* slotRow = engine::RectTransform::Create("Slots", window);
  slotRow->SetAnchoredPosition({-265, 205});
  auto* slotGroup = slotRow->gameObject()->AddComponent<TabGroup>();
  slotGroup->normalColor = kTabNormal;
  slotGroup->enterColor = kTabEnter;
  slotGroup->selectedColor = kBlue;
  const char* slots[] = {"Left", "Middle", "Right"};
  const char* captions[] = {"Slot 1", "Slot 2", "Slot 3"};
  for (int i = 0; i < 3; ++i) {
    engine::Image* tab =
        Box(slotRow->gameObject(), slots[i], {200, 50}, {static_cast<float>(i - 1) * 210, 0}, kTabNormal);
    engine::Text* caption = Label(tab->gameObject(), "Text", captions[i], {190, 46}, {0, 0}, 21, engine::ETextAnchor::MiddleCenter);
    LocalizationNotice::Attach(*caption, &LanguageProfileNotices::txtSlot, std::to_string(i + 1));
    // Hidden while the component is added and its group set, then shown, so that the tab joins
    // slotGroup and not an empty one. These are TabButtons with their own onClick, which is why
    // the OnClick helpers for buttons are not used.
    tab->gameObject()->SetActive(false);
    auto* button = tab->gameObject()->AddComponent<TabButton>();
    button->group = slotGroup;
    tab->gameObject()->SetActive(true);
    engine::Ref<InventoryWindow> owner = inventory;
    button->onClick.Subscribe([owner, i] {
      if (InventoryWindow* shown = owner.Get()) shown->SelectSlot(i);
    });
    (i == 0 ? inventory->leftSlot : i == 1 ? inventory->middleSlot : inventory->rightSlot) = button;
  }

  // With a padding of 10, cells of 128 and gaps of 8, the area of 690 by 440 has room for five
  // tiles across and three down: five take 10 + 640 + 32 = 682. The grid is a plain box and does
  // not scroll.
  engine::Image* tiles = Box(window, "Items", {690, 440}, {-265, -60}, engine::Color(0, 0, 0, 0.25f));
  auto* grid = tiles->gameObject()->AddComponent<engine::GridLayoutGroup>();
  grid->cellSize = {128, 128};
  grid->spacing = {8, 8};
  grid->padding.left = grid->padding.top = 10;
  // A second group, separate from the one of the slots, so that choosing a turret does not undo
  // the choice of a slot.
  auto* tileGroup = tiles->gameObject()->AddComponent<TabGroup>();
  tileGroup->normalColor = kTabNormal;
  tileGroup->enterColor = kTabEnter;
  tileGroup->selectedColor = kBlue;
  inventory->itemParent = engine::RectTransform::Of(tiles->gameObject());
  inventory->tileTemplate = InventoryTileTemplate(tiles->gameObject());

  engine::GameObject* side = engine::RectTransform::Create("Details", window)->gameObject();
  At(side, {330, -20});
  inventory->textTurretName =
      Label(side, "Name", "", {480, 40}, {0, 200}, 28, engine::ETextAnchor::MiddleLeft, kHighlight);
  inventory->textBarrelsAmount =
      Label(side, "Barrels", "", {480, 28}, {0, 168}, 19, engine::ETextAnchor::MiddleLeft, kDim);
  engine::RectTransform* frame = PreviewFrame(side, {480, 250}, {0, 15});
  // The hole in window coordinates is the position of Details plus that of the frame: (330, -20) +
  // (0, 15) = (330, -5).
  engine::GameObject* cover = CutHole(window, {480, 250}, {330, -5});
  Label(side, "RefundCaption", texts.butSell + ":", {100, 30}, {-190, -140}, 21);
  engine::Ref<engine::Text> credits, crystals;
  Price(side, "Refund", kCreditsSprite, {-50, -140}, credits, 22, 100);
  engine::GameObject* crystalPrice = Price(side, "RefundCrystals", kCrystalsSprite, {100, -140}, crystals, 22, 80);
  inventory->textCredits = credits;
  inventory->textCrystals = crystals;
  (void)crystalPrice;
  engine::Button* sell =
      Localized(MakeButton(side, "Sell", texts.butSell, {220, 64}, {-120, -215}, kRed, 26), ELabelGame::butSell);
  engine::Button* mount =
      Localized(MakeButton(side, "Mount", texts.butMount, {220, 64}, {120, -215}, kGreen, 26), ELabelGame::butMount);
  inventory->butSell = sell;
  inventory->butMount = mount;
  OnClick(sell, inventory, &InventoryWindow::ClickSell);
  OnClick(mount, inventory, &InventoryWindow::MountTurret);

  inventory->preview = BuildPreview("InventoryPreview", {400, -1000, 0}, frame, cover, inventory->previewSpot);
  return inventory;
}

// [SECTION] HUD buttons

void OpenButton(engine::GameObject* parent, const std::string& name, const std::string& caption, float y,
                engine::GameObject* window, engine::Ref<engine::Button>* slot) {
  // The button is placed by `y` alone; BuildShopWindows later moves it to the screen's edge and
  // reads this y again to keep the order of the column.
  engine::Button* button =
      MakeButton(parent, name, caption, {200, 60}, {0, y}, engine::Color(0.25f, 0.3f, 0.45f, 0.9f), 22);
  engine::Ref<engine::GameObject> target = window;
  // Opening a window means no more than showing its object; anything else that happens on opening
  // is up to the window itself.
  OnClick(button, [target] {
    SoundManager::GetInstance()->PlayButtonClick();
    if (engine::GameObject* shown = target.Get()) shown->SetActive(true);
  });
  // `slot` is optional. The inventory's button passes null and is later found by its name instead.
  if (slot) *slot = button;
}

// The caption in the player's language: a notice text, or the game profile's where it has one.
void LocalizeCaption(engine::Button* button, std::string LanguageProfileNotices::*notice, std::string LanguageProfileGame::*game) {
  // Accepts a null button, so a caller can pass the result of a Ref or a search without checking
  // it. As with the titles, callers give one member pointer and null for the other.
  engine::Text* text = button ? button->gameObject()->GetComponentInChildren<engine::Text>(true) : nullptr;
  if (!text) return;
  if (notice) LocalizationNotice::Attach(*text, notice);
  if (game) LocalizationGameCaption::Attach(*text, game);
}

}  // namespace

namespace {
// Searches depth first and returns the first match in child order. The root itself is not tested.
// Names need to be unique only among the buttons of the window searched.
engine::Button* ButtonUnder(engine::Transform& root, const std::string& name) {
  for (int i = 0; i < root.childCount(); ++i) {
    engine::Transform* child = root.GetChild(i);
    // The name alone is not enough: in the upgrade window the edges of the preview frame are also
    // called "Left" and "Right". They carry no Button, so the search goes on past them to the
    // switches.
    if (child->gameObject()->name == name)
      if (auto* button = child->gameObject()->GetComponent<engine::Button>()) return button;
    if (engine::Button* found = ButtonUnder(*child, name)) return found;
  }
  return nullptr;
}

// Drops the handlers attached by the builder and leaves the new one alone on the button. A null
// button is skipped silently, so a name that no longer matches keeps its ordinary action without
// any sign of it.
void Rewire(engine::Button* button, std::function<void()> action) {
  if (!button) return;
  button->onClick.Clear();
  button->onClick.Subscribe(std::move(action));
}
}  // namespace

// Builds the shop and the upgrade window with the ordinary builders and replaces four actions:
// close and buy in the shop, close and apply in the upgrades. The slot choice and the replace
// question keep their ordinary handlers. No inventory is built, and nothing is returned: the
// windows remain hidden under hudRoot.
void BuildCampaign2ShopWindows(engine::GameObject* hudRoot) {
  ShopWindow* shop = BuildShop(hudRoot);
  engine::Ref<ShopWindow> shopRef = shop;
  Rewire(ButtonUnder(shop->gameObject()->transform(), "Close"), [shopRef] {
    if (ShopWindow* own = shopRef.Get()) own->Close();
  });
  Rewire(ButtonUnder(shop->gameObject()->transform(), "Buy"), [shopRef] {
    if (ShopWindow* own = shopRef.Get()) own->buttonBuy2();
  });
  UpgradeWindow* upgrade = BuildUpgrade(hudRoot, nullptr);
  engine::Ref<UpgradeWindow> upgradeRef = upgrade;
  Rewire(ButtonUnder(upgrade->gameObject()->transform(), "Close"), [upgradeRef] {
    if (UpgradeWindow* own = upgradeRef.Get()) own->CloseWindow2();
  });
  Rewire(ButtonUnder(upgrade->gameObject()->transform(), "Apply"), [upgradeRef] {
    if (UpgradeWindow* own = upgradeRef.Get()) own->ApplySelectedSkin2();
  });
  // The station's switch buttons have no place on the ship.
  if (engine::Transform* switches = upgrade->gameObject()->transform().Find("Switch"))
    switches->gameObject()->SetActive(false);
}

// Builds the three windows and redirects their actions to the Net methods. Close buttons, filters
// and the skins toggle keep the ordinary handlers. No HUD buttons are made here, so the caller has
// to open the windows through the objects it gets back.
std::vector<engine::GameObject*> BuildMatchShopWindows(engine::GameObject* root, Station* station) {
  ShopWindow* shop = BuildShop(root);
  engine::Ref<ShopWindow> shopRef = shop;
  engine::Transform& shopTree = shop->gameObject()->transform();
  Rewire(ButtonUnder(shopTree, "Buy"), [shopRef] {
    if (ShopWindow* own = shopRef.Get()) own->buttonNetBuy();
  });
  // The same names and the same numbering as in BuildShopPopup: "Slot1" passes 0.
  for (int i = 0; i < PlayerController::kSlotCount; ++i)
    Rewire(ButtonUnder(shopTree, "Slot" + std::to_string(i + 1)), [shopRef, i] {
      if (ShopWindow* own = shopRef.Get()) own->buttonNetSpot(i);
    });
  Rewire(ButtonUnder(shopTree, "Yes"), [shopRef] {
    if (ShopWindow* own = shopRef.Get()) own->AcceptNetReplace();
  });
  Rewire(ButtonUnder(shopTree, "No"), [shopRef] {
    if (ShopWindow* own = shopRef.Get()) own->RejectNetReplace();
  });

  UpgradeWindow* upgrade = BuildUpgrade(root, station);
  engine::Ref<UpgradeWindow> upgradeRef = upgrade;
  engine::Transform& upgradeTree = upgrade->gameObject()->transform();
  const char* switches[] = {"Left", "Middle", "Right", "Station"};
  for (int i = 0; i < 4; ++i)
    Rewire(ButtonUnder(upgradeTree, switches[i]), [upgradeRef, i] {
      if (UpgradeWindow* own = upgradeRef.Get()) own->SwitchNetButton(i);
    });
  Rewire(ButtonUnder(upgradeTree, "Apply"), [upgradeRef] {
    if (UpgradeWindow* own = upgradeRef.Get()) own->ApplyNetSkin();
  });

  InventoryWindow* inventory = BuildInventory(root);
  engine::Ref<InventoryWindow> inventoryRef = inventory;
  engine::Transform& inventoryTree = inventory->gameObject()->transform();
  Rewire(ButtonUnder(inventoryTree, "Sell"), [inventoryRef] {
    if (InventoryWindow* own = inventoryRef.Get()) own->ClickNetSell();
  });
  Rewire(ButtonUnder(inventoryTree, "Mount"), [inventoryRef] {
    if (InventoryWindow* own = inventoryRef.Get()) own->MountNetTurret();
  });
  // The slots are TabButtons, which ButtonUnder does not look for, so they are taken from the
  // window's fields. The order must stay left, middle, right, because the index is what
  // SelectNetSlot receives.
  const engine::Ref<TabButton>* tabs[] = {&inventory->leftSlot, &inventory->middleSlot, &inventory->rightSlot};
  for (int i = 0; i < 3; ++i)
    if (TabButton* tab = tabs[i]->Get()) {
      tab->onClick.Clear();
      tab->onClick.Subscribe([inventoryRef, i] {
        if (InventoryWindow* own = inventoryRef.Get()) own->SelectNetSlot(i);
      });
    }
  for (engine::GameObject* window : {shop->gameObject(), upgrade->gameObject(), inventory->gameObject()})
    window->SetActive(false);
  // The order is fixed: shop, upgrade, inventory. Callers can tell the windows apart by their
  // place in the list.
  return {shop->gameObject(), upgrade->gameObject(), inventory->gameObject()};
}

void BuildShopWindows(engine::GameObject* hudRoot, PlayerUI& hud, Station* station) {
  // The buttons come first, so the windows draw over them.
  auto* buttons = engine::RectTransform::Create("Buttons2", hudRoot);
  // Across the screen from the fire controls: at the right edge for the left hand; mirrored to
  // the left edge, under the LEVEL and TASKS buttons, for the right hand (each button turns back
  // so that its caption reads the right way).
  buttons->SetAnchors({0, 0}, {1, 1});
  // Anchored to all four corners with no extra size, the layer is exactly as large as the HUD, so
  // its right edge is the screen side the buttons are pinned to.
  buttons->SetSizeDelta({0, 0});
  buttons->gameObject()->AddComponent<LeftRightScale>();
  ShopWindow* shop = BuildShop(hudRoot);
  UpgradeWindow* upgrade = BuildUpgrade(hudRoot, station);
  InventoryWindow* inventory = BuildInventory(hudRoot);
  // The windows must exist by now, since each button stores the one it opens. The steps of 70
  // leave a gap of 10 between buttons 60 high.
  OpenButton(buttons->gameObject(), "Shop", "Shop", 70, shop->gameObject(), &hud.buttonShop);
  OpenButton(buttons->gameObject(), "Upgrade", "Upgrade", 0, upgrade->gameObject(), &hud.buttonUpgrade);
  OpenButton(buttons->gameObject(), "Inventory", "Inventory", -70, inventory->gameObject(), nullptr);
  engine::Transform& column = buttons->gameObject()->transform();
  // The windows are children of hudRoot and not of this layer, so the loop meets nothing but the
  // three buttons.
  for (int i = 0; i < column.childCount(); ++i) {
    engine::GameObject* button = column.GetChild(i)->gameObject();
    auto* rect = engine::RectTransform::Of(button);
    // Read before the anchors change, because the position is measured from them. The column 70,
    // 0, -70 becomes 60, -10, -80.
    const float y = rect->anchoredPosition().y;
    // Pinned to the middle of the right edge. A button 200 wide with its centre 125 from the edge
    // leaves a margin of 25.
    rect->SetAnchors({1, 0.5f}, {1, 0.5f});
    rect->SetAnchoredPosition({-125, y - 10});
    button->AddComponent<LeftRightScale>();
  }
  LocalizeCaption(hud.buttonShop.Get(), &LanguageProfileNotices::butShop, nullptr);
  LocalizeCaption(hud.buttonUpgrade.Get(), nullptr, &LanguageProfileGame::butUpgrade);
  if (engine::Transform* open = buttons->transform()->Find("Inventory"))
    LocalizeCaption(open->gameObject()->GetComponent<engine::Button>(), &LanguageProfileNotices::butInventory, nullptr);
  // The whole layer is also given to the HUD, so that the three buttons can be shown or hidden in
  // one step.
  hud.buttonsLayer2 = buttons->gameObject();
  // The preview frames are holes in the windows: these buttons, the aim cursor and the heat bar
  // stay out of them.
  hud.listToHide.push_back(buttons->gameObject());
  hud.listToHide.push_back(hud.playerCursor);
  // The heat bar is optional: with an empty Ref nothing is added to the list.
  if (engine::Component* heat = hud.heatSlider.Get()) hud.listToHide.push_back(heat->gameObject());
  // Registers the three windows with the HUD in the order shop, upgrade, inventory. They stay
  // hidden until a button shows them.
  for (engine::GameObject* window : {shop->gameObject(), upgrade->gameObject(), inventory->gameObject()})
    hud.listWindow.push_back(window);
}

}  // namespace spacetd

namespace spacetd {

// Writes one line, for instance "inventory: A (slot 1, damage level 2, level 3), B (not mounted,
// damage level 0, level 1)". With no inventory, or an empty one, the line is just "inventory:".
void PrintInventory(std::ostream& out) {
  out << "inventory:";
  // Begins as a space and becomes a comma after the first turret printed, so there is no comma at
  // either end of the list.
  const char* separator = " ";
  if (PlayerController::inventory)
    for (const auto& record : *PlayerController::inventory) {
      // Empty records are skipped before the separator is written, so they leave no gap. Further
      // down, slot numbers count from 1 and a slotId of 0 or less means the turret is not mounted.
      if (!record) continue;
      out << separator << record->turretName.value_or("?") << " (";
      separator = ", ";
      if (record->slotId > 0)
        out << "slot " << record->slotId;
      else
        out << "not mounted";
      out << ", damage level " << record->lvlDamage << ", level " << record->GetLevel() << ")";
    }
  out << "\n";
}

// Both the controller and its station may be missing, for example outside a battle; either way the
// line reads "station: none". Otherwise it gives the two upgrade levels and the hull, cut to a
// whole number: 99.9 prints as 99.
void PrintStation(std::ostream& out) {
  PlayerController* hub = PlayerController::instance();
  Station* station = hub ? hub->station.Get() : nullptr;
  if (!station) {
    out << "station: none\n";
    return;
  }
  out << "station: hull level " << station->hull.level << " (" << static_cast<int>(station->Hull)
      << " max health), repair level " << station->repair.level << "\n";
}

}  // namespace spacetd
