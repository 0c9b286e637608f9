// Math: out-of-line definitions of the scalar, vector, quaternion, matrix and shape helpers.
#include "platform/math/Math.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {

namespace {

// Below this length a vector has no usable direction.
constexpr float kNormalizeEpsilon = 1e-5f;
// Squared kNormalizeEpsilon: shorter vectors have no direction to measure angles from.
constexpr float kNormalizeEpsilonSqr = kNormalizeEpsilon * kNormalizeEpsilon;

}  // namespace

// [SECTION] Scalars

namespace Mathf {

// Rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3, which is
// odd, so it gives -2.
float Round(float f) {
  const float lower = std::floor(f);
  const float fraction = f - lower;
  if (fraction < 0.5f) return lower;
  if (fraction > 0.5f) return lower + 1.0f;
  return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

// The tolerance grows with the larger operand, about 0.001 at 1000. The Epsilon term keeps it
// above zero when both values are at or near zero, where a purely relative test would fail.
bool Approximately(float a, float b) {
  return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

// Using floor wraps negative values upwards: t = -1 with length 3 gives 2. The clamp removes
// rounding spill at the ends. The length must be positive, as it is a divisor.
float Repeat(float t, float length) {
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Folds a sawtooth of twice the length into a triangle wave: with length 3, t = 4 is 1 past the
// peak and gives 2.
float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  return length - Abs(t - length);
}

float NormalizeAngle360(float degrees) {
  // fmod keeps the sign of its input, so -90 stays -90 here and needs the shift to 270.
  float result = std::fmod(degrees, 360.0f);
  if (result < 0.0f) result += 360.0f;
  // A tiny negative remainder rounds up to 360 when shifted; that is 0 on the circle.
  if (result >= 360.0f) result = 0.0f;
  return result + 0.0f;  // turns -0 into +0
}

// Gives the shortest signed turn, above -180 and up to 180. From 350 to 10 the raw difference -340
// wraps to 20. Exactly opposite angles give +180.
float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
float LerpAngle(float a, float b, float t) {
  return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  // Within reach the target is returned as the caller wrote it: from 350 to 20 with a limit of 40
  // the result is 20, not 380.
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

// The critically damped spring of Game Programming Gems 4 (ch. 1.10): the exponential
// decay is approximated by a Pade-style polynomial that stays stable for large steps.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  // With no time passed, both the value and the velocity stay as they were.
  if (deltaTime <= 0.0f) return current;
  // The floor keeps omega finite when smoothTime is zero or negative.
  smoothTime = Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float originalTarget = target;
  // Speed is limited by pulling the working target closer. From 0 to 100 with maxSpeed 10 and
  // smoothTime 0.5, the spring sees a target only 5 away.
  const float maxChange = maxSpeed * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  // The caller must keep velocity between calls, since it carries the spring's motion from one
  // step to the next.
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Tests against the real target, not the pulled-in one: if the step passed it, land on it and
  // stop, so the spring doesn't swing back.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    velocity = 0.0f;
  }
  return output;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float maxSpeed, float deltaTime) {
  // Replaces the target by its nearest equivalent, so 350 towards 10 aims for 370 and passes
  // through 360 rather than turning back. The result may lie outside 0 to 360.
  target = current + DeltaAngle(current, target);
  return SmoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

}  // namespace Mathf

// [SECTION] Two-component vectors

namespace Vec2 {

Vector2 Normalized(const Vector2& v) {
  const float length = Magnitude(v);
  return length > kNormalizeEpsilon ? v / length : Zero;
}

Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
  const Vector2 delta = target - current;
  const float distance = Magnitude(delta);
  // The zero test protects the division below. A negative step skips the arrival test and moves
  // away from the target: from 0 towards 10 by -2 gives -2.
  if (distance == 0.0f || (maxDistanceDelta >= 0.0f && distance <= maxDistanceDelta)) return target;
  return current + delta / distance * maxDistanceDelta;
}

Vector2 ClampMagnitude(const Vector2& v, float maxLength) {
  const float sqr = SqrMagnitude(v);
  // Comparing squares saves the root for vectors that are short enough. A zero vector also leaves
  // here, before the division.
  if (sqr <= maxLength * maxLength) return v;
  return v / std::sqrt(sqr) * maxLength;
}

float Angle(const Vector2& from, const Vector2& to) {
  const float fromSqr = SqrMagnitude(from);
  const float toSqr = SqrMagnitude(to);
  if (fromSqr < kNormalizeEpsilonSqr || toSqr < kNormalizeEpsilonSqr) return 0.0f;
  const float denominator = std::sqrt(fromSqr * toSqr);
  // Rounding can push the cosine of parallel vectors slightly past 1, where acos would return NaN.
  const float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
  return std::acos(cosine) * Mathf::Rad2Deg;
}

// Counter-clockwise turns are positive with y up: from (1, 0) to (0, 1) crossZ is 1, so the angle
// is +90.
float SignedAngle(const Vector2& from, const Vector2& to) {
  const float crossZ = from.x * to.y - from.y * to.x;
  return Angle(from, to) * Mathf::Sign(crossZ);
}

}  // namespace Vec2

// [SECTION] Three-component vectors

namespace Vec3 {

Vector3 Normalized(const Vector3& v) {
  const float length = Magnitude(v);
  return length > kNormalizeEpsilon ? v / length : Zero;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
  const Vector3 delta = target - current;
  const float distance = Magnitude(delta);
  // Returning the target itself makes arrival exact, so callers can compare for equality. As in
  // Vec2, a negative step moves away.
  if (distance == 0.0f || (maxDistanceDelta >= 0.0f && distance <= maxDistanceDelta)) return target;
  return current + delta / distance * maxDistanceDelta;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
  const float sqr = SqrMagnitude(v);
  if (sqr <= maxLength * maxLength) return v;
  return v / std::sqrt(sqr) * maxLength;
}

// Dividing by the squared length means onNormal needn't be a unit vector: (3, 4, 0) onto (2, 0, 0)
// is 6 / 4 times (2, 0, 0), or (3, 0, 0).
Vector3 Project(const Vector3& v, const Vector3& onNormal) {
  const float sqr = SqrMagnitude(onNormal);
  if (sqr < Mathf::Epsilon) return Zero;
  return onNormal * (Dot(v, onNormal) / sqr);
}

// A zero normal projects to zero, so v then comes back unchanged.
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
  return v - Project(v, planeNormal);
}

// The normal must have unit length, as it isn't normalised here. (1, -1, 0) off (0, 1, 0) gives
// (1, 1, 0).
Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
  return direction - 2.0f * Dot(normal, direction) * normal;
}

