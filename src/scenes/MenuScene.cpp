// The main menu scene.
#include "scenes/MenuScene.h"

#include <string>
#include <vector>

#include "core/MusicPlayer.h"
#include "rounds/PlayerController.h"
#include "core/SoundManager.h"
#include "core/TurretLibrary.h"
#include "leaderboards/DreamloScores.h"
#include "scenes/Top100Window.h"
#include "rounds/DynamicSpawner.h"
#include "enemies/ActivateWarp.h"
#include "enemies/EffectTemplates.h"
#include "enemies/EffectsManager.h"
#include "frontend/QualityProbe.h"
#include "frontend/LocalizationNotice.h"
#include "frontend/NoticeLine.h"
#include "frontend/EmptyListNote.h"
#include "frontend/AppRater.h"
#include "frontend/ButtonLanguage.h"
#include "frontend/LanguageManager.h"
#include "frontend/LoadGame.h"
#include "frontend/LocalizationForge.h"
#include "frontend/LocalizationGame.h"
#include "frontend/LocalizationMenu.h"
#include "frontend/LocalizationMenuText.h"
#include "frontend/MenuCamMove.h"
#include "frontend/MenuController.h"
#include "frontend/MenuLoader.h"
#include "frontend/MenuShip.h"
#include "frontend/MenuSpawner.h"
#include "frontend/NewGame.h"
#include "frontend/NicknameInput.h"
#include "frontend/QuitHandler.h"
#include "frontend/SaveItem.h"
#include "scenes/SaveRow2.h"
#include "frontend/SaveSystem.h"
#include "frontend/ScriptableWiki.h"
#include "frontend/SecurityWindow.h"
#include "frontend/Settings.h"
#include "frontend/TabButton.h"
#include "frontend/TabGroup.h"
#include "frontend/VersionUpdater.h"
#include "frontend/WikiItem.h"
#include "frontend/WikiWindow.h"
#include "frontend/Wordfilter.h"
#include "frontend/WordfilterData.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Prefabs.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/ModelLibrary.h"
#include "platform/render/RenderSettings.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "scenes/MenuSceneCommands.h"
#include "scenes/MultiplayerScreen.h"
#include "scenes/SceneTable.h"
#include "scenes/SettingsWindowBuilder.h"
#include "scenes/TopWindowBuilder.h"
#include "scenes/WindowWidgets.h"

namespace spacetd {

namespace {

// [SECTION] Looks

const engine::Color kPanel(0.04f, 0.07f, 0.13f, 0.92f);
const engine::Color kButton(0.12f, 0.30f, 0.52f, 1);
const engine::Color kButtonDim(0.10f, 0.16f, 0.26f, 1);
const engine::Color kDanger(0.55f, 0.16f, 0.16f, 1);
// Channels run from 0 to 1, so 8-bit values are divided by 255: 235 becomes about 0.92 and 4 about
// 0.016, a strong yellow. Window titles, the game title and the save titles use it.
const engine::Color kHighlight(1, 235.0f / 255.0f, 4.0f / 255.0f, 1);
const engine::Color kText(0.9f, 0.95f, 1.0f, 1);
const char* const kShipModel = "Fighter";
const char* const kStationModel = "Station";
// BuildBackdrop registers the ship's builder under this key and fetches it by the same key, so
// both must keep using this constant.
const char* const kMenuShipPrefab = "Menu/BackgroundShip";

// Positions are offsets in the parent's own space, and the layouts below count them from the
// parent's middle: CloseButton, for one, finds a corner as half the window's width and height. The
// rect is returned for further changes, though the calls here ignore it.
engine::RectTransform* Place(engine::GameObject* object, engine::Vector2 position) {
  auto* rect = engine::RectTransform::Of(object);
  rect->SetAnchoredPosition(position);
  return rect;
}

// The text takes no raycasts, so a label lying over a button or a row does not swallow the click
// meant for what is under it. Colour, size and alignment are set after creation, and callers may
// still override them on the returned text, as Title does with the colour.
engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text, engine::Vector2 size,
                    engine::Vector2 position, int fontSize = 24, engine::ETextAnchor align = engine::ETextAnchor::MiddleCenter) {
  engine::Text* label = engine::UIFactory::CreateText(parent, name, text, size);
  Place(label->gameObject(), position);
  label->fontSize = fontSize;
  label->alignment = align;
  label->color = kText;
  label->raycastTarget = false;
  return label;
}

// The search is passed true because captions are looked up while their window is still inactive.
// MakeButton tests the result for null; the label helpers use it directly, so they need a button
// that has a text child.
engine::Text* Caption(engine::Button* button) { return button->gameObject()->GetComponentInChildren<engine::Text>(true); }

// The caption given here is only the starting text where a label helper such as MenuLabel or
// GameButtonLabel is attached afterwards. Face colour and font size are written over whatever the
// factory chose; a button without an image or a text just keeps its look.
engine::Button* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& caption,
                           engine::Vector2 size, engine::Vector2 position, engine::Color face = kButton, int fontSize = 26) {
  engine::Button* button = engine::UIFactory::CreateButton(parent, name, caption, size);
  Place(button->gameObject(), position);
  if (auto* image = button->gameObject()->GetComponent<engine::Image>()) image->color = face;
  if (engine::Text* label = Caption(button)) {
    label->color = engine::Color::white;
    label->fontSize = fontSize;
  }
  return button;
}

// The caption of a menu button in the current language, at the button's own size.
void MenuLabel(engine::Button* button, ELabelMenu id, bool upper = false) {
  engine::Text* label = Caption(button);
  auto* localized = label->gameObject()->AddComponent<LocalizationMenu>();
  localized->labelId = id;
  localized->applyButtonSize = false;
  localized->toUpper = upper;
}

// The same arrangement for a plain text: the id chooses the wording, and applyTextSize is off so
// that the font size given to Label stays in force.
void MenuTextLabel(engine::Text* text, ELabelMenuText id) {
  auto* localized = text->gameObject()->AddComponent<LocalizationMenuText>();
  localized->labelId = id;
  localized->applyTextSize = false;
}

// For captions whose wording is listed with the game's labels and not the menu's, such as
// Continue, Yes and No. The id goes into labelButton together with readButtonText, and both size
// flags are off so MakeButton's layout is kept.
void GameButtonLabel(engine::Button* button, ELabelGame id) {
  auto* localized = Caption(button)->gameObject()->AddComponent<LocalizationGame>();
  localized->readButtonText = true;
  localized->labelButton = id;
  localized->applyButtonSize = false;
  localized->applyTextSize = false;
}

// Takes the text itself and not a button, so the same helper serves titles and captions; for a
// button the caller passes Caption(button).
void ForgeLabel(engine::Text* text, ELabelForge id, bool upper = false) {
  auto* localized = text->gameObject()->AddComponent<LocalizationForge>();
  localized->readText = id;
  localized->toUpper = upper;
}

