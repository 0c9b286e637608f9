// The battle scene, and the script commands that play it headless.
#include "scenes/BattleScene.h"
#include "scenes/WeaponCommands.h"

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "core/MusicPlayer.h"
#include "core/PlayerBase.h"
#include "rounds/PlayerController.h"
#include "core/SfxManager.h"
#include "core/SmartCamera.h"
#include "core/Station.h"
#include "core/StationPrefab.h"
#include "core/SkinsManager.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeapon.h"
#include "core/CursorManager.h"
#include "core/CursorUI.h"
#include "core/ObjectCursor.h"
#include "leaderboards/DreamloScores.h"
#include "enemies/EffectsManager.h"
#include "enemies/EnemyAssets.h"
#include "enemies/FlockManager.h"
#include "enemies/MobileBloom.h"
#include "enemies/ShipPrefab.h"
#include "enemies/SpaceShip.h"
#include "frontend/PlayerStateList.h"
#include "frontend/SaveSystem.h"
#include "frontend/SettingsFlat.h"
#include "host/ScriptRunner.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/input/InputInjector.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ModelLibrary.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Resources.h"
#include "platform/ui/UIPath.h"
#include "platform/ui/UITest.h"
#include "rounds/CampaignStats.h"
#include "rounds/LevelLibrary.h"
#include "rounds/LevelProfile.h"
#include "rounds/LevelStatsManager.h"
#include "rounds/ResultsWindow.h"
#include "rounds/WaveSpawner.h"
#include "scenes/BattleEffects.h"
#include "scenes/BattleHud.h"
#include "scenes/PauseMenuBuilder.h"
#include "scenes/RoundWindows.h"
#include "scenes/SaveWindow.h"
#include "scenes/SceneTable.h"
#include "scenes/ShopWindows.h"

