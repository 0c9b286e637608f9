// The second campaign's scene, its stand-in waves and windows, and its script commands.
#include "scenes/Campaign2Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <map>
#include <memory>
#include <sstream>
#include <nlohmann/json.hpp>

#include "campaign2/Activator.h"
#include "campaign2/C2Part.h"
#include "campaign2/C2Profile.h"
#include "campaign2/C2ResultsWindow.h"
#include "campaign2/Campaign2.h"
#include "campaign2/ColorWidget.h"
#include "campaign2/Hyperdrive.h"
#include "campaign2/ModularHealth.h"
#include "campaign2/ModuleController.h"
#include "campaign2/PowerWidget.h"
#include "campaign2/RepairWidget.h"
#include "campaign2/ScriptableModulesShop.h"
#include "campaign2/ShipModule.h"
#include "campaign2/SmartShip.h"
#include "campaign2/SmartSpawner.h"
#include "campaign2/TurretSpot.h"
#include "core/CursorManager.h"
#include "core/MusicPlayer.h"
#include "core/RotateCamera.h"
#include "core/SfxManager.h"
#include "core/SoundManager.h"
#include "core/ZPoolLifeTime.h"
#include "platform/audio/AudioSource.h"
#include "core/TurretLibrary.h"
#include "core/UpgradeTurret.h"
#include "core/ZPoolerObjects.h"
#include "enemies/EffectsManager.h"
#include "enemies/EnemyAssets.h"
#include "enemies/FlockGroup.h"
#include "enemies/FlockManager.h"
#include "enemies/ShipPrefab.h"
#include "enemies/SpaceShip.h"
#include "platform/anim/Animator.h"
#include "frontend/LanguageManager.h"
#include "frontend/LanguageProfileC2.h"
#include "frontend/LanguageProfileGame.h"
#include "frontend/SaveSystem2.h"
#include "frontend/SettingsFlat.h"
#include "host/ScriptRunner.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefabs.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelLibrary.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/storage/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIPath.h"
#include "platform/ui/UITest.h"
#include "rounds/PlayerController.h"
#include "scenes/BattleEffects.h"
#include "scenes/BattleScene.h"
#include "scenes/Campaign2Battle.h"
#include "scenes/Campaign2Windows.h"
#include "scenes/SceneTable.h"