// The panel is switched off before it is returned, so callers add its children and components
// while it is hidden and a later SetActive(true) shows the finished window. Most callers place it
// at x 180 to clear the main column: that column ends at -430 + 180 = -250, and a 780 wide window
// starts at 180 - 390 = -210.
engine::GameObject* Window(engine::GameObject* parent, const std::string& name, engine::Vector2 size,
                           engine::Vector2 position = {0, 0}) {
  engine::Image* panel = engine::UIFactory::CreateImage(parent, name, size);
  panel->color = kPanel;
  Place(panel->gameObject(), position);
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

// The text box is 40 narrower than the window, which leaves 20 free on each side: a 640 wide
// window gets a 600 wide title. The y value counts from the window's middle, so it has to be
// chosen to suit the window's height.
engine::Text* Title(engine::GameObject* window, const std::string& text, float width, float y) {
  engine::Text* title = Label(window, "Title", text, {width - 40, 50}, {0, y}, 32);
  title->color = kHighlight;
  return title;
}

// The close button in a window's top-right corner; it hides the window.
engine::Button* CloseButton(engine::GameObject* window, engine::Vector2 windowSize, MenuCamMove* camera = nullptr) {
  // The inset of 34 is half the 48 wide button plus a margin of 10. For a 780 by 620 window the
  // button's middle lands at (356, 276).
  engine::Button* close = MakeButton(window, "Close", "X", {48, 48}, {windowSize.x / 2 - 34, windowSize.y / 2 - 34}, kDanger);
  engine::Ref<engine::GameObject> target = window;
  engine::Ref<MenuCamMove> glide = camera;
  // The callback keeps Refs and tests each Get() instead of holding raw pointers. A window built
  // without a camera therefore just closes, while the others also send the view back to viewpoint
  // 0.
  close->onClick.Subscribe([target, glide] {
    SoundManager::GetInstance()->PlayButtonClick();
    if (engine::GameObject* object = target.Get()) object->SetActive(false);
    if (MenuCamMove* cam = glide.Get()) cam->StartMove(0);
  });
  return close;
}

// [SECTION] The 3D backdrop

MenuCamMove* BuildCamera() {
  engine::GameObject* points = engine::GameObject::Create("Viewpoints");
  struct Viewpoint {
    engine::Vector3 position, angles;
  };
  // The order is part of the contract: StartMove takes an index into this list, CloseButton
  // returns to 0 and the entry table in BuildMenuScene names 0 to 2. Each viewpoint looks towards
  // the station near the origin. The second stands at x -24, z -22, where the bearing to the
  // origin is atan(24 / 22), about 47.5 degrees, hence the turn of 48.
  const Viewpoint viewpoints[] = {{{0, 5, -28}, {6, 0, 0}}, {{-24, 10, -22}, {14, 48, 0}}, {{22, 4, -20}, {2, -40, 0}}};
  std::vector<engine::Ref<engine::Transform>> waypoints;
  for (size_t i = 0; i < std::size(viewpoints); ++i) {
    // Object names count from 1 while StartMove counts from 0, so "Viewpoint 1" is index 0.
    engine::GameObject* point = engine::GameObject::Create("Viewpoint " + std::to_string(i + 1), points);
    point->transform().SetPositionAndRotation(viewpoints[i].position, engine::Quat::Euler(viewpoints[i].angles));
    waypoints.emplace_back(&point->transform());
  }
  engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
  cameraObject->SetTag("MainCamera");
  cameraObject->AddComponent<engine::Camera>()->farClipPlane = 2000;
  // The viewpoints are set before the glide wakes, so it starts on the first one.
  cameraObject->SetActive(false);
  auto* glide = cameraObject->AddComponent<MenuCamMove>();
  glide->waypoints = waypoints;
  cameraObject->SetActive(true);
  return glide;
}

// Sets up what moves and shines behind the windows. The order matters in the second half: the ship
// prefab is registered and the portal templates are filled before the spawner is activated,
// because the spawner sends out ships that need both.
void BuildBackdrop() {
  engine::RenderSettings::skybox = engine::Material::Create("Skybox/Space", "Space");
  engine::GameObject* sun = engine::GameObject::Create("Sun");
  sun->AddComponent<engine::Light>()->intensity = 1.1f;
  sun->transform().SetRotation(engine::Quat::Euler(35, -40, 0));
  engine::GameObject* station = engine::GameObject::Create("Station");
  engine::ModelLibrary::Build(kStationModel, station);
  station->transform().SetRotation(engine::Quat::Euler(0, 30, 0));

  // What is registered is a function that builds a ship, not a finished ship. It must run before
  // the Get call further down that asks for the same key.
  engine::Prefabs::Register(kMenuShipPrefab, [] {
    engine::GameObject* ship = engine::GameObject::Create("BackgroundShip");
    engine::ModelLibrary::Build(kShipModel, ship);
    // Larger than in battle, so the ships read as ships at their distance behind the station.
    ship->transform().SetLocalScale({2.5f, 2.5f, 2.5f});
    auto* flight = ship->AddComponent<MenuShip>();
    // Speed times life time gives the length of the flight: 14 * 16 = 224. From the spawn spot at
    // x -110, on a heading of 95 degrees, that ends near x 113, so a ship crosses the whole view
    // before its time is up. Change the two values and the spot together.
    flight->speed = 14;
    flight->lifeTime = 16;
    // Each comes out of a warp portal of its own, in the spawner's warp colour.
    auto* warp = ship->AddComponent<ActivateWarp>();
    warp->warpTime = 3;
    warp->sizeFactor = 2;
    return ship;
  });
  engine::GameObject* portals = engine::GameObject::Create("Portals");
  EffectTemplates::FillPortals(*portals->AddComponent<EffectsManager>());
  engine::GameObject* spot = engine::GameObject::Create("ShipSpawn");
  // Far to the left, heading across the view behind the station.
  spot->transform().SetPositionAndRotation({-110, 10, 40}, engine::Quat::Euler(0, 95, 0));
  engine::GameObject* spawnerObject = engine::GameObject::Create("MenuSpawner");
  // The object stays inactive while its fields are filled, as with the camera, so the spawner
  // wakes with its colour, spot and prefab already in place.
  spawnerObject->SetActive(false);
  auto* spawner = spawnerObject->AddComponent<MenuSpawner>();
  spawner->warpColor = engine::Color(0.45f, 0.75f, 1.0f, 1.0f);
  spawner->spawnSpot = &spot->transform();
  spawner->shipPrefab = engine::Prefabs::Get(kMenuShipPrefab);
  spawnerObject->SetActive(true);
}

// [SECTION] Windows

struct MenuParts {
  // BuildMenuScene fills these in step by step: the camera first, then the canvas, then the
  // controller, all before the first window builder receives the struct.
  engine::GameObject* canvas = nullptr;
  // Its object is still inactive while the windows are being built. The builders only store this
  // pointer or wrap it in a Ref for later clicks; they call nothing on it.
  MenuController* controller = nullptr;
  MenuCamMove* camera = nullptr;
};

// Opens a window from a main-menu button: the click, the window, and a glide of the camera.
void Opens(engine::Button* button, engine::GameObject* window, MenuCamMove* camera, int viewpoint) {
  engine::Ref<engine::GameObject> target = window;
  engine::Ref<MenuCamMove> glide = camera;
  button->onClick.Subscribe([target, glide, viewpoint] {
    SoundManager::GetInstance()->PlayButtonClick();
    if (engine::GameObject* object = target.Get()) object->SetActive(true);
    // A negative viewpoint or a null camera leaves the view where it is. The Quit button passes
    // both, since its dialog is a short question and not a place to go to.
    if (MenuCamMove* cam = glide.Get(); cam && viewpoint >= 0) cam->StartMove(viewpoint);
  });
}

// Puts the filter on the given object and adds each word list found under Menu/Wordfilter. When
// none is found the loop does not run and no list is added here.
Wordfilter* BuildWordfilter(engine::GameObject* owner) {
  auto* filter = owner->AddComponent<Wordfilter>();
  for (WordfilterData* words : engine::Resources::TryLoadAll<WordfilterData>("Menu/Wordfilter")) filter->_languages.push_back(words);
  return filter;
}

// Three ways into a game share this window: the campaign buttons and the survival buttons go
// through NewGame, which is given the nickname input, while Continue goes through LoadGame and
// needs no name. The canvas must already hold the object "Main" when this runs.
engine::GameObject* BuildNewGame(const MenuParts& parts) {
  const engine::Vector2 size{640, 600};
  engine::GameObject* window = Window(parts.canvas, "NewGame", size, {180, 0});
  MenuTextLabel(Title(window, "Your name", size.x, 255), ELabelMenuText::titleYourName);
  CloseButton(window, size, parts.camera);

  // Created before the input field so that it lies behind it. At 440 by 62 against 420 by 46 it
  // stands out by 10 at the sides and 8 above and below, so a flash shows as a frame around the
  // field. It takes no raycasts, which leaves the clicks to the field.
  engine::Image* flash = engine::UIFactory::CreateImage(window, "NameFlash", {440, 62});
  Place(flash->gameObject(), {0, 195});
  flash->raycastTarget = false;
  engine::InputField* field = engine::UIFactory::CreateInputField(window, "Name", {420, 46});
  Place(field->gameObject(), {0, 195});
  field->gameObject()->GetComponent<engine::Image>()->color = engine::Color(0.85f, 0.9f, 1.0f, 1);
  field->textComponent.Get()->fontSize = 24;
  field->textComponent.Get()->color = engine::Color(0.05f, 0.08f, 0.14f, 1);
  // The placeholder is held as a more general type, so it is cast before its text settings are
  // touched. If it is missing or is no Text, the field simply goes without the hint.
  if (auto* hint = dynamic_cast<engine::Text*>(field->placeholder.Get())) {
    hint->text = "Commander";
    hint->fontSize = 22;
    hint->color = engine::Color(0.2f, 0.25f, 0.35f, 0.6f);
    LocalizationNotice::Attach(*hint, &LanguageProfileNotices::txtNameHint);
  }
  // Why a name or Continue did nothing, under the buttons.
  engine::Text* noticeText = Label(window, "Notice", "", {600, 50}, {0, -240}, 19);
  noticeText->color = engine::Color(1, 0.6f, 0.5f, 1);
  // Best fit lets a long message shrink from 19 down to 12 so that it stays inside the 600 by 50
  // box.
  noticeText->resizeTextForBestFit = true;
  noticeText->resizeTextMinSize = 12;
  noticeText->resizeTextMaxSize = 19;
  noticeText->gameObject()->SetActive(false);
  auto* notice = window->AddComponent<NoticeLine>();
  notice->text = noticeText;
  engine::Ref<NoticeLine> noticeRef = notice;
  // Room for 20 characters and a few the player deletes again; the name check counts exactly.
  field->characterLimit = 40;
  // The input, the flash behind it, the word filter and the notice line meet in this component. It
  // has one flash colour for an empty name and another for a name the filter rejects, so the
  // player can tell the two apart.
  auto* nickname = window->AddComponent<NicknameInput>();
  nickname->_input = field;
  nickname->_flashObject = flash;
  nickname->_flashEmptyColor = engine::Color(1, 1, 1, 0.8f);
  nickname->_flashSwearColor = engine::Color(1, 0.25f, 0.2f, 0.9f);
  nickname->_filter = BuildWordfilter(window);
  nickname->notice = notice;

  auto* newGame = window->AddComponent<NewGame>();
  newGame->_inputName = nickname;
  // The result of Find is used without a test, so BuildMain has to have put "Main" under the
  // canvas first. BuildMenuScene calls it just before this builder.
  newGame->a = parts.canvas->transform().Find("Main")->gameObject();

  MenuTextLabel(Label(window, "CampaignTitle", "Campaign mode", {560, 36}, {0, 125}, 26), ELabelMenuText::titleCampaignMode);
  engine::Button* campaign = MakeButton(window, "Campaign", "Campaign 1", {250, 56}, {-135, 70});
  MenuLabel(campaign, ELabelMenu::butCampaign);
  // One Ref serves both campaign buttons and the three survival buttons; each handler copies it
  // and does nothing if Get() returns null.
  engine::Ref<NewGame> game = newGame;
  campaign->onClick.Subscribe([game] { if (NewGame* g = game.Get()) g->StartNewGame(); });
  engine::Button* campaign2 = MakeButton(window, "Campaign2", "Campaign 2", {250, 56}, {135, 70});
  MenuLabel(campaign2, ELabelMenu::butCampaign2);
  campaign2->onClick.Subscribe([game] { if (NewGame* g = game.Get()) g->StartNewGame2(); });

  MenuTextLabel(Label(window, "SurvivalTitle", "Survival", {560, 36}, {0, 0}, 26), ELabelMenuText::titleSurvivalMode);
  struct Difficulty {
    const char* name;
    ELabelMenu label;
    float x;
  };
  // The position in this table is also the number given to NewSurvive and the index compared with
  // the listed profiles, so the order here must follow the order of the profile list. Sorting the
  // buttons differently on screen means changing x, not moving rows.
  const Difficulty difficulties[] = {{"Relaxing", ELabelMenu::butRelaxing, -190},
                                     {"Hard", ELabelMenu::butHard, 0},
                                     {"Extreme", ELabelMenu::butExtreme, 190}};
  for (size_t i = 0; i < std::size(difficulties); ++i) {
    engine::Button* button = MakeButton(window, difficulties[i].name, difficulties[i].name, {170, 52}, {difficulties[i].x, -55});
    MenuLabel(button, difficulties[i].label);
    // A difficulty missing from the list leaves its button greyed.
    const bool offered = i < DynamicSpawner::ListedProfiles().size();
    // With two listed profiles, indices 0 and 1 pass and Extreme, index 2, is switched off and
    // dimmed; with an empty list all three are.
    button->SetInteractable(offered);
    if (!offered) button->gameObject()->GetComponent<engine::Image>()->color = kButtonDim;
    button->onClick.Subscribe([game, i] {
      if (NewGame* g = game.Get()) g->NewSurvive(static_cast<int>(i));
    });
  }

  // Continue: the newest save, the one the load window lists first.
  engine::Button* resume = MakeButton(window, "Continue", "Continue", {400, 60}, {0, -175}, engine::Color(0.15f, 0.45f, 0.25f, 1));
  GameButtonLabel(resume, ELabelGame::butContinue);
  engine::Ref<engine::Button> resumeRef = resume;
  auto* loader = window->AddComponent<LoadGame>();
  engine::Ref<LoadGame> load = loader;
  resume->onClick.Subscribe([load, resumeRef, noticeRef] {
    // The saves are looked up at the click and not while the scene is built. The empty test has to
    // come before front() further down, because taking the first element of an empty list is
    // undefined. An empty list gives the negative sound and a notice, and the handler stops there.
    SaveSystem::Init();
    if (SaveSystem::listSaves.stateList.empty()) {
      SoundManager::GetInstance()->PlayNegative();
      if (NoticeLine* line = noticeRef.Get()) line->Show(LocalizationNotice::Text(&LanguageProfileNotices::txtNoSaveToContinue));
      return;
    }
    SoundManager::GetInstance()->PlayButtonClick();
    if (LoadGame* l = load.Get()) l->Load(SaveSystem::listSaves.stateList.front());
  });
  return window;
}

}  // namespace