Vector3 AnyPerpendicular(const Vector3& v) {
  // Cross with the axis least aligned with v, so the result is never short.
  const Vector3 a = glm::abs(v);
  const Vector3 other = (a.x <= a.y && a.x <= a.z) ? Right : (a.y <= a.z ? Up : Forward);
  // A zero v has no perpendicular and gives Zero.
  return Normalized(Cross(v, other));
}

float Angle(const Vector3& from, const Vector3& to) {
  const float fromSqr = SqrMagnitude(from);
  const float toSqr = SqrMagnitude(to);
  if (fromSqr < kNormalizeEpsilonSqr || toSqr < kNormalizeEpsilonSqr) return 0.0f;
  const float denominator = std::sqrt(fromSqr * toSqr);
  const float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
  return std::acos(cosine) * Mathf::Rad2Deg;
}

// The axis only decides the sign; the size is the full angle between the vectors, not the angle
// seen along the axis.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

namespace {

// Turns unit vector `from` by `radians` in the plane it shares with unit vector `to`
// (any plane when they are opposite).
Vector3 TurnTowards(const Vector3& from, const Vector3& to, float radians) {
  Vector3 axis = Cross(from, to);
  // The threshold is a squared sine, so the fallback covers vectors within about a millionth of a
  // radian of parallel or opposite, where the cross product is too short to give a reliable axis.
  axis = SqrMagnitude(axis) > 1e-12f ? axis / Magnitude(axis) : AnyPerpendicular(from);
  return glm::angleAxis(radians, axis) * from;
}

}  // namespace

Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                      float maxMagnitudeDelta) {
  const float currentLength = Magnitude(current);
  const float targetLength = Magnitude(target);
  // A vector with almost no length has no direction to turn, so this moves in a straight line and
  // the angle limit doesn't apply.
  if (currentLength < kNormalizeEpsilon || targetLength < kNormalizeEpsilon) {
    return MoveTowards(current, target, maxMagnitudeDelta);
  }
  const Vector3 from = current / currentLength;
  const Vector3 to = target / targetLength;
  // Length and direction change independently, each under its own limit. From (1, 0, 0) to (0, 3,
  // 0) with limits of 45 degrees in radians and 1, the result has length 2 and points halfway
  // between.
  const float length = Mathf::MoveTowards(currentLength, targetLength, maxMagnitudeDelta);
  const float radians = std::acos(Mathf::Clamp(Dot(from, to), -1.0f, 1.0f));
  // Stops at the target direction instead of turning past it.
  if (radians <= maxRadiansDelta) return to * length;
  return TurnTowards(from, to, maxRadiansDelta) * length;
}

