// Random: the global xorshift128 source and the seeded subtractive generator.
#include "platform/math/Random.h"

#include <cmath>

namespace engine {

// [SECTION] Global source

void Random::InitState(std::uint32_t seed) {
  state_ = Seeded(seed);
}

void Random::SetState(const State& state) {
  const bool allZero = (state.s0 | state.s1 | state.s2 | state.s3) == 0;
  state_ = allZero ? Seeded(kDefaultSeed) : state;
}

// Marsaglia's xorshift128 (Xorshift RNGs, 2003), period 2^128 - 1.
std::uint32_t Random::NextBits() {
  std::uint32_t t = state_.s0 ^ (state_.s0 << 11);
  state_.s0 = state_.s1;
  state_.s1 = state_.s2;
  state_.s2 = state_.s3;
  state_.s3 = state_.s3 ^ (state_.s3 >> 19) ^ t ^ (t >> 8);
  return state_.s3;
}

float Random::Value() {
  // The top 24 bits over 2^24 - 1: 0 and 1 are both reachable, every step exact in a float.
  return static_cast<float>(NextBits() >> 8) / 16777215.0f;
}

float Random::Range(float a, float b) {
  const float value = a + (b - a) * Value();
  // Rounding in a + (b - a) can step one ulp past b; keep the promise of [a, b].
  const float lo = Mathf::Min(a, b);
  const float hi = Mathf::Max(a, b);
  return Mathf::Clamp(value, lo, hi);
}

int Random::Range(int a, int b) {
  if (b <= a) return a;
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  // Scale 32 random bits onto the span: one draw per call, bias below span / 2^32.
  const std::uint64_t offset = (static_cast<std::uint64_t>(NextBits()) * span) >> 32;
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(offset));
}

Vector3 Random::OnUnitSphere() {
  // Archimedes: height uniform in [-1, 1] and longitude uniform give a uniform sphere.
  const float z = Range(-1.0f, 1.0f);
  const float longitude = Value() * 2.0f * Mathf::PI;
  const float ring = std::sqrt(Mathf::Max(0.0f, 1.0f - z * z));
  return {ring * std::cos(longitude), ring * std::sin(longitude), z};
}

Vector3 Random::InsideUnitSphere() {
  // The cube root spreads radii so that equal volumes get equal chances.
  const Vector3 direction = OnUnitSphere();
  return direction * std::cbrt(Value());
}

Vector2 Random::InsideUnitCircle() {
  const float angle = Value() * 2.0f * Mathf::PI;
  const float radius = std::sqrt(Value());
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

Quaternion Random::RotationUniform() {
  // Shoemake, Uniform random rotations (Graphics Gems III).
  const float u1 = Value();
  const float u2 = Value() * 2.0f * Mathf::PI;
  const float u3 = Value() * 2.0f * Mathf::PI;
  const float a = std::sqrt(1.0f - u1);
  const float b = std::sqrt(u1);
  return Quat::Normalize(Quaternion(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

Color Random::ColorHSV(float hueMin, float hueMax, float saturationMin, float saturationMax, float valueMin,
                       float valueMax, float alphaMin, float alphaMax) {
  const float h = Range(hueMin, hueMax);
  const float s = Range(saturationMin, saturationMax);
  const float v = Range(valueMin, valueMax);
  Color color = Color::HSVToRGB(h, s, v);
  color.a = Range(alphaMin, alphaMax);
  return color;
}

// [SECTION] Seeded subtractive generator

namespace {

// 32-bit two's-complement arithmetic that wraps instead of overflowing, so every machine
// computes the same table even for seeds whose mixing overflows.
std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

SeededRandom::SeededRandom(std::int32_t seed) {
  const std::int32_t magnitude = seed == INT32_MIN ? INT32_MAX : (seed < 0 ? -seed : seed);
  std::int32_t mj = kSeedMix - magnitude;
  seeds_[55] = mj;
  std::int32_t mk = 1;
  // Fill the table in the order 21, 42, 8, 29, ... so neighbours are far apart in time.
  for (int i = 1; i < 55; ++i) {
    const int index = (21 * i) % 55;
    seeds_[index] = mk;
    mk = WrapSub(mj, mk);
    if (mk < 0) mk = WrapAdd(mk, kModulus);
    mj = seeds_[index];
  }
  // Four warm-up passes stir the seed through the whole table.
  for (int pass = 1; pass < 5; ++pass) {
    for (int i = 1; i < 56; ++i) {
      seeds_[i] = WrapSub(seeds_[i], seeds_[1 + (i + 30) % 55]);
      if (seeds_[i] < 0) seeds_[i] = WrapAdd(seeds_[i], kModulus);
    }
  }
}

std::int32_t SeededRandom::InternalSample() {
  if (++next_ >= 56) next_ = 1;
  if (++nextLagged_ >= 56) nextLagged_ = 1;
  std::int32_t result = WrapSub(seeds_[next_], seeds_[nextLagged_]);
  if (result == kModulus) --result;
  if (result < 0) result = WrapAdd(result, kModulus);
  seeds_[next_] = result;
  return result;
}

// Two draws: one for the magnitude and one for the sign, spread over the doubled range.
double SeededRandom::SampleForLargeRange() {
  std::int32_t result = InternalSample();
  const bool negative = InternalSample() % 2 == 0;
  if (negative) result = -result;
  double d = result;
  d += kModulus - 1;
  d /= 2.0 * kModulus - 1.0;
  return d;
}

int SeededRandom::Next() {
  return InternalSample();
}

int SeededRandom::Next(int maxExclusive) {
  const double sample = Sample();
  if (maxExclusive <= 0) return 0;
  return static_cast<int>(sample * maxExclusive);
}

int SeededRandom::Next(int minInclusive, int maxExclusive) {
  const std::int64_t range = static_cast<std::int64_t>(maxExclusive) - minInclusive;
  if (range <= INT32_MAX) {
    const double sample = Sample();
    if (range <= 0) return minInclusive;
    return static_cast<int>(sample * static_cast<double>(range)) + minInclusive;
  }
  const double sample = SampleForLargeRange();
  return static_cast<int>(static_cast<std::int64_t>(sample * static_cast<double>(range)) + minInclusive);
}

double SeededRandom::NextDouble() {
  return Sample();
}

float SeededRandom::NextFloat() {
  // Doubles just below 1 round to 1.0f; the largest float below 1 keeps the range open.
  constexpr float kBelowOne = 1.0f - 1.0f / 16777216.0f;
  const float f = static_cast<float>(Sample());
  return f < 1.0f ? f : kBelowOne;
}

}  // namespace engine
