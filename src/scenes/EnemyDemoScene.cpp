// The enemy demonstration scene, its wave director and the script commands that report on it.
//
// The station stands at the origin with an automatic turret on each of its three turret slots.
// A small director sends waves down the depth axis from their pools: flocks of fighters, frigates
// and cruisers, at rising levels, while it buys the station a hull and a repair upgrade. The
// waves grow until the station falls; that ends the battle (once), and the station's death
// explosions go on around it.
#include "scenes/EnemyDemoScene.h"

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/PlayerBase.h"
#include "rounds/PlayerController.h"
#include "core/SfxManager.h"
#include "core/Station.h"
#include "core/StationPrefab.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "core/ZPoolerObjects.h"
#include "core/ZTurretSystem.h"
#include "enemies/ExplodeOnDeath.h"
#include "enemies/CarrierShip.h"
#include "enemies/ActivateWarp.h"
#include "enemies/EffectsManager.h"
#include "enemies/ZazuShip.h"
#include "enemies/EnemyAssets.h"
#include "enemies/FlockGroup.h"
#include "enemies/FlockManager.h"
#include "enemies/MobileBloom.h"
#include "enemies/ShipPrefab.h"
#include "enemies/SpaceShip.h"
#include "core/ZBoozinga.h"
#include "host/ScriptRunner.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/ModelLibrary.h"
#include "platform/storage/Resources.h"
#include "scenes/BattleEffects.h"
#include "scenes/BattleScene.h"
#include "scenes/SceneTable.h"

namespace spacetd {

namespace {

// [SECTION] Content

const char* const kStation = "Stations/Outpost";
const char* const kTurret = "Twin Blaster";
const char* const kShipKinds[] = {"Fighter", "Frigate", "Cruiser", "Carrier", "Cube", "CubeSmall", "CubeBoss", "Suicider", "Worm",
                                   "RocketFighter", "RocketFrigate"};
constexpr int kStartCredits = 800;
constexpr int kStartCrystals = 20;

/// One wave of the script: a kind of ship, how many, at what level, when.
struct Wave {
  float time;
  const char* ship;
  int count;
  int level;
};

// The opening waves; after the last the director keeps sending mixed assaults that grow.
const Wave kOpening[] = {
    {2, "Fighter", 5, 0},  {10, "Frigate", 2, 0}, {22, "Fighter", 5, 1}, {30, "Cruiser", 1, 0},
    {42, "Fighter", 6, 2}, {48, "Frigate", 2, 1}, {70, "Cube", 2, 0},     {74, "Carrier", 1, 0},
    {78, "CubeBoss", 1, 0}, {84, "Suicider", 3, 0}, {90, "Worm", 1, 0},
};
constexpr float kAssaultStart = 60;
constexpr float kAssaultInterval = 9;
constexpr float kHullUpgradeTime = 15;
constexpr float kRepairUpgradeTime = 35;

/// Ships the demo places itself open no warp portal of their own.
void NoOwnPortal(engine::GameObject& ship) {
  if (auto* warp = ship.GetComponent<ActivateWarp>()) warp->SetEnabled(false);
}

/// One kind of ship: its pool and its tally.
struct ShipPool {
  std::unique_ptr<ZPoolerObjects> pool;
  int spawned = 0;
  int killed = 0;
};

class EnemyDemoDirector : public ShipPoolSource {
  ENGINE_COMPONENT(EnemyDemoDirector)
 public:
  EnemyDemoDirector() = default;
  EnemyDemoDirector(const EnemyDemoDirector& other) : ShipPoolSource(other) {}

  // The cubes' fragments come from the demo's own pools.
  ZPoolerObjects* PoolFor(const engine::GameObject* shipTemplate) override {
    for (auto& [kind, entry] : pools)
      if (entry.pool && entry.pool->PooledObject() == shipTemplate) return entry.pool.get();
    return nullptr;
  }

  engine::Ref<Station> station;

  // [SECTION] What the report shows
  int deathEvents = 0;
  int killsByTurrets = 0;
  int returnedToPool = 0;
  int rams = 0;
  int launchedSpawned = 0;
  int launchedDown = 0;
  int helpersSpawned = 0;
  int helpersDown = 0;
  int wavesSent = 0;
  float damageTaken = 0;
  float regenerated = 0;
  bool battleOver = false;
  float battleOverTime = 0;
  int battleOverCount = 0;
  std::vector<std::string> upgrades;
  std::map<std::string, ShipPool> pools;

