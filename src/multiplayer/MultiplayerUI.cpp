// MultiplayerUI and its rows.
#include "multiplayer/MultiplayerUI.h"

#include <algorithm>

#include "core/SoundManager.h"
#include "frontend/DarkLoader.h"
#include "frontend/LanguageManager.h"
#include "frontend/LanguageProfileForge.h"
#include "multiplayer/LobbyText.h"
#include "multiplayer/NetLoader.h"
#include "multiplayer/Network.h"
#include "multiplayer/ScriptableNetMode.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetClient.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace spacetd {

namespace {

// Runs the multiplayer lobby screens: connecting, the room list, choosing a mode, the room with
// its players and chat, and the region settings. Awake subscribes to NetLoader's events, which
// drive most view changes; buttons send requests through the network client or NetLoader and show
// the loading view until an event answers. Ready, colour, bots and start travel as player and room
// properties, and the room screen follows their updates. List rows are made by factory callbacks
// and hold the data needed to redraw themselves, for example after a language change.
constexpr int kMatchScene = 2;
const engine::Color kRowFace(0.10f, 0.16f, 0.26f, 1);
const engine::Color kRowSelected(0.20f, 0.42f, 0.70f, 1);

void Click() {
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
}

// Like the helpers below, it skips a null target, so a screen may leave a part unassigned.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* o = object.Get()) o->SetActive(active);
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
  if (engine::Text* t = text.Get()) t->text = value;
}

void SetInteractable(engine::Selectable* selectable, bool value) {
  if (selectable) selectable->SetInteractable(value);
}

void SetFace(engine::Button* button, engine::Color color) {
  if (!button) return;
  if (auto* image = button->gameObject()->GetComponent<engine::Image>()) image->color = color;
}

// Properties come over the network, so a missing key or a value that is not a bool gives the
// fallback instead of an error.
bool BoolProperty(const engine::NetProperties& properties, const char* key, bool fallback = false) {
  auto it = properties.find(key);
  if (it == properties.end()) return fallback;
  if (const bool* value = it->second.Get<bool>()) return *value;
  return fallback;
}

engine::NetClient& Client() { return Network::Client(); }

const LanguageProfileForge& Texts() { return LanguageManager::ForgeTexts(); }

std::string ModeName(const ScriptableNetMode* mode) { return mode ? mode->modeName.GetText() : std::string(); }

}  // namespace

// [SECTION] Rows

void LobbyItem::Fill(int position, const engine::RoomInfo& room) {
  // The position and room are stored before the early return, because ButtonJoin and
  // OnLanguageChanged use them later. multiplayerUI must already be set, since the list of modes
  // is read from it.
  index = position;
  roomInfo = room;
  // Even rows take color1 and odd rows color2, so the list is striped by position.
  if (engine::Image* background = panel.Get()) background->color = position % 2 == 0 ? color1 : color2;
  MultiplayerUI* ui = multiplayerUI.Get();
  std::optional<int> lobbyMode = MultiplayerUI::RoomMode(room.properties);
  const ScriptableNetMode* found = ui && lobbyMode ? MultiplayerUI::ModeFor(ui->modes, *lobbyMode) : nullptr;
  // A room of a mode this game does not know keeps the row's previous texts.
  if (!found) return;
  mode = found;
  SetText(textName, ModeName(mode));
  gameObject()->name = ModeName(mode);
  SetText(textPlayers, std::to_string(room.playerCount) + "/" + std::to_string(room.maxPlayers));
  const bool started = MultiplayerUI::IsStarted(room.properties);
  SetText(textStatus, started ? Texts().txtStatusPlaying : Texts().txtStatusLobby);
  SetInteractable(buttonJoin.Get(), MultiplayerUI::CanJoin(room, mode));
}

void LobbyItem::ButtonJoin() {
  Click();
  if (MultiplayerUI* ui = multiplayerUI.Get()) ui->JoinRoom(roomInfo);
}

void LobbyPlayer::Show(const engine::NetPlayer& player) {
  actorNumber = player.actorNumber;
  SetText(textPlayerName, LobbyText::DisplayName(player.nickName, LobbyText::ColorOf(player.properties)));
  // A player who has not sent the ready property yet counts as not ready.
  SetReady(BoolProperty(player.properties, NetLoader::c_ready));
}

void LobbyPlayer::SetReady(bool ready) {
  IsReady = ready;
  SetActive(objReady, ready);
  SetActive(objNotReady, !ready);
}