namespace spacetd {

namespace {

// [SECTION] Scene content

const char* const kStartTurret = "Twin Blaster";
const char* const kStation = "Stations/Outpost";
// These paths follow the object names that BuildBattleHud gives: canvas "Hud", panel "Controls",
// button "Fire". Renaming one there makes the fire command report that the scene has no such
// button.
const char* const kFireButton = "Hud/Controls/Fire";
const char* const kSwitchButton = "Hud/Controls/Switch";
const char* const kResultsWindow = "Hud/Results";
const char* const kSongs[] = {"music1", "music2"};

// The waves come out of this box far down the depth axis, facing the station at the origin.
const engine::Vector3 kSpawnBoxPosition{0, 14, 260};
const engine::Vector3 kSpawnBoxScale{150, 40, 60};

struct CameraRig {
  engine::GameObject* anchor;
  SmartCamera* camera;
};

// Three nested objects split the work: the anchor carries the rig's place, the middle one its
// turn, and the lens hangs 6 units behind them. Turning the middle object therefore swings the
// lens round the anchor instead of spinning it on the spot.
CameraRig BuildCameraRig() {
  engine::GameObject* anchor = engine::GameObject::Create("CameraRig");
  engine::GameObject* rotation = engine::GameObject::Create("CameraRotation", anchor);
  engine::GameObject* mainCamera = engine::GameObject::Create("Main Camera", rotation);
  mainCamera->SetTag("MainCamera");
  auto* lens = mainCamera->AddComponent<engine::Camera>();
  lens->farClipPlane = 2000;
  mainCamera->AddComponent<MobileBloom>();
  mainCamera->transform().SetLocalPosition({0, 0, -6});

  auto* camera = anchor->AddComponent<SmartCamera>();
  camera->cameraPosition = &anchor->transform();
  camera->cameraRotation = &rotation->transform();
  camera->mainCamera = lens;
  // Bit 0 is the first layer and the shifted bit the enemies' layer. Were that layer 3, for
  // instance, the mask would be 1 | 8 = 9.
  camera->layerMask = 1u | (1u << ShipPrefab::kEnemyLayer);
  // A dead zone round the centre: the rig turns only when the cursor is well off centre.
  camera->camMotionCurve = engine::AnimationCurve({{-1, 1, 0, 0}, {-0.45f, 0, 0, 0}, {0.45f, 0, 0, 0}, {1, 1, 0, 0}});
  return {anchor, camera};
}

// A catalogue turret standing under a slot when the scene starts.
void PlaceTurret(TurretLibrary& catalogue, engine::Transform& slot, const std::string& name) {
  // A name the catalogue does not know leaves the slot empty and the scene still builds.
  UpgradeTurret* turret = catalogue.GetTurretByName(name);
  if (!turret) return;
  // The slot gets a copy, so the catalogue keeps its own turret for later lookups and the same
  // entry can stand in several slots.
  engine::GameObject* copy = engine::Instantiate(turret->gameObject(), &slot, false);
  // The turret command prints the object's name, so the copy takes the catalogue name.
  copy->name = name;
  copy->SetActive(true);
}

engine::GameObject* BuildStation() {
  // Without the station's data a bare object named "Station" stands in. Nothing here adds a
  // Station component to it, so the hub and the HUD then have to work with a null station.
  StationPrefab* data = engine::Resources::TryLoad<StationPrefab>(kStation);
  return data ? data->Create() : engine::GameObject::Create("Station");
}

// [SECTION] Script commands

SmartCamera* Aim() { return SmartCamera::Instance(); }

// Reads the whole text as a number or clears `ok`: "1.5" passes, while "1.5s" and "" fail, because
// strtof must stop exactly at the terminating zero. The returned value counts only when `ok` is
// true.
float Number(const std::string& text, bool& ok) {
  char* end = nullptr;
  float value = std::strtof(text.c_str(), &end);
  ok = !text.empty() && *end == '\0';
  return value;
}

// Where a steering finger lands: open sky, away from the buttons.
engine::Vector2 FreeSpot() { return {engine::Screen::width * 0.35f, engine::Screen::height * 0.55f}; }

// Steers as a player would, with finger 0 held down. Each frame it compares where the object and
// the aim cursor are on screen and moves the finger by the difference, so it keeps correcting as
// the object moves.
bool TrackObject(const ScriptLine& line, ScriptContext& context, std::string& error) {
  engine::GameObject* target = engine::GameObject::Find(line.args[0]);
  SmartCamera* aim = Aim();
  engine::Camera* lens = aim ? aim->camera() : nullptr;
  // The comma expression stores the message and then yields false, so one statement both reports
  // and fails. The other commands use the same form.
  if (!target) return error = "no object \"" + line.args[0] + "\"", false;
  if (!lens) return error = "the scene has no aim camera", false;
  bool ok = true;
  float seconds = line.args.size() > 1 ? Number(line.args[1], ok) : 0.5f;
  if (!ok || seconds < 0) return error = "\"" + line.args[1] + "\" is not a time", false;
  // The object may be destroyed while the frames run. The reference then gives null and the finger
  // stays where it is until the time is up, rather than following a dead pointer.
  engine::Ref<engine::GameObject> followed = target;
  engine::Vector2 finger = FreeSpot();
  engine::InputInjector::PointerDown(0, finger);
  // The press gets a frame of its own, so the game sees a finger go down before it sees it move.
  context.RunFrames(1);
  // Time is counted in frames at 60 a second: 0.5 s gives 30 frames, and 0 s still gives one.
  int frames = std::max(1, static_cast<int>(std::lround(seconds * 60)));
  for (int i = 0; i < frames; ++i) {
    if (engine::GameObject* object = followed.Get()) {
      engine::Vector3 screen = lens->WorldToScreenPoint(object->transform().position());
      engine::Vector3 cursor = aim->cursorPosition();
      // The gap is in screen pixels, and the division allows for the sensitivity setting: a gap of
      // 30 pixels at a sensitivity of 2 asks for a finger move of 15.
      engine::Vector2 step((screen.x - cursor.x) / SettingsFlat::Sensitivity, (screen.y - cursor.y) / SettingsFlat::Sensitivity);
      // A far target is approached in bounded steps: a wanted move of 90 pixels along one axis
      // becomes 60 this frame, and the rest is worked out anew in the next.
      step = engine::Vec2::ClampMagnitude(step, 60);
      // A point behind the lens has no usable screen position, so it is ignored. Moves under half
      // a pixel are dropped too, which keeps the finger from trembling once the cursor is on
      // target.
      if (screen.z > 0 && engine::Vec2::Magnitude(step) >= 0.5f) finger += step;
    }
    engine::InputInjector::PointerMove(0, finger);
    context.RunFrames(1);
  }
  // Lifting the finger leaves pointer 0 free for the next track or steer command.
  engine::InputInjector::PointerUp(0, finger);
  context.RunFrames(1);
  return true;
}

bool Steer(const ScriptLine& line, ScriptContext& context, std::string& error) {
  bool okX = true, okY = true, okFrames = true;
  float dx = Number(line.args[0], okX);
  float dy = Number(line.args[1], okY);
  // The frame count is optional and defaults to 10. Anything below 1 is refused, and a fraction is
  // cut off when it is passed on, so 2.9 becomes 2.
  float frames = line.args.size() > 2 ? Number(line.args[2], okFrames) : 10;
  if (!okX || !okY || !okFrames || frames < 1) return error = "usage: steer <dx> <dy> [frames]", false;
  engine::UITest::Drag(FreeSpot(), {dx, dy}, static_cast<int>(frames));
  context.RunFrames(1);
  return true;
}

// The press outlasts the command: after "fire on" pointer 1 stays down through later commands
// until "fire off". So "fire on", "track" and "fire off" in turn shoot while aiming.
bool Fire(const ScriptLine& line, ScriptContext& context, std::string& error) {
  const std::string& state = line.args[0];
  if (state != "on" && state != "off") return error = "usage: fire on|off", false;
  // The place is looked up afresh at each call, and "off" needs the button as much as "on" does.
  auto centre = engine::UITest::ScreenCenter(kFireButton);
  if (!centre) return error = "the scene has no fire button", false;
  // The fire button is held with a second finger while the first one steers.
  if (state == "on")
    engine::InputInjector::PointerDown(1, *centre);
  else
    engine::InputInjector::PointerUp(1, *centre);
  context.RunFrames(1);
  return true;
}

bool SwitchTurret(const ScriptLine&, ScriptContext& context, std::string& error) {
  // Checking for the button first turns its absence into a script error instead of a click that
  // goes nowhere.
  if (!engine::UITest::ScreenCenter(kSwitchButton)) return error = "the scene has no switch button", false;
  engine::UITest::Click(kSwitchButton);
  context.RunFrames(1);
  return true;
}

void PrintTurret(std::ostream& out) {
  UpgradeTurret* turret = PlayerController::currentTurret.Get();
  ZTurretSystem* tracking = turret ? turret->TurretSystem() : nullptr;
  // An empty slot, a turret without a tracking system and one without its two dummy models all end
  // here, since the angles below are read from those models.
  if (!tracking || !tracking->dummyBaseModel || !tracking->dummyBarrelModel) {
    out << "turret: none selected (slot " << PlayerController::currentIndex << ")\n";
    return;
  }
  // The wrapped angles are signed, so the pitch can be read against the +- limit printed beside
  // it.
  float yaw = ZTurretSystem::WrapAngle(tracking->dummyBaseModel->localEulerAngles().y);
  float pitch = ZTurretSystem::WrapAngle(tracking->dummyBarrelModel->localEulerAngles().x);
  // A turret may have no weapon; its heat and damage are then printed as 0.
  ZWeapon* weapon = turret->Weapon();
  out << std::fixed << std::setprecision(1) << "turret: " << turret->gameObject()->name << " in slot "
      << PlayerController::currentIndex << ", yaw " << yaw << ", pitch " << pitch << " (limit +-"
      << tracking->maxRotAngleX << "), heat " << (weapon ? weapon->HeatValue() : 0.0f)
      << (weapon && weapon->IsOverheated() ? " overheated" : "") << ", damage " << (weapon ? weapon->damagePerHit : 0.0f)
      << " (level " << turret->damage.level << ")\n";
  // Ends fixed notation on the shared stream so that it does not leak into later output. The
  // precision is not reset.
  out.unsetf(std::ios::floatfield);
}

// Every mounted turret finds the nearest enemy in range, leads it and fires; "off" gives the
// aim back to the player's selected turret.
bool AutoTurrets(const ScriptLine& line, ScriptContext& context, std::string& error) {
  const std::string& state = line.args[0];
  if (state != "on" && state != "off") return error = "usage: auto on|off", false;
  PlayerController* hub = PlayerController::instance();
  if (!hub) return error = "the scene has no scene hub", false;
  bool automatic = state == "on";
  // All the slots are gone through, not just the selected one, so "auto on" sets the whole station
  // firing by itself.
  for (const auto& slot : PlayerController::turretArray) {
    UpgradeTurret* turret = slot.Get();
    ZTurretSystem* tracking = turret ? turret->TurretSystem() : nullptr;
    if (!tracking) continue;
    // Tracking mode and target search change together with the state. The search settings below
    // are written for both states, but "off" leaves the search itself turned off.
    tracking->track = automatic ? TTrack::autoTrack : TTrack::camera;
    tracking->autoSearchTargets = automatic;
    tracking->searchMode = TTurretSearch::Nearest;
    tracking->targetTags = {ShipPrefab::kEnemyTag};
    tracking->predictPosition = true;
    // The centre of the spawn box lies 260 down the depth axis, so new ships begin beyond this
    // reach and are engaged as they come closer.
    tracking->maxAttackDist = 160;
    tracking->maxRotAngleY = 180;
    tracking->maxRotAngleX = 75;
    tracking->autoFindInterval = 0.5f;
    // Forgets the old target, so nothing found in one mode is carried into the other.
    tracking->target = nullptr;
    turret->EnableTurret(automatic);
    // Comes after the settings above, so the turret starts from the new values.
    if (automatic) tracking->init();
  }
  // The loop has just passed false to every turret's EnableTurret, so the player's current slot
  // has to be selected again.
  if (!automatic) hub->SelectTurret(PlayerController::currentIndex);
  context.RunFrames(1);
  return true;
}

// Runs the game until the widget is shown, or fails after the time-out.
bool WaitFor(const ScriptLine& line, ScriptContext& context, std::string& error) {
  bool ok = true;
  // Without a time the wait lasts up to 600 s of game time, which is 36000 frames.
  float limit = line.args.size() > 1 ? Number(line.args[1], ok) : 600;
  if (!ok || limit <= 0) return error = "\"" + line.args[1] + "\" is not a time", false;
  // A path that leads nowhere fails at once instead of using up the whole time-out. Hidden widgets
  // are found as well, so a window that is still closed passes this check.
  if (!engine::UIPath::Find(line.args[0], true)) return error = "no widget at \"" + line.args[0] + "\"", false;
  const int frames = static_cast<int>(std::lround(limit * 60));
  for (int i = 0; i < frames; ++i) {
    // The widget is looked up again each frame, because the frames in between may destroy or
    // rebuild it.
    engine::GameObject* widget = engine::UIPath::Find(line.args[0], true);
    // A widget under a hidden parent counts as hidden, even if it is switched on itself. One that
    // is already shown ends the wait before any frame is run.
    if (widget && widget->activeInHierarchy()) {
      context.Out() << line.args[0] << " shown at " << std::fixed << std::setprecision(1) << engine::Time::time()
                    << " s\n";
      context.Out().unsetf(std::ios::floatfield);
      return true;
    }
    context.RunFrames(1);
  }
  return error = line.args[0] + " was not shown within " + line.args[1] + " s", false;
}

// Gives "none" both when there is no level library and when the library has no level at that
// index.
std::string LevelName(int index) {
  LevelLibrary* library = LevelLibrary::Instance();
  LevelProfile* level = library ? library->GetLevel(index) : nullptr;
  return level ? level->name : std::string("none");
}

const char* StateName(ERoundState state) {
  switch (state) {
    case ERoundState::New: return "new";
    case ERoundState::Started: return "started";
    case ERoundState::Finished: return "finished";
  }
  // Reached only by a value outside the three named states.
  return "?";
}

void PrintRound(std::ostream& out) {
  LevelLibrary* library = LevelLibrary::Instance();
  LevelProfile* level = library ? library->GetLevel(WaveSpawner::levelIndex) : nullptr;
  // Levels and rounds are counted from 0 inside the game and printed from 1, so levelIndex 0 and
  // roundIndex 2 read "level 1" and "round 3".
  out << "round: level " << WaveSpawner::levelIndex + 1 << " (" << LevelName(WaveSpawner::levelIndex) << "), round "
      << WaveSpawner::roundIndex + 1;
  if (level) out << " of " << level->maxRounds << (level->WasCompleted() ? ", level completed" : "");
  out << ", " << StateName(WaveSpawner::RoundState) << ", furthest level " << WaveSpawner::maxLevelIndex + 1 << " round "
      << WaveSpawner::maxRoundIndex + 1;
  // Live ships and points belong to the spawner, so this part is left out when there is none.
  if (WaveSpawner* spawner = WaveSpawner::Instance())
    out << ", live ships " << spawner->GetShipsAmount() << ", spent " << std::lround(spawner->currentPoints) << "/"
        << std::lround(spawner->CurrentLevel() ? spawner->CurrentLevel()->RoundPoints() : 0) << " points";
  out << "\n";
}

void PrintResults(std::ostream& out) {
  // The window is found even while closed, so the results can still be printed after it has been
  // put away.
  auto* window = engine::UIPath::Find<ResultsWindow>(kResultsWindow, true);
  if (!window || !window->roundStat) {
    out << "results: none yet\n";
    return;
  }
  const RoundStat& stat = *window->roundStat;
  // The total is printed as its two parts, the score before the round and what the round added:
  // 1200 and 300 appear as "1200 + 300".
  out << std::fixed << std::setprecision(3) << "results: score " << window->roundScore << " (kills " << stat.killed
      << ", accuracy " << stat.accuracy << ", time " << stat.time << " s), total " << window->playerInitScore << " + "
      << window->addScore << ", stars " << window->stars() << ", reward " << PlayerController::RoundCredits
      << " credits " << PlayerController::RoundCrystals << " crystals"
      << (window->rewardTaken() ? " (paid)" : "") << "\n";
  out.unsetf(std::ios::floatfield);
}

// What the files on disk hold: the saves' names and progress, and the recorded rounds.
void PrintRecords(std::ostream& out) {
  // Reads the file again instead of asking the running game, so the output shows what has really
  // been written.
  PlayerStateList saves = PlayerStateList::LoadFromFile(SaveSystem::FilePath());
  out << "saves.bin:";
  for (const PlayerStatePtr& save : saves.stateList)
    out << " \"" << save->name.value_or("") << "\" (level " << save->level + 1 << " round " << save->round + 1
        << (save->roundFinished ? ", finished" : "") << ", credits " << save->credits << ");";
  out << "\n";
  CampaignStatsPtr stats = CampaignStats::Load(engine::DataFolder::File(LevelStatsManager::kFileName));
  out << "stats.bin:";
  for (size_t level = 0; level < stats->levelList.size(); ++level) {
    // The list may have gaps for levels with no record. They are skipped, but the numbering still
    // follows the position in the list.
    if (!stats->levelList[level]) continue;
    const auto& rounds = stats->levelList[level]->roundList;
    for (size_t round = 0; round < rounds.size(); ++round) {
      const RoundStats* entry = rounds[round].get();
      // A round counts as recorded once it has a last result; a missing personal best is printed
      // as 0.
      if (!entry || !entry->last) continue;
      out << " level " << level + 1 << " round " << round + 1 << ": last " << entry->last->score << ", my best "
          << (entry->myBest ? entry->myBest->score : 0) << " by " << entry->last->nickName.value_or("?")
          << (entry->last == entry->myBest && entry->last == entry->best ? " (one record)" : "") << ";";
    }
  }
  // Survival rounds, by the difficulty's place in the list (0 Easy, 1 Medium, 2 Hard).
  for (size_t difficulty = 0; difficulty < stats->surviveList.size(); ++difficulty) {
    if (!stats->surviveList[difficulty]) continue;
    const auto& rounds = stats->surviveList[difficulty]->roundList;
    for (size_t round = 0; round < rounds.size(); ++round) {
      const RoundStats* entry = rounds[round].get();
      if (!entry || !entry->last) continue;
      out << " survival " << difficulty << " round " << round + 1 << ": last " << entry->last->score << ", killed "
          << entry->last->killed << ";";
    }
  }
  out << "\n";
}

// Starts the battle scene again from the newest save of that name in saves.bin (newest first).
bool LoadSave(const ScriptLine& line, ScriptContext& context, std::string& error) {
  PlayerStateList saves = PlayerStateList::LoadFromFile(SaveSystem::FilePath());
  PlayerStatePtr chosen;
  for (const PlayerStatePtr& save : saves.stateList)
    if (save && save->name.value_or("") == line.args[0]) {
      chosen = save;
      break;
    }
  if (!chosen) return error = "no save \"" + line.args[0] + "\" in saves.bin", false;
  // Set before the scene is loaded, so the chosen save is already in place when the battle is
  // built again.
  SaveSystem::loadState = chosen;
  engine::SceneManager::LoadScene(kBattleSceneIndex);
  // Lets the change of scene take place before the script's next command runs.
  context.RunFrames(2);
  return true;
}

// The two numbers in each entry are the fewest and most arguments allowed. The handlers read
// args[0] without checking, so a minimum must not be lowered without changing its handler.
void RegisterBattleCommands() {
  ScriptRunner::Register("track", {1, 2, "track <object> [seconds]", TrackObject});
  ScriptRunner::Register("steer", {2, 3, "steer <dx> <dy> [frames]", Steer});
  ScriptRunner::Register("fire", {1, 1, "fire on|off", Fire});
  ScriptRunner::Register("switch", {0, 0, "switch", SwitchTurret});
  ScriptRunner::Register("auto", {1, 1, "auto on|off", AutoTurrets});
  RegisterWeaponCommands();
  ScriptRunner::Register("waitfor", {1, 2, "waitfor <widget path> [seconds]", WaitFor});
  ScriptRunner::Register("loadsave", {1, 1, "loadsave <save name>", LoadSave});
  struct Printer {
    const char* name;
    void (*print)(std::ostream&);
  };
  for (const Printer& printer : {Printer{"economy", PrintEconomy}, Printer{"turret", PrintTurret},
                                 Printer{"round", PrintRound}, Printer{"results", PrintResults},
                                 Printer{"records", PrintRecords}, Printer{"inventory", PrintInventory},
                                 Printer{"station", PrintStation}}) {
    // The lambda outlives the loop and its temporary list, so it keeps a copy of the function
    // pointer rather than a reference to the entry.
    auto print = printer.print;
    ScriptRunner::Register(printer.name, {0, 0, printer.name, [print](const ScriptLine&, ScriptContext& c, std::string&) {
                                            print(c.Out());
                                            return true;
                                          }});
  }
}

// The commands are known before any scene loads, so a script naming them checks cleanly.
const bool kCommandsRegistered = (RegisterBattleCommands(), true);

}  // namespace

// Stands outside the unnamed namespace so that other files can call it too; here it serves both
// the economy command and the run report.
void PrintEconomy(std::ostream& out) {
  out << "economy: credits " << PlayerController::Credits << ", crystals " << PlayerController::Crystals
      << ", score " << PlayerController::Scores << ", round credits " << PlayerController::RoundCredits
      << ", shots " << PlayerController::AmmoShots << ", hits " << PlayerController::AmmoHits << ", kills "
      << PlayerController::ShipsDestroyed << ", accuracy " << std::fixed << std::setprecision(2)
      << PlayerController::Accuracy() << ", laser hits " << PlayerController::LaserHits << "\n";
  out.unsetf(std::ios::floatfield);
}

void BuildBattleScene() {
  (void)kCommandsRegistered;
  EnemyAssets::Register();
  // Models and sounds come from the same assets folder as the data.
  engine::ModelLibrary::SetRoot(engine::Resources::Root());
  // Must come before the songs are fetched below, since they are looked up through this library.
  engine::SoundLibrary::SetRoot(engine::Resources::Root());
  // The report at the end of a run uses the same printers as the script commands, so the two read
  // alike.
  SetRunReporter([](std::ostream& out) {
    PrintEconomy(out);
    PrintTurret(out);
    PrintRound(out);
    PrintResults(out);
  });

  engine::GameObject* sun = engine::GameObject::Create("Sun");
  auto* sunLight = sun->AddComponent<engine::Light>();
  sunLight->intensity = 1.1f;
  sunLight->shadows = engine::ELightShadows::Soft;
  sun->transform().SetRotation(engine::Quat::Euler(40, -30, 0));

  engine::GameObject* services = engine::GameObject::Create("Services");
  services->AddComponent<SfxManager>();
  services->AddComponent<SkinsManager>();
  auto* catalogue = services->AddComponent<TurretLibrary>();
  // Called by hand because PlaceTurret asks the catalogue for turrets further down in this same
  // function.
  catalogue->Init();
  services->AddComponent<CursorManager>();
  services->AddComponent<FlockManager>();
  services->AddComponent<EffectsManager>();
  services->AddComponent<LevelLibrary>();
  // Cooling is switched on with a range of 25 to 50.
  auto* cooling = services->AddComponent<PlayerBase>();
  cooling->coolingRate.isEnabled = true;
  cooling->coolingRate.minValue = 25;
  cooling->coolingRate.maxValue = 50;
  BuildExplosions(services);
  auto* music = engine::GameObject::Create("Music")->AddComponent<MusicPlayer>();
  // A song whose clip cannot be loaded is left out of the list.
  for (const char* song : kSongs)
    if (auto clip = engine::SoundLibrary::Get(song)) music->songs.push_back(clip);

  engine::GameObject* station = BuildStation();
  engine::GameObject* slots = engine::GameObject::Create("TurretSlots");
  // Names count from 1 and child indexes from 0, so GetChild(2) is "Slot 3". The two turrets
  // placed below need at least three slots, and index 1 is left empty here.
  for (int i = 0; i < PlayerController::kSlotCount; ++i) engine::GameObject::Create("Slot " + std::to_string(i + 1), slots);
  PlaceTurret(*catalogue, *slots->transform().GetChild(0), "Scattergun");
  PlaceTurret(*catalogue, *slots->transform().GetChild(2), "Ripper");

  engine::GameObject* box = engine::GameObject::Create("SpawnBox");
  // Half a turn about the vertical axis points the box's forward direction back at the station.
  box->transform().SetPositionAndRotation(kSpawnBoxPosition, engine::Quat::Euler(0, 180, 0));
  box->transform().SetLocalScale(kSpawnBoxScale);
  auto* spawner = engine::GameObject::Create("WaveSpawner")->AddComponent<WaveSpawner>();
  spawner->spawnBox = &box->transform();
  // Survival rounds share the campaign's spawn box, so moving or resizing it affects both.
  BuildSurvivalSpawner(&box->transform());

  CameraRig rig = BuildCameraRig();
  engine::GameObject* hubObject = engine::GameObject::Create("PlayerController");
  hubObject->AddComponent<DreamloScores>();
  auto* hub = hubObject->AddComponent<PlayerController>();
  hub->station = station->GetComponent<Station>();
  hub->turretSlots = &slots->transform();
  hub->smartCamera = rig.camera;
  hub->cameraPosition = &rig.anchor->transform();
  // The hub takes its height from the camera, so both start from one value.
  hub->camHeight = rig.camera->camHeight;
  // Only the name is handed over, so it has to match a turret in the catalogue.
  hub->startTurret = kStartTurret;
  hub->defaultSkybox = engine::Material::Create("Skybox/Space", "Space");
  hub->defaultWarpColor = engine::Color(0.45f, 0.75f, 1.0f, 1.0f);
  // Comes after the hub, the camera and the spawner exist, because the HUD writes links into all
  // three, such as the cursor, the transition window and the fader.
  BuildBattleHud(*hub, *rig.camera, *spawner, hub->station.Get());
  // The pause menu has to be built first, as the save window is added to it.
  AddSaveWindow(*BuildPauseMenu());
}

}  // namespace spacetd