namespace spacetd {

namespace {

// [SECTION] Content

const char* const kChapters = "Campaign2/Chapters";
// These names are looked up in the sound library when the scene is built; a name that yields no
// clip is left out of the music list and does not stop the build.
const char* const kSongs[] = {"music1", "music2"};
const engine::Color kPanel(0.05f, 0.08f, 0.14f, 0.88f);
const engine::Color kText(0.9f, 0.95f, 1.0f, 1);

// The ship camera's starting pose: 30 units to the right, 17 up and 33 behind the ship, looking at
// a point 2 units below its middle.
const engine::Vector3 kShipCameraOffset{30, 17, -33};
const engine::Vector3 kShipCameraFocus{0, -2, 0};

// [SECTION] Building

engine::RectTransform* Place(engine::GameObject* object, engine::Vector2 anchor, engine::Vector2 position) {
  // Both anchors are the same point, so the rectangle keeps its own size and the position is an
  // offset from that point of the parent. With a centred pivot, anchor {1, 0.5} and position
  // {-240, 0} put the middle of the 420-wide palette 240 units left of the right edge, which
  // leaves a margin of 30.
  auto* rect = engine::RectTransform::Of(object);
  rect->SetAnchors(anchor, anchor);
  rect->SetAnchoredPosition(position);
  return rect;
}

engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text, engine::Vector2 size,
                    int fontSize = 24) {
  engine::Text* label = engine::UIFactory::CreateText(parent, name, text, size);
  label->fontSize = fontSize;
  label->alignment = engine::ETextAnchor::MiddleCenter;
  label->color = kText;
  // Text often lies over a button or a counter, so it must not take the pointer; the control
  // beneath gets the click instead.
  label->raycastTarget = false;
  return label;
}

engine::Button* ButtonAt(engine::GameObject* parent, const std::string& name, const std::string& caption,
                         engine::Vector2 size, engine::Color face) {
  engine::Button* button = engine::UIFactory::CreateButton(parent, name, caption, size);
  // The face and the lettering are set only where the factory made them. White lettering is the
  // default here; a caller with a pale face has to darken it afterwards, as the palette's swatches
  // do.
  if (auto* image = button->gameObject()->GetComponent<engine::Image>()) image->color = face;
  if (auto* label = button->gameObject()->GetComponentInChildren<engine::Text>(true)) {
    label->color = engine::Color::white;
    label->fontSize = 24;
  }
  return button;
}

engine::GameObject* Window(engine::GameObject* parent, const std::string& name, engine::Vector2 size) {
  engine::Image* panel = engine::UIFactory::CreateImage(parent, name, size);
  panel->color = kPanel;
  // The window is hidden before its contents are added, so nothing built into it is seen until the
  // widget that holds the panel switches it on.
  panel->gameObject()->SetActive(false);
  return panel->gameObject();
}

// A spot marker template: a flat glowing ring with a pick sphere that shots fly through.
engine::GameObject* MakeMarker(const std::string& name, const char* color) {
  // The name is captured by reference, which suffices because the builder hands back the finished
  // object before this function returns.
  return engine::Prefabs::BuildTemplate([&name, color] {
    engine::GameObject* marker = engine::GameObject::Create(name);
    marker->SetActive(false);
    auto* pick = marker->AddComponent<engine::SphereCollider>();
    pick->SetRadius(1.6f);
    pick->SetTrigger(true);
    nlohmann::json parts = nlohmann::json::array(
        {{{"name", "Ring"}, {"mesh", "Torus"}, {"scale", {3.2, 0.6, 3.2}}, {"color", color}, {"castShadows", false}}});
    // A model is built onto the marker only if its parts were registered. When registration is
    // refused, the marker is still returned, with its pick sphere but no ring.
    if (engine::ModelLibrary::Register("Campaign2." + name, nlohmann::json{{"parts", parts}}))
      engine::ModelLibrary::Build("Campaign2." + name, marker);
    // The editor picks spots on their own layer.
    marker->SetLayerRecursively(12);
    return marker;
  });
}

// A dummy turret of one size class for the module previews: a pale plinth, head and barrel.
engine::GameObject* MakeDummyTurret(const std::string& size, float scale) {
  return engine::Prefabs::BuildTemplate([&size, scale] {
    engine::GameObject* dummy = engine::GameObject::Create("Dummy" + size);
    dummy->SetActive(false);
    // Positions and sizes are multiplied by the same factor, so the parts keep touching at each
    // size class. At 1.8 the head's middle rises from 0.5 to 0.9 and its width goes from 0.8 to
    // 1.44. Inside this helper, size is the part's scale vector and hides the outer text of the
    // same name.
    auto part = [scale](const char* name, const char* mesh, engine::Vector3 position, engine::Vector3 size) {
      return nlohmann::json{{"name", name},
                            {"mesh", mesh},
                            {"position", {position.x * scale, position.y * scale, position.z * scale}},
                            {"scale", {size.x * scale, size.y * scale, size.z * scale}},
                            {"color", "#A9C6DE"},
                            {"castShadows", false}};
    };
    nlohmann::json parts = nlohmann::json::array({part("Plinth", "Cylinder", {0, 0.15f, 0}, {1.1f, 0.15f, 1.1f}),
                                                  part("Head", "Sphere", {0, 0.5f, 0}, {0.8f, 0.5f, 0.9f}),
                                                  part("Barrel", "Cylinder", {0, 0.55f, 0.6f}, {0.16f, 0.45f, 0.16f})});
    // A cylinder stands along its Y axis, so a quarter turn round X lays the barrel along Z,
    // pointing forward. The index 2 relies on the barrel being the third part in the list above;
    // keep them in step when parts are added.
    parts[2]["rotation"] = {90, 0, 0};
    const std::string model = "Campaign2.Dummy" + size;
    if (engine::ModelLibrary::Register(model, nlohmann::json{{"parts", parts}})) engine::ModelLibrary::Build(model, dummy);
    return dummy;
  });
}

// The starting ship: the catalogue's modules in order, the starting turrets on their spots.
engine::GameObject* BuildShip(ScriptableModulesShop& shop, TurretLibrary& turrets) {
  engine::GameObject* root = engine::GameObject::Create("PlayerShip");
  auto* controller = root->AddComponent<ModuleController>();
  root->AddComponent<ModularHealth>();
  controller->catalogue = &shop;
  controller->canSelect = MakeMarker("SpotSelect", "#55FF88");
  controller->selected = MakeMarker("SpotSelected", "#FFD84A");
  controller->moduleSpot = MakeMarker("ModuleSelect", "#66CCFF");
  // MakeMarker has put the whole marker on layer 12 with the turret spots. The module marker is
  // moved to layer 2 together with its children, so a pick limited to the spot layer does not meet
  // it.
  controller->moduleSpot->SetLayerRecursively(2);
  controller->maxModules = shop.ship.maxModules;
  controller->baseDistribution = shop.ship.baseDistribution;
  controller->soundPowerOn = engine::SoundLibrary::Get("power_on");
  controller->soundPowerOff = engine::SoundLibrary::Get("power_off");
  controller->shipMaterial = engine::Material::Create("Standard", "Ship");
  controller->shipMaterial->SetColor(engine::Color(0.62f, 0.68f, 0.76f, 1));
  controller->shipMaterial->SetColor("_MainColor", engine::Color(0.62f, 0.68f, 0.76f, 1));
  controller->shipMaterial->SetColor("_SecondaryColor", engine::Color(0.2f, 0.45f, 0.8f, 1));
  controller->shipMaterial->SetFloat("_Metallic", 0.5f);
  // This counter runs through the turret list for the whole ship and does not restart at each
  // module. If the first module has two spots, it takes names 0 and 1 and the second module begins
  // at name 2.
  size_t turret = 0;
  for (const std::string& name : shop.ship.modules) {
    ShipModule* known = shop.GetModuleByName(name);
    // An unknown module is skipped before it uses up turret names, so the names meant for its
    // spots go to the next module in the list.
    if (!known) continue;
    engine::GameObject* module = engine::Instantiate(known->gameObject(), &root->transform(), false);
    module->name = name;
    for (const auto& spot : module->GetComponent<ShipModule>()->listSpots) {
      if (turret >= shop.ship.turrets.size()) break;
      // The name is consumed before it is checked. An empty or unknown name therefore leaves its
      // spot bare without shifting the ones after it: with the list a, (empty), b, the second spot
      // stays empty and the third gets b. The same holds when the spot's own reference is gone.
      const std::string& turretName = shop.ship.turrets[turret++];
      UpgradeTurret* entry = turretName.empty() ? nullptr : turrets.GetTurretByName(turretName);
      if (!entry || !spot.Get()) continue;
      engine::GameObject* copy = engine::Instantiate(entry->gameObject(), spot->transform(), false);
      copy->name = turretName;
      copy->SetActive(true);
    }
    // The module is switched on after its turrets hang from its spots, so whatever runs on
    // activation finds them in place.
    module->SetActive(true);
  }
  return root;
}

// The anchor is the part that stays aligned with the ship, so the warp effect is hung from it; the
// windows are given both the anchor and the camera. Both are plain pointers to scene objects, and
// this struct owns neither.
struct Rig {
  engine::GameObject* anchor;
  engine::Camera* camera;
};

// The orbit camera hangs from the ship: the rig slides along the ship, its turning child orbits
// and zooms the main camera, whose own small tilt keeps the focus a little below the ship's middle.
Rig BuildCamera(engine::Transform& ship) {
  engine::GameObject* anchor = engine::GameObject::Create("CameraRig");
  anchor->transform().SetParent(&ship, false);
  engine::GameObject* shake = engine::GameObject::Create("CameraShake", anchor);
  // The offset leads from the ship to the camera, so its negative is the direction the camera
  // looks along. Once the turning child faces that way, moving the camera straight back along its
  // local Z brings it to the wanted place: the offset (30, 17, -33) is about 47.7 long, and going
  // 47.7 backwards from a child facing (-30, -17, 33) ends at (30, 17, -33) again.
  engine::Vector3 toShip = -kShipCameraOffset;
  shake->transform().SetLocalRotation(engine::Quat::LookRotation(engine::Vec3::Normalized(toShip)));
  engine::GameObject* mainCamera = engine::GameObject::Create("Main Camera", shake);
  mainCamera->SetTag("MainCamera");
  auto* lens = mainCamera->AddComponent<engine::Camera>();
  lens->farClipPlane = 3000;
  float distance = engine::Vec3::Magnitude(kShipCameraOffset);
  mainCamera->transform().SetLocalPosition({0, 0, -distance});
  // This is a world rotation made from ship-space numbers, and the two agree because the ship has
  // not been turned yet when the rig is built. The direction is (-30, -19, 33), a little steeper
  // than the turning child's (-30, -17, 33), and the difference stays with the camera as its own
  // tilt while the child orbits.
  mainCamera->transform().SetRotation(engine::Quat::LookRotation(engine::Vec3::Normalized(kShipCameraFocus - kShipCameraOffset)));
  auto* orbit = anchor->AddComponent<RotateCamera>();
  orbit->SetCameraSettings(&anchor->transform(), &shake->transform(), &mainCamera->transform());
  // The zoom starts at the distance the camera was placed at, about 47.7, which lies inside the
  // limits of 25 and 120 below. A new starting offset has to keep its length within them.
  orbit->startDistance = distance;
  orbit->minDistance = 25;
  orbit->maxDistance = 120;
  orbit->initialized = false;  // enabling it on creation ran before the rig was set
  orbit->Init();
  return {anchor, lens};
}

// The tunnel is a long cylinder seen from inside: the library's cylinder turned inside out.
engine::MeshRenderer* BuildTunnel(engine::GameObject* parent) {
  // The tunnel gets a mesh object of its own, because its triangles and normals are rewritten
  // below and other users of the cylinder must keep theirs.
  auto mesh = std::make_shared<engine::Mesh>(engine::MeshPrimitives::Cylinder(110, 1400, 32));
  std::vector<uint32_t> triangles = mesh->triangles();
  // Swapping two corners reverses the winding of a triangle: (0, 1, 2) becomes (0, 2, 1). With
  // back faces culled, the wall is then drawn for a camera inside it and not for one outside. The
  // loop's bound also keeps it off an incomplete last triangle.
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) std::swap(triangles[i + 1], triangles[i + 2]);
  mesh->SetTriangles(std::move(triangles));
  std::vector<engine::Vector3> normals = mesh->normals();
  // The normals have to turn along with the winding, or the inner wall would be lit as if seen
  // from outside.
  for (engine::Vector3& normal : normals) normal = -normal;
  mesh->SetNormals(std::move(normals));
  engine::GameObject* tunnel = engine::GameObject::Create("Tunnel", parent);
  // The cylinder's axis is Y; this quarter turn lays it along the rig's Z, the direction in which
  // the ship faces.
  tunnel->transform().SetLocalRotation(engine::Quat::Euler(90, 0, 0));
  tunnel->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
  auto* renderer = tunnel->AddComponent<engine::MeshRenderer>();
  auto material = engine::Material::Create("Standard", "WarpTunnel");
  material->SetColor(engine::Color(0.02f, 0.05f, 0.22f, 1));
  material->SetColor("_EmissionColor", engine::Color(0.03f, 0.08f, 0.35f, 1));
  material->EnableKeyword("_EMISSION");
  renderer->SetSharedMaterial(material);
  renderer->shadowCastingMode = engine::EShadowCastingMode::Off;
  return renderer;
}

