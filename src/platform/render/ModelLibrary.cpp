// ModelLibrary: reading model JSON and building object trees from it.
#include "platform/render/ModelLibrary.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/render/Animation.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/storage/AssetJson.h"

namespace engine {

// Turns model JSON into ModelDefinition objects, caches them by name and builds object trees from
// them. Build asks Find, which answers from the cache or reads the file and passes it to Register;
// that runs ModelParser and stores the result only if the whole model parsed. The cache and the
// root folder are static, so all callers share them. Definitions hold meshes, materials and clips
// by shared pointer, which is how copies of one model come to share them.
std::string ModelLibrary::root_;

namespace {

using nlohmann::json;

// Accepts three numbers, or a single one when allowUniform is set: a scale of 2 becomes (2, 2, 2).
// On false, `out` may already hold the leading numbers, so callers must drop the target, as
// ParsePart's do.
bool ReadVector(const json& value, Vector3& out, bool allowUniform) {
  if (allowUniform && value.is_number()) {
    out = Vector3(value.get<float>());
    return true;
  }
  if (!value.is_array() || value.size() != 3) return false;
  for (size_t i = 0; i < 3; ++i) {
    if (!value[i].is_number()) return false;
    out[static_cast<int>(i)] = value[i].get<float>();
  }
  return true;
}

// Serves one parse. The first fault ends it, and its message goes to the caller's error string.
class ModelParser {
 public:
  ModelParser(const std::string& name, std::string& error) : name_(name), error_(error) {}

  std::shared_ptr<ModelDefinition> Parse(const json& root) {
    if (!root.is_object()) return Fail("the model must be an object");
    auto model = std::make_shared<ModelDefinition>();
    model->name = name_;
    // Materials come before parts because PartMaterial looks names up in materials_ and refuses
    // those it doesn't find.
    if (root.contains("materials")) {
      if (!root["materials"].is_object()) return Fail("materials must be an object");
      for (auto& [key, value] : root["materials"].items()) {
        std::string why;
        auto material = Material::FromJson(value, key, why);
        if (!material) return Fail(why);
        materials_[key] = material;
      }
    }
    if (!root.contains("parts") || !root["parts"].is_array()) return Fail("parts must be a list");
    // The failing part has already written the error with its own path, so calling Fail here would
    // overwrite it.
    if (!ParseParts(root["parts"], "parts", model->parts)) return nullptr;
    if (root.contains("clips")) {
      if (!root["clips"].is_array()) return Fail("clips must be a list");
      for (const json& entry : root["clips"]) {
        std::string why;
        auto clip = AnimationClip::FromJson(entry, why);
        if (!clip) return Fail(why);
        model->clips.push_back(clip);
      }
    }
    if (root.contains("defaultClip")) {
      if (!root["defaultClip"].is_string()) return Fail("defaultClip must be a clip name");
      model->defaultClip = root["defaultClip"].get<std::string>();
      // This check needs the clip list complete, so it must stay after the clips are read.
      const bool known = std::any_of(model->clips.begin(), model->clips.end(),
                                     [&](const auto& c) { return c->name == model->defaultClip; });
      if (!known) return Fail("defaultClip " + model->defaultClip + " is not among the clips");
    }
    if (root.contains("playAutomatically")) {
      if (!root["playAutomatically"].is_boolean()) return Fail("playAutomatically must be true or false");
      model->playAutomatically = root["playAutomatically"].get<bool>();
    }
    return model;
  }

 private:
  // Two forms of one failure: Fail returns a null that converts to the shared pointer Parse
  // returns, Bad a false for the functions that return bool.
  std::nullptr_t Fail(const std::string& what) {
    Bad(what);
    return nullptr;
  }
  bool Bad(const std::string& what) {
    error_ = "model " + name_ + ": " + what;
    return false;
  }

  // Recurses with ParsePart and extends `where` at each level, so an error names its spot, such as
  // "parts[0].children[1].name must be text".
  bool ParseParts(const json& list, const std::string& where, std::vector<ModelPart>& out) {
    for (size_t i = 0; i < list.size(); ++i) {
      ModelPart part;
      if (!ParsePart(list[i], where + "[" + std::to_string(i) + "]", part)) return false;
      out.push_back(std::move(part));
    }
    return true;
  }

