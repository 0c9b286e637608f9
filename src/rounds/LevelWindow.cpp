// LevelWindow, LevelItem and RoundItem.
#include "rounds/LevelWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "rounds/PlayerController.h"
#include "core/SoundManager.h"
#include "frontend/ConstantRotation2.h"
#include "frontend/LanguageManager.h"
#include "leaderboards/DreamloScores.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/ui/RectTransform.h"
#include "rounds/FadeToLevel.h"
#include "rounds/LevelLibrary.h"
#include "rounds/LevelProfile.h"
#include "rounds/LevelStatsManager.h"
#include "rounds/PlayerUI.h"
#include "rounds/TransitionWindow.h"
#include "rounds/WaveSpawner.h"

namespace spacetd {

namespace {

// Runs the level and round select window. On first opening it copies a template into one block per
// level and one button per round; each later opening refreshes those copies from the saved
// statistics and the furthest reached round. A tap goes from the button to the window, which drops
// the previous selection, decides whether the play button shows and fills the details. The play
// button writes the chosen indices into WaveSpawner and closes the window, and the closing step
// picks what follows. Scores fetched online arrive through a callback, are merged into the
// statistics and repaint stars and details.
void SetText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* shown = label.Get()) shown->text = text;
}

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

std::string Percent(float accuracy) { return std::to_string(static_cast<int>(std::lround(accuracy * 100))) + "%"; }

// Formats seconds as minutes and two-digit seconds, dropping fractions: 125.9 becomes "2:05".
// Negative, NaN and infinite times show as "0:00", since converting NaN or infinity to int is
// undefined in C++.
std::string Clock(float time) {
  int whole = time > 0 && std::isfinite(time) ? static_cast<int>(time) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
  return text;
}

// Blends all four channels linearly. t is not clamped here, so callers have to keep it within 0 to
// 1.
engine::Color Lerp(const engine::Color& a, const engine::Color& b, float t) {
  return engine::Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

}  // namespace

// [SECTION] Round button

void RoundItem::Init(LevelWindow* window, int levelIndex, int roundInLevel, int globalIndex) {
  levelWindow_ = window;
  level = levelIndex;
  round = roundInLevel;
  roundIndex = globalIndex;
  gameObject()->name = "ButtonRound" + std::to_string(globalIndex);
  SetText(textRound, std::to_string(roundInLevel + 1));
  // The share of the animation covered by one step: a delay of 0.05 over an animationTime of 1
  // gives 0.05, so about twenty steps. Without a window or a positive time the share is 1 and the
  // flash ends almost at once.
  delayTotal = window && window->animationTime > 0 ? delay / window->animationTime : 1;
  if (engine::Button* tap = button.Get()) {
    engine::Ref<RoundItem> self = this;
    tap->onClick.Subscribe([self] {
      if (RoundItem* item = self.Get()) item->Select(false);
    }, this);
  }
}

// Brings the button to a resting, deselected state on each opening. The statistics pointer is
// kept, because UpdateStarsInfo reads through it again once the online table has arrived.
void RoundItem::UpdateInfo(const RoundStatsPtr& stats, bool isLocked) {
  locked = isLocked;
  stats_ = stats;
  progress = 0;
  selected_ = false;
  if (engine::Button* tap = button.Get()) tap->SetInteractable(!locked);
  Show(objLock, locked);
  // A locked round hides stars and score even if a result is stored for it.
  const bool ownBest = !locked && stats && stats->myBest;
  if (engine::Transform* stars = objStars.Get()) stars->gameObject()->SetActive(ownBest);
  if (engine::Text* score = textScore.Get()) score->gameObject()->SetActive(ownBest);
  Paint();
  if (ownBest) {
    ShowStars(LevelStatsManager::GetCampaignStars(level, round, *stats->myBest));
    SetText(textScore, std::to_string(stats->myBest->score));
  }
  gameObject()->SetActive(true);
}