// Hangs the effect from the rig's anchor and not from its turning child, so the tunnel keeps the
// ship's direction while the player orbits. The object is off while the drive's mesh, particles
// and flash are assigned, and is switched on at the end, so the drive does not become active half
// wired.
Hyperdrive* BuildWarp(engine::GameObject* rig, engine::GameObject* flashPanel) {
  engine::GameObject* warp = engine::GameObject::Create("Hyperdrive", rig);
  warp->SetActive(false);
  auto* drive = warp->AddComponent<Hyperdrive>();
  drive->hyperMesh = BuildTunnel(warp);
  engine::GameObject* streaks = engine::GameObject::Create("Streaks", warp);
  streaks->transform().SetLocalPosition({0, 0, 160});
  // The emitter sits 160 units ahead and is turned round to fire back along the ship. At 240 units
  // a second for 1.2 seconds a streak covers 288 units, so it passes the ship and dies about 128
  // units behind the rig's origin. Change the distance, speed and lifetime together.
  streaks->transform().SetLocalRotation(engine::Quat::Euler(0, 180, 0));
  auto* particles = streaks->AddComponent<engine::ParticleSystem>();
  particles->main.startLifetime = engine::MinMaxFloat(1.2f);
  particles->main.startSpeed = engine::MinMaxFloat(240.0f);
  particles->main.startSize = engine::MinMaxFloat(0.5f);
  particles->main.maxParticles = 1500;
  particles->shape.shapeType = engine::EParticleShape::Cone;
  particles->shape.radius = 22;
  particles->shape.angle = 2;
  particles->shape.radiusThickness = 0.2f;
  particles->renderer.renderMode = engine::EParticleRenderMode::Stretch;
  drive->hyperParticles = particles;
  drive->hyperBrightness1 = 1;
  drive->hyperBrightness2 = 0.6f;
  // The flash component is added by BuildHud, so the HUD has to exist before the warp is built.
  drive->_flash = flashPanel->GetComponent<HyperFlash>();
  warp->SetActive(true);
  return drive;
}

engine::GameObject* BuildScenery() {
  engine::GameObject* environment = engine::GameObject::Create("Environment");
  nlohmann::json planet = {{"parts", nlohmann::json::array({{{"name", "Planet"}, {"mesh", "Icosphere3"},
                                                               {"scale", 380}, {"color", "#7E5A9B"}},
                                                              {{"name", "Moon"}, {"mesh", "Icosphere2"},
                                                               {"position", {520, 160, 300}},
                                                               {"scale", 60}, {"color", "#B7B2A8"}}})}};
  if (engine::ModelLibrary::Register("Campaign2.Planet", planet))
    if (engine::GameObject* model = engine::ModelLibrary::Build("Campaign2.Planet", environment))
      model->transform().SetLocalPosition({-600, -300, 1300});
  // The planet model is a child with its own offset, so the two add up: the root at (0, 0, -1000)
  // and the model at (-600, -300, 1300) place it at (-600, -300, 300) in the world. Moving the
  // root later carries the whole scenery along, while the model keeps its place within it.
  environment->transform().SetPosition(engine::Vec3::Back * 1000.0f);
  return environment;
}

// What later steps of the scene need from the HUD: the root, under which the windows are built and
// the counters find their labels by path, and the flash panel for the warp.
struct Hud {
  engine::GameObject* root;
  engine::GameObject* flash;
};

// The palette: a swatch for each colour, hue, saturation and value sliders, and its buttons.
void BuildPalette(engine::GameObject* root, ColorWidget& colors) {
  // Builds the controls and writes each one the widget must reach later back into its fields,
  // while the buttons call the widget's own methods. The panel itself stays hidden until the
  // widget opens it.
  engine::GameObject* panel = Window(root, "PalettePanel", {420, 400});
  Place(panel, {1, 0.5f}, {-240, 0});
  colors.panel = panel;
  engine::Text* title = Label(panel, "Title", LanguageManager::C2Texts().titleColorPalette, {400, 40}, 26);
  engine::RectTransform::Of(title->gameObject())->SetAnchoredPosition({0, 165});
  // The handlers keep a reference that is tested at each click instead of a bare pointer, so a
  // click that arrives after the widget is gone does nothing.
  engine::Ref<ColorWidget> owner = &colors;
  struct Swatch {
    const char* name;
    float x;
    // Each row names the widget field to fill and the method to call, so one loop can both build a
    // button and connect it. A new row needs both.
    engine::Ref<engine::Image>* image;
    void (ColorWidget::*select)();
  };
  const LanguageProfileC2& c2 = LanguageManager::C2Texts();
  for (const Swatch& swatch : {Swatch{"Main", -95, &colors.imageMain, &ColorWidget::SelectMain},
                               Swatch{"Secondary", 95, &colors.imageSecondary, &ColorWidget::SelectSecondary}}) {
    const std::string& caption = std::string(swatch.name) == "Main" ? c2.txtColorMain : c2.txtColorSecondary;
    engine::Button* button = ButtonAt(panel, swatch.name, caption, {170, 56}, engine::Color::white);
    engine::RectTransform::Of(button->gameObject())->SetAnchoredPosition({swatch.x, 105});
    // ButtonAt leaves the lettering white, which would vanish on these white faces.
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::Text>(true)) label->color = engine::Color(0.05f, 0.05f, 0.1f, 1);
    *swatch.image = button->gameObject()->GetComponent<engine::Image>();
    // The method pointer is copied into a local because the row it comes from lives only as long
    // as the loop, while the handler stays with the button.
    auto select = swatch.select;
    button->onClick.Subscribe([owner, select] {
      if (ColorWidget* own = owner.Get()) (own->*select)();
    });
  }
  engine::GameObject* sliders = engine::RectTransform::Create("Sliders", panel)->gameObject();
  // The sliders share one parent, so the widget can show or hide them together without touching
  // the swatches and buttons.
  colors.paletteObject = sliders;
  struct Track {
    const char* name;
    float y;
    engine::Ref<engine::Slider>* slider;
  };
  for (const Track& track : {Track{"Hue", 40, &colors.sliderH}, Track{"Saturation", -10, &colors.sliderS},
                             Track{"Value", -60, &colors.sliderV}}) {
    const std::string& text = std::string(track.name) == "Hue"          ? c2.txtHue
                              : std::string(track.name) == "Saturation" ? c2.txtSaturation
                                                                        : c2.txtBrightness;
    engine::Text* caption = Label(sliders, std::string(track.name) + "Caption", text, {130, 36}, 17);
    engine::RectTransform::Of(caption->gameObject())->SetAnchoredPosition({-130, track.y});
    engine::Slider* slider = engine::UIFactory::CreateSlider(sliders, track.name, {230, 24});
    engine::RectTransform::Of(slider->gameObject())->SetAnchoredPosition({60, track.y});
    // Hue, saturation and value are all fractions from 0 to 1 here, so a hue of 120 degrees stands
    // at about 0.33 on its slider.
    slider->SetMinValue(0);
    slider->SetMaxValue(1);
    *track.slider = slider;
  }
  struct Action {
    const char* name;
    // This points into the language texts, which outlive the loop; the button gets its own copy of
    // the text when it is created.
    const char* caption;
    float x;
    void (ColorWidget::*act)();
  };
  const LanguageProfileGame& game = LanguageManager::GameTexts();
  for (const Action& action : {Action{"Defaults", c2.butDefault.c_str(), -135, &ColorWidget::Defaults},
                               Action{"Apply", game.butApply.c_str(), 0, &ColorWidget::Apply},
                               Action{"Close", game.butClose.c_str(), 135, &ColorWidget::Close}}) {
    engine::Button* button = ButtonAt(panel, action.name, action.caption, {125, 56}, engine::Color(0.25f, 0.3f, 0.4f, 0.9f));
    engine::RectTransform::Of(button->gameObject())->SetAnchoredPosition({action.x, -150});
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::Text>(true)) label->fontSize = 20;
    // Apply is the one action button the widget keeps hold of; the other two are reached through
    // their click handlers alone.
    if (std::string(action.name) == "Apply") colors.butApply = button;
    auto act = action.act;
    button->onClick.Subscribe([owner, act] {
      if (ColorWidget* own = owner.Get()) (own->*act)();
    });
  }
}

