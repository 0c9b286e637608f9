// Kill tasks: levelled goals of the single-player scene ("destroy 100 fighters"). Each task is a
// designer asset of the "Tasks" folder that counts ship deaths while the scene runs; once its
// count reaches the goal the player collects credits and crystals, the task goes up a level
// with a larger goal and reward, and the surplus kills carry over. Their progress is saved with
// the game as TaskState records.
//
//   {"type": "TaskDestroyShip", "targetType": "Frigate", "maxValue": 30, "incMaxValue": 20,
//    "credits": 300, "incCredits": 150, "crystals": 10, "incCrystals": 5,
//    "description": {"english": "Destroy {0} frigates", "russian": "...", ...}}
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/EOwner.h"
#include "core/MemoLocalization.h"
#include "core/TaskState.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/storage/ScriptableObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace spacetd {

class NiceSlider;

class ScriptableTask : public engine::ScriptableObject {
 public:
  int currentValue = 0;
  int totalValue = 0;
  int currentLevel = 0;
  MemoLocalization description;
  std::string icon;
  int maxValue = 100;
  int incMaxValue = 50;
  int credits = 100;
  int incCredits = 50;
  int crystals = 100;
  int incCrystals = 50;
  /// The current goal.
  int MaxValue = 100;

  int Credits() const { return credits + incCredits * currentLevel; }
  int Crystals() const { return crystals + incCrystals * currentLevel; }
  bool IsCompleted() const { return currentValue >= MaxValue; }

  /// Restores the progress saved under the task's name; a task without one starts at level 0.
  void Initialize(const std::vector<TaskStatePtr>* states);
  void InitParams(int value, int level, int total);
  TaskStatePtr GetState() const;
  /// "Level 3 : Destroy 200 fighters" in the current language.
  std::string GetDescription() const;
  /// "Progress: 30/150".
  std::string GetProgress() const;
  /// Pays the current level's reward and moves up a level; the surplus kills stay.
  void CollectReward();

  /// Starts and stops counting ship deaths.
  virtual void Activate();
  virtual void Deactivate();
  /// Whether a death of that ship by that killer counts.
  virtual bool Counts(EOwner dead, EOwner killer) const = 0;

  void Load(const engine::JsonReader& reader) override;

 private:
  std::optional<engine::Subscription> subscription_;
};

/// Counts every death of its ship type, whoever the killer.
class TaskDestroyShip : public ScriptableTask {
 public:
  EOwner targetType = EOwner::Fighter;
  bool Counts(EOwner dead, EOwner) const override { return dead == targetType; }
  void Load(const engine::JsonReader& reader) override;
};

/// Counts deaths of its ship type by one kind of killer.
class ScriptableDestroyByType : public ScriptableTask {
 public:
  EOwner targetType = EOwner::Fighter;
  EOwner killerType = EOwner::Player;
  bool Counts(EOwner dead, EOwner killer) const override { return dead == targetType && killer == killerType; }
  void Load(const engine::JsonReader& reader) override;
};

/// The scene's tasks and the HUD badge with the number that can be collected.
class TaskManager : public engine::Component {
  ENGINE_COMPONENT(TaskManager)
 public:
  static constexpr const char* kTasksFolder = "Tasks";
  static TaskManager* GetInstance();
  static TaskManager* Instance() { return instance_.Get(); }

  engine::Ref<engine::GameObject> textImage;
  engine::Ref<engine::Text> textActStates;
  engine::Ref<engine::GameObject> flashObj;
  std::vector<ScriptableTask*> listTasks;
  int actStates = 0, prevActStates = 0;
  bool updFlash = false, updText = false;

  /// Every task of the "Tasks" folder, in file-name order.
  static std::vector<ScriptableTask*> LoadTasks();
  void InitTasks(const std::vector<TaskStatePtr>* states);
  std::vector<TaskStatePtr> GetTaskStates() const;
  const std::vector<ScriptableTask*>& GetTasks() const { return listTasks; }
  void ActivateTasks();
  void UpdateNumber();

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::Routine Refresh();
  static engine::Ref<TaskManager> instance_;
};

/// One row of the tasks window.
class TaskItem : public engine::Component {
  ENGINE_COMPONENT(TaskItem)
 public:
  engine::Ref<engine::Text> textDescription, textCredits, textCrystals, textProgress, textButton;
  engine::Ref<engine::Button> buttonCollect;
  /// The progress as a bar: kills so far against the goal.
  engine::Ref<NiceSlider> progressBar;
  ScriptableTask* task = nullptr;
  void SetTask(ScriptableTask* value);
  void UpdateItem();
  void ButtonCollect();
};

/// The window listing every task with its progress and a collect button.
class TasksWindow : public engine::Component {
  ENGINE_COMPONENT(TasksWindow)
 public:
  engine::Ref<engine::Transform> taskContent;
  engine::Ref<engine::GameObject> taskPrefab;
  float rowHeight = 84;
  std::vector<engine::Ref<TaskItem>> listItems;
  void BuildItems();
  void UpdateItems();
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool built_ = false;
};

}  // namespace spacetd
