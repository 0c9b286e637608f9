// MatchTurretHud.
#include "scenes/MatchTurretHud.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "core/BattleHub.h"
#include "core/ButtonShoot.h"
#include "core/CursorManager.h"
#include "core/PlayerBase.h"
#include "core/SkinsManager.h"
#include "core/SmartCamera.h"
#include "core/Station.h"
#include "core/TurretSkin.h"
#include "core/TurretLibrary.h"
#include "platform/engine/Log.h"
#include "core/TurretState.h"
#include "core/UpgradeTurret.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeapon.h"
#include "enemies/ShipPrefab.h"
#include "frontend/LanguageManager.h"
#include "host/ScriptRunner.h"
#include "multiplayer/IneBot.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/NetController.h"
#include "multiplayer/NetShip.h"
#include "multiplayer/NetTurret.h"
#include "multiplayer/ShipManager.h"
#include "multiplayer/Network.h"
#include "multiplayer/SpotNumber.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/math/AnimationCurve.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIFactory.h"
#include "rounds/AttributeUI.h"
#include "rounds/HeatSlider.h"
#include "scenes/HandedHud.h"
#include "rounds/InventoryWindow.h"
#include "platform/engine/World.h"
#include "rounds/PlayerController.h"
#include "scenes/ShopWindows.h"
#include "scenes/TargetCursors.h"
#include "scenes/WindowWidgets.h"

