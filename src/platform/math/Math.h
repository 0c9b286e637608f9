// Math: vectors, quaternions and matrices over GLM, with the game's conventions.
//
// Axes: x right, y up, z forward (depth). Angles are in degrees unless a name says
// radians. Quaternion products are ordinary: a positive turn about y takes forward to
// right, a positive turn about x takes forward to down. Euler angles (x, y, z) apply
// z first, then x, then y (q = qy * qx * qz) and read back in [0, 360).
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

// [SECTION] Scalars

namespace Mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
/// The smallest positive float (a denormal), for "strictly greater than zero" tests.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

inline constexpr float Abs(float f) { return f < 0.0f ? -f : f; }
inline constexpr int Abs(int i) { return i < 0 ? -i : i; }
inline constexpr float Min(float a, float b) { return a < b ? a : b; }
inline constexpr float Max(float a, float b) { return a > b ? a : b; }
inline constexpr int Min(int a, int b) { return a < b ? a : b; }
inline constexpr int Max(int a, int b) { return a > b ? a : b; }
/// +1 for zero and positive values, -1 for negative ones.
inline constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

inline constexpr float Clamp(float value, float min, float max) {
  return value < min ? min : (value > max ? max : value);
}
inline constexpr int Clamp(int value, int min, int max) {
  return value < min ? min : (value > max ? max : value);
}
inline constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

inline constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
/// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
inline constexpr float InverseLerp(float a, float b, float value) {
  return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}
/// Hermite ease between from and to, t clamped to [0, 1].
inline constexpr float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}
inline constexpr float MoveTowards(float current, float target, float maxDelta) {
  if (Abs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

inline float Sqrt(float f) { return std::sqrt(f); }
inline float Pow(float f, float p) { return std::pow(f, p); }
inline float Exp(float f) { return std::exp(f); }
inline float Log(float f) { return std::log(f); }
inline float Log(float f, float base) { return std::log(f) / std::log(base); }
inline float Log10(float f) { return std::log10(f); }
inline float Sin(float radians) { return std::sin(radians); }
inline float Cos(float radians) { return std::cos(radians); }
inline float Tan(float radians) { return std::tan(radians); }
inline float Asin(float f) { return std::asin(f); }
inline float Acos(float f) { return std::acos(f); }
inline float Atan(float f) { return std::atan(f); }
inline float Atan2(float y, float x) { return std::atan2(y, x); }
inline float Floor(float f) { return std::floor(f); }
inline float Ceil(float f) { return std::ceil(f); }
inline int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }
inline int CeilToInt(float f) { return static_cast<int>(std::ceil(f)); }
/// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
float Round(float f);
inline int RoundToInt(float f) { return static_cast<int>(Round(f)); }
/// Remainder with the dividend's sign (std::fmod): Fmod(-1, 360) == -1.
inline float Fmod(float a, float b) { return std::fmod(a, b); }

/// Equal within a millionth of the larger magnitude (or a few denormals near zero).
bool Approximately(float a, float b);
/// t wrapped into [0, length]: Repeat(-1, 360) == 359.
float Repeat(float t, float length);
/// t bounced between 0 and length.
float PingPong(float t, float length);
/// Angle in [0, 360): NormalizeAngle360(-90) == 270, never exactly 360.
float NormalizeAngle360(float degrees);
/// Shortest signed difference from current to target, in (-180, 180].
float DeltaAngle(float current, float target);
/// Lerp along the shorter way round; t clamped.
float LerpAngle(float a, float b, float t);
float MoveTowardsAngle(float current, float target, float maxDelta);
/// Critically damped spring towards target; velocity is carried between calls.
/// Never passes the target. deltaTime <= 0 leaves everything unchanged.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float maxSpeed, float deltaTime);

}  // namespace Mathf

// [SECTION] Two-component vectors (screen and UI space)

