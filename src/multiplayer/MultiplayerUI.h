// MultiplayerUI: the main menu's multiplayer screen. It drives the menu's connection (NetLoader)
// and shows what it reports: connecting, the room list, the mode chooser for a new room, the room
// screen with players, ready marks, the bots switch and chat, and the region settings. It ends
// when the room's master starts the match, which loads the match scene for every player.
#pragma once
#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Color.h"
#include "platform/net/NetTypes.h"

namespace engine {
class Button;
class GameObject;
class Image;
class InputField;
class Text;
class Toggle;
}  // namespace engine

namespace spacetd {

class NetLoader;
class ScriptableNetMode;
class MultiplayerUI;

/// One open room of the room list.
class LobbyItem : public engine::Component {
  ENGINE_COMPONENT(LobbyItem)
 public:
  engine::Color color1{0.10f, 0.16f, 0.26f, 1};
  engine::Color color2{0.07f, 0.11f, 0.19f, 1};
  const ScriptableNetMode* mode = nullptr;
  engine::Ref<MultiplayerUI> multiplayerUI;
  engine::Ref<engine::Image> panel;
  engine::Ref<engine::Text> textName, textPlayers, textStatus;
  engine::Ref<engine::Button> buttonJoin;
  int index = 0;
  engine::RoomInfo roomInfo;

  void Fill(int position, const engine::RoomInfo& room);
  void ButtonJoin();
};

/// One player of the room screen.
class LobbyPlayer : public engine::Component {
  ENGINE_COMPONENT(LobbyPlayer)
 public:
  bool IsReady = false;
  int actorNumber = 0;
  engine::Ref<engine::Text> textPlayerName;
  engine::Ref<engine::GameObject> objReady, objNotReady;

  void Show(const engine::NetPlayer& player);
  void SetReady(bool ready);
};

/// One mode of the mode chooser.
class GameModeItem : public engine::Component {
  ENGINE_COMPONENT(GameModeItem)
 public:
  const ScriptableNetMode* mode = nullptr;
  engine::Ref<MultiplayerUI> multiplayerUI;
  engine::Ref<engine::Toggle> toggle;
  engine::Ref<engine::Text> txtGameMode, txtInDevelopment;
  engine::Ref<engine::Button> tabButton;

  void Init(const ScriptableNetMode* itemMode, MultiplayerUI* ui);
  void OnClick();
  void ToggleMode(bool value);
};

/// One server region of the region settings; the first row is the best region.
class RegionItem : public engine::Component {
  ENGINE_COMPONENT(RegionItem)
 public:
  static constexpr int kUnknownPing = INT_MAX;
  engine::Ref<engine::Text> textName;
  engine::Ref<engine::Button> button;
  engine::Ref<MultiplayerUI> multiplayerUI;
  std::optional<std::string> Region;
  std::string regionName;
  int Ping = kUnknownPing;
  int pingSet = kUnknownPing;

  void OnEnable() override;
  void OnClick();
  /// The name line with the ping once it is known.
  void ShowName();

 private:
  engine::Routine WaitForPing();
};

/// The chat input.
class MobileInput : public engine::Component {
  ENGINE_COMPONENT(MobileInput)
 public:
  engine::Ref<engine::InputField> inputField;
  engine::Ref<engine::GameObject> objPlaceholder;
  engine::Ref<NetLoader> loader;

  void OnEnable() override;
  void OnEndEdit(const std::string& text);
};

class MultiplayerUI : public engine::Component {
  ENGINE_COMPONENT(MultiplayerUI)
 public:
  std::vector<const ScriptableNetMode*> modes;
  engine::Ref<NetLoader> loader;
  engine::Ref<engine::GameObject> nicknameWindow;
  engine::Ref<engine::GameObject> partConnecting, partLoading, partRegions, partLobbies, partCreateLobby, partLobby,
      partBackground;
  engine::Ref<engine::Text> textPing;
  engine::Ref<engine::GameObject> rectLobbies, objNothingFound, objLine;
  engine::Ref<engine::Text> modeDescription;
  engine::Ref<engine::Image> modeImage;
  engine::Ref<engine::GameObject> modeContent;
  engine::Ref<engine::Button> buttonCreate;
  engine::Ref<engine::Text> titleCreateRoom, textPlayers, textReady, textChat;
  engine::Ref<engine::Toggle> toggleAllowBots;
  engine::Ref<engine::Button> buttonReady, buttonStart;
  engine::Ref<engine::GameObject> contentPlayers, regionContent;
  engine::Ref<engine::GameObject> butFind, butCancel, butSettings;