void RoundItem::UpdateStarsInfo(int) {
  if (!locked && stats_ && stats_->myBest) ShowStars(LevelStatsManager::GetCampaignStars(level, round, *stats_->myBest));
}

void RoundItem::ShowStars(int amount) { LevelWindow::ShowStars(objStars.Get(), amount); }

// Draws the current progress, where 0 is deselected and 1 is selected. With scaleSelected at 1.3,
// a progress of 0.5 gives a scale of 1.15 and the colour halfway between the two.
void RoundItem::Paint() {
  LevelWindow* window = levelWindow_.Get();
  if (!window) return;
  if (engine::Image* flash = imageFlash.Get()) flash->color = Lerp(window->colorDeselected, window->colorSelected, progress);
  if (engine::RectTransform* rect = rectFlash.Get()) {
    float scale = 1 + (window->scaleSelected - 1) * progress;
    rect->transform()->SetLocalScale({scale, scale, 1});
  }
}

void RoundItem::Select(bool skipAnimation) {
  LevelWindow* window = levelWindow_.Get();
  // A repeated tap does nothing, but the call with true always goes through, so that the window
  // can restore the full selected look on opening.
  if (!skipAnimation && selected_) return;
  // This comes before selected_ is set, because the previous selection may be this very button and
  // would otherwise be switched off again.
  if (window) window->DeselectRound();
  selected_ = true;
  if (window) window->SetSelected(this);
  if (skipAnimation) {
    progress = 1;
    Paint();
  } else if (!IsRunning(flash_)) {
    // Started only when no Flash is running. A running one reads selected_ at every step, so it
    // turns round by itself from wherever progress stands.
    flash_ = StartRoutine(Flash());
  }
}

void RoundItem::Deselect(bool skipAnimation) {
  if (skipAnimation) {
    selected_ = false;
    progress = 0;
    Paint();
    return;
  }
  if (!selected_) return;
  selected_ = false;
  // A button hidden with its window starts no routine; UpdateInfo resets its progress to 0 at the
  // next opening.
  if (!IsRunning(flash_) && gameObject()->activeInHierarchy()) flash_ = StartRoutine(Flash());
}

// Moves progress up or down by delayTotal every delay seconds, following selected_ as it is at
// that moment. One routine therefore serves both directions, and a quick change of selection
// reverses it without a jump.
engine::Routine RoundItem::Flash() {
  for (;;) {
    progress += selected_ ? delayTotal : -delayTotal;
    if (progress > 1 || progress < 0) {
      // The last step overshoots the range, so progress is pinned to the exact end before the
      // final paint.
      progress = progress > 1 ? 1.0f : 0.0f;
      Paint();
      // Clearing the handle lets the next Select or Deselect start a new routine.
      flash_ = {};
      co_return;
    }
    Paint();
    co_await engine::Wait::Seconds(delay);
  }
}

// [SECTION] Level block

