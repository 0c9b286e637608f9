// The battle side of the second-campaign scene.
#include "scenes/Campaign2Battle.h"

#include <algorithm>
#include <cmath>
#include <iomanip>

#include "campaign2/AsteroidSpawner.h"
#include "campaign2/C2Profile.h"
#include "campaign2/Campaign2.h"
#include "campaign2/ModularHealth.h"
#include "campaign2/ShipModule.h"
#include "enemies/WormParts.h"
#include "frontend/SaveSystem2.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIPath.h"
#include "platform/ui/UITest.h"
#include "host/ScriptRunner.h"
#include "platform/anim/Animator.h"
#include "platform/render/Camera.h"
#include "campaign2/Hyperdrive.h"
#include "campaign2/SmartAvoider.h"
#include "platform/physics/Rigidbody.h"
#include "campaign2/SpaceProfile.h"
#include "platform/engine/World.h"
#include "campaign2/EnemyGenerator.h"
#include "campaign2/ModuleController.h"
#include "campaign2/SmartShip.h"
#include "campaign2/SmartSpawner.h"
#include "campaign2/SmartStates.h"
#include "platform/engine/GameObject.h"

namespace spacetd {

// Prepares the second campaign's battle around an existing ship and hub, and adds script commands
// that stage, inspect or play parts of it. BuildCampaign2Battle registers assets and profiles,
// equips the ship, sets up the asteroid field and returns the SmartSpawner that directs the waves.
// The staging commands show ships in the built scene and remember them in one shared list,
// Staged(), which c2wormstate reads and c2clear empties. The c2wormbite command leaves that list
// alone and plays a real round, watching the director's active ships. Commands find the live
// objects through Instance() calls, so they need the scene to be built first.
void KeepCampaign2BattleCommands();

// The assets are registered before the generator is initialised. A ship object without a
// ModuleController gets no body, avoider or asteroid field, but the director is still created and
// returned. The caller's environment and sun are handed on by address, not copied.
SmartSpawner* BuildCampaign2Battle(engine::GameObject& hub, engine::GameObject& shipObject, engine::GameObject& sun,
                                   engine::GameObject& environment) {
  KeepCampaign2BattleCommands();
  Campaign2Assets::Register();
  engine::GameObject* generatorObject = engine::GameObject::Create("EnemyGenerator");
  auto* generator = generatorObject->AddComponent<EnemyGenerator>();
  if (generator->InitInstance()) generator->Init();
  SpaceProfiles::Register();
  BaseSpaceProfile::Scene.environment = &environment;
  BaseSpaceProfile::Scene.sun = &sun;
  if (auto* ship = shipObject.GetComponent<ModuleController>()) {
    // The ship's own body: its colliders are one solid that rammers strike, and its velocity is
    // what enemy guns lead by (the cruise mover sets it; the body never integrates).
    if (!ship->GetComponent<engine::Rigidbody>()) ship->gameObject()->AddComponent<engine::Rigidbody>()->isKinematic = true;
    ship->gameObject()->AddComponent<SmartAvoider>();
    // The asteroid field drifts around the ship outside the warp.
    engine::GameObject* field = engine::GameObject::Create("Asteroids");
    // The field stays inactive until its player transform is set and its templates have loaded. If
    // loading fails, it is never switched on and does not listen for the warp.
    field->SetActive(false);
    auto* asteroids = field->AddComponent<AsteroidSpawner>();
    asteroids->playerTransform = ship->transform();
    if (asteroids->LoadTemplates()) {
      // The handler holds a Ref and checks it on each call, so a warp flash that comes after the
      // field is gone is ignored.
      engine::Ref<engine::GameObject> fieldRef = field;
      Hyperdrive::OnHyperFlash.Subscribe([fieldRef](bool inWarp) {
        if (engine::GameObject* own = fieldRef.Get()) own->SetActive(!inWarp);
      }, field);
      field->SetActive(true);
    }
  }
  auto* director = hub.AddComponent<SmartSpawner>();
  // The adaptive tables: a ship kept healthy and a fast kill rate make new ships tougher; a
  // battered ship and a slow kill rate make them weaker.
  director->listHpAdjust = {{0.9f, 1.05f, 1.05f, 0}, {0.6f, 1.0f, 1.0f, 0}, {0.0f, 0.92f, 0.9f, 0}};
  director->listDpsAdjust = {{1.3f, 1.05f, 1.03f, 0}, {0.7f, 1.0f, 1.0f, 0}, {0.0f, 0.95f, 0.97f, 0}};
  return director;
}

// Without a director this prints nothing, and without a chapter the points read 0. The health
// factor is rounded to three decimals, so 1.15763 prints as 1.158. The cruise line appears only if
// the ship carries the SmartAvoider that BuildCampaign2Battle adds.
void PrintCampaign2Battle(std::ostream& out) {
  SmartSpawner* director = SmartSpawner::Instance();
  if (!director) return;
  const C2Profile* chapter = director->campaign;
  out << "wave: " << director->waveCounter << " waves, spawned " << director->spawnedShips << ", live "
      << director->LiveCount() << ", points left " << (chapter ? std::lround(chapter->RoundPoints) : 0) << ", health factor "
      << std::lround(director->healthFactor * 1000) / 1000.0 << ", ease " << director->adjustLevel << "\n";
  if (ModuleController* ship = ModuleController::Instance())
    if (auto* mover = ship->GetComponent<SmartAvoider>())
      out << "cruise: " << (mover->stopped ? "stopped" : "speed " + std::to_string(std::lround(mover->locSpeed))) << "\n";
}

}  // namespace spacetd