Vector3 SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
  const float lengthA = Magnitude(a);
  const float lengthB = Magnitude(b);
  // Without two usable directions there is no arc to follow, so blend in a straight line.
  if (lengthA < kNormalizeEpsilon || lengthB < kNormalizeEpsilon) return LerpUnclamped(a, b, t);
  const Vector3 from = a / lengthA;
  const Vector3 to = b / lengthB;
  const float radians = std::acos(Mathf::Clamp(Dot(from, to), -1.0f, 1.0f));
  // Length is blended linearly while the direction turns at a steady rate: halfway from (2, 0, 0)
  // to (0, 4, 0) is a vector of length 3 at 45 degrees.
  const float length = Mathf::LerpUnclamped(lengthA, lengthB, t);
  return TurnTowards(from, to, radians * t) * length;
}

Vector3 Slerp(const Vector3& a, const Vector3& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float maxSpeed, float deltaTime) {
  if (deltaTime <= 0.0f) return current;
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vector3 originalTarget = target;
  // The same spring as Mathf::SmoothDamp, but the limit applies to the length of the offset.
  // Clamping each component separately would bend the path.
  const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
  const Vector3 clampedTarget = current - change;
  const Vector3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  Vector3 output = clampedTarget + (change + temp) * decay;
  // A positive dot product means the output lies beyond the target as seen from the start, so it
  // snaps there and stops.
  if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    velocity = Zero;
  }
  return output;
}

}  // namespace Vec3

// [SECTION] Quaternions

