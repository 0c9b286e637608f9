// The top-100 window's layout, sized for a 1280x720 canvas.
#include "scenes/TopWindowBuilder.h"

#include "frontend/LocalizationGameCaption.h"
#include "frontend/LocalizationMenu.h"
#include "frontend/LocalizationNotice.h"

#include <string>

#include "campaign2/PlayerScoreUI.h"
#include "frontend/ConstantRotation2.h"
#include "multiplayer/GameOverWindow.h"
#include "multiplayer/ScriptableNetMode.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "leaderboards/DreamloScores.h"
#include "leaderboards/DreamloSettings.h"
#include "leaderboards/Top100Item.h"
#include "scenes/Top100Window.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace spacetd {

namespace {

// Opaque: the menu behind it never shows through the boards.
const engine::Color kPanel(0.05f, 0.08f, 0.14f, 1.0f);
const engine::Color kRowColour(0.12f, 0.16f, 0.26f, 0.9f);
const engine::Color kHighlight(1, 235.0f / 255.0f, 4.0f / 255.0f, 1);
const engine::Color kText(0.9f, 0.95f, 1.0f, 1);
// Fits the menu's list exactly: that list is 1120 wide with 20 of padding on each side, so 1120 -
// 40 = 1080. A game window gives its list size.x - 60, so it needs to be 1180 wide for the same
// fit.
constexpr float kRowWidth = 1080;
constexpr float kRowHeight = 40;

// The co-op voyage's board titles its list with the mode's name.
const ScriptableNetMode kCoopMode{ELobbyMode::RuzeRidiva, "Co-op voyage"};

// The menu's window opened before any tab was chosen shows a board at once: the campaign's where
// a board service is set, else the one packaged with the game, which needs none.
class DefaultTopTab : public engine::Component {
  ENGINE_COMPONENT(DefaultTopTab)
 public:
  engine::Ref<Top100Window> window;
  // Lives on the window's own object, so it runs when the window is switched on. Once a mode has
  // been selected the check on selectedMode makes it do nothing, so reopening the window does not
  // throw away the player's tab.
  void OnEnable() override {
    Top100Window* top = window.Get();
    if (!top || !top->showAllModes || top->selectedMode != EGameModes::None) return;
    top->ShowMode2(DreamloSettings::Current().online() ? EGameModes::Campaign : EGameModes::Demo2);
  }
};

// Shared by the rows, the headings and the loading text. Callers may still change the returned
// text: the headings recolour it, and the ship row turns rich text back on for its icon columns.
engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text, engine::Vector2 size,
                    engine::Vector2 position, int fontSize, engine::ETextAnchor align) {
  engine::Text* label = engine::UIFactory::CreateText(parent, name, text, size);
  engine::RectTransform::Of(label->gameObject())->SetAnchoredPosition(position);
  label->fontSize = fontSize;
  label->alignment = align;
  label->color = kText;
  // Texts let taps through to what lies under them, which is what makes a tap on a ship row's name
  // reach the row and its button.
  label->raycastTarget = false;
  // Nicknames come from other players: shown as typed, never as markup.
  label->supportRichText = false;
  return label;
}

// A row's background, its highlight frame (hidden) and a fixed height for the list's layout.
engine::GameObject* RowBase(engine::GameObject* parent, const std::string& name, engine::Ref<engine::GameObject>& highlight) {
  // The mark is made before the caller adds its labels, so as an earlier sibling it is drawn under
  // them. It comes back through `highlight` for the caller to hand to its row component, which
  // needs it to switch the frame on.
  engine::Image* row = engine::UIFactory::CreateImage(parent, name, {kRowWidth, kRowHeight});
  row->color = kRowColour;
  row->raycastTarget = false;
  // The list's vertical layout reads the row's size from here. A row that is to change height has
  // to change this preferred height, or the rows below it would not move.
  auto* element = row->gameObject()->AddComponent<engine::LayoutElement>();
  element->SetPreferredHeight(kRowHeight);
  element->SetPreferredWidth(kRowWidth);
  engine::Image* mark = engine::UIFactory::CreatePanel(row->gameObject(), "Highlight", kHighlight);
  // The same yellow as the headings, but at 0.35 opacity, so the row's background and texts stay
  // readable with the mark on.
  mark->color = engine::Color(kHighlight.r, kHighlight.g, kHighlight.b, 0.35f);
  mark->raycastTarget = false;
  mark->gameObject()->SetActive(false);
  highlight = mark->gameObject();
  return row->gameObject();
}