// Also called again on a language change, to rewrite the texts. The mode is read without a check,
// so it must not be null.
void GameModeItem::Init(const ScriptableNetMode* itemMode, MultiplayerUI* ui) {
  mode = itemMode;
  multiplayerUI = ui;
  gameObject()->name = mode->name;
  SetText(txtGameMode, mode->modeName.GetText() + " [" + mode->modePostfix + "]");
  if (engine::Toggle* t = toggle.Get()) {
    // Set without notifying, so filling the row does not run the toggle's handler as if the player
    // had clicked it.
    t->SetIsOnWithoutNotify(mode->IsSelected());
    t->SetInteractable(!mode->inDevelopment);
  }
  if (engine::Text* label = txtInDevelopment.Get()) label->gameObject()->SetActive(mode->inDevelopment);
}

void GameModeItem::OnClick() {
  if (MultiplayerUI* ui = multiplayerUI.Get()) ui->ShowMode(mode);
}

void GameModeItem::ToggleMode(bool value) {
  if (mode) mode->SetSelected(value);
}

// Rows can be shown before their ping is measured, so each activation starts a wait that rewrites
// the name once Ping is known.
void RegionItem::OnEnable() { StartRoutine(WaitForPing()); }

engine::Routine RegionItem::WaitForPing() {
  while (Ping == kUnknownPing) co_await engine::Wait::RealSeconds(0.5f);
  ShowName();
}

void RegionItem::ShowName() {
  // The name line, and the ping under it once it is known.
  std::string text = regionName + "\n";
  // A measured 45 gives the second line " (45ms)"; until then that line stays empty but keeps its
  // place.
  if (Ping != kUnknownPing) text += " (" + std::to_string(Ping) + "ms)";
  SetText(textName, text);
}

void RegionItem::OnClick() {
  Click();
  if (MultiplayerUI* ui = multiplayerUI.Get()) ui->SelectRegion(this);
}

void MobileInput::OnEnable() {
  if (engine::InputField* field = inputField.Get()) field->SetTextWithoutNotify("");
  SetActive(objPlaceholder, true);
}

// Empty text only brings the placeholder back. Other text goes to NetLoader as a chat message, and
// the field is then cleared without notifying, ready for the next one.
void MobileInput::OnEndEdit(const std::string& text) {
  SetActive(objPlaceholder, text.empty());
  if (text.empty()) return;
  if (NetLoader* l = loader.Get()) l->SendChatMessage(text);
  if (engine::InputField* field = inputField.Get()) field->SetTextWithoutNotify("");
  SetActive(objPlaceholder, true);
}

// [SECTION] Rules

const ScriptableNetMode* MultiplayerUI::ModeFor(const std::vector<const ScriptableNetMode*>& modes, int lobbyMode) {
  // Null entries are skipped and the first match wins. Callers must handle null, which means that
  // no listed mode has this number.
  for (const ScriptableNetMode* mode : modes)
    if (mode && static_cast<int>(mode->lobbyMode) == lobbyMode) return mode;
  return nullptr;
}

// Gives no value both when the key is absent and when its value is not a 32-bit integer, so
// callers treat a malformed room like one without a mode.
std::optional<int> MultiplayerUI::RoomMode(const engine::NetProperties& properties) {
  auto it = properties.find(NetLoader::c_RoomMap);
  if (it == properties.end()) return std::nullopt;
  if (const int32_t* value = it->second.Get<int32_t>()) return *value;
  return std::nullopt;
}

bool MultiplayerUI::IsStarted(const engine::NetProperties& properties) {
  return BoolProperty(properties, NetLoader::c_Start);
}

bool MultiplayerUI::CanJoin(const engine::RoomInfo& room, const ScriptableNetMode* mode) {
  // A maxPlayers of 0 means no limit here. A room at 4/4 is refused; one at 3/4 that is open can
  // be joined, but once started only if its mode has canJoinAtPlay. A null mode refuses started
  // rooms.
  const bool full = room.maxPlayers > 0 && room.playerCount >= room.maxPlayers;
  if (full || !room.isOpen) return false;
  return !IsStarted(room.properties) || (mode && mode->canJoinAtPlay);
}

// Inactive players do not hold up the start, while the local player and the master count like the
// others. With no active players the result is true.
bool MultiplayerUI::AllReady(const engine::NetRoom& room) {
  for (const auto& [actor, player] : room.players)
    if (!player.isInactive && !BoolProperty(player.properties, NetLoader::c_ready)) return false;
  return true;
}

std::string MultiplayerUI::PlayersLine(const engine::NetRoom& room) {
  // Shows at least one player, so a count of 0 in a room for four still reads "(1/4):".
  const int count = std::max(room.ActivePlayerCount(), 1);
  return Texts().txtColumnPlayers + " (" + std::to_string(count) + "/" + std::to_string(room.maxPlayers) + "):";
}

// [SECTION] Opening and closing