// The power panel: for each channel three bars on one vertical scale (the most it can take, what
// it has, its fixed energy) with the slider over them that spans what the player may choose, its
// share above and its output below; the ship's total power at the top.
void BuildPowerPanel(engine::GameObject* root, PowerWidget& power) {
  const LanguageProfileC2& c2 = LanguageManager::C2Texts();
  engine::GameObject* panel = Window(root, "PowerPanel", {500, 390});
  Place(panel, {1, 0.5f}, {-270, -20});
  power.panel = panel;
  engine::Text* title = Label(panel, "Title", c2.titleAiPowerSystem, {480, 36}, 24);
  engine::RectTransform::Of(title->gameObject())->SetAnchoredPosition({0, 170});
  engine::Text* total = Label(panel, "Total", "", {480, 28}, 20);
  engine::RectTransform::Of(total->gameObject())->SetAnchoredPosition({0, 140});
  total->color = engine::Color(1, 0.85f, 0.3f, 1);
  power.textPowerValue = total;
  // With its middle at -14, a column of 170 spans -99 to 71. That fits between the output label,
  // whose top edge is at -105, and the share label, whose bottom edge is at 74; a taller column
  // would run into them.
  const float kColumnHeight = 170;
  struct Channel {
    const char* name;
    const std::string& caption;
    float x;
    engine::Color color;
    // These are the addresses of the widget's own fields. The loop below stores each new control
    // through them, which gives the three channels the same layout from one piece of code.
    engine::Ref<engine::Image>*max, *current, *fixed;
    engine::Ref<engine::Slider>* slider;
    engine::Ref<engine::Text>*used, *value;
    void (PowerWidget::*move)(float);
  };
  const Channel channels[] = {
      {"Damage", c2.txtPowerDamage, -150, engine::Color(1, 0.4f, 0.3f, 1), &power.damageMax, &power.damageCurrent,
       &power.damageFixed, &power.damageSlider, &power.textDamageUsed, &power.textDamageValue, &PowerWidget::OnDamage},
      {"Repair", c2.txtPowerRepair, 0, engine::Color(0.35f, 0.9f, 0.45f, 1), &power.repairMax, &power.repairCurrent,
       &power.repairFixed, &power.repairSlider, &power.textRepairUsed, &power.textRepairValue, &PowerWidget::OnRepair},
      {"Cooling", c2.txtPowerCooling, 150, engine::Color(0.35f, 0.7f, 1, 1), &power.coolingMax, &power.coolingCurrent,
       &power.coolingFixed, &power.coolingSlider, &power.textCoolingUsed, &power.textCoolingValue, &PowerWidget::OnCooling}};
  engine::Ref<PowerWidget> owner = &power;
  for (const Channel& channel : channels) {
    engine::GameObject* group = engine::RectTransform::Create(channel.name, panel)->gameObject();
    Place(group, {0.5f, 0.5f}, {channel.x, 0});
    engine::Text* caption = Label(group, "Caption", channel.caption, {148, 26}, 16);
    engine::RectTransform::Of(caption->gameObject())->SetAnchoredPosition({0, 110});
    *channel.used = Label(group, "Used", "", {140, 24}, 18);
    engine::RectTransform::Of(channel.used->Get()->gameObject())->SetAnchoredPosition({0, 86});
    // The column: the bars fill from the bottom, the slider lies over them.
    engine::Image* column = engine::UIFactory::CreateImage(group, "Column", {56, kColumnHeight});
    column->color = engine::Color(0, 0, 0, 0.55f);
    column->raycastTarget = false;
    engine::RectTransform::Of(column->gameObject())->SetAnchoredPosition({0, -14});
    // Makes one bar stretched over the full column; the size given at creation is replaced by the
    // anchors and offsets. As the bars share the same height, equal fill amounts reach equal
    // levels and can be compared by eye. The inset narrows them: in the 56-wide column, 4 leaves
    // 48 and 8 leaves 40, so the paler maximum shows on both sides of the others. Later bars are
    // drawn over earlier ones, which puts the fixed energy in front.
    auto bar = [&](const char* name, engine::Color color, float inset) {
      engine::Image* image = engine::UIFactory::CreateImage(column->gameObject(), name, {10, 10});
      auto* rect = engine::RectTransform::Of(image->gameObject());
      rect->SetAnchors({0, 0}, {1, 1});
      rect->SetOffsetMin({inset, 0});
      rect->SetOffsetMax({-inset, 0});
      image->type = engine::EImageType::Filled;
      image->fillMethod = engine::EFillMethod::Vertical;
      image->fillOrigin = 0;
      // The bars stay empty until the widget gives them values.
      image->SetFillAmount(0);
      image->color = color;
      image->raycastTarget = false;
      return image;
    };
    *channel.max = bar("Max", channel.color.WithAlpha(0.28f), 4);
    *channel.current = bar("Current", channel.color, 8);
    *channel.fixed = bar("Fixed", engine::Color(0.62f, 0.66f, 0.72f, 1), 8);
    engine::GameObject* track = engine::RectTransform::Create("Slider", column->gameObject())->gameObject();
    auto* trackRect = engine::RectTransform::Of(track);
    trackRect->SetAnchors({0, 0}, {1, 1});
    trackRect->SetOffsetMin({0, 0});
    trackRect->SetOffsetMax({0, 0});
    engine::Image* hit = track->AddComponent<engine::Image>();
    // The image is fully transparent but is still hit by the pointer, so a press anywhere on the
    // track reaches the slider. The column and the bars ignore the pointer for the same reason.
    hit->color = engine::Color(1, 1, 1, 0);
    engine::GameObject* area = engine::RectTransform::Create("Handle Slide Area", track)->gameObject();
    auto* areaRect = engine::RectTransform::Of(area);
    // The handle moves within this area, which covers the whole track, so the knob's travel uses
    // the same vertical scale as the bars.
    areaRect->SetAnchors({0, 0}, {1, 1});
    areaRect->SetOffsetMin({0, 0});
    areaRect->SetOffsetMax({0, 0});
    engine::RectTransform* handle = engine::RectTransform::Create("Handle", area);
    handle->SetSizeDelta({28, 14});
    engine::Image* knob = handle->gameObject()->AddComponent<engine::Image>();
    knob->color = engine::Color(0.95f, 0.95f, 1, 1);
    auto* slider = track->AddComponent<engine::Slider>();
    slider->direction = engine::Slider::EDirection::BottomToTop;
    // The slider is given a handle and no fill rectangle, because the bars behind it already show
    // the amounts and are filled separately.
    slider->handleRect = handle;
    slider->targetGraphic = knob;
    *channel.slider = slider;
    auto move = channel.move;
    // The handler captures the channel's method by value, so moving a slider calls OnDamage,
    // OnRepair or OnCooling with the new value even though the table of channels is long gone.
    slider->onValueChanged.Subscribe([owner, move](float value) {
      if (PowerWidget* own = owner.Get()) (own->*move)(value);
    });
    *channel.value = Label(group, "Value", "", {140, 26}, 20);
    engine::RectTransform::Of(channel.value->Get()->gameObject())->SetAnchoredPosition({0, -118});
    channel.value->Get()->color = channel.color;
  }
  engine::Ref<PowerWidget> widget = &power;
  engine::Button* reset = ButtonAt(panel, "Default", c2.butDefault, {180, 44}, engine::Color(0.25f, 0.3f, 0.4f, 0.9f));
  engine::RectTransform::Of(reset->gameObject())->SetAnchoredPosition({-100, -162});
  reset->onClick.Subscribe([widget] {
    // The click sound is optional: in a scene without a sound manager the button still resets the
    // distribution.
    if (SoundManager* sounds = SoundManager::GetInstance()) sounds->PlayButtonClick();
    if (PowerWidget* own = widget.Get()) own->ButDefault();
  });
  engine::Button* close = ButtonAt(panel, "Close", LanguageManager::GameTexts().butClose, {180, 44},
                                   engine::Color(0.25f, 0.3f, 0.4f, 0.9f));
  engine::RectTransform::Of(close->gameObject())->SetAnchoredPosition({100, -162});
  close->onClick.Subscribe([widget] {
    if (PowerWidget* own = widget.Get()) own->Close();
  });
  for (engine::Button* button : {reset, close})
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::Text>(true)) label->fontSize = 20;
}