// One row of the load list: title, nickname, date, money, the turret slots, load and delete.
SaveItem* BuildSaveRow(engine::GameObject* parent) {
  // The row built here is a template: its texts are empty or "0" and it is handed to MenuLoader as
  // the prefab for the list's entries. SaveItem holds the references through which a row gets its
  // values, so a new widget needs a field there as well.
  engine::Image* background = engine::UIFactory::CreateImage(parent, "SaveRow", {700, 96});
  background->color = engine::Color(0.08f, 0.14f, 0.24f, 1);
  engine::GameObject* row = background->gameObject();
  auto* item = row->AddComponent<SaveItem>();
  engine::Text* title = Label(row, "Title", "", {360, 34}, {-155, 24}, 24, engine::ETextAnchor::MiddleLeft);
  title->color = kHighlight;
  title->resizeTextForBestFit = true;
  title->resizeTextMinSize = 14;
  title->resizeTextMaxSize = 24;
  item->textName = title;
  item->textNickName = Label(row, "Nickname", "", {190, 26}, {-235, -10}, 20, engine::ETextAnchor::MiddleLeft);
  // The nickname is typed by a player, so rich text is off: a name such as <b>Max</b> appears as
  // typed instead of changing the style of the text.
  item->textNickName.Get()->supportRichText = false;
  item->textDate = Label(row, "Date", "", {190, 22}, {-235, -34}, 15, engine::ETextAnchor::MiddleLeft);
  engine::Image* shield = engine::UIFactory::CreateImage(row, "Survival", {26, 26}, "InlineSprites/health");
  Place(shield->gameObject(), {-338, 24});
  shield->raycastTarget = false;
  // The whole object is stored, not the image, so the survival mark can be switched on and off as
  // one thing.
  item->imageShield = shield->gameObject();

  struct Money {
    const char* name;
    const char* sprite;
    float y;
  };
  // The name also decides where the amount goes: "Credits" is stored in textCredits, and any other
  // name in textCrystals. Renaming the first entry without changing the comparison below would
  // send both amounts to the same field.
  for (const Money& money : {Money{"Credits", "InlineSprites/credits", -10}, Money{"Crystals", "InlineSprites/crystals", -34}}) {
    engine::Image* icon = engine::UIFactory::CreateImage(row, std::string(money.name) + "Icon", {22, 22}, money.sprite);
    Place(icon->gameObject(), {-100, money.y});
    icon->raycastTarget = false;
    engine::Text* amount = Label(row, money.name, "0", {110, 24}, {-30, money.y}, 19, engine::ETextAnchor::MiddleLeft);
    (std::string(money.name) == "Credits" ? item->textCredits : item->textCrystals) = amount;
  }
  // Icons are 36 wide and stand 50 apart, at x 70, 120, 170 and so on, which leaves 14 between
  // them. The two lists grow together, so the same index in listIcons and listLevels belongs to
  // the same turret slot. The level is a child of its icon and so moves and hides with it.
  for (int i = 0; i < PlayerController::kSlotCount; ++i) {
    engine::Image* icon = engine::UIFactory::CreateImage(row, "Turret" + std::to_string(i + 1), {36, 36}, "InlineSprites/gem");
    Place(icon->gameObject(), {70.0f + 50.0f * static_cast<float>(i), 6});
    icon->raycastTarget = false;
    engine::Text* level = Label(icon->gameObject(), "Level", "0", {40, 20}, {0, -29}, 15);
    item->listIcons.emplace_back(icon);
    item->listLevels.emplace_back(level);
  }
  engine::Button* load = MakeButton(row, "Load", "Load", {120, 42}, {280, 20}, engine::Color(0.15f, 0.45f, 0.25f, 1), 22);
  engine::Text* loadCaption = Caption(load);
  loadCaption->resizeTextForBestFit = true;
  loadCaption->resizeTextMinSize = 12;
  loadCaption->resizeTextMaxSize = 22;
  MenuLabel(load, ELabelMenu::butLoad);
  // The delete button says what it does with a cross, in every language.
  engine::Button* remove = MakeButton(row, "Delete", "", {120, 30}, {280, -26}, kButtonDim, 18);
  // The button is made with an empty caption and the cross is laid on top of it. The cross takes
  // no raycasts, so a click on it still reaches the button.
  engine::Image* cross = engine::UIFactory::CreateImage(remove->gameObject(), "Cross", {24, 24}, "InlineSprites/no");
  cross->color = engine::Color::white;
  cross->raycastTarget = false;
  // No click handlers are attached in this function; SaveItem receives both buttons so that they
  // can act on the save its row stands for.
  item->buttonLoad = load;
  item->buttonDelete = remove;
  // The template sits inside the list's content, so it has to be inactive or it would show as an
  // empty row.
  row->SetActive(false);
  return item;
}