void MultiplayerUI::Awake() {
  NetLoader* l = loader.Get();
  // The flag keeps a second call from subscribing twice, which would run each handler twice. Every
  // subscription carries this object as its owner, which OnDestroy uses to remove it.
  if (!l || subscribed_) return;
  subscribed_ = true;
  LanguageManager::OnLanguageChanged.Subscribe([this] { OnLanguageChanged(); }, this);
  l->OnMyConnect.Subscribe([this] { OnConnect(); }, this);
  l->OnMyDisconnect.Subscribe([this](EDisconnectAction action) { OnDisconnect(static_cast<int>(action)); }, this);
  l->OnMyRoomsUpdate.Subscribe([this](const std::vector<engine::RoomInfo>& rooms) { OnRoomsUpdate(rooms); }, this);
  l->OnMyJoinedRoom.Subscribe([this](const engine::NetRoom& room) { OnJoinedRoom(room); }, this);
  l->OnMyJoinRoomFailed.Subscribe([this] { OnJoinRoomFailed(); }, this);
  l->OnMyCreateRoomFailed.Subscribe([this] { OnCreateRoomFailed(); }, this);
  l->OnMyLeftRoom.Subscribe([this] { OnLeftRoom(); }, this);
  l->OnMyPlayerEntered.Subscribe([this](const engine::NetPlayer& p) { OnPlayerEntered(p); }, this);
  l->OnMyPlayerLeft.Subscribe([this](const engine::NetPlayer& p) { OnPlayerLeft(p); }, this);
  l->OnMyMasterChanged.Subscribe([this](const engine::NetPlayer& p) { OnMasterChanged(p); }, this);
  l->OnMyPlayerPropertiesUpdate.Subscribe(
      [this](const engine::NetPlayer& p, const engine::NetProperties& c) { OnPlayerPropsUpdate(p, c); }, this);
  l->OnMyRoomPropertiesUpdate.Subscribe([this](const engine::NetProperties& c) { OnRoomPropsUpdate(c); }, this);
}

void MultiplayerUI::OnLanguageChanged() {
  // Rows are refilled from the data they already hold, so no network request is needed to change
  // the language.
  for (auto& row : lobbyItems)
    if (LobbyItem* item = row.Get()) item->Fill(item->index, item->roomInfo);
  for (auto& row : listModeItems)
    if (GameModeItem* item = row.Get(); item && item->mode) item->Init(item->mode, this);
  for (auto& row : regionItems)
    if (RegionItem* item = row.Get()) {
      // A row without a region code is the automatic choice and takes its own text.
      item->regionName = item->Region ? Texts().regions.GetName(*item->Region) : Texts().regions.auto_;
      item->ShowName();
    }
  if (engine::GameObject* chooser = partCreateLobby.Get(); chooser && chooser->activeSelf()) ShowMode(selectedMode);
  SetText(textReady, isReady ? Texts().txtYesReady : Texts().txtIsReady);
  if (pingRunning_) UpdatePingLine();
  // The language can change while there is no client, so HasClient is asked before the room is
  // looked up.
  if (Network::HasClient() && Client().CurrentRoom()) {
    SetText(titleCreateRoom, ModeName(selectedMode));
    UpdatePlayerCount();
  }
}

// The handlers capture this object, so they must go before it does. An event added in Awake needs
// its line here as well.
void MultiplayerUI::OnDestroy() {
  LanguageManager::OnLanguageChanged.UnsubscribeOwner(this);
  if (NetLoader* l = loader.Get()) {
    l->OnMyConnect.UnsubscribeOwner(this);
    l->OnMyDisconnect.UnsubscribeOwner(this);
    l->OnMyRoomsUpdate.UnsubscribeOwner(this);
    l->OnMyJoinedRoom.UnsubscribeOwner(this);
    l->OnMyJoinRoomFailed.UnsubscribeOwner(this);
    l->OnMyCreateRoomFailed.UnsubscribeOwner(this);
    l->OnMyLeftRoom.UnsubscribeOwner(this);
    l->OnMyPlayerEntered.UnsubscribeOwner(this);
    l->OnMyPlayerLeft.UnsubscribeOwner(this);
    l->OnMyMasterChanged.UnsubscribeOwner(this);
    l->OnMyPlayerPropertiesUpdate.UnsubscribeOwner(this);
    l->OnMyRoomPropertiesUpdate.UnsubscribeOwner(this);
  }
}

// Switches off the seven main views; callers then switch on what they need. The nickname window is
// not among them and is handled separately.
void MultiplayerUI::AllViewsOff() {
  for (auto* part : {&partConnecting, &partLoading, &partCreateLobby, &partLobbies, &partLobby, &partRegions, &partBackground})
    SetActive(*part, false);
}

void MultiplayerUI::OnEnable() {
  AllViewsOff();
  SetActive(partConnecting, true);
  nickname = engine::PlayerPrefs::GetString("LastNickname");
  // NetLoader's object is activated only once a nickname is stored. Without one the nickname
  // window opens, and SaveNickname activates the loader later.
  if (!nickname.empty()) {
    if (NetLoader* l = loader.Get()) l->gameObject()->SetActive(true);
  } else {
    SetActive(nicknameWindow, true);
  }
}

