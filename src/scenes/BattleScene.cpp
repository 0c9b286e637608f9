// The battle scene, and the script commands that play it headless.
#include "scenes/BattleScene.h"

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "core/ButtonShoot.h"
#include "core/PlayerBase.h"
#include "core/PlayerController.h"
#include "core/SfxManager.h"
#include "core/SmartCamera.h"
#include "core/TargetDummy.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "core/ZTurretSystem.h"
#include "core/ZWeapon.h"
#include "core/stubs/CursorManager.h"
#include "core/stubs/DreamloScores.h"
#include "frontend/SettingsFlat.h"
#include "core/Station.h"
#include "core/StationSetup.h"
#include "host/ScriptRunner.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/input/InputInjector.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ModelLibrary.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UITest.h"
#include "scenes/SceneTable.h"

namespace spacetd {

namespace {

// [SECTION] Scene content

const char* const kStartTurret = "Twin Blaster";
const char* const kFireButton = "Hud/Fire";
const char* const kSwitchButton = "Hud/Switch";
constexpr int kCollisionLayerDefault = 0;

// The station's turret spots, in slot order; the station model has its mounts there.
const engine::Vector3 kSpots[PlayerController::kSlotCount] = {{4.5f, 0.95f, 0}, {0, 0.95f, 4.5f}, {-4.5f, 0.95f, 0}};

engine::GameObject* BuildStation() {
  engine::GameObject* object = engine::GameObject::Create("Station");
  object->SetTag("Station");
  object->SetLayer(kCollisionLayerDefault);
  auto* station = object->AddComponent<Station>();
  station->maxHealth = 1000;
  // The station stays in the scene when it dies: its defeat plays out around it.
  station->destroyOnDeath = false;
  station->disableOnDeath = false;
  object->AddComponent<engine::SphereCollider>()->SetRadius(2.5f);

  engine::GameObject* model = engine::GameObject::Create("StationModel", object);
  auto* setup = model->AddComponent<StationSetup>();
  for (int i = 0; i < PlayerController::kSlotCount; ++i) {
    engine::GameObject* spot = engine::GameObject::Create("Spot " + std::to_string(i + 1), model);
    spot->transform().SetLocalPosition(kSpots[i]);
    // Each spot faces outward, away from the station's centre.
    spot->transform().SetLocalRotation(engine::Quat::LookRotation(engine::Vector3(kSpots[i].x, 0, kSpots[i].z)));
    setup->listSpots.push_back(&spot->transform());
  }
  engine::ModelLibrary::Build("Station", model);
  return object;
}

struct CameraRig {
  engine::GameObject* anchor;
  SmartCamera* camera;
};

CameraRig BuildCameraRig() {
  engine::GameObject* anchor = engine::GameObject::Create("CameraRig");
  engine::GameObject* rotation = engine::GameObject::Create("CameraRotation", anchor);
  engine::GameObject* mainCamera = engine::GameObject::Create("Main Camera", rotation);
  mainCamera->SetTag("MainCamera");
  auto* lens = mainCamera->AddComponent<engine::Camera>();
  lens->farClipPlane = 2000;
  mainCamera->transform().SetLocalPosition({0, 0, -6});

  auto* camera = anchor->AddComponent<SmartCamera>();
  camera->cameraPosition = &anchor->transform();
  camera->cameraRotation = &rotation->transform();
  camera->mainCamera = lens;
  camera->layerMask = 1u | (1u << TargetDummy::kLayer);
  // A dead zone round the centre: the rig turns only when the cursor is well off centre.
  camera->camMotionCurve = engine::AnimationCurve({{-1, 1, 0, 0}, {-0.45f, 0, 0, 0}, {0.45f, 0, 0, 0}, {1, 1, 0, 0}});
  return {anchor, camera};
}

// A hollow square with a dot: it shows where the aim ray goes, and fingers pass through it.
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

void BuildHud(PlayerController& hub, SmartCamera& camera) {
  engine::UIFactory::CreateEventSystem("EventSystem");
  engine::Canvas* canvas = engine::UIFactory::CreateCanvas("Hud");
  engine::GameObject* root = canvas->gameObject();

  camera.playerCursor = BuildCursor(root);

  engine::Button* fire = engine::UIFactory::CreateButton(root, "Fire", "FIRE", {220, 220});
  auto* fireRect = engine::RectTransform::Of(fire->gameObject());
  fireRect->SetAnchors({1, 0}, {1, 0});
  fireRect->SetAnchoredPosition({-170, 170});
  if (auto* face = fire->gameObject()->GetComponent<engine::Image>()) face->color = engine::Color(0.85f, 0.25f, 0.2f, 0.6f);
  if (auto* label = fire->gameObject()->GetComponentInChildren<engine::Text>()) label->color = engine::Color::white;
  auto* shoot = fire->gameObject()->AddComponent<ButtonShoot>();
  shoot->playerController = &hub;

  engine::Button* next = engine::UIFactory::CreateButton(root, "Switch", "NEXT TURRET", {220, 80});
  auto* nextRect = engine::RectTransform::Of(next->gameObject());
  nextRect->SetAnchors({0, 0}, {0, 0});
  nextRect->SetAnchoredPosition({150, 80});
  engine::Ref<PlayerController> hubRef = &hub;
  next->onClick.Subscribe([hubRef] {
    if (PlayerController* owner = hubRef.Get()) owner->SwitchTurret();
  });
}

struct DummyPlacement {
  const char* name;
  engine::Vector3 position;
  engine::Vector3 axis;
  float speed;
  float range;
};

const DummyPlacement kDummies[] = {
    {"Dummy1", {0, 4.5f, 45}, {1, 0, 0}, 3, 6},
    {"Dummy2", {-14, 8, 62}, {1, 0.2f, 0}, 5, 10},
    {"Dummy3", {12, 2, 35}, {0, 1, 0}, 2, 3},
};

void BuildDummy(const DummyPlacement& placement) {
  engine::GameObject* object = engine::GameObject::Create(placement.name);
  object->SetTag(TargetDummy::kTag);
  object->SetLayer(TargetDummy::kLayer);
  object->transform().SetPosition(placement.position);
  object->AddComponent<engine::SphereCollider>()->SetRadius(1.5f);
  object->AddComponent<engine::Rigidbody>();
  auto* dummy = object->AddComponent<TargetDummy>();
  dummy->maxHealth = 100;
  dummy->destroyOnDeath = false;
  dummy->axis = placement.axis;
  dummy->speed = placement.speed;
  dummy->range = placement.range;
  if (engine::GameObject* model = engine::ModelLibrary::Build("Fighter", object))
    model->transform().SetLocalScale(engine::Vector3(2.5f));
}

// A catalogue turret standing under a slot when the scene starts.
void PlaceTurret(TurretLibrary& catalogue, engine::Transform& slot, const std::string& name) {
  UpgradeTurret* turret = catalogue.GetTurretByName(name);
  if (!turret) return;
  engine::GameObject* copy = engine::Instantiate(turret->gameObject(), &slot, false);
  copy->name = name;
  copy->SetActive(true);
}

// [SECTION] Script commands

SmartCamera* Aim() { return SmartCamera::Instance(); }

float Number(const std::string& text, bool& ok) {
  char* end = nullptr;
  float value = std::strtof(text.c_str(), &end);
  ok = !text.empty() && *end == '\0';
  return value;
}

// Where a steering finger lands: open sky, away from the buttons.
engine::Vector2 FreeSpot() { return {engine::Screen::width * 0.35f, engine::Screen::height * 0.55f}; }

bool TrackObject(const ScriptLine& line, ScriptContext& context, std::string& error) {
  engine::GameObject* target = engine::GameObject::Find(line.args[0]);
  SmartCamera* aim = Aim();
  engine::Camera* lens = aim ? aim->camera() : nullptr;
  if (!target) return error = "no object \"" + line.args[0] + "\"", false;
  if (!lens) return error = "the scene has no aim camera", false;
  bool ok = true;
  float seconds = line.args.size() > 1 ? Number(line.args[1], ok) : 0.5f;
  if (!ok || seconds < 0) return error = "\"" + line.args[1] + "\" is not a time", false;
  engine::Ref<engine::GameObject> followed = target;
  engine::Vector2 finger = FreeSpot();
  engine::InputInjector::PointerDown(0, finger);
  context.RunFrames(1);
  int frames = std::max(1, static_cast<int>(std::lround(seconds * 60)));
  for (int i = 0; i < frames; ++i) {
    if (engine::GameObject* object = followed.Get()) {
      engine::Vector3 screen = lens->WorldToScreenPoint(object->transform().position());
      engine::Vector3 cursor = aim->cursorPosition();
      engine::Vector2 step((screen.x - cursor.x) / SettingsFlat::Sensitivity, (screen.y - cursor.y) / SettingsFlat::Sensitivity);
      step = engine::Vec2::ClampMagnitude(step, 60);
      if (screen.z > 0 && engine::Vec2::Magnitude(step) >= 0.5f) finger += step;
    }
    engine::InputInjector::PointerMove(0, finger);
    context.RunFrames(1);
  }
  engine::InputInjector::PointerUp(0, finger);
  context.RunFrames(1);
  return true;
}

bool Steer(const ScriptLine& line, ScriptContext& context, std::string& error) {
  bool okX = true, okY = true, okFrames = true;
  float dx = Number(line.args[0], okX);
  float dy = Number(line.args[1], okY);
  float frames = line.args.size() > 2 ? Number(line.args[2], okFrames) : 10;
  if (!okX || !okY || !okFrames || frames < 1) return error = "usage: steer <dx> <dy> [frames]", false;
  engine::UITest::Drag(FreeSpot(), {dx, dy}, static_cast<int>(frames));
  context.RunFrames(1);
  return true;
}

bool Fire(const ScriptLine& line, ScriptContext& context, std::string& error) {
  const std::string& state = line.args[0];
  if (state != "on" && state != "off") return error = "usage: fire on|off", false;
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
  if (!engine::UITest::ScreenCenter(kSwitchButton)) return error = "the scene has no switch button", false;
  engine::UITest::Click(kSwitchButton);
  context.RunFrames(1);
  return true;
}

void PrintTurret(std::ostream& out) {
  UpgradeTurret* turret = PlayerController::currentTurret.Get();
  ZTurretSystem* tracking = turret ? turret->TurretSystem() : nullptr;
  if (!tracking || !tracking->dummyBaseModel || !tracking->dummyBarrelModel) {
    out << "turret: none selected (slot " << PlayerController::currentIndex << ")\n";
    return;
  }
  float yaw = ZTurretSystem::WrapAngle(tracking->dummyBaseModel->localEulerAngles().y);
  float pitch = ZTurretSystem::WrapAngle(tracking->dummyBarrelModel->localEulerAngles().x);
  ZWeapon* weapon = turret->Weapon();
  out << std::fixed << std::setprecision(1) << "turret: " << turret->gameObject()->name << " in slot "
      << PlayerController::currentIndex << ", yaw " << yaw << ", pitch " << pitch << " (limit +-"
      << tracking->maxRotAngleX << "), heat " << (weapon ? weapon->HeatValue() : 0.0f)
      << (weapon && weapon->IsOverheated() ? " overheated" : "") << "\n";
  out.unsetf(std::ios::floatfield);
}

void PrintDummies(std::ostream& out) {
  for (const DummyPlacement& placement : kDummies) {
    engine::GameObject* object = engine::GameObject::Find(placement.name);
    TargetDummy* dummy = object ? object->GetComponent<TargetDummy>() : nullptr;
    out << placement.name << ": " << (dummy ? "health " + std::to_string(static_cast<int>(dummy->CurrentHealth())) : std::string("down"))
        << "\n";
  }
}

void RegisterBattleCommands() {
  ScriptRunner::Register("track", {1, 2, "track <object> [seconds]", TrackObject});
  ScriptRunner::Register("steer", {2, 3, "steer <dx> <dy> [frames]", Steer});
  ScriptRunner::Register("fire", {1, 1, "fire on|off", Fire});
  ScriptRunner::Register("switch", {0, 0, "switch", SwitchTurret});
  ScriptRunner::Register("economy", {0, 0, "economy", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                       PrintEconomy(c.Out());
                                       return true;
                                     }});
  ScriptRunner::Register("turret", {0, 0, "turret", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                      PrintTurret(c.Out());
                                      return true;
                                    }});
  ScriptRunner::Register("dummies", {0, 0, "dummies", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                       PrintDummies(c.Out());
                                       return true;
                                     }});
}