void LevelItem::Init(LevelWindow* window, int levelIndex, LevelProfile* profile, int firstRound) {
  levelWindow_ = window;
  level = levelIndex;
  profile_ = profile;
  lastRoundIndex = firstRound;
  const int rounds = profile ? std::max(0, profile->maxRounds) : 0;
  // The object's name doubles as the heading: UpdateInfo copies it into textLevelName.
  gameObject()->name = LanguageManager::GameTexts().titleLevel + " " + std::to_string(levelIndex + 1) + " - " +
                       (profile ? profile->localization.GetText() : std::string());
  // Rounds up to full rows of five: 12 rounds give 11 / 5 + 1 = 3 rows. A level without rounds
  // still takes the height of one row.
  const int rows = rounds > 0 ? (rounds - 1) / 5 + 1 : 1;
  if (auto* rect = engine::RectTransform::Of(gameObject())) {
    engine::Vector2 size = rect->sizeDelta();
    // With the default sizes, three rows take 48 + 3 * 96 + 2 * 12 = 360. InitLevels reads this
    // height back to place the next block.
    size.y = headerHeight + cellSize.y * static_cast<float>(rows) + spacing * static_cast<float>(rows - 1);
    rect->SetSizeDelta(size);
  }
  engine::GameObject* source = roundTemplate.Get();
  // The template is switched off before it is copied, and each copy is switched on by its own
  // UpdateInfo.
  if (source) source->SetActive(false);
  for (int round = 0; round < rounds && source; ++round) {
    engine::GameObject* copy = engine::Instantiate(source, roundContainer.Get() ? roundContainer.Get() : transform(), false);
    auto* item = copy->GetComponent<RoundItem>();
    if (!item) continue;
    // Five to a row, left to right and top to bottom under the level's name.
    if (auto* rect = engine::RectTransform::Of(copy))
      rect->SetAnchoredPosition({(static_cast<float>(round % 5) - 2) * (cellSize.x + spacing),
                                 -headerHeight - cellSize.y * 0.5f - static_cast<float>(round / 5) * (cellSize.y + spacing)});
    item->Init(window, levelIndex, round, round + firstRound);
    roundList.push_back(item);
  }
}

void LevelItem::UpdateInfo(bool forceUnlock) {
  SetText(textLevelName, gameObject()->name);
  LevelStats& stats = LevelStatsManager::GetCampaignStats().GetLevelStats(level);
  const bool refused = profile_ && profile_->refused;
  for (const auto& entry : roundList) {
    RoundItem* item = entry.Get();
    if (!item) continue;
    // With the furthest point at level 2, round 4, all rounds of levels 0 and 1 are open, level 2
    // is open up to round 4, and everything later is locked.
    bool locked = level > WaveSpawner::maxLevelIndex ||
                  (level == WaveSpawner::maxLevelIndex && item->round > WaveSpawner::maxRoundIndex);
    // A level that could not be read keeps its place but offers nothing to play.
    if (refused) locked = true;
    stats.GetRoundStats(item->round);
    // forceUnlock lifts the progress lock but not the one on a refused level.
    item->UpdateInfo(stats.roundList[static_cast<size_t>(std::max(0, item->round))], locked && (!forceUnlock || refused));
  }
  gameObject()->SetActive(true);
}

void LevelItem::UpdateRoundStars(int difficult) {
  for (const auto& entry : roundList)
    if (RoundItem* item = entry.Get()) item->UpdateStarsInfo(difficult);
}

// Returns null for an index outside the list, which OnEnable relies on when the current round has
// no button.
RoundItem* LevelItem::GetRound(int index) const {
  if (index < 0 || index >= static_cast<int>(roundList.size())) return nullptr;
  return roundList[static_cast<size_t>(index)].Get();
}

// [SECTION] The window

void LevelWindow::Awake() {
  library_ = LevelLibrary::GetInstance();
  if (!library_) {
    engine::Log::Warning("LevelLibrary not found for LevelWindow! disabled LevelWindow");
    SetEnabled(false);
  }
  if (engine::GameObject* details = objDetails.Get()) details->SetActive(false);
}

// Builds the blocks once, from the first OnEnable. built_ is set before the checks, so a missing
// template or library is not tried again on later openings.
void LevelWindow::InitLevels() {
  built_ = true;
  engine::GameObject* source = levelTemplate.Get();
  LevelLibrary* levels = library_.Get();
  if (!source || !levels) return;
  source->SetActive(false);
  // Two running sums: total is the global index of the next level's first round, and y is the
  // distance from the top to the next block.
  int total = 0;
  float y = 0;
  for (int i = 0; i < levels->Count(); ++i) {
    engine::GameObject* copy = engine::Instantiate(source, levelContainer.Get(), false);
    auto* block = copy->GetComponent<LevelItem>();
    if (!block) continue;
    LevelProfile* profile = levels->GetLevel(i);
    block->Init(this, i, profile, total);
    if (auto* rect = engine::RectTransform::Of(copy)) {
      rect->SetAnchoredPosition({0, -y});
      // Blocks are stacked downwards with a gap of 16, so a block 360 high puts the next one 376
      // further down.
      y += rect->sizeDelta().y + 16;
    }
    total += profile ? std::max(0, profile->maxRounds) : 0;
    levelList.push_back(block);
  }
  if (engine::ScrollRect* scroll = scrollRect.Get(); scroll && scroll->content) {
    engine::Vector2 size = scroll->content->sizeDelta();
    size.y = y;
    scroll->content->SetSizeDelta(size);
  }
}

