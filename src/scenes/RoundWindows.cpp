// The battle HUD's level select, defeat and error windows, and survival's start.
#include "scenes/RoundWindows.h"

#include <cstdlib>
#include <iomanip>
#include <ostream>
#include <string>

#include "frontend/ConstantRotation2.h"
#include "rounds/PlayerController.h"
#include "core/Station.h"
#include "frontend/EmptyListNote.h"
#include "frontend/LanguageManager.h"
#include "frontend/LoadGame.h"
#include "frontend/LocalizationNotice.h"
#include "frontend/SaveItem.h"
#include "host/ScriptRunner.h"
#include "platform/engine/Time.h"
#include "frontend/LocalizationGameCaption.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "rounds/DefeatWindow.h"
#include "platform/ads/HouseAdsProvider.h"
#include "rounds/AdsInitiator.h"
#include "rounds/DynamicSpawner.h"
#include "rounds/HealthUI.h"
#include "rounds/NotifyWindow.h"
#include "rounds/HeatSlider.h"
#include "rounds/ResultsWindow.h"
#include "core/MemoLocalization.h"
#include "platform/ui/UIPath.h"
#include "rounds/RoundAssets.h"
#include "rounds/ScriptableTask.h"
#include "rounds/FadeToLevel.h"
#include "rounds/LevelWindow.h"
#include "rounds/PlayerUI.h"
#include "rounds/TransitionWindow.h"
#include "rounds/WaveSpawner.h"
#include "rounds/SkyboxProfile.h"
#include "platform/storage/Resources.h"
#include "leaderboards/DreamloScores.h"
#include "scenes/MenuScene.h"
#include "scenes/Top100Window.h"
#include "scenes/WindowWidgets.h"
#include "scenes/TopWindowBuilder.h"