namespace {

// Builds the window around two row templates, a scrolling list and two campaign tabs, then hands
// all of them to MenuLoader. The tabs call back into it through SelectCampaign, and the actual
// loading is left to the LoadGame component beside it.
engine::GameObject* BuildLoad(const MenuParts& parts) {
  const engine::Vector2 size{780, 620};
  engine::GameObject* window = Window(parts.canvas, "Load", size, {180, 0});
  MenuTextLabel(Title(window, "Load Game", size.x, 265), ELabelMenuText::titleLoadGame);
  CloseButton(window, size, parts.camera);

  // The body's top inset makes room for the campaign tabs when they show.
  engine::GameObject* body = engine::RectTransform::Create("Body", window)->gameObject();
  engine::RectTransform::Of(body)->SetSizeDelta({720, 500});
  Place(body, {0, -25});
  auto* bodyLayout = body->AddComponent<engine::VerticalLayoutGroup>();
  bodyLayout->childForceExpandHeight = false;
  bodyLayout->childForceExpandWidth = false;
  bodyLayout->childAlignment = engine::ETextAnchor::UpperCenter;

  engine::GameObject* tabs = engine::RectTransform::Create("Tabs", window)->gameObject();
  Place(tabs, {0, 202});
  auto* group = tabs->AddComponent<TabGroup>();
  // The resting colour equals the face the tab buttons are built with, and the selected one equals
  // an ordinary button, so a tab looks the same before the group first colours it as it does when
  // unselected.
  group->normalColor = kButtonDim;
  group->enterColor = engine::Color(0.16f, 0.26f, 0.40f, 1);
  group->selectedColor = kButton;

  engine::ScrollRect* list = widgets::RowList(body, "List", {720, 450});
  engine::GameObject* content = list->content.Get()->gameObject();

  SaveItem* row = BuildSaveRow(content);
  auto* loader = window->AddComponent<LoadGame>();
  // The window is built inactive, so the menu loader wakes with the scene's first opening of it.
  auto* menuLoader = window->AddComponent<MenuLoader>();
  menuLoader->hideC2 = false;
  menuLoader->savePrefab = row;
  menuLoader->savePrefab2 = BuildSaveRow2(content);
  menuLoader->content = &content->transform();
  menuLoader->windowContent = bodyLayout;
  // The row that holds both tabs is handed over, so they can be shown or hidden with one call.
  menuLoader->campaignButtons = tabs;
  menuLoader->loader = loader;
  engine::Ref<MenuLoader> menu = menuLoader;
  // An empty list says so.
  engine::Text* empty = Label(list->gameObject(), "Empty", "No saved games yet.", {640, 40}, {0, 0}, 24);
  empty->color = engine::Color(0.7f, 0.78f, 0.9f, 1);
  LocalizationNotice::Attach(*empty, &LanguageProfileNotices::txtNoSaves);
  auto* emptyNote = window->AddComponent<EmptyListNote>();
  emptyNote->content = &content->transform();
  emptyNote->note = empty->gameObject();
  const ELabelMenu tabLabels[] = {ELabelMenu::butCampaign, ELabelMenu::butCampaign2};
  const char* tabNames[] = {"Campaign1", "Campaign2"};
  // The loop index does three jobs: it picks the side (0 at x -115, 1 at 115, with 10 between the
  // 220 wide tabs), it is the number passed to SelectCampaign, and it is the tab's place in
  // listButtons. Keep these in step when adding a tab.
  for (int i = 0; i < 2; ++i) {
    engine::Button* button = MakeButton(tabs, tabNames[i], tabNames[i], {220, 42}, {(i == 0 ? -115.0f : 115.0f), 0}, kButtonDim, 22);
    MenuLabel(button, tabLabels[i]);
    auto* tab = button->gameObject()->AddComponent<TabButton>();
    tab->group = group;
    tab->onClick.Subscribe([menu, i] { if (MenuLoader* m = menu.Get()) m->SelectCampaign(i); });
    menuLoader->listButtons.emplace_back(tab);
  }
  return window;
}

// Unlike most windows this one has no corner button and moves no camera: "No" only hides it, which
// matches the way the Quit button opens it without a glide. "Yes" leaves the decision to
// MenuController::Quit.
engine::GameObject* BuildQuit(const MenuParts& parts, MenuController* controller) {
  const engine::Vector2 size{560, 300};
  engine::GameObject* window = Window(parts.canvas, "Quit", size, {180, 0});
  MenuTextLabel(Title(window, "Quit Game?", size.x, 100), ELabelMenuText::titleQuitGame);
  MenuTextLabel(Label(window, "Question", "Are you sure you want to quit?", {500, 60}, {0, 20}, 24), ELabelMenuText::txtQuit);
  engine::Button* yes = MakeButton(window, "Yes", "Yes", {200, 56}, {-115, -90}, kDanger);
  GameButtonLabel(yes, ELabelGame::butYes);
  engine::Ref<MenuController> menu = controller;
  yes->onClick.Subscribe([menu] { if (MenuController* m = menu.Get()) m->Quit(); });
  engine::Button* no = MakeButton(window, "No", "No", {200, 56}, {115, -90});
  GameButtonLabel(no, ELabelGame::butNo);
  engine::Ref<engine::GameObject> target = window;
  no->onClick.Subscribe([target] {
    SoundManager::GetInstance()->PlayButtonClick();
    if (engine::GameObject* w = target.Get()) w->SetActive(false);
  });
  return window;
}

// The language buttons in the bottom-right corner, each captioned in its own language.
void BuildLanguages(engine::GameObject* canvas) {
  engine::GameObject* row = engine::RectTransform::Create("Languages", canvas)->gameObject();
  engine::RectTransform::Of(row)->SetSizeDelta({560, 50});
  Place(row, {340, -332});
  // The title stands outside the row's 560 width: its right edge is at -365 + 75 = -290, which
  // leaves 15 before the first button's left edge at -275.
  MenuTextLabel(Label(row, "Title", "Language", {150, 28}, {-365, 0}, 18, engine::ETextAnchor::MiddleRight),
                ELabelMenuText::titleLanguage);
  struct LanguageButton {
    const char* name;
    int language;
  };
  const LanguageButton languages[] = {{"English", LanguageManager::kEnglish},
                                      {"Russian", LanguageManager::kRussian},
                                      {"German", LanguageManager::kGerman},
                                      {"Italian", LanguageManager::kItalian}};
  for (size_t i = 0; i < std::size(languages); ++i) {
    // Gives -210, -70, 70 and 210. The buttons are 130 wide, so 10 stays free between neighbours
    // and the four are centred in the row. A fifth language needs a new start value as well as a
    // new table entry.
    float x = -210.0f + 140.0f * static_cast<float>(i);
    engine::Button* button = MakeButton(row, languages[i].name, languages[i].name, {130, 40}, {x, 0}, kButtonDim);
    engine::Text* caption = Caption(button);
    caption->resizeTextForBestFit = true;
    caption->resizeTextMinSize = 12;
    caption->resizeTextMaxSize = 20;
    auto* choice = button->gameObject()->AddComponent<ButtonLanguage>();
    choice->language = languages[i].language;
    // The caption gets no localization component, since each language keeps its own name whatever
    // the current one is. ButtonLanguage receives the text along with the language number.
    choice->text = caption;
    engine::Ref<ButtonLanguage> chosen = choice;
    button->onClick.Subscribe([chosen] { if (ButtonLanguage* c = chosen.Get()) c->OnClick(); });
  }
}

// Both tabs share one list and one entry template. WikiWindow holds the two sets of pages, and
// each tab asks it to open one of them.
engine::GameObject* BuildWiki(const MenuParts& parts, MenuController* controller) {
  const engine::Vector2 size{780, 600};
  engine::GameObject* window = Window(parts.canvas, "Wiki", size, {180, 0});
  Title(window, "Wiki", size.x, 255);
  CloseButton(window, size, parts.camera);
  engine::ScrollRect* list = engine::UIFactory::CreateScrollView(window, "List", {720, 440});
  Place(list->gameObject(), {0, -55});
  list->horizontal = false;
  list->gameObject()->GetComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.35f);
  engine::GameObject* content = list->content.Get()->gameObject();
  auto* layout = content->AddComponent<engine::VerticalLayoutGroup>();
  layout->spacing = 8;
  layout->padding.top = 8;
  layout->childForceExpandHeight = false;
  layout->childForceExpandWidth = false;
  layout->childAlignment = engine::ETextAnchor::UpperCenter;
  // The content takes its height from its rows, so the scroll range follows the number of entries;
  // the layout group above only arranges them.
  content->AddComponent<engine::ContentSizeFitter>()->verticalFit = engine::ContentSizeFitter::EFitMode::PreferredSize;