GameOverPlayer* ScoreRowTemplate(engine::GameObject* parent) {
  engine::Ref<engine::GameObject> highlight;
  engine::GameObject* row = RowBase(parent, "ScoreRow", highlight);
  auto* item = row->AddComponent<GameOverPlayer>();
  item->objFlash = highlight;
  const auto left = engine::ETextAnchor::MiddleLeft;
  const auto right = engine::ETextAnchor::MiddleRight;
  // Columns are given by centre and width inside a row that reaches from -540 to 540: number -530
  // to -460, name -440 to 80, accuracy 110 to 230, kills 240 to 360, score 370 to 530. Widening
  // one means moving its neighbours, as nothing here lays them out.
  item->textNumber = Label(row, "Number", "", {70, 36}, {-495, 0}, 22, right);
  item->textPlayer = Label(row, "Name", "", {520, 36}, {-180, 0}, 22, left);
  item->textAccuracy = Label(row, "Accuracy", "", {120, 36}, {170, 0}, 20, right);
  item->textKills = Label(row, "Kills", "", {120, 36}, {300, 0}, 20, right);
  item->textScores = Label(row, "Score", "", {160, 36}, {450, 0}, 22, right);
  row->SetActive(false);
  return item;
}

// A second-campaign row: a tap unfolds it into the entry's ship (module icons, then turret icons).
PlayerScoreUI* ShipRowTemplate(engine::GameObject* parent) {
  engine::Ref<engine::GameObject> highlight;
  engine::GameObject* row = RowBase(parent, "ShipRow", highlight);
  // RowBase turned this off. The button added below needs a graphic that takes the tap, and the
  // row's background is the one that does, since its labels, arrow, border and icon images all let
  // taps through.
  row->GetComponent<engine::Image>()->raycastTarget = true;
  auto* item = row->AddComponent<PlayerScoreUI>();
  item->objFlash = highlight;
  item->myRect = engine::RectTransform::Of(row);
  item->minHeight = kRowHeight;
  // The 80 added when unfolded hold the ship strip: 40 + 80 = 120 in all, with the texts in the
  // top 40 and the border in the lower 80.
  item->maxHeight = kRowHeight + 80;
  const auto left = engine::ETextAnchor::MiddleLeft;
  const auto right = engine::ETextAnchor::MiddleRight;
  // The texts keep to the row's top strip while it unfolds.
  auto top = [](engine::Text* text) {
    // Hangs the text from the row's top edge instead of its middle. The anchor stays at the
    // horizontal middle, so the column's x is kept as it was, and y = -20 is the middle of the 40
    // high strip. With a centred anchor the texts would slide down as the row grows.
    auto* rect = engine::RectTransform::Of(text->gameObject());
    rect->SetAnchors({0.5f, 1}, {0.5f, 1});
    rect->SetAnchoredPosition({rect->anchoredPosition().x, -kRowHeight / 2});
    return text;
  };
  item->textNumber = top(Label(row, "Number", "", {70, 36}, {-495, 0}, 22, right));
  item->textPlayer = top(Label(row, "Name", "", {380, 36}, {-250, 0}, 22, left));
  item->textAccuracy = top(Label(row, "Accuracy", "", {160, 36}, {40, 0}, 20, left));
  item->textKills = top(Label(row, "Kills", "", {110, 36}, {220, 0}, 20, left));
  item->textScores = top(Label(row, "Score", "", {160, 36}, {450, 0}, 22, right));
  // The row writes its icons as inline sprites (the nickname it escapes itself).
  for (engine::Text* text : {item->textAccuracy.Get(), item->textKills.Get(), item->textScores.Get()}) text->supportRichText = true;
  engine::Image* arrow = engine::UIFactory::CreateImage(row, "Arrow", {18, 18}, "InlineSprites/up");
  arrow->raycastTarget = false;
  auto* arrowRect = engine::RectTransform::Of(arrow->gameObject());
  arrowRect->SetAnchors({0.5f, 1}, {0.5f, 1});
  // Spans -557 to -539, so it stands just left of the row's edge at -540, within the 20 of padding
  // that the list leaves there.
  arrowRect->SetAnchoredPosition({-548, -kRowHeight / 2});
  item->rectArrow = arrowRect;
  engine::Image* border = engine::UIFactory::CreateImage(row, "Border", {kRowWidth - 20, 70});
  border->color = engine::Color(0.3f, 0.5f, 0.8f, 0.35f);
  border->raycastTarget = false;
  auto* borderRect = engine::RectTransform::Of(border->gameObject());
  // Fixed to the row's bottom edge: centred 40 up and 70 high, it covers 5 to 75 from the bottom.
  // In the unfolded row of 120 the texts take 80 to 120, so the two do not meet.
  borderRect->SetAnchors({0.5f, 0}, {0.5f, 0});
  borderRect->SetAnchoredPosition({0, 40});
  item->imageBorder = border;
  // One line per icon strip. The pointers lead to the row component's own fields, so a single loop
  // can build both strips and store each result in the right pair.
  struct Strip {
    const char* name;
    float x;
    engine::Ref<engine::RectTransform>* rect;
    engine::Ref<StuffLevelUI>* prefab;
  };
  for (const Strip& strip : {Strip{"Modules", -300, &item->rectModules, &item->prefabModule},
                             Strip{"Turrets", 200, &item->rectTurrets, &item->prefabTurret}}) {
    auto* rect = engine::RectTransform::Create(strip.name, border->gameObject());
    // Each strip is 480 wide around its x, so modules take -540 to -60 and turrets -40 to 440.
    // With icons of 90 and gaps of 6, five fit in a strip: 5 * 90 + 4 * 6 = 474.
    rect->SetAnchoredPosition({strip.x, 0});
    rect->gameObject()->AddComponent<engine::HorizontalLayoutGroup>()->spacing = 6;
    rect->SetSizeDelta({480, 60});
    *strip.rect = rect;
    engine::GameObject* icon = engine::RectTransform::Create("Icon", rect->gameObject())->gameObject();
    engine::RectTransform::Of(icon)->SetSizeDelta({90, 56});
    auto* stuff = icon->AddComponent<StuffLevelUI>();
    engine::Image* image = engine::UIFactory::CreateImage(icon, "Image", {28, 28}, "InlineSprites/gem");
    image->raycastTarget = false;
    // Within the 56 high cell the picture covers -2 to 26 and the name below it -27 to -5, so they
    // do not overlap.
    engine::RectTransform::Of(image->gameObject())->SetAnchoredPosition({0, 12});
    stuff->iconStuff = image;
    stuff->textName = Label(icon, "Name", "", {90, 22}, {0, -16}, 14, engine::ETextAnchor::MiddleCenter);
    // The template sits inside the strip it serves. Being inactive, it takes no place in the
    // horizontal layout beside the icons made from it.
    icon->SetActive(false);
    *strip.prefab = stuff;
  }
  engine::Ref<PlayerScoreUI> ref = item;
  auto* button = row->AddComponent<engine::Button>();
  button->onClick.Subscribe([ref] {
    if (PlayerScoreUI* own = ref.Get()) own->ButtonOpen();
  });
  row->SetActive(false);
  return item;
}