  static EnemyDemoDirector* Instance() { return engine::World::FindObjectOfType<EnemyDemoDirector>(); }

  void Start() override {
    // The hub switches every slot's aiming off but the selected one's; here all of them aim.
    for (const auto& slot : PlayerController::turretArray)
      if (UpgradeTurret* turret = slot.Get()) turret->EnableTurret(true);
    PlayerController::Credits = kStartCredits;
    PlayerController::Crystals = kStartCrystals;
    for (const char* kind : kShipKinds)
      if (engine::GameObject* shipTemplate = ShipPrefab::TemplateOf(std::string("Ships/") + kind))
        pools[kind].pool = std::make_unique<ZPoolerObjects>(shipTemplate, 0);
    deathSubscription_ = SpaceShip::OnDeath.Subscribe([this](EOwner, EOwner killer) {
      ++deathEvents;
      if (killer == EOwner::Player) ++killsByTurrets;
    });
    if (Station* own = station.Get()) {
      lastHealth_ = own->CurrentHealth();
      own->OnHealthChanged.Subscribe([this](ZHealth* health, float) { TrackHealth(*health); }, this);
    }
    StartRoutine(Run());
    StartRoutine(BuyUpgrades());
  }

  void OnDestroy() override {
    SpaceShip::OnDeath.Unsubscribe(deathSubscription_);
    if (Station* own = station.Get()) own->OnHealthChanged.UnsubscribeOwner(this);
  }

  void FixedUpdate() override {
    CountReturns();
    Station* own = station.Get();
    if (!own || !own->died()) return;
    if (battleOver) return;
    battleOver = true;
    ++battleOverCount;
    battleOverTime = engine::Time::time();
    engine::Log::Info("The station is destroyed: the battle is over");
  }

  bool Upgrade(const std::string& which) {
    Station* own = station.Get();
    if (!own) return false;
    bool bought = which == "hull" ? own->UpgradeHull(false) : own->UpgradeRepair(false);
    std::ostringstream line;
    line << std::fixed << std::setprecision(1) << engine::Time::time() << " s " << which
         << (bought ? " upgraded" : " refused") << " (hull " << own->Hull << ", repair " << own->Repair << "/s)";
    upgrades.push_back(line.str());
    return bought;
  }

 private:
  engine::Routine Run() {
    StartRoutine(Newcomers());
    for (const Wave& wave : kOpening) {
      if (wave.time >= kAssaultStart) break;
      co_await WaitUntil(wave.time);
      if (battleOver) co_return;
      Send(wave);
    }
    co_await WaitUntil(kAssaultStart);
    for (int round = 0; !battleOver; ++round) {
      int level = 2 + round;
      Send({0, "Fighter", 5 + round, level});
      Send({0, "Frigate", 1 + round / 2, level});
      if (round % 2 == 1) Send({0, "Cruiser", 1 + round / 3, level});
      if (round % 3 == 2) Send({0, "Carrier", 1, level});
      co_await engine::Wait::Seconds(kAssaultInterval);
    }
  }

  // The later kinds join the assault on their own clock.
  engine::Routine Newcomers() {
    for (const Wave& wave : kOpening) {
      if (wave.time < kAssaultStart) continue;
      co_await WaitUntil(wave.time);
      if (battleOver) co_return;
      Send(wave);
    }
  }

  engine::Routine WaitUntil(float time) {
    float wait = time - engine::Time::time();
    if (wait > 0) co_await engine::Wait::Seconds(wait);
  }

  // The player's purchases: a hull level, then a repair level, paid from the starting balance.
  engine::Routine BuyUpgrades() {
    co_await WaitUntil(kHullUpgradeTime);
    Upgrade("hull");
    co_await WaitUntil(kRepairUpgradeTime);
    Upgrade("repair");
  }