// [SECTION] Script commands that stage the battle's pieces in front of the camera


namespace spacetd {
namespace {

// The list holds Refs, not plain pointers, because a staged ship can be destroyed before c2clear
// or c2wormstate visits it. Those commands skip entries whose Get() returns null.
std::vector<engine::Ref<engine::GameObject>>& Staged() {
  static std::vector<engine::Ref<engine::GameObject>> staged;
  return staged;
}

// Holds a ship still where it is put: no behaviour states, no director.
SmartShip* Stage(SmartShip* ship, const engine::Vector3& at, const engine::Quaternion& facing) {
  // Passing null through lets callers hand over the result of SpawnShip directly and test only
  // what Stage returns.
  if (!ship) return nullptr;
  if (auto* animator = ship->GetComponent<engine::Animator>()) animator->SetEnabled(false);
  ship->spawner = nullptr;
  ship->transform()->SetPositionAndRotation(at, facing);
  ship->speedAtStart = false;
  // Activation comes last, so the ship wakes already in place, with its animator off, its spawner
  // detached and its starting speed flag cleared.
  ship->gameObject()->SetActive(true);
  Staged().emplace_back(ship->gameObject());
  return ship;
}

// Staged ships are switched off, not destroyed, and then forgotten, so a second call has nothing
// left to do. The single frame lets the change reach the picture.
bool ClearStaged(const ScriptLine&, ScriptContext& context, std::string&) {
  for (const auto& entry : Staged())
    if (engine::GameObject* object = entry.Get()) object->SetActive(false);
  Staged().clear();
  context.RunFrames(1);
  return true;
}

// One model of every kind of a chapter, in a row across the camera's view.
bool ShowModels(const ScriptLine& line, ScriptContext& context, std::string& error) {
  Campaign2* campaign = Campaign2::Instance();
  SmartSpawner* director = SmartSpawner::Instance();
  engine::Camera* camera = engine::Camera::main();
  // The comma operator stores the message first and then yields false as the return value; the
  // other commands report their failures the same way.
  if (!campaign || !director || !camera) return error = "not in the second campaign", false;
  int index = std::atoi(line.args[0].c_str());
  if (index < 0 || index >= static_cast<int>(campaign->listCampaigns.size())) return error = "no chapter " + line.args[0], false;
  C2Profile* chapter = campaign->listCampaigns[static_cast<size_t>(index)];
  director->OnRoundSet(chapter, 0);
  engine::Transform& eye = *camera->transform();
  int count = static_cast<int>(chapter->listShips.size());
  int shown = 0;
  for (int i = 0; i < count; ++i) {
    C2ShipProfile& kind = chapter->listShips[static_cast<size_t>(i)];
    // The kind is a reference into the chapter's own list, so the amount stays at 1 after the
    // command has finished.
    kind.shipsAmount = 1;
    // Centres the row on the camera with 11 units between neighbours. Five kinds stand at -22,
    // -11, 0, 11 and 22; four stand at -16.5, -5.5, 5.5 and 16.5.
    float across = (static_cast<float>(i) - (count - 1) / 2.0f) * 11.0f;
    engine::Vector3 at = eye.position() + eye.forward() * 20.0f + eye.right() * across + eye.up() * 3.0f;
    // Even entries face right and odd ones left. The forward part of 0.4 turns each about 22
    // degrees away from the camera, so the models are not seen in flat profile.
    engine::Quaternion facing = engine::Quat::LookRotation(eye.right() * (i % 2 ? -1.0f : 1.0f) + eye.forward() * 0.4f, eye.up());
    // A kind that yields no ship leaves a gap in the row and is not counted, so the printed number
    // can be lower than the number of kinds.
    if (Stage(kind.SpawnShip(1000, 0), at, facing)) ++shown;
  }
  context.Out() << "models of " << chapter->title << ": " << shown << " kinds, colours " << chapter->mainColor.r << "/"
                << chapter->mainColor.g << "/" << chapter->mainColor.b << "\n";
  context.RunFrames(2);
  return true;
}

// A worm set loose just off the ship: it climbs, dives and clings to a module, firing.
bool ShowWorm(const ScriptLine&, ScriptContext& context, std::string& error) {
  EnemyGenerator* generator = EnemyGenerator::Instance();
  ModuleController* ship = ModuleController::Instance();
  if (!generator || !ship) return error = "not in the second campaign", false;
  SmartShip* worm = generator->CopyPrefab("Worm");
  if (!worm) return error = "no worm template", false;
  worm->SetLevel(1);
  // The large hull keeps the worm alive under the ship's fire long enough to be watched.
  worm->SetHull(100000);
  // The offset is along the world axes, about 20 units from the ship whichever way the ship
  // points.
  engine::Vector3 at = ship->transform()->position() + engine::Vector3(12, 16, 4);
  worm->transform()->SetPositionAndRotation(at, engine::Quat::LookRotation(ship->transform()->position() - at));
  // The worm is activated here and not through Stage, which would disable its animator and hold it
  // still. It still joins the staged list, so that c2wormstate and c2clear can find it.
  worm->gameObject()->SetActive(true);
  Staged().emplace_back(worm->gameObject());
  context.RunFrames(1);
  return true;
}

// A ship of the current chapter destroyed in front of the camera: its wreck tumbles and dissolves.
bool ShowWreck(const ScriptLine&, ScriptContext& context, std::string& error) {
  SmartSpawner* director = SmartSpawner::Instance();
  engine::Camera* camera = engine::Camera::main();
  if (!director || !director->campaign || !camera) return error = "no chapter is selected", false;
  // The last kind is preferred, but if it is of the Prefab type the first one is taken instead.
  // The chapter must list at least one kind, because back() and front() need a list that is not
  // empty.
  C2ShipProfile& kind = director->campaign->listShips.back().modelType == EModelType::Prefab ? director->campaign->listShips.front()
                                                                                             : director->campaign->listShips.back();
  kind.shipsAmount = 1;
  engine::Transform& eye = *camera->transform();
  SmartShip* ship = Stage(kind.SpawnShip(10, 0), eye.position() + eye.forward() * 26.0f,
                          engine::Quat::LookRotation(eye.right(), eye.up()));
  if (!ship) return error = "the chapter has no model", false;
  ship->transform()->SetLocalScale(engine::Vector3(ship->transform()->localScale().x * 1.6f));
  // The ship is destroyed by an ordinary hit credited to the player, so the wreck comes from the
  // normal damage path and not from a separate effect.
  ship->AddDamage(EOwner::Player, EDamageType::Hit, 1e6f, nullptr);
  context.RunFrames(1);
  return true;
}

// Prints one line for each staged worm, and nothing, still as a success, when there is none. The
// beam is reported as on only when it is shown and its hit collider belongs to a ship module.
// Without a ship the distance reads 0.
bool PrintWorm(const ScriptLine&, ScriptContext& context, std::string&) {
  for (const auto& entry : Staged())
    if (engine::GameObject* object = entry.Get())
      if (auto* worm = object->GetComponent<SmartWorm>()) {
        ModuleController* ship = ModuleController::Instance();
        float distance = ship ? engine::Vec3::Magnitude(worm->transform()->position() - ship->transform()->position()) : 0;
        std::string beam = "beam off";
        if (auto* laser = worm->GetComponentInChildren<WormWeapon>(); laser && laser->BeamShown() && laser->hit.collider)
          if (auto* module = laser->hit.collider->GetComponentInParent<ShipModule>()) beam = "beam on " + module->gameObject()->name;
        context.Out() << "worm: " << (worm->IsShooting ? "clinging and firing" : "flying") << ", " << beam << ", "
                      << std::lround(distance) << " units from the ship\n";
      }
  return true;
}

// The module a worm's laser burns, when a worm of the round is burning one.
struct Bite {
  SmartWorm* worm = nullptr;
  WormWeapon* laser = nullptr;
  ShipModule* module = nullptr;
};

// Searches the director's active ships, not the staged ones. A laser counts when its beam is shown
// and the collider it hit is in the list of one of the ship's modules; the first match is
// returned.
Bite FindBite() {
  SmartSpawner* director = SmartSpawner::Instance();
  ModuleController* ship = ModuleController::Instance();
  if (!director || !ship) return {};
  for (const auto& entry : director->listActive) {
    // The cast gives null both for an entry that is gone and for a ship that is not a worm, so one
    // test covers the two cases.
    auto* worm = dynamic_cast<SmartWorm*>(entry.Get());
    WormWeapon* laser = worm ? worm->GetComponentInChildren<WormWeapon>() : nullptr;
    if (!laser || !laser->BeamShown() || !laser->hit.collider) continue;
    for (ShipModule* module : ship->Modules())
      for (const auto& collider : module->ListColliders)
        if (collider.Get() == laser->hit.collider) return {worm, laser, module};
  }
  return {};
}

// A missing widget counts as not shown, and so does one that is switched off itself or sits under
// an inactive parent.
bool PanelShown(const char* path) {
  engine::GameObject* widget = engine::UIPath::Find(path, true);
  return widget && widget->activeInHierarchy();
}

// One round of a chapter from the ship of a new game, with the turret bots alone: it runs until
// a worm clings to the ship and its laser burns a module, says which module, how long the bite
// lasted and what the ship lost meanwhile, then plays the round to its end.
bool WormBite(const ScriptLine& line, ScriptContext& context, std::string& error) {
  Campaign2* campaign = Campaign2::Instance();
  if (!campaign) return error = "the scene has no second campaign", false;
  int chapter = std::atoi(line.args[0].c_str());
  int round = std::atoi(line.args[1].c_str());
  float limit = std::strtof(line.args[2].c_str(), nullptr);
  if (chapter < 0 || chapter >= static_cast<int>(campaign->listCampaigns.size())) return error = "no chapter " + line.args[0], false;
  if (round < 0 || round >= campaign->listCampaigns[static_cast<size_t>(chapter)]->maxRounds) return error = "no round " + line.args[1], false;
  // Written as a negated comparison so that NaN, which strtof can return, is rejected too; a test
  // for limit <= 0 would let it through.
  if (!(limit > 0)) return error = "the bound must be positive", false;
  tavro::CampaignStatePtr state = campaign->CreateState("Worm check", false, false);
  SaveSystem2::DeleteSave(state);
  // Chapter and round must be written into the state before LoadState, which starts the campaign
  // from them.
  state->level = chapter;
  state->round = round;
  campaign->LoadState(state);
  context.RunSeconds(3);
  if (!engine::UITest::Click("Hud/Warp")) return error = "no warp button to tap", false;
  // The clock starts after the tap, so the three seconds of settling are not counted. Both waits
  // share this start: with a bound of 120 and a bite at 50, the round has 70 seconds left to end.
  float start = engine::Time::time();
  Bite bite;
  // Polls after every single frame, so that even a short bite is noticed. The wait also stops when
  // either end panel appears, since no worm can bite after that.
  while (!(bite = FindBite()).worm) {
    if (engine::Time::time() - start > limit) return error = "no worm burnt a module within " + line.args[2] + " s", false;
    if (PanelShown("Hud/C2Results") || PanelShown("Hud/C2Defeat")) return error = "the round ended before a worm burnt a module", false;
    context.RunFrames(1);
  }
  ModuleController* ship = ModuleController::Instance();
  std::string name = bite.module->gameObject()->name;
  float beam = engine::Vec3::Magnitude(bite.laser->hit.point - bite.laser->raycaster->position());
  // Health is noted before the bite goes on, so that the later report can give the loss. A ship
  // that falls from 500 to 470 meanwhile is reported as 30.0 less, whatever caused the hits.
  float moduleBefore = bite.module->Health, shipBefore = ship->Health()->CurrentHealth();
  context.Out() << std::fixed << std::setprecision(1) << "worm bites " << name << " at " << engine::Time::time() - start
                << " s: beam " << beam << " units, damage " << bite.worm->Damage << " a second, module " << moduleBefore << "/"
                << bite.module->MaxHealth << "\n";
  // The bite lasts while the beam stays on (a worm lets go when the ship pulls away, flees at
  // its time limit, or dies).
  float bitten = engine::Time::time();
  // Ends when the beam goes off, the worm becomes inactive or 40 seconds have passed. The caller's
  // bound is not tested here; the loop that follows applies it.
  while (bite.laser->BeamShown() && bite.worm->gameObject()->activeInHierarchy() && engine::Time::time() - bitten < 40)
    context.RunFrames(1);
  context.Out() << "worm burnt " << name << " for " << engine::Time::time() - bitten << " s: module " << bite.module->Health
                << "/" << bite.module->MaxHealth << ", ship " << shipBefore - ship->Health()->CurrentHealth()
                << " less (all hits), worm " << (bite.worm->DeathTriggered() ? "killed" : bite.worm->Scared ? "fleeing" : "flying on")
                << std::defaultfloat << "\n";
  // Checks once a second, which is enough for a panel that stays up, so the bound may be passed by
  // about a second before the error is given.
  while (!PanelShown("Hud/C2Results") && !PanelShown("Hud/C2Defeat")) {
    if (engine::Time::time() - start > limit) return error = "the round did not end within " + line.args[2] + " s", false;
    context.RunSeconds(1);
  }
  context.Out() << "round " << chapter << "." << round << ": " << (PanelShown("Hud/C2Results") ? "victory" : "defeat") << "\n";
  return true;
}

// The two leading numbers match the argument counts in the usage texts. The handlers index
// line.args without testing its size, so a command that gains an argument needs both numbers
// changed with it.
void RegisterBattleCommands() {
  ScriptRunner::Register("c2models", {1, 1, "c2models <chapter index>", ShowModels});
  ScriptRunner::Register("c2worm", {0, 0, "c2worm", ShowWorm});
  ScriptRunner::Register("c2wreck", {0, 0, "c2wreck", ShowWreck});
  ScriptRunner::Register("c2wormstate", {0, 0, "c2wormstate", PrintWorm});
  ScriptRunner::Register("c2clear", {0, 0, "c2clear", ClearStaged});
  ScriptRunner::Register("c2wormbite", {3, 3, "c2wormbite <chapter> <round> <seconds>", WormBite});
}

// The comma expression runs the registration for its side effect and then gives the constant its
// value of true.
const bool kBattleCommands = (RegisterBattleCommands(), true);

}  // namespace

// The constant is local to this file and defined after BuildCampaign2Battle, so the builder
// reaches it through this function, which was declared ahead of it.
void KeepCampaign2BattleCommands() { (void)kBattleCommands; }

}  // namespace spacetd
