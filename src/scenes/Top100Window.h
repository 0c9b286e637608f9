// Top100Window: the online score lists. In the menu (showAllModes) it has one tab per game mode,
// each showing that mode's board as the scene's scores component delivers it; in a game scene it
// shows the board of the running first campaign or survival difficulty. Rows are made from
// templates into one scrolling content area and reused by position, a hundred at most; the
// local player's rows are highlighted. While a list loads it shows a spinner, and a failed list the failed look.
#pragma once
#include <string>
#include <vector>

#include "multiplayer/ScriptableNetMode.h"
#include "leaderboards/DreamloPlayer.h"
#include "leaderboards/EGameModes.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace spacetd {

class ConstantRotation2;
class DreamloScores;
class GameOverPlayer;
class PlayerScoreUI;
class Top100Item;

class Top100Window : public engine::Component {
  ENGINE_COMPONENT(Top100Window)
 public:
  /// Rows one list shows at most.
  static constexpr size_t kMaxRows = 100;

  // [SECTION] Scene settings
  engine::Ref<DreamloScores> dreamlo;
  engine::Ref<engine::ScrollRect> scrollRect;
  engine::Ref<engine::RectTransform> content;
  /// A text row used as the list's title.
  engine::Ref<engine::Text> titlePrefab;
  engine::Ref<Top100Item> playerPrefab;
  engine::Ref<GameOverPlayer> multiplayerPrefab;
  engine::Ref<PlayerScoreUI> playerC2Prefab;
  bool showAllModes = false;
  engine::Ref<engine::GameObject> loadingArea, textLoading;
  engine::Ref<engine::Image> imageConnecting;
  engine::Color colorUpdating{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
  engine::Color colorFailed{1, 0, 0, 1};
  std::string spriteUpdating, spriteFailed;

  // [SECTION] State
  int difficultIndex = -1;
  engine::Ref<engine::Text> textTitle;
  std::vector<engine::Ref<Top100Item>> listItems;
  std::vector<engine::Ref<GameOverPlayer>> listItems2;
  std::vector<engine::Ref<PlayerScoreUI>> listItems3;
  engine::Ref<ConstantRotation2> constRotation;
  std::vector<DreamloPlayer> listPlayers;
  std::string Player_ID, nickName;
  ERequestStatus playerRatings = ERequestStatus::Initial;
  EGameModes selectedMode = EGameModes::None;
  const ScriptableNetMode* selectedNetMode = nullptr;
  std::string selectedPrefix;

  // [SECTION] Tabs and lists
  void ShowMode2(EGameModes mode);
  void ShowMultiplayer2(const ScriptableNetMode* netMode);
  void ShowMultiplayer(const ScriptableNetMode* netMode);
  void ShowWithPrefix(const std::string& prefix);
  void ShowTable(EGameModes mode);
  void UpdateInfo();
  void SetModeTitle(const ScriptableNetMode& netMode);
  static EGameModes DifficultToGameMode(int difficulty);
  static bool IsModeC2(EGameModes mode) { return mode == EGameModes::Campaign2 || mode == EGameModes::Demo2; }

  void OnScoresUpdated(const std::vector<DreamloPlayer>* players);
  void OnScoresUpdated2(EGameModes mode, const std::vector<DreamloPlayer>* players);

  /// The look the window shows: loading, failed or loaded.
  enum class ELook { Loading, Failed, Loaded };
  ELook look() const { return look_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowLoading();
  void ShowFailed();
  void ShowLoaded();
  void ShowByRatings();
  void SetTitle(int key, EGameModes mode);
  void BeginList(int key, EGameModes mode);
  void EndList();
  void BuildKeyList(int key);
  void BuildModeList(EGameModes mode);
  void BuildPrefixList(const std::string& prefix);
  GameOverPlayer* MultiplayerRow(size_t position);
  PlayerScoreUI* C2Row(size_t position);
  bool IsLocal(const DreamloPlayer& player, bool deviceOnly) const;

  ELook look_ = ELook::Loading;
};

}  // namespace spacetd