namespace spacetd {

namespace {

// Shared palette of the windows below. Colour channels run from 0 to 1, so values known as bytes
// are divided by 255, as in kHighlight. Window() paints every panel with kPanel, Label() starts
// every text in kText, and callers recolour the returned text where they want kHighlight or kDim.
const engine::Color kPanel(0.05f, 0.08f, 0.14f, 0.98f);
const engine::Color kHighlight(1, 235.0f / 255.0f, 4.0f / 255.0f, 1);
const engine::Color kText(0.9f, 0.95f, 1.0f, 1);
const engine::Color kDim(0.6f, 0.68f, 0.8f, 1);

using GameText = std::string LanguageProfileGame::*;

// Sets both anchors to the same point, so the rect keeps its own size instead of stretching with
// the parent, and `position` is an offset from that point with y pointing up. For example {-175,
// -95} with anchor {1, 1} is 175 left of and 95 below the parent's top-right corner. The pivot is
// not touched.
engine::RectTransform* At(engine::GameObject* object, engine::Vector2 position, engine::Vector2 anchor = {0.5f, 0.5f}) {
  auto* rect = engine::RectTransform::Of(object);
  rect->SetAnchors(anchor, anchor);
  rect->SetAnchoredPosition(position);
  return rect;
}

// Base for the plain texts of these windows, anchored at the parent's centre. The text ignores
// raycasts, so a label lying on a button or a row does not swallow the click meant for what is
// under it.
engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text, engine::Vector2 size,
                    engine::Vector2 position, int fontSize = 20, engine::ETextAnchor align = engine::ETextAnchor::MiddleLeft) {
  engine::Text* label = engine::UIFactory::CreateText(parent, name, text, size);
  At(label->gameObject(), position);
  label->fontSize = fontSize;
  label->alignment = align;
  label->color = kText;
  label->raycastTarget = false;
  return label;
}

// Takes a pointer to a member of LanguageProfileGame instead of a string: the field gives the
// first text here, and the same field goes to LocalizationGameCaption for later language changes.
// `upper` has to reach both places, or the caption would change case when its text is set again.
engine::Text* Caption(engine::GameObject* parent, const std::string& name, GameText field, engine::Vector2 size,
                      engine::Vector2 position, int fontSize = 20, engine::ETextAnchor align = engine::ETextAnchor::MiddleLeft,
                      bool upper = false) {
  const std::string& text = LanguageManager::GameTexts().*field;
  engine::Text* label = Label(parent, name, upper ? LocalizedLabel::ToUpper(text) : text, size, position, fontSize, align);
  LocalizationGameCaption::Attach(*label, field, upper);
  return label;
}

// Builds a translated button whose label is in capitals, both now and through the attached
// caption. It lands relative to the parent's centre; callers that want a corner pass {0, 0} here
// and then call At() again with their own anchor.
engine::Button* Button(engine::GameObject* parent, const std::string& name, GameText field, engine::Vector2 size,
                       engine::Vector2 position, engine::Color face) {
  engine::Button* button =
      engine::UIFactory::CreateButton(parent, name, LocalizedLabel::ToUpper(LanguageManager::GameTexts().*field), size);
  At(button->gameObject(), position);
  if (auto* image = button->gameObject()->GetComponent<engine::Image>()) image->color = face;
  // The `true` makes the search include inactive objects, which matters because many of these
  // buttons are built inside a window that is still closed. Best fit then lets a long translation
  // shrink from 24 down to 12 instead of spilling over the face.
  if (auto* label = button->gameObject()->GetComponentInChildren<engine::Text>(true)) {
    label->color = engine::Color::white;
    label->fontSize = 24;
    label->resizeTextForBestFit = true;
    label->resizeTextMinSize = 12;
    label->resizeTextMaxSize = 24;
    LocalizationGameCaption::Attach(*label, field, true);
  }
  return button;
}

// Returns the panel already switched off. Components added to it afterwards therefore wake at the
// first opening, when the builder has filled in their fields; a builder that needs its component
// awake earlier has to put it on another object, as BuildErrorWindow does.
engine::GameObject* Window(engine::GameObject* parent, const std::string& name, engine::Vector2 size, engine::Vector2 position) {
  engine::Image* panel = engine::UIFactory::CreateImage(parent, name, size);
  panel->color = kPanel;
  At(panel->gameObject(), position);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

engine::Image* Icon(engine::GameObject* parent, const std::string& name, const std::string& sprite, engine::Vector2 size,
                    engine::Vector2 position, engine::Color colour = engine::Color::white) {
  engine::Image* image = engine::UIFactory::CreateImage(parent, name, size, sprite);
  At(image->gameObject(), position);
  image->color = colour;
  image->raycastTarget = false;
  return image;
}

// Three stars side by side; the windows show the first n.
engine::Transform* Stars(engine::GameObject* parent, const std::string& name, float size, engine::Vector2 position) {
  // The row is 3.3 sizes wide because the stars stand 1.1 sizes apart. With size 20 it is 66 wide
  // and the stars sit at x -22, 0 and 22. They are created from left to right as Star1 to Star3,
  // so showing the first n fills the row from the left.
  auto* row = engine::RectTransform::Create(name, parent);
  row->SetSizeDelta({size * 3.3f, size});
  At(row->gameObject(), position);
  for (int i = 0; i < 3; ++i)
    Icon(row->gameObject(), "Star" + std::to_string(i + 1), "InlineSprites/star", {size, size},
         {static_cast<float>(i - 1) * size * 1.1f, 0});
  return row->transform();
}

// Makes one round tile for the level window. The window component must exist already, as its
// colorDeselected paints the frame. The frame is the flash image, the button and the parent of the
// rest at once, and children are drawn over it in the order they are created here.
engine::GameObject* BuildRoundTemplate(engine::GameObject* parent, LevelWindow& window) {
  engine::Image* frame = engine::UIFactory::CreateImage(parent, "RoundTemplate", {96, 96});
  frame->color = window.colorDeselected;
  auto* item = frame->gameObject()->AddComponent<RoundItem>();
  item->imageFlash = frame;
  item->rectFlash = engine::RectTransform::Of(frame->gameObject());
  item->button = frame->gameObject()->AddComponent<engine::Button>();
  // The face is 84 wide on a frame of 96, which leaves a 6 unit rim of the frame visible on each
  // side. That rim is what shows the frame's colour, so the face must be created first among the
  // children and stay smaller than the frame.
  engine::Image* face = Icon(frame->gameObject(), "Face", "", {84, 84}, {0, 0}, engine::Color(0.1f, 0.14f, 0.22f, 1));
  (void)face;
  item->textRound = Label(frame->gameObject(), "Number", "1", {84, 36}, {0, 18}, 28, engine::ETextAnchor::MiddleCenter);
  item->textScore = Label(frame->gameObject(), "Score", "", {84, 20}, {0, -14}, 15, engine::ETextAnchor::MiddleCenter);
  item->textScore->color = kDim;
  item->objStars = Stars(frame->gameObject(), "Stars", 20, {0, -33});
  // The lock shares the lower part of the tile with the score and the stars: it covers y -37 to
  // -3, the score -24 to -4. The item gets the lock as a game object, so it can be switched off as
  // a whole.
  item->objLock = Icon(frame->gameObject(), "Lock", "InlineSprites/lock", {34, 34}, {0, -20})->gameObject();
  return frame->gameObject();
}

// Assembles the level select in two columns, the scrolling list on the left and the selected
// round's details on the right, and hands every widget the window works with to its fields.
// `transition` and `fader` are passed on without being used here.
LevelWindow* BuildLevelWindow(engine::GameObject* root, TransitionWindow* transition, FadeToLevel* fader) {
  // Below the level caption and the resources panel.
  engine::GameObject* object = Window(root, "LevelWindow", {940, 560}, {0, -50});
  object->SetActive(false);
  // The window wakes on its first opening, once the level catalogue is loaded.
  auto* window = object->AddComponent<LevelWindow>();
  window->transition = transition;
  window->fader = fader;
  window->scaleSelected = 1.12f;
  Caption(object, "Title", &LanguageProfileGame::titleChooseRound, {600, 50}, {-130, 245}, 30,
          engine::ETextAnchor::MiddleLeft, true)
      ->color = kHighlight;
  // The handler captures a Ref and asks it for the object at the moment of the click, so it does
  // nothing if Get() then yields null. The other button handlers in these builders follow the same
  // pattern; a captured raw pointer could not be tested that way.
  engine::Ref<engine::GameObject> self = object;
  Button(object, "Close", &LanguageProfileGame::butClose, {150, 52}, {370, 245}, engine::Color(0.3f, 0.35f, 0.45f, 0.95f))
      ->onClick.Subscribe([self] {
        if (engine::GameObject* shown = self.Get()) shown->SetActive(false);
      });

  // The online status beside the title.
  engine::Image* connecting = Icon(object, "Connecting", window->spriteUpdating, {30, 30}, {270, 245}, window->colorUpdating);
  auto* spin = connecting->gameObject()->AddComponent<ConstantRotation2>();
  // The z axis points out of the screen, so the icon turns within its own plane like a wheel;
  // either of the other axes would tilt the flat picture instead.
  spin->localRotationAxis = {0, 0, 1};
  spin->rotationSpeed = -180;
  window->imageConnecting = connecting;
  window->imageConnected = Icon(object, "Connected", "InlineSprites/ok", {30, 30}, {270, 245});

  // Counted from the window's centre, the list covers x -455 to 125 and the details column, 300
  // wide at 295, covers 145 to 445. That leaves a gap of 20 between them and keeps both inside the
  // half width of 470; widening one means moving the other.
  engine::ScrollRect* scroll = engine::UIFactory::CreateScrollView(object, "Levels", {580, 470});
  At(scroll->gameObject(), {-165, -30});
  scroll->horizontal = false;
  scroll->gameObject()->GetComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.35f);
  window->scrollRect = scroll;
  window->levelContainer = scroll->content->transform();

  // The template of a level block: its name, then its rounds five to a row.
  engine::GameObject* block = engine::RectTransform::Create("LevelTemplate", scroll->content->gameObject())->gameObject();
  auto* blockRect = engine::RectTransform::Of(block);
  // Anchors and pivot all lie at the top centre, so a block's position is that of its top edge and
  // a change of height extends it downwards. With a centred pivot, a block with more rounds would
  // also grow upwards into the one above.
  blockRect->SetAnchors({0.5f, 1}, {0.5f, 1});
  blockRect->SetPivot({0.5f, 1});
  blockRect->SetSizeDelta({560, 200});
  auto* level = block->AddComponent<LevelItem>();
  level->textLevelName = Label(block, "Name", "", {540, 40}, {0, 0}, 22);
  // Label() has anchored the name at the block's centre, which moves whenever the block's height
  // changes. Anchoring it again at the top keeps the name 22 below the upper edge, however tall
  // the block is.
  engine::RectTransform::Of(level->textLevelName->gameObject())->SetAnchors({0.5f, 1}, {0.5f, 1});
  engine::RectTransform::Of(level->textLevelName->gameObject())->SetAnchoredPosition({0, -22});
  level->textLevelName->color = kHighlight;
  auto* rounds = engine::RectTransform::Create("Rounds", block);
  rounds->SetAnchors({0.5f, 1}, {0.5f, 1});
  rounds->SetPivot({0.5f, 1});
  // A height of 0 does not disturb the tiles: the template is anchored to the container's top
  // edge, so its place is counted from there and not from the height. The width of 540 holds five
  // tiles of 96, which take 480 and leave 60 for the gaps.
  rounds->SetSizeDelta({540, 0});
  rounds->SetAnchoredPosition({0, 0});
  level->roundContainer = rounds->transform();
  // The round template is nested inside the level template, so a copy of the block brings along
  // its own container and its own round tile. Both templates are handed over as live objects in
  // the list, not as separate assets.
  engine::GameObject* round = BuildRoundTemplate(rounds->gameObject(), *window);
  At(round, {0, 0}, {0.5f, 1});
  level->roundTemplate = round;
  window->levelTemplate = block;

  // The selected round: its online best, then this player's best.
  engine::GameObject* details = engine::RectTransform::Create("Details", object)->gameObject();
  engine::RectTransform::Of(details)->SetSizeDelta({300, 420});
  At(details, {295, 5});
  window->objDetails = details;
  // Adds one caption and value pair at height y. `value` is a reference to one of the window's
  // fields, so the call itself wires the new text to the window. The caption spans x -145 to 25
  // and the right-aligned value 25 to 145, so the two meet without overlapping.
  auto row = [&](const std::string& name, GameText caption, float y, engine::Ref<engine::Text>& value) {
    Caption(details, name + "Caption", caption, {170, 26}, {-60, y}, 18);
    value = Label(details, name, "", {120, 26}, {85, y}, 18, engine::ETextAnchor::MiddleRight);
  };
  Caption(details, "WorldBest", &LanguageProfileGame::txtWorldBest, {280, 30}, {0, 200}, 22)->color = kHighlight;
  window->objBestFlash = Icon(details, "BestIsMine", "InlineSprites/score", {24, 24}, {130, 200}, kHighlight)->gameObject();
  window->textBestNickname = Label(details, "BestNickname", "", {280, 26}, {0, 170}, 20);
  window->objBestStars = Stars(details, "BestStars", 24, {-90, 140});
  row("BestScore", &LanguageProfileGame::txtRoundScore, 110, window->textBestScore);
  row("BestKills", &LanguageProfileGame::txtShipsDestroyed, 84, window->textBestKills);
  row("BestAccuracy", &LanguageProfileGame::txtAccuracy, 58, window->textBestAccuracy);
  row("BestTime", &LanguageProfileGame::txtTime, 32, window->textBestTime);
  // MyBest is the parent of the caption and the flash icon alone. The nickname, stars and rows
  // that follow are children of Details, so their heights count from there: the caption's 70
  // inside MyBest is -80 + 70 = -10 in Details, just above the nickname at -40.
  engine::GameObject* mine = engine::RectTransform::Create("MyBest", details)->gameObject();
  engine::RectTransform::Of(mine)->SetSizeDelta({300, 200});
  At(mine, {0, -80});
  window->objMyBest = mine;
  Caption(mine, "Caption", &LanguageProfileGame::txtMyBest, {280, 30}, {0, 70}, 22)->color = kHighlight;
  window->objMyBestFlash = Icon(mine, "Flash", "InlineSprites/score", {24, 24}, {130, 70}, kHighlight)->gameObject();
  window->textMyBestNickname = Label(details, "MyBestNickname", "", {280, 26}, {0, -40}, 20);
  window->objLastStars = Stars(details, "MyBestStars", 24, {-90, -70});
  row("MyBestScore", &LanguageProfileGame::txtRoundScore, -100, window->textLastScore);
  row("MyBestKills", &LanguageProfileGame::txtShipsDestroyed, -126, window->textLastKills);
  row("MyBestAccuracy", &LanguageProfileGame::txtAccuracy, -152, window->textLastAccuracy);
  row("MyBestTime", &LanguageProfileGame::txtTime, -178, window->textLastTime);

  engine::Ref<LevelWindow> owner = window;
  engine::Button* play = Button(object, "Select", &LanguageProfileGame::butSelect, {240, 60}, {295, -230},
                                engine::Color(0.2f, 0.6f, 0.3f, 0.95f));
  // The click is passed to the window's ButtonSelect(), so the choice of what starts stays in
  // LevelWindow. The button's game object is stored below as well, which lets the window hide the
  // button and its label together.
  play->onClick.Subscribe([owner] {
    if (LevelWindow* shown = owner.Get()) shown->ButtonSelect();
  });
  window->objButtonSelect = play->gameObject();
  return window;
}

// The campaign's saves in the defeat window, newest first, rebuilt each time the window opens;
// loading one restores normal time first.
void BuildDefeatLoadList(engine::GameObject* panel, engine::GameObject* window, engine::Vector2 size, engine::Vector2 at) {
  // `panel` lies inside the closed defeat window, so the loader added to it is not enabled while
  // its container and row are still being set. Opening the window enables it with everything in
  // place. Attaching it to an active object would let the listing start before the fields are
  // filled.
  engine::GameObject* list = widgets::RowList(panel, "Saves", size)->gameObject();
  At(list, at);
  engine::GameObject* content = list->GetComponent<engine::ScrollRect>()->content.Get()->gameObject();
  SaveItem* row = BuildSaveRow(content);
  // The row is given the window it belongs to, here the defeat window. This has to be set on the
  // template before the loader uses it, so that the rows made from it carry the same reference.
  row->defeatWindow = window;
  auto* loader = panel->AddComponent<LoadGame>();
  loader->saveContainer = &content->transform();
  loader->savePrefab = row;
  loader->listOnEnable = true;
  // The note is a child of the list, not of its content, so it neither scrolls with the rows nor
  // counts as one of them when EmptyListNote looks at the content. The English text is the
  // starting value; LocalizationNotice is tied to the translated field.
  engine::Text* empty = engine::UIFactory::CreateText(list, "Empty", "No saved games yet.", {640, 40});
  empty->fontSize = 24;
  empty->alignment = engine::ETextAnchor::MiddleCenter;
  empty->color = engine::Color(0.7f, 0.78f, 0.9f, 1);
  empty->raycastTarget = false;
  LocalizationNotice::Attach(*empty, &LanguageProfileNotices::txtNoSaves);
  auto* note = panel->AddComponent<EmptyListNote>();
  note->content = &content->transform();
  note->note = empty->gameObject();
}

// Builds one of three layouts: survival with a score board, campaign with the load list, or a
// small survival window when `scores` is null. The mode is read once, here, so the survival
// profile must be chosen before the scene is built; changing it later does not rearrange the
// window.
DefeatWindow* BuildDefeatWindow(engine::GameObject* root, engine::Transform* cameraRig, DreamloScores* scores) {
  // In survival the window holds the difficulty's board under its caption.
  const bool board = scores && DynamicSpawner::IsSurvival();
  // In the campaign it holds the load list, so the player can go back to any save.
  const bool saves = !DynamicSpawner::IsSurvival();
  // `board` needs survival and `saves` needs the campaign, so they are never both true and the
  // order of the tests does not matter. The half heights that follow from the sizes are 290 for
  // the board, 280 for the list and 150 for the small window.
  const engine::Vector2 size = board ? engine::Vector2{1180, 580} : saves ? engine::Vector2{760, 560} : engine::Vector2{700, 300};
  // The title and the buttons are placed from these edges, so they follow all three sizes. The
  // buttons at bottom + 55 come to y -235 with the board, -225 with the list and -95 in the small
  // window.
  const float top = size.y / 2, bottom = -size.y / 2;
  // Under the HUD's caption; the board's and the list's windows cover the HUD, so they are drawn solid.
  engine::GameObject* object = Window(root, "Defeat", size, {0, board || saves ? -20.0f : 40.0f});
  if (board || saves) object->GetComponent<engine::Image>()->color.a = 0.98f;
  auto* defeat = object->AddComponent<DefeatWindow>();
  defeat->rotateCamera = cameraRig;
  Caption(object, "Title", &LanguageProfileGame::titleDefeat, {660, 50}, {0, top - 40}, 34, engine::ETextAnchor::MiddleCenter, true)
      ->color = engine::Color(1, 0.25f, 0.2f, 1);
  // With the list this panel is 560 - 190 = 370 high, so campaignTop is 185 and the text's centre
  // is at 160, covering 135 to 185. Without the list campaignTop is 25, which puts the text at 0
  // in the panel and, with the panel's own offset, at 30 in the window.
  engine::GameObject* campaign = engine::RectTransform::Create("Campaign", object)->gameObject();
  engine::RectTransform::Of(campaign)->SetSizeDelta({size.x - 40, saves ? size.y - 190 : 80.0f});
  At(campaign, {0, saves ? 0.0f : 30.0f});
  const float campaignTop = saves ? (size.y - 190) / 2 : 25.0f;
  Caption(campaign, "Text", &LanguageProfileGame::txtStationLost, {660, 50}, {0, campaignTop - 25}, 26,
          engine::ETextAnchor::MiddleCenter);
  // The list's height is 560 - 250 = 310 and its centre is at -25, so it covers y -180 to 130 in
  // the panel. That ends 5 below the text above it; a taller list would need the offset changed as
  // well.
  if (saves) BuildDefeatLoadList(campaign, object, {700, size.y - 250}, {0, -25});
  defeat->subDefeat = campaign;
  // This panel is built in the campaign too, as the campaign panel is in survival, so both
  // subDefeat and subTop100 are set whatever the mode. With the board it is 380 high: the texts
  // stand at 185 and 148, and the 290 high board covers -170 to 120 below them.
  engine::GameObject* survival = engine::RectTransform::Create("Survival", object)->gameObject();
  engine::RectTransform::Of(survival)->SetSizeDelta({size.x - 40, size.y - 200});
  At(survival, {0, board ? 5.0f : 30.0f});
  const float survivalTop = (size.y - 200) / 2;
  Caption(survival, "Text", &LanguageProfileGame::txtStationLost, {660, 40}, {0, board ? survivalTop - 5 : 15.0f}, 26,
          engine::ETextAnchor::MiddleCenter);
  Caption(survival, "Top100", &LanguageProfileGame::titleTop100Players, {660, 30}, {0, board ? survivalTop - 42 : -22.0f}, 20,
          engine::ETextAnchor::MiddleCenter)
      ->color = kDim;
  if (board) {
    // `board` already implies that `scores` is not null, which the dereference here relies on.
    Top100Window* list = BuildGameTopWindow(survival, *scores, {size.x - 40, size.y - 290}, false);
    At(list->gameObject(), {0, -25});
    list->gameObject()->SetActive(true);  // shown with its panel
  }
  defeat->subTop100 = survival;
  engine::Ref<DefeatWindow> owner = defeat;
  Button(object, "Menu", &LanguageProfileGame::butMenu, {240, 64}, {-140, bottom + 55}, engine::Color(0.3f, 0.35f, 0.45f, 0.95f))
      ->onClick.Subscribe([owner] {
        if (DefeatWindow* shown = owner.Get()) shown->ButtonMenu();
      });
  Button(object, "TryAgain", &LanguageProfileGame::butTryAgain, {240, 64}, {140, bottom + 55}, engine::Color(0.2f, 0.6f, 0.3f, 0.95f))
      ->onClick.Subscribe([owner] {
        if (DefeatWindow* shown = owner.Get()) shown->ButtonTryAgain();
      });
  return defeat;
}

// ErrorWindow sits on a holder that stays active, while the popup below it opens and closes. With
// the component on the popup itself, it would sleep until the popup had been opened once. OK
// therefore hides the popup and never the holder.
void BuildErrorWindow(engine::GameObject* root) {
  engine::GameObject* holder = engine::RectTransform::Create("Errors", root)->gameObject();
  auto* errors = holder->AddComponent<ErrorWindow>();
  engine::GameObject* popup = Window(holder, "Popup", {640, 280}, {0, 60});
  Caption(popup, "Title", &LanguageProfileGame::titleError, {600, 44}, {0, 105}, 28, engine::ETextAnchor::MiddleCenter, true)
      ->color = engine::Color(1, 0.3f, 0.25f, 1);
  errors->textError = Label(popup, "Text", "", {600, 130}, {0, 10}, 20, engine::ETextAnchor::UpperLeft);
  // An error message can have any length, so the text starts in the upper left corner and shrinks
  // from 20 down to 12 to stay within its 600 by 130 box.
  errors->textError->resizeTextForBestFit = true;
  errors->textError->resizeTextMinSize = 12;
  errors->textError->resizeTextMaxSize = 20;
  errors->window = popup;
  engine::Ref<engine::GameObject> shown = popup;
  Button(popup, "Close", &LanguageProfileGame::butOk, {180, 56}, {0, -100}, engine::Color(0.2f, 0.45f, 0.8f, 0.95f))
      ->onClick.Subscribe([shown] {
        if (engine::GameObject* window = shown.Get()) window->SetActive(false);
      });
}

// [SECTION] Tasks

engine::GameObject* BuildTaskRow(engine::GameObject* parent) {
  // Makes the template of one task row, anchored to the top centre of its container so that row
  // positions count downwards from the top edge. The row itself is the background image, and the
  // texts and icons are its children.
  engine::Image* back = engine::UIFactory::CreateImage(parent, "TaskTemplate", {700, 76});
  back->color = engine::Color(0.1f, 0.14f, 0.22f, 1);
  At(back->gameObject(), {0, 0}, {0.5f, 1});
  engine::GameObject* row = back->gameObject();
  auto* item = row->AddComponent<TaskItem>();
  item->textDescription = Label(row, "Description", "", {440, 30}, {-115, 16}, 20);
  item->textDescription->resizeTextForBestFit = true;
  item->textDescription->resizeTextMinSize = 12;
  item->textDescription->resizeTextMaxSize = 20;
  item->textProgress = Label(row, "Progress", "", {300, 26}, {-185, -18}, 17);
  item->textProgress->color = kDim;
  Icon(row, "CreditsIcon", "InlineSprites/credits", {22, 22}, {10, -18});
  item->textCredits = Label(row, "Credits", "", {70, 26}, {60, -18}, 17);
  Icon(row, "CrystalsIcon", "InlineSprites/crystals", {22, 22}, {110, -18});
  item->textCrystals = Label(row, "Crystals", "", {70, 26}, {160, -18}, 17);
  engine::Button* collect = Button(row, "Collect", &LanguageProfileGame::butCollect, {170, 52}, {250, 0},
                                   engine::Color(0.2f, 0.6f, 0.3f, 0.95f));
  item->buttonCollect = collect;
  // The search must include inactive objects, since the tasks window is closed at this point. The
  // label found here is the one Button() has just given a translated caption of its own, and both
  // the item and that caption would otherwise write to it.
  item->textButton = collect->gameObject()->GetComponentInChildren<engine::Text>(true);
  if (auto* caption = item->textButton->gameObject()->GetComponent<LocalizationGameCaption>())
    caption->SetEnabled(false);  // the row says collect or in progress itself
  engine::Ref<TaskItem> owner = item;
  collect->onClick.Subscribe([owner] {
    if (TaskItem* shown = owner.Get()) shown->ButtonCollect();
  });
  return row;
}

// Builds the HUD button with its badge, the window behind it and the manager that gets both the
// tasks and the badge. The button's y of -230 continues a column at the left edge in steps of 70,
// between SelectLevel at -160 and ButtonTop100 at -300.
void BuildTasks(engine::GameObject* root, PlayerUI& hud) {
  engine::Button* open = Button(root, "Tasks", &LanguageProfileGame::titleTasks, {220, 60}, {0, 0},
                                engine::Color(0.25f, 0.3f, 0.45f, 0.9f));
  At(open->gameObject(), {130, -230}, {0, 1});
  // The count is a child of the badge, so switching the badge off removes the number with it. The
  // flash ring is a separate child of the button at the same spot and has to be switched on its
  // own.
  engine::Image* badge = Icon(open->gameObject(), "Badge", "InlineSprites/dot", {34, 34}, {105, 25}, engine::Color(0.9f, 0.2f, 0.2f, 1));
  engine::Text* count = Label(badge->gameObject(), "Count", "0", {34, 34}, {0, 0}, 18, engine::ETextAnchor::MiddleCenter);
  engine::Image* flash = Icon(open->gameObject(), "Flash", "InlineSprites/ring", {48, 48}, {105, 25}, kHighlight);

  engine::GameObject* object = Window(root, "TasksWindow", {760, 520}, {0, -50});
  auto* window = object->AddComponent<TasksWindow>();
  Caption(object, "Title", &LanguageProfileGame::titleTasks, {500, 50}, {-110, 220}, 30, engine::ETextAnchor::MiddleLeft, true)
      ->color = kHighlight;
  engine::Ref<engine::GameObject> self = object;
  Button(object, "Close", &LanguageProfileGame::butClose, {150, 52}, {280, 220}, engine::Color(0.3f, 0.35f, 0.45f, 0.95f))
      ->onClick.Subscribe([self] {
        if (engine::GameObject* shown = self.Get()) shown->SetActive(false);
      });
  auto* content = engine::RectTransform::Create("Rows", object);
  content->SetSizeDelta({720, 420});
  At(content->gameObject(), {0, -35});
  engine::GameObject* row = BuildTaskRow(content->gameObject());
  window->taskContent = content->transform();
  window->taskPrefab = row;
  engine::Ref<engine::GameObject> windowObject = object;
  open->onClick.Subscribe([windowObject] {
    if (engine::GameObject* shown = windowObject.Get()) shown->SetActive(true);
  });
  hud.listWindow.push_back(object);

  // Wired while inactive, so that it wakes with its tasks and badge.
  engine::GameObject* holder = engine::GameObject::Create("TaskManager");
  holder->SetActive(false);
  auto* manager = holder->AddComponent<TaskManager>();
  manager->listTasks = TaskManager::LoadTasks();
  manager->textImage = badge->gameObject();
  manager->textActStates = count;
  manager->flashObj = flash->gameObject();
  holder->SetActive(true);
}

// [SECTION] Rewarded adverts

MemoLocalization Memo(const char* english, const char* russian, const char* deutch, const char* italian) {
  // All four parameters have the same type, so the compiler does not notice swapped translations.
  // The order is English, Russian, German, Italian.
  MemoLocalization text;
  text.english = english;
  text.russian = russian;
  text.deutch = deutch;
  text.italian = italian;
  return text;
}

// Builds an advert button and its status line as two siblings under `parent`. Neither is placed
// here: the caller must call At() for both. `caption` is finished text with no localization
// component attached, so it keeps the language that was current when the button was built.
AdButton* AdvertButton(engine::GameObject* parent, const std::string& name, const std::string& caption, engine::Vector2 size,
                       AdType type) {
  engine::Button* button = engine::UIFactory::CreateButton(parent, name, caption, size);
  if (auto* image = button->gameObject()->GetComponent<engine::Image>()) image->color = engine::Color(0.75f, 0.45f, 0.1f, 0.95f);
  if (auto* label = button->gameObject()->GetComponentInChildren<engine::Text>(true)) {
    label->color = engine::Color::white;
    label->fontSize = 20;
    label->resizeTextForBestFit = true;
    label->resizeTextMinSize = 12;
    label->resizeTextMaxSize = 20;
  }
  // Wired before it wakes, so that it starts disabled and listens to its own button.
  button->gameObject()->SetActive(false);
  auto* advert = button->gameObject()->AddComponent<AdButton>();
  advert->adType = type;
  advert->button = button;
  // The status is 60 wider than the button and not its child, so it can stay visible while the
  // button is inactive. It starts hidden and must be assigned before the button is switched on
  // again below.
  engine::Text* status = Label(parent, name + "Status", "", {size.x + 60, 40}, {0, 0}, 14, engine::ETextAnchor::MiddleCenter);
  status->color = engine::Color(1, 0.4f, 0.35f, 1);
  status->resizeTextForBestFit = true;
  status->resizeTextMinSize = 10;
  status->resizeTextMaxSize = 14;
  status->gameObject()->SetActive(false);
  advert->textStatus = status;
  button->gameObject()->SetActive(true);
  return advert;
}

// Sets up the house adverts, the advert button of the results window and the gold buff, then hands
// the buttons to one AdsInitiator. hud.resultWindow has to be set before this runs; if it is null,
// that button is left out and the gold buff is built all the same.
void BuildAdverts(engine::GameObject* root, PlayerUI& hud) {
  // The house adverts show the game's own turrets.
  if (auto* house = dynamic_cast<engine::HouseAdsProvider*>(&engine::Advertisement::Provider()))
    house->ads = {{"SPACE TD",
                   Memo("Hold the station. Upgrade your turrets. Survive the waves.",
                        "Удержите станцию. Улучшайте турели. Переживите волны.",
                        "Halte die Station. Verbessere deine Geschütze. Überstehe die Wellen.",
                        "Difendi la stazione. Potenzia le torrette. Sopravvivi alle ondate.")
                       .GetText(),
                   {"turret_Scattergun", "turret_Ripper", "turret_Devastator", "turret_MAC"}}};
  std::vector<engine::Ref<AdButton>> buttons;
  // The results window's doubled reward.
  if (ResultsWindow* shown = hud.resultWindow.Get()) {
    engine::GameObject* results = shown->gameObject();
    // The reward button hangs on the results window itself and so appears and disappears with it.
    // When its advert finishes, onFinish calls the window's buttonWatchAd(); the reward is not
    // worked out here.
    AdButton* watch = AdvertButton(results, "WatchAd", LanguageManager::GameTexts().txtBonusReward, {220, 64}, AdType::ResultWindow);
    At(watch->gameObject(), {262, -270});
    At(watch->textStatus->gameObject(), {262, -222});
    engine::Ref<ResultsWindow> window = results->GetComponent<ResultsWindow>();
    watch->onFinish.Subscribe([window] {
      if (ResultsWindow* shown = window.Get()) shown->buttonWatchAd();
    });
    buttons.push_back(watch);
  }
  // Survival's gold buff: twice the bounty for a while, with the time left as a bar.
  const MemoLocalization goldCaption = Memo("Gold x2", "Золото x2", "Gold x2", "Oro x2");
  AdButton* gold = AdvertButton(root, "GoldBuff", goldCaption.GetText(), {200, 60}, AdType::GoldBuff);
  // Under the score bar, clear of it.
  At(gold->gameObject(), {-120, -200}, {1, 1});
  At(gold->textStatus->gameObject(), {-120, -245}, {1, 1});
  // The bar has the same anchor and position as the gold button, so it takes the button's place
  // while the buff runs. It ignores raycasts, as do its children, so it does not catch clicks.
  engine::Image* active = engine::UIFactory::CreateImage(root, "GoldBuffActive", {200, 44});
  At(active->gameObject(), {-120, -200}, {1, 1});
  active->color = engine::Color(0, 0, 0, 0.55f);
  active->raycastTarget = false;
  Label(active->gameObject(), "Text", goldCaption.GetText(), {150, 26}, {0, 6}, 18, engine::ETextAnchor::MiddleCenter)->color =
      kHighlight;
  engine::Image* fill = engine::UIFactory::CreateImage(active->gameObject(), "Time", {180, 6});
  At(fill->gameObject(), {0, -14});
  fill->color = kHighlight;
  // A Filled image draws the part given by its fill amount, so the remaining time can be shown
  // without resizing the rect. The horizontal method makes the bar shrink sideways.
  fill->type = engine::EImageType::Filled;
  fill->fillMethod = engine::EFillMethod::Horizontal;
  fill->raycastTarget = false;
  // Switched off before the effect is added, so the effect does not start while the HUD is being
  // built. The handler below activates this object when the advert finishes, and that is what sets
  // the effect going with its fields filled in.
  active->gameObject()->SetActive(false);
  auto* effect = active->gameObject()->AddComponent<AdRewardEffect>();
  effect->buttonAd = gold->gameObject();
  effect->imageProgress = fill;
  engine::Ref<engine::GameObject> buff = active->gameObject();
  gold->onFinish.Subscribe([buff] {
    if (engine::GameObject* shown = buff.Get()) shown->SetActive(true);
  });
  hud.buttonAdEffect = gold->button;
  buttons.push_back(gold);

  engine::GameObject* holder = engine::GameObject::Create("Adverts");
  // Same order as for the task manager: the holder is inactive while the button list is assigned,
  // so the initiator wakes with the complete list. Buttons added to the local vector after the
  // assignment would not reach it if the list is copied.
  holder->SetActive(false);
  auto* initiator = holder->AddComponent<AdsInitiator>();
  initiator->buttons = buttons;
  holder->SetActive(true);
}

// [SECTION] Station health and score

void BuildStationWidgets(engine::GameObject* root, PlayerUI& hud) {
  // The station is reached through the PlayerController on the HUD's own object. If either is
  // missing the bar is still built and registered with the HUD, but no HealthUI drives it and its
  // text stays empty.
  PlayerController* hub = hud.gameObject()->GetComponent<PlayerController>();
  Station* station = hub ? hub->station.Get() : nullptr;
  engine::Image* back = engine::UIFactory::CreateImage(root, "StationHealth", {300, 22});
  At(back->gameObject(), {-175, -95}, {1, 1});  // under the MENU button
  back->color = engine::Color(0, 0, 0, 0.5f);
  back->raycastTarget = false;
  Icon(back->gameObject(), "Icon", "InlineSprites/health", {26, 26}, {-170, 0});
  engine::Image* fill = engine::UIFactory::CreatePanel(back->gameObject(), "Fill", engine::Color(0.3f, 0.9f, 0.45f, 1));
  fill->type = engine::EImageType::Filled;
  fill->fillMethod = engine::EFillMethod::Horizontal;
  fill->raycastTarget = false;
  // Created after the fill and therefore drawn over it; the alpha of 0.6 lets the fill show
  // through. HeatSlider gets the rect of this panel, not the image, because it is the extent that
  // matters to it.
  engine::Image* span = engine::UIFactory::CreatePanel(back->gameObject(), "Handle", engine::Color(1, 0.3f, 0.25f, 0.6f));
  span->raycastTarget = false;
  auto* bar = back->gameObject()->AddComponent<HeatSlider>();
  bar->fillImage = fill;
  bar->handle = engine::RectTransform::Of(span->gameObject());
  engine::Text* text = Label(back->gameObject(), "Text", "", {300, 22}, {0, 0}, 16, engine::ETextAnchor::MiddleCenter);
  if (station) {
    // HealthUI goes on the station's object, not on the bar, so it sits beside the Station
    // component while the widgets it updates belong to the HUD.
    auto* health = station->gameObject()->AddComponent<HealthUI>();
    health->healthSlider = bar;
    health->healthText = text;
  }
  // The score box continues the column under the health bar. The bar ends at y -106 and the box
  // covers -146 to -114, which leaves 8 between them; the gold button at -200 begins below, at
  // -170.
  engine::Image* score = engine::UIFactory::CreateImage(root, "Score", {300, 32});
  At(score->gameObject(), {-175, -130}, {1, 1});
  score->color = engine::Color(0, 0, 0, 0.45f);
  score->raycastTarget = false;
  Icon(score->gameObject(), "Icon", "InlineSprites/star", {24, 24}, {-130, 0});
  auto* counter = score->gameObject()->AddComponent<AnimateScores>();
  counter->textScores = Label(score->gameObject(), "Value", "0", {240, 30}, {15, 0}, 20, engine::ETextAnchor::MiddleRight);
  // The big windows reach up to these two.
  hud.listToHide.push_back(back->gameObject());
  hud.listToHide.push_back(score->gameObject());
}

// [SECTION] The notice of new items

void BuildNotice(engine::GameObject* root, PlayerUI& hud) {
  // Builds the notice with a sideways list of tiles. Vertical scrolling is switched off, so the
  // content needs the full height of 200, and a tile of 190 centred 100 below the top keeps a
  // margin of 5 above and below.
  engine::GameObject* object = Window(root, "NewItems", {820, 330}, {0, 80});
  auto* notice = object->AddComponent<NotifyWindow>();
  Caption(object, "Title", &LanguageProfileGame::titleNewItems, {760, 44}, {0, 135}, 28, engine::ETextAnchor::MiddleCenter, true)
      ->color = kHighlight;
  engine::ScrollRect* scroll = engine::UIFactory::CreateScrollView(object, "Items", {780, 200});
  At(scroll->gameObject(), {0, 5});
  scroll->vertical = false;
  scroll->gameObject()->GetComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.3f);
  engine::RectTransform* content = scroll->content.Get();
  // With both anchors on one point the content no longer stretches with the viewport, so its width
  // is exactly the size delta: 0 until something sets it. NotifyWindow gets this rect as well as
  // the scroll view, and the tiles are anchored to its left edge.
  content->SetAnchors({0.5f, 1}, {0.5f, 1});
  content->SetSizeDelta({0, 200});
  notice->scrollRect = scroll;
  notice->content = content;
  // The tile template: a flash frame, the picture, its kind and its name.
  engine::Image* flash = engine::UIFactory::CreateImage(content->gameObject(), "ItemTemplate", {180, 190});
  At(flash->gameObject(), {0, -100}, {0, 1});
  auto* item = flash->gameObject()->AddComponent<NotifyItem>();
  item->imageFlash = flash;
  Icon(flash->gameObject(), "Face", "", {170, 180}, {0, 0}, engine::Color(0.1f, 0.14f, 0.22f, 1));
  // Item and skin have the same size and place, and the skin is created later, so it covers the
  // item picture when both are shown.
  item->imageItem = Icon(flash->gameObject(), "Item", "", {110, 110}, {0, 20});
  item->imageSkin = Icon(flash->gameObject(), "Skin", "", {110, 110}, {0, 20});
  item->textType = Label(flash->gameObject(), "Type", "", {170, 24}, {0, -50}, 16, engine::ETextAnchor::MiddleCenter);
  item->textType->color = kDim;
  item->textName = Label(flash->gameObject(), "Name", "", {170, 26}, {0, -75}, 18, engine::ETextAnchor::MiddleCenter);
  notice->itemTemplate = flash->gameObject();
  engine::Ref<engine::GameObject> self = object;
  Button(object, "Close", &LanguageProfileGame::butOk, {180, 52}, {0, -130}, engine::Color(0.2f, 0.45f, 0.8f, 0.95f))
      ->onClick.Subscribe([self] {
        if (engine::GameObject* shown = self.Get()) shown->SetActive(false);
      });
  hud.notifyWindow = notice;
  hud.listWindow.push_back(object);
}

