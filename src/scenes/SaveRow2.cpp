// The second-campaign save row of the load list.
#include "scenes/SaveRow2.h"

#include "campaign2/SaveItem2.h"
#include "campaign2/ScriptableModulesShop.h"
#include "frontend/LanguageManager.h"
#include "frontend/LanguageProfileMenu.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"

namespace spacetd {

namespace {
// Lays out one load-list row and hands the widgets that show save data to a SaveItem2 component on
// the row. Label and Icon make the small parts, and BuildSaveRow2 places them and stores their
// pointers in the component. The row stays switched off and its two buttons get no click handlers
// here. Module icons have an inactive template, and the local IconRow component spaces the active
// icons out again on every late update.
const engine::Color kHighlight(1, 235.0f / 255.0f, 4.0f / 255.0f, 1);
const engine::Color kText(0.9f, 0.95f, 1.0f, 1);

// Raycasts are switched off so that a text lying over the row never takes a tap meant for what is
// below it. Callers keep the returned text only when its content changes from save to save.
engine::Text* Label(engine::GameObject* parent, const std::string& name, engine::Vector2 size, engine::Vector2 at, int font,
                    engine::ETextAnchor alignment = engine::ETextAnchor::MiddleLeft, engine::Color color = kText) {
  engine::Text* text = engine::UIFactory::CreateText(parent, name, "", size);
  text->fontSize = font;
  text->alignment = alignment;
  text->color = color;
  text->raycastTarget = false;
  engine::RectTransform::Of(text->gameObject())->SetAnchoredPosition(at);
  return text;
}

engine::Image* Icon(engine::GameObject* parent, const std::string& name, const std::string& sprite, engine::Vector2 size,
                    engine::Vector2 at) {
  engine::Image* icon = engine::UIFactory::CreateImage(parent, name, size, sprite);
  icon->raycastTarget = false;
  engine::RectTransform::Of(icon->gameObject())->SetAnchoredPosition(at);
  return icon;
}
}  // namespace

engine::GameObject* BuildSaveRow2(engine::GameObject* parent) {
  engine::Image* background = engine::UIFactory::CreateImage(parent, "SaveRow2", {700, 96});
  background->color = engine::Color(0.08f, 0.14f, 0.24f, 1);
  engine::GameObject* row = background->gameObject();
  // Switched off before SaveItem2 is added, so the component's fields are all filled in while the
  // row is inactive.
  row->SetActive(false);
  auto* item = row->AddComponent<SaveItem2>();
  item->storedModules = engine::Resources::TryLoad<ScriptableModulesShop>(ScriptableModulesShop::kPath);
  item->textName = Label(row, "Title", {330, 32}, {-170, 26}, 23, engine::ETextAnchor::MiddleLeft, kHighlight);
  item->textNickName = Label(row, "Nickname", {190, 24}, {-235, -4}, 19);
  // Markup typed into a nickname is shown as plain characters instead of styling the row.
  item->textNickName.Get()->supportRichText = false;
  item->textDate = Label(row, "Date", {190, 20}, {-235, -30}, 14);
  // The ship's two colours.
  item->shipMainImage = Icon(row, "MainColor", "", {18, 18}, {-110, -4});
  item->shipSecondaryImage = Icon(row, "SecondaryColor", "", {18, 18}, {-88, -4});
  struct Money {
    const char* name;
    const char* sprite;
    engine::Vector2 at;
  };
  // Each amount sits 48 to the right of its icon: credits at -108 + 48 = -60, crystals at -20 + 48
  // = 28. The name also picks the target field below, so renaming "Credits" would send both
  // amounts to textCrystals.
  for (const Money& money : {Money{"Credits", "InlineSprites/credits", {-108, -30}}, Money{"Crystals", "InlineSprites/crystals", {-20, -30}}}) {
    Icon(row, std::string(money.name) + "Icon", money.sprite, {20, 20}, money.at);
    engine::Text* amount = Label(row, money.name, {70, 22}, {money.at.x + 48, money.at.y}, 17);
    (std::string(money.name) == "Credits" ? item->textCredits : item->textCrystals) = amount;
  }
  item->textScores = Label(row, "Scores", {150, 24}, {0, 26}, 18, engine::ETextAnchor::MiddleRight);
  // The modules, back to front, and the occupied spots.
  engine::GameObject* modules = engine::RectTransform::Create("Modules", row)->gameObject();
  engine::RectTransform::Of(modules)->SetAnchoredPosition({60, -14});
  // Both fields refer to the same container: one holds its transform, the other the object itself.
  item->modulesContent = &modules->transform();
  item->playerObj = modules;
  engine::GameObject* icon = engine::RectTransform::Create("ModuleIcon", modules)->gameObject();
  engine::RectTransform::Of(icon)->SetSizeDelta({68, 22});
  auto* stuff = icon->AddComponent<StuffLevelUI>();
  stuff->iconStuff = Icon(icon, "Icon", "InlineSprites/gem", {16, 16}, {-26, 0});
  stuff->textName = Label(icon, "Name", {54, 20}, {8, 0}, 13);
  // The template lives inside the container it serves, so it is kept inactive and IconRow skips it
  // as well.
  icon->SetActive(false);
  item->modulePrefab = stuff;
  // The icons line up left to right in the order they are made.
  struct IconRow : engine::Component {
    ENGINE_COMPONENT(IconRow)
   public:
    // Positions are worked out from scratch on each pass, so icons added, removed or switched off
    // leave no gaps. Three active icons land at -90, -20 and 50; the step of 70 leaves 2 between
    // icons 68 wide.
    void LateUpdate() override {
      float x = -90;
      for (int i = 0; i < transform()->childCount(); ++i) {
        engine::GameObject* child = transform()->GetChild(i)->gameObject();
        // The name test skips the template even when it is active, so a copy needs a name other
        // than exactly "ModuleIcon" to be placed.
        if (child->name == "ModuleIcon" || !child->activeSelf()) continue;
        engine::RectTransform::Of(child)->SetAnchoredPosition({x, 0});
        x += 70;
      }
    }
  };
  modules->AddComponent<IconRow>();
  Icon(row, "TurretsIcon", "InlineSprites/ring", {18, 18}, {140, 26});
  item->textTurretsAmount = Label(row, "Turrets", {50, 22}, {180, 26}, 17);

  // The caption is read once, in the language current at build time; no localizing component is
  // attached to follow a later change.
  const LanguageProfileMenu& texts = LanguageManager::MenuTexts();
  engine::Button* load = engine::UIFactory::CreateButton(row, "Load", texts.butLoad, {120, 42});
  load->gameObject()->GetComponent<engine::Image>()->color = engine::Color(0.15f, 0.45f, 0.25f, 1);
  engine::RectTransform::Of(load->gameObject())->SetAnchoredPosition({280, 20});
  if (auto* caption = load->gameObject()->GetComponentInChildren<engine::Text>(true)) {
    caption->color = engine::Color::white;
    caption->resizeTextForBestFit = true;
    caption->resizeTextMinSize = 12;
    caption->resizeTextMaxSize = 22;
  }
  engine::Button* remove = engine::UIFactory::CreateButton(row, "Delete", "", {120, 30});
  remove->gameObject()->GetComponent<engine::Image>()->color = engine::Color(0.14f, 0.2f, 0.32f, 1);
  engine::RectTransform::Of(remove->gameObject())->SetAnchoredPosition({280, -26});
  engine::Image* cross = Icon(remove->gameObject(), "Cross", "InlineSprites/no", {24, 24}, {0, 0});
  cross->color = engine::Color::white;
  // The component receives both buttons without handlers, so clicks do nothing until something
  // subscribes to them.
  item->buttonLoad = load;
  item->buttonDelete = remove;
  return row;
}

}  // namespace spacetd
