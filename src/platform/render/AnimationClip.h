// AnimationClip: keyframed local position, rotation (Euler angles) and scale of an object and
// its named descendants, sampled at a time.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/math/AnimationCurve.h"

namespace engine {

class GameObject;

enum class EAnimatedProperty {
  LocalPositionX, LocalPositionY, LocalPositionZ,
  LocalEulerX, LocalEulerY, LocalEulerZ,
  LocalScaleX, LocalScaleY, LocalScaleZ,
};

/// What happens past the clip's end: Once stops (holding the last pose), Loop wraps,
/// PingPong bounces, ClampForever holds the last pose and keeps playing.
enum class EWrapMode { Once, Loop, PingPong, ClampForever };

struct AnimationClipCurve {
  /// The animated object: "" for the object with the Animation, else a path of child names
  /// ("Barrel" or "Turret/Barrel") below it.
  std::string path;
  EAnimatedProperty property = EAnimatedProperty::LocalPositionX;
  AnimationCurve curve;
};

class AnimationClip {
 public:
  AnimationClip() = default;
  explicit AnimationClip(std::string clipName) : name(std::move(clipName)) {}

  /// {"name", "length" (optional: the last key's time), "wrapMode": "Once|Loop|PingPong|
  /// ClampForever", "curves": [{"path": "Barrel", "property": "localPosition.z",
  /// "keys": [[time, value], [time, value, inTangent, outTangent], ...]}]}. Keys without
  /// tangents get smooth ones (the slope between their neighbours). Properties are
  /// localPosition.x|y|z, localEulerAngles.x|y|z and localScale.x|y|z. Null and `error` set on
  /// a malformed clip.
  static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& json, std::string& error);
  static bool ParseProperty(const std::string& text, EAnimatedProperty& out);

  std::string name;
  EWrapMode wrapMode = EWrapMode::Once;

  /// Adds or replaces the curve of that path and property.
  void SetCurve(const std::string& path, EAnimatedProperty property, AnimationCurve curve);
  const std::vector<AnimationClipCurve>& curves() const { return curves_; }
  void ClearCurves() { curves_.clear(); }

  /// The set length, else the time of the last key of any curve.
  float length() const;
  void SetLength(float seconds) { length_ = seconds; }

  /// Writes the pose at `time` (clip seconds, not wrapped) onto `root` and its descendants.
  /// Properties without a curve keep their values; paths that find no object are skipped.
  void SampleAnimation(GameObject* root, float time) const;

 private:
  std::vector<AnimationClipCurve> curves_;
  float length_ = -1.0f;
};

}  // namespace engine
