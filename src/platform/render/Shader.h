// Shader: a named shader the window backend knows how to draw, with its property defaults,
// and the table that turns property names into ids.
#pragma once
#include <map>
#include <string>
#include <string_view>

#include "platform/math/Math.h"

namespace engine {

/// How a material's colour is combined with what is already on screen.
enum class EBlendMode { Opaque, Transparent, Additive };

/// The built-in render queues; lower draws first.
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
}  // namespace RenderQueue

/// A shader is a name plus the properties it declares, each with a default value. Materials
/// start from these defaults; a material asked for a property the shader does not declare and
/// that was never set reads 0 (or black, or no texture).
///
/// Built-in shaders the window backend draws (others may be registered by content):
///   "Standard"           lit: _Color, _MainTex, _EmissionColor, _EmissiveIntensity, _Emissive,
///                        _HeatPower, _HeatColor, _SliceAmount, _Alpha, _DamageValue,
///                        _Glossiness, _Metallic
///   "Unlit"              _Color, _MainTex, _Alpha
///   "Particles/Additive" _Color, _MainTex (additive blending)
///   "Particles/Alpha"    _Color, _MainTex (alpha blending)
///   "Lines/Glow"         _Color, _LightSaberFactor (additive; lines, trails, volumetric lines)
///   "Skybox/Space"       _Tint, _Exposure, _Blend, _Fog, _MainTex, _SecondTex, _ShaderTime
class Shader {
 public:
  /// The same id for the same name for the whole run; ids start at 1.
  static int PropertyToID(std::string_view name);
  /// The name behind an id, or "" for an id never handed out.
  static const std::string& PropertyName(int id);

  /// A registered shader, or null.
  static const Shader* Find(const std::string& name);
  /// Adds or replaces a shader by its name.
  static void Register(const Shader& shader);

  std::string name;
  EBlendMode blendMode = EBlendMode::Opaque;
  std::map<int, float> floatDefaults;
  std::map<int, Vector4> vectorDefaults;  ///< colours and vectors
  std::map<int, std::string> textureDefaults;

  bool Declares(int id) const {
    return floatDefaults.count(id) || vectorDefaults.count(id) || textureDefaults.count(id);
  }
};

}  // namespace engine
