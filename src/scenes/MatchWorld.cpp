// MatchWorld.
#include "scenes/MatchWorld.h"

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "campaign2/Hyperdrive.h"
#include "core/SfxManager.h"
#include "core/Station.h"
#include "core/StationPrefab.h"
#include "core/TurretLibrary.h"
#include "core/ZPoolLifeTime.h"
#include "enemies/ActivateWarp.h"
#include "enemies/BountyProfile.h"
#include "enemies/EffectsManager.h"
#include "enemies/FlockManager.h"
#include "enemies/ShipPrefab.h"
#include "enemies/SpaceShip.h"
#include "frontend/ConstantRotation2.h"
#include "host/ScriptRunner.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/MatchAssets.h"
#include "multiplayer/NetAmmoItem.h"
#include "multiplayer/NetAmmoManager.h"
#include "multiplayer/NetController.h"
#include "multiplayer/NetShip.h"
#include "multiplayer/NetStation.h"
#include "multiplayer/Network.h"
#include "multiplayer/ShipManager.h"
#include "multiplayer/SyncGates.h"
#include "multiplayer/WarpGate.h"
#include "multiplayer/WarpGatesProfile.h"
#include "multiplayer/WarpGatesSettings.h"
#include "multiplayer/WarpGatesSpawner.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefabs.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ModelLibrary.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIFactory.h"
#include "scenes/BattleEffects.h"
#include "scenes/WindowWidgets.h"