void LevelWindow::OnEnable() {
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
  PlayerUI::ShowRoundInfo(false);
  if (!built_) InitLevels();
  for (const auto& block : levelList)
    if (LevelItem* item = block.Get()) item->UpdateInfo(devMode);

  LevelLibrary* levels = library_.Get();
  const int count = levels ? levels->Count() : 0;
  // Turns a level and round into a global index by adding the rounds of all earlier levels. With
  // levels of 10 and 15 rounds, level 2, round 3 becomes 10 + 15 + 3 = 28.
  auto globalIndex = [&](int level, int round) {
    int index = round;
    for (int i = 0; i < level && i < count; ++i) index += std::max(0, levels->GetLevel(i)->maxRounds);
    return index;
  };
  // After the last level is finished, the furthest level can lie past the catalogue. The furthest
  // round is then the last round of the last level.
  if (count > 0 && WaveSpawner::maxLevelIndex >= count)
    PlayerRoundIndex = globalIndex(count - 1, std::max(0, levels->GetLevel(count - 1)->maxRounds - 1));
  else
    PlayerRoundIndex = globalIndex(WaveSpawner::maxLevelIndex, WaveSpawner::maxRoundIndex);

  const int level = WaveSpawner::levelIndex;
  RoundItem* current = nullptr;
  if (level >= 0 && level < static_cast<int>(levelList.size()))
    if (LevelItem* block = levelList[static_cast<size_t>(level)].Get()) current = block->GetRound(WaveSpawner::roundIndex);
  if (current)
    current->Select(true);
  else
    DeselectRound();

  if (count > 0) {
    // A current level outside the catalogue scrolls to the last round of the last level.
    const bool beyond = level >= count || level < 0;
    const int shownLevel = beyond ? count - 1 : level;
    const int roundMax = std::max(0, levels->GetLevel(shownLevel)->maxRounds);
    const int round = beyond ? std::max(0, roundMax - 1) : WaveSpawner::roundIndex;
    // The level is passed as a fraction of the list: level 2 of 4 gives 0.5. An empty list divides
    // by 1 instead of 0.
    StartRoutine(UpdateScroll(static_cast<float>(shownLevel) / static_cast<float>(levelList.empty() ? 1 : levelList.size()),
                              round, roundMax));
  }

  if (engine::Image* connected = imageConnected.Get()) connected->gameObject()->SetActive(false);
  if (!dreamloScores_)
    if (PlayerController* hub = PlayerController::instance()) dreamloScores_ = hub->Dreamlo;
  if (engine::Image* connecting = imageConnecting.Get()) {
    // An earlier opening may have left the failure sprite, its colour and a stopped spin, so the
    // icon is fully reset.
    connecting->sprite = spriteUpdating;
    connecting->color = colorUpdating;
    connecting->transform()->SetLocalRotation(engine::Quaternion());
    connecting->gameObject()->SetActive(true);
    if (auto* spin = connecting->gameObject()->GetComponent<ConstantRotation2>()) spin->SetEnabled(true);
  }
  if (DreamloScores* client = dreamloScores_.Get()) {
    // The subscription precedes the request, so that even an immediate answer is heard. OnDisable
    // removes it by owner, which keeps reopenings from piling up handlers.
    client->OnTableUpdated.Subscribe([this](const std::vector<DreamloScore>* table) { OnTableUpdated(table); }, this);
    client->RequestScoreTable();
  } else {
    OnTableUpdated(nullptr);
  }
  isLevelChanging = false;
}