namespace spacetd {

namespace {

// [SECTION] The scene's parts

// The match's own skin catalogue and cursors: the menu's go with the menu.
void BuildServices() {
  // Each on an object of its own: a second copy of a catalogue removes its whole object.
  engine::GameObject::Create("Skins")->AddComponent<SkinsManager>();
  engine::GameObject::Create("Cursors")->AddComponent<CursorManager>();
  engine::GameObject* services = engine::GameObject::Create("TurretServices");
  auto* cooling = services->AddComponent<PlayerBase>();
  cooling->NetMode = true;
  cooling->coolingRate.isEnabled = true;
  cooling->coolingRate.minValue = 25;
  cooling->coolingRate.maxValue = 50;
}

// The aim camera's rig: it sits above the selected spot and draws over the match's wide view.
SmartCamera* BuildCameraRig() {
  engine::GameObject* anchor = engine::GameObject::Create("CameraRig");
  engine::GameObject* rotation = engine::GameObject::Create("CameraRotation", anchor);
  engine::GameObject* eye = engine::GameObject::Create("Turret Camera", rotation);
  auto* lens = eye->AddComponent<engine::Camera>();
  lens->farClipPlane = 2000;
  lens->depth = 0;
  eye->transform().SetLocalPosition({0, 0, -6});
  auto* camera = anchor->AddComponent<SmartCamera>();
  camera->cameraPosition = &anchor->transform();
  camera->cameraRotation = &rotation->transform();
  camera->mainCamera = lens;
  camera->layerMask = 1u | (1u << ShipPrefab::kEnemyLayer);
  camera->camMotionCurve = engine::AnimationCurve({{-1, 1, 0, 0}, {-0.45f, 0, 0, 0}, {0.45f, 0, 0, 0}, {1, 1, 0, 0}});
  camera->InitInstance();
  return camera;
}

engine::RectTransform* BuildCursor(engine::GameObject* canvas) {
  const engine::Color colour(0.4f, 1.0f, 0.6f, 0.9f);
  auto* cursor = engine::RectTransform::Create("Cursor", canvas);
  cursor->SetSizeDelta({56, 56});
  struct Bar {
    const char* name;
    engine::Vector2 position, size;
  };
  for (const Bar& bar : {Bar{"Top", {0, 26}, {56, 4}}, Bar{"Bottom", {0, -26}, {56, 4}}, Bar{"Left", {-26, 0}, {4, 56}},
                         Bar{"Right", {26, 0}, {4, 56}}, Bar{"Dot", {0, 0}, {6, 6}}}) {
    engine::Image* image = engine::UIFactory::CreateImage(cursor->gameObject(), bar.name, bar.size);
    engine::RectTransform::Of(image->gameObject())->SetAnchoredPosition(bar.position);
    image->color = colour;
    image->raycastTarget = false;
  }
  return cursor;
}

engine::Button* BuildFireButton(engine::GameObject* canvas) {
  engine::Button* fire = widgets::WindowButton(canvas, "Fire", LanguageManager::GameTexts().butFire, {200, 200}, {0, 0});
  widgets::PlaceAt(fire->gameObject(), {-150, 200}, {1, 0});
  if (auto* image = fire->gameObject()->GetComponent<engine::Image>()) image->color = engine::Color(0.85f, 0.25f, 0.2f, 0.6f);
  fire->gameObject()->AddComponent<ButtonShoot>();
  return fire;
}

HeatSlider* BuildHeatBar(engine::GameObject* canvas) {
  engine::Image* back = engine::UIFactory::CreateImage(canvas, "Heat", {200, 16});
  back->color = engine::Color(0, 0, 0, 0.5f);
  back->raycastTarget = false;
  widgets::PlaceAt(back->gameObject(), {-150, 320}, {1, 0});
  engine::Image* fill = engine::UIFactory::CreatePanel(back->gameObject(), "Fill", engine::Color(1, 0.45f, 0.1f, 1));
  fill->type = engine::EImageType::Filled;
  fill->fillMethod = engine::EFillMethod::Horizontal;
  fill->SetFillAmount(0);
  fill->raycastTarget = false;
  auto* handle = engine::RectTransform::Create("Handle", back->gameObject());
  handle->SetSizeDelta({4, 20});
  auto* slider = back->gameObject()->AddComponent<HeatSlider>();
  slider->fillImage = fill;
  slider->handle = handle;
  return slider;
}

// Every spot of the station gets its number (the player's own spot number, 1..), shown by the mode
// on the player's own spots; the numbers draw under the HUD's windows.
class SpotNumbers : public engine::Component {
  ENGINE_COMPONENT(SpotNumbers)
 public:
  engine::Ref<engine::GameObject> layer;
  void Start() override {
    engine::GameObject* parent = layer.Get();
    LobbyManager* hub = LobbyManager::Instance();
    if (!parent || !hub) return;
    const int spots = hub->SpotsPerPlayer();
    for (size_t i = 0; i < LobbyManager::AllSpots.size(); ++i) {
      engine::Transform* spot = LobbyManager::AllSpots[i].Get();
      if (!spot || spot->gameObject()->GetComponent<SpotNumber>()) continue;
      engine::Image* ring = engine::UIFactory::CreateImage(parent, "Spot" + std::to_string(i), {44, 44});
      ring->sprite = "InlineSprites/ring";
      ring->color = engine::Color(1, 235.0f / 255.0f, 4.0f / 255.0f, 0.9f);
      ring->raycastTarget = false;
      engine::Text* digit = widgets::Caption(ring->gameObject(), "Number", std::to_string(static_cast<int>(i) % spots + 1),
                                             {40, 40}, {0, 0}, 24);
      digit->color = ring->color;
      digit->raycastTarget = false;
      auto* number = spot->gameObject()->AddComponent<SpotNumber>();
      number->spriteNumber = ring->gameObject();
      number->SetVisibility(false);
    }
  }
};

// A window of the match hides the HUD while it is open (its preview frame is a hole the aim cursor
// and the spot numbers would show through), and brings it back when it goes.
class HidesHud : public engine::Component {
  ENGINE_COMPONENT(HidesHud)
 public:
  void OnEnable() override {
    if (NetController* controller = NetController::Instance()) controller->HideUI(false);
  }
  void OnDisable() override {
    if (NetController* controller = NetController::Instance()) controller->ShowUI();
  }
};

// The in-game buttons of the match open the windows.
void OpenWith(engine::GameObject* canvas, const char* buttonName, engine::GameObject* window) {
  engine::Transform* found = canvas->transform().Find(std::string("Hud/") + buttonName);
  engine::Button* button = found ? found->gameObject()->GetComponent<engine::Button>() : nullptr;
  if (!button || !window) return;
  engine::Ref<engine::GameObject> target = window;
  button->onClick.Subscribe([target] {
    if (engine::GameObject* shown = target.Get()) shown->SetActive(true);
  });
}

// [SECTION] Script commands

std::string Levels(const UpgradeTurret& turret) {
  std::string out;
  for (int id = 0; id < UpgradeTurret::kAttributeCount; ++id) out += (id ? "," : "") + std::to_string(turret.Attribute(id)->level);
  return out;
}

void PrintTurrets(std::ostream& out) {
  std::vector<NetTurret*> all = NetTurret::All();
  std::sort(all.begin(), all.end(), [](NetTurret* a, NetTurret* b) { return a->spotIndex < b->spotIndex; });
  for (NetTurret* turret : all) {
    UpgradeTurret* model = turret->upgradeTurret.Get();
    TurretSkin* skin = model ? model->GetTurretSkin() : nullptr;
    SkinsManager* skins = SkinsManager::GetInstance();
    int skinIndex = skin && skin->SelectedSkin && skins ? skins->GetIndexByName(skin->SelectedSkin->name) : 0;
    out << "turret: spot " << turret->spotIndex << " " << (model ? model->gameObject()->name : "-") << " levels "
        << (model ? Levels(*model) : "-") << " skin " << skinIndex << (turret->IsBot ? " bot" : "")
        << (turret->IsMine() ? " mine" : "") << "\n";
  }
  out << "inventory:";
  if (LobbyManager::inventory)
    for (const auto& record : *LobbyManager::inventory)
      if (record) out << " " << record->turretName.value_or("?") << "@" << record->slotId << "/" << record->GetLevel();
  out << "\n";
  LobbyManager* hub = LobbyManager::Instance();
  Station* station = hub ? hub->station.Get() : nullptr;
  out << "purse: " << PlayerController::Credits << " credits " << PlayerController::Crystals << " crystals, station hull "
      << (station ? station->hull.level : -1) << " repair " << (station ? station->repair.level : -1) << ", selected "
      << (LobbyManager::SelectedTurret ? LobbyManager::SelectedTurret->gameObject()->name : "-") << " at spot "
      << LobbyManager::CurrentTurretIndex << ", server time " << Network::ServerTimeF() << ", countdown "
      << (hub ? hub->countdownTime : 0) << "\n";
}

// What a watch saw of the bots' shots: a shot counts against a bot when its weapon was in its
// overheat penalty from an earlier shot, or its barrel was off the bot's aim by more than the
// cone plus the turn the turret can make within one step.
struct BotWatch {
  int shots = 0;
  int outsideCone = 0;
  int overheated = 0;
  std::map<ZWeapon*, engine::Subscription> subscriptions;
};

BotWatch& Watch() {
  static BotWatch watch;
  return watch;
}

void WatchBotWeapons() {
  LobbyManager* hub = LobbyManager::Instance();
  if (!hub) return;
  for (const auto& entry : hub->listIneBots) {
    IneBot* bot = entry.Get();
    if (!bot) continue;
    for (const auto& own : bot->botTurrets) {
      NetTurret* turret = own.Get();
      ZWeapon* weapon = turret ? turret->Weapon.Get() : nullptr;
      if (!weapon || Watch().subscriptions.count(weapon)) continue;
      engine::Ref<IneBot> botRef = bot;
      engine::Ref<NetTurret> turretRef = turret;
      Watch().subscriptions[weapon] = weapon->OnWeaponShooted.Subscribe([botRef, turretRef](ZWeapon* shooter, const WeaponShootedArgs&) {
        IneBot* b = botRef.Get();
        NetTurret* t = turretRef.Get();
        if (!b || !t) return;
        ++Watch().shots;
        if (shooter->IsOverheated() && shooter->timerHeatPenalty.Progress() > 0) ++Watch().overheated;
        ZTurretSystem* tracking = t->Turret.Get();
        engine::Transform* barrel = tracking ? tracking->dummyBarrelModel.Get() : nullptr;
        if (!barrel || b->currentNetTurret.Get() != t) return;
        const float step = tracking->maxAngSpeedX * engine::Time::fixedDeltaTime() * 2;
        const float angle = engine::Vec3::Angle(barrel->forward(), b->aimPoint - t->transform()->position());
        if (angle >= IneBot::kFireConeDegrees + step) ++Watch().outsideCone;
      });
    }
  }
}

bool EveryBotKilled() {
  LobbyManager* hub = LobbyManager::Instance();
  if (!hub || hub->listIneBots.empty()) return false;
  for (const auto& entry : hub->listIneBots)
    if (IneBot* bot = entry.Get(); bot && !bot->suspended && bot->shotStats->kills == 0) return false;
  return true;
}

void PrintBots(std::ostream& out) {
  LobbyManager* hub = LobbyManager::Instance();
  if (!hub) return;
  for (const auto& entry : hub->listIneBots) {
    IneBot* bot = entry.Get();
    if (!bot) continue;
    UpgradeTurret* turret = bot->CurrentTurret.Get();
    out << "bot: " << bot->Nickname << " place " << bot->BotIndex << " credits " << bot->Credits << " crystals "
        << bot->Crystals << " turret " << (turret ? turret->gameObject()->name : "-") << " level "
        << (turret ? turret->TotalUpgrades() : 0) << " shots " << bot->shotStats->shots << " kills "
        << bot->shotStats->kills << "\n";
  }
  out << "bot shots: " << Watch().shots << " outside the cone " << Watch().outsideCone << " while overheated "
      << Watch().overheated << "\n";
}

bool TurretsCommand(const ScriptLine& line, ScriptContext& context, std::string& error) {
  const std::vector<std::string>& a = line.args;
  std::ostream& out = context.Out();
  if (a[0] == "print") {
    PrintTurrets(out);
    return true;
  }
  if (a[0] == "bots") {
    PrintBots(out);
    return true;
  }
  if (a[0] == "watch") {
    // watch <seconds> [kills]: the bots play on while their shots are checked, for the time or,
    // with "kills", until every bot has killed a ship.
    if (a.size() < 2) return error = "turrets watch <seconds> [kills]", false;
    const bool untilKills = a.size() > 2 && a[2] == "kills";
    const double end = engine::Time::realtimeSinceStartup() + std::atof(a[1].c_str());
    while (engine::Time::realtimeSinceStartup() < end && !engine::Application::quitRequested() && !LobbyManager::GameOver) {
      if (untilKills && EveryBotKilled()) break;
      WatchBotWeapons();
      context.RunFrames(1);
    }
    return true;
  }
  if (a[0] == "fire") {
    // fire on|off: the fire button held (as the player's finger would).
    if (a.size() < 2) return error = "turrets fire on|off", false;
    BattleHub::IsShooting = a[1] == "on";
    return true;
  }
  if (a[0] == "hunt") {
    // hunt <seconds> [hit]: the player holds fire and keeps the aim on the enemy ship nearest to
    // the selected turret, leading it by its flight over the shot's time as a player would, for
    // the time or until the match ends; with "hit", on the master, until it has hit a ship,
    // firing only while that ship is within the turret's reach.
    if (a.size() < 2) return error = "turrets hunt <seconds> [hit]", false;
    const double end = engine::Time::realtimeSinceStartup() + std::atof(a[1].c_str());
    const bool untilHit = a.size() > 2 && a[2] == "hit";
    auto hit = [] {
      LobbyManager* hub = LobbyManager::Instance();
      if (!hub || !Network::HasClient()) return false;
      auto own = hub->playerShots.find(Network::Client().LocalActorNumber());
      return own != hub->playerShots.end() && own->second && own->second->ammoHits + own->second->laserHits > 0;
    };
    engine::Ref<NetShip> chased;
    engine::Vector3 last{};
    // The aim camera would put the aim back under its cursor every frame: it rests meanwhile.
    engine::Ref<SmartCamera> view = SmartCamera::Instance();
    if (SmartCamera* camera = view.Get()) camera->SetEnabled(false);
    BattleHub::IsShooting = true;
    while (engine::Time::realtimeSinceStartup() < end && !engine::Application::quitRequested() && !LobbyManager::GameOver &&
           !(untilHit && hit())) {
      UpgradeTurret* own = LobbyManager::SelectedTurret.Get();
      ShipManager* ships = ShipManager::Instance();
      NetShip* ship = chased.Get();
      if (own && ships && (!ship || !ship->gameObject()->activeInHierarchy())) {
        const engine::Vector3 from = own->transform()->position();
        float best = -1;
        ship = nullptr;
        for (const auto& entry : ships->activeShips)
          if (NetShip* candidate = entry.Get()) {
            const float distance = engine::Vec3::SqrMagnitude(candidate->transform()->position() - from);
            if (best < 0 || distance < best) {
              best = distance;
              ship = candidate;
            }
          }
        chased = ship;
        if (ship) last = ship->transform()->position();
      }
      if (own && ship) {
        const engine::Vector3 at = ship->transform()->position();
        const float step = std::max(engine::Time::deltaTime(), 1e-4f);
        const engine::Vector3 velocity = (at - last) / step;
        last = at;
        ZWeapon* weapon = LobbyManager::SelectedWeapon.Get();
        const float speed = weapon ? weapon->GetPredictSpeed() : 0;
        const float flight = speed > 0 ? engine::Vec3::Magnitude(at - own->transform()->position()) / speed : 0;
        SmartCamera::CameraTarget = at + velocity * flight;
      }
      // Hunting for a hit, the fire is held only while the ship is within the turret's reach, as a
      // player would: shots at ships out of reach only heat the barrel.
      bool inReach = ship != nullptr || !untilHit;
      if (untilHit && own && ship)
        if (ZTurretSystem* tracking = own->GetComponentInChildren<ZTurretSystem>(true); tracking && tracking->maxAttackDist > 0)
          inReach = engine::Vec3::SqrMagnitude(ship->transform()->position() - own->transform()->position()) <=
                    tracking->maxAttackDist * tracking->maxAttackDist;
      BattleHub::IsShooting = inReach;
      context.RunFrames(1);
    }
    BattleHub::IsShooting = false;
    if (SmartCamera* camera = view.Get()) camera->SetEnabled(true);
    if (untilHit && !hit()) {
      std::string counted;
      if (LobbyManager* hub = LobbyManager::Instance())
        for (const auto& [actor, counter] : hub->playerShots)
          counted += " actor " + std::to_string(actor) + ": " + std::to_string(counter ? counter->shots : -1) + " shots " +
                     std::to_string(counter ? counter->ammoHits : -1) + " hits";
      return error = "turrets hunt: no ship was hit within " + a[1] + " s (counted:" + counted + ", this player is actor " +
                     std::to_string(Network::HasClient() ? Network::Client().LocalActorNumber() : -1) +
                     (LobbyManager::GameOver ? ", the match is over)" : ")"),
             false;
    }
    return true;
  }
  if (a[0] == "aim") {
    // aim <x> <y> <z>: where the aim camera points.
    if (a.size() < 4) return error = "turrets aim <x> <y> <z>", false;
    SmartCamera::CameraTarget = engine::Vector3(std::strtof(a[1].c_str(), nullptr), std::strtof(a[2].c_str(), nullptr),
                                                std::strtof(a[3].c_str(), nullptr));
    return true;
  }
  if (a[0] == "row") {
    // row <upgrade id>: the buy button of the open upgrade window's row for that id.
    if (a.size() < 2) return error = "turrets row <upgrade id>", false;
    const int id = std::atoi(a[1].c_str());
    for (AttributeUI* row : engine::World::FindObjectsOfType<AttributeUI>())
      if (engine::Button* buy = row->buttonUpgrade.Get();
          buy && row->index == id && row->gameObject()->activeInHierarchy() && buy->interactable()) {
        buy->onClick.Invoke();
        context.RunFrames(1);
        return true;
      }
    return error = "no upgrade row " + a[1] + " is shown", false;
  }
  if (a[0] == "tile") {
    // tile <turret name>: the open inventory's tile of that turret.
    std::string name;
    for (size_t i = 1; i < a.size(); ++i) name += (i > 1 ? " " : "") + a[i];
    for (InventoryItem* tile : engine::World::FindObjectsOfType<InventoryItem>())
      if (tile->gameObject()->name == name && tile->gameObject()->activeInHierarchy()) {
        tile->Select();
        tile->ItemClick();
        context.RunFrames(1);
        return true;
      }
    return error = "no tile \"" + name + "\" is shown", false;
  }
  if (a[0] == "money") {
    // money <credits> <crystals>: the player's purse (to buy within a short run).
    if (a.size() < 3) return error = "turrets money <credits> <crystals>", false;
    PlayerController::Credits = std::atoi(a[1].c_str());
    PlayerController::Crystals = std::atoi(a[2].c_str());
    return true;
  }
  return error = "unknown turrets command \"" + a[0] + "\"", false;
}

const bool kCommandsRegistered = [] {
  ScriptRunner::Register("turrets", {1, -1, "turrets <print|bots|watch|fire|hunt|aim|money> ...", TurretsCommand});
  return true;
}();

}  // namespace

void BuildMatchTurretHud(LobbyManager& hub, NetController& controller, engine::GameObject* canvas) {
  (void)kCommandsRegistered;
  Watch() = BotWatch{};
  BuildServices();
  SmartCamera* camera = BuildCameraRig();
  camera->playerCursor = BuildCursor(canvas);
  BuildTargetCursors(*canvas, *camera->playerCursor);
  for (const char* layer : {"Target Cursors", "Lead Markers"})
    if (engine::Transform* found = canvas->transform().Find(layer)) controller.listAlwaysHide.push_back(found->gameObject());
  engine::Button* fire = BuildFireButton(canvas);
  HeatSlider* heat = BuildHeatBar(canvas);
  // Laid out for the left hand like the battle's; the settings take them across.
  BuildHandedControls(canvas, {fire->gameObject(), heat->gameObject()}, true);
  controller.heatSlider = heat;
  controller.listAlwaysHide.push_back(fire->gameObject());
  controller.listAlwaysHide.push_back(heat->gameObject());
  controller.listAlwaysHide.push_back(camera->playerCursor->gameObject());
  auto* numbers = engine::RectTransform::Create("SpotNumbers", canvas);
  numbers->transform()->SetAsFirstSibling();
  numbers->gameObject()->AddComponent<SpotNumbers>()->layer = numbers->gameObject();
  controller.listAlwaysHide.push_back(numbers->gameObject());
  std::vector<engine::GameObject*> windows = BuildMatchShopWindows(canvas, hub.station.Get());
  OpenWith(canvas, "Shop", windows[0]);
  OpenWith(canvas, "Upgrades", windows[1]);
  OpenWith(canvas, "Inventory", windows[2]);
  for (engine::GameObject* window : windows) {
    window->AddComponent<HidesHud>();
    controller.windows.push_back(window);
  }
}

}  // namespace spacetd