// For lists with a level column. Unlike the other two row templates it is left active here, and
// BuildList puts it straight into the scrolling content after the title instead of under the
// inactive Templates object.
Top100Item* SimpleRowTemplate(engine::GameObject* parent) {
  engine::Ref<engine::GameObject> flash;
  engine::GameObject* row = RowBase(parent, "SimpleRow", flash);
  auto* item = row->AddComponent<Top100Item>();
  item->flash = flash;
  const auto left = engine::ETextAnchor::MiddleLeft;
  const auto right = engine::ETextAnchor::MiddleRight;
  item->textNumber = Label(row, "Number", "", {70, 36}, {-495, 0}, 22, right);
  item->textName = Label(row, "Name", "", {560, 36}, {-160, 0}, 22, left);
  item->textLevel = Label(row, "Level", "", {160, 36}, {250, 0}, 20, left);
  item->textScore = Label(row, "Score", "", {160, 36}, {450, 0}, 22, right);
  return item;
}

// The caption passed in is a starting text; BuildTopWindow then attaches the localised one to the
// same label. Tabs are 148 wide and set 160 apart, which leaves 12 between them.
engine::Button* Tab(engine::GameObject* parent, const std::string& name, const std::string& caption, float x) {
  engine::Button* button = engine::UIFactory::CreateButton(parent, name, caption, {148, 48});
  engine::RectTransform::Of(button->gameObject())->SetAnchoredPosition({x, 0});
  if (auto* image = button->gameObject()->GetComponent<engine::Image>()) image->color = engine::Color(0.2f, 0.35f, 0.6f, 0.95f);
  // The `true` makes the search include inactive objects. The window is switched off while it is
  // being built, so without it the label would be missed and keep its default look.
  if (auto* label = button->gameObject()->GetComponentInChildren<engine::Text>(true)) {
    label->color = engine::Color::white;
    label->fontSize = 20;
    // The longer languages shrink to stay inside the tab.
    label->resizeTextForBestFit = true;
    label->resizeTextMinSize = 12;
    label->resizeTextMaxSize = 20;
  }
  return button;
}

