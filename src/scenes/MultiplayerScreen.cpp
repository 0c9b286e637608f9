// The multiplayer screen's layout.
#include "scenes/MultiplayerScreen.h"

#include "core/SoundManager.h"
#include "frontend/LanguageLabels.h"
#include "frontend/LocalizationForge.h"
#include "frontend/LocalizationMenu.h"
#include "frontend/LocalizationMenuText.h"
#include "frontend/LocalizationNotice.h"
#include "frontend/NicknameInput.h"
#include "frontend/NicknameWindow.h"
#include "frontend/Wordfilter.h"
#include "multiplayer/MultiplayerUI.h"
#include "multiplayer/NetLoader.h"
#include "multiplayer/OfflinePanel.h"
#include "multiplayer/ScriptableNetMode.h"
#include "platform/engine/World.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "rounds/DefeatWindow.h"
#include "scenes/MultiplayerCommands.h"
#include "scenes/WindowWidgets.h"

namespace spacetd {

namespace {

using widgets::Caption;
using widgets::PlaceAt;

// Builds the multiplayer screen's widget tree in code and hands the parts to the components that
// run it. BuildMultiplayerScreen creates the NetLoader and MultiplayerUI objects and links them
// first, because the view builders store their widgets in ui and capture it in click handlers. The
// views are created hidden and lie over one another in the same area, so showing one is a matter
// of switching objects on and off. List rows are not built up front: ui receives the row makers as
// functions. Positions are offsets from the parent's middle, so a y of 225 is near the top of the
// 630 high screen.
const engine::Vector2 kScreenSize{880, 630};
const engine::Color kPanel(0.04f, 0.07f, 0.13f, 0.95f);
const engine::Color kRowFace(0.10f, 0.16f, 0.26f, 1);
const engine::Color kGreen(0.15f, 0.45f, 0.25f, 1);
const engine::Color kDanger(0.55f, 0.16f, 0.16f, 1);

// Makes an empty, hidden container of the full screen size. Whatever shows a view has to activate
// it.
engine::GameObject* View(engine::GameObject* parent, const std::string& name) {
  engine::GameObject* view = engine::RectTransform::Create(name, parent)->gameObject();
  engine::RectTransform::Of(view)->SetSizeDelta(kScreenSize);
  view->SetActive(false);
  return view;
}

// Adds a new component on each call, so call it once per text.
void Forge(engine::Text* text, ELabelForge id) {
  text->gameObject()->AddComponent<LocalizationForge>()->readText = id;
}

void MenuText(engine::Text* text, ELabelMenu id) {
  auto* localized = text->gameObject()->AddComponent<LocalizationMenu>();
  localized->labelId = id;
  localized->applyButtonSize = false;
}

// A window button with its own face colour and a label that grows to 24 at most. Callers may
// change the cap afterwards, as MakeRegionRow does.
engine::Button* Button(engine::GameObject* parent, const std::string& name, const std::string& caption,
                       engine::Vector2 size, engine::Vector2 position, engine::Color face = widgets::kFace) {
  engine::Button* button = widgets::WindowButton(parent, name, caption, size, position);
  if (auto* image = button->gameObject()->GetComponent<engine::Image>()) image->color = face;
  if (engine::Text* label = widgets::ButtonText(button)) label->resizeTextMaxSize = 24;
  return button;
}

// A column of rows that fills from the top.
engine::GameObject* List(engine::GameObject* parent, const std::string& name, engine::Vector2 size, engine::Vector2 position) {
  engine::Image* frame = engine::UIFactory::CreateImage(parent, name, size);
  frame->color = engine::Color(0, 0, 0, 0.35f);
  PlaceAt(frame->gameObject(), position);
  auto* layout = frame->gameObject()->AddComponent<engine::VerticalLayoutGroup>();
  layout->spacing = 6;
  layout->padding.top = 6;
  layout->padding.left = 6;
  // With forced expansion off, rows keep their height and pack against the top instead of
  // spreading over the frame. Six room rows of 52 take 6 + 6 * 52 + 5 * 6 = 348 of the 360 high
  // room list.
  layout->childForceExpandHeight = false;
  layout->childForceExpandWidth = false;
  layout->childAlignment = engine::ETextAnchor::UpperCenter;
  return frame->gameObject();
}

// Lets the text shrink from max down to min to stay inside its box, which long translations and
// names need. It returns the same text so that it can wrap a Caption call.
engine::Text* Fit(engine::Text* text, int max, int min = 12) {
  text->fontSize = max;
  text->resizeTextForBestFit = true;
  text->resizeTextMaxSize = max;
  text->resizeTextMinSize = min;
  return text;
}

// [SECTION] Rows

LobbyItem* MakeRoomRow(engine::GameObject* parent) {
  // The x offsets and text alignment follow the column headings in BuildRoomList: -190 for the
  // name, 20 for the players and 150 for the status. Move both together or the columns no longer
  // line up.
  engine::Image* panel = engine::UIFactory::CreateImage(parent, "Room", {700, 52});
  engine::GameObject* row = panel->gameObject();
  // The row is switched off before its component is added and stays off while the fields are
  // filled. It is returned hidden, so the code that takes it must activate it.
  row->SetActive(false);
  auto* item = row->AddComponent<LobbyItem>();
  item->panel = panel;
  item->textName = Fit(Caption(row, "Name", "", {300, 40}, {-190, 0}, 22, engine::ETextAnchor::MiddleLeft), 22);
  item->textPlayers = Caption(row, "Players", "", {100, 40}, {20, 0}, 22);
  item->textStatus = Fit(Caption(row, "Status", "", {140, 40}, {150, 0}, 20), 20);
  engine::Button* join = Button(row, "Join", "Join", {110, 40}, {290, 0}, kGreen);
  Forge(widgets::ButtonText(join), ELabelForge::txtJoin);
  item->buttonJoin = join;
  // The handler keeps a Ref and tests it on each click, so a click that arrives after the row is
  // gone does nothing. The other row makers do the same.
  engine::Ref<LobbyItem> ref = item;
  join->onClick.Subscribe([ref] { if (LobbyItem* i = ref.Get()) i->ButtonJoin(); });
  return item;
}

LobbyPlayer* MakePlayerRow(engine::GameObject* parent) {
  engine::Image* panel = engine::UIFactory::CreateImage(parent, "Player", {400, 40});
  panel->color = kRowFace;
  engine::GameObject* row = panel->gameObject();
  row->SetActive(false);
  auto* item = row->AddComponent<LobbyPlayer>();
  item->textPlayerName = Fit(Caption(row, "Name", "", {320, 34}, {-25, 0}, 22, engine::ETextAnchor::MiddleLeft), 22);
  engine::Image* ok = engine::UIFactory::CreateImage(row, "Ready", {30, 30}, "InlineSprites/ok");
  PlaceAt(ok->gameObject(), {178, 0});
  engine::Image* no = engine::UIFactory::CreateImage(row, "NotReady", {30, 30}, "InlineSprites/no");
  // Both icons sit on the same spot, so they must not be active together; the row component holds
  // both to switch between them.
  PlaceAt(no->gameObject(), {178, 0});
  item->objReady = ok->gameObject();
  item->objNotReady = no->gameObject();
  return item;
}

GameModeItem* MakeModeRow(engine::GameObject* parent) {
  // The whole row is a button with a check box inside it. Clicking the face calls OnClick, while
  // changing the box calls ToggleMode, so the two actions stay separate.
  engine::Button* face = Button(parent, "Mode", "", {330, 56}, {0, 0}, kRowFace);
  engine::GameObject* row = face->gameObject();
  row->SetActive(false);
  auto* item = row->AddComponent<GameModeItem>();
  item->tabButton = face;
  // The box has no caption of its own because the name is a separate text. At -140 with a width of
  // 40 it ends at -120, and the 250 wide name centred on 25 starts at -100, which leaves a gap of
  // 20.
  engine::Toggle* toggle = widgets::CheckBox(row, "Offer", "", {-140, 0}, 40);
  item->toggle = toggle;
  item->txtGameMode = Fit(Caption(row, "Name", "", {250, 30}, {25, 8}, 20, engine::ETextAnchor::MiddleLeft), 20);
  engine::Text* dev = Fit(Caption(row, "InDevelopment", "In development", {250, 20}, {25, -16}, 15, engine::ETextAnchor::MiddleLeft), 15);
  dev->color = engine::Color(1, 0.6f, 0.3f, 1);
  Forge(dev, ELabelForge::txtInDevelopment);
  item->txtInDevelopment = dev;
  engine::Ref<GameModeItem> ref = item;
  face->onClick.Subscribe([ref] { if (GameModeItem* i = ref.Get()) i->OnClick(); });
  toggle->onValueChanged.Subscribe([ref](bool value) { if (GameModeItem* i = ref.Get()) i->ToggleMode(value); });
  return item;
}

RegionItem* MakeRegionRow(engine::GameObject* parent) {
  engine::Button* face = Button(parent, "Region", "", {420, 56}, {0, 0}, kRowFace);
  engine::GameObject* row = face->gameObject();
  row->SetActive(false);
  auto* item = row->AddComponent<RegionItem>();
  item->button = face;
  // The button's own label serves as the region's name, so there is no extra Caption. Its cap
  // drops from Button's 24 to 20.
  engine::Text* label = widgets::ButtonText(face);
  label->resizeTextMaxSize = 20;
  item->textName = label;
  engine::Ref<RegionItem> ref = item;
  face->onClick.Subscribe([ref] { if (RegionItem* i = ref.Get()) i->OnClick(); });
  return item;
}

// [SECTION] Views

void BuildRoomList(engine::GameObject* screen, MultiplayerUI* ui) {
  engine::GameObject* view = View(screen, "Lobbies");
  ui->partLobbies = view;
  struct Column {
    const char* name;
    ELabelForge label;
    float x, width;
  };
  // Columns left of the middle align left, like the room names under them; the others are centred.
  // Only ColumnMode has a negative x.
  for (const Column& c : {Column{"ColumnMode", ELabelForge::txtColumnModeName, -190, 300},
                          Column{"ColumnPlayers", ELabelForge::txtColumnPlayers, 20, 120},
                          Column{"ColumnStatus", ELabelForge::txtColumnStatus, 150, 140}}) {
    engine::Text* title = Fit(Caption(view, c.name, c.name, {c.width, 30}, {c.x, 225}, 20,
                                      c.x < 0 ? engine::ETextAnchor::MiddleLeft : engine::ETextAnchor::MiddleCenter), 20);
    title->color = widgets::kHighlight;
    Forge(title, c.label);
  }
  engine::GameObject* list = List(view, "Rooms", {720, 360}, {0, 25});
  ui->rectLobbies = list;
  // Shares the list's centre at {0, 25}, so the message appears inside the empty frame.
  engine::Text* nothing = Caption(view, "NothingFound", "Nothing found", {600, 40}, {0, 25}, 24);
  Forge(nothing, ELabelForge::txtNothingFound);
  ui->objNothingFound = nothing->gameObject();
  ui->textPing = Fit(Caption(view, "Ping", "", {420, 30}, {-200, -180}, 20, engine::ETextAnchor::MiddleLeft), 20);

  engine::Button* create = Button(view, "CreateLobby", "Create Lobby", {250, 52}, {-280, -245}, kGreen);
  Forge(widgets::ButtonText(create), ELabelForge::txtCreateLobby);
  // View buttons capture ui as a plain pointer, unlike the rows' Refs. They are children of the
  // object that carries ui, so ui has to stay on that object.
  create->onClick.Subscribe([ui] { ui->ButtonCreateLobby(); });
  engine::Button* find = Button(view, "Find", "Find Match", {220, 52}, {0, -245});
  Forge(widgets::ButtonText(find), ELabelForge::butFindMatch);
  find->onClick.Subscribe([ui] { ui->ClickFind(); });
  ui->butFind = find->gameObject();
  // Cancel takes exactly the place of Find and starts hidden. Only one of them should be active at
  // a time, or the later one covers the other.
  engine::Button* cancel = Button(view, "Cancel", "X", {220, 52}, {0, -245}, kDanger);
  cancel->onClick.Subscribe([ui] { ui->ClickCancel(); });
  cancel->gameObject()->SetActive(false);
  ui->butCancel = cancel->gameObject();
  engine::Button* regions = Button(view, "Regions", "Select region", {250, 52}, {280, -245});
  Forge(widgets::ButtonText(regions), ELabelForge::txtSelectRegion);
  regions->onClick.Subscribe([ui] { ui->OpenSettings(); });
  ui->butSettings = regions->gameObject();

  // Offline: why, and a way to try the regions again.
  engine::GameObject* offline = engine::RectTransform::Create("Offline", view)->gameObject();
  engine::Text* reason = Caption(offline, "Reason", "", {660, 56}, {0, -40}, 20);
  reason->color = engine::Color(1, 0.72f, 0.5f, 1);
  reason->resizeTextForBestFit = true;
  reason->resizeTextMinSize = 12;
  reason->resizeTextMaxSize = 20;
  LocalizationNotice::Attach(*reason, &LanguageProfileNotices::txtOfflineReason);
  engine::Button* retry = Button(offline, "Retry", "Retry", {220, 48}, {0, -100});
  LocalizationNotice::Attach(*widgets::ButtonText(retry), &LanguageProfileNotices::butRetry);
  // The watcher sits on the view and not on the panel it is given. On the panel it would be
  // switched off together with it and could not bring it back.
  auto* watch = view->AddComponent<OfflinePanel>();
  // Copied from ui here, so ui->loader must be set before this builder runs.
  watch->loader = ui->loader;
  watch->panel = offline;
  engine::Ref<OfflinePanel> watchRef = watch;
  retry->onClick.Subscribe([watchRef] {
    if (OfflinePanel* own = watchRef.Get()) own->Retry();
  });
  offline->SetActive(false);
}

void BuildChooser(engine::GameObject* screen, MultiplayerUI* ui) {
  // Measures 860 by 540 and sits 30 below the middle, so its top edge is at 240 and a strip of 75
  // stays free for the title and the close button. It is created before the chooser, room and
  // region views, which therefore draw over it.
  engine::Image* background = engine::UIFactory::CreateImage(screen, "Background", {kScreenSize.x - 20, kScreenSize.y - 90});
  background->color = engine::Color(0, 0, 0, 0.3f);
  PlaceAt(background->gameObject(), {0, -30});
  background->gameObject()->SetActive(false);
  ui->partBackground = background->gameObject();

  engine::GameObject* view = View(screen, "CreateLobby");
  ui->partCreateLobby = view;
  engine::Text* title = Fit(Caption(view, "Title", "Mode", {340, 34}, {-245, 225}, 24), 24);
  title->color = widgets::kHighlight;
  Forge(title, ELabelForge::txtSelectModes);
  ui->modeContent = List(view, "Modes", {345, 400}, {-245, 0});
  engine::Image* preview = engine::UIFactory::CreateImage(view, "Preview", {440, 120});
  preview->color = engine::Color(0.2f, 0.25f, 0.35f, 1);
  PlaceAt(preview->gameObject(), {185, 165});
  ui->modeImage = preview;
  engine::Text* description = Caption(view, "Description", "", {440, 400}, {185, 0}, 18, engine::ETextAnchor::UpperLeft);
  Fit(description, 18, 11);
  ui->modeDescription = description;
  engine::Button* create = Button(view, "Create", "Create", {220, 52}, {185, -245}, kGreen);
  Forge(widgets::ButtonText(create), ELabelForge::txtCreate);
  create->onClick.Subscribe([ui] { ui->ButtonCreate(); });
  ui->buttonCreate = create;
  engine::Button* back = Button(view, "Back", "Back", {220, 52}, {-245, -245});
  MenuText(widgets::ButtonText(back), ELabelMenu::butBack);
  // Goes to ButtonBackFromCreateLobby, while the room view's Exit goes to ButtonBackFromCreate.
  // The names are close, but they are separate handlers for separate views.
  back->onClick.Subscribe([ui] { ui->ButtonBackFromCreateLobby(); });
}

void BuildRoom(engine::GameObject* screen, MultiplayerUI* ui, NetLoader* loader) {
  engine::GameObject* view = View(screen, "Lobby");
  ui->partLobby = view;
  engine::Text* title = Fit(Caption(view, "Title", "", {600, 36}, {0, 225}, 28), 28);
  title->color = widgets::kHighlight;
  ui->titleCreateRoom = title;
  ui->textPlayers = Fit(Caption(view, "PlayersCount", "", {400, 30}, {-220, 180}, 20, engine::ETextAnchor::MiddleLeft), 20);
  ui->contentPlayers = List(view, "Players", {412, 250}, {-220, 40});

  engine::Toggle* bots = widgets::CheckBox(view, "AllowBots", "Allow bots", {-220, -115}, 400);
  // The caption is a child made by CheckBox, so it is looked up, and the localization is left off
  // when there is none.
  if (engine::Text* label = bots->gameObject()->GetComponentInChildren<engine::Text>(true)) Forge(label, ELabelForge::txtAllowBots);
  bots->onValueChanged.Subscribe([ui](bool value) { ui->OnToggleChange(value); });
  ui->toggleAllowBots = bots;

  engine::Button* ready = Button(view, "Ready", "Ready?", {200, 52}, {-320, -180}, kGreen);
  // This label gets no Forge binding, unlike Start and Exit. It is handed to ui as textReady, so
  // its wording is left to ui.
  ui->textReady = widgets::ButtonText(ready);
  ready->onClick.Subscribe([ui] { ui->ButtonReady(); });
  ui->buttonReady = ready;
  // Start lies on the same spot as Ready and begins hidden, so the room view opens with Ready
  // unless ui switches them.
  engine::Button* start = Button(view, "Start", "Start", {200, 52}, {-320, -180}, kGreen);
  Forge(widgets::ButtonText(start), ELabelForge::txtStart);
  start->onClick.Subscribe([ui] { ui->ButtonStart(); });
  start->gameObject()->SetActive(false);
  ui->buttonStart = start;
  engine::Button* exit = Button(view, "Exit", "Exit Lobby", {200, 52}, {-110, -180}, kDanger);
  Forge(widgets::ButtonText(exit), ELabelForge::txtExitLobby);
  exit->onClick.Subscribe([ui] { ui->ButtonBackFromCreate(); });

  engine::Image* chatFrame = engine::UIFactory::CreateImage(view, "Chat", {400, 330});
  chatFrame->color = engine::Color(0, 0, 0, 0.35f);
  PlaceAt(chatFrame->gameObject(), {215, 15});
  // Anchored to the lower left, so a short chat begins at the bottom of the frame, next to the
  // input field. The text box is 20 narrower and 14 lower than the frame, which leaves a margin of
  // 10 at the sides and 7 above and below.
  engine::Text* chat = Caption(chatFrame->gameObject(), "Text", "", {380, 316}, {0, 0}, 17, engine::ETextAnchor::LowerLeft);
  chat->verticalOverflow = engine::EVerticalWrapMode::Truncate;
  ui->textChat = chat;

  engine::InputField* field = engine::UIFactory::CreateInputField(view, "ChatInput", {400, 44});
  PlaceAt(field->gameObject(), {215, -180});
  auto* input = field->gameObject()->AddComponent<MobileInput>();
  input->inputField = field;
  input->loader = loader;
  // The placeholder may be absent or a graphic other than text. Any graphic can be passed on as an
  // object, but only a Text can take the prompt and its translation.
  if (engine::Graphic* placeholder = field->placeholder.Get()) {
    input->objPlaceholder = placeholder->gameObject();
    if (auto* text = dynamic_cast<engine::Text*>(placeholder)) {
      text->text = "Enter text...";
      Forge(text, ELabelForge::txtEnterText);
    }
  }
  engine::Ref<MobileInput> ref = input;
  // Fires when editing ends and not for each key, so MobileInput receives the finished line.
  field->onEndEdit.Subscribe([ref](const std::string& text) { if (MobileInput* i = ref.Get()) i->OnEndEdit(text); });
}

void BuildRegions(engine::GameObject* screen, MultiplayerUI* ui) {
  engine::GameObject* view = View(screen, "Regions");
  ui->partRegions = view;
  engine::Text* title = Fit(Caption(view, "Title", "Select region", {500, 36}, {0, 225}, 26), 26);
  title->color = widgets::kHighlight;
  Forge(title, ELabelForge::txtSelectRegion);
  // Five region rows of 56 take 6 + 5 * 56 + 4 * 6 = 310 of the 360 height.
  ui->regionContent = List(view, "List", {440, 360}, {0, 15});
  engine::Button* save = Button(view, "Save", "OK", {220, 52}, {0, -245}, kGreen);
  MenuText(widgets::ButtonText(save), ELabelMenu::butApply);
  save->onClick.Subscribe([ui] { ui->SaveSettings(); });
}

engine::GameObject* BuildNicknameWindow(engine::GameObject* canvas, MultiplayerUI* ui) {
  // The window is a child of the canvas and not of the screen. As a later sibling it draws over
  // the screen, and hiding the screen does not hide it by itself.
  engine::Image* panel = engine::UIFactory::CreateImage(canvas, "MultiplayerNickname", {520, 260});
  panel->color = engine::Color(0.06f, 0.09f, 0.16f, 1);
  PlaceAt(panel->gameObject(), {190, 0});
  engine::GameObject* window = panel->gameObject();
  window->SetActive(false);
  engine::Text* title = Caption(window, "Title", "Your name", {460, 40}, {0, 85}, 28);
  title->color = widgets::kHighlight;
  auto* localized = title->gameObject()->AddComponent<LocalizationMenuText>();
  localized->labelId = ELabelMenuText::titleYourName;
  localized->applyTextSize = false;
  engine::InputField* field = engine::UIFactory::CreateInputField(window, "Name", {400, 48});
  PlaceAt(field->gameObject(), {0, 15});
  auto* input = field->gameObject()->AddComponent<NicknameInput>();
  input->_input = field;
  // Looked up once, while building, so the Wordfilter object has to exist by then for the input to
  // get it.
  input->_filter = engine::World::FindObjectOfType<Wordfilter>(true);
  auto* nicknameWindow = window->AddComponent<NicknameWindow>();
  nicknameWindow->inputName = input;
  engine::Button* save = Button(window, "Save", "OK", {180, 50}, {-100, -80}, kGreen);
  save->onClick.Subscribe([nicknameWindow] { nicknameWindow->ButtonSave(); });
  engine::Button* close = Button(window, "Close", "X", {180, 50}, {100, -80}, kDanger);
  // The X only hides the window. CloseNickname is tied to the window's onClose event and not to
  // this click.
  close->onClick.Subscribe([window] { window->SetActive(false); });
  // These handlers hold ui as a plain pointer although the window is outside ui's object, so ui
  // has to live as long as the window does.
  nicknameWindow->onSave.Subscribe([ui] { ui->SaveNickname(); });
  nicknameWindow->onClose.Subscribe([ui] { ui->CloseNickname(); });
  return window;
}

// The menu's error popup, for connection and room errors.
void BuildErrorPopup(engine::GameObject* canvas) {
  engine::GameObject* holder = engine::RectTransform::Create("MultiplayerErrors", canvas)->gameObject();
  // The component lives on a holder that stays active, while the popup it opens is a separate
  // object that starts hidden.
  auto* errors = holder->AddComponent<ErrorWindow>();
  engine::Image* panel = engine::UIFactory::CreateImage(canvas, "ErrorPopup", {560, 240});
  panel->color = engine::Color(0.12f, 0.05f, 0.07f, 0.97f);
  engine::GameObject* window = panel->gameObject();
  window->SetActive(false);
  engine::Text* text = Caption(window, "Text", "", {520, 150}, {0, 30}, 22);
  Fit(text, 22, 12);
  engine::Button* ok = Button(window, "Close", "OK", {180, 50}, {0, -85});
  ok->onClick.Subscribe([window] { window->SetActive(false); });
  errors->window = window;
  errors->textError = text;
}

}  // namespace

engine::GameObject* BuildMultiplayerScreen(engine::GameObject* canvas) {
  // Calling this as well as relying on the static initializer ties the command file to the screen:
  // a linker may drop a library object that nothing refers to, and its initializer with it.
  RegisterMultiplayerCommands();

  // The connection object is switched on and off by the screen.
  engine::GameObject* loaderObject = engine::GameObject::Create("NetLoader");
  // Switched off before the component is added, so the loader does not start running while its
  // multiplayerUI is still unset.
  loaderObject->SetActive(false);
  auto* loader = loaderObject->AddComponent<NetLoader>();

  engine::Image* panel = engine::UIFactory::CreateImage(canvas, "Multiplayer", kScreenSize);
  panel->color = kPanel;
  PlaceAt(panel->gameObject(), {190, 0});
  engine::GameObject* screen = panel->gameObject();
  screen->SetActive(false);
  auto* ui = screen->AddComponent<MultiplayerUI>();
  // The loader and the screen point at each other. This half must come before BuildRoomList, which
  // passes ui->loader on to the offline panel.
  ui->loader = loader;
  loader->multiplayerUI = ui;
  // The modes are in ui before any view is built. When nothing is found the loop adds none and the
  // screen is still built.
  for (ScriptableNetMode* mode : engine::Resources::TryLoadAll<ScriptableNetMode>("Multiplayer/Modes")) ui->modes.push_back(mode);

  engine::Text* title = Caption(screen, "Title", "Multiplayer", {600, 44}, {0, 278}, 30);
  title->color = widgets::kHighlight;
  Forge(title, ELabelForge::titleMultiplayer);
  // The position works out to {406, 281}. With a half size of 24 the button keeps a distance of 10
  // from the right and top edges.
  engine::Button* close = Button(screen, "Close", "X", {48, 48}, {kScreenSize.x / 2 - 34, kScreenSize.y / 2 - 34}, kDanger);
  close->onClick.Subscribe([screen] {
    // The click sound is optional: without a SoundManager the screen still closes.
    if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
    screen->SetActive(false);
  });

  engine::GameObject* connecting = View(screen, "Connecting");
  Forge(Caption(connecting, "Text", "Connecting...", {600, 50}, {0, 0}, 28), ELabelForge::txtConnecting);
  ui->partConnecting = connecting;
  engine::GameObject* loading = View(screen, "Loading");
  Caption(loading, "Text", "...", {600, 50}, {0, 0}, 40);
  ui->partLoading = loading;

  BuildRoomList(screen, ui);
  BuildChooser(screen, ui);
  BuildRoom(screen, ui, loader);
  BuildRegions(screen, ui);
  ui->nicknameWindow = BuildNicknameWindow(canvas, ui);
  // Above the screen, for connection and room errors.
  if (!ErrorWindow::instance()) BuildErrorPopup(canvas);

  // ui creates its rows through these functions, so they must be set before the screen is first
  // activated. All four return their row hidden and wired.
  ui->makeLobbyItem = MakeRoomRow;
  ui->makeLobbyPlayer = MakePlayerRow;
  ui->makeModeItem = MakeModeRow;
  ui->makeRegionItem = MakeRegionRow;
  return screen;
}

}  // namespace spacetd