// [SECTION] Script commands

bool Whole(const std::string& text, int& value) {
  // Accepts a whole number from 1 to 1000 and leaves `value` alone on failure. The empty text
  // needs its own test, because strtol then stops at the terminator as it does after a good
  // number. "7x" fails on the leftover x, "0" and "-3" on the range, and an overflow too, since
  // strtol clamps it far outside the range.
  char* end = nullptr;
  long parsed = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || parsed < 1 || parsed > 1000) return false;
  value = static_cast<int>(parsed);
  return true;
}

// `reach <level> <round>`: the furthest position of the campaign, as a saved game would give it.
bool Reach(const ScriptLine& line, ScriptContext& context, std::string& error) {
  int level = 0, round = 0;
  // The comma expression assigns the message first and then returns false, so one statement both
  // reports and fails. The other commands use the same form.
  if (!Whole(line.args[0], level) || !Whole(line.args[1], round)) return error = "usage: reach <level> <round>", false;
  // The command counts from 1 and the spawner's indices from 0, so `reach 3 5` stores 2 and 4. The
  // frame run afterwards lets the scene see the new values before the next script line.
  WaveSpawner::maxLevelIndex = level - 1;
  WaveSpawner::maxRoundIndex = round - 1;
  context.RunFrames(1);
  return true;
}