void MultiplayerUI::SaveNickname() {
  // Ignored while this screen is closed, so a nickname saved elsewhere does not switch the loader
  // on.
  if (!gameObject()->activeInHierarchy()) return;
  nickname = engine::PlayerPrefs::GetString("LastNickname");
  if (NetLoader* l = loader.Get()) l->gameObject()->SetActive(true);
}

void MultiplayerUI::CloseNickname() {
  // Closing the window closes the whole multiplayer screen, which in turn runs OnDisable.
  if (gameObject()->activeInHierarchy()) gameObject()->SetActive(false);
}

void MultiplayerUI::OnDisable() {
  if (NetLoader* l = loader.Get()) l->gameObject()->SetActive(false);
  // Remembers the bots choice, which ButtonCreate reads for the next room.
  if (engine::Toggle* bots = toggleAllowBots.Get()) engine::PlayerPrefs::SetInt("AllowBots", bots->isOn() ? 1 : 0);
}

// [SECTION] Connection and the room list

void MultiplayerUI::OnConnect() {
  AllViewsOff();
  for (auto& row : lobbyItems)
    if (LobbyItem* item = row.Get()) item->gameObject()->SetActive(false);
  // Only the list of shown rows is emptied. The hidden rows stay in lobbyItemsPool for
  // OnRoomsUpdate to use again.
  lobbyItems.clear();
  SetActive(objNothingFound, false);
  // Connecting can happen more than once, so the flag keeps a single RefreshPing routine; later
  // connections just refresh the line at once.
  if (!pingRunning_) {
    pingRunning_ = true;
    SetText(textPing, "");
    StartRoutine(RefreshPing());
  } else {
    UpdatePingLine();
  }
  SetActive(partLobbies, true);
  // Rooms already known (a screen opened again on a live connection).
  if (NetLoader* l = loader.Get(); l && !l->cachedRoomList.empty()) OnRoomsUpdate(l->cachedRoomList);
  else SetActive(objNothingFound, true);
}

void MultiplayerUI::UpdatePingLine() {
  engine::NetClient& client = Client();
  // Offline there is no region or round trip to show, so the line holds just the offline label.
  if (client.OfflineMode()) {
    SetText(textPing, Texts().txtOfflineMode);
    return;
  }
  NetLoader* l = loader.Get();
  const std::string code = l ? l->ConnectedRegion() : std::string();
  SetText(textPing, Texts().regions.GetName(code) + " (" + std::to_string(client.RoundTripTime()) + "ms)");
}

engine::Routine MultiplayerUI::RefreshPing() {
  for (;;) {
    UpdatePingLine();
    co_await engine::Wait::RealSeconds(0.5f);
  }
}

void MultiplayerUI::OnRoomsUpdate(const std::vector<engine::RoomInfo>& rooms) {
  // Rebuilds the list from the full set of rooms. Every shown row is hidden first, because an
  // inactive row is what the search below takes as free.
  for (auto& row : lobbyItems)
    if (LobbyItem* item = row.Get()) item->gameObject()->SetActive(false);
  lobbyItems.clear();
  engine::GameObject* container = rectLobbies.Get();
  int position = 0;
  for (const engine::RoomInfo& room : rooms) {
    LobbyItem* item = nullptr;
    for (auto& pooled : lobbyItemsPool)
      if (LobbyItem* candidate = pooled.Get(); candidate && !candidate->gameObject()->activeSelf()) {
        item = candidate;
        break;
      }
    // A new row is made only when the pool has no free one. With three pooled rows and five rooms,
    // three are reused and two are made, and all five are kept for later.
    if (!item && makeLobbyItem && container) {
      item = makeLobbyItem(container);
      if (item) lobbyItemsPool.push_back(item);
    }
    // If no row can be had, the remaining rooms are left out of the list.
    if (!item) break;
    // Must come before Fill, which looks the room's mode up through this reference.
    item->multiplayerUI = this;
    item->transform()->SetSiblingIndex(position);
    item->Fill(position, room);
    // Activating the row also marks it as taken, so the search for the next room passes over it.
    item->gameObject()->SetActive(true);
    lobbyItems.push_back(item);
    ++position;
  }
  SetActive(objNothingFound, rooms.empty());
  // Rows were placed by index from the top, so the line is moved back to the end, below them.
  if (engine::GameObject* line = objLine.Get()) line->transform().SetAsLastSibling();
}

