// VoyageWorld.
#include "scenes/VoyageWorld.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "campaign2/Hyperdrive.h"
#include "core/BattleHub.h"
#include "core/PlayerEconomy.h"
#include "platform/audio/AudioSource.h"
#include "core/PlayerBase.h"
#include "core/SmartCamera.h"
#include "core/Station.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "core/ZWeapon.h"
#include "enemies/ActivateWarp.h"
#include "enemies/ShipPrefab.h"
#include "enemies/SpaceShip.h"
#include "enemies/StarField.h"
#include "frontend/LanguageManager.h"
#include "host/ScriptRunner.h"
#include "multiplayer/GameOverWindow.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/NetController.h"
#include "multiplayer/NetModeSettings.h"
#include "multiplayer/Network.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefabs.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelLibrary.h"
#include "platform/render/ParticleSystem.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIFactory.h"
#include "scenes/WindowWidgets.h"
#include "voyage/Asteroid.h"
#include "voyage/AsteroidField.h"
#include "voyage/AsteroidFieldProfile.h"
#include "voyage/AuroraSpawner.h"
#include "voyage/AuroraView.h"
#include "voyage/AvatarWindow.h"
#include "voyage/BossShip.h"
#include "voyage/BossTemplate.h"
#include "voyage/Docks.h"
#include "voyage/EnviromentManager.h"
#include "voyage/NetAurora.h"
#include "voyage/NetIndicator.h"
#include "voyage/NetShipPlayer.h"
#include "voyage/NetShipV2.h"
#include "voyage/PlayerShip.h"
#include "voyage/RescueEnv.h"
#include "voyage/RuzeRidivaSettings.h"
#include "voyage/ShipManagerV2.h"
#include "voyage/TurretButton.h"
#include "voyage/VoyageContent.h"
#include "voyage/VoyageProgress.h"
#include "voyage/VoyageRadio.h"

