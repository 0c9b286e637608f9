// StationMaterial.
#include "campaign2/StationMaterial.h"

#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"

namespace spacetd {

// Gives structures a chapter's colours by moving them onto one static pair of materials and
// colouring that pair. InitMaterials is the way in: it has the pair made if there is none, moves
// this structure's renderers onto it, then sets the colours, which show on every renderer already
// using the pair. SwapStructureMaterials does the moving by comparing material pointers, not names
// or colours. It tests `from1` first, so if both sources are the same material, its renderers take
// `to1`.
void SwapStructureMaterials(engine::Component& root, const std::shared_ptr<engine::Material>& from1,
                            const std::shared_ptr<engine::Material>& from2, const std::shared_ptr<engine::Material>& to1,
                            const std::shared_ptr<engine::Material>& to2) {
  for (engine::MeshRenderer* renderer : root.GetComponentsInChildren<engine::MeshRenderer>(true)) {
    if (renderer->sharedMaterial() == from1)
      renderer->SetSharedMaterial(to1);
    else if (renderer->sharedMaterial() == from2)
      renderer->SetSharedMaterial(to2);
  }
}

void StationMaterial::InitMaterials(const engine::Color& main, const engine::Color& secondary) {
  // The structure that makes the pair gets it in its own two fields as well, so the swap below is
  // skipped for it.
  if (!StructureMain) CreateMaterials();
  // Templates of another scene or kind bring materials of their own: they join the shared pair,
  // or a chapter's colours would reach only the structures that made it.
  if (mainMaterial != StructureMain || cutoutMaterial != StructureSecondary) {
    // This must come before the two fields are overwritten: SwapMaterials finds the renderers by
    // the old values of `mainMaterial` and `cutoutMaterial`.
    SwapMaterials(StructureMain, StructureSecondary);
    mainMaterial = StructureMain;
    cutoutMaterial = StructureSecondary;
  }
  SetColors(main, secondary);
}

void StationMaterial::CreateMaterials() {
  id_main = engine::Shader::PropertyToID("_MainColor");
  id_secondary = engine::Shader::PropertyToID("_SecondaryColor");
  // A material the structure already has is kept and becomes the shared one; only a missing one is
  // created.
  if (!mainMaterial) mainMaterial = engine::Material::Create("Standard", "StructureMain");
  if (!cutoutMaterial) cutoutMaterial = engine::Material::Create("Standard", "StructureCutout");
  StructureMain = mainMaterial;
  StructureSecondary = cutoutMaterial;
}

// The trim also glows in the second colour: the renderer tints by "_MainColor" alone.
void StationMaterial::SetColors(const engine::Color& main, const engine::Color& secondary) {
  // SetColors is static and may run before CreateMaterials has looked up the ids, so any id still
  // at -1 is fetched here.
  if (id_main < 0) id_main = engine::Shader::PropertyToID("_MainColor");
  if (id_secondary < 0) id_secondary = engine::Shader::PropertyToID("_SecondaryColor");
  for (const auto& material : {StructureMain, StructureSecondary}) {
    if (!material) continue;
    material->SetColor(id_main, main);
    material->SetColor(id_secondary, secondary);
  }
  // Half strength: a secondary red of 0.8 glows at 0.4.
  if (StructureSecondary) StructureSecondary->SetColor("_EmissionColor", secondary * 0.5f);
}

void StationMaterial::SwapMaterials(const std::shared_ptr<engine::Material>& mat1, const std::shared_ptr<engine::Material>& mat2) {
  SwapStructureMaterials(*this, mainMaterial, cutoutMaterial, mat1, mat2);
}

}  // namespace spacetd
