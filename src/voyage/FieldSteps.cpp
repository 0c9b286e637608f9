// FieldEnv, WaveFieldEnv, WaitAllKills.
#include "voyage/FieldSteps.h"

#include "campaign2/Hyperdrive.h"
#include "platform/engine/Log.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"
#include "voyage/AuroraSpawner.h"
#include "voyage/EnviromentManager.h"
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

void FieldEnv::InitBaseObjects() {
  engine::RenderSettings::fogColor = fieldColor;
  if (auto sky = engine::RenderSettings::skybox) sky->SetColor("_Fog", fieldColor);
}

void FieldEnv::ProgressSkybox(float p) {
  if (auto sky = engine::RenderSettings::skybox) sky->SetFloat("_Blend", 1 - p);
  engine::RenderSettings::fogDensity = 0.015f * p;
  EnviromentManager* manager = _manager ? _manager : EnviromentManager::Instance();
  if (engine::GameObject* object = manager ? manager->light.Get() : nullptr)
    if (auto* light = object->GetComponent<engine::Light>()) {
      float t = p < 0 ? 0 : p > 0.5f ? 1 : 2 * p;
      light->color = engine::Color(lightColor.r + (fieldColor.r - lightColor.r) * t, lightColor.g + (fieldColor.g - lightColor.g) * t,
                                   lightColor.b + (fieldColor.b - lightColor.b) * t, 1);
      light->intensity = 1 - fieldLightIntensity * p;
    }
}

void FieldEnv::InsideField() {
  ProgressSkybox(1);
  engine::RenderSettings::fog = true;
}

void FieldEnv::Load(const engine::JsonReader& reader) {
  ScriptableEnviroment::Load(reader);
  flashEvent = reader.Bool("flashEvent", flashEvent);
  maxFlareStrength = reader.Float("maxFlareStrength", maxFlareStrength);
  fieldLightIntensity = reader.Float("fieldLightIntensity", fieldLightIntensity);
  lightColor = ReadColor(reader, "lightColor", lightColor);
  fieldColor = ReadColor(reader, "fieldColor", fieldColor);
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