namespace Quat {

namespace {

// Dot products above this are the same rotation for Angle and RotateTowards.
constexpr float kSameRotationDot = 0.999999f;
// Above this the slerp weights lose precision, and a normalised lerp is as good.
constexpr float kSlerpLinearDot = 0.9995f;
// cos(x) below this (x within about 0.0006 degrees of +-90) is gimbal lock for reading
// Euler angles back: z is then pure rounding noise and is read as 0.
constexpr double kGimbalCosine = 1e-5;

}  // namespace

Quaternion Normalize(const Quaternion& q) {
  const float length = std::sqrt(Dot(q, q));
  // A zero or non-finite quaternion can't be scaled to unit length; Identity keeps NaN out of
  // later rotations.
  if (length < 1e-10f || !std::isfinite(length)) return Identity;
  return Quaternion(q.w / length, q.x / length, q.y / length, q.z / length);
}

Quaternion Inverse(const Quaternion& q) {
  // glm divides the conjugate by the squared length, so q needn't be normalised, but it must not
  // be zero.
  return glm::inverse(q);
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  const float length = Vec3::Magnitude(axis);
  // Without an axis there is nothing to turn about. Other axes are scaled to unit length below, as
  // glm::angleAxis expects.
  if (length < kNormalizeEpsilon) return Identity;
  return glm::angleAxis(degrees * Mathf::Deg2Rad, axis / length);
}

void ToAngleAxis(const Quaternion& q, float& degrees, Vector3& axis) {
  const Quaternion n = Normalize(q);
  const float w = Mathf::Clamp(n.w, -1.0f, 1.0f);
  // w is the cosine of half the angle, so the result spans 0 to 360, and a negative w reads as
  // more than 180.
  degrees = 2.0f * std::acos(w) * Mathf::Rad2Deg;
  const float s = std::sqrt(Mathf::Max(0.0f, 1.0f - w * w));
  // The vector part is the axis times the sine of the half angle. Near no turn that sine vanishes
  // and any axis would do, so Right is returned.
  axis = s > 1e-6f ? Vector3(n.x, n.y, n.z) / s : Vec3::Right;
}

Quaternion Euler(float x, float y, float z) {
  const Quaternion qx = glm::angleAxis(x * Mathf::Deg2Rad, Vec3::Right);
  const Quaternion qy = glm::angleAxis(y * Mathf::Deg2Rad, Vec3::Up);
  const Quaternion qz = glm::angleAxis(z * Mathf::Deg2Rad, Vec3::Forward);
  // The rightmost factor acts first: z, then x, then y. EulerAngles depends on this order, so both
  // must change together.
  return qy * qx * qz;
}

// With R = Ry(y) * Rx(x) * Rz(z) and s = sin x, c = cos x, the matrix entries give:
//   R12 = -s,  R10 = c sin z,  R11 = c cos z,
//   R01 - R20 = (1 + s) sin(y - z),  R00 + R21 = (1 + s) cos(y - z),
//   R01 + R20 = -(1 - s) sin(y + z), R00 - R21 = (1 - s) cos(y + z).
// Near x = +-90 the split between y and z is lost in rounding, but y - z (or y + z) stays
// exact, so y is read from that sum or difference and any noise in z is matched by y:
// the angles always rebuild the same rotation. Right at the lock z is taken as 0.
Vector3 EulerAngles(const Quaternion& rotation) {
  const Quaternion q = Normalize(rotation);
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  const double r00 = 1.0 - 2.0 * (y * y + z * z);
  const double r01 = 2.0 * (x * y - w * z);
  const double r10 = 2.0 * (x * y + w * z);
  const double r11 = 1.0 - 2.0 * (x * x + z * z);
  const double r12 = 2.0 * (y * z - w * x);
  const double r20 = 2.0 * (x * z - w * y);
  const double r21 = 2.0 * (y * z + w * x);

  const double cosX = std::sqrt(r10 * r10 + r11 * r11);
  const double sinX = -r12;
  // cosX is a root and so not negative, which keeps x between -90 and 90 before wrapping. atan2
  // stays accurate near the ends, where asin would lose digits.
  const double angleX = std::atan2(sinX, cosX);
  const double angleZ = cosX > kGimbalCosine ? std::atan2(r10, r11) : 0.0;
  // The sign of sinX chooses the pair whose factor, 1 + s or 1 - s, is at least 1; the other pair
  // fades to zero at the lock.
  const double angleY = sinX >= 0.0 ? std::atan2(r01 - r20, r00 + r21) + angleZ
                                    : std::atan2(-(r01 + r20), r00 - r21) - angleZ;
  constexpr double kToDegrees = 180.0 / 3.14159265358979323846;
  // Each angle is wrapped into 0 up to but not including 360, so an x of -30 reads as 330.
  return {Mathf::NormalizeAngle360(static_cast<float>(angleX * kToDegrees)),
          Mathf::NormalizeAngle360(static_cast<float>(angleY * kToDegrees)),
          Mathf::NormalizeAngle360(static_cast<float>(angleZ * kToDegrees))};
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
  const Vector3 a = Vec3::Normalized(from);
  const Vector3 b = Vec3::Normalized(to);
  if (a == Vec3::Zero || b == Vec3::Zero) return Identity;
  const float d = Vec3::Dot(a, b);
  if (d >= 1.0f - 1e-6f) return Identity;
  // Opposite vectors would make the half-way quaternion nearly zero. Use a half turn about any
  // perpendicular axis instead; its w is cos 90 = 0.
  if (d <= -1.0f + 1e-6f) {
    const Vector3 axis = Vec3::AnyPerpendicular(a);
    return Quaternion(0.0f, axis.x, axis.y, axis.z);
  }
  // The half-way quaternion: (1 + cos t, sin t * axis) normalised is the turn by t.
  const Vector3 c = Vec3::Cross(a, b);
  // From Right to Up, d = 0 and c = (0, 0, 1), so the quaternion (1, 0, 0, 1) normalises to 90
  // degrees about z.
  return Normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  const Vector3 f = Vec3::Normalized(forward);
  if (f == Vec3::Zero) return Identity;
  const Vector3 side = Vec3::Cross(up, f);
  // If up is zero or parallel to forward it can't fix the roll, so take the direct turn from
  // Forward.
  if (Vec3::SqrMagnitude(side) < 1e-12f) return FromToRotation(Vec3::Forward, f);
  const Vector3 right = side / Vec3::Magnitude(side);
  // Rebuilt from two perpendicular unit vectors, so the caller's up needn't be perpendicular to
  // forward or have unit length.
  const Vector3 trueUp = Vec3::Cross(f, right);
  const glm::mat3 basis(right, trueUp, f);  // columns: where x, y and z go
  return Normalize(glm::quat_cast(basis));
}

float Angle(const Quaternion& a, const Quaternion& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped and the angle stays
  // within 0 to 180.
  const float d = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
  // Rotations less than about 0.16 degrees apart count as equal, which makes RotateTowards finish
  // on the target.
  if (d > kSameRotationDot) return 0.0f;
  return 2.0f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  const float angle = Angle(from, to);
  // The zero test also protects the division when maxDegrees is negative. Otherwise t is the share
  // of the way allowed: 30 of 90 degrees gives a third.
  if (angle == 0.0f || angle <= maxDegrees) return to;
  return SlerpUnclamped(from, to, maxDegrees / angle);
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  Quaternion end = b;
  float d = Dot(a, b);
  // Negating one end keeps its rotation but selects the shorter arc.
  if (d < 0.0f) {
    end = -b;
    d = -d;
  }
  if (d > kSlerpLinearDot) {
    return Normalize(Quaternion(a.w + (end.w - a.w) * t, a.x + (end.x - a.x) * t,
                                a.y + (end.y - a.y) * t, a.z + (end.z - a.z) * t));
  }
  const float theta = std::acos(d);
  // Here d is between 0 and 0.9995, so theta is at least about 1.8 degrees and the divisions by
  // its sine are sound.
  const float sinTheta = std::sin(theta);
  const float wa = std::sin((1.0f - t) * theta) / sinTheta;
  const float wb = std::sin(t * theta) / sinTheta;
  return Normalize(Quaternion(wa * a.w + wb * end.w, wa * a.x + wb * end.x, wa * a.y + wb * end.y,
                              wa * a.z + wb * end.z));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Mathf::Clamp01(t);
  // Takes the shorter way as Slerp does, but blends components, so the turning speed isn't
  // constant over t.
  const Quaternion end = Dot(a, b) < 0.0f ? -b : b;
  return Normalize(Quaternion(a.w + (end.w - a.w) * t, a.x + (end.x - a.x) * t,
                              a.y + (end.y - a.y) * t, a.z + (end.z - a.z) * t));
}

}  // namespace Quat

