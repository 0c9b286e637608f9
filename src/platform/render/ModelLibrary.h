// ModelLibrary: composite models described in JSON (assets/models/<Name>.json), built into
// trees of objects with MeshFilter and MeshRenderer, so ships, turrets and stations are drawn
// from primitives without model files.
//
//   {
//     "materials": {"Hull": {"shader": "Standard", "color": "#6E7F91", "floats": {"_Glossiness": 0.6}}},
//     "parts": [
//       {"name": "Body", "mesh": "Capsule", "position": [0, 0, 0], "rotation": [90, 0, 0],
//        "scale": [0.5, 0.8, 0.5], "material": "Hull",
//        "children": [{"name": "Cockpit", "mesh": "Sphere", "position": [0, 0.6, 0.2], "color": "#66CCFF"}]},
//       {"name": "Pivot", "children": [ ... ]}
//     ],
//     "clips": [{"name": "Recoil", "curves": [ ... ]}], "defaultClip": "Recoil", "playAutomatically": false
//   }
//
// A part without "mesh" is an empty node (a pivot for animation or for code to find by name).
// "rotation" is Euler angles in degrees; "scale" is three numbers or one. "material" names an
// entry of "materials"; "color" alone gives a Standard material of that colour, and with
// "material" a variant of it in that colour. Parts of every copy of a model share their
// materials (sharedMaterial); take renderer.material() to change one copy. Clips go on an
// Animation at the model's root. "castShadows" and "receiveShadows" are optional booleans.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/math/Math.h"
#include "platform/render/AnimationClip.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace engine {

class GameObject;

struct ModelPart {
  std::string name;
  std::shared_ptr<Mesh> mesh;  ///< null for an empty node
  std::shared_ptr<Material> material;
  Vector3 position{0.0f};
  Vector3 rotation{0.0f};  ///< Euler angles, degrees
  Vector3 scale{1.0f};
  bool castShadows = true;
  bool receiveShadows = true;
  std::vector<ModelPart> children;
};

struct ModelDefinition {
  std::string name;
  std::vector<ModelPart> parts;
  std::vector<std::shared_ptr<AnimationClip>> clips;
  std::string defaultClip;
  bool playAutomatically = false;
};

class ModelLibrary {
 public:
  /// A new object named after the model, under `parent` (or at the root of the scene being
  /// built) at its parent's origin, with the model's parts below it. Null, with a log line,
  /// when the model is unknown or its file is malformed.
  static GameObject* Build(const std::string& name, GameObject* parent = nullptr);

  /// The model, read from its file on first use; null (and logged) when missing or malformed.
  static const ModelDefinition* Find(const std::string& name);
  /// True when the model is registered or has a file; reads nothing and logs nothing.
  static bool Has(const std::string& name);
  /// Reads a model from JSON under `name`, replacing one of that name. On a malformed model
  /// returns false, logs what is wrong and keeps what was there.
  static bool Register(const std::string& name, const nlohmann::json& json);
  /// Parses without registering; null and `error` set when malformed.
  static std::shared_ptr<ModelDefinition> Parse(const std::string& name, const nlohmann::json& json, std::string& error);

  /// The assets folder (models are in its "models" folder). Empty goes back to $SPACETD_ASSETS,
  /// else "assets".
  static void SetRoot(const std::string& assetsFolder);
  static std::string Root();
  /// Names of the model files, in name order.
  static std::vector<std::string> Names();
  /// Forgets every model read or registered.
  static void Clear();

 private:
  static std::map<std::string, std::shared_ptr<ModelDefinition>>& Models();
  static std::string root_;
};

}  // namespace engine
