// StationColors: a scenery station in colours of its own, kept on its two materials (hull and
// trim) whatever the chapter's colours are.
#pragma once
#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"

namespace engine {
class Material;
}

namespace spacetd {

class StationColors : public engine::Component {
  ENGINE_COMPONENT(StationColors)
 public:
  std::shared_ptr<engine::Material> mainMaterial, cutoutMaterial;
  engine::Color mainColor{1, 1, 1, 1}, secondaryColor{1, 1, 1, 1}, secondaryColorCutout{1, 1, 1, 1};

  /// mat1 takes the main and secondary colours, mat2 the main and the cutout's secondary.
  void SetColors(const std::shared_ptr<engine::Material>& mat1, const std::shared_ptr<engine::Material>& mat2) const;
  void ApplySkin() { SetColors(mainMaterial, cutoutMaterial); }
  /// Renderers on `mainMaterial` take mat1, those on `cutoutMaterial` take mat2.
  void SwapMaterials(const std::shared_ptr<engine::Material>& mat1, const std::shared_ptr<engine::Material>& mat2);

  void Awake() override { ApplySkin(); }
};

}  // namespace spacetd
