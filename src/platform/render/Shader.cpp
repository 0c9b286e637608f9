// Shader: property ids and the built-in shaders.
#include "platform/render/Shader.h"

#include <unordered_map>
#include <vector>

namespace engine {

namespace {

// Turns property names into integer ids and keeps shaders in a map by name. Both tables are built
// on first use. The built-in shaders key their defaults with ids from PropertyToID, the same
// function callers use, so building them also adds names to the id table. Ids follow the order of
// first request, so they hold only within one run and should not be saved.
struct PropertyTable {
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names{""};  // id 0 is no property
};

PropertyTable& Properties() {
  static PropertyTable table;
  return table;
}

Vector4 Rgba(float r, float g, float b, float a) { return {r, g, b, a}; }

std::map<std::string, Shader> BuiltIns() {
  std::map<std::string, Shader> shaders;
  // Takes the shader by value, so the caller's variable stays intact after the move; additive is
  // copied again below once it has been added.
  auto add = [&shaders](Shader shader) { shaders[shader.name] = std::move(shader); };
  auto id = [](const char* name) { return Shader::PropertyToID(name); };

  Shader standard;
  standard.name = "Standard";
  standard.vectorDefaults = {{id("_Color"), Rgba(1, 1, 1, 1)},
                             {id("_EmissionColor"), Rgba(0, 0, 0, 1)},
                             {id("_HeatColor"), Rgba(1, 0.35f, 0.05f, 1)}};
  standard.floatDefaults = {{id("_EmissiveIntensity"), 1.0f}, {id("_Emissive"), 0.0f},
                            {id("_HeatPower"), 0.0f},         {id("_SliceAmount"), 0.0f},
                            {id("_Alpha"), 1.0f},             {id("_DamageValue"), 0.0f},
                            {id("_Glossiness"), 0.5f},        {id("_Metallic"), 0.0f}};
  standard.textureDefaults = {{id("_MainTex"), ""}};
  add(standard);

  Shader unlit;
  unlit.name = "Unlit";
  unlit.vectorDefaults = {{id("_Color"), Rgba(1, 1, 1, 1)}};
  unlit.floatDefaults = {{id("_Alpha"), 1.0f}};
  unlit.textureDefaults = {{id("_MainTex"), ""}};
  add(unlit);

  Shader additive;
  additive.name = "Particles/Additive";
  additive.blendMode = EBlendMode::Additive;
  additive.vectorDefaults = {{id("_Color"), Rgba(1, 1, 1, 1)}};
  additive.textureDefaults = {{id("_MainTex"), ""}};
  add(additive);

  // Copies additive's defaults, so a default added there before this line reaches both particle
  // shaders; only the name and blend mode differ.
  Shader alpha = additive;
  alpha.name = "Particles/Alpha";
  alpha.blendMode = EBlendMode::Transparent;
  add(alpha);

  Shader glow;
  glow.name = "Lines/Glow";
  glow.blendMode = EBlendMode::Additive;
  glow.vectorDefaults = {{id("_Color"), Rgba(1, 1, 1, 1)}};
  glow.floatDefaults = {{id("_LightSaberFactor"), 0.8f}};
  add(glow);

  Shader sky;
  sky.name = "Skybox/Space";
  sky.vectorDefaults = {{id("_Tint"), Rgba(1, 1, 1, 1)}, {id("_Fog"), Rgba(0, 0, 0, 1)}};
  sky.floatDefaults = {{id("_Exposure"), 1.0f}, {id("_Blend"), 0.0f}, {id("_ShaderTime"), 0.0f}};
  sky.textureDefaults = {{id("_MainTex"), ""}, {id("_SecondTex"), ""}};
  add(sky);
  return shaders;
}

std::map<std::string, Shader>& Shaders() {
  static std::map<std::string, Shader> shaders = BuiltIns();
  return shaders;
}

}  // namespace

int Shader::PropertyToID(std::string_view name) {
  PropertyTable& table = Properties();
  std::string key(name);
  auto found = table.ids.find(key);
  if (found != table.ids.end()) return found->second;
  // The size before the push is the new name's index, which keeps names[id] matching ids. With the
  // empty entry at 0, the first name gets 1 and the next 2.
  const int id = static_cast<int>(table.names.size());
  table.names.push_back(key);
  table.ids.emplace(std::move(key), id);
  return id;
}

const std::string& Shader::PropertyName(int id) {
  const PropertyTable& table = Properties();
  // Testing for zero or less first keeps a negative id from becoming a huge index in the cast.
  // Unknown ids give the empty name. The reference points into a vector, so copy the string if new
  // names may be added while it is held.
  if (id <= 0 || static_cast<size_t>(id) >= table.names.size()) return table.names[0];
  return table.names[static_cast<size_t>(id)];
}

const Shader* Shader::Find(const std::string& name) {
  auto& shaders = Shaders();
  auto found = shaders.find(name);
  // Map entries do not move when others are added, so the pointer stays valid across Register
  // calls.
  return found == shaders.end() ? nullptr : &found->second;
}

// Registering an existing name overwrites that entry in place, so pointers already returned by
// Find see the new contents.
void Shader::Register(const Shader& shader) { Shaders()[shader.name] = shader; }

}  // namespace engine