  engine::Image* entry = engine::UIFactory::CreateImage(content, "Entry", {690, 110});
  entry->color = engine::Color(0.08f, 0.14f, 0.24f, 1);
  auto* item = entry->gameObject()->AddComponent<WikiItem>();
  engine::Image* picture = engine::UIFactory::CreateImage(entry->gameObject(), "Picture", {80, 80});
  Place(picture->gameObject(), {-290, 0});
  picture->raycastTarget = false;
  item->image = picture;
  item->text = Label(entry->gameObject(), "Text", "", {560, 96}, {55, 0}, 19, engine::ETextAnchor::MiddleLeft);
  // The lock is an empty holder around the note, so one switch shows or hides the locked state.
  // The note has the same box as the normal text, because the one stands in for the other.
  engine::GameObject* lock = engine::RectTransform::Create("Lock", entry->gameObject())->gameObject();
  item->lockObject = lock;
  item->lockedText = Label(lock, "Note", "", {560, 96}, {55, 0}, 19, engine::ETextAnchor::MiddleLeft);
  item->lockedText.Get()->color = engine::Color(1, 0.55f, 0.45f, 1);
  // This entry is only the template for itemPrefab and lies inside the list, so it is kept
  // inactive.
  entry->gameObject()->SetActive(false);

  auto* wiki = window->AddComponent<WikiWindow>();
  wiki->menu = controller;
  wiki->content = &content->transform();
  wiki->itemPrefab = item;
  wiki->listShips = engine::Resources::TryLoadAll<ScriptableWiki>("Menu/Wiki/Ships");
  wiki->listZazu = engine::Resources::TryLoadAll<ScriptableWiki>("Menu/Wiki/Cubes");
  engine::Ref<WikiWindow> wikiRef = wiki;
  const ELabelMenu tabLabels[] = {ELabelMenu::tabShips, ELabelMenu::tabZazu};
  const char* tabNames[] = {"Ships", "Cubes"};
  for (int i = 0; i < 2; ++i) {
    engine::Button* tab = MakeButton(window, tabNames[i], tabNames[i], {200, 42}, {(i == 0 ? -105.0f : 105.0f), 200}, kButton, 22);
    MenuLabel(tab, tabLabels[i]);
    tab->onClick.Subscribe([wikiRef, i] {
      SoundManager::GetInstance()->PlayButtonClick();
      // Index 0 is the ships tab and the other one opens the cubes, in the order of the two arrays
      // above; swapping the names alone would make the tabs open each other's pages.
      if (WikiWindow* w = wikiRef.Get()) i == 0 ? w->OpenShips() : w->OpenZazu();
    });
  }
  return window;
}