// Builds the HUD and stores its parts in the campaign, the power widget and the repair widget. The
// campaign's colour widget must already be set, because the palette is built straight into it.
// Object names matter here: the counters, the script commands and their checks find widgets by
// paths such as Resources/Text and Hud/Warp, so a renamed object is no longer found.
Hud BuildHud(Campaign2& campaign, PowerWidget& power, RepairWidget& repair) {
  // Without an event system the canvas would draw but its buttons and sliders would get no pointer
  // input.
  engine::UIFactory::CreateEventSystem("EventSystem");
  engine::Canvas* canvas = engine::UIFactory::CreateCanvas("Hud");
  engine::GameObject* root = canvas->gameObject();
  engine::Ref<Campaign2> hub = &campaign;

  engine::GameObject* tabs = engine::RectTransform::Create("Tabs", root)->gameObject();
  Place(tabs, {0, 0.5f}, {110, 0});
  struct Tab {
    const char* name;
    const char* caption;
    engine::Ref<engine::GameObject>* slot;
    EWidgetType type;
  };
  const LanguageProfileC2& c2 = LanguageManager::C2Texts();
  const Tab list[] = {{"Turrets", c2.butTurretMode.c_str(), &campaign.buttonTurretMode, EWidgetType::Turret},
                      {"AI", c2.butAiMode.c_str(), &campaign.buttonAiMode, EWidgetType::AI},
                      {"Power", c2.butPowerMode.c_str(), &campaign.buttonPowerMode, EWidgetType::Power},
                      {"Modules", c2.butModuleMode.c_str(), &campaign.buttonModuleMode, EWidgetType::Module},
                      {"Palette", c2.butPaletteMode.c_str(), &campaign.buttonPaletteMode, EWidgetType::Palette}};
  // The tabs run downwards from here in steps of 72: 160, 88, 16, -56 and -128. Each is 58 high,
  // which leaves a gap of 14.
  float y = 160;
  for (const Tab& tab : list) {
    engine::Button* button = ButtonAt(tabs, tab.name, tab.caption, {180, 58}, engine::Color(0.2f, 0.28f, 0.4f, 0.9f));
    engine::RectTransform::Of(button->gameObject())->SetAnchoredPosition({0, y});
    y -= 72;
    *tab.slot = button->gameObject();
    EWidgetType type = tab.type;
    engine::Ref<PowerWidget> widget = &power;
    button->onClick.Subscribe([hub, widget, type] {
      Campaign2* owner = hub.Get();
      if (!owner) return;
      // The close signal goes out before anything is opened. Sent afterwards, it would also reach
      // the panel this tab has just opened. The button filter comes last, once the ship's edit
      // mode and the panel have been switched.
      Campaign2::OnCloseAll.Invoke();
      if (ModuleController* ship = owner->ship.Get()) ship->ShowEditMode(type);
      if (type == EWidgetType::Power)
        if (PowerWidget* panel = widget.Get()) panel->Open();
      if (type == EWidgetType::Palette)
        if (ColorWidget* palette = ColorWidget::Instance()) palette->Open();
      owner->FilterButtons(owner->Mode, owner->CameraMode, type);
    });
  }

  engine::Button* warp = ButtonAt(root, "Warp", c2.butWarp, {260, 90}, engine::Color(0.2f, 0.55f, 0.85f, 0.95f));
  Place(warp->gameObject(), {0.5f, 0}, {0, 90});
  warp->onClick.Subscribe([hub] {
    if (Campaign2* owner = hub.Get()) owner->butWarp();
  });
  campaign.buttonWarp = warp->gameObject();

  engine::Image* info = engine::UIFactory::CreateImage(root, "RoundInfo", {560, 52});
  Place(info->gameObject(), {0.5f, 1}, {0, -40});
  info->color = engine::Color(0, 0, 0, 0.45f);
  info->raycastTarget = false;
  campaign.roundInfoObject = info->gameObject();
  campaign.textRoundName = Label(info->gameObject(), "Text", "", {540, 44}, 28)->gameObject();

  engine::Image* purse = engine::UIFactory::CreateImage(root, "Resources", {330, 52});
  Place(purse->gameObject(), {1, 1}, {-185, -100});
  purse->color = engine::Color(0, 0, 0, 0.45f);
  purse->raycastTarget = false;
  campaign.resourceCounter = purse->gameObject();
  // The label starts empty and is filled in each frame by Campaign2Counters, which looks it up as
  // Resources/Text. The score and hull labels below work the same way.
  Label(purse->gameObject(), "Text", "", {320, 44}, 22);

  engine::Image* score = engine::UIFactory::CreateImage(root, "Score", {330, 44});
  Place(score->gameObject(), {1, 1}, {-185, -150});
  score->color = engine::Color(0, 0, 0, 0.45f);
  score->raycastTarget = false;
  campaign.scoreCounter = score->gameObject();
  Label(score->gameObject(), "Text", "", {320, 40}, 22);

  engine::Image* hull = engine::UIFactory::CreateImage(root, "ShipHealth", {500, 44});
  Place(hull->gameObject(), {0.5f, 1}, {0, -100});
  hull->color = engine::Color(0, 0, 0, 0.45f);
  hull->raycastTarget = false;
  Label(hull->gameObject(), "Text", "", {490, 40}, 22);

  BuildPowerPanel(root, power);

  campaign.listScaled = {tabs, warp->gameObject()};
  BuildPalette(root, *campaign.colorWidget);

  engine::GameObject* fixes = engine::RectTransform::Create("Repairs", root)->gameObject();
  engine::Button* fix = ButtonAt(fixes, "Fix", "FIX", {150, 50}, engine::Color(0.75f, 0.45f, 0.1f, 0.95f));
  // Anchoring at the lower left corner makes a position given to the button count from that corner
  // of its parent. Buttons made from this template keep the anchor.
  engine::RectTransform::Of(fix->gameObject())->SetAnchors({0, 0}, {0, 0});
  repair.buttonPrefab = fix->gameObject();

  // The flash is made after the other HUD parts built here, so it is drawn over them. It is
  // stretched over the whole canvas, lets clicks through and starts hidden; the warp gets its
  // component through the returned struct.
  engine::Image* white = engine::UIFactory::CreateImage(root, "Flash", {10, 10});
  auto* whiteRect = engine::RectTransform::Of(white->gameObject());
  whiteRect->SetAnchors({0, 0}, {1, 1});
  whiteRect->SetOffsetMin({0, 0});
  whiteRect->SetOffsetMax({0, 0});
  white->raycastTarget = false;
  white->gameObject()->AddComponent<HyperFlash>()->flashImage = white;
  white->gameObject()->SetActive(false);
  return {root, white->gameObject()};
}