void LevelWindow::OnDisable() {
  if (DreamloScores* client = dreamloScores_.Get()) client->OnTableUpdated.UnsubscribeOwner(this);
  // Only a close of the window itself moves on; the scene's end takes the window with it.
  if (gameObject()->activeSelf()) return;
  // On a change of level the fader takes over and the round info is not shown again from here.
  // Without a fader the close ends like any other.
  if (isLevelChanging) {
    if (FadeToLevel* fade = fader.Get()) {
      fade->ChangeEnviroment(WaveSpawner::levelIndex, WaveSpawner::roundIndex);
      return;
    }
  }
  PlayerUI::ShowRoundInfo(true);
}

void LevelWindow::DeselectRound() {
  if (RoundItem* previous = selectedRound_.Get()) previous->Deselect(false);
  selectedRound_ = nullptr;
  Show(objButtonSelect, false);
}

void LevelWindow::SetSelected(RoundItem* round) {
  selectedRound_ = round;
  // Playable rounds are the last limitRounds up to the furthest one. With the furthest at 12 and a
  // limit of 5, 7 < roundIndex leaves 8 to 12; the locked flag bounds the upper end. devMode lifts
  // the lower bound.
  Show(objButtonSelect, round && !round->locked && (devMode || PlayerRoundIndex - limitRounds < round->roundIndex));
  ShowDetails(round ? round->Stats() : nullptr);
}

// Shows the first stars children and hides the rest. A number above the child count shows them
// all, and zero or less shows none.
void LevelWindow::ShowStars(engine::Transform* layout, int stars) {
  if (!layout) return;
  for (int i = 0; i < layout->childCount(); ++i) layout->GetChild(i)->gameObject()->SetActive(i < stars);
}

void LevelWindow::ShowDetails(const RoundStatsPtr& stats) {
  engine::GameObject* details = objDetails.Get();
  if (!stats || !stats->best) {
    if (details) details->SetActive(false);
    return;
  }
  if (details) details->SetActive(true);
  const RoundStat& best = *stats->best;
  // The online best always gets three stars; the player's own stars below are worked out relative
  // to the round's statistics.
  ShowStars(objBestStars.Get(), 3);
  SetText(textBestNickname, best.nickName.value_or(""));
  Show(objBestFlash, best.device_id.value_or("") == PlayerController::Player_ID);
  SetText(textBestScore, std::to_string(best.score));
  SetText(textBestKills, std::to_string(best.killed));
  SetText(textBestAccuracy, Percent(best.accuracy));
  SetText(textBestTime, Clock(best.time));
  const bool own = stats->myBest != nullptr;
  Show(objMyBest, own);
  Show(objMyBestFlash, own);
  for (const auto* label : {&textMyBestNickname, &textLastScore, &textLastKills, &textLastAccuracy, &textLastTime})
    if (engine::Text* text = label->Get()) text->gameObject()->SetActive(own);
  if (engine::Transform* stars = objLastStars.Get()) stars->gameObject()->SetActive(own);
  if (!own) return;
  const RoundStat& mine = *stats->myBest;
  SetText(textMyBestNickname, mine.nickName.value_or(""));
  ShowStars(objLastStars.Get(), LevelStatsManager::GetRoundStars(mine, *stats));
  SetText(textLastScore, std::to_string(mine.score));
  SetText(textLastKills, std::to_string(mine.killed));
  SetText(textLastAccuracy, Percent(mine.accuracy));
  SetText(textLastTime, Clock(mine.time));
}

