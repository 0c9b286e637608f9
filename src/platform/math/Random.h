// Random: the game's one global random source, and the seeded generator that peers share.
#pragma once
#include <cstdint>

#include "platform/math/Color.h"
#include "platform/math/Math.h"

namespace engine {

/// One global xorshift128 source for gameplay variety (spawn jitter, effects, loot rolls).
/// Its state can be saved and restored to repeat a run. Not thread-safe: use it from the
/// main thread only. At start-up it is seeded as InitState(Random::kDefaultSeed), so runs
/// repeat unless the host seeds it (from the clock, say) at start.
class Random {
 public:
  struct State {
    std::uint32_t s0, s1, s2, s3;
    bool operator==(const State&) const = default;
  };

  static constexpr std::uint32_t kDefaultSeed = 0;

  /// Word k (k = 1..4) of the state is Mix(seed + k * 0x9E3779B9), where Mix is the
  /// MurmurHash3 32-bit finaliser: neighbouring seeds give unrelated states, and since Mix
  /// is a bijection with Mix(0) == 0, at most one word can be zero.
  static void InitState(std::uint32_t seed);
  static State GetState() { return state_; }
  /// Restores a state from GetState; the numbers that followed it come again. An all-zero
  /// state (which xorshift cannot leave) is replaced by InitState(kDefaultSeed).
  static void SetState(const State& state);

  /// Uniform in [0, 1], both ends included (24 bits of resolution).
  static float Value();
  /// Uniform between a and b, both included, in either order: a + (b - a) * Value().
  static float Range(float a, float b);
  /// Uniform integer in [a, b), exclusive of b; a itself when b <= a.
  static int Range(int a, int b);

  /// Uniform inside the ball of radius 1.
  static Vector3 InsideUnitSphere();
  /// Uniform on the sphere of radius 1.
  static Vector3 OnUnitSphere();
  /// Uniform inside the disc of radius 1.
  static Vector2 InsideUnitCircle();
  /// Uniform over all orientations.
  static Quaternion RotationUniform();
  /// Colour with hue, saturation, value and alpha drawn from the given ranges (in that order).
  static Color ColorHSV(float hueMin = 0.0f, float hueMax = 1.0f, float saturationMin = 0.0f,
                        float saturationMax = 1.0f, float valueMin = 0.0f, float valueMax = 1.0f,
                        float alphaMin = 1.0f, float alphaMax = 1.0f);

 private:
  static constexpr std::uint32_t Mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
  }
  static constexpr State Seeded(std::uint32_t seed) {
    constexpr std::uint32_t kGolden = 0x9E3779B9u;
    return {Mix(seed + kGolden), Mix(seed + 2u * kGolden), Mix(seed + 3u * kGolden), Mix(seed + 4u * kGolden)};
  }
  static std::uint32_t NextBits();

  static inline State state_ = Seeded(kDefaultSeed);
};

/// A generator object that gives the same numbers for the same seed on every machine, so
/// peers that share a seed make the same choices. It is the classic subtractive generator
/// (Knuth, The Art of Computer Programming vol. 2, 3.6) in the widely used variant that
/// keeps 55 numbers in a 56-entry table, reads them with a lag of 21 and folds the seed in
/// through 161803398: a seed gives the same sequence as the "Random(seed)" class of the
/// platforms that ship that variant. Integer arithmetic only, wrapping like 32-bit ints.
/// Every call draws one number from the sequence, even one that returns its lower bound
/// for an empty range, so peers stay in step; Next(min, max) over a range wider than
/// INT32_MAX draws two.
class SeededRandom {
 public:
  explicit SeededRandom(std::int32_t seed);

  /// Uniform in [0, INT32_MAX).
  int Next();
  /// Uniform in [0, maxExclusive); 0 when maxExclusive <= 0.
  int Next(int maxExclusive);
  /// Uniform in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
  int Next(int minInclusive, int maxExclusive);
  /// Uniform in [0, 1), in steps of 1 / INT32_MAX.
  double NextDouble();
  /// NextDouble as a float, kept below 1.
  float NextFloat();

 private:
  static constexpr std::int32_t kModulus = 2147483647;  // INT32_MAX
  static constexpr std::int32_t kSeedMix = 161803398;

  std::int32_t InternalSample();
  double Sample() { return InternalSample() * (1.0 / kModulus); }
  double SampleForLargeRange();

  std::int32_t seeds_[56] = {};
  int next_ = 0;
  int nextLagged_ = 21;
};

}  // namespace engine