// The text with its first `{0}`-style mark replaced.
std::string Fill(std::string text, const std::string& mark, const std::string& value) {
  size_t at = text.find(mark);
  // A text without the mark comes back unchanged, so a translation that omits it just shows no
  // number. For two values the calls are nested: with "{0} / {1}", the inner call turns the first
  // mark into the credits and the outer one the second into the crystals.
  if (at != std::string::npos) text.replace(at, mark.size(), value);
  return text;
}

// The counters the HUD shows, refreshed each frame from the economy and the ship.
class Campaign2Counters : public engine::Component {
  ENGINE_COMPONENT(Campaign2Counters)
 public:
  engine::Ref<engine::GameObject> hud;

  void Update() override {
    engine::GameObject* root = hud.Get();
    if (!root) return;
    // A path that is not found, or an object without a text, is passed over, so a changed HUD
    // loses a counter but does not stop the others.
    auto set = [root](const char* path, const std::string& text) {
      if (engine::Transform* found = root->transform().Find(path))
        if (auto* label = found->gameObject()->GetComponent<engine::Text>()) label->text = text;
    };
    const LanguageProfileC2& c2 = LanguageManager::C2Texts();
    set("Resources/Text", Fill(Fill(c2.txtCreditsCrystals, "{0}", std::to_string(PlayerController::Credits)), "{1}",
                               std::to_string(PlayerController::Crystals)));
    set("Score/Text", Fill(c2.txtScore, "{0}", std::to_string(PlayerController::Scores)));
    if (ModuleController* ship = ModuleController::Instance()) {
      std::ostringstream line;
      line << c2.txtShipHull << " ";
      // A damaged module is shown as an X in place of its percentage, in the ship's module order.
      // Three modules with the middle one damaged might read "100% X 80%".
      for (ShipModule* module : ship->Modules()) line << (module->IsDamaged ? "X " : std::to_string(module->PercentIntHealth()) + "% ");
      line << " " << Fill(c2.txtTurretsAlive, "{0}", std::to_string(ship->GetAliveTurrets()));
      set("ShipHealth/Text", line.str());
    }
  }
};

// [SECTION] Script commands

const char* ModeName(ECampaignMode mode) {
  switch (mode) {
    case ECampaignMode::Warp: return "warp";
    case ECampaignMode::Battle: return "battle";
    default: return "none";
  }
}

void PrintSaves2(std::ostream& out) {
  // The list is read from the file again and not taken from memory, so the line shows what has
  // really been written to disk. A save without a name prints as empty quotes, and one without a
  // module state counts as 0 modules.
  tavro::CampaignStateList saves = tavro::CampaignStateList::LoadFromFile(SaveSystem2::FilePath());
  out << "saves2.bin:";
  for (const tavro::CampaignStatePtr& save : saves.statesList)
    out << " \"" << save->name.value_or("") << "\" (chapter " << save->level << " round " << save->round
        << (save->roundFinished ? ", finished" : "") << ", credits " << save->credits << ", modules "
        << (save->modulesState && save->modulesState->modules ? save->modulesState->modules->size() : 0) << ");";
  out << "\n";
}

bool HitModule(const ScriptLine& line, ScriptContext& context, std::string& error) {
  ModuleController* ship = ModuleController::Instance();
  // The comma form assigns the message first and then returns false, which is how the commands
  // here report a failure to the script runner.
  if (!ship) return error = "the scene has no modular ship", false;
  // Text that is not a number reads as 0, so it selects the first module; a negative or too large
  // index is refused below.
  int index = std::atoi(line.args[0].c_str());
  float damage = std::strtof(line.args[1].c_str(), nullptr);
  std::vector<ShipModule*> modules = ship->Modules();
  if (index < 0 || index >= static_cast<int>(modules.size())) return error = "no module " + line.args[0], false;
  ShipModule* module = modules[static_cast<size_t>(index)];
  // The hit is given to the ship's health, not to the module itself, and the collider tells it
  // where the hit landed. The module's first collider stands for the whole module; a module
  // without colliders passes null. One frame is then run, so the next command sees the result.
  engine::Collider* collider = module->ListColliders.empty() ? nullptr : module->ListColliders.front().Get();
  if (ModularHealth* health = ship->Health()) health->AddDamage(EOwner::Fighter, EDamageType::Hit, damage, collider);
  context.RunFrames(1);
  return true;
}

bool Shown(const char* path) {
  engine::GameObject* widget = engine::UIPath::Find(path, true);
  // A widget counts as shown only if its parents are on as well. A path that is not found counts
  // as hidden, so a window that does not exist yet is no error.
  return widget && widget->activeInHierarchy();
}

// Plays rounds of one chapter with the turret bots alone, each from the fresh ship of a new
// game: warp out, fight until the round is won or lost, claim or restart, and say how it ended
// and how much of the hull was left.
// A round that has not ended within the bound of game time fails the script.
bool PlayRounds(const ScriptLine& line, ScriptContext& context, std::string& error) {
  Campaign2* campaign = Campaign2::Instance();
  if (!campaign) return error = "the scene has no second campaign", false;
  int chapter = std::atoi(line.args[0].c_str());
  int first = std::atoi(line.args[1].c_str());
  // The word "last" is kept as -1 until the chapter's profile is known. Rounds count from 0, so a
  // chapter of 10 rounds then gives 9.
  int last = line.args[2] == "last" ? -1 : std::atoi(line.args[2].c_str());
  float limit = std::strtof(line.args[3].c_str(), nullptr);
  if (chapter < 0 || chapter >= static_cast<int>(campaign->listCampaigns.size()))
    return error = "no chapter " + line.args[0], false;
  C2Profile* profile = campaign->listCampaigns[static_cast<size_t>(chapter)];
  if (last == -1) last = profile->maxRounds - 1;
  if (first < 0 || last < first || last >= profile->maxRounds) return error = "no such rounds in " + profile->title, false;
  if (limit <= 0) return error = "the bound must be positive", false;
  // The snapshot is static: the first call takes it and later calls in the same run reuse it, so
  // their rounds start from the same ship and can be compared.
  static tavro::CampaignStatePtr fresh;
  if (!fresh) {
    // A snapshot of the new game, kept out of the save list.
    fresh = campaign->CreateState("Round check", false, false);
    SaveSystem2::DeleteSave(fresh);
  }
  for (int round = first; round <= last; ++round) {
    // The round works on a copy, so the chapter and round numbers written below do not end up in
    // the snapshot.
    auto state = std::make_shared<tavro::CampaignState>(*fresh);
    state->level = chapter;
    state->round = round;
    campaign->LoadState(state);
    // The loaded scene gets three seconds of game time to settle before the warp button is tapped;
    // a button that cannot be tapped by then fails the script.
    context.RunSeconds(3);
    if (!engine::UITest::Click("Hud/Warp")) return error = "no warp button to tap", false;
    context.RunFrames(1);
    // The clock starts after the tap, so the time reported for a round includes the warp flight as
    // well as the fight.
    float start = engine::Time::time();
    bool won = false, lost = false;
    while (engine::Time::time() - start < limit) {
      // The end is looked for once a second, so the reported time is coarse: a round won 41.2
      // seconds in is noticed at the next check, at about 42.
      context.RunSeconds(1);
      won = Shown("Hud/C2Results");
      lost = Shown("Hud/C2Defeat");
      if (won || lost) break;
    }
    std::ostringstream said;
    said << "round " << chapter << "." << round << " (" << profile->title << "): ";
    if (!won && !lost) {
      PrintCampaign2(context.Out());
      // What is still flying, and where, so that a stalled round says why.
      if (SmartSpawner* director = SmartSpawner::Instance())
        if (ModuleController* ship = ModuleController::Instance())
          for (const auto& entry : director->listActive)
            if (SmartShip* enemy = entry.Get()) {
              // An enemy may lack an animator or a target; both print as "none", so this report
              // cannot fail on the very ships it is meant to explain.
              auto* animator = enemy->GetComponent<engine::Animator>();
              engine::Transform* aim = enemy->target.Get();
              context.Out() << "enemy: " << enemy->gameObject()->name << ", " << std::fixed << std::setprecision(0)
                            << engine::Vec3::Magnitude(enemy->transform()->position() - ship->transform()->position())
                            << " units off, health " << enemy->CurrentHealth() << "/" << enemy->MaxHealth() << std::defaultfloat
                            << ", state " << (animator ? animator->CurrentStateName() : std::string("none")) << ", target "
                            << (aim ? aim->gameObject()->name : std::string("none")) << ", turrets " << enemy->listTurrets.size() << ", active " << enemy->gameObject()->activeInHierarchy() << ", speed " << enemy->Speed << ", at " << (enemy->transform()->position() - ship->transform()->position()).x << " " << (enemy->transform()->position() - ship->transform()->position()).y << " " << (enemy->transform()->position() - ship->transform()->position()).z << "\n";
            }
      return error = said.str() + "still running after " + line.args[3] + " s", false;
    }
    said << (won ? "victory" : "defeat") << " after " << static_cast<int>(engine::Time::time() - start) << " s";
    // The ship's health falls by every hit its modules survive and is summed again from the
    // modules only when a round starts or a module is lost; repairs raise the modules alone. So
    // both are said: the hull's share, and the modules' health left now.
    if (ModuleController* ship = ModuleController::Instance())
      if (ModularHealth* health = ship->Health(); health && health->MaxHealth() > 0) {
        // The modules' own health is summed here and divided by the ship's maximum, which was
        // checked above to be more than 0. With a maximum of 400 and two modules left at 100 and
        // 50, the line reads 37.5%, whatever the hull's own figure says.
        float modules = 0;
        for (ShipModule* module : ship->Modules()) modules += module->Health;
        said << ", hull " << std::fixed << std::setprecision(1) << 100 * health->CurrentHealth() / health->MaxHealth()
             << "%, modules " << 100 * modules / health->MaxHealth() << "%" << std::defaultfloat;
      }
    context.Out() << said.str() << "\n";
    // Either way the end window is left through its own button before the next round is loaded.
    // The waits around the taps give the windows game time to open and to act. A tap that fails
    // here is not reported, as the next round loads its state afresh.
    if (won) {
      engine::UITest::Click("Hud/C2Results/Claim");
      context.RunSeconds(2.5);
    } else {
      context.RunSeconds(4);
      engine::UITest::Click("Hud/C2Defeat/Panel/Restart");
      context.RunSeconds(0.5);
    }
  }
  return true;
}