// `difficulty <n>`: selects survival difficulty n (1 Easy, 2 Medium, 3 Hard) for the next scene
// load, as the new-game window does; 0 goes back to the campaign.
bool Difficulty(const ScriptLine& line, ScriptContext& context, std::string& error) {
  // Zero is handled first because Whole() accepts nothing below 1 and would turn it into an error.
  if (line.args[0] == "0") {
    DynamicSpawner::SetProfile(nullptr);
    return true;
  }
  int index = 0;
  // The number is 1-based for the script and 0-based for SelectDifficulty, so 3 selects index 2.
  // Text that is no number and an index that is refused end in the same message. The profile's
  // name is read below after a successful selection only.
  if (!Whole(line.args[0], index) || !DynamicSpawner::SelectDifficulty(index - 1))
    return error = "no survival difficulty \"" + line.args[0] + "\"", false;
  context.Out() << "difficulty: " << DynamicSpawner::Profile()->name << "\n";
  return true;
}

// Needs both a profile and a spawner: a difficulty may be selected while no survival scene is
// running, and then a single line says so. Rounds are stored from 0 and printed from 1, and health
// is a fraction, so 0.5 prints as 50.00%.
void PrintSurvival(std::ostream& out) {
  const DifficultProfile* profile = DynamicSpawner::Profile();
  DynamicSpawner* spawner = DynamicSpawner::Instance();
  if (!profile || !spawner) {
    out << "survival: not running\n";
    return;
  }
  out << std::fixed << std::setprecision(2) << "survival: " << profile->name << ", round " << profile->round + 1
      << ", budget " << spawner->Budget() << ", spent " << spawner->currentPoints << ", wave points " << profile->spawnPoints
      << ", live ships " << spawner->GetShipsAmount() << "\n";
  for (const DynamicSpawner::RoundRecord& r : spawner->history)
    out << "  round " << r.round + 1 << ": budget " << r.budget << " spent " << r.spent << " in " << r.waves << " waves of "
        << r.ships << " ships, wave points " << r.wavePoints << ", station " << r.health * 100 << "%, kill speed "
        << r.realDps << " hp/s -> difficult " << r.difficult << ", hp x" << r.hpMultiplier << ", points x"
        << r.pointsMultiplier << ", gold x" << r.goldMultiplier << ", bounty x" << r.bounty << "\n";
  // Takes std::fixed off again so that numbers printed later to the same stream are not forced
  // into fixed notation.
  out.unsetf(std::ios::floatfield);
}

