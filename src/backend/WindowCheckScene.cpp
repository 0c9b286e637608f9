// WindowCheckScene: building the objects, and the small director that moves them.
#include "backend/WindowCheckScene.h"

#include <cmath>
#include <vector>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelLibrary.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostEffects.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VolumetricLine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"

namespace backend {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Vector2;
using engine::Vector3;

constexpr int kAsteroids = 48;
// Shared anchor: the fighter stands here, the laser starts beside it and the probe circles it, so
// moving this moves them together.
const Vector3 kFighterAt(0.8f, 3.2f, 3.0f);

// Spins the primitives, flies the probe, draws the asteroid ring and answers the button.
class WindowCheckDirector : public engine::Component {
  ENGINE_COMPONENT(WindowCheckDirector)
 public:
  // The build functions fill these handles: the cube and the cone go in here, the rest get one
  // object each. Update and Press test a handle before using it, so one left empty is skipped.
  std::vector<engine::Ref<engine::Transform>> spinners;
  engine::Ref<engine::Transform> probe;
  engine::Ref<engine::Image> buttonImage;
  engine::Ref<engine::Text> buttonLabel;
  engine::Ref<engine::AudioSource> sound;
  // Update hands the mesh and material to the draw call without a test, so BuildObjects has to set
  // both before the first frame.
  std::shared_ptr<engine::Mesh> asteroid;
  std::shared_ptr<Material> asteroidMaterial;
  int presses = 0;

  // Motion comes from the running time, except for the spinners, which add a step per frame. There
  // is no randomness, so the same time gives the same probe and asteroid positions.
  void Update() override {
    const float t = engine::Time::time();
    // 40 degrees a second, scaled by the frame's length: about 0.67 degrees at 60 frames a second,
    // one turn in 9 s. World space keeps the turn about the vertical even for a tilted object.
    for (auto& spinner : spinners)
      if (spinner) spinner->Rotate(Vector3(0.0f, 40.0f * engine::Time::deltaTime(), 0.0f), engine::ESpace::World);
    // x and z share one rate, which gives an ellipse 2.4 by 1.2 with a lap of about 3.7 s. Height
    // runs at twice that rate, so the probe bobs twice a lap.
    if (probe) probe->SetPosition(kFighterAt + Vector3(std::cos(t * 1.7f) * 2.4f, std::sin(t * 3.4f) * 0.3f, std::sin(t * 1.7f) * 1.2f));
    // The asteroids have no GameObjects; they exist only as matrices, rebuilt and submitted again
    // each frame.
    std::vector<engine::Matrix4> ring;
    ring.reserve(kAsteroids);
    for (int i = 0; i < kAsteroids; ++i) {
      // The cast comes before the division, as int / int would put all 48 at angle 0. For i = 12
      // at t = 0 the angle is a quarter turn, 1.57, which places that asteroid at x = 0, z = 10.
      const float a = static_cast<float>(i) / kAsteroids * 6.2831853f + t * 0.1f;
      // Size depends on the index alone, from 0.18 to 0.30, so an asteroid keeps its size while
      // the ring drifts.
      const float size = 0.18f + 0.12f * std::fabs(std::sin(static_cast<float>(i) * 1.3f));
      // An ellipse 9 wide and 4 deep about z = 6, with heights between -3.0 and -2.2, below the
      // row of primitives.
      const Vector3 at(std::cos(a) * 9.0f, -2.6f + std::sin(static_cast<float>(i) * 2.1f) * 0.4f, 6.0f + std::sin(a) * 4.0f);
      ring.push_back(engine::Mat4::TRS(at, engine::Quat::Euler(static_cast<float>(i) * 37.0f, t * 30.0f, 0.0f), Vector3(size)));
    }
    engine::Graphics::DrawMeshInstanced(asteroid, asteroidMaterial, ring);
  }

