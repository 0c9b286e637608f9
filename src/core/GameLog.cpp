// GameLog and its lines.
#include "core/GameLog.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"

namespace spacetd {

// Turns match events into short lines that fade out by themselves. Each Log method fills a
// localized text and passes it to AddLog, which takes a line object from the pool, places it on
// top and activates it. Activation starts the line's fade, and the fade ends by deactivating the
// object. One shared reference leads callers to the feed, which builds its pool once, on first
// use.
engine::Ref<GameLog> GameLog::instance_;

std::string FormatOne(const std::string& format, const std::string& value) {
  std::string out;
  for (size_t i = 0; i < format.size();) {
    // Near the end fewer than three characters are left to compare, which simply does not match.
    // The inserted value is not scanned again, so a nickname containing "{0}" stays as it is.
    if (format.compare(i, 3, "{0}") == 0) {
      out += value;
      i += 3;
    } else {
      out += format[i++];
    }
  }
  return out;
}

// [SECTION] A line

void GameLogLine::OnEnable() {
  // A reused line still carries the finished timer and zero opacity of its last showing.
  timer = 0;
  if (engine::CanvasGroup* g = group.Get()) g->alpha = 1;
  StartRoutine(Fade());
}

engine::Routine GameLogLine::Fade() {
  co_await engine::Wait::Seconds(fadeAfter);
  // A zero or negative fading time skips the loop, so the division below never meets zero.
  const float length = fadingTime > 0 ? fadingTime : 0;
  while (timer < length) {
    // With a fadingTime of 2, a timer of 0.5 gives an opacity of 0.75.
    if (engine::CanvasGroup* g = group.Get()) g->alpha = 1 - timer / length;
    co_await engine::Wait::NextFixed();
    timer += engine::Time::fixedDeltaTime();
  }
  if (engine::CanvasGroup* g = group.Get()) g->alpha = 0;
  gameObject()->SetActive(false);
}

// [SECTION] Texts

GameLogTexts::GameLogTexts() {
  playerConnected.english = "{0} connected";
  playerDisconnected.english = "{0} disconnected";
  gateDestroyed.english = "A warp gate was destroyed";
  lastGateDestroyed.english = "The last warp gate was destroyed";
  itemUnlocked.english = "Unlocked: {0}";
  captain.english = "Captain";
}

GameLogTexts GameLogTexts::Load(const std::string& assetPath) {
  GameLogTexts texts;
  // Reading goes into a second object, so a read that fails halfway leaves the returned texts
  // untouched. Fields absent from a good file keep the English set by the constructor.
  GameLogTexts read;
  bool ok = engine::Resources::ReadJson(assetPath, [&read](const engine::JsonReader& reader) {
    auto memo = [&reader](const char* field, MemoLocalization& into) {
      if (reader.Has(field)) into = MemoLocalization::Read(reader.Object(field));
    };
    memo("playerConnected", read.playerConnected);
    memo("playerDisconnected", read.playerDisconnected);
    memo("gateDestroyed", read.gateDestroyed);
    memo("lastGateDestroyed", read.lastGateDestroyed);
    memo("itemUnlocked", read.itemUnlocked);
    if (reader.Has("captain")) read.captain = TurretLocalization::Read(reader.Object("captain"));
  });
  return ok ? read : texts;
}

// [SECTION] The feed

GameLog* GameLog::GetInstance() {
  if (!instance_) {
    auto found = engine::World::FindObjectsOfType<GameLog>(true);
    if (found.empty()) return nullptr;
    instance_ = found.front();
  }
  GameLog* feed = instance_.Get();
  // The feed may be found before its Awake has run, so the pool is made ready here; repeated calls
  // return at once.
  feed->Init();
  return feed;
}

void GameLog::Awake() {
  // The first feed to register stays the shared one.
  if (!instance_) instance_ = this;
}

void GameLog::OnDestroy() {
  if (pool_) pool_->Clear();
  // A feed that is not the shared one must leave the reference alone when it goes.
  if (instance_.Get() == this) instance_ = nullptr;
}

void GameLog::Init() {
  if (initiated) return;
  // Set even without a line template; the feed then has no pool and AddLog drops its lines.
  initiated = true;
  if (engine::GameObject* line = linePrefab.Get()) pool_ = std::make_unique<ZPoolerObjects>(line, 1);
}

void GameLog::AddLog(const std::string& text) {
  Init();
  engine::GameObject* content = logContent.Get();
  if (!pool_ || !content) return;
  engine::GameObject* object = pool_->GetPooledObject();
  if (!object) return;
  object->transform().SetParent(&content->transform(), false);
  // Newest first is the order ShownLines relies on.
  object->transform().SetAsFirstSibling();
  object->transform().SetLocalScale({1, 1, 1});
  if (auto* line = object->GetComponent<GameLogLine>())
    if (engine::Text* label = line->text.Get()) label->text = text;
  // Activated last, so text and place are set before OnEnable starts the fade.
  object->SetActive(true);
  engine::Log::Info("feed: " + text);
}

void GameLog::LogPlayerConnected(const std::string& nickname) {
  AddLog(FormatOne(texts.playerConnected.GetText(), nickname));
}

void GameLog::LogPlayerDisconnected(const std::string& nickname) {
  AddLog(FormatOne(texts.playerDisconnected.GetText(), nickname));
}

void GameLog::LogGateDestroyed(bool isLast) {
  AddLog(isLast ? texts.lastGateDestroyed.GetText() : texts.gateDestroyed.GetText());
}

void GameLog::LogCaptain(const std::string& text) { AddLog(texts.captain.GetText() + ": " + text); }

void GameLog::ItemUnlocked(const std::string& itemName) { AddLog(FormatOne(texts.itemUnlocked.GetText(), itemName)); }

std::vector<std::string> GameLog::ShownLines() const {
  std::vector<std::string> lines;
  engine::GameObject* content = logContent.Get();
  if (!content) return lines;
  const engine::Transform& parent = content->transform();
  for (int i = 0; i < parent.childCount(); ++i) {
    engine::Transform* child = parent.GetChild(i);
    // Faded lines can remain as inactive children of the list.
    if (!child || !child->gameObject()->activeSelf()) continue;
    if (auto* line = child->gameObject()->GetComponent<GameLogLine>())
      if (engine::Text* label = line->text.Get()) lines.push_back(label->text);
  }
  return lines;
}

}  // namespace spacetd