namespace spacetd {

namespace {

using widgets::Caption;
using widgets::PlaceAt;
using widgets::WindowButton;

const char* const kContent = "Voyage/Content";
/// The seat colliders' layer: the seat pick casts on it, the aim ray does not.
constexpr int kSeatLayer = 9;
/// The rescue dropships' layer.
constexpr int kDropshipLayer = 12;

// Filled by BuildVoyageWorld, and null if the resource could not be loaded, in which case that
// function stops before it builds anything from it.
const VoyageContent* content_ = nullptr;

// [SECTION] The camera rig and the warp

struct Rig {
  // The outermost object of the rig. The warp tunnel is hung under it, while the stars hang under
  // the lens.
  engine::GameObject* anchor;
  engine::Camera* lens;
  SmartCamera* camera;
};

// Three nested objects split the camera's work: the anchor holds the place, the middle one the
// turn, and the eye sits 8 back from both. Turning the middle one therefore swings the eye around
// the anchor. cameraDistance repeats the 8 of the eye's offset, so change both together.
Rig BuildRig() {
  engine::GameObject* anchor = engine::GameObject::Create("VoyageCameraRig");
  engine::GameObject* rotation = engine::GameObject::Create("CameraRotation", anchor);
  engine::GameObject* eye = engine::GameObject::Create("Voyage Camera", rotation);
  // The tag is how Camera::main() finds this lens; the rock command and the rockahead condition
  // depend on it.
  eye->SetTag("MainCamera");
  auto* lens = eye->AddComponent<engine::Camera>();
  lens->farClipPlane = 6000;
  lens->fieldOfView = 60;
  eye->transform().SetLocalPosition({0, 0, -8});
  // Looking a little down onto the ship from behind it.
  eye->transform().SetLocalRotation(engine::Quat::Euler(14, 0, 0));
  auto* camera = anchor->AddComponent<SmartCamera>();
  camera->cameraPosition = &anchor->transform();
  camera->cameraRotation = &rotation->transform();
  camera->mainCamera = lens;
  camera->cameraDistance = 8;
  // Bit mask of the default layer and the enemy layer. Seat colliders (layer 9) and dropships
  // (layer 12) are left out, so the aim passes through them.
  camera->layerMask = 1u | (1u << ShipPrefab::kEnemyLayer);
  // A dead zone with soft edges: 0 between -0.45 and 0.45, rising to 1 at either end. The flat
  // tangents ease it in, so halfway up the slope, at 0.725, it gives 0.5.
  camera->camMotionCurve = engine::AnimationCurve({{-1, 1, 0, 0}, {-0.45f, 0, 0, 0}, {0.45f, 0, 0, 0}, {1, 1, 0, 0}});
  camera->InitInstance();
  return {anchor, lens, camera};
}

// The camera flies inside the cylinder, so the mesh is turned inside out. The triangles' winding
// is reversed to make the inner side the visible one, and the normals are flipped to point
// inwards. Doing just one of the two would leave the wall invisible or wrongly lit.
engine::MeshRenderer* BuildTunnel(engine::GameObject* parent) {
  auto mesh = std::make_shared<engine::Mesh>(engine::MeshPrimitives::Cylinder(110, 1400, 32));
  std::vector<uint32_t> triangles = mesh->triangles();
  // Exchanging two corners reverses a triangle: (0, 1, 2) becomes (0, 2, 1). The i + 2 bound
  // leaves an incomplete last group alone.
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) std::swap(triangles[i + 1], triangles[i + 2]);
  mesh->SetTriangles(std::move(triangles));
  std::vector<engine::Vector3> normals = mesh->normals();
  for (engine::Vector3& normal : normals) normal = -normal;
  mesh->SetNormals(std::move(normals));
  engine::GameObject* tunnel = engine::GameObject::Create("Tunnel", parent);
  // A cylinder stands along y; a quarter turn about x lays it along z, the way the rig looks.
  tunnel->transform().SetLocalRotation(engine::Quat::Euler(90, 0, 0));
  tunnel->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
  auto* renderer = tunnel->AddComponent<engine::MeshRenderer>();
  auto material = engine::Material::Create("Standard", "VoyageWarpTunnel");
  material->SetColor(engine::Color(0.05f, 0.02f, 0.2f, 1));
  material->SetColor("_EmissionColor", engine::Color(0.12f, 0.05f, 0.4f, 1));
  // The Standard shader ignores the emission colour until this keyword is on.
  material->EnableKeyword("_EMISSION");
  renderer->SetSharedMaterial(material);
  renderer->shadowCastingMode = engine::EShadowCastingMode::Off;
  return renderer;
}

Hyperdrive* BuildWarp(engine::GameObject* rig, HyperFlash* flash) {
  engine::GameObject* warp = engine::GameObject::Create("Hyperdrive", rig);
  // Kept off while its parts are attached, so that Hyperdrive first wakes, at the SetActive(true)
  // below, with its tunnel, particles and flash in place.
  warp->SetActive(false);
  auto* drive = warp->AddComponent<Hyperdrive>();
  drive->hyperMesh = BuildTunnel(warp);
  engine::GameObject* streaks = engine::GameObject::Create("Streaks", warp);
  // The emitter sits 160 ahead and is turned round to fire back at the viewer. At speed 240 for
  // 1.2 s a streak covers 288, so it passes the rig and fades 128 behind it. A shorter life or
  // lower speed could make streaks vanish in front of the camera.
  streaks->transform().SetLocalPosition({0, 0, 160});
  streaks->transform().SetLocalRotation(engine::Quat::Euler(0, 180, 0));
  auto* particles = streaks->AddComponent<engine::ParticleSystem>();
  particles->main.startLifetime = engine::MinMaxFloat(1.2f);
  particles->main.startSpeed = engine::MinMaxFloat(240.0f);
  particles->main.startSize = engine::MinMaxFloat(0.5f);
  particles->main.maxParticles = 1500;
  particles->shape.shapeType = engine::EParticleShape::Cone;
  particles->shape.radius = 22;
  particles->shape.angle = 2;
  // Particles start in the outer fifth of the radius, between 17.6 and 22, which keeps the middle
  // of the view clear.
  particles->shape.radiusThickness = 0.2f;
  particles->renderer.renderMode = engine::EParticleRenderMode::Stretch;
  drive->hyperParticles = particles;
  drive->hyperBrightness1 = 1;
  drive->hyperBrightness2 = 0.6f;
  drive->_flash = flash;
  warp->SetActive(true);
  return drive;
}

engine::GameObject* BuildStars(engine::Camera& lens) {
  // A child of the lens, so the stars travel with the camera. It is inactive until StarField has
  // its particle system and settings.
  engine::GameObject* stars = engine::GameObject::Create("StarField", lens.gameObject());
  stars->SetActive(false);
  auto* particles = stars->AddComponent<engine::ParticleSystem>();
  // The particle cap equals starsMax below, and the size is given in both places too; raise one
  // without the other and the smaller cap wins.
  particles->main.maxParticles = 200;
  particles->main.startSize = engine::MinMaxFloat(0.4f);
  auto* field = stars->AddComponent<StarField>();
  field->ps = particles;
  field->starsMax = 200;
  field->starDistance = 120;
  field->starSize = 0.4f;
  stars->SetActive(true);
  return stars;
}

// [SECTION] The shared ship

void AddParts(const std::string& modelName, const nlohmann::json& parts, engine::GameObject* parent) {
  // Turns a JSON list of parts into a registered model and builds it under `parent`. With an empty
  // list, or when registering fails, it returns quietly and the parent simply has no visible hull.
  if (parts.empty() || !engine::ModelLibrary::Register(modelName, nlohmann::json{{"parts", parts}})) return;
  engine::ModelLibrary::Build(modelName, parent);
}

engine::GameObject* BuildShipTemplate(const VoyageContent& content, Hyperdrive* drive, engine::GameObject* stars) {
  // The lambda builds the whole ship as a template: hull, seats with their turrets, targets, docks
  // and the camera's resting place. The root is inactive from the start, so components do not wake
  // while the ship is half made.
  return engine::Prefabs::BuildTemplate([&content, drive, stars]() -> engine::GameObject* {
    engine::GameObject* root = engine::GameObject::Create(content.shipName);
    root->SetActive(false);
    root->SetTag("Station");
    root->AddComponent<engine::SphereCollider>()->SetRadius(content.colliderRadius);
    auto* ship = root->AddComponent<PlayerShip>();
    ship->shipSpeed = content.shipSpeed;
    ship->hyperdrive = drive;
    ship->StarField = stars;
    AddParts("Voyage." + content.shipName, content.shipParts, root);
    TurretLibrary* library = TurretLibrary::GetInstance();
    for (size_t i = 0; i < content.seats.size(); ++i) {
      const VoyageContent::Seat& seat = content.seats[i];
      engine::GameObject* spot = engine::GameObject::Create("Seat " + std::to_string(i + 1), root);
      spot->transform().SetLocalPosition(seat.position);
      spot->transform().SetLocalRotation(engine::Quat::Euler(seat.rotation));
      // A null library or an unknown turret name both end in the error branch below: the seat is
      // dropped, and the rest of the ship is still built.
      UpgradeTurret* turret = library ? library->GetTurretByName(seat.turret) : nullptr;
      if (!turret) {
        engine::Log::Error("voyage: no turret \"" + seat.turret + "\" for seat " + std::to_string(i + 1));
        // Taken off the ship before it is destroyed, so the discarded spot is no longer among the
        // ship's children even if the destruction itself comes later.
        spot->transform().SetParent(nullptr);
        engine::Destroy(spot);
        continue;
      }
      // Passing false keeps the turret's local placement, so it sits on the spot and follows the
      // seat's position and rotation.
      engine::GameObject* copy = engine::Instantiate(turret->gameObject(), &spot->transform(), false);
      copy->name = seat.turret;
      copy->SetActive(true);
      // The seat's pick collider: a child of the spot, so a hit names the spot.
      engine::GameObject* pick = engine::GameObject::Create("Pick", spot);
      pick->SetLayer(kSeatLayer);
      pick->AddComponent<engine::SphereCollider>()->SetRadius(2.2f);
      ship->listSpots.push_back(&spot->transform());
      // Uses the place in listSpots and not the content's index, because dropped seats shift the
      // later ones. If the second of four seats has no turret, the third is entry 1 here, although
      // i is 2.
      if (!seat.botCanUse) ship->playerOnlySeats.push_back(static_cast<int>(ship->listSpots.size() - 1));
    }
    for (size_t i = 0; i < content.targets.size(); ++i) {
      engine::GameObject* target = engine::GameObject::Create("Target " + std::to_string(i + 1), root);
      target->transform().SetLocalPosition(content.targets[i]);
      ship->listTargets.push_back(&target->transform());
    }
    if (!content.docks.empty()) {
      // The rescue's dropships come home here; the rescue closes them when the crew is in.
      auto* docks = root->AddComponent<ShipDock>();
      docks->dockList = content.docks;
      docks->dockDistance = content.dockDistance;
      docks->checkExit = true;
    }
    // An empty object marking where the camera rests. As a child of the ship it moves and turns
    // with it.
    engine::GameObject* camera = engine::GameObject::Create("DefaultCamera", root);
    camera->transform().SetLocalPosition(content.camera);
    ship->defaultCamPosition = &camera->transform();
    return root;
  });
}

// [SECTION] Enemy templates and network objects

engine::GameObject* BuildEnemyTemplate(const VoyageContent::ShipTemplate& row, size_t index) {
  // A boss row brings its own complete template, which is returned as it is: the animator,
  // dropship and NetShipV2 steps below are for ordinary ships. A boss that cannot be loaded gives
  // null.
  if (!row.boss.empty()) {
    const BossContent* boss = engine::Resources::TryLoad<BossContent>(row.boss);
    return boss ? boss->Template() : nullptr;
  }
  engine::GameObject* ship = ShipPrefab::TemplateOf(row.ship);
  if (!ship) return nullptr;
  return engine::Prefabs::BuildTemplate([&row, ship, index]() -> engine::GameObject* {
    // Works on a copy, so the ship template itself, which other code can ask ShipPrefab for, gets
    // none of the changes made for the voyage.
    engine::GameObject* copy = engine::Instantiate(ship);
    copy->name = "VoyageShip " + std::to_string(index) + " " + ship->name;
    copy->SetActive(false);
    if (!row.animator.empty())
      if (auto* animator = copy->GetComponent<engine::Animator>()) {
        const auto* controller = engine::Resources::Load<engine::AnimatorController>(row.animator);
        // A controller that fails to load is logged and the copy keeps the animator setup it came
        // with.
        if (controller) animator->SetController(controller);
        else engine::Log::Error("voyage: no animator \"" + row.animator + "\" for " + row.ship);
      }
    // Enemy ships come out of the mode's own gates, not a portal of their own.
    if (auto* warp = copy->GetComponent<ActivateWarp>()) warp->SetEnabled(false);
    if (row.dropship) {
      // The crew's own shuttle: off the enemy layer, so neither aim rays nor shots find it.
      copy->AddComponent<ShipDocker>();
      copy->SetTag("Untagged");
      copy->SetLayer(kDropshipLayer);
    }
    // The network part goes on the template, so each ship made from it already has it with this
    // row's sync settings.
    auto* net = copy->AddComponent<NetShipV2>();
    net->syncRotation = row.syncRotation;
    net->cursorCalcSpeed = row.cursorCalcSpeed;
    net->useUpFromPlayer = row.useUpFromPlayer;
    return copy;
  });
}

// Tells the network side how to make each kind of shared object. This has to come before the first
// of them is spawned, which is why BuildVoyageWorld calls it while setting up.
void RegisterNetworkTemplates(const VoyageContent& content) {
  NetAurora::RegisterTemplate(content.speeches);
  NetShipPlayer::RegisterTemplate();
  NetIndicator::RegisterTemplate();
  RegisterRescueTemplates(content.steps);
  // Held by a shared pointer because the callback registered below outlives this function. It
  // fills the list of a ShipManagerV2 when one is created, and capturing the pointer keeps the
  // entries alive until then.
  auto templates = std::make_shared<std::vector<VoyageShipTemplate>>();
  for (size_t i = 0; i < content.ships.size(); ++i) {
    VoyageShipTemplate entry;
    entry.prefab = BuildEnemyTemplate(content.ships[i], i);
    entry.syncRotation = content.ships[i].syncRotation;
    // Added even when the template came back null. Each entry then keeps the same position as its
    // row in content.ships; skipping one would shift the numbers of those after it.
    templates->push_back(entry);
  }
  ShipManagerV2::RegisterTemplate([templates](ShipManagerV2& manager) { manager.listPrefabs = *templates; });
}

// [SECTION] The interface

engine::Button* HudButton(engine::GameObject* parent, const std::string& name, const std::string& caption, engine::Vector2 size,
                          engine::Vector2 position, engine::Vector2 anchor) {
  // `position` counts from the given corner of the screen. The fire button's {-140, 200} with
  // anchor {1, 0} means 140 left of and 200 above the bottom right corner, whatever the screen's
  // shape.
  engine::Button* button = WindowButton(parent, name, caption, size, position);
  PlaceAt(button->gameObject(), position, anchor);
  return button;
}

AuroraWindow* BuildSeatWindow(engine::GameObject* canvas, const VoyageContent& content) {
  int seats = static_cast<int>(content.seats.size());
  // Seats go up to four in a row, and the division rounds up. Six seats give 4 columns and (6 + 3)
  // / 4 = 2 rows, hence a window of 4 * 230 + 40 = 960 by 2 * 150 + 130 = 430.
  int columns = std::min(seats, 4);
  int rows = (seats + columns - 1) / columns;
  engine::Vector2 size{static_cast<float>(columns) * 230 + 40, static_cast<float>(rows) * 150 + 130};
  engine::GameObject* window = widgets::Window(canvas, "Seats", size);
  auto* seatWindow = window->AddComponent<AuroraWindow>();
  Caption(window, "Title", content.Text("seatsTitle"), {size.x - 40, 44}, {0, size.y / 2 - 34}, 30);
  for (int i = 0; i < seats; ++i) {
    // Centres the columns around 0: with four they stand at -345, -115, 115 and 345. In the 430
    // high window of the example the two rows' panels end up at y = 65 and -85 after the extra 30
    // taken off below.
    float x = (static_cast<float>(i % columns) - (columns - 1) / 2.0f) * 230;
    float y = size.y / 2 - 120 - static_cast<float>(i / columns) * 150;
    engine::Image* panel = engine::UIFactory::CreateImage(window, "Seat" + std::to_string(i + 1), {210, 130});
    PlaceAt(panel->gameObject(), {x, y - 30});
    auto* button = panel->gameObject()->AddComponent<TurretButton>();
    button->auroraWindow = seatWindow;
    // The seat's number in the content, which the button uses to refer to a turret.
    button->turretIndex = static_cast<uint8_t>(i);
    button->panel = panel;
    button->textTurret = Caption(panel->gameObject(), "Turret", "", {200, 34}, {0, 40}, 22);
    button->textButton = Caption(panel->gameObject(), "Holder", "", {200, 34}, {0, 2}, 22);
    engine::Image* back = engine::UIFactory::CreateImage(panel->gameObject(), "HeatBack", {180, 12});
    back->color = engine::Color(0, 0, 0, 0.5f);
    back->raycastTarget = false;
    PlaceAt(back->gameObject(), {0, -40});
    engine::Image* heat = engine::UIFactory::CreateImage(back->gameObject(), "Heat", {180, 12});
    heat->color = engine::Color(1, 0.45f, 0.1f, 1);
    heat->raycastTarget = false;
    // The pivot is moved to the bar's left end and the bar placed at -90, the left end of its 180
    // wide background. A change of width or scale then runs to the right and does not shrink
    // towards the middle.
    engine::RectTransform::Of(heat->gameObject())->SetPivot({0, 0.5f});
    PlaceAt(heat->gameObject(), {-90, 0});
    button->imageHeat = heat;
  }
  engine::Button* close = WindowButton(window, "Close", LanguageManager::GameTexts().butClose, {200, 50}, {0, -size.y / 2 + 40});
  engine::Ref<AuroraWindow> owner = seatWindow;
  close->onClick.Subscribe([owner] {
    if (AuroraWindow* w = owner.Get()) w->CloseWindow();
  });
  // Starts hidden; the seats button in BuildHud opens and closes it through Toggle.
  window->SetActive(false);
  return seatWindow;
}

// Builds one card per commander with a listen and a choose button, plus the remember box and the
// no-voice button. The buttons hold weak references and check them, so a press after the window is
// gone does nothing.
AvatarWindow* BuildChooser(engine::GameObject* canvas, const VoyageContent& content) {
  engine::Vector2 size{820, 440};
  engine::GameObject* window = widgets::Window(canvas, "Commanders", size);
  auto* chooser = window->AddComponent<AvatarWindow>();
  // The full list goes to the window, including heroes beyond the fourth that get no card; the
  // commander command searches this list.
  chooser->heroes = content.heroes;
  chooser->audioSource = window->AddComponent<engine::AudioSource>();
  Caption(window, "Title", content.Text("commanderTitle"), {780, 44}, {0, 180}, 30);
  engine::Ref<AvatarWindow> owner = chooser;
  for (size_t i = 0; i < content.heroes.size() && i < 4; ++i) {
    const ScriptableHero* hero = content.heroes[i];
    // Four places centred on 0: -292.5, -97.5, 97.5 and 292.5. Cards are 180 wide, so 15 stay free
    // between them. With fewer heroes the cards fill up from the left.
    float x = (static_cast<float>(i) - 1.5f) * 195;
    engine::Image* card = engine::UIFactory::CreateImage(window, "Hero" + std::to_string(i + 1), {180, 190});
    card->color = engine::Color(0.12f, 0.18f, 0.32f, 0.95f);
    PlaceAt(card->gameObject(), {x, 40});
    auto* item = card->gameObject()->AddComponent<SpeakerItem>();
    item->speaker = hero;
    item->window = chooser;
    item->text = Caption(card->gameObject(), "Name", hero->AvatarName(), {170, 60}, {0, 55}, 22);
    engine::Ref<SpeakerItem> entry = item;
    engine::Button* listen = WindowButton(card->gameObject(), "Listen", content.Text("listen"), {160, 44}, {0, -10});
    listen->onClick.Subscribe([entry] {
      if (SpeakerItem* e = entry.Get()) e->PlaySound();
    });
    engine::Button* pick = WindowButton(card->gameObject(), "Choose", LanguageManager::GameTexts().butSelect, {160, 44}, {0, -62});
    pick->onClick.Subscribe([entry] {
      if (SpeakerItem* e = entry.Get()) e->SelectSpeaker();
    });
  }
  chooser->toggleChoice = widgets::CheckBox(window, "Remember", content.Text("remember"), {-170, -110}, 420);
  engine::Button* none = WindowButton(window, "NoVoice", content.Text("noVoice"), {260, 50}, {0, -175});
  none->onClick.Subscribe([owner] {
    if (AvatarWindow* w = owner.Get()) w->NoVoice();
  });
  window->SetActive(false);
  return chooser;
}

// The progress bar needs no Update: it subscribes to VoyageProgress and redraws when that reports
// a change.
engine::Text* BuildObjective(engine::GameObject* canvas) {
  engine::Image* back = engine::UIFactory::CreateImage(canvas, "Objective", {420, 22});
  back->color = engine::Color(0, 0, 0, 0.55f);
  back->raycastTarget = false;
  PlaceAt(back->gameObject(), {0, -70}, {0.5f, 1});
  engine::Image* fill = engine::UIFactory::CreatePanel(back->gameObject(), "Fill", VoyageProgress::color);
  fill->type = engine::EImageType::Filled;
  fill->fillMethod = engine::EFillMethod::Horizontal;
  fill->raycastTarget = false;
  engine::Ref<engine::Image> fillRef = fill;
  engine::Ref<engine::GameObject> backRef = back->gameObject();
  // VoyageProgress is shared static state that outlasts a scene. Clearing it and its subscribers
  // first removes the handler of an earlier match's bar and its leftover value; otherwise handlers
  // would pile up with each match.
  VoyageProgress::Reset();
  VoyageProgress::OnChanged.Clear();
  VoyageProgress::OnChanged.Subscribe([fillRef, backRef] {
    if (engine::Image* f = fillRef.Get()) {
      f->SetFillAmount(VoyageProgress::value);
      f->color = VoyageProgress::color;
    }
    // Compares before switching, so an unchanged state causes no activation call. The handler runs
    // even while the bar is hidden, which is how it can bring itself back.
    if (engine::GameObject* b = backRef.Get(); b && b->activeSelf() != VoyageProgress::shown) b->SetActive(VoyageProgress::shown);
  });
  back->gameObject()->SetActive(false);
  return nullptr;
}

// The seat view: a clear full-screen panel that takes the taps, and one marker per seat made
// from the template on first opening.
AuroraView* BuildSeatView(engine::GameObject* canvas, engine::Button* fire) {
  engine::Image* panel = engine::UIFactory::CreatePanel(canvas, "SeatView", engine::Color(0, 0, 0, 0.01f));
  auto* view = panel->gameObject()->AddComponent<AuroraView>();
  // The view wants a layer mask and not a layer number: 1 << 9 = 512 matches the Pick colliders
  // that BuildShipTemplate puts on each seat.
  view->spotLayer = 1u << kSeatLayer;
  view->shootButton = fire;
  engine::Image* marker = engine::UIFactory::CreateImage(panel->gameObject(), "MarkerTemplate", {150, 68});
  marker->raycastTarget = false;
  auto* item = marker->gameObject()->AddComponent<AuroraTurretView>();
  // Sized for this ship's seats, a few units apart as the crew camera sees them.
  item->sizeFactor = 2600;
  item->maxSize = 220;
  item->minSize = 150;
  item->listPanels.push_back(marker);
  item->textName = Caption(marker->gameObject(), "Turret", "", {146, 26}, {0, 18}, 18);
  engine::GameObject* title = engine::GameObject::Create("Holder", marker->gameObject());
  item->textName2 = Caption(title, "Name", "", {146, 26}, {0, -6}, 18);
  item->objTitleArea = title;
  engine::Image* back = engine::UIFactory::CreateImage(marker->gameObject(), "HeatBack", {130, 8});
  back->color = engine::Color(0, 0, 0, 0.6f);
  back->raycastTarget = false;
  PlaceAt(back->gameObject(), {0, -25});
  engine::Image* heat = engine::UIFactory::CreatePanel(back->gameObject(), "Heat", engine::Color(1, 0.45f, 0.1f, 1));
  // This heat bar is shown through its fill amount, unlike the one in the seat window, which has
  // its pivot at the left end.
  heat->type = engine::EImageType::Filled;
  heat->fillMethod = engine::EFillMethod::Horizontal;
  heat->raycastTarget = false;
  item->imageHeat = heat;
  // Under the marker, pointing at the seat: may be chosen (an arrow), chosen by this player (a star).
  engine::Text* can = Caption(marker->gameObject(), "CanSelect", "\u25BC", {60, 40}, {0, -55}, 34);
  can->color = engine::Color(0.5f, 1, 0.6f, 1);
  item->objCanSelect = can->gameObject();
  engine::Text* chosen = Caption(marker->gameObject(), "Selected", "\u2605", {60, 40}, {0, -55}, 34);
  chosen->color = widgets::kHighlight;
  item->objSelected = chosen->gameObject();
  // The arrow and the star share one place under the marker, and neither may catch a tap meant for
  // the seat behind it.
  for (engine::Text* text : {can, chosen}) text->raycastTarget = false;
  // The markers are made from this object, so it stays hidden itself. The whole panel is hidden as
  // well until the Map button toggles the view.
  marker->gameObject()->SetActive(false);
  view->prefabTurretView = item;
  panel->gameObject()->SetActive(false);
  return view;
}

// The commander's last line under the top edge, until the next one.
class RadioLine : public engine::Component {
  ENGINE_COMPONENT(RadioLine)
 public:
  engine::Ref<engine::Text> text;
  // The count of spoken lines at the last refresh. It starts at 0, matching the reset of LinesSaid
  // in BuildVoyageWorld, so a line left over from an earlier match is not shown.
  int shown = 0;
  void Update() override {
    engine::Text* label = text.Get();
    if (!label) return;
    // The results take the screen: the last line would run across their title.
    if (LobbyManager::GameOver) {
      if (!label->text.empty()) label->text.clear();
      return;
    }
    // Follows the counter and not the text, so the same sentence said twice still counts as new.
    // If several lines arrive between two frames, just the last one is seen.
    if (VoyageRadio::LinesSaid != shown) {
      shown = VoyageRadio::LinesSaid;
      label->text = VoyageRadio::LastLine;
    }

  }
};

// The match's own fixed view steps aside for the camera that rides the ship.
class VoyageViewSwitch : public engine::Component {
  ENGINE_COMPONENT(VoyageViewSwitch)
 public:
  // Looking it up in Start and not while building means that a view created later in the same
  // setup is still found.
  void Start() override {
    if (engine::GameObject* view = engine::GameObject::Find("Match View")) view->SetActive(false);
  }
};

// The aim cursor: a hollow square with a dot where the aim ray goes; fingers pass through it.
engine::RectTransform* BuildCursor(engine::GameObject* canvas) {
  const engine::Color colour(0.4f, 1.0f, 0.6f, 0.9f);
  auto* cursor = engine::RectTransform::Create("AimCursor", canvas);
  cursor->SetSizeDelta({48, 48});
  struct Bar {
    const char* name;
    engine::Vector2 position, size;
  };
  // The bars are 4 thick and centred 22 from the middle, so their outer edges lie at 24 and close
  // the 48 by 48 square.
  for (const Bar& bar : {Bar{"Top", {0, 22}, {48, 4}}, Bar{"Bottom", {0, -22}, {48, 4}}, Bar{"Left", {-22, 0}, {4, 48}},
                         Bar{"Right", {22, 0}, {4, 48}}, Bar{"Dot", {0, 0}, {6, 6}}}) {
    engine::Image* image = engine::UIFactory::CreateImage(cursor->gameObject(), bar.name, bar.size);
    engine::RectTransform::Of(image->gameObject())->SetAnchoredPosition(bar.position);
    image->color = colour;
    image->raycastTarget = false;
  }
  return cursor;
}

// Puts the fire button, the seats button, the objective bar and the radio line on the canvas. It
// ends with the seat view, which is handed the fire button and returned so that the caller can
// connect it to the Map button.
AuroraView* BuildHud(engine::GameObject* canvas, const VoyageContent& content, AuroraWindow* seats) {
  engine::Button* fire = HudButton(canvas, "VoyageFire", LanguageManager::GameTexts().butFire, {200, 200}, {-140, 200}, {1, 0});
  fire->gameObject()->AddComponent<VoyageFireButton>();
  engine::Button* seatButton = HudButton(canvas, "VoyageSeats", content.Text("seats"), {200, 56}, {140, 130}, {0, 0});
  engine::Ref<AuroraWindow> window = seats;
  seatButton->onClick.Subscribe([window] {
    if (AuroraWindow* w = window.Get()) w->Toggle();
  });
  BuildObjective(canvas);
  // A fully transparent holder for the line. It takes no taps, as otherwise it would block the
  // controls beneath it.
  engine::Image* radio = engine::UIFactory::CreatePanel(canvas, "VoyageRadio", engine::Color(0, 0, 0, 0));
  radio->raycastTarget = false;
  engine::Text* line = Caption(radio->gameObject(), "Line", "", {1000, 40}, {0, 0}, 26);
  line->color = engine::Color(0.75f, 0.95f, 1, 1);
  line->raycastTarget = false;
  PlaceAt(line->gameObject(), {0, -105}, {0.5f, 1});
  radio->gameObject()->AddComponent<RadioLine>()->text = line;
  return BuildSeatView(canvas, fire);
}

// [SECTION] Script commands

PlayerShip* Ship() { return PlayerShip::Instance(); }
// The checks build on each other: the client may be fetched only when one exists, and being master
// matters only inside a room.
bool IsMaster() { return Network::HasClient() && Network::Client().InRoom() && Network::Client().IsMasterClient(); }

// One entry per seat, separated by spaces, for example "0:p1 1:bot2 2:free": a player's actor
// number, a bot's id, or nobody. Gives "-" while there is no ship.
std::string SeatLine() {
  PlayerShip* ship = Ship();
  if (!ship) return "-";
  std::string out;
  for (int i = 0; i < ship->SeatCount(); ++i) {
    ShipTurretData& seat = *ship->GetTurretData(i);
    out += (i ? " " : "") + std::to_string(i) + ":" +
           (seat.IsEmpty ? std::string("free") : seat.IsBot ? "bot" + std::to_string(seat.BotId) : "p" + std::to_string(seat.ActorId));
  }
  return out;
}

/// " boss 3/5" while a boss is there: its live modules of all.
std::string BossLine() {
  // A boss object may exist but be switched off, so being active in the scene is what counts;
  // otherwise nothing is added to the line.
  AuroraBossShip* boss = AuroraBossShip::Boss();
  if (!boss || !boss->gameObject()->activeInHierarchy()) return "";
  return " boss " + std::to_string(boss->LiveModules()) + "/" + std::to_string(boss->listModules.size());
}

void PrintVoyage(std::ostream& out) {
  EnviromentManager* manager = EnviromentManager::Instance();
  int step = manager ? manager->IndexOf(manager->_activeEnviroment) : -1;
  PlayerShip* ship = Ship();
  LobbyManager* hub = LobbyManager::Instance();
  Station* station = hub ? hub->station.Get() : nullptr;
  ShipManagerV2* ships = ShipManagerV2::Instance();
  engine::Vector3 at = ship ? ship->transform()->position() : engine::Vector3(0, 0, 0);
  Hyperdrive* drive = ship ? ship->hyperdrive.Get() : nullptr;
  NetShipPlayer* local = NetShipPlayer::Local();
  ShipTurretData* own = local ? local->Seat() : nullptr;
  ZWeapon* gun = own ? own->Weapon.Get() : nullptr;
  // Heat as a whole percentage of this player's own gun: 30 of a capacity of 40 prints 75. The
  // capacity check avoids dividing by zero, and without a seat or weapon the result is 0.
  int heat = gun && gun->heatCapacity > 0 ? static_cast<int>(gun->HeatValue() * 100 / gun->heatCapacity) : 0;
  out << std::fixed << std::setprecision(1) << "voyage: step " << step << " seats " << SeatLine() << " ship " << at.x << ","
      << at.y << "," << at.z << (drive && drive->InHyper() ? " warp" : "") << " hull "
      << (station ? static_cast<int>(station->CurrentHealth()) : -1) << " enemies " << (ships ? ships->ActiveCount() : 0)
      << BossLine() << " kills " << (ships ? ships->killsApplied : 0) << " reported " << (ships ? ships->killsReported : 0) << " credits " << PlayerEconomy::Credits << " heat " << heat << " lines "
      << VoyageRadio::LinesSaid << (LobbyManager::GameOver ? " over" : "") << " frame " << engine::Time::frameCount();
  NetAsteroidsField* rocks = NetAsteroidsField::Instance();
  out << " rocks " << (rocks ? rocks->ActiveCount() : 0) << " blasts " << (rocks ? rocks->explosions : 0) << "\n";
  // The stream belongs to the caller, so its fixed notation is taken off again.
  out.unsetf(std::ios::floatfield);
}

// Answers a single question about the current state without waiting; the wait and clear commands
// ask it again each frame. A missing number counts as 0, and an unknown name gives false, so
// waiting on a misspelt one runs into its time limit.
bool Condition(const std::string& what, const std::vector<std::string>& args) {
  int n = args.empty() ? 0 : std::atoi(args[0].c_str());
  EnviromentManager* manager = EnviromentManager::Instance();
  if (what == "step") {
    if (!manager || !manager->_activeEnviroment) return false;
    // A step by its asset's name ("BossFight") stays right when steps are added before it.
    if (!args.empty() && !args[0].empty() && !std::isdigit(static_cast<unsigned char>(args[0][0]))) {
      // Starts at -1 to tell "no such step" from step 0. Without the check after the loop, -1
      // would make the comparison below true at any step.
      n = -1;
      for (size_t i = 0; i < manager->listEnviroments.size(); ++i)
        if (manager->listEnviroments[i] && manager->listEnviroments[i]->name == args[0]) n = static_cast<int>(i);
      if (n < 0) return false;
    }
    // At least this step, not exactly it, so a step that comes and goes between two checks still
    // counts as reached.
    return manager->IndexOf(manager->_activeEnviroment) >= n;
  }
  if (what == "seat") {
    NetShipPlayer* local = NetShipPlayer::Local();
    return local && local->MySpotIndex() == n;
  }
  if (what == "held") {
    // held <seat> <actor>
    PlayerShip* ship = Ship();
    ShipTurretData* seat = ship ? ship->GetTurretData(n) : nullptr;
    int actor = args.size() > 1 ? std::atoi(args[1].c_str()) : 0;
    return seat && !seat->IsEmpty && !seat->IsBot && seat->ActorId == actor;
  }
  if (what == "bots") {
    PlayerShip* ship = Ship();
    if (!ship) return false;
    int bots = 0;
    for (ShipTurretData& seat : ship->GetTurrets()) bots += seat.IsBot ? 1 : 0;
    return bots == n;
  }
  if (what == "enemies") return ShipManagerV2::Instance() && ShipManagerV2::Instance()->ActiveCount() >= n;
  if (what == "kills") return ShipManagerV2::Instance() && ShipManagerV2::Instance()->killsApplied >= n;
  if (what == "warp") {
    PlayerShip* ship = Ship();
    // Here the number is a yes or no: "warp 1" is true during the warp. Plain "warp" means 0 and
    // so is true when the ship is out of it.
    return ship && ship->hyperdrive && ship->hyperdrive->InHyper() == (n != 0);
  }
  if (what == "over") return LobbyManager::GameOver;
  if (what == "lines") return VoyageRadio::LinesSaid >= n;
  if (what == "results") {
    LobbyManager* hub = LobbyManager::Instance();
    GameOverWindow* window = hub ? hub->gameOverWindow.Get() : nullptr;
    return window && window->gameObject()->activeSelf();
  }
  if (what == "boss") {
    // boss <n>: a boss is there with at most n modules standing.
    AuroraBossShip* boss = AuroraBossShip::Boss();
    // Reads downwards, unlike the counts around it: "boss 2" becomes true once two or fewer
    // modules are left, while "boss" alone waits for none standing.
    return boss && boss->gameObject()->activeInHierarchy() && boss->LiveModules() <= n;
  }
  if (what == "ship") return NetAurora::Instance() != nullptr && Ship() != nullptr;
  if (what == "rocks") return NetAsteroidsField::Instance() && NetAsteroidsField::Instance()->ActiveCount() >= n;
  if (what == "blasts") return NetAsteroidsField::Instance() && NetAsteroidsField::Instance()->explosions >= n;
  if (what == "rockahead") {
    // rockahead <distance>: a rock that close shows in the middle of the view, clear of the HUD.
    NetAsteroidsField* field = NetAsteroidsField::Instance();
    engine::Camera* camera = engine::Camera::main();
    if (!field || !camera) return false;
    for (const auto& entry : field->listSync)
      if (Asteroid* rock = entry.Get(); rock && rock->gameObject()->activeSelf()) {
        // Viewport x and y run from 0 to 1 across the screen, and z is the distance in front of
        // the camera. The lower limit on z drops rocks behind or right at the lens, which could
        // otherwise project into the middle too.
        engine::Vector3 view = camera->WorldToViewportPoint(rock->Position());
        if (view.z > 1 && view.z < n && view.x > 0.2f && view.x < 0.8f && view.y > 0.35f && view.y < 0.8f) return true;
      }
    return false;
  }
  return false;
}

// hit station <amount> | hit ships <amount> [min age]: damage dealt on the master as the
// turrets would deal it; ships younger than the age (seconds) are spared, so every peer has seen
// the ships it hears killed.
bool Hit(const std::vector<std::string>& a, std::string& error) {
  // The comma form used throughout these commands: it stores the message and then returns the
  // false after the comma.
  if (!IsMaster()) return error = "only the master deals damage", false;
  if (a.size() < 3) return error = "voyage hit station|ships|rocks <amount> [min age]", false;
  float minAge = a.size() > 3 ? std::strtof(a[3].c_str(), nullptr) : 0;
  float amount = std::strtof(a[2].c_str(), nullptr);
  LobbyManager* hub = LobbyManager::Instance();
  if (a[1] == "station") {
    // A missing station is no error: nothing is damaged and the command still succeeds. The same
    // goes for missing rocks and ships below.
    if (Station* station = hub ? hub->station.Get() : nullptr) station->AddDamage(EOwner::Fighter, EDamageType::Hit, amount, nullptr);
    return true;
  }
  if (a[1] == "rocks") {
    // Every rock that has drifted at least the minimum age, so every peer has seen it.
    NetAsteroidsField* field = NetAsteroidsField::Instance();
    if (!field) return true;
    // Loops over a copy, because damage may destroy a rock and change the field's own list during
    // the loop. The ships below are handled the same way.
    std::vector<engine::Ref<Asteroid>> live = field->listSync;
    for (const auto& entry : live)
      if (Asteroid* rock = entry.Get(); rock && rock->gameObject()->activeSelf() && engine::Time::time() - rock->activeSince >= minAge)
        rock->AddDamage(EOwner::Player, EDamageType::Hit, amount, nullptr);
    return true;
  }
  if (a[1] != "ships") return error = "voyage hit station|ships|rocks <amount>", false;
  if (ShipManagerV2* ships = ShipManagerV2::Instance()) {
    std::vector<engine::Ref<NetShipV2>> live = ships->listSync;
    for (const auto& entry : live)
      if (NetShipV2* ship = entry.Get(); ship && ship->Ship() && engine::Time::time() - ship->activeSince >= minAge) {
        // The boss takes hits through its modules: the first one still standing.
        engine::Collider* part = nullptr;
        // An ordinary ship fails this cast and is hit with no collider given. So is a boss when no
        // standing module with colliders is found.
        if (auto* boss = dynamic_cast<AuroraBossShip*>(ship->Ship()))
          for (const auto& module : boss->listModules)
            if (module && module->Health > 0 && !module->listColliders.empty()) {
              part = module->listColliders.front().Get();
              break;
            }
        ship->Ship()->AddDamage(EOwner::Player, EDamageType::Hit, amount, part);
      }
  }
  return true;
}

// Carries out one "voyage ..." script line. False comes with a message in `error`. The commands
// wait, sweep and clear do not return until they are done: they run the game a frame at a time
// from inside, so the match goes on meanwhile.
bool VoyageCommand(const ScriptLine& line, ScriptContext& context, std::string& error) {
  const std::vector<std::string>& a = line.args;
  std::ostream& out = context.Out();
  if (a[0] == "print") {
    PrintVoyage(out);
    return true;
  }
  if (a[0] == "seat") {
    if (a.size() < 2) return error = "voyage seat <index>", false;
    NetShipPlayer* local = NetShipPlayer::Local();
    if (!local) return error = "no seat claim of this player", false;
    local->SelectPlayerTurret(std::atoi(a[1].c_str()));
    return true;
  }
  if (a[0] == "fire") {
    if (a.size() < 2 || (a[1] != "on" && a[1] != "off")) return error = "voyage fire on|off", false;
    // Sets a shared flag and leaves it, so firing goes on over later commands until "fire off".
    BattleHub::IsShooting = a[1] == "on";
    return true;
  }
  if (a[0] == "commander") {
    if (a.size() < 2) return error = "voyage commander <0-4>", false;
    AvatarWindow* window = AvatarWindow::Instance();
    int chosen = std::atoi(a[1].c_str());
    // 0 stands for playing without a voice; 1 to 4 are compared with each hero's SpeakerType, not
    // with its position in the list.
    if (!window || chosen < 0 || chosen > 4) return error = "no chooser or no such commander", false;
    if (chosen == 0) window->NoVoice();
    else
      for (const ScriptableHero* hero : window->heroes)
        if (hero && static_cast<int>(hero->SpeakerType()) == chosen) window->SelectSpeaker(*hero);
    return true;
  }
  if (a[0] == "hit") return Hit(a, error);
  if (a[0] == "rock") {
    // rock <distance> [size]: the master's first generator places a rock straight ahead of the
    // view, at rest, as its placing would (for a screenshot of a rock in view).
    if (!IsMaster()) return error = "only the master places rocks", false;
    if (a.size() < 2) return error = "voyage rock <distance> [size]", false;
    engine::Camera* camera = engine::Camera::main();
    AsteroidGenerator* generator = AsteroidGenerator::ListInstances.empty() ? nullptr : AsteroidGenerator::ListInstances.front().Get();
    // The generator must already be tied to a network field before it is asked for a rock; if not,
    // the command ends with the error below.
    Asteroid* rock = generator && generator->netField ? generator->GetNewAsteroid() : nullptr;
    if (!camera || !rock) return error = "no field to place a rock in", false;
    // The size travels as one byte, so it is limited first: 300 becomes 255, where a bare cast
    // would wrap to 44. Without a size it is 5.
    int size = a.size() > 2 ? std::clamp(std::atoi(a[2].c_str()), 1, 255) : 5;
    const engine::Vector3 at = camera->transform()->position() + camera->transform()->forward() * std::strtof(a[1].c_str(), nullptr);
    rock->CurSplitIteration = 0;
    rock->InitMaster(generator, static_cast<uint8_t>(size), at, {0, 0, 0}, {0, 0, 0});
    rock->gameObject()->SetActive(true);
    // The generator may already have listed the rock when handing it out, so it is added only if
    // absent and never appears twice.
    if (std::none_of(generator->_asteroids.begin(), generator->_asteroids.end(), [rock](const engine::Ref<Asteroid>& e) { return e.Get() == rock; }))
      generator->_asteroids.push_back(rock);
    return true;
  }
  if (a[0] == "log") {
    // The match's own lines (seats, bots, the end) join the run's output.
    engine::Log::SetEchoLevel(engine::ELogLevel::Info);
    return true;
  }
  if (a[0] == "wait") {
    if (a.size() < 3) return error = "voyage wait <seconds> <step|seat|held|bots|enemies|kills|warp|over|lines|results|boss|ship|rocks|blasts|rockahead> [n]", false;
    // Measured in real time, so the limit also holds when game time is slowed or stopped.
    const double end = engine::Time::realtimeSinceStartup() + std::atof(a[1].c_str());
    std::vector<std::string> rest(a.begin() + 3, a.end());
    // The condition is checked before the clock. One that already holds returns without running a
    // frame, and one that comes true in the last frame still beats the time limit. A request to
    // quit ends the wait as a failure.
    while (!Condition(a[2], rest)) {
      if (engine::Time::realtimeSinceStartup() > end || engine::Application::quitRequested())
        return error = "waited " + a[1] + " s for " + a[2], false;
      context.RunFrames(1);
    }
    out << "voyage: " << a[2];
    for (const std::string& arg : rest) out << " " << arg;
    out << " at frame " << engine::Time::frameCount() << "\n";
    return true;
  }
  if (a[0] == "sweep") {
    // sweep <seconds> [every]: the master destroys every enemy once it has flown 0.6 s (so every peer
    // has seen it) until the voyage ends,
    // with a print line every so often when asked.
    if (a.size() < 2) return error = "voyage sweep <seconds>", false;
    const double end = engine::Time::realtimeSinceStartup() + std::atof(a[1].c_str());
    // The interval is at least 0.05 s, so "0" does not print on each frame. Without the argument
    // it stays 0, which the loop takes as no printing.
    const double every = a.size() > 2 ? std::max(0.05, std::atof(a[2].c_str())) : 0;
    double next = engine::Time::realtimeSinceStartup();
    while (!LobbyManager::GameOver) {
      if (engine::Time::realtimeSinceStartup() > end || engine::Application::quitRequested())
        return error = "the voyage did not end within " + a[1] + " s", false;
      // Repeats on each frame, since new ships keep arriving and young ones are spared until they
      // are 0.6 s old. The leading "hit" fills the place of the command word that Hit skips. On a
      // peer that is not the master the loop just waits for the end.
      if (IsMaster() && !Hit({"hit", "ships", "1000000", "0.6"}, error)) return false;
      if (every > 0 && engine::Time::realtimeSinceStartup() >= next) {
        PrintVoyage(out);
        // Steps on from the planned time and not from now, so the lines keep their average rhythm.
        // After one long frame the missed lines follow on the next frames.
        next += every;
      }
      context.RunFrames(1);
    }
    out << "voyage: swept until the end at frame " << engine::Time::frameCount() << "\n";
    return true;
  }
  if (a[0] == "clear") {
    // clear <seconds> <step>: as sweep, until the voyage reaches that step.
    if (a.size() < 3) return error = "voyage clear <seconds> <step>", false;
    const double end = engine::Time::realtimeSinceStartup() + std::atof(a[1].c_str());
    // Takes a step's number or its asset name, as the step condition does, and ends at once if the
    // voyage is already there or further.
    while (!Condition("step", {a[2]})) {
      if (engine::Time::realtimeSinceStartup() > end || engine::Application::quitRequested())
        return error = "the voyage did not reach step " + a[2] + " within " + a[1] + " s", false;
      if (IsMaster() && !Hit({"hit", "ships", "1000000", "0.6"}, error)) return false;
      context.RunFrames(1);
    }
    out << "voyage: cleared until step " << a[2] << " at frame " << engine::Time::frameCount() << "\n";
    return true;
  }
  return error = "unknown voyage command \"" + a[0] + "\"", false;
}

// Registers the command while static objects are being set up, before main runs.
// ScriptRunner::Register therefore has to work that early.
const bool kCommandsRegistered = [] {
  ScriptRunner::Register("voyage", {1, -1, "voyage <print|seat|fire|commander|hit|rock|log|wait|sweep|clear> ...", VoyageCommand});
  return true;
}();

}  // namespace