  bool ParsePart(const json& entry, const std::string& where, ModelPart& part) {
    if (!entry.is_object()) return Bad(where + " must be an object");
    if (!entry.contains("name") || !entry["name"].is_string()) return Bad(where + ".name must be text");
    part.name = entry["name"].get<std::string>();
    if (entry.contains("mesh")) {
      if (!entry["mesh"].is_string()) return Bad(where + ".mesh must be a mesh name");
      part.mesh = MeshLibrary::Get(entry["mesh"].get<std::string>());
      // An unknown mesh refuses the whole model; the part does not become an empty node.
      if (!part.mesh) return Bad(where + ": no mesh named " + entry["mesh"].get<std::string>());
    }
    // A missing key keeps the default from ModelPart: position and rotation 0, scale 1. Only scale
    // may be a single number.
    if (entry.contains("position") && !ReadVector(entry["position"], part.position, false))
      return Bad(where + ".position must be three numbers");
    if (entry.contains("rotation") && !ReadVector(entry["rotation"], part.rotation, false))
      return Bad(where + ".rotation must be three angles");
    if (entry.contains("scale") && !ReadVector(entry["scale"], part.scale, true))
      return Bad(where + ".scale must be three numbers or one");
    for (const char* flag : {"castShadows", "receiveShadows"}) {
      if (!entry.contains(flag)) continue;
      if (!entry[flag].is_boolean()) return Bad(where + "." + flag + " must be true or false");
      (std::string(flag) == "castShadows" ? part.castShadows : part.receiveShadows) = entry[flag].get<bool>();
    }
    // Must follow the mesh lookup, since PartMaterial gives a default material only to parts that
    // have a mesh.
    if (!PartMaterial(entry, where, part)) return false;
    if (entry.contains("children")) {
      if (!entry["children"].is_array()) return Bad(where + ".children must be a list");
      if (!ParseParts(entry["children"], where + ".children", part.children)) return false;
    }
    return true;
  }

  // Settles the part's material: "material" picks the shared one, and "color" then replaces it
  // with a variant. With both keys the material must still exist, because the variant is copied
  // from it.
  bool PartMaterial(const json& entry, const std::string& where, ModelPart& part) {
    std::string materialName;
    if (entry.contains("material")) {
      if (!entry["material"].is_string()) return Bad(where + ".material must be a material name");
      materialName = entry["material"].get<std::string>();
      if (!materials_.count(materialName)) return Bad(where + ": no material named " + materialName);
      part.material = materials_[materialName];
    }
    if (entry.contains("color")) {
      Color color;
      if (!entry["color"].is_string() || !Color::FromHex(entry["color"].get<std::string>(), color))
        return Bad(where + ".color must be \"#RRGGBB\" or \"#RRGGBBAA\"");
      part.material = Variant(materialName, color);
    }
    // Ensures that a part with a mesh has a material, which BuildParts passes on unchecked. Empty
    // nodes may keep null.
    if (part.mesh && !part.material) part.material = Variant("", Color::white);
    return true;
  }

  // One shared material per (material, colour) pair of this model.
  std::shared_ptr<Material> Variant(const std::string& materialName, const Color& color) {
    // The key includes alpha, so colours that differ only in opacity get separate materials. Parts
    // with a colour alone use an empty material name and share among themselves.
    const std::string key = materialName + "#" + Color::ToHexRGBA(color);
    auto found = variants_.find(key);
    if (found != variants_.end()) return found->second;
    std::shared_ptr<Material> variant;
    if (materialName.empty()) {
      variant = Material::Create("Standard", name_ + " " + Color::ToHex(color));
    } else {
      // Copies the material before colouring it; setting the colour on the original would change
      // the other parts that use it. PartMaterial has checked that the name exists.
      variant = std::make_shared<Material>(*materials_[materialName]);
      variant->name = materialName + " " + Color::ToHex(color);
    }
    variant->SetColor(color);
    variants_[key] = variant;
    return variant;
  }