// The two numbers in each entry are the least and the most arguments the command takes. The
// handlers read their arguments by index without checking, so these numbers have to match what a
// handler uses.
void RegisterCampaign2Commands() {
  // The calendar date the shop's dated offers are tested on, so that a script plays the same
  // on any day.
  ScriptRunner::Register("today", {1, 1, "today <dd.MM.yyyy>", [](const ScriptLine& line, ScriptContext&, std::string& error) {
                                    std::optional<int> date = ActivatorDateBetween::ParseDate(line.args[0]);
                                    if (!date) return error = "\"" + line.args[0] + "\" is not a date dd.MM.yyyy", false;
                                    // The date stays in force for the commands that follow, until
                                    // it is set again.
                                    ActivatorDateBetween::SetToday(date);
                                    return true;
                                  }});
  ScriptRunner::Register("c2rounds", {4, 4, "c2rounds <chapter> <first round> <last round|last> <seconds each>", PlayRounds});
  ScriptRunner::Register("ship", {0, 0, "ship", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                   PrintCampaign2(c.Out());
                                   return true;
                                 }});
  ScriptRunner::Register("saves2", {0, 0, "saves2", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                     PrintSaves2(c.Out());
                                     return true;
                                   }});
  ScriptRunner::Register("hit", {2, 2, "hit <module index> <damage>", HitModule});
  // The ship camera turned that many degrees round the ship from its starting angle, at its
  // starting zoom and slide (0 puts it back where it starts).
  ScriptRunner::Register("orbit", {1, 1, "orbit <degrees>", [](const ScriptLine& line, ScriptContext& c, std::string& error) {
                                    RotateCamera* orbit = RotateCamera::Instance();
                                    if (!orbit || !orbit->rotationObject) return error = "the scene has no ship camera", false;
                                    // The starting angles are worked out from the same direction
                                    // BuildCamera uses, so the two cannot drift apart. Looking
                                    // along (-30, -17, 33) gives a pitch of about 20.9 and a yaw
                                    // of about -42.3, which is the same as 317.7; "orbit 90"
                                    // therefore ends at a yaw of about 47.7.
                                    engine::Vector3 start = engine::Quat::EulerAngles(
                                        engine::Quat::LookRotation(engine::Vec3::Normalized(-kShipCameraOffset)));
                                    // Euler angles may come back in the range 0 to 360, while a
                                    // pitch has to be signed: 350 becomes -10.
                                    orbit->yDeg = start.x > 180 ? start.x - 360 : start.x;
                                    orbit->xDeg = start.y + std::strtof(line.args[0].c_str(), nullptr);
                                    orbit->desiredRotation = engine::Quat::Euler(orbit->yDeg, orbit->xDeg, 0);
                                    // The turn is written to the object as well as to the wanted
                                    // rotation, and the zoom to both the wanted and the current
                                    // distance, so the camera jumps there at once and a picture
                                    // taken next does not catch it gliding.
                                    orbit->rotationObject->SetLocalRotation(orbit->desiredRotation);
                                    orbit->desiredDistance = orbit->currentDistance = orbit->startDistance;
                                    orbit->slidePosition = {0, 0, 0};
                                    if (orbit->positionObject) orbit->positionObject->SetLocalPosition({0, 0, 0});
                                    c.RunFrames(1);
                                    return true;
                                  }});
  ScriptRunner::Register("camera", {0, 0, "camera", [](const ScriptLine&, ScriptContext& c, std::string& error) {
                                     RotateCamera* orbit = RotateCamera::Instance();
                                     if (!orbit) return error = "the scene has no ship camera", false;
                                     engine::Camera* lens = engine::Camera::main();
                                     engine::Vector3 at = lens ? lens->transform()->position() : engine::Vector3(0, 0, 0);
                                     ModuleController* ship = ModuleController::Instance();
                                     // The camera's place is given in the ship's own space, so the
                                     // starting view reads (30.0, 17.0, -33.0) wherever the ship
                                     // has flown. Without a ship, the world position is printed.
                                     if (ship) at = ship->transform()->InverseTransformPoint(at);
                                     c.Out() << std::fixed << std::setprecision(1) << "camera: yaw " << orbit->xDeg << ", pitch "
                                             << orbit->yDeg << ", zoom " << orbit->desiredDistance << ", slide "
                                             << orbit->slidePosition.z << ", at (" << at.x << ", " << at.y << ", " << at.z << ")"
                                             << (orbit->enabled() ? "" : ", off") << "\n";
                                     // The stream is shared with other commands, so the fixed
                                     // notation set above is taken off again.
                                     c.Out().unsetf(std::ios::floatfield);
                                     return true;
                                   }});
}

// The comma expression runs the registration as part of initialising this constant, before any
// scene is built. The scene builder mentions the constant so that it counts as used.
const bool kCommandsRegistered = (RegisterCampaign2Commands(), true);

}  // namespace

