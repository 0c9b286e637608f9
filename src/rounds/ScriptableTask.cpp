// Kill tasks, their manager, and the tasks window's rows.
#include "rounds/ScriptableTask.h"

#include <algorithm>
#include <map>

#include "rounds/PlayerController.h"
#include "core/SoundManager.h"
#include "enemies/SpaceShip.h"
#include "frontend/LanguageManager.h"
#include "frontend/NiceSlider.h"
#include "core/PlayerState.h"
#include "frontend/SaveSystem.h"
#include "platform/engine/Log.h"
#include "platform/engine/World.h"
#include "platform/storage/AssetError.h"
#include "platform/storage/AssetRegistry.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"
#include "platform/ui/RectTransform.h"
#include "rounds/DynamicSpawner.h"
#include "rounds/PlayerUI.h"
#include "rounds/RoundAssets.h"
#include "rounds/ScriptableEvent.h"

namespace spacetd {

// Counts kills towards levelled tasks, pays their rewards and shows them in a window and a badge.
// TaskManager loads the task assets, restores their progress from the loaded save and activates
// them; from then on each task listens to SpaceShip::OnDeath and raises its own currentValue. The
// manager does not hear of single kills, so the badge changes only when UpdateNumber is called.
// TaskItem rows read the same task objects, and collecting through a row raises the task's level
// and goal, then refreshes the row, the player UI and the badge.
EOwner ReadOwner(const engine::JsonReader& reader, const std::string& field, EOwner fallback) {
  static const std::map<std::string, EOwner> kTypes = {
      {"Player", EOwner::Player},   {"Fighter", EOwner::Fighter}, {"Frigate", EOwner::Frigate},
      {"Cruiser", EOwner::Cruiser}, {"Carrier", EOwner::Carrier}, {"Suicider", EOwner::Suicider},
      {"Boss", EOwner::Boss},       {"Dropship", EOwner::Dropship}, {"Worm", EOwner::Worm}};
  if (!reader.Has(field)) return fallback;
  auto it = kTypes.find(reader.String(field));
  if (it == kTypes.end()) reader.Fail(field, "is not a ship type (Fighter, Frigate, Cruiser, ...)");
  return it->second;
}

void RegisterRoundAssets() {
  engine::AssetRegistry::Register<TaskDestroyShip>("TaskDestroyShip");
  engine::AssetRegistry::Register<ScriptableDestroyByType>("ScriptableDestroyByType");
  engine::AssetRegistry::Register<NewShipEvent>("NewShipEvent");
  engine::AssetRegistry::Register<StartEvent>("StartEvent");
}

// [SECTION] Tasks

void ScriptableTask::Initialize(const std::vector<TaskStatePtr>* states) {
  // Progress is matched by name, and the first match wins. A task the save does not list, or a
  // null list, starts from zero.
  if (states)
    for (const TaskStatePtr& state : *states)
      if (state && state->name && *state->name == name) {
        InitParams(state->value, state->level, state->totalValue);
        return;
      }
  InitParams(0, 0, 0);
}

void ScriptableTask::InitParams(int value, int level, int total) {
  currentValue = value < 0 ? 0 : value;
  currentLevel = level < 0 ? 0 : level;
  totalValue = total < 0 ? 0 : total;
  // The goal is derived from the level and not taken from the save: with maxValue 10 and
  // incMaxValue 5, level 2 asks for 20.
  MaxValue = maxValue + incMaxValue * currentLevel;
}

TaskStatePtr ScriptableTask::GetState() const {
  return std::make_shared<TaskState>(name, currentLevel, currentValue, totalValue);
}

std::string ScriptableTask::GetDescription() const {
  std::string text = description.GetText();
  const std::string goal = std::to_string(MaxValue);
  // The search resumes behind the inserted number, so each "{0}" is replaced once and the inserted
  // text is not scanned again.
  for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + goal.size()))
    text.replace(at, 3, goal);
  // Levels count from 0 inside and from 1 on screen.
  return LanguageManager::GameTexts().txtLevel + " " + std::to_string(currentLevel + 1) + " : " + text;
}

std::string ScriptableTask::GetProgress() const {
  return LanguageManager::GameTexts().txtProgress + ": " + std::to_string(currentValue) + "/" + std::to_string(MaxValue);
}

// Does not check for completion itself; ButtonCollect does. The reward is read before the level
// rises, so it belongs to the level just finished. Surplus kills carry over: with maxValue 10,
// incMaxValue 5 and 13 kills at level 0, totalValue gains 10, currentValue becomes 3 and the next
// goal is 15.
void ScriptableTask::CollectReward() {
  PlayerController::Credits += Credits();
  PlayerController::Crystals += Crystals();
  totalValue += MaxValue;
  currentValue -= MaxValue;
  ++currentLevel;
  MaxValue = maxValue + incMaxValue * currentLevel;
}

