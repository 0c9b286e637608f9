// The battle scene's HUD and round windows.
#include "scenes/BattleHud.h"
#include "scenes/TargetCursors.h"
#include "scenes/RoundWindows.h"

#include <iomanip>
#include <ostream>
#include <string>

#include "core/ButtonShoot.h"
#include "rounds/DesktopFire.h"
#include "rounds/PlayerController.h"
#include "core/SmartCamera.h"
#include "core/Station.h"
#include "frontend/ApplyLeftBorder.h"
#include "frontend/ConstantRotation2.h"
#include "frontend/FpsDisplay.h"
#include "frontend/JuicyScreenSaver.h"
#include "frontend/GroupAppearance.h"
#include "enemies/SceneDecorations.h"
#include "platform/ui/CanvasGroup.h"
#include "frontend/LocalizationMemoText.h"
#include "frontend/LanguageManager.h"
#include "frontend/LeftRightScale.h"
#include "frontend/SettingsFPS.h"
#include "frontend/LocalizationGameCaption.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "rounds/AnimateResources.h"
#include "rounds/AnimationUI.h"
#include "rounds/CheckArrow.h"
#include "rounds/CameraView.h"
#include "rounds/CursorAnimation.h"
#include "rounds/ScriptableTask.h"
#include "frontend/NiceSlider.h"
#include "host/ScriptRunner.h"
#include "platform/engine/World.h"
#include "platform/ui/UIPath.h"
#include "rounds/EventButton.h"
#include "rounds/AnimatedSlider.h"
#include "rounds/FadeToLevel.h"
#include "rounds/HeatSlider.h"
#include "rounds/PlayerUI.h"
#include "rounds/ResultsWindow.h"
#include "rounds/TransitionWindow.h"
#include "rounds/WaveSpawner.h"
#include "scenes/ShopWindows.h"

