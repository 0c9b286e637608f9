// AnimationClip: curves, sampling and the JSON form.
#include "platform/render/AnimationClip.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/engine/GameObject.h"

namespace engine {

namespace {

// Builds clips from JSON and writes their poses onto a hierarchy of transforms. FromJson checks
// each entry, fills in missing tangents and stores the result through SetCurve, which keeps one
// curve per path and property. SampleAnimation later groups those curves by path, evaluates them
// at the given time and sets each target's transform once. Both the name table here and the
// sampling arithmetic depend on EAnimatedProperty, whose values must stay in groups of three,
// ordered x, y, z.
const std::map<std::string, EAnimatedProperty>& PropertyNames() {
  static const std::map<std::string, EAnimatedProperty> names = {
      {"localPosition.x", EAnimatedProperty::LocalPositionX}, {"localPosition.y", EAnimatedProperty::LocalPositionY},
      {"localPosition.z", EAnimatedProperty::LocalPositionZ}, {"localEulerAngles.x", EAnimatedProperty::LocalEulerX},
      {"localEulerAngles.y", EAnimatedProperty::LocalEulerY}, {"localEulerAngles.z", EAnimatedProperty::LocalEulerZ},
      {"localScale.x", EAnimatedProperty::LocalScaleX},       {"localScale.y", EAnimatedProperty::LocalScaleY},
      {"localScale.z", EAnimatedProperty::LocalScaleZ},
  };
  return names;
}

bool ParseWrapMode(const std::string& text, EWrapMode& out) {
  static const std::map<std::string, EWrapMode> modes = {{"Once", EWrapMode::Once},
                                                          {"Loop", EWrapMode::Loop},
                                                          {"PingPong", EWrapMode::PingPong},
                                                          {"ClampForever", EWrapMode::ClampForever}};
  auto found = modes.find(text);
  // An unknown name leaves `out` as it was.
  if (found == modes.end()) return false;
  out = found->second;
  return true;
}

// Slopes between neighbours for keys given without tangents.
void SmoothTangents(std::vector<Keyframe>& keys, const std::vector<bool>& given) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (given[i]) continue;
    // The first and last keys stand in for their own missing neighbour, so their slope is
    // one-sided. For keys (0, 0), (1, 2) and (3, 3) the slopes are 2, 1 and 0.5.
    const Keyframe& before = keys[i == 0 ? 0 : i - 1];
    const Keyframe& after = keys[i + 1 < keys.size() ? i + 1 : i];
    const float span = after.time - before.time;
    // A lone key is both of its own neighbours, which makes the span zero; it gets a flat tangent
    // instead of a division by zero.
    const float slope = span > 0 ? (after.value - before.value) / span : 0.0f;
    keys[i].inTangent = keys[i].outTangent = slope;
  }
}

}  // namespace

bool AnimationClip::ParseProperty(const std::string& text, EAnimatedProperty& out) {
  auto found = PropertyNames().find(text);
  if (found == PropertyNames().end()) return false;
  out = found->second;
  return true;
}

void AnimationClip::SetCurve(const std::string& path, EAnimatedProperty property, AnimationCurve curve) {
  for (AnimationClipCurve& c : curves_) {
    if (c.path == path && c.property == property) {
      c.curve = std::move(curve);
      return;
    }
  }
  curves_.push_back({path, property, std::move(curve)});
}

float AnimationClip::length() const {
  // A negative length_ means no length was set, so a set length of 0 still counts and overrides
  // the keys.
  if (length_ >= 0.0f) return length_;
  float last = 0.0f;
  for (const AnimationClipCurve& c : curves_)
    if (c.curve.length() > 0) last = std::max(last, c.curve.keys().back().time);
  return last;
}

