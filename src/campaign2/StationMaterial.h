// StationMaterial: the colouring of the second campaign's structures. Every structure renders its
// hull with one shared main material and its trim with one shared cutout material, so recolouring
// a chapter is two material changes and all structures show the chapter's colours, whichever of
// them was coloured first.
#pragma once
#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/math/Color.h"

namespace engine {
class Material;
}

namespace spacetd {

/// Every mesh renderer under `root`, inactive ones included, whose shared material is `from1`
/// takes `to1`; else, if it is `from2`, `to2`.
void SwapStructureMaterials(engine::Component& root, const std::shared_ptr<engine::Material>& from1,
                            const std::shared_ptr<engine::Material>& from2, const std::shared_ptr<engine::Material>& to1,
                            const std::shared_ptr<engine::Material>& to2);

class StationMaterial : public engine::Component {
  ENGINE_COMPONENT(StationMaterial)
 public:
  /// The materials the structure's template renders with (hull and trim).
  std::shared_ptr<engine::Material> mainMaterial, cutoutMaterial;

  /// The materials all structures share, and the ids of the two colour properties.
  static inline std::shared_ptr<engine::Material> StructureMain, StructureSecondary;
  static inline int id_main = -1, id_secondary = -1;

  /// Colours the shared materials (making them first from this structure's own when none
  /// exist yet); a structure that still renders with materials of its own moves onto them.
  void InitMaterials(const engine::Color& main, const engine::Color& secondary);
  void CreateMaterials();
  static void SetColors(const engine::Color& main, const engine::Color& secondary);
  /// Renderers on `mainMaterial` take mat1, those on `cutoutMaterial` take mat2.
  void SwapMaterials(const std::shared_ptr<engine::Material>& mat1, const std::shared_ptr<engine::Material>& mat2);
};

}  // namespace spacetd