// The longer languages shrink a caption to keep it whole in its button.
void ShrinkToFit(engine::Text* text) {
  if (!text) return;
  // The current font size becomes the upper limit, so a caption can shrink but not grow: one of 26
  // ranges from 26 down to 12. Call this after the font size has been set. A null text is ignored.
  text->resizeTextMaxSize = text->fontSize;
  text->resizeTextMinSize = 12;
  text->resizeTextForBestFit = true;
}

// SecurityWindow does the work behind the three buttons and holds the field with the player's ID.
// It also receives the opt-out button's object and the error line, which starts hidden.
engine::GameObject* BuildPrivacy(const MenuParts& parts) {
  const engine::Vector2 size{700, 420};
  engine::GameObject* window = Window(parts.canvas, "Privacy", size, {180, 0});
  ForgeLabel(Title(window, "Information", size.x, 165), ELabelForge::txtInformation);
  CloseButton(window, size, parts.camera);
  ForgeLabel(Label(window, "PlayerIdTitle", "Player ID", {600, 34}, {0, 100}, 22), ELabelForge::txtPlayerID);
  engine::InputField* id = engine::UIFactory::CreateInputField(window, "PlayerId", {520, 44});
  Place(id->gameObject(), {0, 55});
  id->textComponent.Get()->fontSize = 20;
  id->textComponent.Get()->color = engine::Color(0.05f, 0.08f, 0.14f, 1);
  auto* security = window->AddComponent<SecurityWindow>();
  security->inputField = id;
  engine::Ref<SecurityWindow> ref = security;
  // Copying is shown by its symbol (two stacked sheets), which needs no translation.
  engine::Button* copy = MakeButton(window, "Copy", "\u2750", {80, 44}, {0, 0}, kButton, 30);
  copy->onClick.Subscribe([ref] { if (SecurityWindow* w = ref.Get()) w->CopyPlayerID(); });
  engine::Button* policy = MakeButton(window, "PrivacyPolicy", "Privacy Policy", {300, 52}, {-160, -80});
  ForgeLabel(Caption(policy), ELabelForge::txtPrivacyPolicy);
  ShrinkToFit(Caption(policy));
  policy->onClick.Subscribe([ref] { if (SecurityWindow* w = ref.Get()) w->ButPrivacyPolicy(); });
  engine::Button* optOut = MakeButton(window, "OptOut", "Opt out", {300, 52}, {160, -80});
  ForgeLabel(Caption(optOut), ELabelForge::txtOptOut);
  ShrinkToFit(Caption(optOut));
  optOut->onClick.Subscribe([ref] { if (SecurityWindow* w = ref.Get()) w->ButOptOut(); });
  security->butOptOut = optOut->gameObject();
  engine::Text* error = Label(window, "Error", "", {640, 60}, {0, -160}, 18);
  error->color = engine::Color(1, 0.5f, 0.45f, 1);
  error->gameObject()->SetActive(false);
  security->errorText = error;
  return window;
}