// The scrolling list with its row templates and the loading and failed looks over it.
void BuildList(engine::GameObject* window, Top100Window* top, engine::Vector2 size, engine::Vector2 position) {
  engine::ScrollRect* scroll = engine::UIFactory::CreateScrollView(window, "List", size);
  engine::RectTransform::Of(scroll->gameObject())->SetAnchoredPosition(position);
  scroll->horizontal = false;
  if (auto* image = scroll->gameObject()->GetComponent<engine::Image>()) image->color = engine::Color(0, 0, 0, 0.3f);
  engine::RectTransform* content = scroll->content.Get();
  auto* layout = content->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
  layout->spacing = 4;
  layout->padding = {20, 20, 8, 8};
  // With both force-expand settings off, rows keep the size their LayoutElement asks for and are
  // not stretched to share out spare room.
  layout->childForceExpandHeight = false;
  layout->childForceExpandWidth = false;
  layout->childAlignment = engine::ETextAnchor::UpperCenter;
  // Makes the content as tall as what it holds, which is what gives the scroll view its range. A
  // title and a hundred folded rows come to 8 + 44 + 100 * (4 + 40) + 8 = 4460.
  content->gameObject()->AddComponent<engine::ContentSizeFitter>()->verticalFit =
      engine::ContentSizeFitter::EFitMode::PreferredSize;
  top->scrollRect = scroll;
  top->content = content;

  engine::Text* title = Label(content->gameObject(), "ListTitle", "", {kRowWidth, 44}, {0, 0}, 26,
                              engine::ETextAnchor::MiddleLeft);
  title->color = kHighlight;
  // Keeps the title's line at 44 high whatever its text, including the empty text it starts with.
  auto* titleElement = title->gameObject()->AddComponent<engine::LayoutElement>();
  titleElement->SetPreferredHeight(44);
  titleElement->SetPreferredWidth(kRowWidth);
  top->titlePrefab = title;
  top->playerPrefab = SimpleRowTemplate(content->gameObject());

  // The templates of the rows the lists are made of, kept out of the list.
  auto* templates = engine::RectTransform::Create("Templates", window);
  // The inactive parent hides whatever is under it, even a template that is itself switched on.
  templates->gameObject()->SetActive(false);
  top->multiplayerPrefab = ScoreRowTemplate(templates->gameObject());
  top->playerC2Prefab = ShipRowTemplate(templates->gameObject());

  // Created after the list and at the same position, so as a later sibling it is drawn over the
  // rows. The spinner sits above the centre and its text below.
  auto* loading = engine::RectTransform::Create("Loading", window);
  loading->SetAnchoredPosition(position);
  // Reads spriteUpdating at once, so LookSprites has to run before BuildList, as it does in both
  // builders. Set later, the name would not reach this image.
  engine::Image* spinner = engine::UIFactory::CreateImage(loading->gameObject(), "Status", {72, 72}, top->spriteUpdating);
  engine::RectTransform::Of(spinner->gameObject())->SetAnchoredPosition({0, 30});
  spinner->raycastTarget = false;
  auto* rotation = spinner->gameObject()->AddComponent<ConstantRotation2>();
  rotation->rotationSpeed = -180;
  rotation->localRotationAxis = {0, 0, 1};
  top->imageConnecting = spinner;
  top->loadingArea = loading->gameObject();
  engine::Text* loadingText = Label(loading->gameObject(), "Text", "Loading...", {400, 40}, {0, -40}, 24,
                                    engine::ETextAnchor::MiddleCenter);
  LocalizationNotice::Attach(*loadingText, &LanguageProfileNotices::txtTopLoading);
  top->textLoading = loadingText->gameObject();
}

void LookSprites(Top100Window* top) {
  top->spriteUpdating = "InlineSprites/ring";
  top->spriteFailed = "InlineSprites/no";
}

}  // namespace