void MultiplayerUI::JoinRoom(const engine::RoomInfo& room) {
  Click();
  AllViewsOff();
  SetActive(partLoading, true);
  // Clears the ready mark before joining, so one left from an earlier room does not count in the
  // new one. OnJoinedRoom or OnJoinRoomFailed then replaces the loading view.
  Client().SetPlayerProperties({{NetLoader::c_ready, false}});
  Client().JoinRoom(room.name);
}

void MultiplayerUI::ShowRoomList() {
  AllViewsOff();
  SetActive(partLobbies, true);
}

// [SECTION] Creating a room

void MultiplayerUI::ButtonCreateLobby() {
  Click();
  AllViewsOff();
  // The mode rows are made on the first visit and kept. If the factory or container is not set
  // yet, the next visit tries again.
  if (listModeItems.empty() && makeModeItem && modeContent.Get()) {
    for (const ScriptableNetMode* mode : modes) {
      GameModeItem* item = makeModeItem(modeContent.Get());
      if (!item) continue;
      item->Init(mode, this);
      item->gameObject()->SetActive(true);
      listModeItems.push_back(item);
    }
  }
  // Runs after the rows exist so that the first mode's tab gets the selected colour. Each visit
  // starts from the first mode again.
  if (!modes.empty()) ShowMode(modes.front());
  SetActive(partBackground, true);
  SetActive(partCreateLobby, true);
}

void MultiplayerUI::ShowMode(const ScriptableNetMode* mode) {
  // Stored even when null, and ButtonCreate then does nothing.
  selectedMode = mode;
  if (!mode) return;
  for (auto& row : listModeItems)
    if (GameModeItem* item = row.Get()) SetFace(item->tabButton.Get(), item->mode == mode ? kRowSelected : kRowFace);
  if (engine::Image* image = modeImage.Get()) {
    image->sprite = mode->imagePreview;
    image->color = engine::Color(mode->previewBrightness, mode->previewBrightness, mode->previewBrightness, 1);
    // A mode without a picture shows its text alone.
    image->gameObject()->SetActive(!mode->imagePreview.empty());
    if (engine::Text* text = modeDescription.Get()) {
      auto* rect = engine::RectTransform::Of(text->gameObject());
      // With a picture the text is 290 high and moved down by 55; without one it takes 400 at
      // offset 0. The width and horizontal position are kept.
      const bool picture = !mode->imagePreview.empty();
      rect->SetSizeDelta({rect->sizeDelta().x, picture ? 290.0f : 400.0f});
      rect->SetAnchoredPosition({rect->anchoredPosition().x, picture ? -55.0f : 0.0f});
    }
  }
  SetText(modeDescription, mode->modeDescription.GetText() + "\n\n" + mode->infoDescription.GetText() + "\n\n" + mode->GetStats());
  SetInteractable(buttonCreate.Get(), !mode->inDevelopment);
}

void MultiplayerUI::ButtonCreate() {
  Click();
  // Repeats the check behind the disabled button, so a click that still arrives cannot create a
  // room of an unfinished mode.
  if (!selectedMode || selectedMode->inDevelopment) return;
  AllViewsOff();
  SetActive(partLoading, true);
  // Bots are allowed until the player has stored a choice; after that only a stored 1 allows them.
  const bool allowBots = !engine::PlayerPrefs::HasKey("AllowBots") || engine::PlayerPrefs::GetInt("AllowBots") == 1;
  Client().SetPlayerProperties({{NetLoader::c_ready, false}});
  if (NetLoader* l = loader.Get()) l->CreateRoom(*selectedMode, allowBots);
}

void MultiplayerUI::ButtonBackFromCreateLobby() {
  Click();
  ShowRoomList();
}

// [SECTION] The room screen

void MultiplayerUI::OnJoinedRoom(const engine::NetRoom& room) {
  AllViewsOff();
  // Rows are matched by actor number, so those of the previous room must go before EnterPlayer
  // runs, or an old row could be taken for a new player.
  for (auto& row : listPlayers)
    if (LobbyPlayer* player = row.Get()) engine::Destroy(player->gameObject());
  listPlayers.clear();
  SetText(textChat, "");
  for (const auto& [actor, player] : room.players)
    if (!player.isInactive) EnterPlayer(player);
  // Matches the ready property, which JoinRoom and ButtonCreate set to false before entering.
  isReady = false;
  SetText(textReady, Texts().txtIsReady);
  std::optional<int> lobbyMode = RoomMode(room.properties);
  selectedMode = lobbyMode ? ModeFor(modes, *lobbyMode) : nullptr;
  // A room whose mode is missing or unknown falls back to the first mode, so the title and the
  // late-join rule still have one to read.
  if (!selectedMode && !modes.empty()) selectedMode = modes.front();
  SetText(titleCreateRoom, ModeName(selectedMode));
  UpdatePlayerCount();
  SetInteractable(toggleAllowBots.Get(), Client().IsMasterClient());
  UpdateButtons();
  SetActive(partLobby, true);
  // Passes the room's full properties as if they had all just changed. This sets the bots toggle
  // and, when the match has already started, begins the move into it.
  OnRoomPropsUpdate(room.properties);
}