namespace Vec2 {

inline constexpr Vector2 Zero{0.0f, 0.0f};
inline constexpr Vector2 One{1.0f, 1.0f};
inline constexpr Vector2 Up{0.0f, 1.0f};
inline constexpr Vector2 Down{0.0f, -1.0f};
inline constexpr Vector2 Left{-1.0f, 0.0f};
inline constexpr Vector2 Right{1.0f, 0.0f};

inline float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
inline float SqrMagnitude(const Vector2& v) { return Dot(v, v); }
inline float Magnitude(const Vector2& v) { return std::sqrt(SqrMagnitude(v)); }
inline float Distance(const Vector2& a, const Vector2& b) { return Magnitude(b - a); }
/// Unit vector, or zero when the length is below 1e-5.
Vector2 Normalized(const Vector2& v);
inline Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) { return a + (b - a) * t; }
inline Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
Vector2 ClampMagnitude(const Vector2& v, float maxLength);
/// Unsigned angle in degrees; 0 when either vector is shorter than 1e-5.
float Angle(const Vector2& from, const Vector2& to);
/// Angle in degrees, positive counter-clockwise (from x towards y).
float SignedAngle(const Vector2& from, const Vector2& to);

}  // namespace Vec2

// [SECTION] Three-component vectors

namespace Vec3 {

inline constexpr Vector3 Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 One{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Back{0.0f, 0.0f, -1.0f};

inline float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float SqrMagnitude(const Vector3& v) { return Dot(v, v); }
inline float Magnitude(const Vector3& v) { return std::sqrt(SqrMagnitude(v)); }
inline float Distance(const Vector3& a, const Vector3& b) { return Magnitude(b - a); }
/// Unit vector, or zero when the length is below 1e-5.
Vector3 Normalized(const Vector3& v);
inline Vector3 Scale(const Vector3& a, const Vector3& b) { return a * b; }
inline Vector3 Min(const Vector3& a, const Vector3& b) {
  return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
}
inline Vector3 Max(const Vector3& a, const Vector3& b) {
  return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
}
inline Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

/// Steps towards target by at most maxDistanceDelta, landing on it exactly.
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
/// The component of v along onNormal (need not be unit); zero for a zero normal.
Vector3 Project(const Vector3& v, const Vector3& onNormal);
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
/// Mirror of direction about the plane with the given unit normal.
Vector3 Reflect(const Vector3& direction, const Vector3& normal);
/// A unit vector at right angles to v (v need not be unit; any non-zero v).
Vector3 AnyPerpendicular(const Vector3& v);

/// Unsigned angle in degrees, in [0, 180]; 0 when either vector is shorter than 1e-5
/// (too short for Normalized to give a direction).
float Angle(const Vector3& from, const Vector3& to);
/// Angle in degrees, positive when turning from -> to is a positive turn about axis
/// (SignedAngle(Forward, Right, Up) == +90). Exactly opposite vectors give +180.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
/// Turns current's direction towards target's by at most maxRadiansDelta and moves its
/// length towards target's by at most maxMagnitudeDelta. With a zero vector it moves
/// in a straight line (MoveTowards by maxMagnitudeDelta).
Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                      float maxMagnitudeDelta);
/// Spherical interpolation: direction by angle, length linearly. t clamped.
Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t);
/// Critically damped spring towards target; velocity is carried between calls.
/// Never passes the target. deltaTime <= 0 leaves everything unchanged.
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float maxSpeed, float deltaTime);

}  // namespace Vec3

// [SECTION] Quaternions

namespace Quat {

inline constexpr Quaternion Identity{1.0f, 0.0f, 0.0f, 0.0f};  // GLM order: w, x, y, z

inline float Dot(const Quaternion& a, const Quaternion& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
/// Unit quaternion; identity for a (near) zero one.
Quaternion Normalize(const Quaternion& q);
/// The opposite rotation (the conjugate over the squared norm).
Quaternion Inverse(const Quaternion& q);
inline Vector3 Rotate(const Quaternion& q, const Vector3& v) { return q * v; }

/// Turn of the given degrees about axis (need not be unit); identity for a zero axis.
Quaternion AngleAxis(float degrees, const Vector3& axis);
/// Rotation angle in degrees (0..360) and unit axis; axis is Right for no rotation.
void ToAngleAxis(const Quaternion& q, float& degrees, Vector3& axis);
/// z first, then x, then y: Euler(x, y, z) == AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward).
Quaternion Euler(float x, float y, float z);
inline Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
/// Euler angles of q, each in [0, 360), x read within [0, 90] or [270, 360). At gimbal
/// lock (x = +-90, to within about 0.0006 degrees) z is read as 0 and the whole turn about
/// the vertical goes to y; near it the angles still rebuild q to float precision.
Vector3 EulerAngles(const Quaternion& q);

/// Rotation whose forward is `forward` and whose up is as close to `up` as it can be.
/// A zero forward gives identity; a forward parallel to up gives the shortest turn
/// from Forward to it.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vec3::Up);
/// Shortest rotation taking direction from onto direction to.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);

/// Angle in degrees between two rotations; 0 when |dot| > 0.999999.
float Angle(const Quaternion& a, const Quaternion& b);
/// Turns from towards to by at most maxDegrees; returns `to` itself once within reach.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
/// Shortest-path spherical interpolation; t clamped to [0, 1].
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
/// Normalised linear interpolation along the shorter path; t clamped.
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);

}  // namespace Quat

