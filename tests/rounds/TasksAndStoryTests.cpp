// Kill tasks (counting, collecting, the saved progress and the HUD badge) and the story events
// with the popup that stops the game while it is open.
#include <gmock/gmock.h>

#include "RoundsFixture.h"
#include "enemies/EnemyAssets.h"
#include "core/Notifier.h"
#include "platform/engine/Time.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "rounds/NotifyWindow.h"
#include "rounds/ScriptableEvent.h"
#include "rounds/ScriptableTask.h"
#include "rounds/TransitionWindow.h"

namespace spacetd::test {
namespace {

// Builds a level 0 task with no saved states, so its goal starts at 100. Only the English text is
// filled in, and the task hears no kills until the caller activates it.
TaskDestroyShip FighterTask() {
  TaskDestroyShip task;
  task.name = "DestroyFighters";
  task.description.english = "Destroy {0} fighters";
  task.targetType = EOwner::Fighter;
  task.Initialize(nullptr);
  return task;
}

TEST(KillTaskTest, CollectingAt130KillsGoesUpALevelKeepsTheSurplusAndRaisesGoalAndReward) {
  // The progress and description checks below compare English strings, so the language is fixed
  // before the task is asked for any text.
  engine::Application::SetSystemLanguage(engine::ESystemLanguage::English);
  LanguageManager::Reset();
  TaskDestroyShip task = FighterTask();
  EXPECT_EQ(task.MaxValue, 100);
  EXPECT_EQ(task.Credits(), 100);
  EXPECT_EQ(task.Crystals(), 100);
  // Collecting takes one goal off the count rather than clearing it: 130 - 100 leaves 30, the 100
  // moves into totalValue, and the next goal is 150. Since 30 is below 150, the task is no longer
  // complete.
  task.currentValue = 130;
  ASSERT_TRUE(task.IsCompleted());
  // The money is static and shared with other tests. Starting from zero makes the balance equal to
  // the reward, and it is zeroed again at the end.
  PlayerController::Credits = PlayerController::Crystals = 0;
  task.CollectReward();
  EXPECT_EQ(PlayerController::Credits, 100);
  EXPECT_EQ(PlayerController::Crystals, 100);
  EXPECT_EQ(task.currentLevel, 1);
  EXPECT_EQ(task.totalValue, 100);
  EXPECT_EQ(task.GetProgress(), "Progress: 30/150");
  EXPECT_FALSE(task.IsCompleted());
  EXPECT_EQ(task.Credits(), 150);
  EXPECT_EQ(task.Crystals(), 150);
  // The arguments are value, level and total. Levels count from 0 but are shown from 1, and each
  // adds 50 to the goal, so level 2 reads as "Level 3" with 100 + 2 x 50 = 200.
  task.InitParams(0, 2, 0);
  EXPECT_EQ(task.GetDescription(), "Level 3 : Destroy 200 fighters");
  PlayerController::Credits = PlayerController::Crystals = 0;
}

// Three kills are announced to both tasks. The unfiltered one takes both fighters whoever killed
// them, while the filtered one needs ship and killer to match and takes only the first. The
// frigate counts for neither.
TEST(KillTaskTest, TheKillerFilterCountsOnlyThatKillersKills) {
  TaskDestroyShip anyKiller = FighterTask();
  ScriptableDestroyByType byPlayer;
  byPlayer.targetType = EOwner::Fighter;
  byPlayer.killerType = EOwner::Player;
  byPlayer.Initialize(nullptr);
  anyKiller.Activate();
  byPlayer.Activate();
  SpaceShip::OnDeath.Invoke(EOwner::Fighter, EOwner::Player);
  SpaceShip::OnDeath.Invoke(EOwner::Fighter, EOwner::Suicider);  // rammed by one of its own
  SpaceShip::OnDeath.Invoke(EOwner::Frigate, EOwner::Player);
  // OnDeath is static and outlives these local tasks, so both are deactivated before they go out
  // of scope. If the last kill were still heard, the counts would be 3 and 2.
  anyKiller.Deactivate();
  byPlayer.Deactivate();
  SpaceShip::OnDeath.Invoke(EOwner::Fighter, EOwner::Player);  // no longer counting
  EXPECT_EQ(anyKiller.currentValue, 2);
  EXPECT_EQ(byPlayer.currentValue, 1);
}

TEST(KillTaskTest, SavedProgressIsRestoredByNameAndUnknownNamesAreIgnored) {
  TaskDestroyShip task = FighterTask();
  // The matching state stands last, behind another name and a null entry, so the search has to
  // step over both. A state holds name, level, value and total, in that order.
  std::vector<TaskStatePtr> states = {std::make_shared<TaskState>("SomethingElse", 5, 5, 5), nullptr,
                                      std::make_shared<TaskState>("DestroyFighters", 2, 40, 250)};
  task.Initialize(&states);
  EXPECT_EQ(task.currentLevel, 2);
  EXPECT_EQ(task.currentValue, 40);
  EXPECT_EQ(task.MaxValue, 200);
  TaskStatePtr saved = task.GetState();
  EXPECT_EQ(saved->name, "DestroyFighters");
  EXPECT_EQ(saved->level, 2);
  EXPECT_EQ(saved->value, 40);
  EXPECT_EQ(saved->totalValue, 250);
  // Without a matching state, Initialize puts the task back to level 0 and a goal of 100. Progress
  // from the earlier call must not stay behind.
  std::vector<TaskStatePtr> none = {std::make_shared<TaskState>("SomethingElse", 5, 5, 5)};
  task.Initialize(&none);
  EXPECT_EQ(task.currentLevel, 0);
  EXPECT_EQ(task.MaxValue, 100);
}

// [SECTION] In the battle scene

class TasksStoryTest : public RoundsTest {};

TEST_F(TasksStoryTest, TheBadgeCountsCollectableTasksAndTheRowPaysOnce) {
  TaskManager* manager = TaskManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  ASSERT_GE(manager->listTasks.size(), 4u);  // the game's tasks
  // The manager's tasks keep their progress beyond one scene, so they are cleared here and again
  // at the end to keep this test independent of the others.
  for (ScriptableTask* task : manager->listTasks) task->InitParams(0, 0, 0);
  ScriptableTask* first = manager->listTasks[0];
  manager->UpdateNumber();
  EXPECT_FALSE(manager->textImage->activeSelf());
  // Five kills over the goal leave 5 after the first collection, well short of the next goal. That
  // is why the second press below pays nothing.
  first->currentValue = first->MaxValue + 5;
  manager->UpdateNumber();
  EXPECT_TRUE(manager->textImage->activeSelf());
  EXPECT_EQ(manager->textActStates->text, "1");
  EXPECT_TRUE(manager->flashObj->activeSelf());

  CloseStory();
  Tap("Hud/Tasks");
  ASSERT_TRUE(engine::UIPath::Find("Hud/TasksWindow")->activeInHierarchy());
  auto rows = engine::UIPath::Find("Hud/TasksWindow/Rows")->transform().childCount();
  EXPECT_EQ(static_cast<size_t>(rows), manager->listTasks.size() + 1);  // and the hidden template
  const int credits = PlayerController::Credits;
  // Child 0 is the hidden template, so the row of the first task is child 1.
  TaskItem* row = engine::UIPath::Find("Hud/TasksWindow/Rows")->transform().GetChild(1)->gameObject()->GetComponent<TaskItem>();
  ASSERT_EQ(row->task, first);
  EXPECT_EQ(row->textButton->text, "Collect");
  row->ButtonCollect();
  row->ButtonCollect();  // the second press finds nothing to collect
  // The task has gone up a level by now, and Credits() grows with the level. The plain field gives
  // the base reward that was paid at level 0.
  EXPECT_EQ(PlayerController::Credits, credits + first->credits);
  EXPECT_EQ(first->currentLevel, 1);
  EXPECT_EQ(row->textButton->text, "In progress");
  EXPECT_FALSE(row->buttonCollect->interactable());
  EXPECT_FALSE(manager->textImage->activeSelf());
  for (ScriptableTask* task : manager->listTasks) task->InitParams(0, 0, 0);
}

// Kills fill tasks during a campaign round while the badge is not told (only survival polls it):
// closing the results brings it up to date, and so does opening the tasks window, each without
// anything else refreshing it.
TEST_F(TasksStoryTest, TheBadgeCatchesUpWhenTheResultsCloseAndWhenTheTasksWindowOpens) {
  for (ScriptableTask* task : TaskManager::GetInstance()->listTasks) task->InitParams(0, 0, 0);
  ASSERT_TRUE(engine::SceneManager::LoadScene(kBattleSceneIndex));  // a scene that starts on them
  context.RunFrames(2);
  // The manager is fetched only after the load, because the new scene brings its own manager and
  // badge.
  TaskManager* manager = TaskManager::GetInstance();
  ScriptableTask* fighters = nullptr;
  ScriptableTask* cruisers = nullptr;
  for (ScriptableTask* task : manager->listTasks) {
    if (task->name == "DestroyFighters") fighters = task;
    if (task->name == "DestroyCruisers") cruisers = task;
  }
  ASSERT_TRUE(fighters && cruisers);
  ASSERT_FALSE(manager->textImage->activeSelf());
  fighters->InitParams(fighters->MaxValue - 1, 0, 0);  // one fighter short of its goal
  std::vector<std::unique_ptr<LevelProfile>> levels;
  levels.push_back(MakeLevel("First", 3));
  UseLevels(std::move(levels));
  CloseStory();
  Tap("Hud/Start");
  ASSERT_TRUE(PlayUntilResults());
  ASSERT_TRUE(fighters->IsCompleted());
  EXPECT_FALSE(manager->textImage->activeSelf()) << "nothing told the badge during the round";
  Tap("Hud/Results/Collect");
  ASSERT_FALSE(ResultsShown());
  EXPECT_TRUE(manager->textImage->activeSelf());
  EXPECT_EQ(manager->textActStates->text, "1");
  // A cruiser shot down between rounds fills the second task; the tasks window shows two.
  cruisers->InitParams(cruisers->MaxValue - 1, 0, 0);
  // The kill is announced directly, without a round. It fills the task but does not touch the
  // badge, which still reads 1 until the window opens.
  SpaceShip::OnDeath.Invoke(EOwner::Cruiser, EOwner::Player);
  ASSERT_TRUE(cruisers->IsCompleted());
  EXPECT_EQ(manager->textActStates->text, "1");
  Tap("Hud/Tasks");
  ASSERT_TRUE(engine::UIPath::Find("Hud/TasksWindow")->activeInHierarchy());
  EXPECT_EQ(manager->textActStates->text, "2");
  for (ScriptableTask* task : manager->listTasks) task->InitParams(0, 0, 0);
}

// The name matters beyond display: it forms the notifier tag "event_Frigates", which is how a
// second event built here is recognised as already told.
NewShipEvent FrigateEvent() {
  NewShipEvent event;
  event.name = "Frigates";
  event.newShip = EOwner::Frigate;
  event.roundIndex = 2;
  event.transition.english.message = "Frigates!";
  return event;
}

TEST_F(TasksStoryTest, ANewShipEventFiresOnceAtTheFirstWaveOfItsShipInItsRoundAndPausesTheGame) {
  CloseStory();
  NewShipEvent event = FrigateEvent();
  event.Initialize();
  event.Activate();
  // The popup is hidden at this point, so the lookup has to include inactive objects.
  auto* window = engine::UIPath::Find<TransitionWindow>("Hud/Transition", true);
  // The round index is set by hand instead of playing rounds. Each of the two near misses breaks
  // just one condition, first the round and then the ship.
  WaveSpawner::roundIndex = 1;
  WaveSpawner::OnWaveStarted.Invoke(EOwner::Frigate);  // another round
  WaveSpawner::roundIndex = 2;
  WaveSpawner::OnWaveStarted.Invoke(EOwner::Fighter);  // another ship
  EXPECT_FALSE(window->gameObject()->activeSelf());
  WaveSpawner::OnWaveStarted.Invoke(EOwner::Frigate);
  ASSERT_TRUE(window->gameObject()->activeSelf());
  EXPECT_THAT(window->textMessage->text, testing::EndsWith("Frigates!"));
  EXPECT_EQ(engine::Time::timeScale(), 0);
  EXPECT_TRUE(event.IsCompleted());
  EXPECT_FALSE(event.IsActive());
  EXPECT_TRUE(PlayerController::notifier->HasTag("event_Frigates"));
  Tap("Hud/Transition/Close");
  EXPECT_EQ(engine::Time::timeScale(), 1);
  EXPECT_FALSE(window->gameObject()->activeSelf());
  WaveSpawner::OnWaveStarted.Invoke(EOwner::Frigate);  // fired already
  EXPECT_FALSE(window->gameObject()->activeSelf());

  // Another event of the same name counts as told at its next set-up, as a loaded game would.
  NewShipEvent twin = FrigateEvent();
  // The twin has never fired itself; Initialize finds the tag left by the first event and marks it
  // completed. Activate must come after that, and then leaves it inactive.
  twin.Initialize();
  twin.Activate();
  EXPECT_TRUE(twin.IsCompleted());
  EXPECT_FALSE(twin.IsActive());
}

TEST_F(TasksStoryTest, AStartEventFiresWhenItsRoundsResultsClose) {
  CloseStory();
  StartEvent event;
  event.name = "AfterRoundOne";
  event.roundIndex = 0;
  event.transition.english.message = "Well done";
  event.Initialize();
  event.Activate();
  // The event carries a round index counted from 0, so 1 means the second round and is ignored by
  // an event waiting for index 0.
  ResultsWindow::OnRoundCompleted.Invoke(1);
  EXPECT_FALSE(event.IsCompleted());
  ResultsWindow::OnRoundCompleted.Invoke(0);
  EXPECT_TRUE(event.IsCompleted());
  EXPECT_TRUE(engine::UIPath::Find("Hud/Transition")->activeInHierarchy());
  EXPECT_EQ(engine::Time::timeScale(), 0);
  // The window is switched off directly, without its Close button, so the time scale has to be
  // restored by the hiding itself.
  engine::UIPath::Find("Hud/Transition")->SetActive(false);
  EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(TasksStoryTest, TheNoticeCentresAFewTilesAndLinesUpMoreFromTheLeft) {
  CloseStory();
  auto* notice = engine::UIPath::Find<NotifyWindow>("Hud/NewItems", true);
  ASSERT_NE(notice, nullptr);
  UpgradeTurret* turret = TurretLibrary::GetInstance()->GetTurretByName("Ripper");
  ASSERT_NE(turret, nullptr);
  notice->ClearItems();
  EXPECT_FALSE(notice->HasItems());
  // Adding the same turret twice gives two tiles; duplicates are not merged.
  notice->AddTurret(*turret);
  notice->AddTurret(*turret);
  ASSERT_TRUE(notice->HasItems());
  notice->gameObject()->SetActive(true);
  EXPECT_EQ(notice->content->pivot(), (engine::Vector2{0.5f, 1}));  // the template and two tiles
  engine::Transform* tiles = notice->content->transform();
  NotifyItem* tile = tiles->GetChild(1)->gameObject()->GetComponent<NotifyItem>();
  EXPECT_EQ(tile->textType->text, "Turret");
  EXPECT_EQ(tile->textName->text, turret->localization.GetText());
  EXPECT_FALSE(tile->imageSkin->gameObject()->activeSelf());
  notice->gameObject()->SetActive(false);
  // Hiding the window did not clear it, so these three join the two earlier tiles. The pivot is
  // checked only after the window is shown again.
  for (int i = 0; i < 3; ++i) notice->AddTurret(*turret);  // five tiles: wider than the view
  notice->gameObject()->SetActive(true);
  EXPECT_EQ(notice->content->pivot(), (engine::Vector2{0, 1}));
  context.RunSeconds(0.5);
  EXPECT_LT(notice->scrollRect->horizontalNormalizedPosition(), 0.5f);
  // Six children, template included, are three past the limit, which makes 1.5 seconds of
  // scrolling. The 2 seconds run in total cover that and the delay.
  context.RunSeconds(1.5);  // the delay, then half a second per child past three
  EXPECT_NEAR(notice->scrollRect->horizontalNormalizedPosition(), 1, 1e-4f);
  notice->gameObject()->SetActive(false);
  notice->ClearItems();
  // A frame passes before the count is read, so that the removed tiles are really gone from the
  // parent.
  context.RunFrames(1);
  EXPECT_EQ(tiles->childCount(), 1);  // only the template is left
}

TEST(StoryContent, TheSecondLevelTellsOfItsFirstCruiserInFourLanguages) {
  engine::World::Reset();
  engine::Resources::SetRoot(SPACETD_SOURCE_DIR "/assets");
  EnemyAssets::Register();
  auto* library = engine::GameObject::Create("Levels")->AddComponent<LevelLibrary>();
  // One frame lets the newly added library start up before its levels are read.
  engine::World::Frame(1.0 / 60.0);
  ASSERT_GE(library->Count(), 2);
  const LevelProfile* level = library->GetLevel(1);
  ASSERT_EQ(level->events.size(), 1u);
  // The cast gives null for another kind of event, hence the check below. The level keeps
  // ownership, so the pointer must not be used after the world is reset.
  auto* event = dynamic_cast<NewShipEvent*>(level->events[0].get());
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->newShip, EOwner::Cruiser);
  for (const TransitionText* text : {&event->transition.english, &event->transition.russian, &event->transition.deutch,
                                     &event->transition.italian})
    EXPECT_FALSE(text->message.empty());
  engine::World::Reset();
  engine::Resources::SetRoot("");
}

}  // namespace
}  // namespace spacetd::test
