// FieldEnv, WaveFieldEnv, WaitAllKills.
#include "voyage/FieldSteps.h"

#include "campaign2/Hyperdrive.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefabs.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"
#include "voyage/AsteroidField.h"
#include "voyage/AuroraSpawner.h"
#include "voyage/EnviromentManager.h"
#include "voyage/FieldColor.h"
#include "voyage/NetAurora.h"
#include "voyage/PlayerShip.h"
#include "voyage/ScriptableSpeech.h"
#include "voyage/VoyageProgress.h"
#include "voyage/VoyageSteps.h"

namespace spacetd {

namespace {

engine::Color ReadColor(const engine::JsonReader& reader, const std::string& field, const engine::Color& fallback) {
  if (!reader.Has(field)) return fallback;
  std::vector<float> c = reader.Floats(field);
  if (c.size() < 3) reader.Fail(field, "needs three or four numbers");
  return engine::Color(c[0], c[1], c[2], c.size() > 3 ? c[3] : 1.0f);
}

template <class T>
const T* LoadAsset(const engine::JsonReader& reader, const std::string& field) {
  std::string path = reader.String(field);
  if (path.empty()) return nullptr;
  const T* asset = engine::Resources::TryLoad<T>(path);
  if (!asset) reader.Fail(field, "names no asset \"" + path + "\"");
  return asset;
}

}  // namespace

// [SECTION] The field's look

void FieldEnv::Initialize(EnviromentManager* manager) {
  ScriptableEnviroment::Initialize(manager);
  if (auto sky = engine::RenderSettings::skybox) sky->SetFloat("_Blend", 1);
  if (flashEvent && !subscribed_) {
    subscribed_ = true;
    flashSubscription_ = Hyperdrive::OnHyperFlash.Subscribe([this](bool inHyper) { OnHyperFlash(inHyper); });
  }
}

void FieldEnv::Destroy() {
  if (subscribed_) Hyperdrive::OnHyperFlash.Unsubscribe(flashSubscription_);
  subscribed_ = false;
}

namespace {

engine::GameObject* Copy(const std::string& name, engine::Transform* parent) {
  if (name.empty() || !engine::Prefabs::Has(name)) return nullptr;
  engine::GameObject* prefab = engine::Prefabs::Get(name);
  if (!prefab) return nullptr;
  engine::GameObject* copy = parent ? engine::Instantiate(prefab, parent, false) : engine::Instantiate(prefab);
  copy->SetActive(true);
  return copy;
}

engine::Transform* CameraRigParent() {
  engine::Camera* camera = engine::Camera::main();
  engine::Transform* eye = camera ? camera->transform() : nullptr;
  engine::Transform* parent = eye ? eye->parent() : nullptr;
  return parent && parent->parent() ? parent->parent() : parent;
}

}  // namespace

void FieldEnv::InitBaseObjects() {
  if (!cloudImage) {
    cloudImage = Copy(cloudImagePrefab, nullptr);
    arrayCloud.clear();
    if (engine::GameObject* cloud = cloudImage.Get())
      if (auto* sprite = cloud->GetComponentInChildren<engine::MeshRenderer>(true); sprite && sprite->sharedMaterial())
        cloudColor = sprite->sharedMaterial()->GetColor("_Color");
  }
  if (!particleFog)
    if (PlayerShip* ship = PlayerShip::Instance())
      if (engine::GameObject* fog = Copy(fogPrefab, ship->transform())) particleFog = fog->GetComponent<engine::ParticleSystem>();
  if (!particleViolet)
    if (engine::Transform* rig = CameraRigParent())
      if (engine::GameObject* violet = Copy(particleVioletPrefab, rig)) {
        particleViolet = violet->GetComponent<engine::ParticleSystem>();
        fieldColoring = violet->GetComponent<FieldColor>();
      }
  if (cloudImage && arrayCloud.empty()) TakeCloudSprites();
  _defaultMaxParticles = 3;
  const engine::Color nebula = NebulaColor();
  engine::RenderSettings::fogColor = nebula;
  if (auto sky = engine::RenderSettings::skybox) sky->SetColor("_Fog", nebula);
}

engine::Color FieldEnv::NebulaColor() const {
  FieldColor* cycle = fieldColoring.Get();
  return cycle && !cycle->nebulaColors.empty() ? FieldColor::SkyboxColor : fieldColor;
}

void FieldEnv::TakeCloudSprites() {
  arrayCloud.clear();
  engine::GameObject* cloud = cloudImage.Get();
  if (!cloud) return;
  const bool shown = cloud->activeSelf();
  cloud->SetActive(true);
  for (engine::MeshRenderer* renderer : cloud->GetComponentsInChildren<engine::MeshRenderer>(true)) arrayCloud.push_back(renderer);
  if (!cloud->activeSelf() || !shown) cloud->SetActive(shown);
  if (!arrayCloud.empty())
    _color = cloudColor;
}

void FieldEnv::ShowViolet(bool shown) {
  if (engine::ParticleSystem* violet = particleViolet.Get()) {
    if (violet->gameObject()->activeSelf() != shown) violet->gameObject()->SetActive(shown);
    if (shown && !violet->isEmitting()) violet->Play();
  }
}

void FieldEnv::ProgressParticleFog(float progress) {
  if (engine::ParticleSystem* fog = particleFog.Get()) fog->emission.rateOverDistance = _defaultMaxParticles * progress;
}

void FieldEnv::ProgressSkybox(float p) {
  if (auto sky = engine::RenderSettings::skybox) sky->SetFloat("_Blend", 1 - p);
  _color = cloudColor;
  _color.a = cloudColor.a * (1 - p);
  for (const auto& entry : arrayCloud)
    if (engine::MeshRenderer* sprite = entry.Get()) {
      auto material = sprite->material();
      material->SetColor("_Color", _color);
      material->SetFloat("_Alpha", _color.a);
    }
  engine::RenderSettings::fogDensity = 0.015f * p;
  const engine::Color nebula = NebulaColor();
  EnviromentManager* manager = _manager ? _manager : EnviromentManager::Instance();
  if (engine::GameObject* object = manager ? manager->light.Get() : nullptr)
    if (auto* light = object->GetComponent<engine::Light>()) {
      float t = p < 0 ? 0 : p > 0.5f ? 1 : 2 * p;
      light->color = engine::Color(lightColor.r + (nebula.r - lightColor.r) * t, lightColor.g + (nebula.g - lightColor.g) * t,
                                   lightColor.b + (nebula.b - lightColor.b) * t, 1);
      light->intensity = 1 - fieldLightIntensity * p;
    }
  _imageActive = p < 1;
  if (engine::GameObject* cloud = cloudImage.Get(); cloud && cloud->activeSelf() != _imageActive) cloud->SetActive(_imageActive);
}

void FieldEnv::InsideField() {
  ProgressSkybox(1);
  ProgressParticleFog(0);
  engine::RenderSettings::fog = true;
  ShowViolet(true);
}

void FieldEnv::Load(const engine::JsonReader& reader) {
  ScriptableEnviroment::Load(reader);
  flashEvent = reader.Bool("flashEvent", flashEvent);
  maxFlareStrength = reader.Float("maxFlareStrength", maxFlareStrength);
  fieldLightIntensity = reader.Float("fieldLightIntensity", fieldLightIntensity);
  lightColor = ReadColor(reader, "lightColor", lightColor);
  fieldColor = ReadColor(reader, "fieldColor", fieldColor);
  cloudImagePrefab = reader.String("cloudImagePrefab", cloudImagePrefab);
  fogPrefab = reader.String("fogPrefab", fogPrefab);
  particleVioletPrefab = reader.String("particleVioletPrefab", particleVioletPrefab);
  cloudDistance = reader.Float("cloudDistance", cloudDistance);
}

// [SECTION] The stage timeline into and out of the field

float StagedFieldEnv::StageEnd(int stage) const {
  switch (stage) {
    case 0: return delayTime;
    case 1: return _fogEndTime;
    case 2: return _transitionEndTime;
    default: return _unfogEndTime;
  }
}

void StagedFieldEnv::Activate(double startTime) {
  ScriptableEnviroment::Activate(startTime);
  _passedTime = EnviromentManager::Passed(startTime);
  _fogEndTime = delayTime + fogTime;
  _transitionEndTime = _fogEndTime + transitionTime;
  _unfogEndTime = _transitionEndTime + unfogTime;
  _stage = 3;
  for (int stage = 0; stage < 3; ++stage)
    if (StageEnd(stage) > _passedTime) {
      _stage = stage;
      break;
    }
  _initialStage = _stage;
  _initiated = false;
}

void StagedFieldEnv::Say(const ScriptableSpeech* speech) const {
  if (!speech) return;
  // The initial stage of a late peer began before it came.
  if (_stage == _initialStage && _passedTime > (_stage == 0 ? 0.0f : StageEnd(_stage - 1))) return;
  speech->Play();
}

void StagedFieldEnv::Tick() {
  if (IsCompleted) return;
  if (!_initiated) {
    _initiated = true;
    _waitTime = StageEnd(_stage) - _passedTime;
    SetUpStage(_stage);
    _timer.Activate(_waitTime);
    _passedTime = StageEnd(_stage);
    return;
  }
  if (_timer.IsFinished()) {
    int next = 4;
    for (int stage = _stage + 1; stage < 4; ++stage)
      if (StageEnd(stage) > _passedTime) {
        next = stage;
        break;
      }
    _stage = next;
    _initiated = false;
    if (_stage == 4) {
      SetUpStage(4);
      IsCompleted = true;
    }
    return;
  }
  if (_stage == 2 || _stage == 3) AnimateStage(_stage, _timer.Progress());
}

void StagedFieldEnv::Load(const engine::JsonReader& reader) {
  FieldEnv::Load(reader);
  fogTime = reader.Float("fogTime", fogTime);
  transitionTime = reader.Float("transitionTime", transitionTime);
  unfogTime = reader.Float("unfogTime", unfogTime);
  fogSpeech = LoadAsset<ScriptableSpeech>(reader, "fogSpeech");
  foggedSpeech = LoadAsset<ScriptableSpeech>(reader, "foggedSpeech");
}

// Into the field.

void EnterFieldEnv::PlaceCloud() {
  if (engine::GameObject* cloud = cloudImage.Get()) {
    cloud->transform().SetPosition(startShipPosition + engine::Vector3(0, 0, 1) * cloudDistance);
    cloud->transform().SetRotation(engine::Quat::Identity);
  }
  TakeCloudSprites();
}

void EnterFieldEnv::Activate(double startTime) {
  StagedFieldEnv::Activate(startTime);
  InitBaseObjects();
  PlaceCloud();
  ShowViolet(false);
  ProgressParticleFog(0);
  ProgressSkybox(_initialStage < 3 ? 0.0f : 1.0f);
}

void EnterFieldEnv::OnHyperFlash(bool inHyper) {
  if (inHyper) return;
  EnviromentManager* manager = _manager ? _manager : EnviromentManager::Instance();
  if (!manager || !manager->IsNextEvent(this)) return;
  // The warp ends at the field's edge: the ship and the cloud are in place at the flash.
  InitBaseObjects();
  if (VoyageIsMaster())
    if (PlayerShip* ship = PlayerShip::Instance()) {
      ship->transform()->SetPosition(startShipPosition);
      if (NetAurora* aurora = NetAurora::Instance()) aurora->m_NetPosition = startShipPosition;
    }
  PlaceCloud();
  ProgressSkybox(0);
  ProgressParticleFog(0);
}

void EnterFieldEnv::SetUpStage(int stage) {
  switch (stage) {
    case 0:
      ProgressSkybox(0);
      ProgressParticleFog(0);
      break;
    case 1:
      ProgressSkybox(0);
      ProgressParticleFog(1);
      Say(fogSpeech);
      break;
    case 2:
      engine::RenderSettings::fog = true;
      ProgressSkybox(0);
      ProgressParticleFog(1);
      break;
    case 3:
      ProgressSkybox(1);
      ProgressParticleFog(1);
      engine::RenderSettings::fog = true;
      ShowViolet(true);
      Say(foggedSpeech);
      break;
    default:
      if (VoyageIsMaster()) AsteroidGenerator::StartSpawn();
      break;
  }
}

void EnterFieldEnv::AnimateStage(int stage, float t) {
  if (stage == 2) ProgressSkybox(t);
  else if (stage == 3) ProgressParticleFog(1 - t);
}

void EnterFieldEnv::Deactivate() {
  ProgressSkybox(1);
  ProgressParticleFog(0);
  engine::RenderSettings::fog = true;
  ShowViolet(true);
}

void EnterFieldEnv::Load(const engine::JsonReader& reader) {
  StagedFieldEnv::Load(reader);
  startShipPosition = reader.Vec3("startShipPosition", startShipPosition);
}

// Out of the field.

void ExitFieldEnv::Activate(double startTime) {
  StagedFieldEnv::Activate(startTime);
  InitBaseObjects();
  if (engine::GameObject* cloud = cloudImage.Get())
    if (PlayerShip* ship = PlayerShip::Instance()) {
      engine::Transform* body = ship->transform();
      engine::Vector3 at = body->position() - body->forward() * cloudDistance;
      cloud->transform().SetPosition(at);
      cloud->transform().SetRotation(engine::Quat::LookRotation(body->position() - at));
    }
  TakeCloudSprites();
  ShowViolet(true);
  ProgressParticleFog(0);
  ProgressSkybox(_initialStage < 3 ? 1.0f : 0.0f);
}

void ExitFieldEnv::SetUpStage(int stage) {
  switch (stage) {
    case 0:
      ProgressSkybox(1);
      ProgressParticleFog(0);
      break;
    case 1:
      ProgressSkybox(1);
      ProgressParticleFog(1);
      break;
    case 2:
      ProgressSkybox(1);
      ProgressParticleFog(1);
      if (engine::ParticleSystem* violet = particleViolet.Get()) violet->Stop();
      break;
    case 3:
      ProgressSkybox(0);
      ProgressParticleFog(1);
      engine::RenderSettings::fog = false;
      break;
    default: break;
  }
}

void ExitFieldEnv::AnimateStage(int stage, float t) {
  if (stage == 2) ProgressSkybox(1 - t);
  else if (stage == 3) ProgressParticleFog(1 - t);
}

void ExitFieldEnv::Deactivate() {
  ProgressSkybox(0);
  ProgressParticleFog(0);
  engine::RenderSettings::fog = false;
  ShowViolet(false);
}

// [SECTION] Wave rounds

AuroraSpawner* MakeVoyageSpawner(const AuroraSpawnerProfile* spawnerProfile, const AuroraShipsProfile* shipsProfile) {
  if (AuroraSpawner* existing = AuroraSpawner::Instance()) return existing;
  engine::GameObject* object = engine::GameObject::Create("AuroraSpawner");
  object->SetActive(false);
  auto* spawner = object->AddComponent<AuroraSpawner>();
  spawner->spawnerProfile = spawnerProfile;
  spawner->shipsProfile = shipsProfile;
  object->SetActive(true);
  return spawner;
}

void WaveFieldEnv::Activate(double startTime) {
  ScriptableEnviroment::Activate(startTime);
  _passedTime = EnviromentManager::Passed(startTime);
  InitBaseObjects();
  InsideField();
  _stage = 0;
  VoyageProgress::color = indicatorColor;
  if (VoyageProgress::shown) VoyageProgress::Hide();
  if (!VoyageIsMaster()) {
    _timer.Activate(delayTime - _passedTime);
    return;
  }
  deltaProgress = maxRounds > 0 ? 1.0f / static_cast<float>(maxRounds) : 0;
  roundAmount = 0;
  spawner_ = MakeVoyageSpawner(spawnerProfile, shipsProfile);
  if (!subscribed_) {
    subscribed_ = true;
    roundSubscription_ = AuroraSpawner::OnRoundFinished.Subscribe([this](int round) { RoundCompleted(round); });
    progressSubscription_ = AuroraSpawner::OnProgress.Subscribe([this](float progress) { RoundProgress(progress); });
  }
  _timer.Activate(_passedTime < delayTime ? delayTime - _passedTime : 0);
}

void WaveFieldEnv::ApplySpawnerMode() {
  AuroraSpawner* spawner = AuroraSpawner::Instance();
  if (!spawner) return;
  switch (spawnerMode) {
    case ESpawnMode::Start: spawner->StartSpawn(); break;
    case ESpawnMode::Restart:
      spawner->StopSpawn();
      spawner->StartSpawn();
      break;
    case ESpawnMode::Stop: spawner->StopSpawn(); break;
    case ESpawnMode::None: break;
  }
}

void WaveFieldEnv::Tick() {
  if (!VoyageIsMaster()) {
    // A client on time hears the line; one that came after the delay does not.
    if (_stage == 0 && _timer.IsActive() && startSpeech) {
      _stage = 1;
      startSpeech->Play();
    }
    return;
  }
  if (_stage == 0) {
    if (_timer.IsFinished()) _stage = 1;
    return;
  }
  if (_stage != 1) return;
  roundAmount = 0;
  if (!applyAtFinish) ApplySpawnerMode();
  if (asteroidMode == ESpawnMode::Stop && 0 >= applyAfterRound) AsteroidGenerator::StopSpawn();
  if (maxRounds == 0) {
    IsCompleted = true;
    _stage = 2;
    return;
  }
  VoyageProgress::SetValue(0);
  VoyageProgress::Show(-1);
  _stage = 2;
  if (startSpeech) startSpeech->Play();
}

void WaveFieldEnv::RoundCompleted(int round) {
  ++roundAmount;
  if (round >= maxRounds) {
    VoyageProgress::Hide();
    IsCompleted = true;
  }
  if (asteroidMode == ESpawnMode::Stop && roundAmount >= applyAfterRound) AsteroidGenerator::StopSpawn();
}

void WaveFieldEnv::RoundProgress(float progress) {
  VoyageProgress::SetValue(deltaProgress * (static_cast<float>(roundAmount) + progress));
}

void WaveFieldEnv::Deactivate() {
  if (subscribed_) {
    AuroraSpawner::OnRoundFinished.Unsubscribe(roundSubscription_);
    AuroraSpawner::OnProgress.Unsubscribe(progressSubscription_);
    subscribed_ = false;
  }
  if (applyAtFinish && AuroraSpawner::Instance()) ApplySpawnerMode();
}

void WaveFieldEnv::Load(const engine::JsonReader& reader) {
  FieldEnv::Load(reader);
  spawnerProfile = LoadAsset<AuroraSpawnerProfile>(reader, "spawnerProfile");
  shipsProfile = LoadAsset<AuroraShipsProfile>(reader, "shipsProfile");
  int mode = reader.Int("spawnerMode", 0);
  if (mode < 0 || mode > 3) reader.Fail("spawnerMode", "is not None, Start, Restart or Stop (0-3)");
  spawnerMode = static_cast<ESpawnMode>(mode);
  applyAtFinish = reader.Bool("applyAtFinish", applyAtFinish);
  startSpeech = LoadAsset<ScriptableSpeech>(reader, "startSpeech");
  maxRounds = reader.Int("maxRounds", maxRounds);
  if (maxRounds < 0) reader.Fail("maxRounds", "must be 0 or more");
  indicatorColor = ReadColor(reader, "indicatorColor", indicatorColor);
  int asteroids = reader.Int("asteroidMode", 0);
  if (asteroids < 0 || asteroids > 3) reader.Fail("asteroidMode", "is not None, Start, Restart or Stop (0-3)");
  asteroidMode = static_cast<ESpawnMode>(asteroids);
  applyAfterRound = reader.Int("applyAfterRound", applyAfterRound);
}

// [SECTION] Waiting for the last kill

void WaitAllKills::Activate(double startTime) {
  ScriptableEnviroment::Activate(startTime);
  InitBaseObjects();
  InsideField();
  _first = true;
}

void WaitAllKills::Tick() {
  if (!VoyageIsMaster()) return;
  if (!_first && !_timer.IsFinished()) return;
  _first = false;
  _timer.Activate(1);
  AuroraSpawner* spawner = AuroraSpawner::Instance();
  if (!spawner) {
    engine::Log::Warning("voyage: waiting for kills with no spawner; the step ends");
    IsCompleted = true;
    return;
  }
  IsCompleted = spawner->ActiveShips() == 0;
}

}  // namespace spacetd