// [SECTION] Matrices

namespace Mat4 {

Matrix4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  Matrix4 m = glm::mat4_cast(Quat::Normalize(rotation));
  // Scaling the columns applies scale before rotation, so it acts along the object's own axes.
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vector4(position, 1.0f);
  return m;
}

Matrix4 InverseTRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  // A zero scale can't be undone; using 0 flattens that axis instead of filling the matrix with
  // infinities. The result is then not a true inverse.
  const auto reciprocal = [](float s) { return s != 0.0f ? 1.0f / s : 0.0f; };
  const Vector3 inverseScale(reciprocal(scale.x), reciprocal(scale.y), reciprocal(scale.z));
  // (T R S)^-1 = S^-1 R^T T^-1: rows of the rotation, each scaled.
  const glm::mat3 rotationT = glm::transpose(glm::mat3_cast(Quat::Normalize(rotation)));
  Matrix4 m(1.0f);
  for (int column = 0; column < 3; ++column) {
    for (int row = 0; row < 3; ++row) {
      // S^-1 stands on the left, so it scales rows, whereas TRS scales columns.
      m[column][row] = rotationT[column][row] * inverseScale[row];
    }
  }
  // The offset must pass through the inverse rotation and scale too. With position (10, 0, 0) and
  // scale 2 it becomes -5, so the point x = 12 maps to 6 - 5 = 1.
  const Vector3 moved = Vector3(m * Vector4(-position, 0.0f));
  m[3] = Vector4(moved, 1.0f);
  return m;
}

