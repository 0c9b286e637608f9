// The steps of the voyage that stand on their own: HyperWaitEnv keeps the ship in warp until
// every player is in; HyperdriveEnv is a warp jump of up to three timed stages (enter, fly,
// leave) that every peer runs from the master's start time; VictoryEnv declares the victory.
#pragma once
#include <cstdint>

#include "core/Timer.h"
#include "voyage/ScriptableEnviroment.h"

namespace spacetd {

class ScriptableSpeech;

/// Switches the shared ship's warp drive (nothing without a ship).
void SetShipHyperdrive(bool on, bool skipAnimation);
bool VoyageIsMaster();

class HyperWaitEnv : public ScriptableEnviroment {
 public:
  bool setCountdownTimer = false;
  float flyTime = 10;

  void Initialize(EnviromentManager* manager) override;
  void Activate(double startTime) override;
  void Deactivate() override;
  void Load(const engine::JsonReader& reader) override;

 private:
  uint64_t subscription_ = 0;
  bool subscribed_ = false;
};

class HyperdriveEnv : public ScriptableEnviroment {
 public:
  bool showEnter = false, showFly = false, showExit = false;
  bool setCountdownTimer = false;
  float flyTime = 30;
  const ScriptableSpeech* flySpeech = nullptr;
  const ScriptableSpeech* exitSpeech = nullptr;

  float _enterEndTime = 0, _flyEndTime = 0, _exitEndTime = 0;
  float _passedTime = 0, _waitTime = 0;
  int _stage = 0, _initialStage = 0;
  bool _initiated = false;
  Timer _timer;

  static constexpr float kEnterTime = 2;
  static constexpr float kExitTime = 2;

  void Activate(double startTime) override;
  void Tick() override;
  void Deactivate() override;
  void Load(const engine::JsonReader& reader) override;

 private:
  float StageEnd(int stage) const;
  int NextStage(int after) const;
  void SetUp();
};

class VictoryEnv : public ScriptableEnviroment {
 public:
  void Activate(double startTime) override;
};

}  // namespace spacetd