  // Called by the Fire button's click handler. The first press shows "FIRED 1"; the colour stays
  // green from then on, and only the number tells later presses apart.
  void Press() {
    ++presses;
    if (buttonImage) buttonImage->color = Color(0.12f, 0.78f, 0.32f, 1.0f);
    if (buttonLabel) buttonLabel->text = "FIRED " + std::to_string(presses);
    if (sound) sound->PlayOneShot(engine::SoundLibrary::Get("click"));
  }
};

// Returns the object so that callers can scale or tilt it, or add components; only name, mesh,
// position and material are set here.
GameObject* Primitive(const char* name, const char* mesh, const Vector3& at, std::shared_ptr<Material> material) {
  GameObject* object = GameObject::Create(name);
  object->transform().SetPosition(at);
  object->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::string(mesh));
  object->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::move(material));
  return object;
}

std::shared_ptr<Material> Lit(const Color& color, float gloss = 0.5f, float metal = 0.0f) {
  auto material = Material::Create("Standard");
  material->SetColor(color);
  material->SetFloat("_Glossiness", gloss);
  material->SetFloat("_Metallic", metal);
  return material;
}

// Sets up what surrounds the objects, and gives the director its sound source. Sky, ambient light,
// fog and bloom are static engine state, not owned by an object of this scene.
void BuildSpace(WindowCheckDirector& director) {
  auto sky = Material::Create("Skybox/Space", "CheckSky");
  sky->SetColor("_Tint", Color(0.9f, 0.95f, 1.15f, 1.0f));
  sky->SetFloat("_Exposure", 1.3f);
  engine::RenderSettings::skybox = sky;
  engine::RenderSettings::ambientLight = Color(0.18f, 0.2f, 0.26f, 1.0f);
  engine::RenderSettings::fog = true;
  engine::RenderSettings::fogMode = engine::EFogMode::Linear;
  engine::RenderSettings::fogColor = Color(0.05f, 0.06f, 0.12f, 1.0f);
  // Linear fog is nil up to 25 and full at 140, so half strength falls at 82.5. The farthest
  // asteroid is about 20 from the camera and stays clear of it.
  engine::RenderSettings::fogStartDistance = 25.0f;
  engine::RenderSettings::fogEndDistance = 140.0f;
  engine::PostEffects::bloom = {true, 0.9f, 0.8f, Color::white, 1.0f};

  GameObject* camera = GameObject::Create("Main Camera");
  camera->SetTag("MainCamera");
  camera->transform().SetPosition(Vector3(0.0f, 1.6f, -9.5f));
  // The position is set first because the aim is worked out from it.
  camera->transform().LookAt(Vector3(0.0f, 0.7f, 0.0f));
  camera->AddComponent<engine::Camera>()->fieldOfView = 60.0f;
  camera->AddComponent<engine::AudioListener>();
  // The source sits on the same object as the listener, so the click plays at no distance from it.
  director.sound = camera->AddComponent<engine::AudioSource>();

  GameObject* sun = GameObject::Create("Sun");
  sun->transform().SetEulerAngles(Vector3(40.0f, -35.0f, 0.0f));
  auto* light = sun->AddComponent<engine::Light>();
  light->color = Color(1.0f, 0.95f, 0.88f, 1.0f);
  light->intensity = 1.15f;
  GameObject* lamp = GameObject::Create("Lamp");
  lamp->transform().SetPosition(Vector3(-2.2f, 1.5f, -1.5f));
  auto* point = lamp->AddComponent<engine::Light>();
  // The lamp reaches 6 units: the cube, sphere, cylinder and torus lie within that, while the
  // cone, about 7.1 away, gets none of its light.
  point->type = engine::ELightType::Point;
  point->color = Color(0.4f, 0.7f, 1.0f, 1.0f);
  point->intensity = 1.5f;
  point->range = 6.0f;
}