  void Send(const Wave& wave) {
    ShipPool& entry = pools[wave.ship];
    if (!entry.pool) return;
    ++wavesSent;
    bool flock = std::string(wave.ship) == "Fighter";
    std::shared_ptr<FlockGroup> group = flock ? FlockManager::GetInstance()->GetNewGroup() : nullptr;
    float x = engine::Random::Range(-70.0f, 70.0f);
    float y = engine::Random::Range(8.0f, 30.0f);
    // Every wave comes out of a warp portal of its own, opening just ahead of it.
    const engine::Vector3 gate(x, y, 270);
    EffectsManager::GetInstance()->WarpEffect(gate, engine::Quat::LookRotation(-gate), flock ? 28.0f : 34.0f, 5.0f,
                                              engine::Color(0.45f, 0.75f, 1.0f, 1.0f));
    for (int i = 0; i < wave.count; ++i) {
      engine::GameObject* object = entry.pool->GetPooledObject();
      auto* ship = object ? object->GetComponent<SpaceShip>() : nullptr;
      if (!ship) continue;
      // Flocks come in a V behind their head; the big ships abreast.
      float side = static_cast<float>(i - wave.count / 2);
      engine::Vector3 at = flock ? engine::Vector3(x + side * 7, y, 290 + std::abs(side) * 6)
                                 : engine::Vector3(x + side * 40, y, 280);
      object->transform().SetPositionAndRotation(at, engine::Quat::LookRotation(engine::Vector3(-at.x, -at.y, -at.z)));
      ship->SetLevel(wave.level);
      ship->Group = group;
      NoOwnPortal(*object);  // the wave's portal is already open
      object->SetActive(true);
    }
  }

 public:
  /// A ship of `kind` sent in at `at`, facing the station, to show it close to the camera.
  bool Stage(const std::string& kind, const engine::Vector3& at) {
    auto found = pools.find(kind);
    if (found == pools.end() || !found->second.pool) return false;
    engine::GameObject* object = found->second.pool->GetPooledObject();
    if (!object || !object->GetComponent<SpaceShip>()) return false;
    object->transform().SetPositionAndRotation(at, engine::Quat::LookRotation(engine::Vector3(-at.x, -at.y, -at.z)));
    NoOwnPortal(*object);  // put in place by hand, it does not arrive
    object->SetActive(true);
    return true;
  }
  /// The first ship of `kind` in flight takes a killing hit.
  /// The first ship of a kind in flight, or null.
  engine::GameObject* Flying(const std::string& kind) {
    auto found = pools.find(kind);
    if (found != pools.end() && found->second.pool)
      for (const engine::Ref<engine::GameObject>& pooled : found->second.pool->list())
        if (engine::GameObject* object = pooled.Get(); object && object->activeSelf()) return object;
    // Ships another ship brought (the cube boss's chargers and healers) come from its own pools.
    for (SpaceShip* ship : engine::World::FindObjectsOfType<SpaceShip>())
      if (ship->gameObject()->name == kind) return ship->gameObject();
    return nullptr;
  }

  bool Strike(const std::string& kind) {
    engine::GameObject* object = Flying(kind);
    if (!object) return false;
    // A strike goes through the boss's shield.
    if (auto* boss = object->GetComponent<ZazuBoss>())
      if (engine::GameObject* shield = boss->shieldObj.Get()) shield->SetActive(false);
    auto* ship = object->GetComponent<SpaceShip>();
    return ship && ship->AddDamage(EOwner::Player, EDamageType::Hit, 1e9f, nullptr);
  }

  /// The first ship of a kind in flight takes a hit that leaves it `share` of its full health.
  bool Wound(const std::string& kind, float share) {
    engine::GameObject* object = Flying(kind);
    auto* ship = object ? object->GetComponent<SpaceShip>() : nullptr;
    if (!ship) return false;
    const float hit = ship->CurrentHealth() - share * ship->MaxHealth();
    if (hit > 0) ship->AddDamage(EOwner::Player, EDamageType::Hit, hit, nullptr);
    return true;
  }

 private:
  // Every pooled ship, the cubes' fragments and the carriers' ships included: switched on is one
  // more sent, switched off went back to its pool by its death, the only way out here.
  void CountReturns() {
    for (auto& [kind, entry] : pools) {
      if (!entry.pool) continue;
      for (const engine::Ref<engine::GameObject>& pooled : entry.pool->list())
        if (engine::GameObject* object = pooled.Get()) Track(*object, entry.spawned, entry.killed);
    }
    for (CarrierShip* carrier : engine::World::FindObjectsOfType<CarrierShip>(true))
      for (const engine::Ref<engine::GameObject>& launched : carrier->pooledShips)
        if (engine::GameObject* object = launched.Get()) Track(*object, launchedSpawned, launchedDown);
    for (ZazuBossChild* helper : engine::World::FindObjectsOfType<ZazuBossChild>(true))
      Track(*helper->gameObject(), helpersSpawned, helpersDown);
  }