  // References to the caller's strings, which must outlive the parser.
  const std::string& name_;
  std::string& error_;
  std::map<std::string, std::shared_ptr<Material>> materials_;
  std::map<std::string, std::shared_ptr<Material>> variants_;
};

// Creates each object before its children, so they can be attached to it. Positions, angles and
// scales are set as local values, relative to the parent part.
void BuildParts(const std::vector<ModelPart>& parts, GameObject* parent) {
  for (const ModelPart& part : parts) {
    GameObject* go = GameObject::Create(part.name, parent);
    Transform& t = go->transform();
    t.SetLocalPosition(part.position);
    t.SetLocalEulerAngles(part.rotation);
    t.SetLocalScale(part.scale);
    if (part.mesh) {
      go->AddComponent<MeshFilter>()->SetSharedMesh(part.mesh);
      auto* renderer = go->AddComponent<MeshRenderer>();
      renderer->SetSharedMaterial(part.material);
      renderer->shadowCastingMode = part.castShadows ? EShadowCastingMode::On : EShadowCastingMode::Off;
      renderer->receiveShadows = part.receiveShadows;
    }
    BuildParts(part.children, go);
  }
}

}  // namespace

// A local static is created on first use, so a model can be registered even during static
// initialisation.
std::map<std::string, std::shared_ptr<ModelDefinition>>& ModelLibrary::Models() {
  static std::map<std::string, std::shared_ptr<ModelDefinition>> models;
  return models;
}

// Models already in the cache stay there; call Clear as well to have them read from the new
// folder.
void ModelLibrary::SetRoot(const std::string& assetsFolder) { root_ = assetsFolder; }

// Evaluated on each call, in the order SetRoot, environment variable, "assets". An environment
// variable set to empty text counts as unset.
std::string ModelLibrary::Root() {
  if (!root_.empty()) return root_;
  if (const char* fromEnvironment = std::getenv("SPACETD_ASSETS"); fromEnvironment && *fromEnvironment)
    return fromEnvironment;
  return "assets";
}

std::shared_ptr<ModelDefinition> ModelLibrary::Parse(const std::string& name, const nlohmann::json& json,
                                                     std::string& error) {
  return ModelParser(name, error).Parse(json);
}

bool ModelLibrary::Register(const std::string& name, const nlohmann::json& json) {
  std::string error;
  auto model = Parse(name, json, error);
  if (!model) {
    Log::Error(error);
    return false;
  }
  Models()[name] = model;
  return true;
}

// The pointer belongs to the cache and holds only until the model is replaced or Clear is called.
// Failures are not cached, so a later call tries the file again and logs again.
const ModelDefinition* ModelLibrary::Find(const std::string& name) {
  auto& models = Models();
  if (auto found = models.find(name); found != models.end()) return found->second.get();
  const std::string path = Root() + "/models/" + name + ".json";
  try {
    std::string why;
    const std::optional<json> parsed = AssetJson::ReadFile(path, why);
    if (!parsed) {
      Log::Error("no model named " + name + " (" + path + ": " + why + ")");
      return nullptr;
    }
    // Register has already logged the reason.
    if (!Register(name, *parsed)) return nullptr;
  } catch (const std::exception& error) {
    Log::Error("model " + name + " refused: " + AssetJson::Explain(error, path).what());
    return nullptr;
  }
  // `models` refers to the same map Register has just filled, so this finds the new entry.
  return models[name].get();
}

// A file that exists but is malformed still gives true, so Build can return null afterwards.
bool ModelLibrary::Has(const std::string& name) {
  return Models().count(name) || std::filesystem::is_regular_file(Root() + "/models/" + name + ".json");
}

GameObject* ModelLibrary::Build(const std::string& name, GameObject* parent) {
  const ModelDefinition* model = Find(name);
  if (!model) return nullptr;
  GameObject* root = parent ? GameObject::Create(name, parent) : GameObject::Create(name);
  BuildParts(model->parts, root);
  // A model without clips gets no Animation component.
  if (!model->clips.empty()) {
    auto* animation = root->AddComponent<Animation>();
    animation->playAutomatically = model->playAutomatically;
    for (const auto& clip : model->clips) animation->AddClip(clip);
    // Without a defaultClip in the JSON the name is empty. If several clips share the name, the
    // last one wins.
    for (const auto& clip : model->clips)
      if (clip->name == model->defaultClip) animation->clip = clip;
    // The Animation was enabled before it had its clips, so it starts its clip here.
    if (animation->playAutomatically && animation->isActiveAndEnabled()) animation->Play();
  }
  return root;
}

// With the error code, a missing folder gives an empty list instead of an exception. Models that
// were only registered are not listed. Directory order is unspecified, hence the sort.
std::vector<std::string> ModelLibrary::Names() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Root() + "/models", ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Models with a file are read again on the next Find; those registered from code must be
// registered again.
void ModelLibrary::Clear() { Models().clear(); }

}  // namespace engine