namespace spacetd {

namespace {

const engine::Color kPanel(0.05f, 0.08f, 0.14f, 0.88f);
const engine::Color kHighlight(1, 235.0f / 255.0f, 4.0f / 255.0f, 1);
const engine::Color kText(0.9f, 0.95f, 1.0f, 1);

engine::RectTransform* Place(engine::GameObject* object, engine::Vector2 anchor, engine::Vector2 position) {
  auto* rect = engine::RectTransform::Of(object);
  rect->SetAnchors(anchor, anchor);
  rect->SetAnchoredPosition(position);
  return rect;
}

engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text, engine::Vector2 size,
                    engine::Vector2 position, int fontSize = 24, engine::ETextAnchor align = engine::ETextAnchor::MiddleCenter) {
  engine::Text* label = engine::UIFactory::CreateText(parent, name, text, size);
  engine::RectTransform::Of(label->gameObject())->SetAnchoredPosition(position);
  label->fontSize = fontSize;
  label->alignment = align;
  label->color = kText;
  label->raycastTarget = false;
  return label;
}

engine::Button* ButtonAt(engine::GameObject* parent, const std::string& name, const std::string& caption, engine::Vector2 size,
                         engine::Color face) {
  engine::Button* button = engine::UIFactory::CreateButton(parent, name, caption, size);
  if (auto* image = button->gameObject()->GetComponent<engine::Image>()) image->color = face;
  if (auto* label = button->gameObject()->GetComponentInChildren<engine::Text>(true)) {
    label->color = engine::Color::white;
    label->fontSize = 26;
  }
  return button;
}

engine::GameObject* Window(engine::GameObject* parent, const std::string& name, engine::Vector2 size) {
  engine::Image* panel = engine::UIFactory::CreateImage(parent, name, size);
  panel->color = kPanel;
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

// The game texts name every caption, so each follows the chosen language; until a language is
// chosen the caption shows the English text.
using GameText = std::string LanguageProfileGame::*;

std::string Initial(GameText field, bool upper) {
  const std::string& text = LanguageManager::GameTexts().*field;
  return upper ? LocalizedLabel::ToUpper(text) : text;
}

engine::Text* Caption(engine::GameObject* parent, const std::string& name, GameText field, engine::Vector2 size,
                      engine::Vector2 position, int fontSize = 24,
                      engine::ETextAnchor align = engine::ETextAnchor::MiddleCenter, bool upper = false) {
  engine::Text* label = Label(parent, name, Initial(field, upper), size, position, fontSize, align);
  LocalizationGameCaption::Attach(*label, field, upper);
  return label;
}

engine::Button* CaptionedButton(engine::GameObject* parent, const std::string& name, GameText field, engine::Vector2 size,
                                engine::Color face) {
  engine::Button* button = ButtonAt(parent, name, Initial(field, true), size, face);
  if (auto* label = button->gameObject()->GetComponentInChildren<engine::Text>(true))
    LocalizationGameCaption::Attach(*label, field, true);
  return button;
}

// A hollow square with a dot: it shows where the aim ray goes, and fingers pass through it.
engine::RectTransform* BuildCursor(engine::GameObject* canvas) {
  const engine::Color colour(0.4f, 1.0f, 0.6f, 0.9f);
  auto* cursor = engine::RectTransform::Create("Cursor", canvas);
  cursor->SetSizeDelta({56, 56});
  struct Bar {
    const char* name;
    engine::Vector2 position, size;
  };
  for (const Bar& bar : {Bar{"Top", {0, 26}, {56, 4}}, Bar{"Bottom", {0, -26}, {56, 4}}, Bar{"Left", {-26, 0}, {4, 56}},
                         Bar{"Right", {26, 0}, {4, 56}}, Bar{"Dot", {0, 0}, {6, 6}}}) {
    engine::Image* image = engine::UIFactory::CreateImage(cursor->gameObject(), bar.name, bar.size);
    engine::RectTransform::Of(image->gameObject())->SetAnchoredPosition(bar.position);
    image->color = colour;
    image->raycastTarget = false;
  }
  // Each time the cursor comes back (the round starts, a window closes) a ring swells out of it
  // and fades, three times, so the eye finds the aim again; then it rests, unseen, until the next.
  engine::Image* ring = engine::UIFactory::CreateImage(cursor->gameObject(), "Pulse", {56, 56}, "InlineSprites/ring");
  ring->color = colour;
  ring->raycastTarget = false;
  auto* pulse = ring->gameObject()->AddComponent<CursorAnimation>();
  pulse->looped = false;
  pulse->iterations = 3;
  pulse->animationTime = 0.6f;
  pulse->changeRotation = false;
  pulse->alphaCurve = engine::AnimationCurve::Linear(0, 0.9f, 1, 0);
  pulse->scaleCurve = engine::AnimationCurve::Linear(0, 1, 1, 1.8f);
  return cursor;
}

// A bar with a fill and a handle marking the span between its two values.
engine::GameObject* Bar(engine::GameObject* parent, const std::string& name, engine::Vector2 size, engine::Color fill,
                        engine::Ref<engine::Image>& fillImage, engine::Ref<engine::RectTransform>& handle) {
  engine::Image* back = engine::UIFactory::CreateImage(parent, name, size);
  back->color = engine::Color(0, 0, 0, 0.5f);
  back->raycastTarget = false;
  engine::Image* fillPart = engine::UIFactory::CreatePanel(back->gameObject(), "Fill", fill);
  fillPart->type = engine::EImageType::Filled;
  fillPart->fillMethod = engine::EFillMethod::Horizontal;
  fillPart->raycastTarget = false;
  fillImage = fillPart;
  engine::Image* span = engine::UIFactory::CreatePanel(back->gameObject(), "Handle", engine::Color(fill.r, fill.g, fill.b, 0.35f));
  span->raycastTarget = false;
  handle = engine::RectTransform::Of(span->gameObject());
  return back->gameObject();
}

// The results' stars drop in one after another each time the window opens.
void StarsAppear(engine::RectTransform& stars) {
  engine::GameObject* row = stars.gameObject();
  auto* appearance = row->AddComponent<GroupAppearance>();
  for (int i = 0; i < stars.transform()->childCount(); ++i) {
    engine::GameObject* star = stars.transform()->GetChild(i)->gameObject();
    auto* group = star->AddComponent<engine::CanvasGroup>();
    group->blocksRaycasts = false;
    appearance->items.push_back(group);
  }
  appearance->delay = 0.2f;
  appearance->playTime = 0.35f;
  appearance->hidePosition = {0, 60};
  appearance->positionCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
  auto* trigger = row->AddComponent<EventsOnEnable>();
  engine::Ref<GroupAppearance> owner = appearance;
  trigger->onEnable.Subscribe([owner] {
    if (GroupAppearance* shown = owner.Get()) shown->SetState(HideRectAnimationState::Visible);
  });
  // Closed, the stars go back up unseen, ready to drop in again.
  trigger->onDisable.Subscribe([owner] {
    GroupAppearance* shown = owner.Get();
    if (!shown) return;
    shown->CurrentState = HideRectAnimationState::Hided;
    shown->_progress = 1;
    shown->SetProgressTime(shown->MaxTime());
  });
}

// A caption on the left and its value, named `name`, on the right.
engine::Text* Row(engine::GameObject* window, const std::string& name, GameText caption, float y) {
  Caption(window, name + "Caption", caption, {420, 34}, {-130, y}, 22, engine::ETextAnchor::MiddleLeft);
  return Label(window, name, "", {200, 34}, {180, y}, 24, engine::ETextAnchor::MiddleRight);
}

ResultsWindow* BuildResults(engine::GameObject* root, WaveSpawner& spawner, Station* station) {
  // Below the level caption at the top of the screen.
  engine::GameObject* window = Window(root, "Results", {780, 610});
  // A little smaller and under the credits, the station's health and the score, so that the
  // reward and the purse it goes into read together.
  Place(window, {0.5f, 0.5f}, {0, -72});
  window->transform().SetLocalScale(engine::Vector3(0.92f, 0.92f, 1));
  auto* results = window->AddComponent<ResultsWindow>();
  results->spawner = &spawner;
  results->stationHealth = station;
  Caption(window, "Title", &LanguageProfileGame::titleVictory, {700, 50}, {0, 268}, 32, engine::ETextAnchor::MiddleCenter, true)
      ->color = kHighlight;

  auto* stars = engine::RectTransform::Create("Stars", window);
  stars->SetAnchoredPosition({0, 215});
  for (int i = 0; i < 3; ++i) {
    engine::Image* star =
        engine::UIFactory::CreateImage(stars->gameObject(), "Star" + std::to_string(i + 1), {44, 44}, "InlineSprites/star");
    engine::RectTransform::Of(star->gameObject())->SetAnchoredPosition({static_cast<float>(i - 1) * 64, 0});
    star->color = kHighlight;
    star->raycastTarget = false;
  }
  results->objStars = stars->transform();
  StarsAppear(*stars);

  results->textRoundScore = Row(window, "RoundScore", &LanguageProfileGame::txtRoundScore, 165);
  results->textTotalScore = Row(window, "TotalScore", &LanguageProfileGame::txtTotalScore, 125);
  results->textScoreAdded = Label(window, "ScoreAdded", "+0", {100, 34}, {335, 125}, 22, engine::ETextAnchor::MiddleLeft);
  results->textScoreAdded->color = kHighlight;
  results->textDestroyed = Row(window, "Destroyed", &LanguageProfileGame::txtShipsDestroyed, 75);
  results->textAccuracy = Row(window, "Accuracy", &LanguageProfileGame::txtAccuracy, 35);
  results->textTime = Row(window, "Time", &LanguageProfileGame::txtTime, -5);
  results->textCredits = Row(window, "Credits", &LanguageProfileGame::txtCredits, -55);
  results->textCrystals = Row(window, "Crystals", &LanguageProfileGame::txtCrystals, -95);
  results->textBonusCredits = Row(window, "BonusCredits", &LanguageProfileGame::txtBonusCredits, -135);
  results->textBonusCrystals = Row(window, "BonusCrystals", &LanguageProfileGame::txtBonusCrystals, -175);
  results->textStatus = Label(window, "Status", "", {740, 34}, {0, -215}, 20);
  results->textStatus->color = engine::Color(1, 0, 0, 1);
  results->textStatus->gameObject()->SetActive(false);

  engine::Image* connecting = engine::UIFactory::CreateImage(window, "Connecting", {16, 16});
  Place(connecting->gameObject(), {1, 1}, {-24, -24});
  connecting->raycastTarget = false;
  // The spinner turns while the board is asked for the round's record.
  auto* spin = connecting->gameObject()->AddComponent<ConstantRotation2>();
  spin->rotationSpeed = -180;
  spin->localRotationAxis = {0, 0, 1};
  results->imageConnecting = connecting;
  engine::Image* connected = engine::UIFactory::CreateImage(window, "Connected", {16, 16}, "InlineSprites/ok");
  Place(connected->gameObject(), {1, 1}, {-24, -24});
  connected->raycastTarget = false;
  results->imageConnected = connected;

  engine::Button* collect = CaptionedButton(window, "Collect", &LanguageProfileGame::butCollect, {280, 64}, engine::Color(0.2f, 0.6f, 0.3f, 0.95f));
  engine::RectTransform::Of(collect->gameObject())->SetAnchoredPosition({0, -270});
  engine::Ref<ResultsWindow> owner = results;
  collect->onClick.Subscribe([owner] {
    if (ResultsWindow* window = owner.Get()) window->buttonClose();
  });
  return results;
}

TransitionWindow* BuildTransition(engine::GameObject* root) {
  // Above the middle of the screen, so the fire and next-turret buttons stay free.
  engine::GameObject* window = Window(root, "Transition", {700, 300});
  Place(window, {0.5f, 1}, {0, -270});
  auto* transition = window->AddComponent<TransitionWindow>();
  engine::Text* message = Label(window, "Text", "", {650, 200}, {0, 35}, 22, engine::ETextAnchor::UpperLeft);
  transition->textMessage = message;
  engine::Button* close = CaptionedButton(window, "Close", &LanguageProfileGame::butOk, {180, 56}, engine::Color(0.2f, 0.45f, 0.8f, 0.95f));
  engine::RectTransform::Of(close->gameObject())->SetAnchoredPosition({0, -110});
  engine::Ref<TransitionWindow> owner = transition;
  auto closeShown = [owner] {
    if (TransitionWindow* shown = owner.Get()) shown->Close();
  };
  close->onClick.Subscribe(closeShown);
  // A tap anywhere on the message puts it away too, as OK does.
  window->AddComponent<EventButton>()->onClick.Subscribe(closeShown);
  return transition;
}

// The script command `widgets`: the aim cursor's pulse, the upgrade preview's turn, the first task
// row's bar and the last screenshot's name, as a player would meet them.
void PrintWidgets(std::ostream& out) {
  out << "widgets:";
  if (auto* ring = engine::UIPath::Find("Hud/Cursor/Pulse", true))
    if (auto* pulse = ring->GetComponent<CursorAnimation>())
      out << " pulse " << pulse->Iteration() << " at " << std::fixed << std::setprecision(2) << pulse->Factor() << ",";
  if (auto* area = engine::UIPath::Find("Hud/Upgrade/PreviewDrag", true))
    if (auto* view = area->GetComponent<CameraView>()) {
      const engine::Transform* spot = view->camObject.Get();
      out << " preview yaw " << std::fixed << std::setprecision(1) << (spot ? spot->localEulerAngles().y : 0.0f) << ",";
    }
  if (auto* row = engine::World::FindObjectOfType<TaskItem>())
    if (NiceSlider* bar = row->progressBar.Get())
      out << " task bar " << std::fixed << std::setprecision(2) << bar->fValue << " quick " << bar->hFactor << " trailing "
          << bar->hFactor2 << ",";
  if (JuicyScreenSaver* tool = JuicyScreenSaver::GetInstance(); tool && !tool->lastName.empty())
    out << " last screenshot " << tool->lastName;
  out << "\n";
}

// Registered with the program, so a script that reaches the battle from the menu passes its check.
const bool kWidgetCommandsRegistered = [] {
  ScriptRunner::Register("widgets", {0, 0, "widgets", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                       PrintWidgets(c.Out());
                                       return true;
                                     }});
  return true;
}();

// The screenshot tool: PHOTO, under the score, saves the battle as it is, without the HUD, into
// the Screenshots folder beside the data folder.
void BuildScreenshotButton(engine::Canvas& canvas, SmartCamera& camera, PlayerUI& hud) {
  auto* tool = canvas.gameObject()->AddComponent<JuicyScreenSaver>();
  tool->canvas = &canvas;
  tool->mainCamera = camera.camera();
  engine::Button* shot = ButtonAt(canvas.gameObject(), "Screenshot", "PHOTO", {160, 40}, engine::Color(0.25f, 0.3f, 0.4f, 0.8f));
  Place(shot->gameObject(), {1, 1}, {-175, -172});
  if (auto* label = shot->gameObject()->GetComponentInChildren<engine::Text>(true)) {
    label->fontSize = 20;
    auto* localized = label->gameObject()->AddComponent<LocalizationMemoText>();
    localized->memo.english = "PHOTO";
    localized->memo.russian = "ФОТО";
    localized->memo.deutch = "FOTO";
    localized->memo.italian = "FOTO";
  }
  engine::Ref<JuicyScreenSaver> owner = tool;
  shot->onClick.Subscribe([owner] {
    if (JuicyScreenSaver* saver = owner.Get()) saver->Capture();
  });
  // The big windows reach up to it.
  hud.listToHide.push_back(shot->gameObject());
}

}  // namespace