// Plays the selected round. Choosing the round already in progress only closes the window. The
// limitRounds range is not tested here, because SetSelected hides the button outside it.
void LevelWindow::ButtonSelect() {
  SoundManager* sound = SoundManager::GetInstance();
  RoundItem* round = selectedRound_.Get();
  if (!round || round->locked) {
    if (sound) sound->PlayNegative();
    return;
  }
  if (sound) sound->PlayButtonClick();
  isLevelChanging = round->level != WaveSpawner::levelIndex;
  if (!isLevelChanging && round->round == WaveSpawner::roundIndex) {
    gameObject()->SetActive(false);
    return;
  }
  // The indices must be written before the window closes, because OnDisable passes them to the
  // fader.
  WaveSpawner::levelIndex = round->level;
  WaveSpawner::roundIndex = round->round;
  PlayerUI::UpdateRoundInfo();
  // The level's opening transition is started here only for round 0 of the level already loaded; a
  // change of level goes through the fader instead.
  const bool levelStart = !isLevelChanging && round->round == 0;
  gameObject()->SetActive(false);
  if (levelStart)
    if (TransitionWindow* window = transition.Get()) window->Activate(true, WaveSpawner::levelIndex);
}

// Receives the online table, with null standing for failure. An empty table still counts as a
// connection but leaves the statistics untouched.
void LevelWindow::OnTableUpdated(const std::vector<DreamloScore>* table) {
  engine::Image* connecting = imageConnecting.Get();
  if (connecting)
    if (auto* spin = connecting->gameObject()->GetComponent<ConstantRotation2>()) spin->SetEnabled(false);
  if (!table) {
    if (connecting) {
      connecting->sprite = spriteFailed;
      connecting->color = colorFailed;
      connecting->transform()->SetLocalRotation(engine::Quaternion());
    }
    return;
  }
  if (engine::Image* connected = imageConnected.Get()) connected->gameObject()->SetActive(true);
  if (connecting) connecting->gameObject()->SetActive(false);
  difficultIndex = -1;
  if (table->empty()) return;
  for (const DreamloScore& entry : *table)
    if (entry.isCampaign) LevelStatsManager::UpdateBestCampaignRound(entry.level, entry.round, entry.GetAsStat(), false);
  LevelStatsManager::Save();
  // New online bests can change how many stars the player's own results earn, so the buttons and
  // the open details are redrawn after the merge.
  for (const auto& block : levelList)
    if (LevelItem* item = block.Get()) item->UpdateRoundStars(difficultIndex);
  if (RoundItem* selected = selectedRound_.Get()) ShowDetails(selected->Stats());
}

float LevelWindow::ScrollOffset(float fLevel, int round, int roundMax, float contentHeight) const {
  // One row of five rounds per step; a level of fewer than ten rounds has no second row to
  // spread over, so it scrolls by whole rows.
  const int rows = roundMax / 5 - 1;
  // With 20 rounds, rows is 3 and a step is 164 / 3, about 54.7. Round 12 lies in row 2, which
  // adds about 109 to the level's offset.
  const float step = rows > 0 ? rowHeight / static_cast<float>(rows) : rowHeight;
  return fLevel * contentHeight + static_cast<float>(round / 5) * step;
}

engine::Routine LevelWindow::UpdateScroll(float fLevel, int round, int roundMax) {
  // The position is set one frame after opening, when the content has had a frame to settle.
  co_await engine::Wait::NextFrame();
  engine::ScrollRect* scroll = scrollRect.Get();
  engine::RectTransform* content = scroll ? scroll->content.Get() : nullptr;
  if (!content) co_return;
  engine::Vector2 position = content->anchoredPosition();
  position.y = ScrollOffset(fLevel, round, roundMax, content->sizeDelta().y);
  content->SetAnchoredPosition(position);
  // Ends any leftover scrolling motion that would carry the content away from the new position.
  scroll->StopMovement();
}

}  // namespace spacetd