Matrix4 Inverse(const Matrix4& m) {
  // The matrix must be invertible. Unlike InverseTRS, nothing here handles a zero scale.
  return glm::inverse(m);
}

Vector3 MultiplyPoint(const Matrix4& m, const Vector3& point) {
  const Vector4 p = m * Vector4(point, 1.0f);
  // The divide is needed for projection matrices. It is skipped at w = 1, where it changes
  // nothing, and at w = 0, where it is undefined.
  if (p.w == 0.0f || p.w == 1.0f) return Vector3(p);
  return Vector3(p) / p.w;
}

Vector3 MultiplyPoint3x4(const Matrix4& m, const Vector3& point) {
  // Drops w without dividing, so it suits only matrices whose bottom row is (0, 0, 0, 1).
  return Vector3(m * Vector4(point, 1.0f));
}

Vector3 MultiplyVector(const Matrix4& m, const Vector3& vector) {
  // With w = 0 the translation has no effect; rotation and scale still apply.
  return Vector3(m * Vector4(vector, 0.0f));
}

}  // namespace Mat4

// [SECTION] Shapes

Ray::Ray(const Vector3& origin, const Vector3& direction)
    : origin(origin), direction(Vec3::Normalized(direction)) {}

// Points p on the plane satisfy dot(normal, p) + distance = 0. this->normal is the normalised
// member, not the parameter, so the member must be declared before distance.
Plane::Plane(const Vector3& normal, const Vector3& pointOnPlane)
    : normal(Vec3::Normalized(normal)), distance(-Vec3::Dot(this->normal, pointOnPlane)) {}

// The distance is stored as given, so it must already be measured for the unit normal.
Plane::Plane(const Vector3& normal, float distance) : normal(Vec3::Normalized(normal)), distance(distance) {}

// The order of the points sets the facing: (0, 0, 0), (1, 0, 0), (0, 1, 0) give a normal of +z.
// Points on one line give a zero normal.
Plane::Plane(const Vector3& a, const Vector3& b, const Vector3& c)
    : normal(Vec3::Normalized(Vec3::Cross(b - a, c - a))), distance(-Vec3::Dot(normal, a)) {}