// `damage <amount>`: an enemy hit on the station, for losing a battle on purpose.
bool DamageStation(const ScriptLine& line, ScriptContext& context, std::string& error) {
  char* end = nullptr;
  float amount = std::strtof(line.args[0].c_str(), &end);
  // Written as !(amount > 0) instead of amount <= 0 so that NaN, which strtof can return and which
  // compares false with everything, is refused along with zero and negative amounts.
  if (line.args[0].empty() || *end != '\0' || !(amount > 0)) return error = "usage: damage <amount>", false;
  PlayerController* hub = PlayerController::instance();
  Station* station = hub ? hub->station.Get() : nullptr;
  if (!station) return error = "the scene has no station", false;
  // The hit carries EOwner::Fighter, so it counts as coming from the enemy and not from the
  // player. The health is printed straight after the hit, and the frame run afterwards gives the
  // scene the chance to react to it.
  station->AddDamage(EOwner::Fighter, EDamageType::Hit, amount, nullptr);
  context.Out() << "station: " << station->CurrentHealth() << "/" << station->MaxHealth() << "\n";
  context.RunFrames(1);
  return true;
}

// Each entry gives the least and greatest number of arguments, the usage text and the handler. The
// handlers read args[0] and args[1] without checking the size, so these counts must be kept in
// step with them.
void RegisterRoundCommands() {
  ScriptRunner::Register("damage", {1, 1, "damage <amount>", DamageStation});
  ScriptRunner::Register("gold", {0, 0, "gold", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                    c.Out() << "gold multiplier " << PlayerController::GoldMultiplier << "\n";
                                    return true;
                                  }});
  ScriptRunner::Register("reach", {2, 2, "reach <level> <round>", Reach});
  ScriptRunner::Register("difficulty", {1, 1, "difficulty <0|1|2|3>", Difficulty});
  ScriptRunner::Register("survival", {0, 0, "survival", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                        PrintSurvival(c.Out());
                                        return true;
                                      }});
  ScriptRunner::Register("clock", {0, 0, "clock", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                          c.Out() << "time scale " << engine::Time::timeScale() << ", fixed step "
                                                  << engine::Time::fixedDeltaTime() << ", defeat paused "
                                                  << (DefeatWindow::paused ? "yes" : "no") << "\n";
                                          return true;
                                        }});
}

