// The top-100 window.
#include "scenes/Top100Window.h"

#include <algorithm>

#include "rounds/PlayerController.h"
#include "frontend/ConstantRotation2.h"
#include "rounds/DynamicSpawner.h"
#include "multiplayer/GameOverWindow.h"
#include "frontend/LanguageManager.h"
#include "campaign2/PlayerScoreUI.h"
#include "core/DeviceIdentity.h"
#include "leaderboards/DreamloScores.h"
#include "leaderboards/Top100Item.h"
#include "platform/ui/RectTransform.h"

namespace spacetd {

namespace {

// Shows a leaderboard window that listens for score deliveries while enabled, keeps the latest
// delivered entries in listPlayers and fills a scroll list from them. Enabling shows the loading
// look, subscribes, then asks for scores; a delivery stores its entries and reruns the show method
// of the selected tab. A show method records the selection first, picks the loading, failed or
// loaded look from a request status, and builds a list only when loaded. The build methods share
// one pattern: hide old rows, filter listPlayers in delivered order up to kMaxRows, reuse pooled
// rows, scroll to the start.
constexpr int kCoopKey = 7;

// Tolerates an empty reference, so a window laid out without one of these optional objects still
// works.
void SetActive(const engine::Ref<engine::GameObject>& object, bool on) {
  if (engine::GameObject* target = object.Get()) target->SetActive(on);
}

}  // namespace

// Maps a survival profile index to its board. Anything outside 0 to 2 gives the campaign board,
// including the -1 that Awake stores when no profile is selected.
EGameModes Top100Window::DifficultToGameMode(int difficulty) {
  switch (difficulty) {
    case 0: return EGameModes::SurviveEasy;
    case 1: return EGameModes::SurviveMedium;
    case 2: return EGameModes::SurviveHard;
    default: return EGameModes::Campaign;
  }
}

// [SECTION] Showing and hiding

void Top100Window::Awake() {
  // The title and row templates are scene objects, so they are hidden here and only their copies
  // are meant to be seen.
  if (engine::Text* title = titlePrefab.Get()) title->gameObject()->SetActive(false);
  if (Top100Item* row = playerPrefab.Get()) row->gameObject()->SetActive(false);
  if (engine::Image* image = imageConnecting.Get()) constRotation = image->gameObject()->GetComponent<ConstantRotation2>();
  // With all modes shown there is no current game to take a difficulty or nickname from; the
  // device's id alone then marks the player's own rows, see IsLocal.
  if (showAllModes) {
    Player_ID = DeviceIdentity::PlayerId();
    return;
  }
  // Stays -1 without a selected profile, which OnScoresUpdated turns into the campaign board.
  difficultIndex = -1;
  if (const DifficultProfile* profile = DynamicSpawner::selectedProfile.get())
    difficultIndex = DynamicSpawner::ProfileIndex(profile->name);
  Player_ID = PlayerController::Player_ID;
  nickName = PlayerController::NickName;
}

void Top100Window::OnEnable() {
  ShowLoading();
  DreamloScores* client = dreamlo.Get();
  if (!client) {
    ShowFailed();
    return;
  }
  // Subscribing comes before any request, so an answer given during the request call itself is
  // still received. The owner argument lets OnDisable remove both handlers at once.
  client->OnScoresUpdated.Subscribe([this](const std::vector<DreamloPlayer>* players) { OnScoresUpdated(players); }, this);
  client->OnScoresUpdated2.Subscribe(
      [this](EGameModes mode, const std::vector<DreamloPlayer>* players) { OnScoresUpdated2(mode, players); }, this);
  // A survival game in this scene refreshes its own board; a profile left selected from an earlier
  // game sends nothing from the menu.
  if (DynamicSpawner::IsSurvival() && DynamicSpawner::Instance()) {
    // A banned player's score is never sent, so no answer would ever come.
    if (client->isBanned()) {
      // The status is stored as well as shown, so a later tab choice through ShowByRatings also
      // ends in the failed look.
      playerRatings = ERequestStatus::Failed;
      ShowFailed();
      return;
    }
    DynamicSpawner::UpdateScores(*client);
    return;
  }
  // Set before the request: an immediate answer writes Processed or Failed, and setting this
  // afterwards would overwrite it. With all modes shown nothing is requested here; ShowMode2 asks
  // for the status of the chosen mode.
  playerRatings = ERequestStatus::InProcess;
  if (!showAllModes) client->RequestGlobalScores(true);
}

// Drops both subscriptions, whose lambdas hold a raw this, so a hidden window gets no deliveries
// and enabling it again does not subscribe twice.
void Top100Window::OnDisable() {
  if (DreamloScores* client = dreamlo.Get()) {
    client->OnScoresUpdated.UnsubscribeOwner(this);
    client->OnScoresUpdated2.UnsubscribeOwner(this);
  }
}

// Sets the picture, its starting rotation and the spinner together, because ShowFailed may have
// changed all three. The list is hidden until ShowLoaded.
void Top100Window::ShowLoading() {
  look_ = ELook::Loading;
  if (engine::Image* image = imageConnecting.Get()) {
    image->sprite = spriteUpdating;
    image->color = colorUpdating;
    image->transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
  }
  if (ConstantRotation2* spinner = constRotation.Get()) spinner->SetEnabled(true);
  SetActive(loadingArea, true);
  SetActive(textLoading, true);
  if (engine::RectTransform* area = content.Get()) area->gameObject()->SetActive(false);
}

void Top100Window::ShowFailed() {
  look_ = ELook::Failed;
  if (ConstantRotation2* spinner = constRotation.Get()) spinner->SetEnabled(false);
  if (engine::Image* image = imageConnecting.Get()) {
    // The spinner is stopped first, then the picture returns to the rotation ShowLoading starts
    // from; otherwise it would freeze at whatever angle it had reached.
    image->transform()->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    image->sprite = spriteFailed;
    image->color = colorFailed;
  }
  // The last built rows stay hidden behind the failed look.
  SetActive(loadingArea, true);
  SetActive(textLoading, false);
  if (engine::RectTransform* area = content.Get()) area->gameObject()->SetActive(false);
}

// The only look that reveals the list. The show methods that go through ShowByRatings test look_
// for Loaded before they build rows.
void Top100Window::ShowLoaded() {
  look_ = ELook::Loaded;
  SetActive(loadingArea, false);
  if (engine::RectTransform* area = content.Get()) area->gameObject()->SetActive(true);
}

// [SECTION] Deliveries

void Top100Window::OnScoresUpdated(const std::vector<DreamloPlayer>* players) {
  if (!players) {
    playerRatings = ERequestStatus::Failed;
    // With all modes shown and no tab chosen yet, the failure is only remembered in playerRatings
    // and appears when a tab is picked.
    if (selectedMode > EGameModes::None || !showAllModes) ShowFailed();
    return;
  }
  // Copied, so switching tabs later can filter the same entries without a new delivery.
  listPlayers = *players;
  playerRatings = ERequestStatus::Processed;
  // The order of these tests matters: a ship campaign or multiplayer mode is also above None, so
  // the plain table must come last. With no mode selected nothing is drawn.
  if (!showAllModes) {
    ShowTable(DifficultToGameMode(difficultIndex));
  } else if (IsModeC2(selectedMode)) {
    ShowWithPrefix(selectedPrefix);
  } else if (selectedMode >= EGameModes::WarpGates_2 && selectedNetMode) {
    ShowMultiplayer(selectedNetMode);
  } else if (selectedMode > EGameModes::None) {
    ShowTable(selectedMode);
  }
}

void Top100Window::OnScoresUpdated2(EGameModes mode, const std::vector<DreamloPlayer>* players) {
  // An answer for a tab the player has since left is dropped, so it can't replace the list now on
  // screen.
  if (mode != selectedMode) return;
  if (!players) {
    playerRatings = ERequestStatus::Failed;
    if (mode > EGameModes::None) ShowFailed();
    return;
  }
  listPlayers = *players;
  ShowMode2(mode);
}

// [SECTION] Tabs

void Top100Window::ShowMode2(EGameModes mode) {
  // Selected before the status is asked, because an answer arriving inside GetModeStatus is
  // compared with selectedMode in OnScoresUpdated2. This path uses the client's status for the
  // mode, not playerRatings.
  selectedMode = mode;
  DreamloScores* client = dreamlo.Get();
  ERequestStatus status = client ? client->GetModeStatus(mode) : ERequestStatus::Failed;
  // The request may have answered at once (a packaged board) and built the list already.
  if (selectedMode != mode) return;
  if (status == ERequestStatus::Failed) return ShowFailed();
  if (status != ERequestStatus::Processed) return ShowLoading();
  // Without a list from the client, the entries already in listPlayers are used, such as those
  // OnScoresUpdated2 has just stored.
  if (client && client->totalPlayers()) listPlayers = *client->totalPlayers();
  ShowLoaded();
  BuildModeList(mode);
}

void Top100Window::ShowMultiplayer2(const ScriptableNetMode* netMode) {
  // Must be set before ShowMode2, since the title and the rows' last argument are read from it
  // during the build.
  selectedNetMode = netMode;
  ShowMode2(EGameModes::RuzeRidiva);
}

// Chooses the look from playerRatings, the status of the shared board; a status that is neither
// Failed nor Processed counts as loading.
void Top100Window::ShowByRatings() {
  if (playerRatings == ERequestStatus::Failed) ShowFailed();
  else if (playerRatings != ERequestStatus::Processed) ShowLoading();
  else ShowLoaded();
}

void Top100Window::ShowMultiplayer(const ScriptableNetMode* netMode) {
  if (!netMode) return;
  selectedNetMode = netMode;
  // The mode is the lobby mode plus 5 and the list key is the lobby mode plus 3, so the key is
  // again the mode minus 2, as in ShowTable. Lobby mode 4 gives mode 9 and key 7, which is
  // kCoopKey.
  selectedMode = static_cast<EGameModes>(static_cast<int>(netMode->lobbyMode) + 5);
  ShowByRatings();
  if (look_ == ELook::Loaded) BuildKeyList(static_cast<int>(netMode->lobbyMode) + 3);
}

// The prefix is kept so that a delivery arriving after the tab was chosen can rebuild the same
// list.
void Top100Window::ShowWithPrefix(const std::string& prefix) {
  selectedMode = EGameModes::Campaign2;
  selectedPrefix = prefix;
  ShowByRatings();
  if (look_ == ELook::Loaded) BuildPrefixList(prefix);
}

void Top100Window::ShowTable(EGameModes mode) {
  if (mode < EGameModes::Campaign) return;
  selectedMode = mode;
  // Cleared so that BuildKeyList does not pass these rows off as multiplayer ones.
  selectedNetMode = nullptr;
  ShowByRatings();
  // Entries are filed under the mode's number minus 2, so a mode numbered 3 lists the entries with
  // key 1.
  if (look_ == ELook::Loaded) BuildKeyList(static_cast<int>(mode) - 2);
}

void Top100Window::SetModeTitle(const ScriptableNetMode& netMode) {
  if (engine::Text* title = textTitle.Get()) title->text = netMode.GetModeName();
}

// [SECTION] Lists

void Top100Window::SetTitle(int key, EGameModes mode) {
  engine::Text* title = textTitle.Get();
  if (!title) return;
  const LanguageProfileMenu& texts = LanguageManager::MenuTexts();
  if (key == 0 || mode == EGameModes::SurviveEasy) title->text = texts.titleSurvivalMode + " " + texts.butRelaxing + ":";
  else if (key == 1 || mode == EGameModes::SurviveMedium) title->text = texts.titleSurvivalMode + " " + texts.butHard + ":";
  else if (key == 2 || mode == EGameModes::SurviveHard) title->text = texts.titleSurvivalMode + " " + texts.butExtreme + ":";
  else if (key == kCoopKey || mode == EGameModes::RuzeRidiva) {
    if (selectedNetMode) title->text = selectedNetMode->GetModeName();
  } else {
    title->text = texts.titleCampaignMode + ":";
  }
  // Named after its text, with "_" for spaces so that paths to it stay one word.
  std::string name = title->text;
  std::replace(name.begin(), name.end(), ' ', '_');
  title->gameObject()->name = name;
}

// Prepares the area for a new list. The title is copied from its template once, when none exists,
// and placed first so it stands above the rows.
void Top100Window::BeginList(int key, EGameModes mode) {
  engine::RectTransform* area = content.Get();
  if (!textTitle && area && titlePrefab) {
    engine::GameObject* copy = engine::Instantiate(titlePrefab->gameObject(), &area->gameObject()->transform(), false);
    textTitle = copy->GetComponent<engine::Text>();
    copy->transform().SetAsFirstSibling();
  }
  SetTitle(key, mode);
  if (engine::Text* title = textTitle.Get()) title->gameObject()->SetActive(true);
  // Rows of both pools are hidden, since the previous list may have been longer or of the other
  // row kind.
  for (auto& row : listItems2)
    if (GameOverPlayer* item = row.Get()) item->gameObject()->SetActive(false);
  for (auto& row : listItems3)
    if (PlayerScoreUI* item = row.Get()) item->gameObject()->SetActive(false);
}

void Top100Window::EndList() {
  if (engine::ScrollRect* scroll = scrollRect.Get()) {
    // Movement is stopped first, or leftover scrolling would carry the new list away from its top,
    // which is position 1.
    scroll->StopMovement();
    scroll->SetVerticalNormalizedPosition(1);
  }
}

// The device id must match in every case. The nickname counts only on a single-mode board when
// deviceOnly is false: the same device under another nickname is then not marked, but is with
// deviceOnly.
bool Top100Window::IsLocal(const DreamloPlayer& player, bool deviceOnly) const {
  if (player.device_id != Player_ID) return false;
  return deviceOnly || showAllModes || player.nickName == nickName;
}

// Returns the pooled row for a zero-based position, creating it if its slot is empty. Gives null
// when the template or the list area is missing, which callers must check.
GameOverPlayer* Top100Window::MultiplayerRow(size_t position) {
  if (position < listItems2.size() && listItems2[position]) return listItems2[position].Get();
  GameOverPlayer* prefab = multiplayerPrefab.Get();
  engine::RectTransform* area = content.Get();
  if (!prefab || !area) return nullptr;
  engine::GameObject* copy = engine::Instantiate(prefab->gameObject(), &area->gameObject()->transform(), false);
  copy->name = "Row" + std::to_string(position + 1);
  auto* row = copy->GetComponent<GameOverPlayer>();
  // Taking the larger size keeps the later rows in the pool when an empty slot in the middle is
  // refilled.
  listItems2.resize(std::max(listItems2.size(), position + 1));
  listItems2[position] = row;
  return row;
}

// Works like MultiplayerRow but on its own pool, because these rows carry a different component.
PlayerScoreUI* Top100Window::C2Row(size_t position) {
  if (position < listItems3.size() && listItems3[position]) return listItems3[position].Get();
  PlayerScoreUI* prefab = playerC2Prefab.Get();
  engine::RectTransform* area = content.Get();
  if (!prefab || !area) return nullptr;
  engine::GameObject* copy = engine::Instantiate(prefab->gameObject(), &area->gameObject()->transform(), false);
  copy->name = "ShipRow" + std::to_string(position + 1);
  auto* row = copy->GetComponent<PlayerScoreUI>();
  listItems3.resize(std::max(listItems3.size(), position + 1));
  listItems3[position] = row;
  return row;
}

// Lists entries without a prefix whose difficultIndex equals the key. Only matches advance the
// position: keys 0, 1, 0 listed for key 0 give ranks 1 and 2. Nothing is sorted here, so ranks
// follow the delivered order.
void Top100Window::BuildKeyList(int key) {
  BeginList(key, EGameModes::None);
  size_t position = 0;
  for (const DreamloPlayer& player : listPlayers) {
    if (position >= kMaxRows) break;
    if (player.difficultIndex != key || !player.prefix.empty()) continue;
    if (GameOverPlayer* row = MultiplayerRow(position))
      row->Init(static_cast<int>(position) + 1, player, IsLocal(player, false), selectedNetMode != nullptr);
    ++position;
  }
  EndList();
}

void Top100Window::BuildModeList(EGameModes mode) {
  // A net mode left from an earlier tab would otherwise reach the rows through the last Init
  // argument.
  if (mode != EGameModes::RuzeRidiva) selectedNetMode = nullptr;
  BeginList(-100, mode);
  size_t position = 0;
  for (const DreamloPlayer& player : listPlayers) {
    if (position >= kMaxRows) break;
    if (player.mode != mode) continue;
    if (IsModeC2(mode)) {
      // These rows receive the zero-based position and match the player by device alone, while the
      // other kind receives a rank from 1: the third match passes 2 here and 3 below.
      if (PlayerScoreUI* row = C2Row(position)) row->Init(static_cast<int>(position), IsLocal(player, true), player);
    } else if (GameOverPlayer* row = MultiplayerRow(position)) {
      row->Init(static_cast<int>(position) + 1, player, IsLocal(player, false), selectedNetMode != nullptr);
    }
    ++position;
  }
  EndList();
}

// Entries with an empty prefix are skipped even when the requested prefix is empty, so that case
// gives an empty list.
void Top100Window::BuildPrefixList(const std::string& prefix) {
  BeginList(-100, EGameModes::Campaign2);
  size_t position = 0;
  for (const DreamloPlayer& player : listPlayers) {
    if (position >= kMaxRows) break;
    if (player.prefix.empty() || player.prefix != prefix) continue;
    if (PlayerScoreUI* row = C2Row(position)) row->Init(static_cast<int>(position), IsLocal(player, true), player);
    ++position;
  }
  EndList();
}

// Works on the Top100Item rows in listItems, apart from the two pools the build methods use, and
// takes entries of the current difficultIndex. Here n is both the row's slot and its rank minus
// one.
void Top100Window::UpdateInfo() {
  size_t n = 0;
  for (const DreamloPlayer& player : listPlayers) {
    if (n >= kMaxRows) break;
    if (player.difficultIndex != difficultIndex) continue;
    const bool isLocal = player.device_id == Player_ID && player.nickName == nickName;
    if (n < listItems.size() && listItems[n]) {
      listItems[n]->SetHighlight(isLocal);
    } else if (Top100Item* prefab = playerPrefab.Get(); prefab && content) {
      engine::GameObject* copy = engine::Instantiate(prefab->gameObject(), &content->gameObject()->transform(), false);
      auto* item = copy->GetComponent<Top100Item>();
      listItems.resize(n + 1);
      listItems[n] = item;
      item->SetInfo(static_cast<int>(n) + 1, player, IsLocal(player, false));
    }
    ++n;
  }
}

}  // namespace spacetd