AppRater* BuildRateUs(const MenuParts& parts, engine::GameObject* services) {
  const engine::Vector2 size{620, 340};
  engine::GameObject* window = Window(parts.canvas, "RateUs", size, {180, 0});
  ForgeLabel(Title(window, "Rate Quellion", size.x, 120), ELabelForge::titleRateUs);
  ForgeLabel(Label(window, "Info", "Do you like the game? Tell other players!", {560, 70}, {0, 40}, 22), ELabelForge::txtRateInfo);
  // The component goes on the services object and not on the window. The window starts inactive,
  // and a component on it would not wake until something else opened it, while this one has to be
  // able to open the window itself.
  auto* rater = services->AddComponent<AppRater>();
  rater->rateUsWindow = window;
  engine::Ref<AppRater> ref = rater;
  struct Choice {
    const char* name;
    ELabelForge label;
    float x;
    // A pointer to a member function lets one loop build all three buttons: each row of the table
    // carries its caption, its place and the method its click calls.
    void (AppRater::*action)();
  };
  for (const Choice& choice : {Choice{"NoThanks", ELabelForge::butNoThanks, -195, &AppRater::ButNoThanks},
                               Choice{"Later", ELabelForge::butLater, 0, &AppRater::ButLater},
                               Choice{"RateNow", ELabelForge::butRateNow, 195, &AppRater::ButRateNow}}) {
    engine::Button* button = MakeButton(window, choice.name, choice.name, {180, 54}, {choice.x, -100}, kButton, 22);
    ForgeLabel(Caption(button), choice.label);
    // Copied out of the loop variable because the table is a temporary that is gone after the
    // loop, while the click handler lives on. The handler captures this copy by value.
    auto action = choice.action;
    button->onClick.Subscribe([ref, action] { if (AppRater* r = ref.Get()) (r->*action)(); });
  }
  // Under the buttons: why the store page did not open.
  engine::Text* answer = Label(window, "Answer", "", {580, 30}, {0, -148}, 18);
  answer->color = engine::Color(1, 0.5f, 0.45f, 1);
  answer->gameObject()->SetActive(false);
  rater->answerText = answer;
  return rater;
}

// As with the rating window, the component sits on the services object so that it runs while its
// window is hidden. It also gets the marker button, which lets the player open the window later.
// parts.controller must be set before this call.
VersionUpdater* BuildUpdate(const MenuParts& parts, engine::GameObject* services, engine::GameObject* marker) {
  const engine::Vector2 size{620, 360};
  engine::GameObject* window = Window(parts.canvas, "Update", size, {180, 0});
  MenuTextLabel(Title(window, "New Update", size.x, 130), ELabelMenuText::titleNewUpdate);
  MenuTextLabel(Label(window, "Info", "", {560, 80}, {0, 55}, 22), ELabelMenuText::txtUpdateInfo);
  engine::Toggle* toggle = engine::UIFactory::CreateToggle(window, "DoNotShow", "Do not show again");
  Place(toggle->gameObject(), {-60, -25});
  engine::RectTransform::Of(toggle->gameObject())->SetSizeDelta({360, 36});
  // The toggle is set to off without raising its event, and before the handler is attached, so
  // building the window does not save a choice the player has not made.
  toggle->SetIsOnWithoutNotify(false);
  // The caption is a child object made by the factory. If no child of that name is found, the
  // toggle keeps the text and look it was created with.
  if (auto* label = toggle->gameObject()->transform().Find("Label")) {
    auto* text = label->gameObject()->GetComponent<engine::Text>();
    text->fontSize = 20;
    text->color = kText;
    MenuTextLabel(text, ELabelMenuText::txtDoNotShow);
  }
  auto* updater = services->AddComponent<VersionUpdater>();
  updater->popupWindow = window;
  updater->toggleNoPopup = toggle;
  updater->newVersion = marker;
  updater->menu = parts.controller;
  engine::Ref<VersionUpdater> ref = updater;
  // The new value is not passed on, since SaveToggle takes no argument; the updater has the toggle
  // itself in toggleNoPopup.
  toggle->onValueChanged.Subscribe([ref](bool) { if (VersionUpdater* u = ref.Get()) u->SaveToggle(); });
  engine::Button* update = MakeButton(window, "Update", "Update", {220, 54}, {-120, -115}, engine::Color(0.15f, 0.45f, 0.25f, 1));
  MenuLabel(update, ELabelMenu::butUpdate);
  update->onClick.Subscribe([ref] { if (VersionUpdater* u = ref.Get()) u->ClickUpdate(); });
  engine::Button* close = MakeButton(window, "Close", "Close", {220, 54}, {120, -115});
  MenuLabel(close, ELabelMenu::butClose);
  close->onClick.Subscribe([ref] { if (VersionUpdater* u = ref.Get()) u->ClickClose(); });
  engine::Text* answer = Label(window, "Answer", "", {580, 26}, {0, -160}, 18);
  answer->color = engine::Color(1, 0.5f, 0.45f, 1);
  answer->gameObject()->SetActive(false);
  updater->answerText = answer;
  return updater;
}

// The column of main-menu buttons on the left, the version in the corner.
engine::GameObject* BuildMain(engine::GameObject* canvas) {
  // Only the column and its title are made here. The buttons come later in BuildMenuScene because
  // each needs the window it opens, while BuildNewGame needs this column to exist already. At x
  // -430 and 360 wide it covers -610 to -250.
  engine::GameObject* main = engine::RectTransform::Create("Main", canvas)->gameObject();
  engine::RectTransform::Of(main)->SetSizeDelta({360, 660});
  Place(main, {-430, 0});
  engine::Text* title = Label(main, "Title", "SPACE TD", {360, 80}, {0, 270}, 52);
  title->color = kHighlight;
  title->fontStyle = engine::EFontStyle::Bold;
  return main;
}

}  // namespace