void MultiplayerUI::UpdatePlayerCount() {
  if (const engine::NetRoom* room = Client().CurrentRoom()) SetText(textPlayers, PlayersLine(*room));
}

void MultiplayerUI::EnterPlayer(const engine::NetPlayer& player) {
  LobbyPlayer* row = nullptr;
  // A player who comes back under the same actor number gets the old row, hidden by OnPlayerLeft,
  // moved to the end of the list and shown again.
  for (auto& existing : listPlayers)
    if (LobbyPlayer* candidate = existing.Get(); candidate && candidate->actorNumber == player.actorNumber) row = candidate;
  engine::NetProperties properties = player.properties;
  if (row) {
    row->transform()->SetAsLastSibling();
  } else {
    if (!makeLobbyPlayer || !contentPlayers.Get()) return;
    row = makeLobbyPlayer(contentPlayers.Get());
    if (!row) return;
    listPlayers.push_back(row);
    // Each client draws only its own colour, when its own row is first made, and sends it to the
    // others as a property.
    if (player.actorNumber == Client().LocalActorNumber()) {
      const std::string color = LobbyText::RandomChatColor();
      properties[NetLoader::c_color] = color;
      Client().SetPlayerProperties({{NetLoader::c_color, color}});
    }
  }
  // Shows a copy that carries the new colour, so the local row is coloured at once without waiting
  // for the property update.
  engine::NetPlayer shown = player;
  shown.properties = properties;
  row->Show(shown);
  row->gameObject()->SetActive(true);
}

void MultiplayerUI::OnPlayerEntered(const engine::NetPlayer& player) {
  EnterPlayer(player);
  UpdateButtons();
  UpdatePlayerCount();
}

void MultiplayerUI::OnPlayerLeft(const engine::NetPlayer& player) {
  // The row is hidden, not removed, so EnterPlayer can find it if the player returns. The buttons
  // are refreshed too, since the one who left may have been the last not ready.
  for (auto& row : listPlayers)
    if (LobbyPlayer* item = row.Get(); item && item->actorNumber == player.actorNumber) item->gameObject()->SetActive(false);
  UpdateButtons();
  UpdatePlayerCount();
}

void MultiplayerUI::OnPlayerPropsUpdate(const engine::NetPlayer& player, const engine::NetProperties& changed) {
  // Rows show only the name, colour and ready mark, so other properties need no redraw. Show reads
  // from the player, not from the changed set, so a change of one value keeps the others.
  if (changed.count(NetLoader::c_ready) || changed.count(NetLoader::c_color)) {
    for (auto& row : listPlayers)
      if (LobbyPlayer* item = row.Get(); item && item->actorNumber == player.actorNumber) item->Show(player);
  }
  UpdateButtons();
}

void MultiplayerUI::OnMasterChanged(const engine::NetPlayer& newMaster) {
  // Only the client that became master gains controls; the others have nothing to change.
  if (newMaster.actorNumber == Client().LocalActorNumber()) {
    SetInteractable(toggleAllowBots.Get(), true);
    UpdateButtons();
  }
}

void MultiplayerUI::UpdateButtons() {
  engine::NetClient& client = Client();
  const engine::NetRoom* room = client.CurrentRoom();
  engine::Button* ready = buttonReady.Get();
  engine::Button* start = buttonStart.Get();
  if (!room) return;
  // The master sees Ready until all active players, itself included, are ready; Start then takes
  // its place and the bots toggle locks. If someone takes ready back, the next property update
  // reverses this. Other players always see Ready and never Start.
  if (client.IsMasterClient()) {
    const bool all = AllReady(*room);
    if (ready) ready->gameObject()->SetActive(!all);
    if (start) start->gameObject()->SetActive(all);
    SetInteractable(toggleAllowBots.Get(), !all);
  } else {
    if (ready) ready->gameObject()->SetActive(true);
    if (start) start->gameObject()->SetActive(false);
  }
}

void MultiplayerUI::ButtonReady() {
  Click();
  isReady = !isReady;
  SetText(textReady, isReady ? Texts().txtYesReady : Texts().txtIsReady);
  // Only the label changes here. The row and the Ready and Start buttons follow in
  // OnPlayerPropsUpdate.
  Client().SetPlayerProperties({{NetLoader::c_ready, isReady}});
}

void MultiplayerUI::OnToggleChange(bool value) {
  engine::NetClient& client = Client();
  // Only the master may change the room's bots setting; for others the toggle merely shows it.
  if (!client.InRoom() || !client.IsMasterClient()) return;
  engine::PlayerPrefs::SetInt("AllowBots", value ? 1 : 0);
  client.SetRoomProperties({{NetLoader::c_AllowBots, value}});
  // Also announces the change in the chat: command 0 for bots on, 1 for bots off.
  if (NetLoader* l = loader.Get()) l->SendChatCommand(value ? 0 : 1);
}

