// ScriptableMaterialSkin: a skin that puts its own material on the turret model, tinted with the
// chosen colour through its coloured material, and glows in its material's emission colour.
#pragma once
#include <memory>

#include "core/ScriptableBasicSkin.h"

namespace engine {
class Material;
}

namespace spacetd {

class ScriptableMaterialSkin : public ScriptableBasicSkin {
 public:
  bool allowChangeTextures = true;
  bool tileEmission = false;
  std::shared_ptr<engine::Material> matDefault;
  std::shared_ptr<engine::Material> matColored;

  void Apply(TurretSkin& skin, bool useColor) override;
  /// "_EmissionColor" of `matDefault`; white without it.
  engine::Color GetEmissionColor() const override;

  void Load(const engine::JsonReader& reader) override;
};

}  // namespace spacetd