// Prints the state of the campaign from the live objects, skipping the ship, power and warp lines
// where their object is missing. It serves the "ship" command, the report at the end of a run and
// the account of a stalled round, and it can be called in a scene that has no campaign.
void PrintCampaign2(std::ostream& out) {
  Campaign2* campaign = Campaign2::Instance();
  if (!campaign) {
    out << "campaign: not in this scene\n";
    return;
  }
  const C2Profile* chapter = campaign->selectedCampaign;
  out << "campaign: " << ModeName(campaign->Mode) << ", chapter " << campaign->ProfileIndex(chapter) << " ("
      << (chapter ? chapter->title : "none") << "), round " << campaign->selectedRound << ", credits "
      << PlayerController::Credits << ", crystals " << PlayerController::Crystals << ", score " << PlayerController::Scores
      << "\n";
  if (ModuleController* ship = ModuleController::Instance()) {
    // The fixed notation set here also holds for the lines after the ship, which change just the
    // number of digits; it is undone at the end of the function.
    out << std::fixed << std::setprecision(1) << "ship: code " << ship->GetCodedModules() << "/" << ship->GetCodedTurrets()
        << ", alive turrets " << ship->GetAliveTurrets();
    for (ShipModule* module : ship->Modules())
      out << ", " << module->gameObject()->name << " " << module->Health << "/" << module->MaxHealth
          << (module->IsDamaged ? " damaged" : "") << " turrets " << module->GetCountTurrets();
    if (ModularHealth* health = ship->Health()) out << ", ship health " << health->CurrentHealth() << "/" << health->MaxHealth();
    out << "\n";
  }
  if (PowerWidget* power = PowerWidget::Instance())
    out << std::setprecision(2) << "power: damage " << power->DamageFactor << ", repair " << power->RepairValue
        << "/s, cooling " << power->CoolingRate << "/s\n";
  if (Hyperdrive* drive = campaign->hyperdrive.Get())
    out << "warp: drive " << (drive->DriveOn() ? "on" : "off") << ", progress " << drive->Progress() << "\n";
  PrintCampaign2Battle(out);
  // Returns the caller's stream to its usual number notation, which the lines above have changed.
  out.unsetf(std::ios::floatfield);
}

// Builds the scene in the order its parts depend on each other: settings and assets, then services
// and the turret library, the ship, the camera hung from it, and the campaign's hub. The HUD comes
// before the warp, which needs its flash, and the windows come last, because they are given the
// camera rig and the finished campaign. The hub stays off throughout and is switched on at the
// very end.
void BuildCampaign2Scene() {
  (void)kCommandsRegistered;
  // The HUD is built in the player's language, also when the scene is the first one started.
  SettingsFlat::InitLoad();
  EnemyAssets::Register();
  engine::ModelLibrary::SetRoot(engine::Resources::Root());
  engine::SoundLibrary::SetRoot(engine::Resources::Root());
  // The reporter captures nothing and looks the objects up when it is called, so it holds no
  // pointers into this scene.
  SetRunReporter([](std::ostream& out) {
    PrintCampaign2(out);
    PrintSaves2(out);
  });

  engine::GameObject* sun = engine::GameObject::Create("Sun");
  auto* light = sun->AddComponent<engine::Light>();
  light->intensity = 1.2f;
  sun->transform().SetRotation(engine::Quat::Euler(35, -40, 0));
  engine::RenderSettings::skybox = engine::Material::Create("Skybox/Space", "Space2");

  engine::GameObject* services = engine::GameObject::Create("Services");
  services->AddComponent<SfxManager>();
  // The scene's sounds: the interface's clicks and a pool of sounds placed in the world (a
  // module's power going off and on).
  auto* sounds = services->AddComponent<SoundManager>();
  sounds->clipButtonClick = engine::SoundLibrary::Get("click");
  sounds->clipNegative = engine::SoundLibrary::Get("negative");
  sounds->clipMoney = engine::SoundLibrary::Get("money");
  // The template is switched off and does not play by itself; copies from the pool sound when they
  // are told to. A blend of 0.6 keeps part of the sound flat, so that a distant module is still
  // heard, and the volume begins to fall off beyond 20 units.
  sounds->sound3DPrefab = engine::Prefabs::BuildTemplate([] {
    engine::GameObject* sound = engine::GameObject::Create("Sound3D");
    sound->SetActive(false);
    auto* source = sound->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->spatialBlend = 0.6f;
    source->minDistance = 20;
    sound->AddComponent<ZPoolLifeTime>();
    return sound;
  });
  auto* catalogue = services->AddComponent<TurretLibrary>();
  // The library has to be filled before the ship is built, because BuildShip finds the starting
  // turrets in it by name.
  catalogue->Init();
  services->AddComponent<FlockManager>();
  services->AddComponent<EffectsManager>();
  services->AddComponent<CursorManager>();
  auto* dummies = services->AddComponent<TurretTypes>();
  dummies->smallType = MakeDummyTurret("Small", 1);
  dummies->mediumType = MakeDummyTurret("Medium", 1.35f);
  dummies->largeType = MakeDummyTurret("Large", 1.8f);
  BuildExplosions(services);
  auto* music = engine::GameObject::Create("Music")->AddComponent<MusicPlayer>();
  for (const char* song : kSongs)
    if (auto clip = engine::SoundLibrary::Get(song)) music->songs.push_back(clip);

  // Everything from here on needs the catalogue. If it is missing, the error is logged and the
  // scene keeps its light, services and music, with no ship, camera or campaign hub.
  ScriptableModulesShop* shop = engine::Resources::Load<ScriptableModulesShop>(ScriptableModulesShop::kPath);
  if (!shop) {
    engine::Log::Error("The second campaign has no module catalogue at " + std::string(ScriptableModulesShop::kPath));
    return;
  }
  engine::GameObject* shipObject = BuildShip(*shop, *catalogue);
  Rig rig = BuildCamera(shipObject->transform());
  engine::GameObject* environment = BuildScenery();

  engine::GameObject* hubObject = engine::GameObject::Create("Campaign2");
  // The hub is off while its components are added and pointed at each other. On an active object
  // each would start as soon as it was added, before the references it needs were set.
  hubObject->SetActive(false);
  auto* campaign = hubObject->AddComponent<Campaign2>();
  auto* power = hubObject->AddComponent<PowerWidget>();
  auto* repair = hubObject->AddComponent<RepairWidget>();
  // This must be set before BuildHud, which builds the palette into the widget it finds here.
  campaign->colorWidget = hubObject->AddComponent<ColorWidget>();
  Hud hud = BuildHud(*campaign, *power, *repair);
  hubObject->AddComponent<Campaign2Counters>()->hud = hud.root;

  // The order of this list gives the chapters their numbers: a saved level and the chapter
  // argument of "c2rounds" are positions in it.
  campaign->listCampaigns = engine::Resources::LoadAll<C2Profile>(kChapters);
  campaign->ship = shipObject->GetComponent<ModuleController>();
  campaign->powerWidget = power;
  campaign->repairWidget = repair;
  // The generator and the director join the hub while it is still off, so they start together with
  // the campaign below.
  campaign->roundDirector = BuildCampaign2Battle(*hubObject, *shipObject, *sun, *environment);
  campaign->environment = environment;
  campaign->hyperdrive = BuildWarp(rig.anchor, hud.flash);
  // The turning child is found by the name BuildCamera gave it; the two names must stay the same.
  engine::Transform* shake = rig.anchor->transform().Find("CameraShake");
  BuildCampaign2Windows(*campaign, hud.root, *shop,
                        {&rig.anchor->transform(), shake, rig.camera->transform(), rig.anchor->GetComponent<RotateCamera>()});
  // With the references in place, the campaign, its widgets, the counters and the battle start
  // together here. Anything new that they need at their start has to be assigned above this line.
  hubObject->SetActive(true);
}

}  // namespace spacetd