// Builds the row at steps of 2.3 from x = -4.6 to 4.6, with a different material feature on most
// shapes, so a feature that fails to draw is easy to place. The remaining objects cover lines,
// trails, particles and instancing.
void BuildObjects(WindowCheckDirector& director) {
  director.spinners.push_back(&Primitive("Cube", "Cube", Vector3(-4.6f, 0.0f, 0.0f), Lit(Color(0.85f, 0.22f, 0.18f, 1.0f), 0.6f))->transform());
  auto glow = Lit(Color(0.2f, 0.6f, 1.0f, 1.0f), 0.8f);
  glow->SetColor("_EmissionColor", Color(0.3f, 0.9f, 1.6f, 1.0f));
  Primitive("Sphere", "Sphere", Vector3(-2.3f, 0.0f, 0.0f), glow)->transform().SetLocalScale(Vector3(1.3f));
  auto hot = Lit(Color(0.55f, 0.57f, 0.62f, 1.0f), 0.7f, 0.6f);
  hot->SetFloat("_HeatPower", 0.8f);
  GameObject* cylinder = Primitive("Cylinder", "Cylinder", Vector3(0.0f, 0.0f, 0.0f), hot);
  cylinder->transform().SetLocalScale(Vector3(0.9f, 0.6f, 0.9f));
  auto dissolving = Lit(Color(0.3f, 0.85f, 0.4f, 1.0f));
  dissolving->SetFloat("_SliceAmount", 0.4f);
  GameObject* torus = Primitive("Torus", "Torus", Vector3(2.3f, 0.0f, 0.0f), dissolving);
  torus->transform().SetLocalScale(Vector3(1.8f));
  torus->transform().SetEulerAngles(Vector3(70.0f, 0.0f, 0.0f));
  auto glass = Material::Create("Standard", "Glass");
  glass->SetColor(Color(0.7f, 0.8f, 1.0f, 1.0f));
  // The colour's own alpha stays 1; the see-through look is set by _Alpha together with the
  // transparent blend mode.
  glass->SetFloat("_Alpha", 0.45f);
  glass->SetBlendMode(engine::EBlendMode::Transparent);
  director.spinners.push_back(&Primitive("Cone", "Cone", Vector3(4.6f, 0.0f, 0.0f), glass)->transform());

  // Build can return null. The scene then goes on without the model, and the laser and probe still
  // use kFighterAt.
  if (GameObject* fighter = engine::ModelLibrary::Build("Fighter")) {
    fighter->transform().SetPosition(kFighterAt);
    fighter->transform().SetEulerAngles(Vector3(-15.0f, 140.0f, 0.0f));
    fighter->transform().SetLocalScale(Vector3(1.2f));
  }

  director.asteroid = engine::MeshLibrary::Get("Icosphere1");
  director.asteroidMaterial = Lit(Color(0.55f, 0.5f, 0.45f, 1.0f), 0.2f);

  GameObject* line = GameObject::Create("Line");
  auto* lineRenderer = line->AddComponent<engine::LineRenderer>();
  lineRenderer->SetPositions({Vector3(-6.5f, -1.4f, 0.5f), Vector3(0.0f, -1.1f, 0.5f), Vector3(6.5f, -1.4f, 0.5f)});
  lineRenderer->startWidth = lineRenderer->endWidth = 0.12f;
  lineRenderer->SetColors(Color(1.0f, 0.9f, 0.1f, 1.0f), Color(1.0f, 0.3f, 0.9f, 1.0f));

  GameObject* laser = GameObject::Create("Laser");
  auto* beam = laser->AddComponent<engine::VolumetricLine>();
  beam->SetStartAndEndPoints(kFighterAt + Vector3(0.9f, -0.1f, -0.4f), Vector3(7.5f, 1.6f, 5.0f));
  beam->lineWidth = 0.45f;
  beam->lineColor = Color(1.0f, 0.2f, 0.15f, 1.0f);

  GameObject* probe = Primitive("Probe", "Icosphere", kFighterAt, Lit(Color::white));
  probe->transform().SetLocalScale(Vector3(0.25f));
  auto* trail = probe->AddComponent<engine::TrailRenderer>();
  // Points live 1.2 s against a lap of about 3.7 s, so the trail covers about a third of the
  // orbit. It narrows to nothing and fades to alpha 0 at its old end.
  trail->time = 1.2f;
  trail->startWidth = 0.3f;
  trail->endWidth = 0.0f;
  trail->minVertexDistance = 0.05f;
  trail->SetColors(Color(0.4f, 1.0f, 0.8f, 1.0f), Color(0.1f, 0.3f, 1.0f, 0.0f));
  director.probe = &probe->transform();

  GameObject* fountain = GameObject::Create("Sparks");
  fountain->transform().SetPosition(Vector3(4.6f, 1.0f, 0.0f));
  fountain->transform().SetEulerAngles(Vector3(-90.0f, 0.0f, 0.0f));
  auto* sparks = fountain->AddComponent<engine::ParticleSystem>();
  sparks->main.startLifetime = engine::MinMaxFloat(0.8f, 1.6f);
  sparks->main.startSpeed = engine::MinMaxFloat(1.5f, 3.0f);
  sparks->main.startSize = engine::MinMaxFloat(0.15f, 0.35f);
  sparks->main.startColor = engine::MinMaxColor(Color(1.0f, 0.55f, 0.1f, 1.0f), Color(1.0f, 0.85f, 0.3f, 1.0f));
  sparks->main.gravityModifier = 0.3f;
  sparks->main.simulationSpace = engine::EParticleSimulationSpace::World;
  // 80 a second, living 0.8 to 1.6 s, settle at roughly 96 sparks above the cone.
  sparks->emission.rateOverTime = 80.0f;
  sparks->shape.angle = 20.0f;
  sparks->shape.radius = 0.2f;
}

