// Material: property storage with shader defaults, and materials read from JSON.
#include "platform/render/Material.h"

#include <nlohmann/json.hpp>

namespace engine {

// Keeps a material's own property values in maps keyed by property id. Reads try those maps first,
// then the defaults of the shader found by name, then a plain zero, empty or identity value. The
// shader is looked up again on each such read, so unset properties follow a shader change while
// set ones stay. Texture writes go through Slot, which creates an entry, while reads go through
// FindSlot and leave the maps alone. FromJson fills a new material through the ordinary setters,
// shader first, and gives up at the first malformed entry.
Material::Material(const std::string& shaderName) { SetShader(shaderName); }

std::shared_ptr<Material> Material::Create(const std::string& shaderName, const std::string& name) {
  auto material = std::make_shared<Material>(shaderName);
  material->name = name;
  return material;
}

// A known shader replaces the blend mode, even one set by hand, so call SetBlendMode after this.
// For an unknown name the name is still stored and the blend mode stays as it was. An explicit
// render queue is kept either way.
void Material::SetShader(const std::string& shaderName) {
  shader_ = shaderName;
  if (const Shader* info = shaderInfo()) blendMode_ = info->blendMode;
}

// The id is looked up on the first call and kept in a function static, so the colour shortcuts
// skip the string lookup afterwards.
int Material::ColorId() {
  static const int id = Shader::PropertyToID("_Color");
  return id;
}

// Own values count even when the shader does not declare them. A texture entry made only by
// setting a scale or offset counts too.
bool Material::HasProperty(int id) const {
  if (floats_.count(id) || vectors_.count(id) || textures_.count(id)) return true;
  const Shader* info = shaderInfo();
  return info && info->Declares(id);
}

float Material::GetFloat(int id) const {
  if (auto found = floats_.find(id); found != floats_.end()) return found->second;
  if (const Shader* info = shaderInfo())
    if (auto found = info->floatDefaults.find(id); found != info->floatDefaults.end()) return found->second;
  return 0.0f;
}

Vector4 Material::GetVector(int id) const {
  if (auto found = vectors_.find(id); found != vectors_.end()) return found->second;
  if (const Shader* info = shaderInfo())
    if (auto found = info->vectorDefaults.find(id); found != info->vectorDefaults.end()) return found->second;
  return Vector4(0.0f);
}

// With no own value and no shader default this gives (0, 0, 0, 0), so the alpha is zero as well.
Color Material::GetColor(int id) const {
  const Vector4 v = GetVector(id);
  return {v.x, v.y, v.z, v.w};
}

// The reference points into a std::map, so it stays valid when other entries are added later.
TextureSlot& Material::Slot(const std::string& property) {
  const int id = Shader::PropertyToID(property);
  auto found = textures_.find(id);
  if (found != textures_.end()) return found->second;
  TextureSlot slot;
  // Seeds the new entry with the shader's default texture. Without this, setting just a scale
  // would create an entry with an empty name, and GetTexture would return that instead of the
  // default.
  if (const Shader* info = shaderInfo())
    if (auto d = info->textureDefaults.find(id); d != info->textureDefaults.end()) slot.texture = d->second;
  return textures_.emplace(id, slot).first->second;
}

const TextureSlot* Material::FindSlot(const std::string& property) const {
  auto found = textures_.find(Shader::PropertyToID(property));
  return found == textures_.end() ? nullptr : &found->second;
}

void Material::SetTexture(const std::string& property, const std::string& texture) { Slot(property).texture = texture; }
void Material::SetTextureScale(const std::string& property, const Vector2& scale) { Slot(property).scale = scale; }
void Material::SetTextureOffset(const std::string& property, const Vector2& offset) { Slot(property).offset = offset; }

// An existing entry wins even when its name is empty, so setting "" hides the shader's default
// texture.
std::string Material::GetTexture(const std::string& property) const {
  if (const TextureSlot* slot = FindSlot(property)) return slot->texture;
  if (const Shader* info = shaderInfo())
    if (auto d = info->textureDefaults.find(Shader::PropertyToID(property)); d != info->textureDefaults.end())
      return d->second;
  return "";
}

Vector2 Material::GetTextureScale(const std::string& property) const {
  const TextureSlot* slot = FindSlot(property);
  return slot ? slot->scale : Vector2(1.0f, 1.0f);
}

Vector2 Material::GetTextureOffset(const std::string& property) const {
  const TextureSlot* slot = FindSlot(property);
  return slot ? slot->offset : Vector2(0.0f, 0.0f);
}

// Every negative value counts as unset. The fallback is worked out on each call, so it follows
// later blend mode changes; Additive gets the Transparent queue too.
int Material::renderQueue() const {
  if (renderQueue_ >= 0) return renderQueue_;
  return blendMode_ == EBlendMode::Opaque ? RenderQueue::Geometry : RenderQueue::Transparent;
}

// Assigns the fields directly, because SetShader would put back the shader's own blend mode. The
// maps are replaced and not merged, so values that only this material had are gone.
void Material::CopyPropertiesFromMaterial(const Material& other) {
  shader_ = other.shader_;
  blendMode_ = other.blendMode_;
  renderQueue_ = other.renderQueue_;
  floats_ = other.floats_;
  vectors_ = other.vectors_;
  textures_ = other.textures_;
  keywords_ = other.keywords_;
  enableInstancing = other.enableInstancing;
}

// [SECTION] JSON

namespace {

// An array of three numbers gets alpha 1: [1, 0.5, 0] becomes (1, 0.5, 0, 1). Numbers are taken as
// they are, without clamping or scaling from 0..255. A refused array leaves `out` untouched.
bool ReadColor(const nlohmann::json& value, Color& out) {
  if (value.is_string()) return Color::FromHex(value.get<std::string>(), out);
  // The upper limit of 4 also keeps the loop below inside c.
  if (!value.is_array() || value.size() < 3 || value.size() > 4) return false;
  float c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < value.size(); ++i) {
    if (!value[i].is_number()) return false;
    c[i] = value[i].get<float>();
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

// Names match by exact case, so "opaque" is refused. `out` is written only on success, and the
// caller must not read it otherwise.
bool ReadBlend(const nlohmann::json& value, EBlendMode& out) {
  if (!value.is_string()) return false;
  const std::string text = value.get<std::string>();
  if (text == "Opaque") out = EBlendMode::Opaque;
  else if (text == "Transparent") out = EBlendMode::Transparent;
  else if (text == "Additive") out = EBlendMode::Additive;
  else return false;
  return true;
}

}  // namespace

// `error` is written only on failure, so callers should test the returned pointer. Unknown
// top-level keys are ignored, and a failure drops the half-filled material.
std::shared_ptr<Material> Material::FromJson(const nlohmann::json& json, const std::string& name, std::string& error) {
  if (!json.is_object()) {
    error = "material " + name + " must be an object";
    return nullptr;
  }
  // Returns a plain nullptr that converts to an empty shared_ptr, so each check can report and
  // leave in one statement.
  auto fail = [&](const std::string& what) {
    error = "material " + name + ": " + what;
    return nullptr;
  };
  std::string shaderName = "Standard";
  if (json.contains("shader")) {
    if (!json["shader"].is_string()) return fail("shader must be a name");
    shaderName = json["shader"].get<std::string>();
  }
  // The shader has to be applied before "blend", because SetShader overwrites the blend mode. The
  // order of keys in the JSON does not matter.
  auto material = Create(shaderName, name);
  if (json.contains("blend")) {
    EBlendMode mode;
    if (!ReadBlend(json["blend"], mode)) return fail("blend must be Opaque, Transparent or Additive");
    material->SetBlendMode(mode);
  }
  if (json.contains("queue")) {
    // A number written with a fraction, such as 3000.0, is not an integer here and is refused.
    if (!json["queue"].is_number_integer()) return fail("queue must be an integer");
    material->SetRenderQueue(json["queue"].get<int>());
  }
  if (json.contains("color")) {
    Color c;
    if (!ReadColor(json["color"], c)) return fail("color must be \"#RRGGBB[AA]\" or [r, g, b(, a)]");
    material->SetColor(c);
  }
  if (json.contains("floats")) {
    if (!json["floats"].is_object()) return fail("floats must be an object");
    for (auto& [key, value] : json["floats"].items()) {
      if (!value.is_number()) return fail("floats." + key + " must be a number");
      material->SetFloat(key, value.get<float>());
    }
  }
  // Colours and vectors share one store, so a "_Color" entry here replaces the "color" value
  // above, and one under "vectors" replaces both.
  if (json.contains("colors")) {
    if (!json["colors"].is_object()) return fail("colors must be an object");
    for (auto& [key, value] : json["colors"].items()) {
      Color c;
      if (!ReadColor(value, c)) return fail("colors." + key + " must be a colour");
      material->SetColor(key, c);
    }
  }
  if (json.contains("vectors")) {
    if (!json["vectors"].is_object()) return fail("vectors must be an object");
    for (auto& [key, value] : json["vectors"].items()) {
      Color c;  // four numbers, read like a colour
      // The array and size tests come first because ReadColor alone would also accept a hex string
      // or three numbers.
      if (!value.is_array() || value.size() != 4 || !ReadColor(value, c)) return fail("vectors." + key + " must be four numbers");
      material->SetVector(key, {c.r, c.g, c.b, c.a});
    }
  }
  if (json.contains("textures")) {
    if (!json["textures"].is_object()) return fail("textures must be an object");
    for (auto& [key, value] : json["textures"].items()) {
      if (!value.is_string()) return fail("textures." + key + " must be a texture name");
      material->SetTexture(key, value.get<std::string>());
    }
  }
  if (json.contains("keywords")) {
    if (!json["keywords"].is_array()) return fail("keywords must be a list");
    for (auto& keyword : json["keywords"]) {
      if (!keyword.is_string()) return fail("keywords must be names");
      material->EnableKeyword(keyword.get<std::string>());
    }
  }
  return material;
}

}  // namespace engine