Top100Window* BuildTopWindow(engine::GameObject* canvas, DreamloScores* client) {
  engine::Image* panel = engine::UIFactory::CreateImage(canvas, "Top100", {1180, 660});
  panel->color = kPanel;
  engine::GameObject* window = panel->gameObject();
  // Switched off before components are added, so their Awake and OnEnable wait until the window is
  // first shown, by which time the client, the list and the templates below have all been set.
  window->SetActive(false);
  // The stand-alone client lives on the window and goes with it. A client passed in is used as it
  // is, and its cachedScores are left alone.
  if (!client) {
    client = window->AddComponent<DreamloScores>();
    client->cachedScores = {{EGameModes::Demo2, "Demo2"}};
  }
  auto* top = window->AddComponent<Top100Window>();
  top->dreamlo = client;
  top->showAllModes = true;
  LookSprites(top);

  engine::Text* heading = Label(window, "Title", "TOP 100", {600, 48}, {0, 296}, 32, engine::ETextAnchor::MiddleCenter);
  heading->color = kHighlight;
  LocalizationGameCaption::Attach(*heading, &LanguageProfileGame::titleTop100Players, true);

  // One tab per mode that has a board.
  auto* tabs = engine::RectTransform::Create("Tabs", window);
  tabs->SetAnchoredPosition({0, 240});
  engine::Ref<Top100Window> owner = top;
  // A tab's caption is the menu's name for its mode, or a notice text where the menu has none.
  struct ModeTab {
    const char* name;
    const char* caption;
    EGameModes mode;
    // Null is what selects menuLabel instead. It points to a member of the text profile and not to
    // a text, so it does not hold on to the words of one language.
    std::string LanguageProfileNotices::*notice;
    // Read just where notice is null; the empty value in the other entries is never looked at.
    ELabelMenu menuLabel;
  };
  const ModeTab modeTabs[] = {{"Campaign", "Campaign", EGameModes::Campaign, &LanguageProfileNotices::tabCampaign, {}},
                              {"Relaxing", "Relaxing", EGameModes::SurviveEasy, nullptr, ELabelMenu::butRelaxing},
                              {"Hard", "Hard", EGameModes::SurviveMedium, nullptr, ELabelMenu::butHard},
                              {"Extreme", "Extreme", EGameModes::SurviveHard, nullptr, ELabelMenu::butExtreme},
                              {"Coop", "Co-op", EGameModes::RuzeRidiva, &LanguageProfileNotices::tabCoop, {}},
                              {"Campaign2", "Campaign 2", EGameModes::Campaign2, nullptr, ELabelMenu::butCampaign2},
                              {"Demo", "Demo", EGameModes::Demo2, &LanguageProfileNotices::tabDemo, {}}};
  // Seven tabs, 160 apart, run from -480 to 480 and so stay centred. With half a tab added they
  // reach 554 of the panel's 590; an eighth at 640 would stick out, so adding a mode means
  // changing the start and the step.
  float x = -480;
  for (const ModeTab& tab : modeTabs) {
    engine::Button* button = Tab(tabs->gameObject(), tab.name, tab.caption, x);
    if (engine::Text* caption = button->gameObject()->GetComponentInChildren<engine::Text>(true)) {
      if (tab.notice) {
        LocalizationNotice::Attach(*caption, tab.notice);
      } else {
        // The id and the size setting come before Apply, which runs at once with the values it
        // finds.
        auto* label = caption->gameObject()->AddComponent<LocalizationMenu>();
        label->labelId = tab.menuLabel;
        label->applyButtonSize = false;
        label->Apply();
      }
    }
    x += 160;
    // Copied out of the table, because modeTabs is local and gone by the time a tab is pressed.
    const EGameModes mode = tab.mode;
    button->onClick.Subscribe([owner, mode] {
      Top100Window* window = owner.Get();
      if (!window) return;
      // The co-op board is asked for by net mode and not by game mode. kCoopMode is at namespace
      // scope, so the pointer handed over stays valid for the whole run.
      if (mode == EGameModes::RuzeRidiva) window->ShowMultiplayer2(&kCoopMode);
      else window->ShowMode2(mode);
    });
  }

  engine::Button* close = engine::UIFactory::CreateButton(window, "Close", "CLOSE", {160, 48});
  engine::RectTransform::Of(close->gameObject())->SetAnchoredPosition({0, -296});
  if (auto* image = close->gameObject()->GetComponent<engine::Image>()) image->color = engine::Color(0.5f, 0.2f, 0.2f, 0.95f);
  if (auto* label = close->gameObject()->GetComponentInChildren<engine::Text>(true)) {
    label->color = engine::Color::white;
    label->fontSize = 22;
    auto* caption = label->gameObject()->AddComponent<LocalizationMenu>();
    caption->labelId = ELabelMenu::butClose;
    caption->applyButtonSize = false;
    caption->toUpper = true;
    caption->Apply();
  }
  engine::Ref<engine::GameObject> windowRef = window;
  // Closing just switches the window off. Its objects and its chosen mode remain, so opening it
  // again does not start from the default tab.
  close->onClick.Subscribe([windowRef] {
    if (engine::GameObject* shown = windowRef.Get()) shown->SetActive(false);
  });

  BuildList(window, top, {1120, 470}, {0, -15});
  // After the window's own enabling, which puts it in the loading look.
  window->AddComponent<DefaultTopTab>()->window = top;
  return top;
}