// Uses one point as both anchors and pivot, so position is the gap between the same corner of
// parent and child. With (0, 1) and (24, -24) the top left corner sits 24 right of and 24 below
// the parent's. As the anchors coincide, the size delta is the full size.
engine::RectTransform* Place(engine::RectTransform* rect, Vector2 anchor, Vector2 position, Vector2 size) {
  rect->SetAnchors(anchor, anchor);
  rect->SetPivot(anchor);
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
  return rect;
}

// Positions count from the parent's top left corner, so y is negative going down.
engine::Text* Label(GameObject* parent, const char* name, const char* value, Vector2 position, Vector2 size, int fontSize, Color color) {
  engine::Text* text = engine::UIFactory::CreateText(parent, name, value, size);
  Place(text->rectTransform(), {0.0f, 1.0f}, position, size);
  text->fontSize = fontSize;
  text->color = color;
  return text;
}

void BuildInterface(WindowCheckDirector& director) {
  engine::Canvas* canvas = engine::UIFactory::CreateCanvas("Canvas");
  // Clicks and text focus are handled through the event system, so the Fire button needs one
  // beside the canvas.
  engine::UIFactory::CreateEventSystem();
  GameObject* root = canvas->gameObject();

  engine::Image* panel = engine::UIFactory::CreateImage(root, "Panel", {600.0f, 300.0f});
  Place(panel->rectTransform(), {0.0f, 1.0f}, {24.0f, -24.0f}, {600.0f, 300.0f});
  panel->color = Color(0.04f, 0.07f, 0.14f, 0.82f);
  GameObject* p = panel->gameObject();

  Label(p, "English", "Station defence: all turrets ready", {20.0f, -16.0f}, {560.0f, 36.0f}, 26, Color::white);
  Label(p, "Russian", "Защитите станцию от врагов!", {20.0f, -60.0f}, {560.0f, 36.0f}, 26, Color(0.6f, 0.95f, 1.0f, 1.0f));
  engine::Text* rich = Label(p, "Rich", "Credits <color=#FFC83D>1250</color> <sprite=0>  crystals <b>30</b> <sprite=1>",
                             {20.0f, -104.0f}, {560.0f, 32.0f}, 22, Color(0.85f, 0.88f, 0.95f, 1.0f));
  // Lets the colour, bold and sprite tags above be read as markup instead of shown as plain text.
  rich->supportRichText = true;

  // A group at half alpha fades everything below it.
  engine::Text* faded = Label(p, "Faded", "Shields recharging", {20.0f, -138.0f}, {560.0f, 30.0f}, 20, Color::white);
  faded->gameObject()->AddComponent<engine::CanvasGroup>()->alpha = 0.45f;

  engine::Button* fire = engine::UIFactory::CreateButton(p, "Fire", "FIRE", {220.0f, 64.0f});
  Place(fire->GetComponent<engine::Image>()->rectTransform(), {0.0f, 1.0f}, {20.0f, -210.0f}, {220.0f, 64.0f});
  director.buttonImage = fire->GetComponent<engine::Image>();
  // Starts grey so that the green set by Press stands out.
  director.buttonImage->color = Color(0.36f, 0.39f, 0.46f, 1.0f);
  // Finds the caption by the child name "Text". If there is no such child, buttonLabel stays empty
  // and Press leaves the caption alone.
  if (auto* label = fire->gameObject()->transform().Find("Text")) {
    director.buttonLabel = label->gameObject()->GetComponent<engine::Text>();
    director.buttonLabel->fontSize = 28;
    director.buttonLabel->fontStyle = engine::EFontStyle::Bold;
    director.buttonLabel->color = Color::white;
  }
  // The handler captures a Ref by value and tests it, so it does not depend on this function's
  // reference and does nothing once the Ref is empty.
  engine::Ref<WindowCheckDirector> self = &director;
  fire->onClick.Subscribe([self] {
    if (self) self->Press();
  });

  engine::Image* ring = engine::UIFactory::CreateImage(p, "Cooldown", {80.0f, 80.0f}, "InlineSprites/ring");
  Place(ring->rectTransform(), {0.0f, 1.0f}, {270.0f, -200.0f}, {80.0f, 80.0f});
  ring->type = engine::EImageType::Filled;
  ring->fillMethod = engine::EFillMethod::Radial360;
  // The amount only matters for a Filled image; 0.7 of Radial360 shows 252 degrees of the ring.
  ring->SetFillAmount(0.7f);
  ring->color = Color(1.0f, 0.6f, 0.15f, 1.0f);

  engine::Image* icon = engine::UIFactory::CreateImage(p, "Crystal", {64.0f, 64.0f}, "InlineSprites/crystals");
  Place(icon->rectTransform(), {0.0f, 1.0f}, {370.0f, -208.0f}, {64.0f, 64.0f});

  engine::ScrollRect* log = engine::UIFactory::CreateScrollView(root, "Log", {300.0f, 150.0f});
  Place(log->GetComponent<engine::RectTransform>(), {1.0f, 0.0f}, {-24.0f, 24.0f}, {300.0f, 150.0f});
  log->GetComponent<engine::Image>()->color = Color(0.04f, 0.07f, 0.14f, 0.7f);
  if (engine::RectTransform* content = log->content.Get()) {
    // Ten rows at 30 make 300, twice the view's height of 150, so there is something to scroll and
    // clip.
    content->SetSizeDelta({0.0f, 10 * 30.0f});
    for (int i = 0; i < 10; ++i) {
      engine::Text* row = engine::UIFactory::CreateText(content->gameObject(), "Row" + std::to_string(i),
                                                        "Wave " + std::to_string(i + 1) + " cleared", {260.0f, 28.0f});
      // Rows begin 8 below the top and step by 30: row 0 at -8, row 9 at -278.
      Place(row->rectTransform(), {0.0f, 1.0f}, {12.0f, -8.0f - 30.0f * static_cast<float>(i)}, {260.0f, 28.0f});
      row->fontSize = 20;
      row->color = Color(0.8f, 0.85f, 0.9f, 1.0f);
    }
  }
}

// The director comes first because the three builders store their handles in it.
void BuildWindowCheckScene() {
  GameObject* director = GameObject::Create("WindowCheck");
  auto* check = director->AddComponent<WindowCheckDirector>();
  BuildSpace(*check);
  BuildObjects(*check);
  BuildInterface(*check);
}

}  // namespace

void LoadWindowCheckScene() {
  engine::SceneManager::LoadScene(engine::SceneEntry{"Scenes/WindowCheck.scene", BuildWindowCheckScene});
}

}  // namespace backend
