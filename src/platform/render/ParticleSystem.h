// ParticleSystem: a small CPU particle simulation the window backend draws as billboards and
// tests can inspect.
//
// Stepping: once a frame, in the render step, by the frame's game time (or real time with
// main.useUnscaledTime) times main.simulationSpeed, so time scale 0 freezes effects and a
// simulation speed of 2 ages particles twice as fast. Within a step existing particles age and
// move first, then new ones are emitted at age 0.
//
// Randomness: each system draws from its own SeededRandom, seeded when it starts playing: from
// randomSeed when useAutoRandomSeed is off (the same effect every play), else from a sequence
// of seeds that restarts with RenderSystem::Reset. Effects therefore repeat run for run without
// taking numbers from the global Random that gameplay draws from.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Random.h"
#include "platform/render/Gradient.h"
#include "platform/render/Material.h"

namespace engine {

/// A constant, or a value drawn uniformly between two constants for each particle.
struct MinMaxFloat {
  float min = 0.0f;
  float max = 0.0f;
  MinMaxFloat(float value = 0.0f) : min(value), max(value) {}
  MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
  float Evaluate(float random01) const { return min + (max - min) * random01; }
  bool operator==(const MinMaxFloat&) const = default;
};

/// A colour, or one blended between two colours by a random fraction for each particle.
struct MinMaxColor {
  Color min = Color::white;
  Color max = Color::white;
  MinMaxColor(const Color& color = Color::white) : min(color), max(color) {}
  MinMaxColor(const Color& a, const Color& b) : min(a), max(b) {}
  Color Evaluate(float random01) const { return Color::LerpUnclamped(min, max, random01); }
  bool operator==(const MinMaxColor&) const = default;
};

struct Particle {
  Vector3 position{0.0f};  ///< in the system's simulation space
  Vector3 velocity{0.0f};
  Color startColor = Color::white;
  float startSize = 1.0f;
  float startLifetime = 1.0f;
  /// The particle dies at the step that takes this to 0 or below.
  float remainingLifetime = 1.0f;
  /// A number of its own, given when emitted (1, 2, 3... per system); 0 for particles handed in
  /// with SetParticles. Renderers that draw only some particles pick them by it.
  uint32_t randomSeed = 0;
  float age() const { return startLifetime - remainingLifetime; }
};

/// `count` particles at `time` seconds into each loop, then `cycles - 1` more times every
/// `repeatInterval` seconds (cycles 0 repeats for the rest of the loop).
struct ParticleBurst {
  float time = 0.0f;
  int count = 30;
  int cycles = 1;
  float repeatInterval = 0.01f;
};

enum class EParticleSimulationSpace { Local, World };
/// Shapes emit along the object's local +z (cone, hemisphere, box) or outward (sphere).
enum class EParticleShape { Sphere, Hemisphere, Cone, Box };
enum class EParticleStopBehavior { StopEmitting, StopEmittingAndClear };
enum class EParticleRenderMode { Billboard, Stretch, HorizontalBillboard, VerticalBillboard };

class ParticleSystem : public Component {
  ENGINE_COMPONENT(ParticleSystem)
 public:
  struct MainModule {
    float duration = 5.0f;
    bool looping = true;
    MinMaxFloat startLifetime{5.0f};
    MinMaxFloat startSpeed{5.0f};
    MinMaxFloat startSize{1.0f};
    MinMaxColor startColor;
    /// Times the world gravity (0, -9.81, 0).
    float gravityModifier = 0.0f;
    EParticleSimulationSpace simulationSpace = EParticleSimulationSpace::Local;
    float simulationSpeed = 1.0f;
    bool useUnscaledTime = false;
    /// Restart (cleared) each time the object is enabled.
    bool playOnAwake = true;
    int maxParticles = 1000;
  };
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;      ///< particles per second
    float rateOverDistance = 0.0f;   ///< particles per unit the object moves in the world
    std::vector<ParticleBurst> bursts;
  };
  struct ShapeModule {
    /// Off: every particle starts at the origin moving along +z.
    bool enabled = true;
    EParticleShape shapeType = EParticleShape::Cone;
    float radius = 1.0f;
    float angle = 25.0f;  ///< cone half-angle, degrees
    /// 0 emits from the surface (or rim), 1 from the whole volume (or disc).
    float radiusThickness = 1.0f;
    Vector3 boxSize{1.0f, 1.0f, 1.0f};
  };
  struct ColorOverLifetimeModule {
    bool enabled = false;
    Gradient color;  ///< multiplies the start colour over age / lifetime
  };
  struct SizeOverLifetimeModule {
    bool enabled = false;
    AnimationCurve size;  ///< multiplies the start size over age / lifetime
  };
  struct RendererSettings {
    /// Off: the system still simulates but is not drawn.
    bool enabled = true;
    std::shared_ptr<Material> material;  ///< null: "Particles/Additive", white
    EParticleRenderMode renderMode = EParticleRenderMode::Billboard;
    float lengthScale = 2.0f;    ///< stretched billboards: length per size
    float velocityScale = 0.0f;  ///< stretched billboards: extra length per unit of speed
  };

