// NetLoader: the menu's connection to the room service. It connects to the preferred region (or
// the best one), joins the lobby, keeps the list of open rooms, creates rooms for a mode, carries
// the lobby chat, and passes every networking event on to the lobby screens through its events.
// When the service cannot be reached it goes offline, so a room can still be played with bots.
// Enabling its object connects; disabling it disconnects, unless the room's match is starting.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetListener.h"
#include "platform/net/NetTypes.h"

namespace engine {
class NetClient;
class Text;
}  // namespace engine

namespace spacetd {

class MultiplayerUI;
class ScriptableNetMode;

/// Why the loader itself disconnected.
enum class EDisconnectAction : int { None = 0, ChangeRegion = 1, Reconnect = 2 };

class NetLoader : public engine::Component, public engine::NetListener {
  ENGINE_COMPONENT(NetLoader)
 public:
  /// The game version: clients of other versions never meet.
  static constexpr const char* NetVersion = "8";
  static constexpr const char* c_ready = "ready";
  static constexpr const char* c_color = "color";
  static constexpr const char* c_Start = "start";
  static constexpr const char* c_AllowBots = "bots";
  static constexpr const char* c_RoomMap = "m";
  /// The match's start time (written by the room's master in the match scene).
  static constexpr const char* c_StartTime = "StartTime";
  /// The scene view that carries the lobby chat on every peer.
  static constexpr int kChatViewId = 901;
  /// Rooms listed at most (the rest are not shown).
  static constexpr size_t kMaxListedRooms = 100;
  /// The player's time-to-live in a room, and an empty room's.
  static constexpr uint32_t kPlayerTtlMs = 120000;
  static constexpr uint32_t kEmptyRoomTtlMs = 1000;

  /// The loader was disabled while a connection was still being made.
  static inline bool NotYetConnected = false;

  engine::Ref<engine::Text> textLog;
  engine::Ref<MultiplayerUI> multiplayerUI;
  std::optional<std::string> region;
  std::string connectedRegion;
  bool changingRegion = false;
  EDisconnectAction disconnectAction = EDisconnectAction::None;
  std::vector<engine::RoomInfo> cachedRoomList;
  bool isRoomJoining = false;
  std::optional<std::string> selectedRoom;
  const ScriptableNetMode* selectedMode = nullptr;

  engine::Event<> OnMyConnect;
  engine::Event<EDisconnectAction> OnMyDisconnect;
  engine::Event<const std::vector<engine::RoomInfo>&> OnMyRoomsUpdate;
  engine::Event<const engine::NetRoom&> OnMyJoinedRoom;
  engine::Event<> OnMyJoinRoomFailed;
  engine::Event<> OnMyCreateRoomFailed;
  engine::Event<> OnMyLeftRoom;
  engine::Event<const engine::NetPlayer&> OnMyPlayerEntered;
  engine::Event<const engine::NetPlayer&> OnMyPlayerLeft;
  engine::Event<const engine::NetPlayer&> OnMyMasterChanged;
  engine::Event<const engine::NetPlayer&, const engine::NetProperties&> OnMyPlayerPropertiesUpdate;
  engine::Event<const engine::NetProperties&> OnMyRoomPropertiesUpdate;

  /// The options of a new room of `mode`: listed keys, the mode's master-only keys and its
  /// owner-only and master-only calls (RoomRules), time-to-live, player limit and the first
  /// properties. The lobby and the `mp create` script command both make rooms with these.
  static engine::RoomOptions MakeRoomOptions(const ScriptableNetMode& mode, bool allowBots);

  void CreateRoom(const ScriptableNetMode& mode, bool allowBots);
  void ChangeRegion(const std::optional<std::string>& regionCode);
  /// Offline, asks the room service again (the lobby's Retry); online it does nothing.
  void RetryConnection();
  void SendChatMessage(const std::string& text);
  void SendChatCommand(int commandId);
  /// The text of a chat command (0 bots added, 1 bots removed); empty for any other.
  static std::string CommandText(int commandId);
  /// The position in the lobby screens' modes of the first with that lobby mode; 0 when none.
  int GetModeByLobbyType(int lobbyMode) const;
  const std::string& ConnectedRegion() const { return connectedRegion; }
  void AddLog(const std::string& text);

  void OnEnable() override;
  void OnDisable() override;

  // [SECTION] Networking callbacks
  void OnConnectedToMaster() override;
  void OnDisconnected(engine::EDisconnectCause cause) override;
  void OnJoinedLobby() override;
  void OnLeftLobby() override;
  void OnRoomListUpdate(const std::vector<engine::RoomInfo>& changed) override;
  void OnCreateRoomFailed(int code, const std::string& message) override;
  void OnJoinedRoom() override;
  void OnJoinRoomFailed(int code, const std::string& message) override;
  void OnLeftRoom() override;
  void OnPlayerEnteredRoom(const engine::NetPlayer& player) override;
  void OnPlayerLeftRoom(const engine::NetPlayer& player) override;
  void OnMasterClientSwitched(const engine::NetPlayer& newMaster) override;
  void OnRoomPropertiesUpdate(const engine::NetProperties& changed) override;
  void OnPlayerPropertiesUpdate(const engine::NetPlayer& player, const engine::NetProperties& changed) override;
  void OnRpc(const engine::NetRpcCall& call) override;
  void OnRequestRefused(const engine::NetRefusal& refusal) override;

 private:
  void Connect();
  engine::Routine StartNet();
  /// The room player who sent a call; this player offline.
  const engine::NetPlayer* Sender(int actor) const;
  bool listening_ = false;
};

}  // namespace spacetd
