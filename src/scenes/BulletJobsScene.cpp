// The bullet job demo scene and its script commands.
//
// The box is 120 x 60 x 120 units with a dozen rocks in it (colliders on layer 8, drawn by the
// instanced mesh drawers). "Simple" flies the bullets as one component and one renderer each;
// "Jobs" moves them all on the worker threads and draws them in instanced batches.
#include "scenes/BulletJobsScene.h"

#include <iomanip>
#include <sstream>
#include <string>

#include "enemies/BulletManager.h"
#include "enemies/MeshInstance.h"
#include "enemies/MeshManager.h"
#include "frontend/FpsDisplay.h"
#include "host/ScriptRunner.h"
#include "platform/engine/Time.h"
#include "platform/jobs/Jobs.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIFactory.h"
#include "enemies/MobileBloom.h"
#include "scenes/SceneTable.h"

namespace spacetd {

namespace {

// Builds a scene in which two ways of flying the same bullets can be compared.
// BuildBulletJobsScene places the camera, the rocks and the spawn box, then fills in one
// BulletManager with a bullet template for each variant. The two buttons ask that manager to start
// a variant, while the label and the "bullets" command read their numbers back from it, so neither
// keeps counts of its own. The manager's object stays inactive until its fields are set, and the
// random seed is set before the rocks are placed.
constexpr int kBullets = 3000;
constexpr int kRocks = 12;
const engine::Vector3 kBoxSize{120, 60, 120};

// One colour goes into both the base and the emission slot, so a bullet glows in its own hue. It
// starts out white and is handed to FromHex to be overwritten.
std::shared_ptr<engine::Material> Glow(const char* hex) {
  auto material = engine::Material::Create("Standard", "BulletGlow");
  engine::Color color = engine::Color::white;
  engine::Color::FromHex(hex, color);
  material->SetColor(color);
  material->SetColor("_EmissionColor", color);
  material->SetFloat("_EmissiveIntensity", 2.5f);
  material->EnableKeyword("_EMISSION");
  return material;
}

// The template is switched off before it gets any component, so it serves as a model to copy and
// is not a bullet in play. Without its own renderer it stays a bare object, and the manager's mesh
// and material do the drawing.
engine::GameObject* BulletTemplate(const char* name, bool ownRenderer, const std::shared_ptr<engine::Material>& material) {
  engine::GameObject* bullet = engine::GameObject::Create(name);
  bullet->SetActive(false);
  if (ownRenderer) {
    bullet->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::MeshLibrary::Get("Icosphere0"));
    auto* renderer = bullet->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(material);
    renderer->shadowCastingMode = engine::EShadowCastingMode::Off;
    bullet->transform().SetLocalScale(engine::Vector3(0.2f));
  }
  return bullet;
}

// Positions and sizes come from the shared random generator, so the layout depends on the seed set
// earlier and on the order of the draws. The largest rock has scale 9 and thus radius 4.5, so it
// reaches at most 49.5 sideways and 24.5 up or down, inside the box's half sizes of 60 and 30.
void BuildRocks() {
  auto rockMaterial = engine::Material::Create("Standard", "Rock");
  rockMaterial->SetColor(engine::Color(0.45f, 0.42f, 0.4f, 1));
  auto mesh = engine::MeshLibrary::Get("Icosphere1");
  for (int i = 0; i < kRocks; ++i) {
    engine::GameObject* rock = engine::GameObject::Create("Rock " + std::to_string(i + 1));
    // This layer must match the bit in the manager's layerMask, or the bullets' ray casts would
    // pass the rocks by.
    rock->SetLayer(8);
    // The braces fix the order of the draws as x, y, z. Plain function arguments could be
    // evaluated in another order and give another layout from the same seed.
    rock->transform().SetPosition({engine::Random::Range(-45.0f, 45.0f), engine::Random::Range(-20.0f, 20.0f),
                                   engine::Random::Range(-45.0f, 45.0f)});
    rock->transform().SetLocalScale(engine::Vector3(engine::Random::Range(4.0f, 9.0f)));
    rock->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
    auto* drawn = rock->AddComponent<MeshInstance>();
    drawn->mesh = mesh;
    drawn->material = rockMaterial;
  }
}

// Anchor and pivot are both the top left corner, so x is the distance from the left edge. With a
// width of 180, a button at 20 ends at 200 and leaves a gap of 20 before one at 220.
engine::Button* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& label, float x) {
  engine::Button* button = engine::UIFactory::CreateButton(parent, name, label, {180, 48});
  engine::RectTransform* rect = button->gameObject()->GetComponent<engine::RectTransform>();
  rect->SetAnchors({0, 1}, {0, 1});
  rect->SetPivot({0, 1});
  rect->SetAnchoredPosition({x, -20});
  return button;
}

// The label under the buttons: which variant runs and how many bullets fly.
class BulletDemoLabel : public engine::Component {
  ENGINE_COMPONENT(BulletDemoLabel)
 public:
  engine::Ref<engine::Text> text;
  void Update() override {
    // The manager is looked up again on each update, and if it or the text is missing the label
    // keeps its last content.
    BulletManager* manager = BulletManager::GetInstance();
    engine::Text* label = text.Get();
    if (!manager || !label) return;
    std::string variant = manager->ActiveBullets() == 0 ? "none" : manager->useJobs ? "jobs" : "simple";
    label->text = "Variant: " + variant + "   bullets: " + std::to_string(manager->ActiveBullets()) +
                  "   workers: " + std::to_string(engine::Jobs::WorkerCount());
  }
};

