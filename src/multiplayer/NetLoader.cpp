// NetLoader.
#include "multiplayer/NetLoader.h"

#include <utility>

#include "frontend/LanguageManager.h"
#include "frontend/LanguageProfileForge.h"
#include "multiplayer/LobbyText.h"
#include "multiplayer/MultiplayerUI.h"
#include "multiplayer/Network.h"
#include "multiplayer/RoomRules.h"
#include "multiplayer/ScriptableNetMode.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/NetClient.h"
#include "platform/net/RegionTable.h"
#include "platform/storage/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "rounds/DefeatWindow.h"

namespace spacetd {

namespace {

// A room that does not carry the property counts as not started.
bool StartFlag(const engine::NetProperties& properties) {
  auto it = properties.find(NetLoader::c_Start);
  return it != properties.end() && it->second.AsBool(false);
}

}  // namespace

engine::RoomOptions NetLoader::MakeRoomOptions(const ScriptableNetMode& mode, bool allowBots) {
  engine::RoomOptions options;
  // c_Start is named here but gets no value below; until it is set, StartFlag reads it as false.
  options.lobbyProperties = {c_RoomMap, c_AllowBots, c_Start};
  // The rules are a fresh local copy, so their lists can be moved into the options.
  RoomRules rules = RoomRules::For(mode.lobbyMode);
  options.masterOnlyProperties = std::move(rules.masterOnlyProperties);
  options.masterOnlyMethods = std::move(rules.masterOnlyCalls);
  options.ownerOnlyMethods = std::move(rules.ownerOnlyCalls);
  // A mode without a time to live drops a player's place, an empty room and cached events at once.
  // The others keep them for the set times, which leaves room for a player to come back.
  if (mode.noTtl) {
    options.cleanupCacheOnLeave = true;
    options.playerTtlMs = 0;
    options.emptyRoomTtlMs = 0;
  } else {
    options.playerTtlMs = kPlayerTtlMs;
    options.emptyRoomTtlMs = kEmptyRoomTtlMs;
    options.cleanupCacheOnLeave = false;
  }
  options.isVisible = true;
  options.isOpen = true;
  options.customProperties[c_RoomMap] = static_cast<int32_t>(mode.lobbyMode);
  options.customProperties[c_AllowBots] = allowBots;
  // Narrowed to a byte, so the mode's count has to stay within 0 to 255.
  options.maxPlayers = static_cast<uint8_t>(mode.maxPlayers);
  return options;
}

void NetLoader::AddLog(const std::string& text) {
  engine::Log::Info("[lobby] " + text);
  if (engine::Text* log = textLog.Get()) log->text += text + "\n";
}

void NetLoader::OnEnable() {
  engine::NetClient& client = Network::Client();
  client.AddListener(this);
  listening_ = true;
  if (engine::Text* log = textLog.Get()) log->text.clear();
  if (engine::PlayerPrefs::HasKey("LastNickname")) client.SetNickName(engine::PlayerPrefs::GetString("LastNickname"));
  changingRegion = false;
  // The stored choice is read again at each opening. Without one the region stays empty, which
  // Connect takes as a wish for the best region.
  region.reset();
  if (engine::PlayerPrefs::HasKey("Region")) region = engine::PlayerPrefs::GetString("Region");
  // An old connection, or offline mode, must end before a new one starts, so StartNet waits for
  // it. Disconnect is called here only if the screen was last closed with nothing connected;
  // otherwise the wait relies on the connection closing by itself.
  if (client.State() != engine::ENetClientState::Disconnected || client.OfflineMode()) {
    if (NotYetConnected) client.Disconnect();
    StartRoutine(StartNet());
  } else {
    Connect();
  }
  // Cleared last, because the branch above still needs the value left by OnDisable.
  NotYetConnected = false;
}

// Tries the chosen region, then the best one, and falls back to offline mode if neither attempt
// can start. A true result only means the attempt has begun; a later failure arrives in
// OnDisconnected.
void NetLoader::Connect() {
  engine::NetClient& client = Network::Client();
  // Each opening of the screen tries the service again.
  if (client.OfflineMode()) client.SetOfflineMode(false);
  if (region && client.ConnectToRegion(*region)) return;
  if (client.ConnectToBestRegion()) return;
  // No region to try: the same screens run offline.
  AddLog("No room service to connect to: offline mode");
  client.SetOfflineMode(true);
}

engine::Routine NetLoader::StartNet() {
  for (;;) {
    engine::NetClient& client = Network::Client();
    if (client.State() == engine::ENetClientState::Disconnected && !client.OfflineMode()) break;
    // Offline mode ends only when asked; a connection closes by itself.
    if (client.OfflineMode() && client.State() != engine::ENetClientState::Disconnected) client.Disconnect();
    // Real seconds, so the wait goes on even while game time is paused.
    co_await engine::Wait::RealSeconds(0.5f);
  }
  Connect();
}

void NetLoader::OnDisable() {
  // The client may already be gone when the game shuts down, and it must not be created again just
  // to be closed.
  engine::NetClient* client = (Network::HasClient() ? &Network::Client() : nullptr);
  if (!client) return;
  // Removed before the Disconnect below, so closing the screen does not raise this loader's own
  // error window.
  if (listening_) client->RemoveListener(this);
  listening_ = false;
  const bool connected = client->State() != engine::ENetClientState::Disconnected || client->OfflineMode();
  const engine::NetRoom* room = client->CurrentRoom();
  // A started room is the one case where the connection outlives the screen.
  if (connected && room && StartFlag(room->properties)) return;  // the match scene takes the connection
  if (connected) {
    AddLog("Disconnecting...");
    client->Disconnect();
  } else {
    // Tells the next OnEnable that a connection found then was not there when the screen closed.
    NotYetConnected = true;
  }
}

void NetLoader::OnConnectedToMaster() {
  engine::NetClient& client = Network::Client();
  if (!client.CurrentRegion().empty()) {
    AddLog("Connected to master " + client.CurrentRegion());
    connectedRegion = std::string(engine::RegionTable::CutCode(client.CurrentRegion()));
  }
  // Rooms from an earlier connection or region must not remain on show.
  cachedRoomList.clear();
  // Offline there is no lobby to wait for, so listeners are told at once. Online, OnJoinedLobby
  // tells them once the lobby is joined.
  if (client.OfflineMode())
    OnMyConnect.Invoke();
  else
    client.JoinLobby();
}

void NetLoader::OnJoinedLobby() { OnMyConnect.Invoke(); }
void NetLoader::OnLeftLobby() { AddLog("Lobby left"); }

void NetLoader::OnRoomListUpdate(const std::vector<engine::RoomInfo>&) {
  // The client keeps the whole list (updates carry only the changed rooms).
  cachedRoomList.clear();
  for (const engine::RoomInfo& room : Network::Client().RoomList()) {
    if (!room.isVisible || room.removed) continue;
    // The limit is checked after the filter, so hidden and removed rooms do not use up places in
    // the list.
    if (cachedRoomList.size() >= kMaxListedRooms) break;
    cachedRoomList.push_back(room);
  }
  OnMyRoomsUpdate.Invoke(cachedRoomList);
}

void NetLoader::CreateRoom(const ScriptableNetMode& mode, bool allowBots) {
  // Set before the request, as the answer clears it: OnJoinedRoom on success, OnCreateRoomFailed
  // on failure.
  isRoomJoining = true;
  selectedRoom.reset();
  AddLog("Creating new room");
  selectedMode = &mode;
  engine::RoomOptions options = MakeRoomOptions(mode, allowBots);
  AddLog("Max players: " + std::to_string(options.maxPlayers));
  // A request that cannot even be sent takes the same path as one the service turns down, so the
  // flag is cleared and the player sees the error.
  if (!Network::Client().CreateRoom(options)) OnCreateRoomFailed(engine::NetError::InvalidRequest, "not connected");
}

void NetLoader::RetryConnection() {
  // Outside offline mode this does nothing, so a working connection is not disturbed.
  if (!Network::Client().OfflineMode()) return;
  AddLog("Retrying the room service");
  Connect();
}

void NetLoader::ChangeRegion(const std::optional<std::string>& regionCode) {
  // Only the first change disconnects. Another choice made before the disconnect is reported just
  // replaces region, and the Connect that follows uses the latest one.
  if (!changingRegion && regionCode != region) {
    changingRegion = true;
    disconnectAction = EDisconnectAction::ChangeRegion;
    Network::Client().Disconnect();
  }
  region = regionCode;
}

void NetLoader::OnDisconnected(engine::EDisconnectCause cause) {
  // Listeners are told first, while disconnectAction still holds the reason; it is reset further
  // down.
  OnMyDisconnect.Invoke(disconnectAction);
  engine::NetClient& client = Network::Client();
  // A disconnect asked for by ChangeRegion is no error: no window opens, and Connect runs with the
  // new region.
  if (disconnectAction == EDisconnectAction::ChangeRegion) {
    AddLog("Changing region...");
    if (client.OfflineMode()) client.SetOfflineMode(false);
    changingRegion = false;
    disconnectAction = EDisconnectAction::None;
    Connect();
    return;
  } else if (cause == engine::EDisconnectCause::ExceptionOnConnect && !client.OfflineMode()) {
    AddLog("The room service cannot be reached: offline mode");
    client.SetOfflineMode(true);
  } else {
    const std::string reason = engine::ToString(cause);
    AddLog("Disconnected: " + reason);
    ErrorWindow::PopupError("Disconnected, reason: " + reason);
    if (MultiplayerUI* ui = multiplayerUI.Get()) ui->gameObject()->SetActive(false);
  }
  // Without the reset, a later disconnect could be taken for a region change.
  disconnectAction = EDisconnectAction::None;
}

void NetLoader::OnJoinedRoom() {
  const engine::NetRoom* room = Network::Client().CurrentRoom();
  if (!room) return;
  isRoomJoining = false;
  AddLog("Joined room " + room->name);
  OnMyJoinedRoom.Invoke(*room);
}

void NetLoader::OnCreateRoomFailed(int code, const std::string& message) {
  isRoomJoining = false;
  AddLog("CreateRoom failed: " + std::to_string(code) + " " + message);
  ErrorWindow::PopupError("Failed to create new lobby\nerror code: " + std::to_string(code) + "\n" + message);
  OnMyCreateRoomFailed.Invoke();
}

void NetLoader::OnJoinRoomFailed(int code, const std::string& message) {
  isRoomJoining = false;
  AddLog("JoinRoom failed: " + std::to_string(code) + " " + message);
  ErrorWindow::PopupError("Failed to join lobby\nerror code: " + std::to_string(code) + "\n" + message);
  OnMyJoinRoomFailed.Invoke();
}

void NetLoader::OnLeftRoom() {
  AddLog("Room left");
  // Raised before the lobby is joined again, so listeners hear of the leaving before OnMyConnect.
  OnMyLeftRoom.Invoke();
  // Leaving a room is being back on the master server: the lobby is joined again (offline it
  // counts as joined at once).
  OnConnectedToMaster();
}

void NetLoader::OnPlayerEnteredRoom(const engine::NetPlayer& player) {
  // Only the logged name is cut to length; listeners get the player as it is.
  AddLog("Player entered room: " + LobbyText::Bounded(player.nickName, LobbyText::kMaxNickname));
  OnMyPlayerEntered.Invoke(player);
}

void NetLoader::OnPlayerLeftRoom(const engine::NetPlayer& player) {
  AddLog("Player left room: " + LobbyText::Bounded(player.nickName, LobbyText::kMaxNickname));
  OnMyPlayerLeft.Invoke(player);
}

void NetLoader::OnMasterClientSwitched(const engine::NetPlayer& newMaster) { OnMyMasterChanged.Invoke(newMaster); }
void NetLoader::OnRoomPropertiesUpdate(const engine::NetProperties& changed) { OnMyRoomPropertiesUpdate.Invoke(changed); }
void NetLoader::OnPlayerPropertiesUpdate(const engine::NetPlayer& player, const engine::NetProperties& changed) {
  OnMyPlayerPropertiesUpdate.Invoke(player, changed);
}

void NetLoader::SendChatMessage(const std::string& text) {
  const std::string bounded = LobbyText::Bounded(text, LobbyText::kMaxMessage);
  if (bounded.empty()) return;
  // The target includes the sender, whose own line is shown by OnRpc like everyone else's and is
  // not added here.
  Network::Client().Rpc(kChatViewId, "MyMsg", engine::ERpcTarget::All, {bounded});
}

void NetLoader::SendChatCommand(int commandId) {
  // Sent as int32_t because OnRpc accepts exactly that type. Only the number travels, so each
  // player reads the text in their own language.
  Network::Client().Rpc(kChatViewId, "MyCmd", engine::ERpcTarget::All, {static_cast<int32_t>(commandId)});
}

std::string NetLoader::CommandText(int commandId) {
  const LanguageProfileForge& texts = LanguageManager::ForgeTexts();
  if (commandId == 1) return texts.txtRemovedBots;
  if (commandId == 0) return texts.txtAddedBots;
  // An unknown command gives an empty text, which OnRpc does not show.
  return {};
}

const engine::NetPlayer* NetLoader::Sender(int actor) const {
  engine::NetClient& client = Network::Client();
  const engine::NetRoom* room = client.CurrentRoom();
  if (!room) return nullptr;
  if (const engine::NetPlayer* player = room->Player(actor)) return player;
  // Actor 0, or any unknown actor in offline mode, stands for the local player. Online, another
  // number that is not in the room gives null, and OnRpc drops the call.
  return actor == 0 || client.OfflineMode() ? room->Player(client.LocalActorNumber()) : nullptr;
}

void NetLoader::OnRpc(const engine::NetRpcCall& call) {
  if (call.viewId != kChatViewId) return;
  MultiplayerUI* ui = multiplayerUI.Get();
  const engine::NetPlayer* sender = Sender(call.senderActor);
  if (call.method == "MyMsg") {
    // The call must carry exactly one argument and it must be a string; anything else leaves text
    // null and is dropped with a warning.
    const std::string* text = call.args.size() == 1 ? call.args[0].Get<std::string>() : nullptr;
    if (!text || !sender) return engine::Log::Warning("A malformed chat message was dropped");
    if (ui) ui->AddMessage(*sender, *text, false);
  } else if (call.method == "MyCmd") {
    const int32_t* command = call.args.size() == 1 ? call.args[0].Get<int32_t>() : nullptr;
    if (!command || !sender) return engine::Log::Warning("A malformed chat command was dropped");
    const std::string text = CommandText(*command);
    if (!text.empty() && ui) ui->AddMessage(*sender, text, true);
  }
}

void NetLoader::OnRequestRefused(const engine::NetRefusal& refusal) {
  AddLog("The room service refused " + refusal.request + (refusal.method.empty() ? "" : " " + refusal.method));
}

// Turns a mode's number into its index in the screen's list. 0 is also the answer when nothing
// matches or there is no screen, so a caller cannot tell that from a match on the first mode.
int NetLoader::GetModeByLobbyType(int lobbyMode) const {
  MultiplayerUI* ui = multiplayerUI.Get();
  if (!ui) return 0;
  for (size_t i = 0; i < ui->modes.size(); ++i)
    if (static_cast<int>(ui->modes[i]->lobbyMode) == lobbyMode) return static_cast<int>(i);
  return 0;
}

}  // namespace spacetd