// Tells whether the joined room is a voyage, by comparing the room property "m" with the mode's
// number. No client, no room and a room without that property all count as no.
bool RoomPlaysVoyage() {
  if (!Network::HasClient()) return false;
  const engine::NetRoom* room = Network::Client().CurrentRoom();
  if (!room) return false;
  auto it = room->properties.find("m");
  return it != room->properties.end() && it->second.AsInt32() == static_cast<int>(ELobbyMode::RuzeRidiva);
}

void RegisterRescueCommands();

// Assembles the mode from its content: rig, warp and stars first, because the ship template takes
// the drive and the stars, then network templates, settings, interface and finally the step
// manager. The settings object gathers what the match needs to start the mode.
void BuildVoyageWorld(LobbyManager& hub, NetController& controller, engine::GameObject* canvas) {
  (void)kCommandsRegistered;
  RegisterRescueCommands();
  (void)hub;
  // Must come before the load below, which needs the content classes to be known.
  VoyageContent::RegisterClasses();
  content_ = engine::Resources::TryLoad<VoyageContent>(kContent);
  if (!content_) {
    // Stops here with the script commands registered but no voyage objects and no settings entry
    // added to the controller.
    engine::Log::Error("voyage: no voyage content");
    return;
  }
  const VoyageContent& content = *content_;
  // The counter is static and survives a match. It goes back to 0 before the HUD's radio line is
  // made, which starts counting from 0 as well.
  VoyageRadio::LinesSaid = 0;
  // The voyage's own camera rides the ship; the match's fixed view steps aside.
  Rig rig = BuildRig();
  rig.anchor->AddComponent<VoyageViewSwitch>();
  Hyperdrive* drive = BuildWarp(rig.anchor, hub.hyperFlash.Get());
  engine::GameObject* stars = BuildStars(*rig.lens);
  auto* cooling = engine::GameObject::Create("VoyageCooling")->AddComponent<PlayerBase>();
  cooling->NetMode = true;
  cooling->coolingRate.isEnabled = true;
  cooling->coolingRate.minValue = 25;
  cooling->coolingRate.maxValue = 50;
  RegisterNetworkTemplates(content);
  AsteroidFieldProfile::BuildField("Voyage/Fields/Asteroids");

  engine::GameObject* object = engine::GameObject::Create("Settings RuzeRidiva", controller.gameObject());
  // Unlike the step manager further down, this object is not switched on again here; it is filled
  // in and handed to the controller inactive.
  object->SetActive(false);
  auto* settings = object->AddComponent<RuzeRidivaSettings>();
  for (const ScriptableNetMode* asset : hub.modes)
    if (asset && asset->lobbyMode == ELobbyMode::RuzeRidiva) settings->netMode = asset;
  // Borrows the bot from the other modes' settings; if several have one, the last wins. The new
  // settings are added to this list only later, so the loop does not meet them.
  for (const auto& entry : controller.settings)
    if (NetModeSettings* other = entry.Get(); other && other->bot) settings->bot = other->bot;
  settings->playerShip = BuildShipTemplate(content, drive, stars);
  rig.camera->playerCursor = BuildCursor(canvas);
  AuroraWindow* seats = BuildSeatWindow(canvas, content);
  settings->avatarWindow = BuildChooser(canvas, content);
  AuroraView* view = BuildHud(canvas, content, seats);
  // The mode's map button opens the seat view.
  engine::Ref<AuroraView> viewRef = view;
  // Adds a handler next to whatever the Map button already does. The button is found by its
  // object's name, so renaming it would leave the seat view without its opener.
  for (const auto& entry : controller.buttons)
    if (engine::Button* button = entry.Get(); button && button->gameObject()->name == "Map")
      button->onClick.Subscribe([viewRef] {
        if (AuroraView* v = viewRef.Get()) v->Toggle();
      });
  // Put at the front, so a search through the settings from the start meets the voyage's before
  // the others.
  controller.settings.insert(controller.settings.begin(), settings);

  engine::GameObject* steps = engine::GameObject::Create("EnviromentManager");
  // Off while the steps and the light are being set, so the manager wakes with its full list and
  // not with an empty one.
  steps->SetActive(false);
  auto* manager = steps->AddComponent<EnviromentManager>();
  manager->listEnviroments = content.steps;
  manager->light = engine::GameObject::Find("Sun");
  steps->SetActive(true);
}

}  // namespace spacetd
