// AuroraBossEnv.
#include "voyage/BossEnv.h"

#include "campaign2/Hyperdrive.h"
#include "platform/engine/Log.h"
#include "multiplayer/Network.h"
#include "platform/engine/Time.h"
#include "platform/render/RenderSettings.h"
#include "platform/storage/JsonReader.h"
#include "voyage/AuroraSpawner.h"
#include "voyage/BossFly.h"
#include "voyage/BossShip.h"
#include "voyage/EnviromentManager.h"
#include "voyage/NetAurora.h"
#include "voyage/PlayerShip.h"
#include "voyage/VoyageProgress.h"
#include "voyage/VoyageSteps.h"

namespace spacetd {

// Runs the boss fight as one step of the voyage. Activate prepares the scene and the bar's colour,
// then HasCoroutine lets the master alone run CustomCoroutine, which spawns the boss and follows
// its health until it is gone. The gliding_ flag links that routine to EndGlide, so a glide begun
// there is undone once, whether the fight ends or Deactivate cuts the step short.
void AuroraBossEnv::Activate(double startTime) {
  ScriptableEnviroment::Activate(startTime);
  _fought = false;
  InitBaseObjects();
  // Normal space: no field sky and no fog.
  ProgressSkybox(0);
  engine::RenderSettings::fog = false;
  VoyageProgress::color = indicatorColor;
  if (VoyageProgress::shown) VoyageProgress::Hide();
}

bool AuroraBossEnv::HasCoroutine() { return VoyageIsMaster(); }

void AuroraBossEnv::Speech(int index) {
  if (NetAurora* aurora = NetAurora::Instance()) aurora->PlaySpeech(index);
}

void AuroraBossEnv::BossWarp(bool charging) {
  NetAurora* aurora = NetAurora::Instance();
  if (aurora && aurora->View) {
    aurora->BossWarp(charging);
    return;
  }
  // Without the ship's network object (a local run) the warp is this peer's alone.
  PlayerShip* ship = PlayerShip::Instance();
  if (Hyperdrive* drive = ship ? ship->hyperdrive.Get() : nullptr) drive->BossWarp(charging);
}

engine::Routine AuroraBossEnv::CustomCoroutine() {
  Speech(kSpeechBegins);
  _startTime = engine::Time::time();
  AuroraSpawner* spawner = MakeVoyageSpawner(nullptr, nullptr);
  // Set before ReleaseShipPools, so that the release can tell which pool has to survive it.
  spawner->bossPrefabId = bossPrefabId;
  co_await spawner->ReleaseShipPools();
  // The release counts toward the delay: with delayTime 10 and a release of 4 s, 6 s are left. A
  // slower release leaves nothing to wait for.
  float rest = delayTime - (engine::Time::time() - _startTime);
  if (rest > 0) co_await engine::Wait::Seconds(rest);
  BossWarp(true);
  co_await engine::Wait::Seconds(warpDelay);
  BossWarp(false);
  Speech(kSpeechArrives);
  // The bar is filled before it is shown, so it starts at full hull and not at an earlier step's
  // value.
  VoyageProgress::SetValue(1);
  VoyageProgress::Show(-1);
  engine::GameObject* boss = spawner->SpawnBoss();
  _boss = boss;
  _bossShip = boss ? boss->GetComponent<AuroraBossShip>() : nullptr;
  AuroraBossFly* flight = boss ? boss->GetComponent<AuroraBossFly>() : nullptr;
  // A failed spawn still completes the step, or the voyage would wait here forever; _fought stays
  // false to tell the two endings apart.
  if (!boss || !_bossShip) {
    engine::Log::Error("voyage: no boss of template " + std::to_string(bossPrefabId) + "; the boss step ends");
    VoyageProgress::Hide();
    IsCompleted = true;
    co_return;
  }
  engine::Log::Info("voyage: the boss arrives with " + std::to_string(_bossShip->listModules.size()) + " modules");
  Speech(kSpeechSpawned);
  NetAurora* aurora = NetAurora::Instance();
  if (aurora) aurora->SetMode(EAuroraMoveMode::Custom);
  PlayerShip* ship = PlayerShip::Instance();
  if (ship && flight && flight->PlayerTarget()) {
    // EndGlide disables the slide without removing it, so a later fight finds it here and binds it
    // again.
    SimpleSlide* slide = ship->GetComponent<SimpleSlide>();
    if (!slide) slide = ship->gameObject()->AddComponent<SimpleSlide>();
    slide->Init(&boss->transform(), flight->PlayerTarget());
    gliding_ = true;
  }
  // Die deactivates the boss that BossContent builds, which ends this loop. Until then the bar
  // follows the hull each fixed step: 3000 of 12000 shows 0.25.
  while (_boss && _boss->activeInHierarchy()) {
    AuroraBossShip* body = _bossShip.Get();
    if (body && body->MaxHealth() > 0) VoyageProgress::SetValue(body->CurrentHealth() / body->MaxHealth());
    co_await engine::Wait::NextFixed();
  }
  EndGlide();
  VoyageProgress::Hide();
  Speech(kSpeechDestroyed);
  _fought = true;
  IsCompleted = true;
}

void AuroraBossEnv::EndGlide() {
  // Both the end of the routine and Deactivate call this; the flag makes the second call do
  // nothing.
  if (!gliding_) return;
  gliding_ = false;
  PlayerShip* ship = PlayerShip::Instance();
  if (SimpleSlide* slide = ship ? ship->GetComponent<SimpleSlide>() : nullptr) slide->SetEnabled(false);
  if (NetAurora* aurora = NetAurora::Instance()) aurora->SetMode(EAuroraMoveMode::Automatic);
}

// A step left early (the master changed) lets the ship fly on its own again.
void AuroraBossEnv::Deactivate() {
  EndGlide();
  if (VoyageProgress::shown && VoyageIsMaster()) VoyageProgress::Hide();
}

void AuroraBossEnv::Load(const engine::JsonReader& reader) {
  FieldEnv::Load(reader);
  warpDelay = reader.Float("warpDelay", warpDelay);
  int id = reader.Int("bossPrefabId", bossPrefabId);
  // Checked before the narrowing cast, which would turn 261 into 5, another valid index.
  if (id < 0 || id > 255) reader.Fail("bossPrefabId", "must be a ship template index (0-255)");
  bossPrefabId = static_cast<uint8_t>(id);
  if (reader.Has("indicatorColor")) {
    std::vector<float> c = reader.Floats("indicatorColor");
    if (c.size() < 3) reader.Fail("indicatorColor", "needs three or four numbers");
    indicatorColor = engine::Color(c[0], c[1], c[2], c.size() > 3 ? c[3] : 1.0f);
  }
}

}  // namespace spacetd