void BuildBattleHud(PlayerController& hub, SmartCamera& camera, WaveSpawner& spawner, Station* station) {
  (void)kWidgetCommandsRegistered;
  engine::UIFactory::CreateEventSystem("EventSystem");
  engine::Canvas* canvas = engine::UIFactory::CreateCanvas("Hud");
  engine::GameObject* root = canvas->gameObject();
  auto* hud = hub.gameObject()->AddComponent<PlayerUI>();

  camera.playerCursor = BuildCursor(root);
  hud->playerCursor = camera.playerCursor->gameObject();
  BuildTargetCursors(*root, *camera.playerCursor);

  // The fire controls, laid out for the left hand: the settings mirror them for the right hand
  // (each control turns back so that its face reads the right way) and can move them in from the
  // screen edge.
  auto* controls = engine::RectTransform::Create("Controls", root);
  controls->SetAnchors({0, 0}, {1, 1});
  controls->SetSizeDelta({0, 0});
  controls->gameObject()->AddComponent<LeftRightScale>();
  controls->gameObject()->AddComponent<ApplyLeftBorder>();
  engine::GameObject* panel = controls->gameObject();

  engine::Button* fire = CaptionedButton(panel, "Fire", &LanguageProfileGame::butFire, {220, 220}, engine::Color(0.85f, 0.25f, 0.2f, 0.6f));
  Place(fire->gameObject(), {0, 0}, {170, 170});
  fire->gameObject()->AddComponent<ButtonShoot>()->playerController = &hub;
  fire->gameObject()->AddComponent<LeftRightScale>();
  // The mouse's left button on the play area and Space fire as the button does.
  auto* desktopFire = hub.gameObject()->AddComponent<DesktopFire>();
  desktopFire->playerController = &hub;
  desktopFire->fireButton = fire;

  engine::Button* next = CaptionedButton(panel, "Switch", &LanguageProfileGame::butNextTurret, {220, 80}, engine::Color(0.25f, 0.3f, 0.4f, 0.8f));
  Place(next->gameObject(), {1, 0}, {-150, 80});
  next->gameObject()->AddComponent<LeftRightScale>();
  engine::Ref<PlayerController> hubRef = &hub;
  next->onClick.Subscribe([hubRef] {
    if (PlayerController* owner = hubRef.Get()) owner->SwitchTurret();
  });
  hud->listToHide = {fire->gameObject(), next->gameObject()};

  engine::Button* start = CaptionedButton(root, "Start", &LanguageProfileGame::butStart, {260, 90}, engine::Color(0.2f, 0.6f, 0.3f, 0.9f));
  // Left of the station's middle slot, so the turret stays in sight.
  Place(start->gameObject(), {0.5f, 0}, {-220, 90});
  engine::Ref<WaveSpawner> spawnerRef = &spawner;
  start->onClick.Subscribe([spawnerRef] {
    if (WaveSpawner* director = spawnerRef.Get()) director->StartNewRound();
  });
  hud->buttonStart = start;

  // Tall enough for the menu text size the HUD gives it.
  engine::Text* caption = Label(root, "Caption", "", {900, 60}, {0, 0}, 28);
  Place(caption->gameObject(), {0.5f, 1}, {0, -40});
  hud->textLevelInfo = caption;

  engine::Image* message = engine::UIFactory::CreateImage(root, "RoundMessage", {700, 60});
  // High enough over START for the tutorial arrow between them.
  Place(message->gameObject(), {0.5f, 0}, {0, 220});
  message->color = engine::Color(0, 0, 0, 0.45f);
  message->raycastTarget = false;
  hud->roundMessage = message->gameObject();
  hud->textStartWave = Label(message->gameObject(), "Text", "", {680, 50}, {0, 0}, 24);
  // The longer languages shrink the text to keep it on its line.
  hud->textStartWave->resizeTextForBestFit = true;
  hud->textStartWave->resizeTextMinSize = 14;
  hud->textStartWave->resizeTextMaxSize = 24;

  // The tutorial arrow of the first rounds: between the message and START, pointing down at it,
  // pulsing. It comes and goes with the round message, which is shown exactly when a round can start.
  auto* arrowHolder = engine::RectTransform::Create("Tutorial", message->gameObject());
  arrowHolder->SetAnchoredPosition({0, 0});
  engine::Image* arrow = engine::UIFactory::CreateImage(arrowHolder->gameObject(), "Arrow", {44, 44}, "InlineSprites/up");
  arrow->color = kHighlight;
  arrow->raycastTarget = false;
  // START stands 220 left of the middle with its top 85 below the message's centre.
  engine::RectTransform::Of(arrow->gameObject())->SetAnchoredPosition({-220, -58});
  arrow->transform()->SetLocalRotation(engine::Quat::Euler(0, 0, 180));
  auto* pulse = arrow->gameObject()->AddComponent<AnimationUI>();
  pulse->initialDelay = 0;
  pulse->animationTime = 0.8f;
  pulse->changeRotation = false;
  pulse->changeAlpha = false;
  pulse->scaleCurve = engine::AnimationCurve({{0, 1, 0, 0}, {0.4f, 1.25f, 0, 0}, {0.8f, 1, 0, 0}});
  arrowHolder->gameObject()->AddComponent<CheckArrow>()->arrow = arrow->gameObject();

  // The captions' width holds the longest of the languages ("Kristalle", "Кристаллы").
  engine::Image* purse = engine::UIFactory::CreateImage(root, "Resources", {280, 90});
  Place(purse->gameObject(), {0, 1}, {160, -70});
  purse->color = engine::Color(0, 0, 0, 0.45f);
  purse->raycastTarget = false;
  auto* counters = purse->gameObject()->AddComponent<AnimateResources>();
  Caption(purse->gameObject(), "CreditsCaption", &LanguageProfileGame::txtCredits, {140, 36}, {-60, 20}, 22,
          engine::ETextAnchor::MiddleLeft);
  counters->textCredits = Label(purse->gameObject(), "Credits", "0", {110, 36}, {75, 20}, 22, engine::ETextAnchor::MiddleRight);
  Caption(purse->gameObject(), "CrystalsCaption", &LanguageProfileGame::txtCrystals, {140, 36}, {-60, -20}, 22,
          engine::ETextAnchor::MiddleLeft);
  counters->textCrystals = Label(purse->gameObject(), "Crystals", "0", {110, 36}, {75, -20}, 22, engine::ETextAnchor::MiddleRight);
  hud->playerResources = purse->gameObject();
  hud->textCredits = counters->textCredits;
  hud->textCrystals = counters->textCrystals;

  engine::Ref<engine::Image> progressFill, heatFill;
  engine::Ref<engine::RectTransform> progressSpan, heatSpan;
  engine::GameObject* progress = Bar(root, "Progress", {600, 18}, kHighlight, progressFill, progressSpan);
  Place(progress, {0.5f, 1}, {0, -85});
  auto* slider = progress->AddComponent<AnimatedSlider>();
  slider->fillImage = progressFill;
  slider->handle = progressSpan;

  engine::GameObject* heat = Bar(panel, "Heat", {220, 16}, engine::Color(1, 0.45f, 0.1f, 1), heatFill, heatSpan);
  Place(heat, {0, 0}, {170, 310});
  heat->AddComponent<LeftRightScale>();
  auto* heatBar = heat->AddComponent<HeatSlider>();
  heatBar->fillImage = heatFill;
  heatBar->handle = heatSpan;
  hud->heatSlider = heatBar;

  // The frame counter, in the corner the settings' Show FPS switches on.
  engine::Text* fps = Label(root, "Fps", "", {140, 30}, {0, 0}, 20, engine::ETextAnchor::MiddleCenter);
  Place(fps->gameObject(), {0.5f, 1}, {0, -112});  // under the round's progress bar
  fps->gameObject()->AddComponent<FpsDisplay>()->text = fps;
  fps->gameObject()->AddComponent<SettingsFPS>();

  BuildScreenshotButton(*canvas, camera, *hud);

  ResultsWindow* results = BuildResults(root, spawner, station);
  hud->resultWindow = results;
  TransitionWindow* transition = BuildTransition(root);
  hub.transition = transition;

  hud->listWindow = {results->gameObject(), transition->gameObject()};
  BuildShopWindows(root, *hud, station);

  // Over everything else, and in the way of every tap while it fades.
  engine::Image* black = engine::UIFactory::CreatePanel(root, "Fade", engine::Color(0, 0, 0, 0));
  auto* fader = black->gameObject()->AddComponent<FadeToLevel>();
  fader->blackImage = black;
  fader->transition = transition;
  transition->fader = fader;
  black->gameObject()->SetActive(false);
  BuildRoundWindows(root, *hud, transition, fader, camera.cameraPosition.Get());
  // The fade covers the round windows too.
  black->transform()->SetAsLastSibling();

  spawner.progressIndicator = slider;
  spawner.playerResources = purse->gameObject();
  spawner.transition = transition;
  spawner.fader = fader;
}

}  // namespace spacetd
