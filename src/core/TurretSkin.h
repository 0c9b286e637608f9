// TurretSkin: on a turret model, swaps the materials of its skinned renderers for a skin's,
// applies the skin colour and the glow (emission) colour, and can put the model's own materials back.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"
#include "platform/render/Renderer.h"

namespace spacetd {

class ScriptableBasicSkin;

class TurretSkin : public engine::Component {
  ENGINE_COMPONENT(TurretSkin)
 public:
  ScriptableBasicSkin* SelectedSkin = nullptr;
  /// The model's own emissive texture; empty for none.
  std::string emission;
  bool UseColor = false;
  engine::Color SkinColor{0, 0, 0, 1};
  engine::Color EmissionColor = engine::Color::white;
  std::vector<engine::Ref<engine::Renderer>> defaultMeshes;
  float tilingMultiplier = 2;
  std::vector<engine::Ref<engine::Renderer>> tilingMeshes;
  float tilingMultiplier2 = 2;
  std::vector<engine::Ref<engine::Renderer>> tilingMeshes2;
  bool initialized = false;
  std::vector<std::shared_ptr<engine::Material>> defaultMaterials;
  engine::Color defaultEmission = engine::Color::white;

  /// Wears the skin (none for the model's own look). With doCheck, a skin that is not available
  /// takes a skinned turret back to its own materials and leaves an unskinned one as it is.
  void ActivateSkin(ScriptableBasicSkin* skin, bool doCheck, bool useColor, const engine::Color& color);
  void ApplyColor(const engine::Color& color);
  void ApplyEmission(const engine::Color& color);
  /// Every skinned renderer gets its own copy of the material, the model's emissive texture when
  /// allowed, and the tiling of its tiling group.
  void ApplyMaterial(const std::shared_ptr<engine::Material>& material, bool tileEmission, bool allowChange);
  void ApplyDefault();
  void InitDefaultSkin();
  void SetDefaultMaterials(const std::vector<std::shared_ptr<engine::Material>>& list);
  const std::vector<std::shared_ptr<engine::Material>>& GetDefaultMaterials();
};

}  // namespace spacetd