namespace spacetd {

namespace {

// Builds the 3D side of the match scene and the "warp" script commands that drive it headless. One
// loaded content asset is turned into inactive templates for gates, ships and rockets. The ship
// and rocket templates reach the network managers through registered callbacks, while the gate
// template goes straight to the spawners. Each warp-gate mode then gets a settings object with its
// own spawner, put in the controller's list, and both modes share the station, sky, gate counter
// and bot. The commands read and change the running match through the hub, the ship and ammo
// managers and the active mode's spawner.
const char* const kContent = "Multiplayer/WarpGates/Content";

// [SECTION] Templates

void AddParts(const std::string& modelName, const nlohmann::json& parts, engine::GameObject* parent) {
  // An empty part list stops before Register, so a ring or rocket without parts simply has no
  // model under its holder. When Register reports failure, nothing is built either. The name is
  // the key the model is built by, which is why callers put a ring name or pool index into it.
  if (parts.empty() || !engine::ModelLibrary::Register(modelName, nlohmann::json{{"parts", parts}})) return;
  engine::ModelLibrary::Build(modelName, parent);
}

// A spinning ring of the gate: a holder turning about the gate's forward axis, the model in it.
ConstantRotation2* AddRing(engine::GameObject* gate, const std::string& name, const nlohmann::json& parts) {
  engine::GameObject* holder = engine::GameObject::Create(name, gate);
  auto* spin = holder->AddComponent<ConstantRotation2>();
  // The ring starts at rest. The speeds from the content are stored on the gate, which also gets
  // this component as rotOuter or rotInner.
  spin->rotationSpeed = 0;
  spin->localRotationAxis = engine::Vector3(0, 0, 1);
  AddParts("WarpGate." + name, parts, holder);
  return spin;
}

// Puts together the one gate object that both modes' spawners share as prefabGate. Values come
// from the content asset, and the two rings are child holders, so they can turn separately from
// the root that carries the collider and the gate's health.
engine::GameObject* BuildGateTemplate(const WarpGatesContent& content) {
  return engine::Prefabs::BuildTemplate([&content]() -> engine::GameObject* {
    engine::GameObject* root = engine::GameObject::Create("WarpGate");
    // Switched off before the components are added, so the template is put together as an inactive
    // object. The ship and rocket templates do the same.
    root->SetActive(false);
    root->SetTag(ShipPrefab::kEnemyTag);
    root->SetLayer(ShipPrefab::kEnemyLayer);
    root->AddComponent<engine::SphereCollider>()->SetRadius(content.colliderRadius);
    auto* gate = root->AddComponent<WarpGate>();
    gate->hull = content.gateHull;
    // An empty path means the gate has no bounty; Load is not called for it.
    gate->bountyProfile = content.gateBounty.empty() ? nullptr : engine::Resources::Load<BountyProfile>(content.gateBounty);
    gate->warpColor = content.warpColor;
    gate->freezeTimeAt = content.freezeTimeAt;
    gate->delay = content.delay;
    gate->speedOuter = content.speedOuter;
    gate->speedInner = content.speedInner;
    // A destroyed gate is switched off, not deleted, so its place in the hub's ListGates stays
    // valid. The commands below rely on this: print shows an inactive gate as 0 and hit leaves it
    // alone.
    gate->destroyOnDeath = false;
    gate->disableOnDeath = true;
    gate->rotOuter = AddRing(root, "Outer", content.outerParts);
    gate->rotInner = AddRing(root, "Inner", content.innerParts);
    engine::GameObject* field = engine::GameObject::Create("WarpField", root);
    auto* particles = field->AddComponent<engine::ParticleSystem>();
    particles->main.startLifetime = engine::MinMaxFloat{1.5f, 2.5f};
    // Negative speeds send the particles against the shape's outward direction, so they are drawn
    // in from the sphere towards the gate's centre.
    particles->main.startSpeed = engine::MinMaxFloat{-6.0f, -2.0f};
    particles->main.startSize = engine::MinMaxFloat{2.0f, 5.0f};
    // The cap leaves room for the rate below: 90 particles a second living at most 2.5 s gives
    // about 225 at once, under 300. A higher rate or longer life needs a higher cap, or emission
    // will stall.
    particles->main.maxParticles = 300;
    particles->emission.rateOverTime = 90;
    particles->shape.shapeType = engine::EParticleShape::Sphere;
    particles->shape.radius = content.innerRadius * 0.8f;
    particles->shape.radiusThickness = 1;
    gate->warpParticle = particles;
    return root;
  });
}

// A pool's template: the ship asset's template with the network parts, flying the pool's
// network behaviours on the master.
engine::GameObject* BuildShipTemplate(const ShipPoolData& pool, size_t index) {
  // Returns null when the ship asset has no template. The caller still adds the pool, so the pools
  // after it keep their numbers.
  engine::GameObject* ship = ShipPrefab::TemplateOf(pool.ship);
  if (!ship) return nullptr;
  return engine::Prefabs::BuildTemplate([&pool, ship, index]() -> engine::GameObject* {
    // Works on a copy, because the ship's own template is looked up by asset name and two pools
    // may name the same ship. Adding NetShip or changing the animator on the shared one would leak
    // into the other pool.
    engine::GameObject* copy = engine::Instantiate(ship);
    copy->name = "NetShip " + std::to_string(index) + " " + ship->name;
    copy->SetActive(false);
    if (!pool.animator.empty())
      if (auto* animator = copy->GetComponent<engine::Animator>()) {
        // A pool may replace the ship's animator controller. With no name given, or when the named
        // one can't be loaded, the ship keeps the controller it was copied with.
        const auto* controller = engine::Resources::Load<engine::AnimatorController>(pool.animator);
        if (controller) animator->SetController(controller);
        else engine::Log::Error("match: no animator \"" + pool.animator + "\" for " + pool.ship);
      }
    // Enemy ships come out of the mode's own gates, not a portal of their own.
    if (auto* warp = copy->GetComponent<ActivateWarp>()) warp->SetEnabled(false);
    // Speed settings belong to the pool, not the ship asset, so the same ship can fly under
    // different limits in two pools.
    auto* net = copy->AddComponent<NetShip>();
    net->calcSpeed = pool.calcSpeed;
    net->noSpeedLimit = pool.noSpeedLimit;
    return copy;
  });
}

// Builds the flying rocket of one pool. The index goes into both the object's name and its model's
// name, so two pools with different parts don't share a model key.
engine::GameObject* BuildRocketTemplate(const RocketPoolData& rocket, size_t index) {
  return engine::Prefabs::BuildTemplate([&rocket, index]() -> engine::GameObject* {
    engine::GameObject* root = engine::GameObject::Create("NetRocket " + std::to_string(index));
    root->SetActive(false);
    AddParts("NetRocket." + std::to_string(index), rocket.parts, root);
    auto* item = root->AddComponent<NetAmmoItem>();
    item->initialSpeed = rocket.initialSpeed;
    // A trail time of zero or less means no trail component at all, and the item's trail reference
    // is then left unset.
    if (rocket.trailTime > 0) {
      auto* trail = root->AddComponent<engine::TrailRenderer>();
      trail->time = rocket.trailTime;
      trail->startWidth = rocket.trailWidth;
      // The tail end keeps the head's red, green and blue and only drops alpha to 0, so the trail
      // fades out without shifting colour.
      trail->SetColors(rocket.trailColor, engine::Color(rocket.trailColor.r, rocket.trailColor.g, rocket.trailColor.b, 0));
      item->trail = trail;
    }
    return root;
  });
}

// A rocket without hit parts gets no hit template, and its pool's hitPrefab is null. Otherwise the
// effect carries its own lifetime, taken from the rocket's hitLife.
engine::GameObject* BuildRocketHitTemplate(const RocketPoolData& rocket, size_t index) {
  if (rocket.hitParts.empty()) return nullptr;
  return engine::Prefabs::BuildTemplate([&rocket, index]() -> engine::GameObject* {
    engine::GameObject* root = engine::GameObject::Create("NetRocketHit " + std::to_string(index));
    root->SetActive(false);
    root->AddComponent<ZPoolLifeTime>()->lifeTime = rocket.hitLife;
    AddParts("NetRocketHit." + std::to_string(index), rocket.hitParts, root);
    return root;
  });
}

// [SECTION] The network objects of the gate modes

struct Templates {
  // Both lists follow the order of the content's rows: entry i is built from row i.
  std::vector<ShipPool> shipPools;
  std::vector<NetAmmoPool> rocketPools;
  bool compressData = false;
  int ringSize = 10;
};

// Builds every pool's template once, then registers callbacks that copy the finished lists into a
// manager they are given. The work of building therefore isn't repeated when a manager is set up.
void RegisterNetworkTemplates(const WarpGatesContent& content) {
  auto templates = std::make_shared<Templates>();
  templates->compressData = content.compressData;
  templates->ringSize = content.bufferHittedAmmo;
  for (size_t i = 0; i < content.pools.size(); ++i) {
    ShipPool pool;
    // A null prefab is stored as well. Skipping it would shift every later pool down by one and
    // break the match between pool number and content row.
    pool.shipPrefab = BuildShipTemplate(content.pools[i], i);
    pool.syncRotation = content.pools[i].syncRotation;
    pool.syncData = content.pools[i].syncData;
    templates->shipPools.push_back(pool);
  }
  for (size_t i = 0; i < content.rockets.size(); ++i) {
    NetAmmoPool pool;
    pool.ammoPrefab = BuildRocketTemplate(content.rockets[i], i);
    pool.hitPrefab = BuildRocketHitTemplate(content.rockets[i], i);
    templates->rocketPools.push_back(pool);
  }
  // The callbacks hold the shared pointer by value, since they can run after this function has
  // returned. The lists live as long as either callback does.
  ShipManager::RegisterTemplate([templates](ShipManager& manager) {
    manager.compressData = templates->compressData;
    manager.shipPools = templates->shipPools;
  });
  NetAmmoManager::RegisterTemplate([templates](NetAmmoManager& manager) {
    manager.listPools = templates->rocketPools;
    manager.bufferHittedAmmo = templates->ringSize;
  });
  NetStation::RegisterTemplate();
  SyncGates::RegisterTemplate();
}

// [SECTION] The scene's parts

void BuildLightAndCamera() {
  engine::GameObject* sun = engine::GameObject::Create("Sun");
  auto* light = sun->AddComponent<engine::Light>();
  light->intensity = 1.1f;
  sun->transform().SetRotation(engine::Quat::Euler(35, -20, 0));
  // The match's own view looks from above the station out to the ring; a turret camera, where
  // there is one, draws over it.
  engine::GameObject* eye = engine::GameObject::Create("Match View");
  eye->SetTag("MainCamera");
  auto* lens = eye->AddComponent<engine::Camera>();
  lens->farClipPlane = 2000;
  lens->fieldOfView = 70;
  // Below the turret camera's depth of 0, so that camera draws later and covers this view.
  lens->depth = -1;
  const engine::Vector3 at{0, 16, -24};
  // The camera looks along (0, 40, 420) - (0, 16, -24) = (0, 24, 444), which is about 3 degrees
  // above level.
  eye->transform().SetPositionAndRotation(at, engine::Quat::LookRotation(engine::Vector3(0, 40, 420) - at));
}

void BuildServices() {
  engine::GameObject* services = engine::GameObject::Create("MatchServices");
  services->AddComponent<SfxManager>();
  services->AddComponent<FlockManager>();
  services->AddComponent<EffectsManager>();
  // The match's own catalogue: the menu's goes with the menu.
  services->AddComponent<TurretLibrary>()->Init();
  BuildExplosions(services);
}

// Makes a model template for the asset on each call but a live station only when the hub has none,
// so the first mode to load decides which station stands in the scene. On a missing asset it
// returns null and leaves modelTemplate as the caller set it.
Station* BuildStation(LobbyManager& hub, const std::string& asset, engine::GameObject*& modelTemplate) {
  const StationPrefab* data = engine::Resources::Load<StationPrefab>(asset);
  if (!data) {
    engine::Log::Error("match: no station \"" + asset + "\"");
    return nullptr;
  }
  modelTemplate = engine::Prefabs::BuildTemplate([data] { return data->CreateModel(nullptr); });
  if (!hub.station) hub.station = data->Create()->GetComponent<Station>();
  return hub.station.Get();
}

// Returns the text, not the panel. The panel starts hidden, so writing the count is not enough to
// show it: the text's parent has to be switched on too.
engine::Text* BuildGateCounter(engine::GameObject* canvas) {
  engine::Image* panel = engine::UIFactory::CreateImage(canvas, "Gates", {180, 44});
  panel->color = engine::Color(0, 0, 0, 0.45f);
  widgets::PlaceAt(panel->gameObject(), {0, -30}, {0.5f, 1});
  engine::Text* text = widgets::Caption(panel->gameObject(), "Count", "", {170, 40}, {0, 0}, 26);
  panel->gameObject()->SetActive(false);
  return text;
}

HyperFlash* BuildFlash(engine::GameObject* canvas) {
  engine::Image* white = engine::UIFactory::CreatePanel(canvas, "HyperFlash", engine::Color(1, 1, 1, 0));
  // The panel is a full-canvas image; as a raycast target it would swallow clicks meant for the
  // buttons beneath it, even while fully transparent.
  white->raycastTarget = false;
  auto* flash = white->gameObject()->AddComponent<HyperFlash>();
  flash->flashImage = white;
  white->gameObject()->SetActive(false);
  return flash;
}

std::shared_ptr<engine::Material> GateSky() {
  auto sky = engine::Material::Create("Skybox/Space", "WarpGates");
  sky->SetColor("_Tint", engine::Color(0.55f, 0.7f, 1.0f, 1));
  sky->SetFloat("_Exposure", 1.15f);
  return sky;
}

// Adds one settings object per warp-gate mode to the controller. It expects the hub's modes and
// the other modes' settings to be in place already, because it takes the netMode asset and the bot
// from them. A mode whose profile is missing is logged and skipped, and the other is still built.
void BuildGateModes(LobbyManager& hub, NetController& controller, engine::GameObject* canvas, engine::GameObject* gateTemplate,
                    size_t poolCount) {
  engine::Text* counter = BuildGateCounter(canvas);
  IneBot* bot = nullptr;
  // The bot is borrowed from the settings already listed; if several have one, the last wins, and
  // if none has, both gate modes get null.
  for (const auto& entry : controller.settings)
    if (NetModeSettings* other = entry.Get(); other && other->bot) bot = other->bot.Get();
  auto sky = GateSky();
  for (ELobbyMode mode : {ELobbyMode::WarpGates_2, ELobbyMode::WarpGates_3}) {
    const std::string name = mode == ELobbyMode::WarpGates_2 ? "WarpGates_2" : "WarpGates_3";
    const auto* profile = engine::Resources::Load<WarpGatesProfile>("Multiplayer/WarpGates/" + name);
    if (!profile) {
      engine::Log::Error("match: no settings for " + name);
      continue;
    }
    engine::GameObject* object = engine::GameObject::Create("Settings " + name, controller.gameObject());
    // Stays off while its components are filled in, so neither becomes active with half its fields
    // set.
    object->SetActive(false);
    auto* settings = object->AddComponent<WarpGatesSettings>();
    auto* spawner = object->AddComponent<WarpGatesSpawner>();
    settings->lobbyMode = mode;
    // Goes through the whole list without stopping, so the last asset with this mode is the one
    // kept. With no match, netMode is left unset.
    for (const ScriptableNetMode* asset : hub.modes)
      if (asset && asset->lobbyMode == mode) settings->netMode = asset;
    settings->startTurret = profile->startTurret;
    settings->bot = bot;
    settings->skyboxMaterial = sky;
    settings->spawner = spawner;
    engine::GameObject* model = nullptr;
    // Only the model template is used here. If the station can't be loaded, model stays null and
    // so does stationPrefab.
    BuildStation(hub, profile->station, model);
    settings->stationPrefab = model;
    // Must come before the check below, which counts the ship rows the profile has just put on the
    // spawner.
    profile->ApplyTo(*spawner);
    // Five ship rows against four pools would leave one row with no pool. This is only logged; the
    // mode is still added.
    if (spawner->listShips.size() > poolCount)
      engine::Log::Error("match: " + name + " has more ship rows than the ship manager has pools");
    spawner->prefabGate = gateTemplate;
    spawner->prefabShipManager = ShipManager::kTemplate;
    spawner->textGatesAmount = counter;
    // Each mode goes in at the front, so WarpGates_3 ends up first, WarpGates_2 second and the
    // earlier settings after them.
    controller.settings.insert(controller.settings.begin(), settings);
  }
}

// [SECTION] Script commands: the warp-gate match, driven and shown headless

WarpGatesSpawner* Spawner() {
  // The cast gives null both when no mode is set and when another kind of mode is running, so
  // callers must check the result before using it.
  auto* settings = dynamic_cast<WarpGatesSettings*>(LobbyManager::ModeSettings);
  return settings ? settings->spawner.Get() : nullptr;
}

// Gives one word without spaces, so a print line keeps its fields: {80, 0, 55} becomes "80,0,55"
// and an empty list becomes "-".
std::string Join(const std::vector<int>& values) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + std::to_string(values[i]);
  return out.empty() ? "-" : out;
}

// Writes the match state as one line that works on the master and on other clients. A missing
// spawner or station shows as -1, which keeps it apart from a real 0, such as no gates left.
void PrintWarp(std::ostream& out) {
  LobbyManager* hub = LobbyManager::Instance();
  if (!hub) {
    out << "warp: no match\n";
    return;
  }
  std::vector<int> gates, ids;
  for (const auto& entry : hub->ListGates)
    if (WarpGate* gate = entry.Get()) gates.push_back(gate->gameObject()->activeSelf() ? gate->PercentHealth() : 0);
  ShipManager* ships = ShipManager::Instance();
  if (ships)
    for (const auto& entry : ships->activeShips)
      if (NetShip* ship = entry.Get()) ids.push_back(ship->shipId);
  NetAmmoManager* rockets = NetAmmoManager::Instance();
  // The side that owns the ammo manager counts its ammoList; the others count the activeBullets
  // they are showing.
  size_t flying = rockets ? (rockets->IsMine() ? rockets->ammoList.size() : rockets->activeBullets.size()) : 0;
  Station* station = hub->station.Get();
  WarpGatesSpawner* spawner = Spawner();
  out << std::fixed << std::setprecision(2) << "warp: t " << (Network::HasClient() ? Network::Client().ServerTime() : 0.0)
      << " gates " << Join(gates) << " left " << (spawner ? spawner->currentGatesAmount : -1) << " level "
      << (spawner ? spawner->currentLevel : -1) << " ships " << ids.size() << " ids " << Join(ids) << " rockets " << flying
      << " station " << (station ? static_cast<int>(station->CurrentHealth()) : -1) << "/"
      << (station ? static_cast<int>(station->MaxHealth()) : -1) << (LobbyManager::GameOver ? " over" : "") << "\n";
  // Fixed notation sticks to a stream, and this one is shared with the other commands' output.
  out.unsetf(std::ios::floatfield);
}

// The order matters: the client may only be asked about its room once HasClient has confirmed
// there is one.
bool IsMaster() { return Network::HasClient() && Network::Client().InRoom() && Network::Client().IsMasterClient(); }

// hit gate <index> <amount> | hit ships <amount> | hit station <amount>: damage dealt on the
// master as the players' turrets would deal it.
bool Hit(const std::vector<std::string>& a, std::string& error) {
  if (!IsMaster()) return error = "only the master deals damage", false;
  LobbyManager* hub = LobbyManager::Instance();
  if (!hub || a.size() < 3) return error = "warp hit gate <index> <amount> | ships <amount> | station <amount>", false;
  if (a[1] == "gate") {
    if (a.size() < 4) return error = "warp hit gate <index> <amount>", false;
    // A negative index turns into a huge unsigned number, so "-1" fails the range check below and
    // is reported as "no gate -1". Text that isn't a number reads as 0 and means the first gate.
    size_t index = static_cast<size_t>(std::atoi(a[2].c_str()));
    WarpGate* gate = index < hub->ListGates.size() ? hub->ListGates[index].Get() : nullptr;
    if (!gate) return error = "no gate " + a[2], false;
    // Hitting a gate that is already down succeeds without doing anything, so a script may repeat
    // the command.
    if (gate->gameObject()->activeSelf()) gate->AddDamage(EOwner::Player, EDamageType::Hit, std::strtof(a[3].c_str(), nullptr), nullptr);
    return true;
  }
  float amount = std::strtof(a[2].c_str(), nullptr);
  if (a[1] == "station") {
    if (Station* station = hub->station.Get()) station->AddDamage(EOwner::Fighter, EDamageType::Hit, amount, nullptr);
    return true;
  }
  if (a[1] != "ships") return error = "warp hit gate|ships|station", false;
  if (ShipManager* ships = ShipManager::Instance()) {
    // Loops over a copy, because damage can kill a ship and a killed ship may leave activeShips,
    // which would upset a loop over the live list. The null check covers ships that vanish on the
    // way.
    std::vector<engine::Ref<NetShip>> live = ships->activeShips;
    for (const auto& entry : live)
      if (NetShip* ship = entry.Get())
        if (SpaceShip* body = ship->spaceShip.Get()) body->AddDamage(EOwner::Player, EDamageType::Hit, amount, nullptr);
  }
  return true;
}

// Tests a wait condition once, without waiting. The number defaults to 0, so "gatesleft" alone
// means that no gates remain. A missing manager or spawner counts as not yet true, and an unknown
// word is never true, so waiting for one ends in the timeout error.
bool Condition(const std::string& what, const std::vector<std::string>& args) {
  int n = args.empty() ? 0 : std::atoi(args[0].c_str());
  WarpGatesSpawner* spawner = Spawner();
  ShipManager* ships = ShipManager::Instance();
  if (what == "ships") return ships && ships->ShipsAmount() >= n;
  // Also true before the first ship has come, so a script that wants to see a wave cleared should
  // wait for "ships 1" first.
  if (what == "noships") return ships && ships->ShipsAmount() == 0;
  if (what == "gatesleft") return spawner && spawner->currentGatesAmount <= n;
  if (what == "spun") {
    LobbyManager* hub = LobbyManager::Instance();
    // Without this check an empty gate list would count as fully spun up before any gate exists.
    if (!hub || hub->ListGates.empty()) return false;
    for (const auto& entry : hub->ListGates)
      if (WarpGate* gate = entry.Get(); !gate || !gate->SpinUpDone()) return false;
    return true;
  }
  if (what == "station") return NetStation::Instance() != nullptr;
  if (what == "over") return LobbyManager::GameOver;
  return false;
}

// Runs one "warp" line. The commands that last do so by stepping the match one frame at a time
// inside their loop, and they measure their limits in real seconds, not game time. Failures return
// false with the reason in error.
bool WarpCommand(const ScriptLine& line, ScriptContext& context, std::string& error) {
  const std::vector<std::string>& a = line.args;
  std::ostream& out = context.Out();
  if (a[0] == "print") {
    PrintWarp(out);
    return true;
  }
  if (a[0] == "hit") return Hit(a, error);
  if (a[0] == "wait") {
    // wait <seconds> <condition> [argument]
    if (a.size() < 3) return error = "warp wait <seconds> <ships|noships|gatesleft|spun|station|over> [n]", false;
    const double end = engine::Time::realtimeSinceStartup() + std::atof(a[1].c_str());
    std::vector<std::string> rest(a.begin() + 3, a.end());
    // Tested before the clock, so a condition that already holds succeeds without running a frame,
    // even with a wait of 0 seconds.
    while (!Condition(a[2], rest)) {
      if (engine::Time::realtimeSinceStartup() > end || engine::Application::quitRequested())
        return error = "waited " + a[1] + " s for " + a[2], false;
      context.RunFrames(1);
    }
    out << "warp: " << a[2] << (rest.empty() ? "" : " " + rest[0]) << " at frame " << engine::Time::frameCount() << "\n";
    return true;
  }
  if (a[0] == "sweep") {
    // sweep <seconds> [every]: the master destroys every ship as it comes, until the match ends,
    // with a print line every so often when asked.
    if (a.size() < 2) return error = "warp sweep <seconds> [every]", false;
    if (!IsMaster()) return error = "only the master deals damage", false;
    const double end = engine::Time::realtimeSinceStartup() + std::atof(a[1].c_str());
    // Zero means no printing. Any interval that is given is raised to at least 0.05 s, so "sweep
    // 60 0" still prints, up to 20 times a second.
    const double every = a.size() > 2 ? std::max(0.05, std::atof(a[2].c_str())) : 0;
    double next = engine::Time::realtimeSinceStartup();
    while (!LobbyManager::GameOver) {
      if (engine::Time::realtimeSinceStartup() > end || engine::Application::quitRequested())
        return error = "the match did not end within " + a[1] + " s", false;
      // Repeated on each frame to catch ships as they appear. Hit checks the master role again
      // each time, so the sweep fails with its error if this client loses that role midway.
      if (!Hit({"hit", "ships", "1000000"}, error)) return false;
      if (every > 0 && engine::Time::realtimeSinceStartup() >= next) {
        PrintWarp(out);
        // Steps from the planned time, not from now, so the rhythm doesn't drift. With an interval
        // of 1 s, a print at 10 and a stall until 13.5, the lines due at 11, 12 and 13 come on
        // three frames in a row.
        next += every;
      }
      context.RunFrames(1);
    }
    out << "warp: swept until the end at frame " << engine::Time::frameCount() << "\n";
    return true;
  }
  if (a[0] == "watch") {
    // watch <seconds> <every>: a print line every so often, until the time is up or the match ends.
    if (a.size() < 3) return error = "warp watch <seconds> <every>", false;
    const double end = engine::Time::realtimeSinceStartup() + std::atof(a[1].c_str());
    const double every = std::max(0.05, std::atof(a[2].c_str()));
    double next = engine::Time::realtimeSinceStartup();
    // Running out of time is a normal end here, unlike in wait and sweep, where it is an error.
    while (engine::Time::realtimeSinceStartup() < end && !engine::Application::quitRequested()) {
      if (engine::Time::realtimeSinceStartup() >= next) {
        PrintWarp(out);
        next += every;
      }
      if (LobbyManager::GameOver) break;
      context.RunFrames(1);
    }
    // The closing line shows the state the watch ended on, even when the last interval wasn't
    // complete.
    PrintWarp(out);
    return true;
  }
  return error = "unknown warp command \"" + a[0] + "\"", false;
}

// Registration is a side effect of initialising this constant, so the command exists without any
// setup call; the value itself carries no meaning.
const bool kCommandsRegistered = [] {
  ScriptRunner::Register("warp", {1, -1, "warp <print|hit|wait|watch|sweep> ...", WarpCommand});
  return true;
}();

}  // namespace

// Order matters here. The asset roots are set before any template is built, since building
// registers models, and the network templates are registered before the modes that use them.
// Without the content asset the scene keeps its light, camera and services but gets no gate modes,
// network templates or flash.
void BuildMatchWorld(LobbyManager& hub, NetController& controller, engine::GameObject* canvas) {
  (void)kCommandsRegistered;
  MatchAssets::Register();
  engine::ModelLibrary::SetRoot(engine::Resources::Root());
  engine::SoundLibrary::SetRoot(engine::Resources::Root());
  BuildLightAndCamera();
  BuildServices();
  const auto* content = engine::Resources::Load<WarpGatesContent>(kContent);
  if (!content) {
    engine::Log::Error("match: no warp-gate content");
    return;
  }
  RegisterNetworkTemplates(*content);
  BuildGateModes(hub, controller, canvas, BuildGateTemplate(*content), content->pools.size());
  hub.hyperFlash = BuildFlash(canvas);
}

}  // namespace spacetd