void BuildInterface() {
  engine::Canvas* canvas = engine::UIFactory::CreateCanvas("Canvas");
  engine::UIFactory::CreateEventSystem();
  engine::GameObject* root = canvas->gameObject();
  // The handlers look the manager up at the moment of the click instead of capturing a pointer, so
  // a click without a manager does nothing.
  MakeButton(root, "Simple", "Simple", 20)->onClick.Subscribe([] {
    if (BulletManager* manager = BulletManager::GetInstance()) manager->DemoSimple();
  });
  MakeButton(root, "Jobs", "Jobs", 220)->onClick.Subscribe([] {
    if (BulletManager* manager = BulletManager::GetInstance()) manager->DemoJobs();
  });
  engine::Text* status = engine::UIFactory::CreateText(root, "Status", "", {700, 30});
  status->fontSize = 20;
  status->color = engine::Color::white;
  engine::RectTransform* rect = status->gameObject()->GetComponent<engine::RectTransform>();
  rect->SetAnchors({0, 1}, {0, 1});
  rect->SetPivot({0, 1});
  // The buttons end 68 units below the top edge (20 + 48), so the label starts 12 units under
  // them.
  rect->SetAnchoredPosition({20, -80});
  status->gameObject()->AddComponent<BulletDemoLabel>()->text = status;
  engine::Text* fps = engine::UIFactory::CreateText(root, "Fps", "", {160, 30});
  fps->fontSize = 20;
  fps->color = engine::Color::white;
  engine::RectTransform* fpsRect = fps->gameObject()->GetComponent<engine::RectTransform>();
  fpsRect->SetAnchors({1, 1}, {1, 1});
  fpsRect->SetPivot({1, 1});
  fpsRect->SetAnchoredPosition({-20, -20});
  fps->gameObject()->AddComponent<FpsDisplay>()->text = fps;
}

// Prints nothing when there is no manager. Otherwise it counts the bullets of the running variant
// that lie within the box, as a check that they are kept in.
void PrintBullets(std::ostream& out) {
  BulletManager* manager = BulletManager::GetInstance();
  if (!manager) return;
  int inside = 0;
  // A bullet may overshoot a wall by half a unit and still count: with a maxPos.x of 60, 60.4 is
  // inside and 60.6 is not.
  const engine::Vector3 slack(0.5f);
  auto within = [&](const engine::Vector3& p) {
    return p.x >= manager->minPos.x - slack.x && p.y >= manager->minPos.y - slack.y && p.z >= manager->minPos.z - slack.z &&
           p.x <= manager->maxPos.x + slack.x && p.y <= manager->maxPos.y + slack.y && p.z <= manager->maxPos.z + slack.z;
  };
  if (manager->useJobs) {
    for (auto& bullet : manager->listBullets)
      if (JobBullet* b = bullet.Get(); b && within(b->transform()->position())) ++inside;
  } else {
    for (auto& bullet : manager->listSimple)
      if (SimpleBullet* b = bullet.Get(); b && within(b->transform()->position())) ++inside;
  }
  out << "bullets: variant " << (manager->ActiveBullets() == 0 ? "none" : manager->useJobs ? "jobs" : "simple") << ", "
      << manager->ActiveBullets() << " flying, " << inside << " inside the box, respawned by ray hits " << manager->respawns()
      << ", workers " << engine::Jobs::WorkerCount() << "\n";
}

// The initialiser registers the command as a side effect; the value itself carries no information.
const bool kCommandsRegistered = [] {
  ScriptRunner::Register("bullets", {0, 0, "bullets", [](const ScriptLine&, ScriptContext& c, std::string&) {
                                       PrintBullets(c.Out());
                                       return true;
                                     }});
  return true;
}();

}  // namespace

void BuildBulletJobsScene() {
  (void)kCommandsRegistered;
  SetRunReporter(PrintBullets);
  // The fixed seed has to come before BuildRocks, which draws from it, so that runs start from the
  // same layout.
  engine::Random::InitState(19);
  engine::GameObject* eye = engine::GameObject::Create("Main Camera");
  eye->SetTag("MainCamera");
  eye->AddComponent<engine::Camera>();
  eye->AddComponent<MobileBloom>();
  eye->transform().SetPosition({0, 45, -130});
  eye->transform().LookAt(engine::Vector3(0, 0, 0));
  engine::RenderSettings::skybox = engine::Material::Create("Skybox/Space", "Space");
  engine::GameObject* sun = engine::GameObject::Create("Sun");
  sun->AddComponent<engine::Light>();
  sun->transform().SetRotation(engine::Quat::Euler(50, 30, 0));

  engine::GameObject::Create("MeshManager")->AddComponent<MeshManager>();
  BuildRocks();

  engine::GameObject* box = engine::GameObject::Create("SpawnBox");
  box->transform().SetLocalScale(kBoxSize);
  auto bulletMaterial = Glow("#FFB040");
  engine::GameObject* holder = engine::GameObject::Create("BulletManager");
  // The manager is configured while inactive, so that it does not start up with its templates,
  // mesh and spawn box still unset.
  holder->SetActive(false);
  auto* manager = holder->AddComponent<BulletManager>();
  manager->maxCount = kBullets;
  manager->spawnBox = &box->transform();
  manager->mesh = engine::MeshLibrary::Get("Icosphere0");
  manager->material = bulletMaterial;
  manager->useGraphics = true;
  // Bit 8 alone is set (value 256), which limits the ray casts to the rocks' layer.
  manager->layerMask = 1u << 8;
  manager->simpleBullet = BulletTemplate("SimpleBullet", true, bulletMaterial);
  manager->jobBullet = BulletTemplate("JobBullet", false, bulletMaterial);
  holder->SetActive(true);
  BuildInterface();
}

}  // namespace spacetd
