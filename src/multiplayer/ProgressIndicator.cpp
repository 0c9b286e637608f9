// ProgressIndicator and NetAnimateScores.
#include "multiplayer/ProgressIndicator.h"

#include <algorithm>
#include <cmath>

#include "core/GameLog.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/Network.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace spacetd {

// Runs a fading progress bar with a caption, and a label that counts towards the local player's
// score. For the bar, SetValue stores the target and refreshes the caption, while FixedUpdate
// eases two trailing factors towards it and Draw places the graphics from them. Show and Hide
// start one fade routine at a time, and the object is switched off only when a fade-out ends.
// State and SetState pack value and visibility into one byte.
engine::Ref<ProgressIndicator> ProgressIndicator::instance_;

ProgressIndicator* ProgressIndicator::GetInstance() {
  if (!instance_) {
    auto found = engine::World::FindObjectsOfType<ProgressIndicator>(true);
    if (!found.empty()) instance_ = found.front();
  }
  return instance_.Get();
}

void ProgressIndicator::Awake() {
  valueSubscription_ = OnValueChanged.Subscribe([this] { RefreshCaption(); }, this);
  if (!instance_) {
    Initialise();
    instance_ = this;
    gameObject()->SetActive(false);
  }
}

void ProgressIndicator::OnDestroy() {
  OnValueChanged.Unsubscribe(valueSubscription_);
  // Another indicator may hold the shared reference, so only its holder clears it.
  if (instance_.Get() == this) instance_ = nullptr;
}

void ProgressIndicator::Initialise() {
  if (!group) group = GetComponent<engine::CanvasGroup>();
  // Only the master creates the networked indicator, so the players do not each add one to the
  // room.
  if (!netIndicatorPrefab.empty() && Network::HasClient() && Network::Client().InRoom() &&
      Network::Client().IsMasterClient())
    Network::Client().Instantiate(netIndicatorPrefab, {}, {});
}

void ProgressIndicator::OnEnable() {
  IsHiding = false;
  // Both factors jump to the current value, so a reopened bar does not sweep from where it last
  // stood.
  hFactor = hFactor2 = value_;
  Draw();
  StartFade(true);
}

// Switching the object off in mid-fade must not leave it marked as hiding, or Hide and SetState
// would return early.
void ProgressIndicator::OnDisable() { IsHiding = false; }

void ProgressIndicator::FixedUpdate() {
  // The second factor chases the first. With both speeds 0.5, a value of 1 and a start at 0, the
  // first step gives 0.5 and 0.25, the next 0.75 and 0.5.
  hFactor += addSpeed * (value_ - hFactor);
  hFactor2 += fillSpeed * (hFactor - hFactor2);
  Draw();
}

void ProgressIndicator::Draw() {
  // The fill reaches the smaller factor and the band spans the gap up to the larger, whichever way
  // the value moves.
  const float lo = std::min(hFactor, hFactor2), hi = std::max(hFactor, hFactor2);
  if (engine::RectTransform* band = handle.Get()) {
    band->SetAnchors({lo, 0}, {hi, 1});
    band->SetSizeDelta({0, 0});
    band->SetAnchoredPosition({0, 0});
  }
  if (engine::Image* fill = fillImage.Get()) fill->SetFillAmount(lo);
}

void ProgressIndicator::SetValue(float value) {
  // NaN and both infinities become 0, while finite values are clamped, so 1.7 becomes 1.
  value_ = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
  OnValueChanged.Invoke();
}

void ProgressIndicator::Show(int id) {
  textId = id;
  if (gameObject()->activeSelf()) {
    // A fade-out in progress is not cut short: the request is remembered, and FadeOut starts a
    // fade-in with the new textId when it ends.
    needToShow = IsHiding;
    if (!IsHiding) StartFade(true);
  } else {
    gameObject()->SetActive(true);  // its enable step fades it in
  }
  if (sendTextId) sendTextId(id);
}

void ProgressIndicator::Hide() {
  if (IsHiding || !gameObject()->activeSelf()) return;
  IsHiding = true;
  StartFade(false);
}

void ProgressIndicator::SetText(int id) {
  textId = id;
  formatText = Format(id);
  if (engine::Text* caption = text.Get()) caption->gameObject()->SetActive(id >= 0);
  RefreshCaption();
}

std::string ProgressIndicator::Format(int id) const {
  if (id < 0 || id >= static_cast<int>(textProfile.size())) return "";
  return textProfile[static_cast<size_t>(id)].GetText();
}

uint8_t ProgressIndicator::State() const {
  int percent = std::clamp(static_cast<int>(value_ * 100), 0, 100);
  bool visible = gameObject()->activeSelf() && !IsHiding;
  // The low seven bits hold the percentage and the top bit visibility: half full and visible is 50
  // + 128 = 178.
  return static_cast<uint8_t>(percent | (visible ? 0x80 : 0));
}

