// The steps of the voyage in or at the edge of a field: FieldEnv blends the scene between
// normal space (0) and the inside of the field (1): the sky, the fog and the main light.
// WaveFieldEnv runs a number of enemy rounds of the co-op spawner with a progress bar, and
// WaitAllKills waits until no enemy ship is left.
#pragma once
#include <string>

#include "core/Timer.h"
#include "platform/math/Color.h"
#include "voyage/ScriptableEnviroment.h"

namespace spacetd {

class AuroraShipsProfile;
class AuroraSpawner;
class AuroraSpawnerProfile;
class ScriptableSpeech;

enum class ESpawnMode : int { None = 0, Start = 1, Restart = 2, Stop = 3 };

class FieldEnv : public ScriptableEnviroment {
 public:
  bool flashEvent = false;
  float maxFlareStrength = 0.7f;
  float fieldLightIntensity = 0.5f;
  engine::Color lightColor{1, 1, 1, 1};
  /// The field's nebula colour, taken by the fog, the sky's fog and the light inside.
  engine::Color fieldColor{0.45f, 0.3f, 0.65f, 1};

  void Initialize(EnviromentManager* manager) override;
  void Destroy() override;
  virtual void OnHyperFlash(bool inHyper) { (void)inHyper; }
  void InitBaseObjects();
  void ProgressSkybox(float progress);
  /// Inside the field: the sky of the field and its fog.
  void InsideField();
  void Load(const engine::JsonReader& reader) override;

 private:
  uint64_t flashSubscription_ = 0;
  bool subscribed_ = false;
};

class WaveFieldEnv : public FieldEnv {
 public:
  /// The spawner made when none exists yet: its two profiles.
  const AuroraSpawnerProfile* spawnerProfile = nullptr;
  const AuroraShipsProfile* shipsProfile = nullptr;
  ESpawnMode spawnerMode = ESpawnMode::None;
  bool applyAtFinish = false;
  const ScriptableSpeech* startSpeech = nullptr;
  int maxRounds = 5;
  engine::Color indicatorColor{0.35f, 0.8f, 1, 1};

  Timer _timer;
  float _passedTime = 0;
  int _stage = 0;
  float deltaProgress = 0;
  int roundAmount = 0;

  void Activate(double startTime) override;
  void Tick() override;
  void Deactivate() override;
  void RoundCompleted(int round);
  void RoundProgress(float progress);
  void Load(const engine::JsonReader& reader) override;

 private:
  void ApplySpawnerMode();
  AuroraSpawner* spawner_ = nullptr;
  uint64_t roundSubscription_ = 0, progressSubscription_ = 0;
  bool subscribed_ = false;
};

class WaitAllKills : public FieldEnv {
 public:
  Timer _timer;
  bool _first = true;
  void Activate(double startTime) override;
  void Tick() override;
};

/// The voyage's spawner, made on the master by the first wave step.
AuroraSpawner* MakeVoyageSpawner(const AuroraSpawnerProfile* spawnerProfile, const AuroraShipsProfile* shipsProfile);

}  // namespace spacetd