// Has no tabs and no DefaultTopTab, so nothing here picks a board; with showAllModes false that is
// left to the window. Both forms end in BuildList and differ in the background, the heading, the
// close button and the room left for the list.
Top100Window* BuildGameTopWindow(engine::GameObject* parent, DreamloScores& client, engine::Vector2 size, bool framed) {
  engine::GameObject* window = nullptr;
  if (framed) {
    engine::Image* panel = engine::UIFactory::CreateImage(parent, "Top100", size);
    panel->color = kPanel;
    window = panel->gameObject();
  } else {
    window = engine::RectTransform::Create("Top100", parent)->gameObject();
    engine::RectTransform::Of(window)->SetSizeDelta(size);
  }
  window->SetActive(false);
  auto* top = window->AddComponent<Top100Window>();
  top->dreamlo = &client;
  top->showAllModes = false;
  LookSprites(top);
  // Without a frame the list leaves 10 free above and below, and 30 at each side from the size.x -
  // 60 further down.
  float listHeight = size.y - 20;
  engine::Vector2 listAt{0, 0};
  if (framed) {
    // Centred 34 below the top edge and 48 high, so the heading covers 10 to 58 from the edge. The
    // close button mirrors it at the bottom.
    engine::Text* heading = Label(window, "Title", "TOP 100", {600, 48}, {0, size.y / 2 - 34}, 32, engine::ETextAnchor::MiddleCenter);
    heading->color = kHighlight;
    LocalizationGameCaption::Attach(*heading, &LanguageProfileGame::titleTop100Players, true);
    engine::Button* close = engine::UIFactory::CreateButton(window, "Close", "CLOSE", {160, 48});
    engine::RectTransform::Of(close->gameObject())->SetAnchoredPosition({0, -size.y / 2 + 34});
    if (auto* image = close->gameObject()->GetComponent<engine::Image>()) image->color = engine::Color(0.5f, 0.2f, 0.2f, 0.95f);
    if (auto* label = close->gameObject()->GetComponentInChildren<engine::Text>(true)) {
      label->color = engine::Color::white;
      label->fontSize = 22;
      auto* caption = label->gameObject()->AddComponent<LocalizationMenu>();
      caption->labelId = ELabelMenu::butClose;
      caption->applyButtonSize = false;
      caption->toUpper = true;
      caption->Apply();
    }
    engine::Ref<engine::GameObject> windowRef = window;
    close->onClick.Subscribe([windowRef] {
      if (engine::GameObject* shown = windowRef.Get()) shown->SetActive(false);
    });
    // Leaves 75 free at the top and at the bottom: the heading or button ends 58 from its edge, so
    // 17 remain before the list starts.
    listHeight = size.y - 150;
  }
  BuildList(window, top, {size.x - 60, listHeight}, listAt);
  return top;
}

void BuildTopWindowScene() {
  engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
  // Without an event system no tap would reach the tabs, the rows or the close button.
  engine::UIFactory::CreateEventSystem("EventSystem");
  engine::Canvas* canvas = engine::UIFactory::CreateCanvas("Canvas");
  if (auto* scaler = canvas->gameObject()->GetComponent<engine::CanvasScaler>()) {
    scaler->uiScaleMode = engine::EScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1280, 720};
    // Weighs width and height equally: a 2560x1440 screen scales the layout by 2, and a 2560x720
    // one by the square root of 2 * 1, about 1.41.
    scaler->matchWidthOrHeight = 0.5f;
  }
  Top100Window* top = BuildTopWindow(canvas->gameObject());
  // The first activation runs the waiting Awake and OnEnable calls, and through DefaultTopTab asks
  // for the first board.
  top->gameObject()->SetActive(true);
}

}  // namespace spacetd