// Registration happens as a side effect of initialising this constant, before any scene is built;
// the comma operators run both calls and leave true. The order of such initialisers across source
// files is not defined, so neither call may depend on another file's globals being ready.
const bool kRoundCommandsRegistered = (RegisterRoundCommands(), RegisterRoundAssets(), true);

}  // namespace

// The HUD's top-100 button and the window it opens: the running campaign's or difficulty's board.
void BuildTopButton(engine::GameObject* root, PlayerUI& hud, DreamloScores* scores) {
  // Without a score component there is no board to show, so neither the button nor the window is
  // built and hud.buttonTop100 is left as it was.
  if (!scores) return;
  engine::Button* open = Button(root, "ButtonTop100", &LanguageProfileGame::titleTop100Players, {220, 60}, {0, 0},
                                engine::Color(0.25f, 0.3f, 0.45f, 0.9f));
  At(open->gameObject(), {130, -300}, {0, 1});  // under the LEVEL and TASKS buttons
  Top100Window* window = BuildGameTopWindow(root, *scores, {1180, 660}, true);
  engine::Ref<engine::GameObject> windowObject = window->gameObject();
  open->onClick.Subscribe([windowObject] {
    if (engine::GameObject* shown = windowObject.Get()) shown->SetActive(true);
  });
  hud.buttonTop100 = open;
  hud.listWindow.push_back(window->gameObject());
}

