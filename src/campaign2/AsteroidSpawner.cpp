// AsteroidSpawner, SmartAsteroid.
#include "campaign2/AsteroidSpawner.h"

#include "campaign2/Hyperdrive.h"
#include "campaign2/ModuleController.h"
#include "platform/engine/Log.h"
#include "platform/math/Random.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelLibrary.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"

namespace spacetd {

// [SECTION] One asteroid

void SmartAsteroid::Awake() {
  r.clear();
  for (engine::MeshRenderer* renderer : GetComponentsInChildren<engine::MeshRenderer>(true)) r.emplace_back(renderer);
  if (!r.empty() && r.front()) normalMaterial = r.front()->sharedMaterial();
  // The first renderer's material stands for the whole asteroid. myMaterial is this asteroid's own
  // copy, so changing its _Alpha leaves the others that share normalMaterial as they are.
  myMaterial = normalMaterial ? std::make_shared<engine::Material>(*normalMaterial) : engine::Material::Create("Standard", "Asteroid");
  myMaterial->SetFloat("_Alpha", 1);
}

void SmartAsteroid::UseMaterial(const std::shared_ptr<engine::Material>& material) {
  if (!material) return;
  for (const auto& entry : r)
    if (engine::MeshRenderer* renderer = entry.Get()) renderer->SetSharedMaterial(material);
}

float SmartAsteroid::Alpha() const { return myMaterial ? myMaterial->GetFloat("_Alpha") : 1; }

void SmartAsteroid::OnEnable() {
  isFading = false;
  if (animateFading)
    cor_ = StartRoutine(Fade(true));
  else
    SkipFade();
}

// A flag left true from a fade cut short by hiding would keep SetFading from starting a fade-out
// later.
void SmartAsteroid::OnDisable() { fadeRunning = false; }

void SmartAsteroid::SetFading(bool value) {
  isFading = value;
  if (!value) return;
  if (!animateFading) {
    // Without animation the asteroid vanishes at once. isFading stays true until OnEnable resets
    // it at the next showing.
    gameObject()->SetActive(false);
    return;
  }
  // During a fade-in only isFading is set here; Fade sees it when the fade-in ends and then starts
  // the fade-out, so two fades never change the alpha together.
  if (!fadeRunning) cor_ = StartRoutine(Fade(false));
}

void SmartAsteroid::SkipFade() {
  StopRoutine(cor_);
  fadeRunning = false;
  if (myMaterial) myMaterial->SetFloat("_Alpha", 1);
  UseMaterial(normalMaterial);
}

engine::Routine SmartAsteroid::Fade(bool show) {
  fadeRunning = true;
  Timer timer;
  timer.Activate(fadeTime);
  // The asteroid's own material is worn only while fading; a finished fade-in puts the shared one
  // back.
  UseMaterial(myMaterial);
  while (timer.IsActive()) {
    // At progress 0.25 a fade-in has alpha 0.25 and a fade-out 0.75. The exact end value is set
    // after the loop, because the last step may fall short of it.
    myMaterial->SetFloat("_Alpha", show ? timer.Progress() : 1 - timer.Progress());
    co_await engine::Wait::NextFixed();
  }
  if (show) {
    myMaterial->SetFloat("_Alpha", 1);
    UseMaterial(normalMaterial);
    fadeRunning = false;
    if (isFading) cor_ = StartRoutine(Fade(false));
  } else {
    myMaterial->SetFloat("_Alpha", 0);
    fadeRunning = false;
    // Being inactive is what marks an asteroid as free for Process to place again.
    gameObject()->SetActive(false);
  }
}

// [SECTION] The field

bool AsteroidSpawner::LoadTemplates() {
  // The holder is inactive, so the templates built under it do not appear in the scene themselves.
  holder_ = engine::GameObject::Create("AsteroidTemplates");
  holder_->SetActive(false);
  // A damaged file is said once (with its field) and the field then has no asteroids.
  engine::Resources::ReadJson(kPath, [this](const engine::JsonReader& reader) {
    // Templates left from an earlier run of this callback are destroyed first, so reading again
    // does not add doubles.
    for (engine::GameObject* made : prefabList) engine::DestroyImmediate(made);
    prefabList.clear();
    // The current values are passed as fallbacks for fields the file does not have.
    asteroidsCount = reader.Int("asteroidsCount", asteroidsCount);
    minSize = reader.Float("minSize", minSize);
    maxSize = reader.Float("maxSize", maxSize);
    for (const engine::JsonReader& entry : reader.Array("models")) {
      std::string name = entry.RequiredString("name");
      engine::GameObject* asteroid = engine::GameObject::Create(name, holder_);
      prefabList.push_back(asteroid);
      if (engine::ModelLibrary::Register("C2.Asteroid." + name, nlohmann::json{{"parts", entry.Json().value("parts", nlohmann::json::array())}}))
        engine::ModelLibrary::Build("C2.Asteroid." + name, asteroid);
      asteroid->AddComponent<SmartAsteroid>();
    }
  });
  if (prefabList.empty()) engine::Log::Error("The second campaign has no asteroid models at " + std::string(kPath));
  return !prefabList.empty();
}

void AsteroidSpawner::Awake() {
  instance_ = this;
  Init();
}

void AsteroidSpawner::OnDestroy() {
  Hyperdrive::OnHyperFlash.UnsubscribeOwner(gameObject());
  if (instance_.Get() == this) instance_ = nullptr;
}

void AsteroidSpawner::Init() {
  if (ModuleController* ship = ModuleController::Instance()) playerTransform = ship->transform();
  // Set on the templates before they are copied, so that the copies start with the same setting.
  for (engine::GameObject* prefab : prefabList)
    if (auto* asteroid = prefab->GetComponent<SmartAsteroid>()) asteroid->animateFading = animateFading;
  listAsteroids.clear();
  if (prefabList.empty()) return;
  for (int i = 0; i < asteroidsCount; ++i) {
    engine::GameObject* pick = prefabList[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(prefabList.size())))];
    engine::GameObject* copy = engine::Instantiate(pick, nullptr, false);
    copy->name = pick->name;
    // The copies form a fixed pool. They stay hidden until InitAsteroids or Process gives them a
    // place, and are reused after that.
    copy->SetActive(false);
    listAsteroids.emplace_back(copy->GetComponent<SmartAsteroid>());
  }
}