  void Track(engine::GameObject& object, int& spawned, int& down) {
    bool& flying = flying_[&object];
    if (object.activeSelf() && !flying) ++spawned;
    if (!object.activeSelf() && flying) {
      ++down;
      ++returnedToPool;
      // A suicider that rammed the station went back without dying: no event, no pay.
      if (auto* blast = object.GetComponent<ExplodeOnDeath>(); blast && blast->collided()) ++rams;
    }
    flying = object.activeSelf();
  }

  // Regeneration heals one point at a time; a bigger rise is a hull upgrade's.
  void TrackHealth(const ZHealth& health) {
    float now = health.CurrentHealth();
    if (now > lastHealth_ && now - lastHealth_ <= 1)
      regenerated += now - lastHealth_;
    else if (now < lastHealth_)
      damageTaken += lastHealth_ - now;
    lastHealth_ = now;
  }

  std::map<const engine::GameObject*, bool> flying_;
  engine::Subscription deathSubscription_ = 0;
  float lastHealth_ = 0;
};

// [SECTION] Building

// Catalogue turrets made automatic: they find the nearest enemy in range, lead it and fire.
void MountAutomaticTurrets(TurretLibrary& catalogue, engine::Transform& slots) {
  UpgradeTurret* turret = catalogue.GetTurretByName(kTurret);
  if (!turret) return;
  for (int i = 0; i < slots.childCount(); ++i) {
    engine::GameObject* copy = engine::Instantiate(turret->gameObject(), slots.GetChild(i), false);
    copy->name = kTurret;
    auto* tracking = copy->GetComponent<ZTurretSystem>();
    tracking->track = TTrack::autoTrack;
    tracking->autoSearchTargets = true;
    tracking->searchMode = TTurretSearch::Nearest;
    tracking->targetTags = {"Enemy"};
    tracking->maxAttackDist = 160;
    tracking->maxRotAngleY = 180;
    tracking->maxRotAngleX = 75;
    tracking->autoFindInterval = 0.5f;
    copy->SetActive(true);
  }
}

void PrintBattle(std::ostream& out) {
  EnemyDemoDirector* director = EnemyDemoDirector::Instance();
  if (!director) {
    out << "battle: no director in this scene\n";
    return;
  }
  out << "battle: waves " << director->wavesSent;
  for (const char* kind : kShipKinds) {
    const ShipPool& entry = director->pools[kind];
    out << ", " << kind << " " << entry.killed << "/" << entry.spawned << " down (pool "
        << (entry.pool ? entry.pool->list().size() : 0) << ")";
  }
  out << ", launched " << director->launchedDown << "/" << director->launchedSpawned << " down, boss helpers "
      << director->helpersDown << "/" << director->helpersSpawned << " down";
  out << "\nbattle: ship-death events " << director->deathEvents << ", ships destroyed " << PlayerController::ShipsDestroyed
      << ", shot down by the turrets " << director->killsByTurrets << ", back in their pools " << director->returnedToPool
      << " (rammed the station " << director->rams << ")\n";
  bool once = director->deathEvents == PlayerController::ShipsDestroyed &&
              director->deathEvents + director->rams == director->returnedToPool;
  out << (once ? "battle: every death raised one ship-death event and paid\n" : "battle: deaths and events disagree\n");
  PrintEconomy(out);
  Station* station = director->station.Get();
  out << std::fixed << std::setprecision(1) << "station: health " << (station ? station->CurrentHealth() : 0.0f) << "/"
      << (station ? station->MaxHealth() : 0.0f) << ", repair " << (station ? station->Repair : 0.0f) << "/s, damage taken "
      << director->damageTaken << ", regenerated " << director->regenerated << "\n";
  for (const std::string& line : director->upgrades) out << "station: " << line << "\n";
  if (director->battleOver) {
    ZBoozinga* booms = ZBoozinga::GetInstance();
    out << "battle over at " << director->battleOverTime << " s (raised " << director->battleOverCount
        << " time), death explosions " << (booms ? booms->activations() : 0) << "\n";
  } else {
    out << "battle: the station holds\n";
  }
  out.unsetf(std::ios::floatfield);
}

void PrintEnemies(std::ostream& out) {
  std::map<std::string, int> byState;
  int live = 0;
  for (SpaceShip* ship : engine::World::FindObjectsOfType<SpaceShip>()) {
    auto* animator = ship->GetComponent<engine::Animator>();
    ++byState[ship->gameObject()->name + " " + (animator ? animator->CurrentStateName() : std::string("-"))];
    ++live;
  }
  out << "enemies: " << live << " in flight";
  for (const auto& [state, count] : byState) out << ", " << state << " " << count;
  out << "\n";
}

void RegisterDemoCommands() {
  ScriptRunner::Register("battle", {0, 0, "battle", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                      PrintBattle(c.Out());
                                      return true;
                                    }});
  ScriptRunner::Register("enemies", {0, 0, "enemies", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                       PrintEnemies(c.Out());
                                       return true;
                                     }});
  ScriptRunner::Register("stage", {4, 4, "stage <kind> <x> <y> <z>", [](const ScriptLine& line, ScriptContext& c, std::string& error) {
                                     EnemyDemoDirector* director = EnemyDemoDirector::Instance();
                                     float at[3] = {0, 0, 0};
                                     for (int i = 0; i < 3; ++i)
                                       try {
                                         at[i] = std::stof(line.args[static_cast<size_t>(i + 1)]);
                                       } catch (...) {
                                         return error = "stage: x, y and z are numbers", false;
                                       }
                                     if (!director || !director->Stage(line.args[0], {at[0], at[1], at[2]}))
                                       return error = "stage: no ship of kind \"" + line.args[0] + "\" to send", false;
                                     c.Out() << "staged " << line.args[0] << "\n";
                                     return true;
                                   }});
  ScriptRunner::Register("strike", {1, 1, "strike <kind>", [](const ScriptLine& line, ScriptContext& c, std::string& error) {
                                      EnemyDemoDirector* director = EnemyDemoDirector::Instance();
                                      if (!director || !director->Strike(line.args[0]))
                                        return error = "strike: no " + line.args[0] + " in flight", false;
                                      c.Out() << "struck " << line.args[0] << "\n";
                                      return true;
                                    }});
  ScriptRunner::Register("wound", {2, 2, "wound <kind> <health share 0..1>", [](const ScriptLine& line, ScriptContext& c, std::string& error) {
                                     EnemyDemoDirector* director = EnemyDemoDirector::Instance();
                                     char* end = nullptr;
                                     const float share = std::strtof(line.args[1].c_str(), &end);
                                     if (line.args[1].empty() || *end != '\0' || !(share > 0 && share <= 1))
                                       return error = "usage: wound <kind> <health share 0..1>", false;
                                     if (!director || !director->Wound(line.args[0], share))
                                       return error = "wound: no " + line.args[0] + " in flight", false;
                                     c.Out() << "wounded " << line.args[0] << "\n";
                                     return true;
                                   }});
  // Every enemy ship in flight goes back to its pool unharmed: no death, no effect, no pay.
  // With a kind, only the ships of that kind.
  ScriptRunner::Register("clear", {0, 1, "clear [kind]", [](const ScriptLine& line, ScriptContext& c, std::string&) {
                                     int count = 0;
                                     for (SpaceShip* ship : engine::World::FindObjectsOfType<SpaceShip>()) {
                                       if (!line.args.empty() && ship->gameObject()->name != line.args[0]) continue;
                                       ship->gameObject()->SetActive(false);
                                       ++count;
                                     }
                                     c.Out() << "cleared " << count << "\n";
                                     return true;
                                   }});
  // Where a staged ship is on the screen, for the window's pictures of its death.
  ScriptRunner::Register("where", {1, 1, "where <kind>", [](const ScriptLine& line, ScriptContext& c, std::string& error) {
                                     EnemyDemoDirector* director = EnemyDemoDirector::Instance();
                                     const engine::Camera* camera = engine::Camera::main();
                                     engine::GameObject* ship = director ? director->Flying(line.args[0]) : nullptr;
                                     if (!ship || !camera) return error = "where: no " + line.args[0] + " in flight", false;
                                     const engine::Vector3 at = camera->WorldToScreenPoint(ship->transform().position());
                                     c.Out() << "where " << line.args[0] << " " << static_cast<int>(at.x) << " "
                                             << static_cast<int>(at.y) << "\n";
                                     return true;
                                   }});
  // The station's turrets can hold fire, so that a ship staged close reaches the station.
  ScriptRunner::Register("stationguns", {1, 1, "stationguns on|off", [](const ScriptLine& line, ScriptContext& c, std::string& error) {
                                       const std::string& which = line.args[0];
                                       if (which != "on" && which != "off") return error = "usage: stationguns on|off", false;
                                       int count = 0;
                                       for (ZTurretSystem* turret : engine::World::FindObjectsOfType<ZTurretSystem>()) {
                                         turret->SetEnabled(which == "on");
                                         ++count;
                                       }
                                       c.Out() << "turrets " << which << ": " << count << "\n";
                                       return true;
                                     }});
  ScriptRunner::Register("upgrade", {1, 1, "upgrade hull|repair", [](const ScriptLine& line, ScriptContext& c, std::string& error) {
                                       const std::string& which = line.args[0];
                                       if (which != "hull" && which != "repair") return error = "usage: upgrade hull|repair", false;
                                       EnemyDemoDirector* director = EnemyDemoDirector::Instance();
                                       if (!director) return error = "the scene has no station to upgrade", false;
                                       director->Upgrade(which);
                                       c.Out() << "station: " << director->upgrades.back() << "\n";
                                       return true;
                                     }});
}