void AnimationClip::SampleAnimation(GameObject* root, float time) const {
  // Does nothing without a root.
  if (!root) return;
  // Curves of one path are applied together, so Euler components combine into one rotation.
  std::vector<const std::string*> paths;
  for (const AnimationClipCurve& c : curves_)
    if (std::find_if(paths.begin(), paths.end(), [&](const std::string* p) { return *p == c.path; }) == paths.end())
      paths.push_back(&c.path);
  for (const std::string* path : paths) {
    Transform* target = path->empty() ? &root->transform() : root->transform().Find(*path);
    if (!target) continue;
    // Starts from the current values because whole vectors are written back below; axes without a
    // curve thus keep what they had.
    Vector3 position = target->localPosition();
    Vector3 scale = target->localScale();
    Vector3 euler(0.0f);
    bool rotates = false;
    for (const AnimationClipCurve& c : curves_) {
      if (c.path != *path) continue;
      const float value = c.curve.Evaluate(time);
      // The enum value encodes both parts: LocalEulerY is 4, so 4 % 3 gives axis 1 (y) and 4 / 3
      // gives group 1 (rotation).
      const int axis = static_cast<int>(c.property) % 3;
      switch (static_cast<int>(c.property) / 3) {
        case 0: position[axis] = value; break;
        case 1:
          // The current angles are read only at the first rotation curve of this path. Reading
          // them again for the next one would discard the component just set.
          if (!rotates) euler = target->localEulerAngles();
          rotates = true;
          euler[axis] = value;
          break;
        default: scale[axis] = value; break;
      }
    }
    target->SetLocalPosition(position);
    target->SetLocalScale(scale);
    // Written only when a rotation curve exists, so other objects' rotations are not passed
    // through Euler angles and back.
    if (rotates) target->SetLocalEulerAngles(euler);
  }
}

// Stops at the first problem and returns null, so a clip is returned only when all of its curves
// were accepted.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& json, std::string& error) {
  if (!json.is_object()) {
    error = "an animation clip must be an object";
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>(json.value("name", std::string()));
  // Puts the clip's name before the message, as in "clip Walk: curves[0].path must be text", and
  // returns null so callers can return its result directly.
  auto fail = [&](const std::string& what) {
    error = "clip " + clip->name + ": " + what;
    return nullptr;
  };
  if (json.contains("wrapMode")) {
    if (!json["wrapMode"].is_string() || !ParseWrapMode(json["wrapMode"].get<std::string>(), clip->wrapMode))
      return fail("wrapMode must be Once, Loop, PingPong or ClampForever");
  }
  if (json.contains("length")) {
    // Negative lengths are refused here because SetLength would store them as the mark for an
    // unset length.
    if (!json["length"].is_number() || json["length"].get<float>() < 0) return fail("length must be a number >= 0");
    clip->SetLength(json["length"].get<float>());
  }
  if (!json.contains("curves") || !json["curves"].is_array()) return fail("curves must be a list");
  for (size_t i = 0; i < json["curves"].size(); ++i) {
    const nlohmann::json& entry = json["curves"][i];
    const std::string where = "curves[" + std::to_string(i) + "]";
    if (!entry.is_object()) return fail(where + " must be an object");
    std::string path;
    if (entry.contains("path")) {
      if (!entry["path"].is_string()) return fail(where + ".path must be text");
      path = entry["path"].get<std::string>();
    }
    EAnimatedProperty property;
    if (!entry.contains("property") || !entry["property"].is_string() ||
        !ParseProperty(entry["property"].get<std::string>(), property))
      return fail(where + ".property must be localPosition, localEulerAngles or localScale with .x, .y or .z");
    if (!entry.contains("keys") || !entry["keys"].is_array() || entry["keys"].empty())
      return fail(where + ".keys must be a list of keys");
    std::vector<Keyframe> keys;
    // Runs parallel to `keys` and records which had explicit tangents. A tangent of 0 is a valid
    // choice, so the values alone could not tell.
    std::vector<bool> given;
    for (const nlohmann::json& key : entry["keys"]) {
      const bool shapeOk = key.is_array() && (key.size() == 2 || key.size() == 4) &&
                           std::all_of(key.begin(), key.end(), [](const nlohmann::json& n) { return n.is_number(); });
      if (!shapeOk) return fail(where + ": a key is [time, value] or [time, value, inTangent, outTangent]");
      Keyframe k{key[0].get<float>(), key[1].get<float>(), 0.0f, 0.0f};
      if (key.size() == 4) {
        k.inTangent = key[2].get<float>();
        k.outTangent = key[3].get<float>();
      }
      keys.push_back(k);
      given.push_back(key.size() == 4);
    }
    // Equal times are refused too. This gives SmoothTangents a positive span between different
    // keys and makes the last key the latest, which length() relies on.
    for (size_t k = 1; k < keys.size(); ++k)
      if (keys[k].time <= keys[k - 1].time) return fail(where + ": key times must increase");
    SmoothTangents(keys, given);
    // A later entry with the same path and property replaces the earlier one.
    clip->SetCurve(path, property, AnimationCurve(std::move(keys)));
  }
  return clip;
}

}  // namespace engine