// [SECTION] Matrices

namespace Mat4 {

inline const Matrix4 Identity{1.0f};

/// Translation * rotation * scale: scales first, then rotates, then moves.
Matrix4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
/// Inverse of TRS(position, rotation, scale); a zero scale component maps to zero.
Matrix4 InverseTRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
Matrix4 Inverse(const Matrix4& m);
/// Full projective transform of a point (divides by w when w is not 0 or 1).
Vector3 MultiplyPoint(const Matrix4& m, const Vector3& point);
/// Affine transform of a point, ignoring the bottom row.
Vector3 MultiplyPoint3x4(const Matrix4& m, const Vector3& point);
/// Transforms a direction: rotation and scale, no translation.
Vector3 MultiplyVector(const Matrix4& m, const Vector3& vector);

}  // namespace Mat4

// [SECTION] Shapes

struct Ray {
  Vector3 origin{0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};

  Ray() = default;
  /// The direction is normalised.
  Ray(const Vector3& origin, const Vector3& direction);
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// The points p with Dot(normal, p) + distance == 0; normal is unit.
struct Plane {
  Vector3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;

  Plane() = default;
  Plane(const Vector3& normal, const Vector3& pointOnPlane);
  Plane(const Vector3& normal, float distance);
  /// Through three points, normal along Cross(b - a, c - a).
  Plane(const Vector3& a, const Vector3& b, const Vector3& c);

  /// Signed: positive on the side the normal points to.
  float GetDistanceToPoint(const Vector3& point) const { return Vec3::Dot(normal, point) + distance; }
  bool GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0f; }
  Vector3 ClosestPointOnPlane(const Vector3& point) const { return point - normal * GetDistanceToPoint(point); }
  /// True when the ray meets the plane ahead of its origin. enter is the signed distance
  /// along the ray (negative when the plane is behind) and 0 when the ray is parallel.
  bool Raycast(const Ray& ray, float& enter) const;
};

/// Axis-aligned box: centre and half-size.
struct Bounds {
  Vector3 center{0.0f};
  Vector3 extents{0.0f};

  static Bounds FromMinMax(const Vector3& min, const Vector3& max);
  static Bounds FromCenterSize(const Vector3& center, const Vector3& size) { return {center, size * 0.5f}; }

  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.0f; }
  void SetMinMax(const Vector3& min, const Vector3& max);
  void Encapsulate(const Vector3& point);
  void Encapsulate(const Bounds& other);
  /// Grows the size (not the extents) by amount on every axis.
  void Expand(float amount) { extents += Vector3(amount * 0.5f); }
  /// Inclusive of the faces.
  bool Contains(const Vector3& point) const;
  /// Inclusive: boxes that touch intersect.
  bool Intersects(const Bounds& other) const;
  Vector3 ClosestPoint(const Vector3& point) const;
  float SqrDistance(const Vector3& point) const;
  /// Nearest entry distance along the ray (0 when the origin is inside).
  bool IntersectRay(const Ray& ray, float& distance) const;
};

/// Screen-space rectangle from its minimum corner.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  static Rect MinMaxRect(float xMin, float yMin, float xMax, float yMax) {
    return {xMin, yMin, xMax - xMin, yMax - yMin};
  }

  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 position() const { return {x, y}; }
  Vector2 size() const { return {width, height}; }
  Vector2 min() const { return {xMin(), yMin()}; }
  Vector2 max() const { return {xMax(), yMax()}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  /// Half-open: the minimum edges are inside, the maximum edges are not.
  bool Contains(const Vector2& point) const;
  /// True when the interiors share some area (touching edges do not overlap).
  bool Overlaps(const Rect& other) const;
  bool operator==(const Rect&) const = default;
};

}  // namespace engine
