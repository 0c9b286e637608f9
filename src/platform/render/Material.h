// Material: a shader plus named property values (floats, colours, vectors, textures), a blend
// mode, a render queue and keywords. Shared between renderers through std::shared_ptr; a
// renderer's material() makes the renderer its own copy on first use.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/math/Color.h"
#include "platform/math/Math.h"
#include "platform/render/Shader.h"

namespace engine {

/// A texture is referred to by its resource name; the window backend loads it. Each texture
/// property has its own tiling (scale) and offset.
struct TextureSlot {
  std::string texture;
  Vector2 scale{1.0f, 1.0f};
  Vector2 offset{0.0f, 0.0f};
};

class Material {
 public:
  /// A material of the given shader, starting from the shader's declared defaults.
  explicit Material(const std::string& shaderName = "Standard");
  static std::shared_ptr<Material> Create(const std::string& shaderName = "Standard", const std::string& name = "");
  /// Reads {"shader", "color", "blend": "Opaque|Transparent|Additive", "queue", "floats": {..},
  /// "colors": {..} ("#RRGGBB[AA]" or [r, g, b, a]), "vectors": {..}, "textures": {..},
  /// "keywords": [..]}. Returns null and sets `error` on a malformed entry.
  static std::shared_ptr<Material> FromJson(const nlohmann::json& json, const std::string& name, std::string& error);

  std::string name;

  const std::string& shader() const { return shader_; }
  /// Changes the shader and keeps the values already set.
  void SetShader(const std::string& shaderName);

  // [SECTION] Properties by name or by id (Shader::PropertyToID)
  /// True when the shader declares the property or a value was set on this material.
  bool HasProperty(const std::string& property) const { return HasProperty(Shader::PropertyToID(property)); }
  bool HasProperty(int id) const;

  void SetFloat(const std::string& property, float value) { SetFloat(Shader::PropertyToID(property), value); }
  void SetFloat(int id, float value) { floats_[id] = value; }
  float GetFloat(const std::string& property) const { return GetFloat(Shader::PropertyToID(property)); }
  float GetFloat(int id) const;
  void SetInt(const std::string& property, int value) { SetFloat(property, static_cast<float>(value)); }
  int GetInt(const std::string& property) const { return static_cast<int>(GetFloat(property)); }

  /// Colours and vectors share one store: a colour set is a vector (r, g, b, a) and back.
  void SetColor(const std::string& property, const Color& value) { SetColor(Shader::PropertyToID(property), value); }
  void SetColor(int id, const Color& value) { vectors_[id] = {value.r, value.g, value.b, value.a}; }
  Color GetColor(const std::string& property) const { return GetColor(Shader::PropertyToID(property)); }
  Color GetColor(int id) const;
  void SetVector(const std::string& property, const Vector4& value) { SetVector(Shader::PropertyToID(property), value); }
  void SetVector(int id, const Vector4& value) { vectors_[id] = value; }
  Vector4 GetVector(const std::string& property) const { return GetVector(Shader::PropertyToID(property)); }
  Vector4 GetVector(int id) const;

  void SetTexture(const std::string& property, const std::string& texture);
  std::string GetTexture(const std::string& property) const;
  void SetTextureScale(const std::string& property, const Vector2& scale);
  Vector2 GetTextureScale(const std::string& property) const;
  void SetTextureOffset(const std::string& property, const Vector2& offset);
  Vector2 GetTextureOffset(const std::string& property) const;

  // [SECTION] The common shortcuts
  /// "_Color".
  Color color() const { return GetColor(ColorId()); }
  void SetColor(const Color& value) { SetColor(ColorId(), value); }
  /// "_MainTex" and its tiling.
  std::string mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(const std::string& texture) { SetTexture("_MainTex", texture); }
  Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
  void SetMainTextureScale(const Vector2& scale) { SetTextureScale("_MainTex", scale); }
  Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void SetMainTextureOffset(const Vector2& offset) { SetTextureOffset("_MainTex", offset); }

  // [SECTION] Blending, queue, keywords
  EBlendMode blendMode() const { return blendMode_; }
  void SetBlendMode(EBlendMode mode) { blendMode_ = mode; }
  /// The queue set, or Geometry for opaque and Transparent for blended materials.
  int renderQueue() const;
  /// -1 goes back to the queue of the blend mode.
  void SetRenderQueue(int queue) { renderQueue_ = queue; }
  void EnableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
  void DisableKeyword(const std::string& keyword) { keywords_.erase(keyword); }
  bool IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) != 0; }
  std::vector<std::string> shaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }
  bool enableInstancing = true;

  /// Takes every value, the blend mode, queue and keywords of `other` (not its name).
  void CopyPropertiesFromMaterial(const Material& other);

  // [SECTION] What the backend uploads: this material's own values (shader defaults not included)
  const std::map<int, float>& floats() const { return floats_; }
  const std::map<int, Vector4>& vectors() const { return vectors_; }
  const std::map<int, TextureSlot>& textures() const { return textures_; }

 private:
  static int ColorId();
  const Shader* shaderInfo() const { return Shader::Find(shader_); }
  TextureSlot& Slot(const std::string& property);
  const TextureSlot* FindSlot(const std::string& property) const;

  std::string shader_;
  EBlendMode blendMode_ = EBlendMode::Opaque;
  int renderQueue_ = -1;
  std::map<int, float> floats_;
  std::map<int, Vector4> vectors_;
  std::map<int, TextureSlot> textures_;
  std::set<std::string> keywords_;
};

}  // namespace engine