  ParticleSystem() = default;
  /// A copy has the settings, none of the particles, and is not playing.
  ParticleSystem(const ParticleSystem& other);
  ~ParticleSystem() override;

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  ColorOverLifetimeModule colorOverLifetime;
  SizeOverLifetimeModule sizeOverLifetime;
  RendererSettings renderer;
  uint32_t randomSeed = 0;
  bool useAutoRandomSeed = true;

  // [SECTION] Playback; withChildren also drives the systems on active children
  /// Starts emitting from the start of the loop; resumes a paused system; nothing while emitting.
  void Play(bool withChildren = true);
  /// Stops emitting; the particles already out live on unless asked to clear.
  void Stop(bool withChildren = true, EParticleStopBehavior behavior = EParticleStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  /// Emits `count` particles now, playing or not (up to maxParticles).
  void Emit(int count);

  /// True while emitting or while particles are alive.
  bool isPlaying() const { return playing_ && !paused_; }
  bool isEmitting() const { return emitting_ && !paused_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_ && !paused_; }
  /// Seconds into the current loop.
  float time() const { return loopTime_; }

  // [SECTION] Particles
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  /// Copies the live particles into `out` and returns how many.
  int GetParticles(std::vector<Particle>& out) const;
  /// Replaces the live particles with the first `count` of `particles` (all when -1), at most
  /// maxParticles; the system counts as playing while any are alive.
  void SetParticles(const std::vector<Particle>& particles, int count = -1);
  Color CurrentColor(const Particle& particle) const;
  float CurrentSize(const Particle& particle) const;
  Vector3 WorldPosition(const Particle& particle) const;
  Bounds bounds() const;

  // [SECTION] Stepping
  /// Advances by `seconds` of particle time (simulation speed not applied).
  void Simulate(float seconds);
  /// The render step's call: the frame's time times the simulation speed, unless paused.
  void Advance(float gameDeltaTime, float realDeltaTime);
  /// The auto seeds start again from the first (a new run, in tests).
  static void ResetAutoSeeds();

  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<ParticleSystem*> Targets(bool withChildren);
  void StartPlaying();
  void Seed();
  float Draw();
  void EmitNow(int count);
  void EmitWindow(float from, float seconds);
  int BurstCountIn(float from, float to) const;

  std::vector<Particle> particles_;
  std::optional<SeededRandom> random_;
  bool playing_ = false;
  bool emitting_ = false;
  bool paused_ = false;
  float loopTime_ = 0.0f;
  uint32_t emitted_ = 0;
  double rateRemainder_ = 0.0;
  double distanceRemainder_ = 0.0;
  std::optional<Vector3> lastEmitterPosition_;
};

}  // namespace engine