void ProgressIndicator::SetState(uint8_t state) {
  const bool visible = (state & 0x80) != 0;
  SetValue(static_cast<float>(state & 0x7F) / 100.0f);
  // During a local fade-out the value is still taken, but the visibility bit is ignored.
  if (IsHiding) return;
  const bool shown = gameObject()->activeSelf();
  if (visible && !shown) gameObject()->SetActive(true);
  else if (!visible && shown) Hide();
}

void ProgressIndicator::RefreshCaption() {
  engine::Text* caption = text.Get();
  if (!caption || !caption->gameObject()->activeSelf()) return;
  caption->text = FormatOne(formatText, std::to_string(static_cast<int>(value_ * static_cast<float>(maxIntValue))));
  std::string withMax;
  // The result is built in a separate string, so digits already inserted are not scanned again.
  for (size_t i = 0; i < caption->text.size();) {
    if (caption->text.compare(i, 3, "{1}") == 0) {
      withMax += std::to_string(maxIntValue);
      i += 3;
    } else {
      withMax += caption->text[i++];
    }
  }
  caption->text = withMax;
}

std::string ProgressIndicator::Caption() const {
  engine::Text* caption = text.Get();
  return caption && caption->gameObject()->activeSelf() ? caption->text : "";
}

void ProgressIndicator::StartFade(bool in) {
  // The old fade is stopped first, since two routines would both write the group's alpha.
  StopRoutine(act_);
  act_ = StartRoutine(in ? FadeIn() : FadeOut());
}

engine::Routine ProgressIndicator::FadeIn() {
  if (engine::Image* fill = fillImage.Get()) fill->color = mainColor;
  // Copied before RefreshCaption below, which computes its numbers from it.
  maxIntValue = MaxIntValue;
  if (textId >= 0) {
    formatText = Format(textId);
  }
  if (engine::Text* caption = text.Get()) caption->gameObject()->SetActive(textId >= 0);
  RefreshCaption();
  IsHiding = false;
  // With popupTime 0 the loop is skipped, so nothing is divided by zero and alpha goes straight to
  // 1.
  for (float t = 0; t < popupTime; t += engine::Time::fixedDeltaTime()) {
    if (engine::CanvasGroup* g = group.Get()) g->alpha = t / popupTime;
    co_await engine::Wait::NextFixed();
  }
  if (engine::CanvasGroup* g = group.Get()) g->alpha = 1;
}

engine::Routine ProgressIndicator::FadeOut() {
  IsHiding = true;
  for (float t = 0; t < popupTime; t += engine::Time::fixedDeltaTime()) {
    if (engine::CanvasGroup* g = group.Get()) g->alpha = 1 - t / popupTime;
    co_await engine::Wait::NextFixed();
  }
  if (engine::CanvasGroup* g = group.Get()) g->alpha = 0;
  if (needToShow) {
    needToShow = false;
    act_ = StartRoutine(FadeIn());
    co_return;
  }
  // Comes last because Show and State read an active object as still on screen.
  gameObject()->SetActive(false);
}

// [SECTION] The score counter

float NetAnimateScores::Step(float shown, int score, float deltaSpeed) {
  const float target = static_cast<float>(score);
  if (shown == target) return shown;
  // With deltaSpeed 0.25, 100 moves towards 200 by 25. From 198 the step of 0.5 truncates to 0, so
  // the minimum of 1 applies and the count cannot stall short of the score.
  float step = std::trunc((target - shown) * deltaSpeed);
  if (target > shown) step = std::max(step, 1.0f);
  else step = std::min(step, -1.0f);
  float next = shown + step;
  // A fractional start never steps past the score.
  return (target > shown) ? std::min(next, target) : std::max(next, target);
}

int NetAnimateScores::Score() const {
  LobbyManager* hub = LobbyManager::Instance();
  MatchStats* record = hub ? hub->FindPlayerStats(actor_) : nullptr;
  // Without a hub or a record the score reads as 0.
  return record ? record->Score() : 0;
}

void NetAnimateScores::Start() {
  actor_ = Network::HasClient() ? Network::Client().LocalActorNumber() : 0;
  if (LobbyManager* hub = LobbyManager::Instance(); hub && Network::HasClient() && Network::Client().InRoom())
    hub->GetPlayerStats(actor_);
  // Starting from the current score keeps the label from counting up from zero.
  oldScores = static_cast<float>(Score());
  Show();
}

void NetAnimateScores::FixedUpdate() {
  const int score = Score();
  // Exact comparison works because Step ends on the score itself.
  if (oldScores == static_cast<float>(score)) return;
  oldScores = Step(oldScores, score, deltaSpeed);
  Show();
}

void NetAnimateScores::Show() {
  if (engine::Text* label = textScores.Get()) label->text = prefix + std::to_string(static_cast<long long>(oldScores));
}

}  // namespace spacetd