void ScriptableTask::Activate() {
  // A second subscription would count each kill twice.
  if (subscription_) return;
  // The handler holds a bare pointer to the task, so Deactivate has to run before the task goes
  // away.
  subscription_ = SpaceShip::OnDeath.Subscribe([this](EOwner dead, EOwner killer) {
    if (Counts(dead, killer)) ++currentValue;
  });
}

void ScriptableTask::Deactivate() {
  // Makes repeated calls harmless: the manager's OnDisable and OnDestroy both deactivate the
  // tasks.
  if (!subscription_) return;
  SpaceShip::OnDeath.Unsubscribe(*subscription_);
  subscription_.reset();
}

void ScriptableTask::Load(const engine::JsonReader& reader) {
  description = MemoLocalization::Read(reader.Object("description"));
  icon = reader.String("icon");
  maxValue = reader.Int("maxValue", maxValue);
  incMaxValue = reader.Int("incMaxValue", incMaxValue);
  // A goal of 0 or less would be collectable over and over without a kill.
  if (maxValue < 1) reader.Fail("maxValue", "must be 1 or more");
  // A falling goal would reach 0 in the end: 10 with a step of -5 is 0 at level 2.
  if (incMaxValue < 0) reader.Fail("incMaxValue", "must not be negative");
  credits = reader.Int("credits", credits);
  incCredits = reader.Int("incCredits", incCredits);
  crystals = reader.Int("crystals", crystals);
  incCrystals = reader.Int("incCrystals", incCrystals);
  // The goal of level 0, until Initialize applies the saved level.
  MaxValue = maxValue;
}

void TaskDestroyShip::Load(const engine::JsonReader& reader) {
  ScriptableTask::Load(reader);
  targetType = ReadOwner(reader, "targetType", targetType);
}

void ScriptableDestroyByType::Load(const engine::JsonReader& reader) {
  ScriptableTask::Load(reader);
  targetType = ReadOwner(reader, "targetType", targetType);
  killerType = ReadOwner(reader, "killerType", killerType);
}

// [SECTION] The manager

engine::Ref<TaskManager> TaskManager::instance_;

TaskManager* TaskManager::GetInstance() {
  if (!instance_) instance_ = engine::World::FindObjectOfType<TaskManager>(true);
  return instance_.Get();
}

std::vector<ScriptableTask*> TaskManager::LoadTasks() {
  RegisterRoundAssets();
  std::vector<ScriptableTask*> tasks;
  for (const std::string& path : engine::Resources::AssetPaths(kTasksFolder)) {
    try {
      // An asset that is refused or yields no task is left out, and the others still load.
      if (ScriptableTask* task = engine::Resources::Load<ScriptableTask>(path)) tasks.push_back(task);
    } catch (const engine::AssetError& error) {
      engine::Log::Error("Task " + path + " refused: " + error.what());
    }
  }
  return tasks;
}

