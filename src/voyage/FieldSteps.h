// The steps of the voyage in or at the edge of a field: FieldEnv blends the scene between
// normal space (0) and the inside of the field (1): the sky, the fog, the main light and the
// field's cloud picture seen from outside, and owns the field's scenery (the cloud picture, the
// fog particles on the ship, the violet nebula particles round the camera with their colour
// cycle). EnterFieldEnv flies the ship into the field through a timeline of stages that every
// peer runs from the master's start time, and starts the asteroid field; ExitFieldEnv flies it
// out again. WaveFieldEnv runs a number of enemy rounds of the co-op spawner with a progress
// bar, and WaitAllKills waits until no enemy ship is left.
#pragma once
#include <string>
#include <vector>

#include "core/Timer.h"
#include "platform/engine/GameObject.h"
#include "platform/math/Math.h"
#include "platform/math/Color.h"
#include "voyage/ScriptableEnviroment.h"

namespace engine {
class MeshRenderer;
class ParticleSystem;
}  // namespace engine

namespace spacetd {

class AuroraShipsProfile;
class FieldColor;
class AuroraSpawner;
class AuroraSpawnerProfile;
class ScriptableSpeech;

enum class ESpawnMode : int { None = 0, Start = 1, Restart = 2, Stop = 3 };

class FieldEnv : public ScriptableEnviroment {
 public:
  // The field's scenery, made by the first field step that needs it in a match and shared by
  // all of them.
  static inline engine::Ref<engine::ParticleSystem> particleFog;
  static inline engine::Ref<engine::GameObject> cloudImage;
  static inline engine::Ref<engine::ParticleSystem> particleViolet;
  static inline engine::Ref<FieldColor> fieldColoring;
  /// The cloud picture's own colour, taken when it is made; the blend fades its opacity.
  static inline engine::Color cloudColor{1, 1, 1, 1};

  bool flashEvent = false;
  float maxFlareStrength = 0.7f;
  float fieldLightIntensity = 0.5f;
  engine::Color lightColor{1, 1, 1, 1};
  /// The field's colour while no nebula cycle runs.
  engine::Color fieldColor{0.45f, 0.3f, 0.65f, 1};
  /// Names of the scenery templates (none: that piece of scenery is left out).
  std::string cloudImagePrefab, fogPrefab, particleVioletPrefab;
  float cloudDistance = 400;
  engine::Color _color{1, 1, 1, 1};
  bool _imageActive = false;
  std::vector<engine::Ref<engine::MeshRenderer>> arrayCloud;
  float _defaultMaxParticles = 3;

  void Initialize(EnviromentManager* manager) override;
  void Destroy() override;
  virtual void OnHyperFlash(bool inHyper) { (void)inHyper; }
  void InitBaseObjects();
  void ProgressSkybox(float progress);
  /// Fog particles per unit of distance travelled: the full rate times `progress`.
  void ProgressParticleFog(float progress);
  /// Inside the field: the sky of the field, its fog and the nebula.
  void InsideField();
  /// The nebula colour: the cycle's while one runs, else the field's own.
  engine::Color NebulaColor() const;
  void ShowViolet(bool shown);
  /// The cloud picture's renderers, itself and its children.
  void TakeCloudSprites();
  void Load(const engine::JsonReader& reader) override;

 private:
  uint64_t flashSubscription_ = 0;
  bool subscribed_ = false;
};

/// The stage timeline shared by the enter and exit steps: 0 a delay, 1 fog, 2 the sky's
/// transition, 3 the fog clearing, 4 done. Every peer runs it from the master's start time.
class StagedFieldEnv : public FieldEnv {
 public:
  float fogTime = 5;
  float transitionTime = 2;
  float unfogTime = 2;
  const ScriptableSpeech* fogSpeech = nullptr;
  const ScriptableSpeech* foggedSpeech = nullptr;

  float _fogEndTime = 0, _transitionEndTime = 0, _unfogEndTime = 0;
  float _passedTime = 0, _waitTime = 0;
  bool _initiated = false;
  int _stage = 0, _initialStage = 0;
  Timer _timer;

  /// When stage `stage` ends, seconds after the step's start.
  float StageEnd(int stage) const;
  void Activate(double startTime) override;
  void Tick() override;
  void Load(const engine::JsonReader& reader) override;

 protected:
  virtual void SetUpStage(int stage) = 0;
  virtual void AnimateStage(int stage, float t) = 0;
  /// A stage's speech plays when this peer reaches the stage's start on time; a peer that
  /// comes in during a stage does not hear the line that opened it.
  void Say(const ScriptableSpeech* speech) const;
};

class EnterFieldEnv : public StagedFieldEnv {
 public:
  engine::Vector3 startShipPosition{0, 0, 0};

  void Activate(double startTime) override;
  void Deactivate() override;
  void OnHyperFlash(bool inHyper) override;
  void Load(const engine::JsonReader& reader) override;

 protected:
  void SetUpStage(int stage) override;
  void AnimateStage(int stage, float t) override;

 private:
  void PlaceCloud();
};

class ExitFieldEnv : public StagedFieldEnv {
 public:
  ExitFieldEnv() { unfogTime = 10; }
  void Activate(double startTime) override;
  void Deactivate() override;

 protected:
  void SetUpStage(int stage) override;
  void AnimateStage(int stage, float t) override;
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
  /// Only Stop does something: the asteroid field stops after `applyAfterRound` rounds.
  ESpawnMode asteroidMode = ESpawnMode::None;
  int applyAfterRound = 0;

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