void MultiplayerUI::ButtonStart() {
  Click();
  engine::NetClient& client = Client();
  if (!client.InRoom() || !client.IsMasterClient()) return;
  // The level is not loaded here. Setting the property tells every client, and the master loads
  // the scene in OnRoomPropsUpdate.
  client.SetRoomProperties({{NetLoader::c_Start, true}});
  DarkLoader::NetworkFade();
}

void MultiplayerUI::OnRoomPropsUpdate(const engine::NetProperties& changed) {
  engine::NetClient& client = Client();
  // The set may hold just the changed values or, from OnJoinedRoom, all of them; a set without the
  // start key leaves the scene alone.
  if (IsStarted(changed)) {
    if (client.IsMasterClient()) {
      // The room stays in the public list during the match only if its mode lets players join
      // late.
      client.SetRoomVisible(selectedMode && selectedMode->canJoinAtPlay);
      client.LoadLevel(kMatchScene);
      // ButtonStart has usually begun the fade already, so it is started here only if none is
      // running, as when the master changed in between.
      if (!DarkLoader::AreWeFading()) DarkLoader::NetworkFade();
    } else {
      DarkLoader::NetworkFade();
    }
  }
  if (auto it = changed.find(NetLoader::c_AllowBots); it != changed.end())
    if (engine::Toggle* bots = toggleAllowBots.Get()) bots->SetIsOnWithoutNotify(it->second.AsBool(false));
}

void MultiplayerUI::ButtonBackFromCreate() {
  Click();
  AllViewsOff();
  SetActive(partLoading, true);
  Client().LeaveRoom();
}

void MultiplayerUI::OnLeftRoom() {
  AllViewsOff();
  SetActive(partLoading, true);
}

// The loading view was put up by JoinRoom, so a failure must bring the list back or the player
// would be stuck there; the next handler does the same for ButtonCreate.
void MultiplayerUI::OnJoinRoomFailed() { ShowRoomList(); }
void MultiplayerUI::OnCreateRoomFailed() { ShowRoomList(); }

void MultiplayerUI::OnDisconnect(int action) {
  // A region change is a planned disconnect, so the screen stays open and shows that it is
  // connecting. With other causes a running fade is stopped, so the screen does not stay dark.
  if (action == static_cast<int>(EDisconnectAction::ChangeRegion)) {
    AllViewsOff();
    SetActive(partConnecting, true);
  } else {
    DarkLoader::AbortFading();
  }
}

// [SECTION] Chat

void MultiplayerUI::AddMessage(const engine::NetPlayer& player, const std::string& text, bool isCommand) {
  // The text component itself holds the chat history, so without one the message is dropped.
  // OnJoinedRoom empties it for each new room.
  engine::Text* chat = textChat.Get();
  if (!chat) return;
  const std::string name = LobbyText::DisplayName(player.nickName, LobbyText::ColorOf(player.properties));
  chat->text = LobbyText::AppendLine(chat->text, isCommand ? LobbyText::CommandLine(name, text) : LobbyText::MessageLine(name, text));
}

// [SECTION] Regions

void MultiplayerUI::BuildRegions() {
  // The rows are built once, and only on a live online connection. Otherwise the list stays empty
  // and the next OpenSettings tries again.
  if (!regionItems.empty() || !makeRegionItem || !regionContent.Get()) return;
  engine::NetClient& client = Client();
  if (client.OfflineMode() || !client.IsConnectedAndReady()) return;
  auto add = [&](std::optional<std::string> code, const std::string& name) {
    RegionItem* item = makeRegionItem(regionContent.Get());
    if (!item) return;
    item->multiplayerUI = this;
    // The code names the object before it is moved into the row below; the other order would read
    // a moved-from value.
    item->gameObject()->name = code ? *code : std::string("Auto");
    item->Region = std::move(code);
    item->regionName = name;
    item->ShowName();
    item->gameObject()->SetActive(true);
    regionItems.push_back(item);
  };
  // The automatic row goes first, which is why OpenSettings falls back to the front of the list.
  add(std::nullopt, Texts().regions.auto_);
  const engine::RegionTable table = Network::LoadRegions();
  for (const engine::Region& region : table.Regions()) add(region.code, Texts().regions.GetName(region.code));
  // Pings the package already measured.
  for (const engine::RegionPing& ping : client.RegionPings()) {
    // A negative ping means there is no measurement, and would otherwise win as the lowest for the
    // automatic row.
    if (ping.pingMs < 0) continue;
    // The automatic row takes the lowest ping: 80, 45 and 60 leave it at 45. This needs
    // kUnknownPing to be larger than real pings.
    for (auto& row : regionItems)
      if (RegionItem* item = row.Get(); item && (item->Region == ping.code || (!item->Region && ping.pingMs < item->Ping)))
        item->Ping = ping.pingMs;
  }
}