bool Plane::Raycast(const Ray& ray, float& enter) const {
  const float along = Vec3::Dot(ray.direction, normal);
  const float toPlane = -Vec3::Dot(ray.origin, normal) - distance;
  if (Mathf::Approximately(along, 0.0f)) {
    enter = 0.0f;
    return false;
  }
  // From (0, 5, 0) straight down to the plane y = 0, along is -1 and toPlane is -5, so enter is 5.
  // A plane behind the ray returns false but leaves the negative distance in enter.
  enter = toPlane / along;
  return enter > 0.0f;
}

Bounds Bounds::FromMinMax(const Vector3& min, const Vector3& max) {
  Bounds b;
  b.SetMinMax(min, max);
  return b;
}

void Bounds::SetMinMax(const Vector3& min, const Vector3& max) {
  // Extents are half the size: corners 0 and 4 give extents 2 and centre 2. Pass min no greater
  // than max on each axis, or extents turn negative.
  extents = (max - min) * 0.5f;
  center = min + extents;
}

void Bounds::Encapsulate(const Vector3& point) {
  // Both new corners are worked out from the old centre and extents before SetMinMax overwrites
  // them.
  SetMinMax(Vec3::Min(min(), point), Vec3::Max(max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
  SetMinMax(Vec3::Min(min(), other.min()), Vec3::Max(max(), other.max()));
}

bool Bounds::Contains(const Vector3& point) const {
  const Vector3 lo = min();
  const Vector3 hi = max();
  // Points on any face count as inside, unlike Rect::Contains, which leaves out the upper edges.
  return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
         point.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& other) const {
  const Vector3 lo = min(), hi = max();
  const Vector3 otherLo = other.min(), otherHi = other.max();
  // Boxes overlap only if they do so on all three axes; touching faces count.
  return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y &&
         lo.z <= otherHi.z && hi.z >= otherLo.z;
}

Vector3 Bounds::ClosestPoint(const Vector3& point) const {
  // A point already inside is returned unchanged, which makes SqrDistance zero there.
  return glm::clamp(point, min(), max());
}

float Bounds::SqrDistance(const Vector3& point) const {
  return Vec3::SqrMagnitude(point - ClosestPoint(point));
}

// Slab test: the ray is inside the box between the latest entry and the earliest exit.
bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  const Vector3 lo = min(), hi = max();
  // Starting at 0 ignores what lies behind the origin, so a ray that begins inside the box reports
  // distance 0.
  float entry = 0.0f;
  float exit = Mathf::Infinity;
  for (int axis = 0; axis < 3; ++axis) {
    const float origin = ray.origin[axis];
    const float direction = ray.direction[axis];
    // A ray parallel to this pair of faces can't cross them, so only its position matters.
    // Dividing would give infinities, or NaN when the origin lies on a face.
    if (direction == 0.0f) {
      if (origin < lo[axis] || origin > hi[axis]) return false;
      continue;
    }
    float t0 = (lo[axis] - origin) / direction;
    float t1 = (hi[axis] - origin) / direction;
    // A negative direction meets the high face first.
    if (t0 > t1) std::swap(t0, t1);
    entry = Mathf::Max(entry, t0);
    exit = Mathf::Min(exit, t1);
    // The ray left one slab before entering another, so it misses. `distance` is written only on a
    // hit.
    if (entry > exit) return false;
  }
  distance = entry;
  return true;
}

bool Rect::Contains(const Vector2& point) const {
  // The upper edges are excluded, so a point on the border of two adjoining rectangles belongs to
  // just one.
  return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
}

bool Rect::Overlaps(const Rect& other) const {
  // Strict comparisons mean rectangles that only share an edge don't overlap.
  return other.xMax() > xMin() && other.xMin() < xMax() && other.yMax() > yMin() && other.yMin() < yMax();
}

}  // namespace engine