// Builds the whole scene in an order that later steps rely on: resource roots, backdrop, services,
// canvas, the inactive controller, the main column, the windows, then the buttons that open them.
// The controller is switched on at the very end, once its window list is filled.
void BuildMenuScene() {
  RegisterMenuCommands();
  // Both roots have to be set before the first model or sound is asked for: BuildBackdrop builds
  // the station, and the clips are fetched right after the sound manager is made.
  engine::ModelLibrary::SetRoot(engine::Resources::Root());
  engine::SoundLibrary::SetRoot(engine::Resources::Root());
  SetRunReporter(ReportMenu);

  MenuParts parts;
  parts.camera = BuildCamera();
  BuildBackdrop();

  engine::GameObject* services = engine::GameObject::Create("Services");
  // The language service is created before any label gets its localization component, so its list
  // of languages is there when the labels need it.
  services->AddComponent<LanguageManager>()->listItems = LanguageManager::GameLanguages();
  auto* sound = services->AddComponent<SoundManager>();
  sound->clipButtonClick = engine::SoundLibrary::Get("click");
  sound->clipNegative = engine::SoundLibrary::Get("negative");
  sound->clipMoney = engine::SoundLibrary::Get("money");
  services->AddComponent<TurretLibrary>()->Init();
  // The first start picks the best graphics preset this machine draws at 30 frames a second.
  services->AddComponent<QualityProbe>();
  auto* music = engine::GameObject::Create("Music")->AddComponent<MusicPlayer>();
  // If the clip is not found the song list stays empty, so no null entry gets into it.
  if (auto clip = engine::SoundLibrary::Get("music1")) music->songs.push_back(clip);

  engine::UIFactory::CreateEventSystem("EventSystem");
  engine::Canvas* canvas = engine::UIFactory::CreateCanvas("Menu");
  parts.canvas = canvas->gameObject();

  // The controller starts last of the scene's objects, after every label has been enabled.
  engine::GameObject* controllerObject = engine::GameObject::Create("MenuController");
  controllerObject->SetActive(false);
  parts.controller = controllerObject->AddComponent<MenuController>();

  engine::GameObject* main = BuildMain(parts.canvas);
  engine::GameObject* newGame = BuildNewGame(parts);
  engine::GameObject* load = BuildLoad(parts);
  engine::GameObject* settings = BuildSettingsWindow(parts.canvas)->gameObject();
  // Beside the menu's buttons, not over them.
  engine::RectTransform::Of(settings)->SetAnchoredPosition({190, 0});
  BuildLanguages(parts.canvas);
  engine::GameObject* wiki = BuildWiki(parts, parts.controller);
  engine::GameObject* privacy = BuildPrivacy(parts);
  engine::GameObject* quit = BuildQuit(parts, parts.controller);

  struct Entry {
    const char* name;
    ELabelMenu label;
    engine::GameObject* window;
    int viewpoint;
  };
  // The leaderboard client asks for the newest published version for the notice, and fills the
  // top-100 window.
  auto* boards = services->AddComponent<DreamloScores>();
  // The boards packaged with the game answer their tabs without the service, online or not.
  boards->cachedScores = {{EGameModes::Demo2, "Demo2"}};
  engine::GameObject* top = BuildTopWindow(parts.canvas, boards)->gameObject();
  engine::GameObject* multiplayer = BuildMultiplayerScreen(parts.canvas);
  // The order is the order of the buttons from top to bottom. The last value is the index of a
  // viewpoint in BuildCamera, so it must stay within 0 to 2, or be negative for no glide.
  const Entry entries[] = {{"NewGame", ELabelMenu::butNewGame, newGame, 1}, {"Multiplayer", ELabelMenu::butMultiplayer, multiplayer, 0},
                           {"Load", ELabelMenu::butLoad, load, 2}, {"Settings", ELabelMenu::butSettings, settings, 2},
                           {"Ratings", ELabelMenu::butRatings, top, 0}, {"Wiki", ELabelMenu::butWiki, wiki, 1}};
  // Buttons are 56 high and 64 apart, which leaves 8 between them. The six entries run from 200
  // down to -120, and the two added after the loop take -184 and -248.
  float y = 200;
  for (const Entry& entry : entries) {
    engine::Button* button = MakeButton(main, entry.name, entry.name, {320, 56}, {0, y}, kButton, 28);
    MenuLabel(button, entry.label, true);
    Opens(button, entry.window, parts.camera, entry.viewpoint);
    y -= 64;
  }
  // Stands outside the table because its caption comes from the forge labels, while the loop can
  // only attach menu labels. It continues with the same y.
  engine::Button* privacyButton = MakeButton(main, "Privacy", "Information", {320, 56}, {0, y}, kButton, 28);
  ForgeLabel(Caption(privacyButton), ELabelForge::txtInformation, true);
  Opens(privacyButton, privacy, parts.camera, 0);
  y -= 64;
  engine::Button* quitButton = MakeButton(main, "Quit", "Quit", {320, 56}, {0, y}, kDanger, 28);
  MenuLabel(quitButton, ELabelMenu::butQuit, true);
  Opens(quitButton, quit, nullptr, -1);

  engine::Text* version = Label(parts.canvas, "Version", "version", {360, 30}, {-430, -330}, 18, engine::ETextAnchor::MiddleLeft);
  MenuTextLabel(version, ELabelMenuText::txtVersion);
  engine::Button* marker = MakeButton(parts.canvas, "NewVersion", "New Update", {220, 40}, {-470, -290}, engine::Color(0.15f, 0.45f, 0.25f, 1), 20);
  MenuTextLabel(Caption(marker), ELabelMenuText::titleNewUpdate);

  // Both popups are built after the marker button, since the updater needs that button's object.
  // Their windows are read back through rateUsWindow and popupWindow when the controller's list is
  // filled.
  AppRater* rater = BuildRateUs(parts, services);
  VersionUpdater* updater = BuildUpdate(parts, services, marker->gameObject());
  engine::Ref<VersionUpdater> updaterRef = updater;
  marker->onClick.Subscribe([updaterRef] { if (VersionUpdater* u = updaterRef.Get()) u->InitWindow(); });
  // The answer may hold no version, for instance when none could be fetched. It is then dropped,
  // and the updater hears only of a real version string.
  boards->OnGetVersion.Subscribe([updaterRef](const std::optional<std::string>& lastVersion) {
    if (VersionUpdater* u = updaterRef.Get(); u && lastVersion) u->OnGetVersion(*lastVersion);
  });

  auto* quitHandler = services->AddComponent<QuitHandler>();
  quitHandler->menu = parts.controller;
  // The quit window is handed over here and is left out of the controller's window list below.
  quitHandler->quitWindow = quit;

  MenuController* controller = parts.controller;
  // The back key closes the windows in this order.
  controller->listWindows = {rater->rateUsWindow, updater->popupWindow, newGame, load, settings, top, wiki, privacy, multiplayer};
  controller->mainMenu = main;
  controller->settingsMenu = settings;
  // Activated only now so that it wakes with its windows, the main column and the settings window
  // already assigned.
  controllerObject->SetActive(true);
}

}  // namespace spacetd