const bool kCommandsRegistered = (RegisterDemoCommands(), true);

}  // namespace

void BuildEnemyDemoScene() {
  (void)kCommandsRegistered;
  EnemyAssets::Register();
  engine::ModelLibrary::SetRoot(engine::Resources::Root());
  engine::SoundLibrary::SetRoot(engine::Resources::Root());
  SetRunReporter([](std::ostream& out) {
    PrintEnemies(out);
    PrintBattle(out);
  });

  engine::GameObject* sun = engine::GameObject::Create("Sun");
  auto* sunLight = sun->AddComponent<engine::Light>();
  sunLight->intensity = 1.1f;
  sunLight->shadows = engine::ELightShadows::Soft;
  sun->transform().SetRotation(engine::Quat::Euler(40, -30, 0));
  engine::GameObject* camera = engine::GameObject::Create("Main Camera");
  camera->SetTag("MainCamera");
  camera->AddComponent<MobileBloom>();
  auto* lens = camera->AddComponent<engine::Camera>();
  lens->farClipPlane = 2000;
  lens->fieldOfView = 55;
  // Behind and above the station, looking down the depth axis the waves come in along.
  camera->transform().SetPosition({0, 16, -30});
  camera->transform().LookAt(engine::Vector3(0, 8, 100));

  engine::GameObject* services = engine::GameObject::Create("Services");
  services->AddComponent<SfxManager>();
  services->AddComponent<FlockManager>();
  auto* catalogue = services->AddComponent<TurretLibrary>();
  catalogue->Init();
  auto* cooling = services->AddComponent<PlayerBase>();
  cooling->coolingRate.isEnabled = true;
  cooling->coolingRate.minValue = 25;
  cooling->coolingRate.maxValue = 50;
  BuildExplosions(services);

  StationPrefab* stationData = engine::Resources::TryLoad<StationPrefab>(kStation);
  engine::GameObject* stationObject = stationData ? stationData->Create() : nullptr;
  engine::GameObject* slots = engine::GameObject::Create("TurretSlots");
  for (int i = 0; i < PlayerController::kSlotCount; ++i) engine::GameObject::Create("Slot " + std::to_string(i + 1), slots);

  engine::GameObject* hubObject = engine::GameObject::Create("PlayerController");
  auto* hub = hubObject->AddComponent<PlayerController>();
  hub->station = stationObject ? stationObject->GetComponent<Station>() : nullptr;
  hub->turretSlots = &slots->transform();
  hub->defaultSkybox = engine::Material::Create("Skybox/Space", "Space");
  // The hub moves the slots onto the station's spots when it starts; the turrets go with them.
  MountAutomaticTurrets(*catalogue, slots->transform());

  auto* director = hubObject->AddComponent<EnemyDemoDirector>();
  director->station = hub->station;
}

}  // namespace spacetd