void TaskManager::Awake() {
  // A second manager removes itself before it touches progress or subscriptions.
  if (instance_ && instance_.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
  // The loaded game's progress, or none for a new game.
  const PlayerStatePtr& loaded = SaveSystem::loadState;
  InitTasks(loaded && loaded->tasks ? &*loaded->tasks : nullptr);
  // InitTasks has already counted once and moved this on. Back at 0, the UpdateNumber below treats
  // tasks finished in the loaded save as new, so the badge shows and flashes for them.
  prevActStates = 0;
  if (engine::GameObject* badge = textImage.Get()) badge->SetActive(false);
  if (engine::GameObject* flash = flashObj.Get()) flash->SetActive(false);
  // Comes after InitTasks, which overwrites currentValue and would wipe kills counted earlier.
  ActivateTasks();
  UpdateNumber();
  // In survival the badge is recounted every second; otherwise it waits for callers such as the
  // results window or a collected reward.
  if (DynamicSpawner::IsSurvival()) StartRoutine(Refresh());
}

engine::Routine TaskManager::Refresh() {
  for (;;) {
    co_await engine::Wait::Seconds(1);
    UpdateNumber();
  }
}

void TaskManager::OnDisable() {
  for (ScriptableTask* task : listTasks) task->Deactivate();
}

void TaskManager::OnDestroy() {
  for (ScriptableTask* task : listTasks) task->Deactivate();
  // Only the registered manager clears the static, so the end of a duplicate leaves the first one
  // in place.
  if (instance_.Get() == this) instance_ = nullptr;
}

void TaskManager::InitTasks(const std::vector<TaskStatePtr>* states) {
  for (ScriptableTask* task : listTasks) task->Initialize(states);
  UpdateNumber();
}

std::vector<TaskStatePtr> TaskManager::GetTaskStates() const {
  std::vector<TaskStatePtr> states;
  // The order does not matter to a later load, since Initialize matches by name.
  for (const ScriptableTask* task : listTasks) states.push_back(task->GetState());
  return states;
}

void TaskManager::ActivateTasks() {
  for (ScriptableTask* task : listTasks) task->Activate();
}

void TaskManager::UpdateNumber() {
  actStates = 0;
  for (const ScriptableTask* task : listTasks) actStates += task->IsCompleted() ? 1 : 0;
  // A change either way rewrites the number, but only a rise flashes: from 1 to 2 does both, from
  // 2 to 1 after collecting rewrites the text alone.
  updText = actStates != prevActStates;
  updFlash = actStates > prevActStates;
  if (updFlash)
    if (engine::GameObject* flash = flashObj.Get()) {
      // Switched off first because activating an object that is already active would not restart
      // it.
      if (flash->activeSelf()) flash->SetActive(false);
      flash->SetActive(true);
    }
  if (engine::GameObject* badge = textImage.Get(); badge && badge->activeSelf() != (actStates > 0))
    badge->SetActive(actStates > 0);
  if (updText) {
    if (engine::Text* text = textActStates.Get()) text->text = std::to_string(actStates);
    prevActStates = actStates;
  }
}

// [SECTION] The window

void TaskItem::SetTask(ScriptableTask* value) {
  task = value;
  UpdateItem();
  gameObject()->SetActive(true);
}

void TaskItem::UpdateItem() {
  if (!task) return;
  const LanguageProfileGame& texts = LanguageManager::GameTexts();
  if (engine::Text* text = textDescription.Get()) text->text = task->GetDescription();
  if (engine::Text* text = textCredits.Get()) {
    text->gameObject()->SetActive(task->Credits() > 0);
    text->text = std::to_string(task->Credits());
  }
  if (engine::Text* text = textCrystals.Get()) {
    text->gameObject()->SetActive(task->Crystals() > 0);
    text->text = std::to_string(task->Crystals());
  }
  if (engine::Text* text = textProgress.Get()) text->text = task->GetProgress();
  if (NiceSlider* bar = progressBar.Get()) {
    bar->minValue = 0;
    // At least 1, so that the bar's range is never empty.
    bar->maxValue = static_cast<float>(std::max(task->MaxValue, 1));
    bar->SetValue(static_cast<float>(task->currentValue));
  }
  if (engine::Button* button = buttonCollect.Get()) button->SetInteractable(task->IsCompleted());
  if (engine::Text* text = textButton.Get()) text->text = task->IsCompleted() ? texts.butCollect : texts.butInProgress;
}

void TaskItem::ButtonCollect() {
  // Collecting early would push currentValue below zero, so the check does not rely on the button
  // being disabled.
  if (!task || !task->IsCompleted()) return;
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
  task->CollectReward();
  // The row now shows the next level's goal; with enough surplus kills it can be collectable again
  // at once.
  UpdateItem();
  PlayerUI::UpdateUI();
  if (TaskManager* manager = TaskManager::GetInstance()) manager->UpdateNumber();
}

void TasksWindow::BuildItems() {
  built_ = true;
  engine::GameObject* source = taskPrefab.Get();
  TaskManager* manager = TaskManager::GetInstance();
  if (!source || !manager) return;
  // The template is hidden before it is copied; SetTask shows each row once it is filled.
  source->SetActive(false);
  float y = 0;
  for (ScriptableTask* task : manager->GetTasks()) {
    engine::GameObject* row = engine::Instantiate(source, taskContent.Get(), false);
    // Places the row by its centre, downwards from the top: with a rowHeight of 100 the rows sit
    // at -50, -150 and so on.
    if (auto* rect = engine::RectTransform::Of(row)) rect->SetAnchoredPosition({0, -y - rowHeight * 0.5f});
    y += rowHeight;
    auto* item = row->GetComponent<TaskItem>();
    // A copy without a TaskItem is not listed but still takes up its height.
    if (!item) continue;
    item->SetTask(task);
    listItems.push_back(item);
  }
}

void TasksWindow::UpdateItems() {
  for (const auto& item : listItems)
    if (TaskItem* row = item.Get()) row->UpdateItem();
}

void TasksWindow::OnEnable() {
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
  PlayerUI::ShowRoundInfo(false);
  // Rows are built on the first opening and only refreshed later.
  if (!built_)
    BuildItems();
  else
    UpdateItems();
  // The rows and the badge show the same counts.
  if (TaskManager* tasks = TaskManager::Instance()) tasks->UpdateNumber();
}

void TasksWindow::OnDisable() {
  // Still active itself means that something above it was switched off, not that the window was
  // closed: no click and no round info then.
  if (gameObject()->activeSelf()) return;
  if (SoundManager* sound = SoundManager::GetInstance()) sound->PlayButtonClick();
  PlayerUI::ShowRoundInfo(true);
}

}  // namespace spacetd