void AsteroidSpawner::Place(SmartAsteroid& asteroid, const engine::Vector3& at) {
  engine::Transform& body = *asteroid.transform();
  body.SetPositionAndRotation(at, engine::Random::RotationUniform());
  // One random number scales all three axes, so the model keeps its proportions.
  body.SetLocalScale(engine::Vector3(engine::Random::Range(minSize, maxSize)));
}

void AsteroidSpawner::InitAsteroids() {
  engine::Transform* player = playerTransform.Get();
  if (!player) return;
  for (const auto& entry : listAsteroids) {
    SmartAsteroid* asteroid = entry.Get();
    if (!asteroid) continue;
    // The distance starts at half of spawnDistance, which keeps the space close to the player
    // free: with 100, asteroids start 50 to 100 away.
    engine::Vector3 at = player->position() + engine::Random::OnUnitSphere() * engine::Random::Range(spawnDistance / 2, spawnDistance);
    Place(*asteroid, at);
    float size = asteroid->transform()->localScale().x;
    // The scale serves as the radius of the test. If something on checkLayer is in the way the
    // asteroid stays hidden, and Process places it later.
    if (engine::Physics::CheckSphere(at, size, checkLayer)) continue;
    asteroid->gameObject()->SetActive(true);
    // Must follow SetActive, whose OnEnable may start a fade-in. Skipping it makes the first field
    // appear fully opaque.
    asteroid->SkipFade();
  }
}

void AsteroidSpawner::OnEnable() {
  // The ship may not have existed yet when Init ran, so it is looked up again.
  if (!playerTransform)
    if (ModuleController* ship = ModuleController::Instance()) playerTransform = ship->transform();
  InitAsteroids();
  StartRoutine(Process());
}

void AsteroidSpawner::OnDisable() {
  for (const auto& entry : listAsteroids)
    if (SmartAsteroid* asteroid = entry.Get()) asteroid->gameObject()->SetActive(false);
}

engine::Routine AsteroidSpawner::Process() {
  // Squared once so the distance test needs no square root: a fadeDistance of 200 gives 40000. A
  // later change of fadeDistance counts only when this routine starts again.
  maxSqr = fadeDistance * fadeDistance;
  for (;;) {
    for (size_t i = 0; i < listAsteroids.size(); ++i) {
      // Both references are fetched anew at each step, because either object may have been
      // destroyed during the wait.
      SmartAsteroid* asteroid = listAsteroids[i].Get();
      engine::Transform* player = playerTransform.Get();
      if (asteroid && player) {
        if (!asteroid->gameObject()->activeSelf()) {
          float a = engine::Random::Range(-90.0f, 90.0f), b = engine::Random::Range(-90.0f, 90.0f);
          // The player's forward direction is turned by up to 90 degrees about each of two axes,
          // and the asteroid is put at the full spawnDistance along the result.
          engine::Vector3 ahead = engine::Quat::Euler(a, b, 0) * player->forward();
          Place(*asteroid, player->position() + ahead * spawnDistance);
          asteroid->gameObject()->SetActive(true);
        } else if (!asteroid->IsFading() &&
                   engine::Vec3::SqrMagnitude(asteroid->transform()->position() - player->position()) > maxSqr) {
          // An asteroid left too far behind fades and becomes inactive, and a later pass then
          // places it near the player again.
          asteroid->SetFading(true);
        }
      }
      // One asteroid is handled per fixed step to spread the work. With 50 in the pool, a pass
      // takes 50 steps plus the one-second pause below.
      co_await engine::Wait::NextFixed();
    }
    // This wait is also what keeps the endless loop from spinning without a break when the pool is
    // empty.
    co_await engine::Wait::Seconds(1);
  }
}

}  // namespace spacetd
