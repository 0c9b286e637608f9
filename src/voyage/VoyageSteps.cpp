// HyperWaitEnv, HyperdriveEnv, VictoryEnv.
#include "voyage/VoyageSteps.h"

#include "campaign2/Hyperdrive.h"
#include "multiplayer/LobbyManager.h"
#include "multiplayer/NetModeSettings.h"
#include "platform/engine/Log.h"
#include "platform/storage/JsonReader.h"
#include "platform/storage/Resources.h"
#include "voyage/EnviromentManager.h"
#include "voyage/PlayerShip.h"
#include "voyage/ScriptableSpeech.h"

namespace spacetd {

namespace {
// An empty or missing field means no speech and gives null, which PlayIf accepts; a path that
// names nothing is an error in the asset.
const ScriptableSpeech* LoadSpeech(const engine::JsonReader& reader, const std::string& field) {
  std::string path = reader.String(field);
  if (path.empty()) return nullptr;
  const ScriptableSpeech* speech = engine::Resources::TryLoad<ScriptableSpeech>(path);
  if (!speech) reader.Fail(field, "names no speech \"" + path + "\"");
  return speech;
}
void PlayIf(const ScriptableSpeech* speech) {
  if (speech) speech->Play();
}
}  // namespace

// Does nothing without a ship or drive, or when the drive is already in the wanted state, so steps
// can call it repeatedly without restarting the animation.
void SetShipHyperdrive(bool on, bool skipAnimation) {
  PlayerShip* ship = PlayerShip::Instance();
  Hyperdrive* drive = ship ? ship->hyperdrive.Get() : nullptr;
  if (!drive || drive->DriveOn() == on) return;
  drive->SetHyperdrive(on, skipAnimation);
}

// EnviromentManager::room must be set before any step asks this.
bool VoyageIsMaster() { return EnviromentManager::room->IsMaster(); }

// [SECTION] Waiting in warp

void HyperWaitEnv::Initialize(EnviromentManager* manager) {
  ScriptableEnviroment::Initialize(manager);
  // Shows the full flyTime ahead of the step; Activate later corrects it by the time already
  // passed.
  if (setCountdownTimer)
    if (LobbyManager* hub = LobbyManager::Instance()) hub->SetCountdown(flyTime);
}

void HyperWaitEnv::Activate(double startTime) {
  // A peer that comes in late sees the time left: with flyTime 30 and 12 seconds passed the
  // countdown starts at 18.
  if (setCountdownTimer)
    if (LobbyManager* hub = LobbyManager::Instance()) hub->SetCountdown(flyTime - EnviromentManager::Passed(startTime));
  ScriptableEnviroment::Activate(startTime);
  SetShipHyperdrive(true, true);
  // Only the master decides when the wait is over. The flag stops a second Activate from
  // subscribing again, which would overwrite the first subscription id and leave that handler with
  // no way to remove it.
  if (!VoyageIsMaster() || subscribed_) return;
  subscribed_ = true;
  // The handler captures a bare this, so Deactivate has to run before the step is destroyed.
  subscription_ = LobbyManager::OnPlayersReady.Subscribe([this] { IsCompleted = true; });
  // The players may have been ready before this step began (a step list that opens with it).
  if (LobbyManager* hub = LobbyManager::Instance(); hub && hub->initCount > 0) IsCompleted = true;
}

void HyperWaitEnv::Deactivate() {
  if (!subscribed_) return;
  LobbyManager::OnPlayersReady.Unsubscribe(subscription_);
  subscribed_ = false;
}

void HyperWaitEnv::Load(const engine::JsonReader& reader) {
  ScriptableEnviroment::Load(reader);
  setCountdownTimer = reader.Bool("setCountdownTimer", setCountdownTimer);
  flyTime = reader.Float("flyTime", flyTime);
}

// [SECTION] The warp jump

float HyperdriveEnv::StageEnd(int stage) const {
  switch (stage) {
    case 0: return delayTime;
    case 1: return _enterEndTime;
    case 2: return _flyEndTime;
    default: return _exitEndTime;
  }
}

// Turns the stage lengths into end times counted from the step's start; a stage that is not shown
// gets no length. With delayTime 2, no enter stage, flyTime 10 and no exit stage the ends are 2,
// 2, 12 and 12, and a peer arriving at 5 seconds begins in stage 2.
void HyperdriveEnv::Activate(double startTime) {
  _passedTime = EnviromentManager::Passed(startTime);
  if (setCountdownTimer)
    if (LobbyManager* hub = LobbyManager::Instance()) hub->SetCountdown(flyTime - _passedTime);
  ScriptableEnviroment::Activate(startTime);
  _enterEndTime = delayTime + (showEnter ? kEnterTime : 0);
  _flyEndTime = _enterEndTime + (showFly ? flyTime : 0);
  _exitEndTime = _flyEndTime + (showExit ? kExitTime : 0);
  _stage = _passedTime < delayTime ? 0 : _passedTime < _enterEndTime ? 1 : _passedTime < _flyEndTime ? 2 : 3;
  _initialStage = _stage;
  _initiated = false;
}

// Finds the next stage that is shown and has not ended yet; 4 means none is left. With ends 2, 2,
// 12 and _passedTime 2, stage 0 is followed directly by stage 2.
int HyperdriveEnv::NextStage(int after) const {
  if (after < 1 && showEnter && _enterEndTime > _passedTime) return 1;
  if (after < 2 && showFly && _flyEndTime > _passedTime) return 2;
  if (after < 3 && showExit && _exitEndTime > _passedTime) return 3;
  return 4;
}

void HyperdriveEnv::SetUp() {
  _initiated = true;
  // The wait must be taken before _passedTime moves to the stage's end. Arriving at 5 in a stage
  // ending at 12 waits 7 seconds, then counts on from 12, so the next stage gets its full length.
  _waitTime = StageEnd(_stage) - _passedTime;
  _timer.Activate(_waitTime);
  _passedTime = StageEnd(_stage);
  switch (_stage) {
    // The animation is skipped only when the step began in this stage instead of reaching it from
    // an earlier one.
    case 1: SetShipHyperdrive(true, _initialStage == 1); break;
    case 2:
      if (_initialStage == 2) SetShipHyperdrive(true, true);
      PlayIf(flySpeech);
      break;
    case 3:
      SetShipHyperdrive(false, _initialStage == 3);
      PlayIf(exitSpeech);
      break;
    default: break;
  }
}

// One tick sets a stage up and later ticks wait for its timer; clearing _initiated makes the next
// tick set up the stage that follows. There is no master check, so each peer that ticks the step
// times it for itself.
void HyperdriveEnv::Tick() {
  if (IsCompleted) return;
  if (!_initiated) {
    SetUp();
    return;
  }
  if (!_timer.IsFinished()) return;
  _stage = NextStage(_stage);
  _initiated = false;
  if (_stage >= 4) IsCompleted = true;
}

// Forces the end state at whatever stage the step is left: drive off if the exit was shown,
// otherwise still on for the step that follows.
void HyperdriveEnv::Deactivate() { SetShipHyperdrive(!showExit, true); }

void HyperdriveEnv::Load(const engine::JsonReader& reader) {
  ScriptableEnviroment::Load(reader);
  showEnter = reader.Bool("showEnter", showEnter);
  showFly = reader.Bool("showFly", showFly);
  showExit = reader.Bool("showExit", showExit);
  setCountdownTimer = reader.Bool("setCountdownTimer", setCountdownTimer);
  flyTime = reader.Float("flyTime", flyTime);
  flySpeech = LoadSpeech(reader, "flySpeech");
  exitSpeech = LoadSpeech(reader, "exitSpeech");
}

// [SECTION] Victory

void VictoryEnv::Activate(double startTime) {
  ScriptableEnviroment::Activate(startTime);
  engine::Log::Info("voyage: the victory step is reached");
  // Only the master declares the victory, and only when mode settings exist; other peers just log
  // the step.
  if (VoyageIsMaster() && LobbyManager::ModeSettings) LobbyManager::ModeSettings->Victory();
}

}  // namespace spacetd