void MultiplayerUI::SelectRegion(RegionItem* item) {
  // Only marks the choice. Nothing is stored and no reconnect happens until SaveSettings; a null
  // item clears every highlight.
  selectedRegion = item;
  for (auto& row : regionItems)
    if (RegionItem* r = row.Get()) SetFace(r->button.Get(), r == item ? kRowSelected : kRowFace);
}

void MultiplayerUI::OpenSettings() {
  Click();
  BuildRegions();
  RegionItem* selected = regionItems.empty() ? nullptr : regionItems.front().Get();
  if (engine::PlayerPrefs::HasKey("Region")) {
    const std::string stored = engine::PlayerPrefs::GetString("Region");
    // A stored region that is no longer in the list matches no row, so the first row stays
    // selected.
    for (auto& row : regionItems)
      if (RegionItem* r = row.Get(); r && r->Region == stored) selected = r;
  }
  SelectRegion(selected);
  // Opening the settings again during a measurement must not start a second WaitForPings.
  if (!updatingPing) PingRegions();
  SetActive(partLobbies, false);
  SetActive(partRegions, true);
}

void MultiplayerUI::PingRegions() {
  // When the client does not start measuring, updatingPing stays false, so the next OpenSettings
  // can try again.
  if (!Client().PingRegions()) return;
  updatingPing = true;
  StartRoutine(WaitForPings());
}

engine::Routine MultiplayerUI::WaitForPings() {
  while (Client().PingingRegions()) co_await engine::Wait::RealSeconds(0.1f);
  for (const engine::RegionPing& ping : Client().RegionPings()) {
    if (ping.pingMs < 0) continue;
    for (auto& row : regionItems) {
      RegionItem* item = row.Get();
      if (!item) continue;
      if (item->Region == ping.code) item->Ping = ping.pingMs;
      // The automatic row has no code of its own and follows the lowest result.
      if (!item->Region && ping.pingMs < item->Ping) item->Ping = ping.pingMs;
    }
  }
  // A row's own WaitForPing ends at its first known ping, so later measurements have to be written
  // to the rows from here.
  for (auto& row : regionItems)
    if (RegionItem* item = row.Get()) item->ShowName();
  updatingPing = false;
}

void MultiplayerUI::SaveSettings() {
  Click();
  SetActive(partRegions, false);
  SetActive(partLobbies, true);
  RegionItem* item = selectedRegion.Get();
  // With no row selected the stored region is dropped, and the current connection is left alone.
  if (!item) {
    engine::PlayerPrefs::DeleteKey("Region");
    return;
  }
  // No stored key stands for the automatic region, just as a row without a code does, so the two
  // can be compared directly.
  const std::optional<std::string> stored =
      engine::PlayerPrefs::HasKey("Region") ? std::optional<std::string>(engine::PlayerPrefs::GetString("Region")) : std::nullopt;
  // Saving the same choice again does nothing, which avoids a needless reconnect.
  if (item->Region != stored) {
    if (item->Region)
      engine::PlayerPrefs::SetString("Region", *item->Region);
    else
      engine::PlayerPrefs::DeleteKey("Region");
    if (NetLoader* l = loader.Get()) l->ChangeRegion(item->Region);
  }
}

// [SECTION] Find and cancel

void MultiplayerUI::ClickFind() {
  // At least one mode must be ticked; otherwise the negative sound plays and the buttons stay as
  // they are.
  const bool any = std::any_of(modes.begin(), modes.end(), [](const ScriptableNetMode* m) { return m && m->IsSelected(); });
  if (!any) {
    if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayNegative();
    return;
  }
  Click();
  SetActive(butSettings, false);
  SetInteractable(toggleAllowBots.Get(), false);
  // The mode toggles are locked so the selection cannot change until ClickCancel.
  for (auto& row : listModeItems)
    if (GameModeItem* item = row.Get()) SetInteractable(item->toggle.Get(), false);
  SetActive(butFind, false);
  SetActive(butCancel, true);
}

void MultiplayerUI::ClickCancel() {
  Click();
  SetActive(butCancel, false);
  SetActive(butSettings, true);
  // Unlocks the mode toggles again, except for modes in development, which stay locked as
  // GameModeItem::Init left them.
  for (auto& row : listModeItems)
    if (GameModeItem* item = row.Get(); item && item->mode) SetInteractable(item->toggle.Get(), !item->mode->inDevelopment);
  SetActive(butFind, true);
}

}  // namespace spacetd