// The commands are known before any scene loads, so a script naming them checks cleanly.
const bool kCommandsRegistered = (RegisterBattleCommands(), true);

}  // namespace

void PrintEconomy(std::ostream& out) {
  out << "economy: credits " << PlayerController::Credits << ", crystals " << PlayerController::Crystals
      << ", score " << PlayerController::Scores << ", round credits " << PlayerController::RoundCredits
      << ", shots " << PlayerController::AmmoShots << ", hits " << PlayerController::AmmoHits << ", kills "
      << PlayerController::ShipsDestroyed << ", accuracy " << std::fixed << std::setprecision(2)
      << PlayerController::Accuracy() << "\n";
  out.unsetf(std::ios::floatfield);
}

void BuildBattleScene() {
  (void)kCommandsRegistered;
  // Models and sounds come from the same assets folder as the data.
  SetRunReporter([](std::ostream& out) {
    PrintEconomy(out);
    PrintTurret(out);
  });

  engine::GameObject* sun = engine::GameObject::Create("Sun");
  sun->AddComponent<engine::Light>()->intensity = 1.1f;
  sun->transform().SetRotation(engine::Quat::Euler(40, -30, 0));

  engine::GameObject* services = engine::GameObject::Create("Services");
  services->AddComponent<SfxManager>();
  auto* catalogue = services->AddComponent<TurretLibrary>();
  catalogue->Init();
  services->AddComponent<CursorManager>();
  services->AddComponent<DummyRange>();
  auto* cooling = services->AddComponent<PlayerBase>();
  cooling->coolingRate.isEnabled = true;
  cooling->coolingRate.minValue = 25;
  cooling->coolingRate.maxValue = 50;

  engine::GameObject* station = BuildStation();
  engine::GameObject* slots = engine::GameObject::Create("TurretSlots");
  for (int i = 0; i < PlayerController::kSlotCount; ++i) engine::GameObject::Create("Slot " + std::to_string(i + 1), slots);
  PlaceTurret(*catalogue, *slots->transform().GetChild(0), "Scattergun");
  PlaceTurret(*catalogue, *slots->transform().GetChild(2), "Ripper");

  CameraRig rig = BuildCameraRig();
  engine::GameObject* hubObject = engine::GameObject::Create("PlayerController");
  hubObject->AddComponent<DreamloScores>();
  auto* hub = hubObject->AddComponent<PlayerController>();
  hub->station = station->GetComponent<Station>();
  hub->turretSlots = &slots->transform();
  hub->smartCamera = rig.camera;
  hub->cameraPosition = &rig.anchor->transform();
  hub->camHeight = rig.camera->camHeight;
  hub->startTurret = kStartTurret;
  hub->defaultSkybox = engine::Material::Create("Skybox/Space", "Space");
  hub->defaultWarpColor = engine::Color(0.45f, 0.75f, 1.0f, 1.0f);
  BuildHud(*hub, *rig.camera);

  for (const DummyPlacement& placement : kDummies) BuildDummy(placement);
}

}  // namespace spacetd