  /// Row makers (the screen's templates): each makes a hidden row under the given parent.
  std::function<LobbyItem*(engine::GameObject*)> makeLobbyItem;
  std::function<LobbyPlayer*(engine::GameObject*)> makeLobbyPlayer;
  std::function<GameModeItem*(engine::GameObject*)> makeModeItem;
  std::function<RegionItem*(engine::GameObject*)> makeRegionItem;

  std::vector<engine::Ref<LobbyItem>> lobbyItemsPool, lobbyItems;
  std::vector<engine::Ref<LobbyPlayer>> listPlayers;
  std::vector<engine::Ref<GameModeItem>> listModeItems;
  std::vector<engine::Ref<RegionItem>> regionItems;
  engine::Ref<RegionItem> selectedRegion;
  bool updatingPing = false;
  const ScriptableNetMode* selectedMode = nullptr;
  bool isReady = false;
  std::string nickname;

  // [SECTION] Rules of the screens (also used by tests)
  /// The first mode whose lobby mode is `lobbyMode`, or null.
  static const ScriptableNetMode* ModeFor(const std::vector<const ScriptableNetMode*>& modes, int lobbyMode);
  /// The room's "m" when it is an int.
  static std::optional<int> RoomMode(const engine::NetProperties& properties);
  /// Whether a room row's join button works: the room has a free place, and it has not started
  /// or its mode lets players join during play.
  static bool CanJoin(const engine::RoomInfo& room, const ScriptableNetMode* mode);
  static bool IsStarted(const engine::NetProperties& properties);
  /// Every player of the room's list has "ready" true.
  static bool AllReady(const engine::NetRoom& room);
  /// "Players (n/limit):" with n at least 1.
  static std::string PlayersLine(const engine::NetRoom& room);

  // [SECTION] Handlers
  void ButtonCreateLobby();
  void ButtonBackFromCreateLobby();
  void ButtonCreate();
  void ButtonBackFromCreate();
  void ButtonReady();
  void ButtonStart();
  void OnToggleChange(bool value);
  void OpenSettings();
  void SaveSettings();
  void SaveNickname();
  void CloseNickname();
  void ClickFind();
  void ClickCancel();
  void ShowMode(const ScriptableNetMode* mode);
  void SelectRegion(RegionItem* item);
  void JoinRoom(const engine::RoomInfo& room);

  void AddMessage(const engine::NetPlayer& player, const std::string& text, bool isCommand);
  /// Fills the texts the screen writes itself in the new language.
  void OnLanguageChanged();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // [SECTION] Connection events
  void OnConnect();
  void OnDisconnect(int action);
  void OnRoomsUpdate(const std::vector<engine::RoomInfo>& rooms);
  void OnJoinedRoom(const engine::NetRoom& room);
  void OnJoinRoomFailed();
  void OnCreateRoomFailed();
  void OnLeftRoom();
  void OnPlayerEntered(const engine::NetPlayer& player);
  void OnPlayerLeft(const engine::NetPlayer& player);
  void OnMasterChanged(const engine::NetPlayer& newMaster);
  void OnPlayerPropsUpdate(const engine::NetPlayer& player, const engine::NetProperties& changed);
  void OnRoomPropsUpdate(const engine::NetProperties& changed);

 private:
  void AllViewsOff();
  void ShowRoomList();
  void UpdateButtons();
  void UpdatePlayerCount();
  void EnterPlayer(const engine::NetPlayer& player);
  void BuildRegions();
  void PingRegions();
  void UpdatePingLine();
  engine::Routine RefreshPing();
  engine::Routine WaitForPings();
  bool subscribed_ = false;
  bool pingRunning_ = false;
};

}  // namespace spacetd