// Entry point for the battle HUD. The caller must have set up `hud` first: its resultWindow, the
// PlayerController on its object and, where scores are kept, a DreamloScores there. The builders
// add their buttons and windows to `root` and record them in `hud`.
void BuildRoundWindows(engine::GameObject* root, PlayerUI& hud, TransitionWindow* transition, FadeToLevel* fader,
                       engine::Transform* cameraRig) {
  (void)kRoundCommandsRegistered;
  engine::Button* open = Button(root, "SelectLevel", &LanguageProfileGame::titleLevel, {220, 60}, {0, 0},
                                engine::Color(0.25f, 0.3f, 0.45f, 0.9f));
  At(open->gameObject(), {130, -160}, {0, 1});
  engine::Button* survive = Button(root, "StartSurvive", &LanguageProfileGame::butStart, {260, 90}, {0, 0},
                                   engine::Color(0.2f, 0.6f, 0.3f, 0.9f));
  LevelWindow* levels = BuildLevelWindow(root, transition, fader);
  engine::Ref<engine::GameObject> levelObject = levels->gameObject();
  open->onClick.Subscribe([levelObject] {
    if (engine::GameObject* window = levelObject.Get()) window->SetActive(true);
  });
  hud.buttonSelectLevel = open;

  // Left of the station's middle slot, so the turret stays in sight.
  At(survive->gameObject(), {-220, 90}, {0.5f, 0});
  // The spawner is looked up at the click and not captured, because BuildSurvivalSpawner is a
  // separate call and the spawner need not exist yet when the HUD is built. Without one the click
  // does nothing.
  survive->onClick.Subscribe([] {
    if (DynamicSpawner* spawner = DynamicSpawner::GetInstance()) spawner->StartRound();
  });
  hud.buttonStartSurvive = survive;

  BuildStationWidgets(root, hud);
  BuildNotice(root, hud);
  BuildTasks(root, hud);
  BuildAdverts(root, hud);
  // May be null when the HUD has no score component. Both users allow for that: BuildTopButton
  // returns at once and BuildDefeatWindow falls back to a layout without the board.
  DreamloScores* scores = hud.GetComponent<DreamloScores>();
  BuildTopButton(root, hud, scores);
  DefeatWindow* defeat = BuildDefeatWindow(root, cameraRig, scores);
  hud.defeatWindow = defeat->gameObject();
  // The level and defeat windows join the tasks, notice and top 100 windows in this list. The
  // error popup is left out, so whatever the HUD does to its listed windows does not touch an
  // error on display.
  hud.listWindow.push_back(levels->gameObject());
  hud.listWindow.push_back(defeat->gameObject());
  // Has to come before the loop below, which finds the children of `root` by name and moves each
  // to the end in turn, so the last name is drawn on top. A name that is not found is skipped
  // without a message, so renaming a window means changing the list too.
  BuildErrorWindow(root);
  // The windows cover the HUD's buttons; the error popup covers the windows.
  for (const char* name : {"Shop", "Upgrade", "Inventory", "LevelWindow", "TasksWindow", "Top100", "NewItems", "Defeat", "Errors"})
    if (engine::Transform* window = root->transform().Find(name)) window->SetAsLastSibling();
}

// Creates the spawner on an object of its own, apart from the HUD, where the start button finds it
// through DynamicSpawner::GetInstance(). `spawnBox` comes from the scene and is not created here.
void BuildSurvivalSpawner(engine::Transform* spawnBox) {
  auto* spawner = engine::GameObject::Create("DynamicSpawner")->AddComponent<DynamicSpawner>();
  spawner->spawnBox = spawnBox;
  spawner->skyboxProfile = engine::Resources::TryLoad<SkyboxProfile>(SkyboxProfile::kPath);
}

}  // namespace spacetd
